#pragma once
// What this platform does with a newer release that a verified update record announces. Where the program is
// installed by a package (Linux) the launcher only says that a newer release exists: nothing is downloaded and
// nothing is run. Where it is installed by a setup program, the setup is downloaded, checked against the signed
// record's SHA-256 and opened.
#include <QString>

#include <functional>

struct UpdatePolicy {
    // Opens a downloaded, verified setup with its parameter text and working folder; false when it cannot.
    using SetupOpener =
        std::function<bool(const QString& setupFile, const QString& parameters, const QString& workingFolder)>;

    // Whether newer releases are installed by downloading and opening their setup.
    bool installsSetups = false;
    SetupOpener openSetup;

    // The policy of the platform the launcher was built for.
    static UpdatePolicy platformDefault();
};
