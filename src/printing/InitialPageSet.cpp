#include "printing/InitialPageSet.h"

#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

#include <QDir>

QString InitialPageSetPath()
{
    return ReportStyle::DefaultLayoutFile();
}

bool SaveInitialPageSet(const QString& albumFilePath, const QString& targetFile, QString* writeFailure)
{
    try {
        const XmlDocument album = XmlDocument::load(NativePath(albumFilePath));
        if (!album)
            return false;
        const XmlNode style = album.documentElement().firstChildElement(QStringLiteral("ReportStyle"));
        if (!style)
            return false;
        XmlDocument doc = XmlDocument::create();
        XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("iniPageSetting")));
        root.appendChild(style);
        const QString path = NativePath(targetFile);
        QString why;
        if (platform::writeFileAtomic(path, SaveXML2Bytes(root), &why))
            return true;
        // The reason names the file when it is a link; otherwise the file's name goes before it.
        if (writeFailure)
            *writeFailure = why.contains(path) ? why : QDir::toNativeSeparators(path) + QStringLiteral(" : ") + why;
        return false;
    } catch (const AppError&) {
        return false;
    }
}
