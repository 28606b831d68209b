/*
 * Draws the labels a definition describes in XML elements onto a LabelCanvas, and drives the
 * printing of MO sheets. DrawLabelLayout walks the elements recursively from an origin in
 * centimetres and turns each Circle, Rect, Line, String, Number and Object into the primitives
 * below. Those primitives convert to twips and show a numbered message when the device refuses. An
 * element with a bad attribute is dropped and counted, and the drawing goes on. Texts come from
 * the grid's items through LinkValue and LinkValue2, optionally reformatted as dates with Japanese
 * eras. The printing helpers parse the media number list, place eight MO labels per sheet, and
 * share BeginPrintedLabel, AskNextLabelPage and FinishLabelRun for stopping, page questions and
 * the end of a run.
 */
#include "delivery/mdl_PrintLabel.h"

#include "delivery/LabelCanvas.h"
#include "delivery/LabelPrintTarget.h"

#include "common/MessageSeam.h"
#include "common/Rounding.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "common/XmlHelpers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The failure of a drawing: the description and number its message shows.
struct DrawingError {
    QString description;
    int number;
};

// The device refused to draw (a printer whose job could not be started).
const DrawingError kDeviceError{QStringLiteral("プリンター エラーです。"), 482};
// A text block taller than the label.
const DrawingError kBlockTooTall{QStringLiteral("文字列がラベルに収まりません。"), 5};

// A drawing element with an attribute that is not what it must be: the element is dropped.
struct BadAttribute {};

// Shows the error as "description number (routine)" and returns -1, the failure code that every
// drawing primitive below passes up.
int fail(const DrawingError& error, const char* routine)
{
    MsgBox(error.description + QLatin1Char(' ') + QString::number(error.number) + QStringLiteral(" (")
           + QLatin1String(routine) + QLatin1Char(')'));
    return -1;
}

// The definitions measure in centimetres; the canvas takes twips.
double cm(double value)
{
    return twips::fromCentimetres(value);
}

// A number attribute of a drawing element; BadAttribute when it is missing or not a number.
double number(const XmlNode& element, const QString& attribute)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false. Infinities and NaN are refused as well, so no
    // drawer gets a non-finite coordinate.
    const double v = GetNodeAttribute(element, attribute).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw BadAttribute{};
    return v;
}

// A whole-number attribute (line widths), rounded as the numbers of the definitions always were.
int wholeNumber(const XmlNode& element, const QString& attribute)
{
    const double v = number(element, attribute);
    // Values beyond ±32767 are refused before rounding. Inside that range, halves go to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    if (std::fabs(v) > 32767)
        throw BadAttribute{};
    return RoundHalfEven(v);
}

QString attr(const XmlNode& element, const char* name)
{
    return GetNodeAttribute(element, QLatin1String(name));
}

// Sets the font of a text primitive: the whole part of the size times the target's factor.
void setFont(LabelCanvas& target, double fontSize, const QString& fontName)
{
    PageFont font;
    font.name = fontName;
    // Example: size 10.5 with factor 1 gives 10. A size that floors to 0, such as 0.4, still gets
    // 1.
    font.size = std::max(1.0, std::floor(fontSize * target.fontFactor()));
    target.setFont(font);
}

// The text of a line of an Object text block: "Fix" and "DLink" lines; any other line prints empty.
QString blockLineText(const XmlNode& line, const LabelItems& items)
{
    const QString type = attr(line, "SType");
    if (type == QLatin1String("Fix"))
        return attr(line, "Value");
    if (type == QLatin1String("DLink"))
        return LinkValue(line, items);
    return {};
}

// The text of a "String" element by its SType: the lines' sources and "DLink2".
QString stringText(const XmlNode& element, const LabelItems& items)
{
    // DLink2 joins two rows. Every other SType falls to the single-line rules, so an unknown one
    // prints empty.
    if (attr(element, "SType") == QLatin1String("DLink2"))
        return LinkValue2(element, items);
    return blockLineText(element, items);
}

bool objectVisible(const XmlNode& element, const LabelItems& items)
{
    // "Nothing" always shows. Otherwise the object shows only when its row exists and the row's
    // value is not "0"; a missing row hides it as well.
    const QString link = attr(element, "LinkData");
    if (link == QLatin1String("Nothing"))
        return true;
    const int row = items.find(link);
    return row >= 0 && items.rows()[row].value != QLatin1String("0");
}

