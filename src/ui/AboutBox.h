#pragma once
// The rules of the about box (Yoryo) that need no screen: its title, the standards it lists, the publisher's name
// and web addresses (settings of the section "system") and the opening of those addresses.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The values of the section "system" with the publisher's name, home page and information site.
inline const QString kPublisherNameValue = QStringLiteral("PublisherName");
inline const QString kPublisherHomePageValue = QStringLiteral("PublisherHomePage");
inline const QString kPublisherInfoSiteValue = QStringLiteral("PublisherInfoSite");

// The title: the application title, " Ver ", the major version, ".", the minor version, "." and the revision.
QString AboutTitle(const QString& applicationTitle, int major, int minor, int revision);

// The standards listed: for every line of the status file `statusFile` ("Ystatus.ini"), shown or hidden, in order,
// the "Value" of the first element "OrvaneEnv" whose "Name" is "DefaultTemplateName" in the environment file named
// by the line's first field, read from `envFolder`. An environment file that does not load ends the list there,
// without a message; an environment file without that element adds nothing. Empty when the status file is missing.
QStringList AboutStandardNames(const QString& statusFile, const QString& envFolder);

// The publisher shown: name, home page and information site, each a setting whose default is the branding's
// company name, the branding's web address and "" respectively.
struct PublisherInfo {
    QString name;
    QString homePage;
    QString infoSite;
};
PublisherInfo ReadPublisherInfo();

// A link's own text as the address to open: an http or https address; an empty URL for any other text (shown, never
// opened).
QUrl PublisherLinkUrl(const QString& text);
// Opens a link's text in the system browser when it is an http or https address; false (nothing opened) otherwise.
bool OpenPublisherLink(const QString& text);
// What opens the addresses (the system browser unless set; tests record instead). An empty function restores it.
void setPublisherLinkOpener(std::function<bool(const QUrl&)> opener);
