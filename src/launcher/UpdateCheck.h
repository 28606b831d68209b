#pragma once
// The update check the launcher runs right before it starts the main program: the splash window is shown; when
// automatic update is on and an update address is set, the signed update record is fetched from the update server
// and compared with the installed version, and the splash stays up for three seconds. With the check off or no
// address there is nothing to wait for: the splash goes at once. A newer release is announced; where the platform
// installs setups (UpdatePolicy), its setup is downloaded, checked and opened instead of starting the main program.
#include "common/Branding.h"
#include "launcher/UC_Download.h"
#include "launcher/UpdatePolicy.h"

#include <QString>

class fSplash;

namespace mdlLaunch {

// The built-in update address: none, as no update server is run for this build. An empty address means that the
// check makes no connection.
inline const QString kDefaultUpdateAddress = QString();
// Where the public half of the release key lies, relative to the program folder.
inline const QString kReleaseKeyFile = QStringLiteral("Update/update-ed25519.pub");

// Time limits and seams of the check; the defaults are the real ones.
struct UpdateOptions {
    int splashMsecs = 3000;             // how long the splash stays
    int listMsecs = 10000;              // the whole fetch of the list file
    qint64 listMaxBytes = 64 * 1024;    // the largest list file taken
    int stallMsecs = UC_Download::kDefaultStallMsecs; // a setup download without data this long has failed
    QString publicKeyPath;              // "" : kReleaseKeyFile in the program folder
    UpdatePolicy policy = UpdatePolicy::platformDefault();
};

enum class UpdateOutcome {
    StartMainProgram, // go on with the start
    SetupOpened,      // a setup was opened: the launcher ends without starting the main program
};

// The check: `versionText` is the installed main program's "major.minor.revision", `title` the branding title,
// `registrySuffix` the branding's registry suffix. Writes the switch ("1") and the address (the built-in one) back
// when they are empty.
UpdateOutcome CheckAutoUpdate(const QString& versionText, const QString& title, const QString& registrySuffix,
                              const UpdateOptions& options = {});

// Fetches the list file `listName` from `updateAddress` into `tempFolder`, reads its record and acts on it.
// -1 after a message (no list name, the server cannot be reached, no update record, another major version);
// 0 nothing to do (up to date, announced only, declined, or the download failed); 1 the setup lies in
// `tempFolder`/`setupName` (set to the record's name when empty), verified; the record's kind + 1 when its kind is
// not 0.
int DownloadUpdate(int major, int minor, int revision, const QString& updateAddress, const QString& listName,
                   QString& tempFolder, QString& setupName, fSplash& splash, const UpdateOptions& options = {});

} // namespace mdlLaunch