// ---- Element drawers: true when drawn (or skipped on purpose), false when dropped. `dropped` counts the elements
// of groups.

struct Origin {
    // x and y are the point that element offsets are added to, in centimetres. size is the extent
    // used by Type2 chords and text-block height checks. mediaNumber is what a Number element
    // prints for the media-number row.
    double x;
    double y;
    double size;
    int mediaNumber;
};

bool DrawCircleElement(LabelCanvas& target, const XmlNode& e, const Origin& o)
{
    // Offsets are added to the origin. Any attribute that is missing or not a number throws out of
    // here, and drawElements counts the element as dropped.
    return Create_circle(target, o.x + number(e, QStringLiteral("Left")), o.y + number(e, QStringLiteral("Top")),
                         number(e, QStringLiteral("Radious")), wholeNumber(e, QStringLiteral("LWidth")))
        == 0;
}

bool DrawRectElement(LabelCanvas& target, const XmlNode& e, const Origin& o)
{
    const double left = o.x + number(e, QStringLiteral("Left"));
    const double top = o.y + number(e, QStringLiteral("Top"));
    // Width and Height become the right and bottom edges, measured from the shifted left and top.
    return Create_rect(target, left, left + number(e, QStringLiteral("Width")), top,
                       top + number(e, QStringLiteral("Height")), LineStyleCode(attr(e, "LStyle")),
                       wholeNumber(e, QStringLiteral("LWidth")))
        == 0;
}

bool DrawLineElement(LabelCanvas& target, const XmlNode& e, const Origin& o)
{
    return Print_Line(target, o.x + number(e, QStringLiteral("X1")), o.x + number(e, QStringLiteral("X2")),
                      o.y + number(e, QStringLiteral("Y1")), o.y + number(e, QStringLiteral("Y2")),
                      LineStyleCode(attr(e, "LStyle")), wholeNumber(e, QStringLiteral("LWidth")))
        == 0;
}

bool DrawStringElement(LabelCanvas& target, const XmlNode& e, const Origin& o, const LabelItems& items)
{
    const QString text = stringText(e, items);
    const QString type = attr(e, "PType");
    const QString fontName = attr(e, "FontName");
    if (type == QLatin1String("Type1"))
        return Print_Char(target, o.x + number(e, QStringLiteral("Left")), o.y + number(e, QStringLiteral("Top")),
                          number(e, QStringLiteral("FontSize")), fontName, text)
            == 0;
    if (type == QLatin1String("Type2")) {
        const double top = number(e, QStringLiteral("Top"));
        if (std::fabs(top) > o.size)
            throw BadAttribute{}; // no chord of the label's circle at that height
        // The text is centred on the chord of a circle of radius size at height Top. Example: size
        // 6 and Top 3.6 give w = sqrt(36 − 12.96) = 4.8, so the text centres between x − 4.8 and x
        // + 4.8.
        const double w = std::sqrt(o.size * o.size - top * top);
        return Print_Char2(target, o.x - w, o.x + w, o.y + top, text, number(e, QStringLiteral("FontSize")), fontName,
                           3)
            == 0;
    }
    // With x1 equal to x2, centring puts the middle of the text on the origin's x.
    if (type == QLatin1String("Type3"))
        return Print_Char2(target, o.x, o.x, o.y + number(e, QStringLiteral("Top")), text,
                           number(e, QStringLiteral("FontSize")), fontName, 3)
            == 0;
    // An unknown PType is skipped and not counted as dropped.
    return true;
}

bool DrawNumberElement(LabelCanvas& target, const XmlNode& e, const Origin& o, const LabelItems& items)
{
    // The label's own number stands for the media-number row, which holds the numbers of the whole run.
    const QString first = attr(e, "LinkData1") == kMediaNumberRow
        ? QString::number(o.mediaNumber)
        : GetLabelItemValue(items, e, QStringLiteral("LinkData1"));
    // Example: Header "No.", media number 3, a LinkData2 row holding 5 and an empty Footer print
    // "No.3/5".
    const QString text = attr(e, "Header") + first + QLatin1Char('/')
        + GetLabelItemValue(items, e, QStringLiteral("LinkData2")) + attr(e, "Footer");
    return Print_Char(target, o.x + number(e, QStringLiteral("Left")), o.y + number(e, QStringLiteral("Top")),
                      number(e, QStringLiteral("FontSize")), attr(e, "FontName"), text)
        == 0;
}

int drawElements(LabelCanvas& target, const XmlNode& elements, const LabelItems& items, const Origin& o);

