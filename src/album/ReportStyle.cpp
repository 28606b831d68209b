/*
 * Builds a print layout from the field defaults declared in the class, then overwrites them with
 * the attributes of the default layout file's ReportStyle element when that file exists.
 * AttributeReader applies each attribute only when it is present and converts, and records every
 * name that fails; readDefaultLayoutFile then warns once about all of them. Once reading is done,
 * the six printer slots are filled from the resulting margins. Cell and photo sizes are derived on
 * demand from the page size, the margins, the gap and the photo counts.
 */
#include "album/ReportStyle.h"

#include "album/ModelErrors.h"
#include "album/ValueConversion.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"

#include <QDir>

#include <optional>

namespace {

const QString kLayoutFileName = QStringLiteral("InitialPageSet.xml");

// Reads the attributes of the default layout's element one by one; an attribute that is missing or does not
// convert leaves the field alone and is remembered.
class AttributeReader {
public:
    explicit AttributeReader(const XmlNode& element) : m_element(element) {}

    // Any attribute that is present is taken as it stands, even an empty one.
    void text(const char* name, QString& field)
    {
        if (const auto t = raw(name))
            field = *t;
    }
    // A text that does not convert leaves the field as it was and adds its name to the bad list.
    void boolean(const char* name, bool& field)
    {
        if (const auto t = raw(name)) {
            bool ok = false;
            const bool v = ToBooleanValue(*t, &ok);
            accept(name, ok, [&] { field = v; });
        }
    }
    // The default minimum admits every qint16 value; the photo counts pass 1, so a "0" or "-2" in
    // the file keeps the built-in count and names the attribute.
    void integer(const char* name, qint16& field, qint16 minimum = -32768)
    {
        if (const auto t = raw(name)) {
            bool ok = false;
            const qint16 v = ToInt16Value(*t, &ok);
            accept(name, ok && v >= minimum, [&] { field = v; });
        }
    }
    // Only a conversion reporting Done is applied.
    void single(const char* name, float& field)
    {
        if (const auto t = raw(name)) {
            float v = 0;
            const bool ok = ConvertLayoutNumber(*t, v) == NumberConversion::Done;
            accept(name, ok, [&] { field = v; });
        }
    }
    const QStringList& bad() const { return m_bad; }

private:
    // A missing attribute is recorded here, so the callers record only conversion failures
    // themselves.
    std::optional<QString> raw(const char* name)
    {
        const QString n = QString::fromLatin1(name);
        if (!m_element.hasAttribute(n)) {
            m_bad << n;
            return std::nullopt;
        }
        return m_element.attribute(n);
    }
    // The assignment is deferred so that a failed value never reaches the field.
    template <typename F>
    void accept(const char* name, bool ok, F assign)
    {
        if (ok)
            assign();
        else
            m_bad << QString::fromLatin1(name);
    }

    XmlNode m_element;
    // The attribute names that fell back to defaults, in the order they were read.
    QStringList m_bad;
};

} // namespace

void ReportStyle::WarnDefaultsUsed(const QString& path, const QStringList& items)
{
    // Every item is shown in a single message box, with the native path on its own line and the
    // items joined by a Japanese comma.
    MsgBox(QStringLiteral("印刷レイアウトに読み込めない設定があります。次の項目は既定値を使います。\r\n\r\n")
               + QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + items.join(QStringLiteral("、")),
           MB::OKOnly | MB::Exclamation);
}

QString ReportStyle::DefaultLayoutFile()
{
    return Glob().DataFolder + QStringLiteral("/IniFiles/") + kLayoutFileName;
}

ReportStyle::ReportStyle() : ReportStyle(DefaultLayoutFile()) {}

