#include "printing/InitialPageSet.h"

#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

QString InitialPageSetPath()
{
    return ReportStyle::DefaultLayoutFile();
}

bool SaveInitialPageSet(const QString& albumFilePath, const QString& targetFile)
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
        return platform::writeFileAtomic(NativePath(targetFile), SaveXML2Bytes(root));
    } catch (const AppError&) {
        return false;
    }
}