bool DrawObjectElement(LabelCanvas& target, const XmlNode& e, const Origin& o, const LabelItems& items, int& dropped)
{
    // A hidden object counts as drawn, and none of its children are drawn.
    if (!objectVisible(e, items))
        return true;
    const QString type = attr(e, "OType");
    if (type == QLatin1String("Type1")) {
        // A group draws its children from an origin shifted by X and Y. The children it drops are
        // added to the caller's count, while the group itself counts as drawn.
        const Origin inner{o.x + number(e, QStringLiteral("X")), o.y + number(e, QStringLiteral("Y")), o.size,
                           o.mediaNumber};
        dropped += drawElements(target, e, items, inner);
        return true;
    }
    if (type == QLatin1String("Type2") || type == QLatin1String("Type3")) {
        // LWidth and LStyle are read only for an enclosed block, so an unenclosed block that lacks
        // them is not dropped.
        const bool enclosed = attr(e, "Enclosed") == QLatin1String("True");
        const int width = enclosed ? wholeNumber(e, QStringLiteral("LWidth")) : 0;
        const int style = enclosed ? LineStyleCode(attr(e, "LStyle")) : 0;
        return Print_Char3(target, e, o.x, o.y, o.size, number(e, QStringLiteral("Y")), items, attr(e, "FontName"),
                           number(e, QStringLiteral("FontSize")), enclosed, width, style)
            == 0;
    }
    return true;
}

int drawElements(LabelCanvas& target, const XmlNode& elements, const LabelItems& items, const Origin& o)
{
    int dropped = 0;
    // Children are drawn in document order. Element names not listed here are passed over and not
    // counted.
    for (const XmlNode& e : elements.childElements()) {
        const QString name = e.name();
        bool drawn = true;
        // A BadAttribute drops only this element, and drawing goes on with the next. A primitive
        // that returned -1 has already shown its message and is counted the same way.
        try {
            if (name == QLatin1String("Circle"))
                drawn = DrawCircleElement(target, e, o);
            else if (name == QLatin1String("Rect"))
                drawn = DrawRectElement(target, e, o);
            else if (name == QLatin1String("Line"))
                drawn = DrawLineElement(target, e, o);
            else if (name == QLatin1String("String"))
                drawn = DrawStringElement(target, e, o, items);
            else if (name == QLatin1String("Object"))
                drawn = DrawObjectElement(target, e, o, items, dropped);
            else if (name == QLatin1String("Number"))
                drawn = DrawNumberElement(target, e, o, items);
        } catch (const BadAttribute&) {
            drawn = false;
        }
        if (!drawn)
            ++dropped;
    }
    return dropped;
}

// ---- Dates and eras

struct Era {
    QDate start;
    const char* name;
    const char* letter;
};

// The five modern eras, newest first.
const Era kEras[] = {
    {QDate(2019, 5, 1), "令和", "R"},  {QDate(1989, 1, 8), "平成", "H"},   {QDate(1926, 12, 25), "昭和", "S"},
    {QDate(1912, 7, 30), "大正", "T"}, {QDate(1868, 10, 23), "明治", "M"},
};

// Longer tokens come before their prefixes (yyyy before yy, ggg before gg before g), because
// tokenAt takes the first that matches. The match is case-sensitive.
const char* const kDateTokens[] = {"yyyy", "yy", "ggg", "gg", "g", "ee", "e", "mm", "m", "dd", "d", "aaaa", "aaa"};

