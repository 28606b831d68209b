/*
 * Help-menu targets exist only when their files are on disk, otherwise the result is empty; the
 * seminar address is read from the settings store and kept only when it is a strict https URL with
 * a host.
 */
#include "mainwindow/EntryPointRules.h"

#include "album/ReportStyle.h"
#include "common/Branding.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>

namespace EntryPointRules {

PropertyListPtr PrintPhotoAttributes(ReportStyle& style, const PropertyListPtr& albumPhotoAttributes)
{
    const PropertyListPtr layout = style.PhotoPropertyList();
    // A missing album list counts as zero attributes, so any non-empty layout is too long and the
    // null album list is returned. Example: a layout of 3 with an album of 5 gives the layout,
    // while a layout of 6 gives the album list.
    const int available = albumPhotoAttributes ? albumPhotoAttributes->count() : 0;
    if (!layout || layout->count() == 0 || layout->count() > available)
        return albumPhotoAttributes;
    // The layout's items are changed in place, so the list returned carries the value 1 on every
    // item whose text was empty.
    for (const PropertyPtr& p : *layout) {
        if (p->text().isEmpty())
            p->setValue(1);
    }
    return layout;
}

QString ManualFile(const QString& programFolder)
{
    const QString path = programFolder + QStringLiteral("/ovmanual.pdf");
    return QFileInfo(path).isFile() ? path : QString();
}

QString RemoteSupportPage(const QString& programFolder)
{
    const QString page = programFolder + QStringLiteral("/Remote_Support_Consent.htm");
    const bool there =
        QFileInfo(programFolder + QStringLiteral("/TeamViewerQS_ja.exe")).isFile() && QFileInfo(page).isFile();
    return there ? page : QString();
}

QUrl WebSeminarAddress(const QString& setting)
{
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    return url;
}

QString WebSeminarSetting()
{
    return platform::SettingsStore(RegistryAppName()).read(kSystemSection, kWebSeminarValue);
}

} // namespace EntryPointRules
