#pragma once
// The drawing of media labels and the print routines around it. A label is drawn from the drawing elements of a
// label definition (circles, rectangles, lines, texts, groups, number texts) at an origin on a label canvas (the
// preview box of the label window or a printer page); every coordinate, length and radius is in centimetres,
// turned into twips (567 to the centimetre) by the primitives. Line widths are in the canvas's pixels, font sizes
// in points. Label texts are the values of the label items (the rows of the label window's grid), looked up by
// item name.
//
// Drawing elements (children of a layout's "CD" or "MO" element and of "Object" groups; other names are skipped):
//   Circle  Left Top Radious LWidth                   circle centred at O + (Left, Top)
//   Rect    Left Top Width Height LWidth LStyle       rectangle from O + (Left, Top), Width × Height
//   Line    X1 Y1 X2 Y2 LWidth LStyle                 line from O + (X1, Y1) to O + (X2, Y2)
//   String  PType Left Top FontName FontSize SType    one text line: Type1 at O + (Left, Top), Type2 centred on
//           and the text attributes of its SType       the chord of the circle of radius S at O.y + Top, Type3
//                                                      centred on O.x at O.y + Top
//   Object  LinkData OType, Type1: X Y; Type2/Type3:  a group drawn at O + (X, Y) (Type1) or a framed or plain
//           Y Enclosed FontName FontSize LWidth LStyle block of text lines (its children, Type2 and Type3),
//                                                      drawn only while visible: LinkData "Nothing", or the row of
//                                                      that name exists and its value is not "0"
//   Number  Left Top LinkData1 LinkData2 FontName     Header, the value of LinkData1, "/", the value of
//           FontSize Header Footer                     LinkData2, Footer; a LinkData1 of "メディア番号" gives the
//                                                      number of the label being drawn
// Text sources (SType): "Fix" the attribute Value; "DLink" Header + the value of the row LinkData, formatted by
// Format; "DLink2" Header1 + the value of LinkData1 (Format1) + "　" + Header2 + the value of LinkData2 (Format2);
// any other SType an empty text.
//
// The primitives answer 0, or -1 after their message: the error's description, a blank, its number and the
// routine's name in parentheses (" (Print_Char)").
#include "delivery/LabelItems.h"

#include "common/XmlDocument.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class LabelCanvas;
class LabelPrintTarget;
class QPrinter;
class QDate;

// What ParseMediaNumbers answers for a text that is not a valid list.
inline constexpr int kInvalidMediaNumbers = 999;
// The row of the media numbers, and the row a "Number" element reads the label's own number for.
inline const QString kMediaNumberRow = QStringLiteral("メディア番号");
// The exact names of the two CD print modes.
inline const QString kCDOneLabelLayout = QStringLiteral("CD-R(1ページ1ラベル)");
inline const QString kCDTwoLabelLayout = QStringLiteral("CD-R(1ページ2ラベル)");

// How a print run of labels ended.
enum class LabelRunResult {
    Refused,   // nothing printed: the input or the printer settings were refused (their message shown)
    Printed,   // every label was drawn and "印刷を終了しました" shown
    Cancelled, // the user stopped at a page question ("印刷を中断しました")
    Failed,    // an outline could not be drawn or the printer refused the job (its message shown)
    Stopped,   // a way out of the main window agreed to stopped it before its next page (said so)
};

// The print of labels as the ways out of the window name it while it runs ("「ラベル印刷」の途中です。").
inline const QString kLabelPrintWorkName = QStringLiteral("ラベル印刷");

// ---- Drawing ---------------------------------------------------------------------------------------------------

// Draws every child of `elements` with the origin (originX, originY), the label size `size` (the CD radius 5.8,
// the MO label width 7) and the label's media number. A drawing element with a bad attribute (a text where a
// number is needed) is dropped, and so is one whose primitive failed; the others are drawn. Returns the number of
// elements dropped, those inside groups included.
int DrawLabelLayout(LabelCanvas& target, const XmlNode& elements, const LabelItems& items, double originX,
                    double originY, double size, int mediaNumber);

// The primitives, in centimetres of the target.
int Create_circle(LabelCanvas& target, double x, double y, double radius, int lineWidth);
int Print_Line(LabelCanvas& target, double x1, double x2, double y1, double y2, int lineStyle, int lineWidth);
// The outline from (x1, y1) to (x2, y2): top, left, right and bottom line, stopping at the first that fails.
int Create_rect(LabelCanvas& target, double x1, double x2, double y1, double y2, int lineStyle, int lineWidth);
// `text` with its top left corner at (x, y).
int Print_Char(LabelCanvas& target, double x, double y, double fontSize, const QString& fontName, const QString& text);
// `text` at the height y: align 1 from x1, 2 ending at x2, 3 centred between x1 and x2; another align shows
// "引数が有効ではありません" and prints at the current x.
int Print_Char2(LabelCanvas& target, double x1, double x2, double y, const QString& text, double fontSize,
                const QString& fontName, int align);
