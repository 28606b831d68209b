// The printer-setting slots of a layout on a QPrinter (a PDF printer, as on a machine without printers).
#include "album/ReportStyle.h"
#include "printing/PrinterControl.h"

#include "TestSupport.h"

#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

namespace printing_PrinterControlTest {

class PrinterControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PDF output lets the fixture apply and read back page settings with no installed printer,
        // so every test below works on the same PDF printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The control only points at the fixture's printer. Members are destroyed in reverse
        // order, so the control goes before the printer it points at.
        control.printer = &printer;
    }

    // Slot 2 ("Free") with settings that differ from the printer's defaults.
    void fillSlot(int i)
    {
        // Paper code 8 reads back as QPageSize::A3 once applied.
        style.PrintStylePaperSize[i] = 8; // A3
        // Orientation 1 is applied as QPageLayout::Landscape.
        style.PrintStyleOrientation[i] = 1;
        style.PrintStyleCollate[i] = 1;
        // Colour mode 1 is applied as QPrinter::GrayScale; a captured QPrinter::Color reads back
        // as 2.
        style.PrintStyleColorMode[i] = 1;
        style.PrintStyleCopies[i] = 3;
        // The printer has no setting for the current position, so it is kept on the control.
        style.PrintStyleCurrentX[i] = 12.5f;
        style.PrintStyleCurrentY[i] = 7;
        style.PrintStyleDuplex[i] = 1; // a PDF printer prints one side only
        // Bin 4 maps to QPrinter::Manual through PaperSourceOfBin.
        style.PrintStylePaperBin[i] = 4;
        style.PrintStylePort[i] = QStringLiteral("LPT1:");
        style.PrintStyleScaleOutput[i] = 90;
        style.PrintStyleTrueType[i] = 3;
        // Margins are in twips: 720 / 20 = 36 pt at the top and 1000 / 20 = 50 pt at the left, as
        // checked after applying.
        style.PrintStyleMarginTop[i] = 720;
        style.PrintStyleMarginLeft[i] = 1000;
        style.PrintStyleMarginBottom[i] = 1440;
        style.PrintStyleMarginRight[i] = 600;
    }

    ReportStyle style{QString()};
    QPrinter printer{QPrinter::HighResolution};
    PrinterControl control;
};

// Each layout format has a fixed slot: ThreePhotos is slot 0 and Board is slot 5. A name with no
// slot gives -1.
TEST_F(PrinterControlTest, SlotOfFormat)
{
    EXPECT_EQ(FindPrintStyleSlot(style, LayoutFormat::ThreePhotos), 0);
    EXPECT_EQ(FindPrintStyleSlot(style, LayoutFormat::Board), 5);
    EXPECT_EQ(FindPrintStyleSlot(style, QStringLiteral("Other")), -1);
}

// Every field goes to its QPrinter setting or is kept beside the printer, and reads back unchanged.
TEST_F(PrinterControlTest, SlotAppliedAndReadBack)
{
    fillSlot(2);
    // The last argument is true, so a zero scale would be replaced by 100.
    ApplyPrintStyleSlot(style, 2, control, true);
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(printer.collateCopies());
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_EQ(printer.duplex(), QPrinter::DuplexNone);
    EXPECT_EQ(printer.paperSource(), QPrinter::Manual);
    EXPECT_NEAR(layout.margins(QPageLayout::Point).top(), 36.0, 1e-6);
    EXPECT_NEAR(layout.margins(QPageLayout::Point).left(), 50.0, 1e-6);
    EXPECT_EQ(control.Port, QStringLiteral("LPT1:"));
    EXPECT_EQ(control.ScaleOutput, 90);
    EXPECT_EQ(control.TrueType, 3);
    EXPECT_FLOAT_EQ(control.CurrentX, 12.5f);

    // The capture reads the printer and control back into another slot. If slots 2 and 4 hold
    // equal named values, every field went out and came back unchanged.
    CapturePrintStyleSlot(style, 4, control);
    const NamedValues applied = PrintStyleSlotValues(style, 2);
    const NamedValues read = PrintStyleSlotValues(style, 4);
    EXPECT_EQ(read, applied);
    // A3 landscape in twips: 420 mm × 297 mm (whole points).
    EXPECT_NEAR(style.PrintStylePaperWidth[4], 420 / 25.4 * 1440, 10);
    EXPECT_NEAR(style.PrintStylePaperHeight[4], 297 / 25.4 * 1440, 10);
}

// A setting the printer cannot take is skipped and the others are applied.
TEST_F(PrinterControlTest, RefusedSettingsAreSkipped)
{
    fillSlot(0);
    ApplyPrintStyleSlot(style, 0, control, true);
    style.PrintStylePaperSize[1] = 9999;                               // no such paper
    style.PrintStyleDevice[1] = QStringLiteral("存在しないプリンタ"); // not installed
    style.PrintStylePaperBin[1] = 12;                                  // no such bin
    style.PrintStyleColorMode[1] = 0;
    style.PrintStyleCopies[1] = 5;
    // This slot is applied on top of slot 0's settings, so each refused field leaves slot 0's
    // value in place.
    ApplyPrintStyleSlot(style, 1, control, true);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
    // The unknown device name is not taken; the PDF printer keeps an empty name.
    EXPECT_EQ(printer.printerName(), QString());
    EXPECT_EQ(printer.paperSource(), QPrinter::Manual);
    // Colour mode 0 changes nothing, so slot 0's GrayScale stays.
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);
    // The copy count is accepted even though the other settings were refused.
    EXPECT_EQ(printer.copyCount(), 5);
}