ReportStyle::ReportStyle(const QString& defaultLayoutFile)
{
    // An empty path or a missing file skips reading, leaving every built-in default in place.
    if (!defaultLayoutFile.isEmpty() && FileExists(defaultLayoutFile))
        readDefaultLayoutFile(NativePath(defaultLayoutFile));
    // This runs after reading so that the slot margins follow any margins taken from the file.
    fillPrinterSlots();
    // The slots now hold built-in values, not values read from a printer.
    GetDefaultPrintStyle = false;
}

void ReportStyle::readDefaultLayoutFile(const QString& path)
{
    const XmlNode root = LoadXML(path); // a file that does not parse has had its message: built-in defaults
    if (!root)
        return;
    const XmlNode element = root.firstChildElement(QStringLiteral("ReportStyle"));
    if (!element) {
        // Without the element, no attribute is read; the warning names the element itself.
        WarnDefaultsUsed(path, {QStringLiteral("ReportStyle")});
        return;
    }
    AttributeReader r(element);
    r.text("FormatName", FormatName);
    r.integer("PhotoCountHorizontal", PhotoCountHorizontal, 1);
    r.integer("PhotoCountVertical", PhotoCountVertical, 1);
    r.single("MarginTwipsTop", MarginTwipsTop);
    r.single("MarginTwipsLeft", MarginTwipsLeft);
    r.single("MarginTwipsBottom", MarginTwipsBottom);
    r.single("MarginTwipsRight", MarginTwipsRight);
    // This must follow the four margin reads: the album-information and photo-list margins start
    // equal to the album-print margins.
    copyMargins();
    r.single("SeparatorTwips", SeparatorTwips);
    r.boolean("PhotoPropertyListEnabled", PhotoPropertyListEnabled);
    r.boolean("PhotoPropertyNameEnabled", PhotoPropertyNameEnabled);
    r.boolean("PageNumberEnabled", PageNumberEnabled);
    r.integer("PageNumberStart", PageNumberStart);
    r.boolean("DraftEnabled", DraftEnabled);
    r.boolean("DraftLarge", DraftLarge);
    r.boolean("BoardEnabled", BoardEnabled);
    // This field is set regardless of the file's contents and is not read from it.
    FilterPrint = true;
    r.single("PreviewQuality", PreviewQuality);
    r.text("PhotoFontName", PhotoFontName);
    r.integer("PhotoFontSize", PhotoFontSize);
    r.boolean("PhotoFontBold", PhotoFontBold);
    r.boolean("PhotoFontItalic", PhotoFontItalic);
    r.text("PageNFontName", PageNFontName);
    r.integer("PageNFontSize", PageNFontSize);
    r.boolean("PageNFontBold", PageNFontBold);
    r.boolean("PageNFontItalic", PageNFontItalic);
    r.text("PageNPrefixStr", PageNPrefixStr);
    r.integer("StartPage", StartPage);
    r.integer("EndPage", EndPage);
    r.text("PageNPosition", PageNPosition);
    r.single("PageNPosition1", PageNPosition1);
    r.boolean("NextPageFolder", NextPageFolder);
    r.boolean("NextPageNumberFolder", NextPageNumberFolder);
    r.boolean("PrintQuality", PrintQuality);
    r.boolean("PrintOnePageSpool", PrintOnePageSpool);
    r.integer("PrintJobPage", PrintJobPage);
    // The warning is shown only when at least one item failed.
    if (!r.bad().isEmpty())
        WarnDefaultsUsed(path, r.bad());
}

void ReportStyle::copyMargins()
{
    // Each chained assignment sets both copies from the album-print margin.
    AMarginTwipsTop = PMarginTwipsTop = MarginTwipsTop;
    AMarginTwipsLeft = PMarginTwipsLeft = MarginTwipsLeft;
    AMarginTwipsBottom = PMarginTwipsBottom = MarginTwipsBottom;
    AMarginTwipsRight = PMarginTwipsRight = MarginTwipsRight;
}

