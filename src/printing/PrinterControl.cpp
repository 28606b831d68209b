/*
 * Moves print settings between the slots of a ReportStyle, stored in twips and Windows-style
 * codes, and a QPrinter with the fields PrinterControl keeps beside it. A slot is found by format
 * name with FindPrintStyleSlot and pushed onto the printer with ApplyPrintStyleSlot.
 * CapturePrintStyleSlot reads it back, while CapturePrinterDefaults copies the current job
 * settings into every slot. The same values can be listed as name and text pairs, from a slot or
 * from the live printer. The page-number pattern and the document's paper are set from a position
 * and the printer's layout.
 */
#include "printing/PrinterControl.h"

#include "album/ReportStyle.h"
#include "common/PageDocument.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// Twips per point is 1440 per inch over 72 points per inch, so 720 twips is 36 pt.
constexpr double kTwipsPerPoint = 20.0;
// Twips per millimetre is 1440 per inch over 25.4 mm, rounded to 56.7, so 10 mm is 567 twips.
constexpr double kTwipsPerMillimetre = 56.7;

// Windows bin codes and the QPrinter paper sources they stand for.
struct BinSource {
    int bin;
    QPrinter::PaperSource source;
};
// Both lookups below scan this table. Bins 12 and 13 have no entry, so they map to -1 and leave
// the printer's source alone.
constexpr BinSource kBins[] = {
    {1, QPrinter::OnlyOne},       {2, QPrinter::Lower},         {3, QPrinter::Middle},
    {4, QPrinter::Manual},        {5, QPrinter::Envelope},      {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},          {8, QPrinter::Tractor},       {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat},  {11, QPrinter::LargeCapacity}, {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
};

QString number(double v)
{
    // 'g' with nine significant digits prints 1234.5 as 1234.5; exponent form appears only for
    // very large or very small values.
    return QString::number(v, 'g', 9);
}

QMarginsF marginsInPoints(const ReportStyle& s, int i)
{
    // Slot margins are in twips, and QMarginsF takes left, top, right, bottom; a 1440-twip left
    // margin becomes 72 pt.
    return QMarginsF(s.PrintStyleMarginLeft[i] / kTwipsPerPoint, s.PrintStyleMarginTop[i] / kTwipsPerPoint,
                     s.PrintStyleMarginRight[i] / kTwipsPerPoint, s.PrintStyleMarginBottom[i] / kTwipsPerPoint);
}

qint32 wholeTwipsOf(double points)
{
    // Rounds to the nearest whole twip, halves away from zero: 28.35 pt gives 567, and 0.03 pt
    // (0.6 twip) gives 1.
    return static_cast<qint32>(std::lround(points * kTwipsPerPoint));
}

int duplexCode(QPrinter::DuplexMode mode)
{
    // Gives the codes ApplyPrintStyleSlot reads back; any other mode, automatic duplex included,
    // is stored as 1.
    switch (mode) {
    case QPrinter::DuplexLongSide: return 2;
    case QPrinter::DuplexShortSide: return 3;
    default: return 1;
    }
}

// The fields of slot `i` that the first capture reads: everything but paper size, orientation and margins.
void captureJobSettings(ReportStyle& s, int i, const PrinterControl& control)
{
    const QPrinter* p = control.printer;
    // The paper size is kept in fractional twips, unlike the margins: a 595 by 842 pt sheet is
    // stored as 11900 by 16840.
    const QRectF paper = p->pageLayout().fullRect(QPageLayout::Point);
    s.PrintStyleCollate[i] = p->collateCopies() ? 1 : 0;
    // Stores 2 for colour and 1 for anything else, the two codes ApplyPrintStyleSlot acts on.
    s.PrintStyleColorMode[i] = p->colorMode() == QPrinter::Color ? 2 : 1;
    s.PrintStyleCopies[i] = static_cast<qint16>(p->copyCount());
    s.PrintStyleCurrentX[i] = control.CurrentX;
    s.PrintStyleCurrentY[i] = control.CurrentY;
    s.PrintStyleDevice[i] = p->printerName();
    s.PrintStyleDuplex[i] = static_cast<qint16>(duplexCode(p->duplex()));
    // A source not in kBins is stored as bin 0, which ApplyPrintStyleSlot later ignores because
    // PaperSourceOfBin(0) is -1.
    s.PrintStylePaperBin[i] = static_cast<qint16>(BinOfPaperSource(p->paperSource()));
    s.PrintStylePaperHeight[i] = static_cast<float>(paper.height() * kTwipsPerPoint);
    s.PrintStylePaperWidth[i] = static_cast<float>(paper.width() * kTwipsPerPoint);
    s.PrintStylePort[i] = control.Port;
    s.PrintStyleScaleOutput[i] = control.ScaleOutput;
    s.PrintStyleTrueType[i] = control.TrueType;
}

} // namespace

