#pragma once
// The per-user settings store (the "registry" of the program's messages): a file of the user's configuration
// folder with an application name ("orv16" followed by the branding's registry suffix), sections and string values.
// Both programs use the same store. Tests point it at a temporary folder with setBaseFolder().
#include <QList>
#include <QString>

#include <functional>

class QSettings;

namespace platform {

// One value of a change of several (SettingsStore::write).
struct SettingsValue {
    QString section;
    QString key;
    QString value;
};

class SettingsStore {
public:
    // The store of the current user for `applicationName` (a "\" in the name makes a sub-store, as "orv16\Form").
    explicit SettingsStore(const QString& applicationName);

    // The value, or `defaultValue` when missing. `ok` is false when the store cannot be read (`errorText`, when given,
    // then names the file and why) or is not well-formed. The store is read through the outside files' gate
    // (platform/OutsideFile.h), never waiting: a FIFO, a device or a folder at its name is refused at once.
    QString read(const QString& section, const QString& key, const QString& defaultValue = QString(),
                 bool* ok = nullptr, QString* errorText = nullptr) const;
    // Writes one value at once; false when the store cannot be written, or its file is a symbolic link (never
    // written through, platform/SaveFile.h), with `errorText` (when given) saying why, naming the file
    // (writeFailureMessage). Waits while another process changes the store; something else than a regular file at
    // the name of its lock file (a FIFO, a device, a folder, a link) is named and refused at once
    // (platform/LockFile.h).
    bool write(const QString& section, const QString& key, const QString& value, QString* errorText = nullptr);
    // Writes `values` together, in one change (one lock, one copy, one sync): all of them or, failing as write does,
    // none. What a command changes at once is written so.
    bool write(const QList<SettingsValue>& values, QString* errorText = nullptr);
    // Whether the value exists (false when the store cannot be read).
    bool contains(const QString& section, const QString& key) const;
    // Removes one value; false as write is.
    bool remove(const QString& section, const QString& key, QString* errorText = nullptr);

    // The file behind this store.
    QString fileName() const { return m_file; }

    // The folder holding every application's store; the user's configuration folder unless set.
    static QString baseFolder();
    static void setBaseFolder(const QString& folder);
    // The store shared by every user of the machine (the default user's settings the launcher copies from).
    static QString defaultUserFolder();
    static void setDefaultUserFolder(const QString& folder);

    // The store of the default user for `applicationName`.
    static SettingsStore defaultUser(const QString& applicationName);

private:
    SettingsStore(const QString& applicationName, const QString& folder);
    // Makes `edit` in a copy of the store that then takes the store's place, holding the store's lock file (shared by
    // every process) from the read to the placing, so that changes of two programs at once are both kept.
    bool change(const std::function<void(QSettings&)>& edit, QString* errorText);
    QString m_file;
};

} // namespace platform
