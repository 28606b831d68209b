/*
 * Builds the about box's title, reads the names of the standards from the status file and the
 * environment files, reads the publisher's name and addresses from the settings store with
 * branding defaults, and opens a publisher link only when it is an http or https address. The
 * opener lives in a function-local static that setPublisherLinkOpener replaces and
 * OpenPublisherLink consults.
 */
#include "ui/AboutBox.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/FileFunctions.h"
#include "common/ProgramWait.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QDir>

namespace {

// Empty until setPublisherLinkOpener is given a function; while it is empty, OpenPublisherLink
// uses OpenWebAddress.
std::function<bool(const QUrl&)>& linkOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

QString AboutTitle(const QString& applicationTitle, int major, int minor, int revision)
{
    // For example, AboutTitle("X", 2, 1, 5) gives "X Ver 2.1.5".
    return applicationTitle + QStringLiteral(" Ver ") + QString::number(major) + QLatin1Char('.')
        + QString::number(minor) + QLatin1Char('.') + QString::number(revision);
}

QStringList AboutStandardNames(const QString& statusFile, const QString& envFolder)
{
    QStringList names;
    if (!FileExists(statusFile))
        return names;
    bool ok = false;
    // The lines are read as CP932; a failed read gives the empty list.
    const QStringList lines = platform::readLinesCp932(NativePath(statusFile), &ok);
    if (!ok)
        return names;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue; // the end of the file
        const QString envFile = GetField(line, QStringLiteral(","), 1);
        const XmlDocument doc = XmlDocument::load(NativePath(QDir(envFolder).filePath(envFile)));
        if (!doc)
            break;
        for (const XmlNode& env : doc.documentElement().selectNodes(QStringLiteral("//OrvaneEnv"))) {
            if (env.attribute(QStringLiteral("Name")) == QLatin1String("DefaultTemplateName")) {
                names << env.attribute(QStringLiteral("Value"));
                // Only the first matching element of each file counts.
                break;
            }
        }
    }
    return names;
}

PublisherInfo ReadPublisherInfo()
{
    const platform::SettingsStore store(RegistryAppName());
    const OemInfoRecord& oem = Glob().OemInfo;
    PublisherInfo p;
    p.name = store.read(kSystemSection, kPublisherNameValue, oem.COMPNAME);
    p.homePage = store.read(kSystemSection, kPublisherHomePageValue, oem.TAG);
    p.infoSite = store.read(kSystemSection, kPublisherInfoSiteValue);
    return p;
}

QUrl PublisherLinkUrl(const QString& text)
{
    // The text is trimmed and parsed strictly; text without a host, such as a mail link, gives an
    // empty URL.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    // The scheme is lowered first, so "HTTPS" passes as well.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}

bool OpenPublisherLink(const QString& text)
{
    const QUrl url = PublisherLinkUrl(text);
    if (url.isEmpty())
        return false;
    return linkOpener() ? linkOpener()(url) : OpenWebAddress(url);
}

void setPublisherLinkOpener(std::function<bool(const QUrl&)> opener)
{
    // Moving an empty function in makes linkOpener() test false again.
    linkOpener() = std::move(opener);
}