TEST_F(PrinterControlTest, ScaleOutputOfZero)
{
    style.PrintStyleScaleOutput[0] = 0;
    ApplyPrintStyleSlot(style, 0, control, true);
    // With the flag true, a stored scale of 0 becomes 100 on the control.
    EXPECT_EQ(control.ScaleOutput, 100);
    ApplyPrintStyleSlot(style, 0, control, false);
    // With the flag false, the 0 goes through as stored.
    EXPECT_EQ(control.ScaleOutput, 0);
}

// The first capture takes the printer's job settings into all six slots; paper, orientation and margins stay.
TEST_F(PrinterControlTest, DefaultsCapturedIntoEverySlot)
{
    printer.setCopyCount(2);
    printer.setColorMode(QPrinter::Color);
    control.Port = QStringLiteral("USB001");
    control.ScaleOutput = 100;
    // The printer's copies and colour, and the control's port and scale, go into every slot. Paper
    // size 9 and the 1418-twip top margin (2.5 cm) remain as the style already held them.
    CapturePrinterDefaults(style, control);
    for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
        EXPECT_EQ(style.PrintStyleCopies[i], 2);
        EXPECT_EQ(style.PrintStyleColorMode[i], 2);
        EXPECT_EQ(style.PrintStyleDuplex[i], 1);
        EXPECT_EQ(style.PrintStylePort[i], QStringLiteral("USB001"));
        EXPECT_EQ(style.PrintStyleScaleOutput[i], 100);
        EXPECT_GT(style.PrintStylePaperHeight[i], 0);
        EXPECT_EQ(style.PrintStylePaperSize[i], 9);
        EXPECT_EQ(style.PrintStyleMarginTop[i], 1418);
    }
    // Slot 3's orientation of 1 belongs to the style and survives the capture.
    EXPECT_EQ(style.PrintStyleOrientation[3], 1);
}

TEST_F(PrinterControlTest, NothingWithoutPrinter)
{
    control.printer = nullptr;
    fillSlot(0);
    // Without a printer, applying leaves the control's port empty.
    ApplyPrintStyleSlot(style, 0, control, true);
    EXPECT_EQ(control.Port, QString());
    CapturePrinterDefaults(style, control);
    // Capturing without a printer leaves slot 0 as fillSlot set it.
    EXPECT_EQ(style.PrintStyleCopies[0], 3);
}

TEST(PageNumberPattern, ByPosition)
{
    struct Case {
        QString position;
        QString header;
        QString footer;
    };
    // The positions are top right, bottom right, top left, bottom left, top centre and bottom
    // centre. The last position matches none of these and clears both header and footer.
    const QList<Case> cases = {
        {QStringLiteral("右上"), QStringLiteral("|| %d "), QString()},
        {QStringLiteral("右下"), QString(), QStringLiteral("|| %d ")},
        {QStringLiteral("左上"), QStringLiteral(" %d ||"), QString()},
        {QStringLiteral("左下"), QString(), QStringLiteral(" %d ||")},
        {QStringLiteral("中央上"), QStringLiteral("| %d |"), QString()},
        {QStringLiteral("中央下"), QString(), QStringLiteral("| %d |")},
        {QStringLiteral("どこか"), QString(), QString()},
    };
    for (const Case& c : cases) {
        PrinterControl control;
        // The old header and footer distance are set first to show that the unused side is cleared
        // to an empty text and a distance of 0.
        control.Header = QStringLiteral("old");
        control.FooterDistance = 99;
        SetPageNumberPattern(control, c.position, 10);
        EXPECT_EQ(control.Header, c.header) << c.position.toStdString();
        EXPECT_EQ(control.Footer, c.footer) << c.position.toStdString();
        // 567 twips is 1 cm, the distance given to whichever side gets the pattern.
        EXPECT_DOUBLE_EQ(control.HeaderDistance, c.header.isEmpty() ? 0 : 567);
        EXPECT_DOUBLE_EQ(control.FooterDistance, c.footer.isEmpty() ? 0 : 567);
    }
}

TEST(PaperBins, WindowsCodesRoundTrip)
{
    // These bin codes survive a round trip through the paper source and back.
    for (int bin : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15})
        EXPECT_EQ(BinOfPaperSource(PaperSourceOfBin(bin)), bin) << bin;
    // Bin 12 has no paper source and gives -1; QPrinter::CustomSource has no bin and gives 0.
    EXPECT_EQ(PaperSourceOfBin(12), -1);
    EXPECT_EQ(BinOfPaperSource(QPrinter::CustomSource), 0);
}

} // namespace printing_PrinterControlTest
using namespace printing_PrinterControlTest;
