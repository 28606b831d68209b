#include "platform/SettingsStore.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

bool SettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    // QSettings replaces the file the link leads to: a link is left alone (SaveFile.h).
    if (isLinkPath(m_file))
        return false;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings s(m_file, QSettings::IniFormat);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    QSettings s(m_file, QSettings::IniFormat);
    return s.contains(section + QLatin1Char('/') + key);
}

bool SettingsStore::remove(const QString& section, const QString& key)
{
    if (isLinkPath(m_file))
        return false;
    QSettings s(m_file, QSettings::IniFormat);
    s.remove(section + QLatin1Char('/') + key);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace platform
