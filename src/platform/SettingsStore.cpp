#include "platform/SettingsStore.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {
QString& baseOverride()
{
    static QString s;
    return s;
}
QString& defaultUserOverride()
{
    static QString s;
    return s;
}

// How long a change waits for another program's change of the same store to end.
constexpr int kLockWaitMs = 10000;

QString storeFile(const QString& folder, const QString& applicationName)
{
    QString name = applicationName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Keep the name inside the store folder whatever it holds.
    QStringList parts;
    for (const QString& p : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (p != QLatin1String(".") && p != QLatin1String(".."))
            parts << p;
    return folder + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}
} // namespace

SettingsStore::SettingsStore(const QString& applicationName)
    : m_file(storeFile(baseFolder(), applicationName))
{
}

SettingsStore::SettingsStore(const QString& applicationName, const QString& folder)
    : m_file(storeFile(folder, applicationName))
{
}

SettingsStore SettingsStore::defaultUser(const QString& applicationName)
{
    return SettingsStore(applicationName, defaultUserFolder());
}

QString SettingsStore::baseFolder()
{
    if (!baseOverride().isEmpty())
        return baseOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Pictorum");
}

void SettingsStore::setBaseFolder(const QString& folder)
{
    baseOverride() = folder;
}

QString SettingsStore::defaultUserFolder()
{
    if (!defaultUserOverride().isEmpty())
        return defaultUserOverride();
    return QStringLiteral("/etc/xdg/Pictorum");
}

void SettingsStore::setDefaultUserFolder(const QString& folder)
{
    defaultUserOverride() = folder;
}

QString SettingsStore::read(const QString& section, const QString& key, const QString& defaultValue, bool* ok) const
{
    QSettings s(m_file, QSettings::IniFormat);
    if (ok)
        *ok = s.status() == QSettings::NoError;
    return s.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

bool SettingsStore::write(const QString& section, const QString& key, const QString& value, QString* errorText)
{
    return change([&](QSettings& s) { s.setValue(section + QLatin1Char('/') + key, value); }, errorText);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    QSettings s(m_file, QSettings::IniFormat);
    return s.contains(section + QLatin1Char('/') + key);
}

bool SettingsStore::remove(const QString& section, const QString& key, QString* errorText)
{
    return change([&](QSettings& s) { s.remove(section + QLatin1Char('/') + key); }, errorText);
}

bool SettingsStore::change(const std::function<void(QSettings&)>& edit, QString* errorText)
{
    const auto fail = [&](int error, const QString& systemText = QString()) {
        if (errorText)
            *errorText = writeFailureMessage(m_file, error, systemText);
        return false;
    };
    // QSettings writes its file by the name it was given (and would replace the file a link leads to): the change is
    // made in a new file beside the store, which then takes the store's place. A link is left alone.
    if (isLinkPath(m_file))
        return fail(ELOOP);
    const QFileInfo store(m_file);
    QDir().mkpath(store.absolutePath());
    // The launcher and the program (or two programs) change the store at the same time. Each change reads the store,
    // changes a copy and puts the copy in its place; without one lock over all three, a change made in between is
    // lost with the copy it was not in. The lock is the lock file QSettings itself takes for writing a file by this
    // name (the store's name and ".lock", made with O_EXCL, so a link there is never written through), held until the
    // copy is in place. A lock left by a program that was killed names a process that no longer runs: QLockFile takes
    // it over at once.
    QLockFile lock(m_file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            return fail(0, QStringLiteral("ほかのプログラムが変更中のまま終わりません"));
        // A folder that cannot hold the store is told by its own reason: the one a new file there meets.
        int error = 0;
        const QString tried = newFileBeside(m_file, &error);
        if (!tried.isEmpty())
            QFile::remove(tried);
        return fail(error != 0 ? error : lock.error() == QLockFile::PermissionError ? EACCES : 0);
    }
    // Every change makes its copy only while it holds the lock: the marked copies found now (".pictorum-<store>.<tag>",
    // with what QSettings adds to it while it writes) were left by a writer that was killed, and go.
    RemoveMarkedTemporaries(store.absolutePath(), store.fileName());
    int error = 0;
    const QString made = newFileBeside(m_file, &error);
    if (made.isEmpty())
        return fail(error);
    struct stat before {};
    const bool existed = ::lstat(QFile::encodeName(m_file).constData(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) { // a folder or a device in the store's place is left alone
        QFile::remove(made);
        return fail(S_ISDIR(before.st_mode) ? EISDIR : EINVAL);
    }
    if (existed) {
        QFile current(m_file);
        QFile copy(made);
        if (!current.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)
            || copy.write(current.readAll()) != current.size() || !copy.flush()) {
            const QString why = copy.isOpen() ? copy.errorString() : current.errorString();
            QFile::remove(made);
            return fail(0, why);
        }
    }
    {
        QSettings s(made, QSettings::IniFormat);
        edit(s);
        s.sync();
        if (s.status() != QSettings::NoError) {
            QFile::remove(made);
            return fail(0);
        }
    }
    // A change that leaves a store that was not there empty makes none.
    if (!existed && QFileInfo(made).size() == 0) {
        QFile::remove(made);
        return true;
    }
    return placeFile(made, m_file, &error) || fail(error);
}

} // namespace platform