void ReportStyle::fillPrinterSlots()
{
    // This order has to match the slot order that LayoutFormat lists.
    static const std::array<QString, kSlotCount> names = {LayoutFormat::ThreePhotos, LayoutFormat::TwoPhotos,
                                                           LayoutFormat::Free,        LayoutFormat::Zoom,
                                                           LayoutFormat::Index,       LayoutFormat::Board};
    for (int i = 0; i < kSlotCount; ++i) {
        PrintStyleName[i] = names[i];
        // 9 is A4 in every slot.
        PrintStylePaperSize[i] = 9;
        // Only the Zoom slot is landscape.
        PrintStyleOrientation[i] = names[i] == LayoutFormat::Zoom ? 1 : 0;
        // The float margins are stored in the qint32 slot fields through WholeTwips.
        PrintStyleMarginTop[i] = WholeTwips(MarginTwipsTop);
        PrintStyleMarginLeft[i] = WholeTwips(MarginTwipsLeft);
        PrintStyleMarginBottom[i] = WholeTwips(MarginTwipsBottom);
        PrintStyleMarginRight[i] = WholeTwips(MarginTwipsRight);
    }
}

PropertyListPtr ReportStyle::PhotoPropertyList()
{
    // The list is created on first use; callers receive the shared list, so changes they make show
    // in this layout.
    if (!m_photoPropertyList)
        m_photoPropertyList = std::make_shared<::PropertyList>();
    return m_photoPropertyList;
}

PropertyListPtr ReportStyle::PPhotoPropertyList()
{
    if (!m_pPhotoPropertyList)
        m_pPhotoPropertyList = std::make_shared<::PropertyList>();
    return m_pPhotoPropertyList;
}

float ReportStyle::CellTwipsHeight() const
{
    // The guard stops a division by zero with an AppError naming the method.
    if (PhotoCountVertical == 0)
        throw AppError(kErrDivisionByZero, kTextDivisionByZero, QStringLiteral("CellTwipsHeight"));
    const float v = static_cast<float>(PhotoCountVertical);
    // With page height 16838, margins 1417.5 and 1417.5, gap 283.5 and 3 rows: (16838 − 2835 −
    // 567) / 3 ≈ 4478.7.
    return (PageTwipsHeight - (MarginTwipsTop + MarginTwipsBottom) - (v - 1) * SeparatorTwips) / v;
}

float ReportStyle::CellTwipsWidth() const
{
    if (PhotoCountHorizontal == 0)
        throw AppError(kErrDivisionByZero, kTextDivisionByZero, QStringLiteral("CellTwipsWidth"));
    const float h = static_cast<float>(PhotoCountHorizontal);
    // With page width 11906, margins 1417.5 and 1417.5 and 1 column: (11906 − 2835 − 0) / 1 =
    // 9071.
    return (PageTwipsWidth - (MarginTwipsLeft + MarginTwipsRight) - (h - 1) * SeparatorTwips) / h;
}

float ReportStyle::PhotoTwipsHeight(bool mojiPrint, bool fullPrint, const QString& formatListText) const
{
    float height = CellTwipsHeight();
    if (mojiPrint)
        height *= 0.9f; // room for the text below the picture
    if (fullPrint)
        return height;
    return formatListText == kTwoPhotoFormatText ? height * 0.8f : height;
}

float ReportStyle::PhotoTwipsWidth(bool fullPrint, const QString& formatListText) const
{
    const float cell = CellTwipsWidth();
    if (fullPrint)
        return cell;
    // Outside full print, formats other than two-photo keep three fifths of the width: a cell of
    // 9071 gives 5442.6, leaving the rest for the attribute text.
    return formatListText == kTwoPhotoFormatText ? cell * 0.8f : cell * 3.0f / 5.0f;
}

float ReportStyle::PhotoPropertyListTwipsLeft(const QString& formatListText) const
{
    // The attribute text begins where the non-full picture ends, whatever fullPrint the picture
    // itself uses.
    return PhotoTwipsWidth(false, formatListText);
}