// The block of text lines of an Object (its children, "Fix" and "DLink" lines), each line centred on originX
// (the widest decides the left edge), the first at originY + y, framed when `enclosed`. A block whose height does
// not fit the label size is refused (message, nothing drawn).
int Print_Char3(LabelCanvas& target, const XmlNode& element, double originX, double originY, double size, double y,
                const LabelItems& items, const QString& fontName, double fontSize, bool enclosed, int lineWidth,
                int lineStyle);

// The code of a line style name: "実線" 0, "鎖線" 1, "点線" 2, "一点鎖線" 3, "二点鎖線" 4, "透明" 5 (no line),
// "塗りつぶし" 6 (solid); any other name 0.
int LineStyleCode(const QString& name);
// The value of the first row named by the element's attribute; "" when no row matches.
QString GetLabelItemValue(const LabelItems& items, const XmlNode& element, const QString& attribute);
// The text of a "DLink" and of a "DLink2" element.
QString LinkValue(const XmlNode& element, const LabelItems& items);
QString LinkValue2(const XmlNode& element, const LabelItems& items);
// A value formatted by a "Format" attribute: "nendo" makes the year `value` the Japanese fiscal year (the era and
// its year on the first of May, "令和1年度"); any other format is a date pattern (FormatLabelDate). A value that is
// no date (for "nendo": no year) stays as it is.
QString FormatLabelValue(const QString& value, const QString& format);
// A date written by a pattern: "yyyy" and "yy" the year, "mm" and "m" the month, "dd" and "d" the day, "ggg" the
// era's name, "gg" its first character, "g" its letter, "ee" and "e" the year of the era, "aaaa" and "aaa" the
// weekday; any other character that is no ASCII letter is written as it stands.
QString FormatLabelDate(const QDate& date, const QString& pattern);
// True when FormatLabelValue knows the format: "nendo", or a pattern of the tokens above (at least one) and
// characters that are no ASCII letters.
bool IsSupportedLabelFormat(const QString& format);
// The Japanese era of a date: its name ("令和"), its letter ("R") and the year of the era; false before Meiji.
bool JapaneseEra(const QDate& date, QString* name, QString* letter, int* year);

// ---- Printing --------------------------------------------------------------------------------------------------

// Prepares the printer for labels: the paper of the Windows paper number `paperSize` (9: A4), the orientation
// (1 portrait, 2 landscape), one copy, coordinates from the printable area, no duplex. 0, or -1 after the message
// "印刷条件設定ができません。" with the reason.
int Set_Printer(QPrinter& printer, int paperSize, int orientation);
// The media numbers of `text` for a run of `total` labels into `list` (emptied first): numbers and ranges ("4-2"
// gives 2, 3, 4) separated by commas. 0 for an empty text, with `list` 1 to total; kInvalidMediaNumbers for an
// empty part, a text that is no number or range, or a number above total; else the number of labels.
int ParseMediaNumbers(const QString& text, QList<int>& list, int total);
// Eight MO labels to a sheet: slot k (0 to 7) at (1 + 10 × (k div 4), 1 + 6.3 × (k mod 4)) cm, each with its
// frame, its elements and its strip. The labels are the first `count` entries of `list`. In the one-by-one mode
// the job ends after every full sheet and the page question is asked. The printer offsets are not applied.
LabelRunResult PrintMOLabels(LabelPrintTarget& printer, int count, const QList<int>& list, const XmlNode& elements,
                             const LabelItems& items, bool oneByOne);
// The top left corner of MO slot k, in cm.
QPointF MOSlotOrigin(int slot);

// "MO" when the layout name contains "MO", else "CD" when it contains "CD-R", else "".
QString GetLabelKind(const QString& layoutName);
// The names of the position files of a CD layout in `folder`: the ".en1" files for the one-label layout, the
// ".en2" files for the two-label layout (extension in any case), sorted by name; none for other layouts.
QStringList ListCDLayoutFiles(const QString& layoutName, const QString& folder);

// The page question after page `page` of a one-by-one run (with a final "。" in the two-label mode); true for OK.
// Cancel shows "印刷を中断しました" and gives false.
bool AskNextLabelPage(int page, bool finalPeriod);
// The canvas of the next label (LabelPrintTarget::BeginLabel); null, the job ended, after the message
// "印刷を開始できませんでした。" when the printer refuses the job (or the target's RefusalText when its output file
// refused the writes), or after "「ラベル印刷」を中止しました。" when a way out agreed to stops the run before the
// page this label would start.
LabelCanvas* BeginPrintedLabel(LabelPrintTarget& printer);
// Ends the run's job, delivers what was printed (LabelPrintTarget::Deliver) and then shows "印刷を終了しました";
// Failed, without that message, when it cannot be delivered.
LabelRunResult FinishLabelRun(LabelPrintTarget& printer);