int PaperSourceOfBin(int bin)
{
    // Returns the enum as an int, or -1, so an unknown bin can be told apart from source 0
    // (OnlyOne).
    for (const BinSource& b : kBins) {
        if (b.bin == bin)
            return b.source;
    }
    return -1;
}

int BinOfPaperSource(int paperSource)
{
    // The first entry with that source wins; 0 means none, and 0 is not a bin in the table.
    for (const BinSource& b : kBins) {
        if (b.source == paperSource)
            return b.bin;
    }
    return 0;
}

int FindPrintStyleSlot(const ReportStyle& style, const QString& formatName)
{
    // Uses an exact, case-sensitive name match; the first slot wins, and -1 means none.
    for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
        if (style.PrintStyleName[i] == formatName)
            return i;
    }
    return -1;
}

void ApplyPrintStyleSlot(const ReportStyle& s, int i, PrinterControl& control, bool scaleAtLeastOne)
{
    QPrinter* p = control.printer;
    // With no printer, or with a slot outside 0 to kSlotCount-1, nothing is changed.
    if (!p || i < 0 || i >= ReportStyle::kSlotCount)
        return;
    // Paper size and orientation are set before the margins at the end, so the margins are checked
    // against the final sheet. QPageSize::id returns Custom for a Windows code it does not know,
    // and the printer then keeps its current size.
    const QPageSize::PageSizeId paper = QPageSize::id(int(s.PrintStylePaperSize[i]));
    if (paper != QPageSize::Custom)
        p->setPageSize(QPageSize(paper));
    p->setPageOrientation(s.PrintStyleOrientation[i] == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setCollateCopies(s.PrintStyleCollate[i] != 0);
    // Only codes 1 and 2 change the colour mode; any other stored value keeps the printer's.
    if (s.PrintStyleColorMode[i] == 1)
        p->setColorMode(QPrinter::GrayScale);
    else if (s.PrintStyleColorMode[i] == 2)
        p->setColorMode(QPrinter::Color);
    // A stored count of 0 or less keeps the printer's copy count.
    if (s.PrintStyleCopies[i] > 0)
        p->setCopyCount(s.PrintStyleCopies[i]);
    control.CurrentX = s.PrintStyleCurrentX[i];
    control.CurrentY = s.PrintStyleCurrentY[i];
    const QString& device = s.PrintStyleDevice[i];
    // Switches only to a named printer that differs from the current one and is installed now, so
    // a slot saved elsewhere keeps the current printer.
    if (!device.isEmpty() && device != p->printerName() && QPrinterInfo::availablePrinterNames().contains(device))
        p->setPrinterName(device);
    // Codes outside 1 to 3 leave the duplex setting as it is.
    switch (s.PrintStyleDuplex[i]) {
    case 1: p->setDuplex(QPrinter::DuplexNone); break;
    case 2: p->setDuplex(QPrinter::DuplexLongSide); break;
    case 3: p->setDuplex(QPrinter::DuplexShortSide); break;
    default: break;
    }
    const int source = PaperSourceOfBin(s.PrintStylePaperBin[i]);
    if (source >= 0)
        p->setPaperSource(QPrinter::PaperSource(source));
    control.Port = s.PrintStylePort[i];
    // With scaleAtLeastOne, a stored scale of 0 or less becomes 100 while 85 stays 85; without it,
    // the stored value passes through unchanged.
    control.ScaleOutput = scaleAtLeastOne && s.PrintStyleScaleOutput[i] <= 0 ? qint16(100) : s.PrintStyleScaleOutput[i];
    control.TrueType = s.PrintStyleTrueType[i];
    // The four margins in one step: the page layout refuses margins outside the paper, and keeps its own then.
    p->setPageMargins(marginsInPoints(s, i), QPageLayout::Point);
}

void CapturePrinterDefaults(ReportStyle& s, const PrinterControl& control)
{
    if (!control.printer)
        return;
    // Every slot gets the same current job settings; each slot keeps its own paper size,
    // orientation and margins.
    for (int i = 0; i < ReportStyle::kSlotCount; ++i)
        captureJobSettings(s, i, control);
}

void CapturePrintStyleSlot(ReportStyle& s, int i, const PrinterControl& control)
{
    const QPrinter* p = control.printer;
    if (!p || i < 0 || i >= ReportStyle::kSlotCount)
        return;
    const QPageLayout layout = p->pageLayout();
    // Only a positive code is stored; otherwise the slot keeps its old paper size.
    const int paper = layout.pageSize().windowsId();
    if (paper > 0)
        s.PrintStylePaperSize[i] = static_cast<qint16>(paper);
    s.PrintStyleOrientation[i] = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    captureJobSettings(s, i, control);
    // Margins are read in points and stored as whole twips, the inverse of marginsInPoints, so an
    // apply followed by a capture returns the same twips up to rounding.
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    s.PrintStyleMarginTop[i] = wholeTwipsOf(margins.top());
    s.PrintStyleMarginLeft[i] = wholeTwipsOf(margins.left());
    s.PrintStyleMarginBottom[i] = wholeTwipsOf(margins.bottom());
    s.PrintStyleMarginRight[i] = wholeTwipsOf(margins.right());
}

NamedValues PrintStyleSlotValues(const ReportStyle& s, int i)
{
    // A slot outside the range gives an empty list.
    if (i < 0 || i >= ReportStyle::kSlotCount)
        return {};
    // Uses the same names and codes as PrinterControlValues, which also lists PaperHeight and
    // PaperWidth; the slot's stored paper dimensions are not listed here.
    return {
        {QStringLiteral("PaperSize"), QString::number(s.PrintStylePaperSize[i])},
        {QStringLiteral("Orientation"), QString::number(s.PrintStyleOrientation[i])},
        {QStringLiteral("Collate"), QString::number(s.PrintStyleCollate[i])},
        {QStringLiteral("ColorMode"), QString::number(s.PrintStyleColorMode[i])},
        {QStringLiteral("Copies"), QString::number(s.PrintStyleCopies[i])},
        {QStringLiteral("CurrentX"), number(s.PrintStyleCurrentX[i])},
        {QStringLiteral("CurrentY"), number(s.PrintStyleCurrentY[i])},
        {QStringLiteral("Device"), s.PrintStyleDevice[i]},
        {QStringLiteral("Duplex"), QString::number(s.PrintStyleDuplex[i])},
        {QStringLiteral("PaperBin"), QString::number(s.PrintStylePaperBin[i])},
        {QStringLiteral("Port"), s.PrintStylePort[i]},
        {QStringLiteral("ScaleOutput"), QString::number(s.PrintStyleScaleOutput[i])},
        {QStringLiteral("TrueType"), QString::number(s.PrintStyleTrueType[i])},
        {QStringLiteral("MarginTop"), QString::number(s.PrintStyleMarginTop[i])},
        {QStringLiteral("MarginLeft"), QString::number(s.PrintStyleMarginLeft[i])},
        {QStringLiteral("MarginBottom"), QString::number(s.PrintStyleMarginBottom[i])},
        {QStringLiteral("MarginRight"), QString::number(s.PrintStyleMarginRight[i])},
    };
}

NamedValues PrinterControlValues(const PrinterControl& control)
{
    const QPrinter* p = control.printer;
    if (!p)
        return {};
    // Every value is read from the printer as it is now, in the same codes the slots store, so
    // each name means the same in both lists.
    const QPageLayout layout = p->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return {
        {QStringLiteral("PaperSize"), QString::number(layout.pageSize().windowsId())},
        {QStringLiteral("Orientation"), QString::number(layout.orientation() == QPageLayout::Landscape ? 1 : 0)},
        {QStringLiteral("Collate"), QString::number(p->collateCopies() ? 1 : 0)},
        {QStringLiteral("ColorMode"), QString::number(p->colorMode() == QPrinter::Color ? 2 : 1)},
        {QStringLiteral("Copies"), QString::number(p->copyCount())},
        {QStringLiteral("CurrentX"), number(control.CurrentX)},
        {QStringLiteral("CurrentY"), number(control.CurrentY)},
        {QStringLiteral("Device"), p->printerName()},
        {QStringLiteral("Duplex"), QString::number(duplexCode(p->duplex()))},
        {QStringLiteral("PaperBin"), QString::number(BinOfPaperSource(p->paperSource()))},
        {QStringLiteral("Port"), control.Port},
        {QStringLiteral("ScaleOutput"), QString::number(control.ScaleOutput)},
        {QStringLiteral("TrueType"), QString::number(control.TrueType)},
        {QStringLiteral("MarginTop"), QString::number(wholeTwipsOf(margins.top()))},
        {QStringLiteral("MarginLeft"), QString::number(wholeTwipsOf(margins.left()))},
        {QStringLiteral("MarginBottom"), QString::number(wholeTwipsOf(margins.bottom()))},
        {QStringLiteral("MarginRight"), QString::number(wholeTwipsOf(margins.right()))},
        {QStringLiteral("PaperHeight"), number(full.height() * kTwipsPerPoint)},
        {QStringLiteral("PaperWidth"), number(full.width() * kTwipsPerPoint)},
    };
}

void SetPageNumberPattern(PrinterControl& control, const QString& position, float distanceMillimetres)
{
    // Both bands and both distances are cleared first, so at most one band holds a pattern; an
    // unknown position leaves both empty, with distance 0.
    control.Header.clear();
    control.Footer.clear();
    control.HeaderDistance = 0;
    control.FooterDistance = 0;
    // The distance is kept unrounded as a double: 15 mm gives 850.5 twips.
    const double distance = double(distanceMillimetres) * kTwipsPerMillimetre;
    struct Pattern {
        const char16_t* position;
        bool top;
        const char* text;
    };
    // The table includes "中央上", which PageNumberPositions does not offer. The pattern texts are
    // plain ASCII, so fromLatin1 reads them unchanged.
    static const Pattern patterns[] = {
        {u"右上", true, "|| %d "}, {u"右下", false, "|| %d "}, {u"左上", true, " %d ||"},
        {u"左下", false, " %d ||"}, {u"中央上", true, "| %d |"}, {u"中央下", false, "| %d |"},
    };
    for (const Pattern& p : patterns) {
        if (position != QStringView(p.position))
            continue;
        // A top position fills the header and its distance, and a bottom one fills the footer; the
        // first matching entry ends the search.
        if (p.top) {
            control.Header = QString::fromLatin1(p.text);
            control.HeaderDistance = distance;
        } else {
            control.Footer = QString::fromLatin1(p.text);
            control.FooterDistance = distance;
        }
        return;
    }
}

void SetDocumentPaper(PageDocument& document, const QPrinter& printer)
{
    // Paper and margins are stored in the document as whole twips, rounded as
    // CapturePrintStyleSlot rounds margins. PrintJobWriter::begin writes these two values to the
    // job file's head.
    const QPageLayout layout = printer.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    document.paperSize = QSizeF(wholeTwipsOf(paper.width()), wholeTwipsOf(paper.height()));
    document.margins = QMarginsF(wholeTwipsOf(margins.left()), wholeTwipsOf(margins.top()), wholeTwipsOf(margins.right()),
                                 wholeTwipsOf(margins.bottom()));
}
