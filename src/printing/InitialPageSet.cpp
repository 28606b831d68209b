#include "printing/InitialPageSet.h"

#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>

QString InitialPageSetPath()
{
    return ReportStyle::DefaultLayoutFile();
}

bool SaveInitialPageSet(const QString& albumFilePath, const QString& targetFile, QString* writeFailure)
{
    try {
        // Only the print layout is taken: a full save holds every photo, which is passed over as the file is read.
        const XmlDocument album = LoadXmlPruned(NativePath(albumFilePath), [](int depth, const QString& name) {
            return depth != 1 || name == QLatin1String("ReportStyle");
        });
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
        if (platform::ReplaceUserFile(path, SaveXML2Bytes(root), &why))
            return true;
        // The reason names the file when it is a link; otherwise the file's name goes before it.
        if (writeFailure)
            *writeFailure = why.contains(path) ? why : QDir::toNativeSeparators(path) + QStringLiteral(" : ") + why;
        return false;
    } catch (const AppError&) {
        return false;
    }
}
