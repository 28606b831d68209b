#pragma once
// The printer control of the album print: the print dialog's QPrinter and the few values the print layout keeps
// beside it, with the mapping of the layout's six printer-setting slots (one per layout format) onto it.
//
// A slot maps onto the printer as follows: PaperSize is the Windows paper code (QPageSize::windowsId), Orientation
// 0 portrait and 1 landscape, the margins the page layout's margins in twips, Device the printer's name, Copies,
// Collate, ColorMode (1 monochrome, 2 colour), Duplex (1 simplex, 2 long edge, 3 short edge) and PaperBin (the
// Windows bin codes) the matching QPrinter settings. Port, ScaleOutput, TrueType, CurrentX and CurrentY have no
// counterpart: they are kept here and handed back unchanged. PaperHeight and PaperWidth are read, never applied.
#include <QList>
#include <QPair>
#include <QString>

class PageDocument;
class QPrinter;
class ReportStyle;

class PrinterControl {
public:
    // The printer the settings go to; nullptr until the print dialog is given one (nothing is applied then).
    QPrinter* printer = nullptr;

    // Values of the slots without a QPrinter counterpart, as last applied.
    QString Port;
    qint16 ScaleOutput = 100;
    qint16 TrueType = 0;
    float CurrentX = 0;
    float CurrentY = 0;

    // The page-number patterns of the header and footer ("left|centre|right", "%d" the page number) and their
    // distances from the top and bottom edge in twips. The renderer draws its own header and footer on every page
    // and takes only the distances from here.
    QString Header;
    QString Footer;
    double HeaderDistance = 0;
    double FooterDistance = 0;
};

// Named values in the order of the slot fields, for the diagnostic log.
using NamedValues = QList<QPair<QString, QString>>;

// The slot whose PrintStyleName equals `formatName` (indexes 0 to 5 tried in order); -1 when none.
int FindPrintStyleSlot(const ReportStyle& style, const QString& formatName);

// Applies slot `slot` to the control's printer in the order PaperSize, Orientation, Collate, ColorMode, Copies,
// CurrentX, CurrentY, Device, Duplex, PaperBin, Port, ScaleOutput, TrueType and the four margins. A setting the
// printer refuses (an unknown paper code, a printer that is not installed, a margin outside the paper) is skipped
// and the others are applied. With `scaleAtLeastOne` a ScaleOutput of 0 or less is applied as 100. Nothing without
// a printer.
void ApplyPrintStyleSlot(const ReportStyle& style, int slot, PrinterControl& control, bool scaleAtLeastOne);

// Reads Collate, ColorMode, Copies, CurrentX, CurrentY, Device, Duplex, PaperBin, PaperHeight, PaperWidth, Port,
// ScaleOutput and TrueType from the control into every slot (the first capture of a layout's printer settings);
// paper size, orientation and margins keep their slot values. Nothing without a printer.
void CapturePrinterDefaults(ReportStyle& style, const PrinterControl& control);

// Reads every field of slot `slot` (paper size, orientation and margins too) from the control. Nothing without a
// printer or for a slot outside 0 to 5.
void CapturePrintStyleSlot(ReportStyle& style, int slot, const PrinterControl& control);

// The fields of slot `slot` by their names, in the order applied.
NamedValues PrintStyleSlotValues(const ReportStyle& style, int slot);
// The control's current values under the same names (and PaperHeight, PaperWidth).
NamedValues PrinterControlValues(const PrinterControl& control);

// Clears the header and footer and their distances, then sets the page-number pattern and its distance (millimetres
// × 56.7 twips) by the position: "右上" "|| %d " above, "右下" the same below, "左上" " %d ||" above, "左下" below,
// "中央上" "| %d |" above, "中央下" below. Any other position leaves both empty.
void SetPageNumberPattern(PrinterControl& control, const QString& position, float distanceMillimetres);

// The paper of a page document from the printer's page layout (orientation applied) and its margins, in whole
// twips.
void SetDocumentPaper(PageDocument& document, const QPrinter& printer);

// Windows paper bin codes and QPrinter::PaperSource values (0 when there is no counterpart).
int PaperSourceOfBin(int bin);
int BinOfPaperSource(int paperSource);
