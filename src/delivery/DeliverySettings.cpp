/*
 * Builds the delivery output settings. GetMakeImageSetting loads a settings file from the Yoryo
 * folder, keeps its explanation elements in the export state and fills the photo and transmittal
 * settings from their attributes. For a file with PHOTO in its name, it also merges that file's
 * applied-standard code with the works file's and stores the result in the state.
 * GetMakeImageSettingOR fills the photo settings from the built-in group table instead.
 */
#include "delivery/DeliverySettings.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryStandards.h"
#include "platform/Paths.h"

namespace {

const QString kAppliedStandardPath = QStringLiteral("//基礎情報/適用要領基準");

struct Group {
    const char16_t* version;
    const char16_t* dtd;
    const char16_t* styleSheet;
};
// Matched exactly against a standard's group by version, first match wins; each row gives the DTD
// version, the DTD file and the style sheet.
const Group kGroups[] = {
    {u"01", u"PHOTO.DTD", u"PHOTO05.XSL"},           {u"02", u"PHOTO02.DTD", u"PHOTO02.XSL"},
    {u"02_200304", u"PHOTO02N.DTD", u"PHOTO02.XSL"}, {u"03", u"PHOTO03.DTD", u"PHOTO03.XSL"},
    {u"04", u"PHOTO04.DTD", u"PHOTO04.XSL"},         {u"05", u"PHOTO05.DTD", u"PHOTO05.XSL"},
};

// The number of characters before the first digit 1 to 9; 0 when there is none.
qsizetype leadBeforeDigit(const QString& text)
{
    // Only 1 to 9 end the run, so 電気201003-01 gives 2, and a text that starts with 1 to 9 gives 0
    // as well.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) >= QLatin1Char('1') && text.at(i) <= QLatin1Char('9'))
            return i;
    return 0;
}

} // namespace

QString YoryoFolder()
{
    return platform::programFolder() + QStringLiteral("/Yoryo");
}

QString DtdFilesFolder()
{
    return platform::programFolder() + QStringLiteral("/DTDFiles");
}

QString MergeYoryoStandard(const QString& works, const QString& photo)
{
    // Equal codes, including two empty ones, give an empty code.
    if (works == photo)
        return QString();
    QString merged = photo;
    if (!works.isEmpty()) {
        // Replaces only as many leading characters as both codes have before a digit. With works
        // 電気201003-01 and photo 土木201103-01 both runs are 2, giving 電気201103-01; a run of 0 on
        // either side leaves the photo code unchanged.
        const qsizetype count = std::min(leadBeforeDigit(photo), leadBeforeDigit(works));
        merged.replace(0, count, works.left(count));
    }
    return merged;
}

XmlNode GetMakeImageSetting(const QString& yoryoFile, DeliverySettings& photo, TransmittalSettings& transmittal,
                            DeliveryExportState& state)
{
    // Cleared first so that a failed load, or a file without PHOTO in its name, leaves no code
    // from an earlier call.
    state.MergedYoryoStandard.clear();
    const XmlNode root = LoadXML(NativePath(YoryoFolder() + QLatin1Char('/') + yoryoFile));
    if (!root) {
        MsgBox(QStringLiteral("出力設定ファイル(") + yoryoFile + QStringLiteral(")を読み込めませんでした。"),
               MB::Exclamation, QStringLiteral("GetMakeImageSetting"));
        return {};
    }
    state.ExplanationNode = root.firstChildElement(QStringLiteral("explanation"));
    state.ExplanationJSNode = root.firstChildElement(QStringLiteral("explanation_JS"));
    const XmlNode& e = state.ExplanationNode;
    const XmlNode& js = state.ExplanationJSNode;
    photo.genre = GetNodeAttribute(e, QStringLiteral("genre"));
    photo.XMLName = GetNodeAttribute(e, QStringLiteral("XMLName"));
    photo.XMLVersion = GetNodeAttribute(e, QStringLiteral("XMLVersion"));
    photo.DTDFile = GetNodeAttribute(e, QStringLiteral("DTDFile"));
    photo.XMLRoot = GetNodeAttribute(e, QStringLiteral("XMLRoot"));
    photo.UseFrame = GetNodeAttribute(e, QStringLiteral("UseFrame"));
    photo.XSLName = GetNodeAttribute(e, QStringLiteral("XSLName"));
    // The transmittal takes the photo's genre and layout rather than reading them from
    // explanation_JS.
    transmittal.genre = photo.genre;
    transmittal.XMLName = GetNodeAttribute(js, QStringLiteral("XMLName"));
    transmittal.XMLVersion = GetNodeAttribute(js, QStringLiteral("XMLVersion"));
    transmittal.DTDFile = GetNodeAttribute(js, QStringLiteral("DTDFile"));
    transmittal.XMLRoot = GetNodeAttribute(js, QStringLiteral("XMLRoot"));
    transmittal.UseFrame = photo.UseFrame;

    // Only a photo settings file takes the works file's code.
    if (!yoryoFile.contains(QStringLiteral("PHOTO")))
        return root;
    // Stays empty when no works file is named, found or loaded, so the merge then gives the photo
    // code.
    QString works;
    const QString worksPath = NativePath(YoryoFolder() + QLatin1Char('/') + state.WorkStandardFile());
    if (!state.WorkStandardFile().isEmpty() && FileExists(worksPath)) {
        if (const XmlNode w = SetEnvironEx(worksPath))
            works = GetNodeText(w, kAppliedStandardPath);
    }
    state.MergedYoryoStandard = MergeYoryoStandard(works, GetNodeText(root, kAppliedStandardPath));
    return root;
}

void GetMakeImageSettingOR(const QString& baseName, DeliverySettings& photo)
{
    // Set even for an unknown standard; only the version, DTD and style sheet come from the table.
    photo.genre = QStringLiteral("PHOTO");
    photo.XMLName = QStringLiteral("PHOTO.XML");
    const DeliveryStandard* standard = FindDeliveryStandard(baseName);
    if (!standard || standard->group.isEmpty())
        return;
    for (const Group& g : kGroups) {
        if (standard->group == QString::fromUtf16(g.version)) {
            photo.XMLVersion = QString::fromUtf16(g.version);
            photo.DTDFile = QString::fromUtf16(g.dtd);
            photo.XSLName = QString::fromUtf16(g.styleSheet);
            return;
        }
    }
}

bool CheckPhotoH1606()
{
    return false;
}

bool CheckPhotoH1704Norin()
{
    return false;
}