// The date of a label value ("2019/03/15", "2019-3-15"); invalid when it is none.
QDate labelDate(const QString& value)
{
    // M and d take one or two digits, so "2019/3/5" and "2019-03-05" both parse. Anything else,
    // including a trailing time, gives an invalid date.
    const QString text = value.trimmed();
    for (const char* form : {"yyyy/M/d", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    return {};
}

// The date token at `i` of a pattern; empty when none starts there.
QString tokenAt(const QString& pattern, qsizetype i)
{
    for (const char* token : kDateTokens) {
        const QLatin1String t(token);
        if (QStringView(pattern).mid(i).startsWith(t))
            return t;
    }
    return {};
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isNumberText(const QString& text, double* value)
{
    // Only plain decimals pass: an optional sign, then digits with an optional point, or a leading
    // point. "1e3", "1,000" and an empty text fail.
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return false;
    *value = t.toDouble();
    return true;
}

// A whole number as the media list takes it (halves to even), within what a label number can be.
std::optional<int> wholeMediaNumber(const QString& text)
{
    double v = 0;
    // The bound of half of int's maximum keeps the rounded value inside int. Halves go to even:
    // "2.5" gives 2 and "3.5" gives 4.
    if (!isNumberText(text, &v) || std::fabs(v) > std::numeric_limits<int>::max() / 2)
        return std::nullopt;
    return RoundHalfEven(v);
}

void drawMOLabel(LabelCanvas& canvas, int slot, int mediaNumber, const XmlNode& elements, const LabelItems& items,
                 bool* ok)
{
    const QPointF at = MOSlotOrigin(slot);
    const double x0 = at.x();
    const double y0 = at.y();
    // The label frame is 7 × 4.6 cm from the slot origin. The layout is drawn about its middle,
    // 3.5 cm in, with size 7. A strip 8 × 0.4 cm sits 0.1 cm below the frame.
    if (Create_rect(canvas, x0, x0 + 7, y0, y0 + 4.6, LabelLineStyle::Solid, 2) != 0) {
        *ok = false;
        return;
    }
    // Only the two frames decide ok; elements the layout drops leave it true.
    DrawLabelLayout(canvas, elements, items, x0 + 3.5, y0, 7, mediaNumber);
    if (Create_rect(canvas, x0, x0 + 8, y0 + 4.7, y0 + 5.1, LabelLineStyle::Solid, 2) != 0)
        *ok = false;
}

// Draws MO labels from list entry `first` (0-based) to `last` into the slots 0 upward of one sheet.
bool printMOSheet(LabelPrintTarget& printer, const QList<int>& list, int first, int last, const XmlNode& elements,
                  const LabelItems& items)
{
    for (int i = first; i <= last; ++i) {
        // Each label begins its own canvas through BeginPrintedLabel, which also lets the window
        // work and may stop the run. A null canvas ends the sheet with false after that function's
        // message.
        LabelCanvas* canvas = BeginPrintedLabel(printer);
        if (!canvas)
            return false;
        bool ok = true;
        // Slots count from 0 on every sheet. list.value gives 0 for an index past the end of the
        // list.
        drawMOLabel(*canvas, i - first, list.value(i), elements, items, &ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// ---- Drawing ---------------------------------------------------------------------------------------------------

int DrawLabelLayout(LabelCanvas& target, const XmlNode& elements, const LabelItems& items, double originX,
                    double originY, double size, int mediaNumber)
{
    return drawElements(target, elements, items, Origin{originX, originY, size, mediaNumber});
}

int Create_circle(LabelCanvas& target, double x, double y, double radius, int lineWidth)
{
    // The width stays set on the target after the call.
    target.setLineWidth(lineWidth);
    if (!target.drawCircle(QPointF(cm(x), cm(y)), cm(radius)))
        return fail(kDeviceError, "Create_circle");
    return 0;
}

int Print_Line(LabelCanvas& target, double x1, double x2, double y1, double y2, int lineStyle, int lineWidth)
{
    // Style and width are put back even when the line failed, so one element's line settings never
    // reach the next drawing.
    const int oldStyle = target.lineStyle();
    const int oldWidth = target.lineWidth();
    target.setLineStyle(lineStyle);
    target.setLineWidth(lineWidth);
    const bool drawn = target.drawLine(QPointF(cm(x1), cm(y1)), QPointF(cm(x2), cm(y2)));
    target.setLineStyle(oldStyle);
    target.setLineWidth(oldWidth);
    if (!drawn)
        return fail(kDeviceError, "Print_Line");
    return 0;
}

int Create_rect(LabelCanvas& target, double x1, double x2, double y1, double y2, int lineStyle, int lineWidth)
{
    // A line that fails has shown its message.
    if (Print_Line(target, x1, x2, y1, y1, lineStyle, lineWidth) != 0
        || Print_Line(target, x1, x1, y1, y2, lineStyle, lineWidth) != 0
        || Print_Line(target, x2, x2, y1, y2, lineStyle, lineWidth) != 0
        || Print_Line(target, x1, x2, y2, y2, lineStyle, lineWidth) != 0)
        return -1;
    return 0;
}

int Print_Char(LabelCanvas& target, double x, double y, double fontSize, const QString& fontName, const QString& text)
{
    setFont(target, fontSize, fontName);
    target.setCurrentPosition(QPointF(cm(x), cm(y)));
    if (!target.printText(text))
        return fail(kDeviceError, "Print_Char");
    return 0;
}

int Print_Char2(LabelCanvas& target, double x1, double x2, double y, const QString& text, double fontSize,
                const QString& fontName, int align)
{
    setFont(target, fontSize, fontName);
    // The width is measured in the font just set. The current position's x is used only when align
    // is outside 1 to 3.
    const double width = target.textWidth(text);
    double x = target.currentPosition().x();
    // 1 starts at x1, 2 ends at x2, and 3 centres on their midpoint: with x1 2 cm and x2 10 cm,
    // the middle of the text lands at 6 cm.
    switch (align) {
    case 1: x = cm(x1); break;
    case 2: x = cm(x2) - width; break;
    case 3: x = cm(x1) + (cm(x2) - cm(x1)) / 2 - width / 2; break;
    default:
        // After the message, the text is still printed at the current x.
        MsgBox(QStringLiteral("引数が有効ではありません"), MB::OKOnly | MB::Exclamation, QStringLiteral("印刷"));
        break;
    }
    target.setCurrentPosition(QPointF(x, cm(y)));
    if (!target.printText(text))
        return fail(kDeviceError, "Print_Char2");
    return 0;
}

int Print_Char3(LabelCanvas& target, const XmlNode& element, double originX, double originY, double size, double y,
                const LabelItems& items, const QString& fontName, double fontSize, bool enclosed, int lineWidth,
                int lineStyle)
{
    setFont(target, fontSize, fontName);
    // The height of "A" in twips stands for the height of every line.
    const double h = target.textHeight(QStringLiteral("A"));
    const QList<XmlNode> lines = element.childElements();
    const auto n = double(lines.size());
    // The height check takes the block's offset y as it stands, in centimetres beside the twips of the lines.
    const double height = y + n * h + twips::kPerMillimetre * (n + 1);
    // Comparing the squares tests |height| against the label's size in twips.
    if (height * height > cm(size) * cm(size))
        return fail(kBlockTooTall, "Print_Char3");
    // An empty block draws nothing and gets no frame.
    if (lines.isEmpty())
        return 0;
    QStringList texts;
    // left ends as the smallest centred start, which is the left edge of the widest line. Every
    // line starts there, so the lines align left inside a block centred on originX.
    double left = std::numeric_limits<double>::max();
    for (const XmlNode& line : lines) {
        texts << blockLineText(line, items);
        left = std::min(left, cm(originX) - target.textWidth(texts.last()) / 2);
    }
    for (qsizetype k = 0; k < texts.size(); ++k) {
        // Line k's top is 1 mm below the block's top, plus k steps of one line height and 1 mm. x
        // is 1 mm in from left.
        target.setCurrentPosition(
            QPointF(left + twips::kPerMillimetre,
                    cm(originY + y) + twips::kPerMillimetre + double(k) * (h + twips::kPerMillimetre)));
        if (!target.printText(texts[k]))
            return fail(kDeviceError, "Print_Char3");
    }
    if (enclosed) {
        // The frame is mirrored about originX, 0.2 cm wider on the right. Its height is n lines of
        // h + 0.1 cm, plus 0.1 cm: two lines of 0.5 cm make it 1.3 cm tall.
        const double x1 = twips::toCentimetres(left);
        const double x2 = 2 * originX - twips::toCentimetres(left) + 0.2;
        const double y1 = originY + y;
        const double y2 = originY + y + (twips::toCentimetres(h) + 0.1) * n + 0.1;
        if (Create_rect(target, x1, x2, y1, y2, lineStyle, lineWidth) != 0)
            return -1;
    }
    return 0;
}

int LineStyleCode(const QString& name)
{
    static const QStringList names = {QStringLiteral("実線"),      QStringLiteral("鎖線"),     QStringLiteral("点線"),
                                      QStringLiteral("一点鎖線"),  QStringLiteral("二点鎖線"), QStringLiteral("透明"),
                                      QStringLiteral("塗りつぶし")};
    // A name maps to its position in the list. An unknown or empty name falls back to Solid.
    const qsizetype i = names.indexOf(name);
    return i < 0 ? LabelLineStyle::Solid : int(i);
}

QString GetLabelItemValue(const LabelItems& items, const XmlNode& element, const QString& attribute)
{
    return items.value(GetNodeAttribute(element, attribute));
}

QString LinkValue(const XmlNode& element, const LabelItems& items)
{
    // The format is applied only when one is given, and Header always goes in front of the value.
    QString v = GetLabelItemValue(items, element, QStringLiteral("LinkData"));
    const QString format = attr(element, "Format");
    if (!format.isEmpty())
        v = FormatLabelValue(v, format);
    return attr(element, "Header") + v;
}

QString LinkValue2(const XmlNode& element, const LabelItems& items)
{
    QString first = items.lastValue(attr(element, "LinkData1"));
    QString second = items.lastValue(attr(element, "LinkData2"));
    const QString format1 = attr(element, "Format1");
    const QString format2 = attr(element, "Format2");
    if (!format1.isEmpty())
        first = FormatLabelValue(first, format1);
    if (!format2.isEmpty())
        second = FormatLabelValue(second, format2);
    // The result is Header1, the first value, one full-width space, Header2, the second value.
    return attr(element, "Header1") + first + QStringLiteral("　") + attr(element, "Header2") + second;
}

bool JapaneseEra(const QDate& date, QString* name, QString* letter, int* year)
{
    // Eras are newest first, so the first era whose start is not after the date wins. The era year
    // counts from 1 in the starting calendar year: 2019-05-01 is 令和1, 2019-04-30 is 平成31,
    // 1989-01-08 is 平成1. A date before 1868-10-23 matches none, returns false and leaves the
    // outputs untouched.
    for (const Era& era : kEras) {
        if (date >= era.start) {
            if (name)
                *name = QString::fromUtf8(era.name);
            if (letter)
                *letter = QLatin1String(era.letter);
            if (year)
                *year = date.year() - era.start.year() + 1;
            return true;
        }
    }
    return false;
}

QString FormatLabelDate(const QDate& date, const QString& pattern)
{
    QString era;
    QString letter;
    int eraYear = 0;
    const bool hasEra = JapaneseEra(date, &era, &letter, &eraYear);
    static const QStringList weekdays = {QStringLiteral("月曜日"), QStringLiteral("火曜日"), QStringLiteral("水曜日"),
                                         QStringLiteral("木曜日"), QStringLiteral("金曜日"), QStringLiteral("土曜日"),
                                         QStringLiteral("日曜日")};
    QString out;
    // Tokens are replaced and every other character is copied. Example: "ggge年m月d日" for 2019-05-01
    // gives "令和1年5月1日", and "yy/mm/dd" gives "19/05/01".
    for (qsizetype i = 0; i < pattern.size();) {
        const QString token = tokenAt(pattern, i);
        if (token.isEmpty()) {
            out += pattern.at(i++);
            continue;
        }
        i += token.size();
        // yy, mm, dd and ee pad to two digits. gg takes the era's first character, g its letter,
        // and aaa the weekday's first character; dayOfWeek 1 is Monday, hence the index shift.
        // Without an era, the g tokens print nothing and e/ee print the western year.
        if (token == QLatin1String("yyyy"))
            out += QString::number(date.year());
        else if (token == QLatin1String("yy"))
            out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        else if (token == QLatin1String("mm"))
            out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
        else if (token == QLatin1String("m"))
            out += QString::number(date.month());
        else if (token == QLatin1String("dd"))
            out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
        else if (token == QLatin1String("d"))
            out += QString::number(date.day());
        else if (token == QLatin1String("ggg"))
            out += hasEra ? era : QString();
        else if (token == QLatin1String("gg"))
            out += hasEra ? era.left(1) : QString();
        else if (token == QLatin1String("g"))
            out += hasEra ? letter : QString();
        else if (token == QLatin1String("ee"))
            out += QStringLiteral("%1").arg(hasEra ? eraYear : date.year(), 2, 10, QLatin1Char('0'));
        else if (token == QLatin1String("e"))
            out += QString::number(hasEra ? eraYear : date.year());
        else if (token == QLatin1String("aaaa"))
            out += weekdays.value(date.dayOfWeek() - 1);
        else if (token == QLatin1String("aaa"))
            out += weekdays.value(date.dayOfWeek() - 1).left(1);
    }
    return out;
}

bool IsSupportedLabelFormat(const QString& format)
{
    if (format == QLatin1String("nendo"))
        return true;
    // Any other format must hold at least one date token and no other ASCII letter: "yyyy年m月"
    // passes, while "yyyy年x" and "年度" fail.
    bool dateToken = false;
    for (qsizetype i = 0; i < format.size();) {
        const QString token = tokenAt(format, i);
        if (!token.isEmpty()) {
            dateToken = true;
            i += token.size();
            continue;
        }
        if (isAsciiLetter(format.at(i)))
            return false;
        ++i;
    }
    return dateToken;
}

QString FormatLabelValue(const QString& value, const QString& format)
{
    if (format == QLatin1String("nendo")) {
        // A year is dated 1 May of that year: "2019" gives 令和1年度 and "2018" gives 平成30年度. Text
        // that is not a year comes back unchanged.
        const QDate date = labelDate(value.trimmed() + QStringLiteral("/05/01"));
        QString era;
        int year = 0;
        if (!date.isValid() || !JapaneseEra(date, &era, nullptr, &year))
            return value;
        return era + QString::number(year) + QStringLiteral("年度");
    }
    // Any other format needs a date value; a value that is not a date is returned as it is.
    const QDate date = labelDate(value);
    if (!date.isValid())
        return value;
    return FormatLabelDate(date, format);
}

// ---- Printing --------------------------------------------------------------------------------------------------

int Set_Printer(QPrinter& printer, int paperSize, int orientation)
{
    // Each refusal shows the common heading, the reason and the routine, and returns -1 without
    // changing the remaining settings.
    auto refuse = [](const QString& reason) {
        MsgBox(QStringLiteral("印刷条件設定ができません。\r\n") + reason + QStringLiteral(" 482 (Set_Printer)"));
        return -1;
    };
    if (!printer.isValid())
        return refuse(QStringLiteral("プリンターが使用できません。"));
    // paperSize is a Windows paper size number, turned into Qt's page size id. orientation 2 means
    // landscape; any other value means portrait.
    const QPageSize paper(QPageSize::id(paperSize));
    if (!paper.isValid() || !printer.setPageSize(paper))
        return refuse(QStringLiteral("用紙サイズを設定できません。"));
    if (!printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait))
        return refuse(QStringLiteral("用紙の向きを設定できません。"));
    printer.setCopyCount(1);
    // Positions are measured from the printable area: the label definitions place their texts from there.
    printer.setFullPage(false);
    // One-sided; a printer that cannot say so keeps its own setting.
    printer.setDuplex(QPrinter::DuplexNone);
    return 0;
}

int ParseMediaNumbers(const QString& text, QList<int>& list, int total)
{
    list.clear();
    // Empty text means every medium from 1 to total, and returns 0 rather than the count.
    if (text.isEmpty()) {
        for (int i = 1; i <= total; ++i)
            list << i;
        return 0;
    }
    // Parts are comma-separated, each a number or a range "a-b". "1,3-5" with total 5 gives 1, 3,
    // 4, 5 and returns 4. Duplicates are kept in order.
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        // An empty part, as in "1,,2", makes the whole text invalid.
        if (part.isEmpty())
            return kInvalidMediaNumbers;
        if (const std::optional<int> n = wholeMediaNumber(part)) {
            // A single number is checked only against total.
            if (*n > total)
                return kInvalidMediaNumbers;
            list << *n;
            continue;
        }
        if (!part.contains(QLatin1Char('-')))
            return kInvalidMediaNumbers;
        // A range's ends may come either way round: "5-3" lists 3, 4, 5.
        const QStringList ends = part.split(QLatin1Char('-'));
        const std::optional<int> first = wholeMediaNumber(ends.first());
        const std::optional<int> last = wholeMediaNumber(ends.last());
        if (!first || !last || *last <= 0)
            return kInvalidMediaNumbers;
        const int from = std::min(*first, *last);
        const int to = std::max(*first, *last);
        if (to > total)
            return kInvalidMediaNumbers;
        for (int i = from; i <= to; ++i)
            list << i;
    }
    return int(list.size());
}

QPointF MOSlotOrigin(int slot)
{
    // Two columns of four labels. slot / 4 picks the column, 10 cm apart, and slot % 4 the row,
    // 6.3 cm apart, both starting at 1 cm. Slot 5 is at (11, 7.3).
    return {1 + 10.0 * (slot / 4), 1 + 6.3 * (slot % 4)};
}

LabelRunResult PrintMOLabels(LabelPrintTarget& printer, int count, const QList<int>& list, const XmlNode& elements,
                             const LabelItems& items, bool oneByOne)
{
    // These are the sheets before the last one. count 20 gives 2 full sheets and a last sheet of
    // entries 16 to 19. count 16 gives 1 full sheet and a last sheet of 8. count 0 gives none and
    // an empty last sheet.
    const int fullSheets = count > 0 ? (count - 1) / 8 : 0;
    for (int p = 1; p <= fullSheets; ++p) {
        if (!printMOSheet(printer, list, (p - 1) * 8, p * 8 - 1, elements, items)) {
            printer.EndDocument();
            return LabelRunResult::Failed;
        }
        // One by one, each sheet is its own document and the user is asked before the next.
        // Otherwise the sheets are pages of one document.
        if (oneByOne) {
            printer.EndDocument();
            if (!AskNextLabelPage(p, false))
                return LabelRunResult::Cancelled;
        } else {
            printer.FinishPage();
        }
    }
    // The last sheet is never followed by a question; FinishLabelRun ends the document and reports
    // the run.
    if (!printMOSheet(printer, list, fullSheets * 8, count - 1, elements, items)) {
        printer.EndDocument();
        return LabelRunResult::Failed;
    }
    return FinishLabelRun(printer);
}

QString GetLabelKind(const QString& layoutName)
{
    // MO is tested first, so a name holding both "MO" and "CD-R" counts as MO. A name holding
    // neither gives the empty kind.
    if (layoutName.contains(QLatin1String("MO")))
        return QStringLiteral("MO");
    if (layoutName.contains(QLatin1String("CD-R")))
        return QStringLiteral("CD");
    return {};
}

QStringList ListCDLayoutFiles(const QString& layoutName, const QString& folder)
{
    QString extension;
    // The one-label name is tested first. A layout that is neither one-label nor two-label lists
    // no files.
    if (layoutName.contains(kCDOneLabelLayout))
        extension = QStringLiteral("en1");
    else if (layoutName.contains(kCDTwoLabelLayout))
        extension = QStringLiteral("en2");
    else
        return {};
    QStringList names;
    // Files are sorted by name, ignoring case. The extension is compared lower-cased, so "A.EN1"
    // is listed too.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (GetLowerExtension(file.fileName()) == extension)
            names << file.fileName();
    }
    return names;
}

bool AskNextLabelPage(int page, bool finalPeriod)
{
    // The page number is followed by the request to load the next sheet. finalPeriod only adds the
    // closing "。".
    const QString text =
        QString::number(page)
        + QStringLiteral(
            "枚目の印刷が終了しました。次の用紙を入れてください。\r準備できましたら「OK」をクリックしてください。\r"
            "印刷を中止される場合は「キャンセル」をクリックしてください")
        + (finalPeriod ? QStringLiteral("。") : QString());
    // Any answer but OK stops the run, after the interruption message.
    if (MsgBox(text, MB::OKCancel | MB::Exclamation, QStringLiteral("印刷")) == MsgResult::Ok)
        return true;
    MsgBox(QStringLiteral("印刷を中断しました"), MB::OKOnly | MB::Critical, QStringLiteral("印刷中断"));
    return false;
}

LabelCanvas* BeginPrintedLabel(LabelPrintTarget& printer)
{
    // The window handles its events before each label. A stop asked for in that time ends the
    // document and the run.
    printer.letWindowsWorkBeforeNextPage();
    if (printer.stopsBeforeNextLabel()) {
        printer.EndDocument();
        MsgBox(WorkStoppedText(kLabelPrintWorkName, QStringLiteral("残りのラベルは印刷されていません。")),
               MB::OKOnly | MB::Exclamation, QStringLiteral("印刷中断"));
        return nullptr;
    }
    LabelCanvas* canvas = printer.BeginLabel();
    if (canvas)
        return canvas;
    printer.EndDocument(); // the job ends before its file is given up
    // The target's own refusal text is shown when it has one; otherwise the message names the
    // printer.
    const QString refused = printer.RefusalText();
    MsgBox(refused.isEmpty()
               ? QStringLiteral("印刷を開始できませんでした。(") + printer.PrinterName() + QLatin1Char(')')
               : refused,
           MB::OKOnly | MB::Critical, QStringLiteral("印刷エラー"));
    return nullptr;
}

LabelRunResult FinishLabelRun(LabelPrintTarget& printer)
{
    // The document ends before Deliver. A failing Deliver returns Failed without the done message.
    printer.EndDocument();
    // Done is said once the labels are where the user finds them.
    if (!printer.Deliver())
        return LabelRunResult::Failed;
    MsgBox(QStringLiteral("印刷を終了しました"), MB::OKOnly | MB::Information, QStringLiteral("印刷終了"));
    return LabelRunResult::Printed;
}
