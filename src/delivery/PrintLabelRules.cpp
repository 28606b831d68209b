/*
 * Fills and prints the media labels. InputValue derives each label item's value from the index
 * data entries or from today's date, SetInputData applies that to every row, and ApplySavedValues
 * lays saved values over them. MakePrintLabelNode and SameLabelValues write the values out and
 * compare them. Print runs printLabels as one RunningWork registered with the target: it checks
 * the media total and numbers, reads the label centres, sets up the printer and passes the pages
 * to PrintMOLabels or PrintCDLabels by the layout's kind.
 */
#include "delivery/PrintLabelRules.h"

#include "delivery/LabelCanvas.h"
#include "delivery/LabelPrintTarget.h"

#include "album/ValueConversion.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QScopeGuard>

#include <cmath>

namespace PrintLabelRules {

namespace {

// Start-date items: their value is turned into a fiscal year, or into a full date in "Full" mode.
const QStringList kStartDates = {QStringLiteral("履行期間-着手"), QStringLiteral("工期開始日"),
                                 QStringLiteral("履行開始日")};
// End-date items: used only in "Full" mode, otherwise skipped so the fallback from today's date
// applies.
const QStringList kEndDates = {QStringLiteral("履行期間-完了"), QStringLiteral("工期終了日"),
                               QStringLiteral("履行完了日")};
const QString kName1 = QStringLiteral("業務名称1");
const QString kName2 = QStringLiteral("業務名称2");
const QString kDateText = QStringLiteral("yyyy/MM/dd");
// Texts that only the values above this length continue on the second name row.
constexpr int kFirstRowLength = 22;

// The date of an index value, "-" read as "/"; invalid when it is none.
QDate indexDate(QString value)
{
    value.replace(QLatin1Char('-'), QLatin1Char('/'));
    return QDate::fromString(value.trimmed(), QStringLiteral("yyyy/M/d"));
}

// Takes the n-th ";" field of the target, reads its leading number and rounds it to the nearest
// integer.
int fieldNumber(const QString& target, int n)
{
    return int(std::lround(LeadingNumber(GetField(target, QStringLiteral(";"), n))));
}

QString labelMessageTitle()
{
    return QStringLiteral("印刷エラー");
}

// The run itself: the input, the printer and the labels of the layout's kind.
LabelRunResult printLabels(LabelPrintTarget& target, const LabelPrintRequest& request);

} // namespace

QString CountRowName(int programNo)
{
    return programNo == 23 ? QStringLiteral("メディア枚数") : QStringLiteral("メディア総枚数");
}

// The target is either "name;mode;number" or a ";" list of names. Entries are matched in index
// order against the name at position k: "A;B" concatenates the trimmed value of the first A entry
// with that of a later B entry. Any other mode uses only the first name's value: "L" keeps its
// first n characters, and "R" keeps the rest from the n-th character when it is longer than the
// first row.
QString InputValue(const LabelItem& item, const XmlNode& indexData, const QDate& today)
{
    const QString sep = QStringLiteral(";");
    const QString& target = item.target;
    QString value;
    bool found = false;
    // An empty first field or missing index data leaves the value to the fallbacks below.
    if (!GetField(target, sep, 1).isEmpty() && indexData) {
        const int fields = CountFields(target, sep);
        const QString mode = GetField(target, sep, 2);
        int k = 1;
        for (const XmlNode& entry : indexData.childElements()) {
            const QString name = entry.attribute(QStringLiteral("komoku"));
            if (name != GetField(target, sep, k))
                continue;
            const QString v = entry.attribute(QStringLiteral("Value"));
            if (kStartDates.contains(name)) {
                const QDate date = indexDate(v);
                if (!date.isValid())
                    continue;
                // The fiscal year: the year of the date three months earlier.
                value = mode == QLatin1String("Full") ? date.toString(kDateText)
                                                      : QString::number(date.addMonths(-3).year());
                found = true;
                break;
            }
            if (kEndDates.contains(name)) {
                const QDate date = indexDate(v);
                if (mode == QLatin1String("Full") && date.isValid()) {
                    value = date.toString(kDateText);
                    found = true;
                    break;
                }
                continue;
            }
            if (fields < 2) {
                value = v;
                found = true;
                break;
            }
            if (mode == QLatin1String("L")) {
                // A pair across the split goes whole to the second row, which starts where this one ends.
                value = LeftCharacters(v, std::max(0, fieldNumber(target, 3)));
                found = true;
                break;
            }
            if (mode == QLatin1String("R")) {
                value = v.size() > kFirstRowLength ? v.mid(CharacterStart(v, std::max(1, fieldNumber(target, 3)) - 1))
                                                   : QString();
                found = true;
                break;
            }
            value += TrimSpaces(v);
            if (k == fields) {
                found = true;
                break;
            }
            ++k;
        }
    }
    // Without a match, items whose name holds 年度 take today's year, 年月日 today's date, and check
    // items "1"; anything else stays empty.
    if (!found) {
        if (item.name.contains(QStringLiteral("年度")))
            value = QString::number(today.year());
        else if (item.name.contains(QStringLiteral("年月日")))
            value = today.toString(kDateText);
        else if (item.isCheck())
            value = QStringLiteral("1");
    }
    // Line breaks are removed so each value prints on one line.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

void SetInputData(LabelItems& items, const XmlNode& indexData, const QDate& today)
{
    for (LabelItem& item : items.rows())
        item.value = InputValue(item, indexData, today);
}

// Non-empty saved values replace the input values; empty ones leave them. The exception is 業務名称2,
// which is emptied when a saved 業務名称1 came earlier in the list, so the second row does not keep a
// continuation derived from the index data.
void ApplySavedValues(LabelItems& items, const XmlNode& saved)
{
    bool name1Applied = false;
    for (const XmlNode& property : saved.childElements(QStringLiteral("property"))) {
        const int row = items.find(property.attribute(QStringLiteral("komoku")));
        if (row < 0)
            continue;
        LabelItem& item = items.rows()[row];
        const QString value = property.attribute(QStringLiteral("Value"));
        if (!value.isEmpty()) {
            item.value = value;
            if (item.name == kName1)
                name1Applied = true;
        } else if (item.name == kName2 && name1Applied) {
            item.value.clear();
        }
    }
}

// One property element per row, in row order, with the row's name and value as attributes.
XmlNode MakePrintLabelNode(const LabelItems& items)
{
    XmlDocument document = XmlDocument::create();
    XmlNode root = document.setDocumentElement(document.createElement(QStringLiteral("PrintLabel")));
    for (const LabelItem& item : items.rows()) {
        XmlNode property = root.appendElement(QStringLiteral("property"));
        property.setAttribute(QStringLiteral("komoku"), item.name);
        property.setAttribute(QStringLiteral("Value"), item.value);
    }
    return root;
}

// Compares position by position: the same name/value pairs in a different order count as
// different.
bool SameLabelValues(const XmlNode& a, const XmlNode& b)
{
    const QList<XmlNode> first = a.childElements();
    const QList<XmlNode> second = b.childElements();
    if (first.size() != second.size())
        return false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        for (const QString& name : {QStringLiteral("komoku"), QStringLiteral("Value")}) {
            if (first[i].attribute(name) != second[i].attribute(name))
                return false;
        }
    }
    return true;
}

// A preview of the first label: CD draws four circles around the centre (5.8, 5.8) and the layout
// with number 1; MO draws a frame, the layout and a second frame. A non-zero result from a drawing
// call means failure. Other kinds draw nothing and count as success.
bool PreviewLabel(LabelCanvas& canvas, const QString& kind, const XmlNode& elements, const LabelItems& items)
{
    if (kind == QLatin1String("CD")) {
        for (const double radius : {5.77, 5.6, 2.1, 1.9}) {
            if (Create_circle(canvas, 5.8, 5.8, radius, 2) != 0)
                return false;
        }
        DrawLabelLayout(canvas, elements, items, 5.8, 5.8, 5.8, 1);
        return true;
    }
    if (kind == QLatin1String("MO")) {
        if (Create_rect(canvas, 0.8, 8.3, 2.5, 7.1, LabelLineStyle::Solid, 2) != 0)
            return false;
        DrawLabelLayout(canvas, elements, items, 4.55, 2.5, 7.5, 1);
        return Create_rect(canvas, 0.8, 9.3, 7.4, 7.8, LabelLineStyle::Solid, 2) == 0;
    }
    return true;
}

QString LabelDocumentTitle(const QString& albumName)
{
    // Trimmed so an empty album name leaves no trailing space.
    return (QStringLiteral("Orvane 納品媒体ラベル ") + albumName).trimmed();
}

// The count must parse as a number from 1 to 32767; a fraction is dropped, so "2.7" gives 2, and a
// NaN fails the lower bound.
std::optional<int> MediaTotal(const LabelItems& items, int programNo)
{
    const int row = items.find(CountRowName(programNo));
    if (row < 0)
        return std::nullopt;
    bool ok = false;
    const double value = items.rows()[row].value.trimmed().toDouble(&ok);
    if (!ok || !(value >= 1) || value > 32767)
        return std::nullopt;
    return int(std::floor(value));
}

// The media numbers are checked against the total; a count of 0 means no numbers were listed, and
// the total is used instead, so a total of 3 gives three labels.
std::optional<LabelRunInput> CheckLabelInput(const LabelPrintRequest& request)
{
    const std::optional<int> total = MediaTotal(request.items, request.programNo);
    if (!total) {
        MsgBox(QStringLiteral("総枚数には1以上の数を入力してください"), MB::OKOnly | MB::Critical, labelMessageTitle());
        return std::nullopt;
    }
    LabelRunInput input;
    input.count = ParseMediaNumbers(request.items.value(kMediaNumberRow), input.numbers, *total);
    if (input.count == kInvalidMediaNumbers) {
        MsgBox(QStringLiteral("メディア番号は正しく入力してください"), MB::OKOnly | MB::Critical, labelMessageTitle());
        return std::nullopt;
    }
    if (input.count == 0)
        input.count = *total;
    return input;
}

LabelRunResult Print(LabelPrintTarget& target, const LabelPrintRequest& request)
{
    // The whole run, its end box included, is one operation for the ways out of the main window: the question names
    // it, Yes stops it before its next page, and the way agreed to follows only once the run has ended.
    RunningWork work(kLabelPrintWorkName);
    target.setWork(&work);
    // Clears the target's work on every return, so the target never keeps a pointer to the ended
    // work.
    const auto released = qScopeGuard([&target] { target.setWork(nullptr); });
    const LabelRunResult result = printLabels(target, request);
    // A failure that follows the user agreeing to stop is reported as a stop.
    return result == LabelRunResult::Failed && work.stopAgreed() ? LabelRunResult::Stopped : result;
}

namespace {

// The input is checked before the printer is set up, so invalid input never reaches the printer.
// MO layouts get every number with the count; CD layouts only for the two named layouts, with the
// first `count` numbers. Any other layout is refused with a message.
LabelRunResult printLabels(LabelPrintTarget& target, const LabelPrintRequest& request)
{
    const std::optional<LabelRunInput> input = CheckLabelInput(request);
    if (!input)
        return LabelRunResult::Refused;
    const LabelCentres centres = ReadLabelCentres(request.positionFile);
    if (!target.SetUp())
        return LabelRunResult::Refused;
    const QList<int>& numbers = input->numbers;
    const int count = input->count;
    const QString kind = GetLabelKind(request.layoutName);
    if (kind == QLatin1String("MO"))
        return PrintMOLabels(target, count, numbers, request.elements, request.items, request.oneByOne);
    if (kind == QLatin1String("CD")
        && (request.layoutName == kCDOneLabelLayout || request.layoutName == kCDTwoLabelLayout))
        return PrintCDLabels(target, request.layoutName, numbers.mid(0, count), request.elements, request.items,
                             centres, target.Offsets(), request.oneByOne);
    MsgBox(QStringLiteral("ラベルレイアウトを選択してください"));
    return LabelRunResult::Refused;
}

} // namespace

// Each label is drawn at its position file centre minus the printer's offsets. The one-label
// layout prints one page per number; the two-label layout prints pairs, and an odd last number
// goes alone to the first position. With 5 numbers, the pages are (1,2), (3,4) and then 5.
LabelRunResult PrintCDLabels(LabelPrintTarget& target, const QString& layoutName, const QList<int>& numbers,
                             const XmlNode& elements, const LabelItems& items, const LabelCentres& centres,
                             const QPointF& offsets, bool oneByOne)
{
    const QPointF first = centres.label1 - offsets;
    const QPointF second = centres.label2 - offsets;
    constexpr double kRadius = 5.8;
    auto draw = [&](LabelCanvas& canvas, const QPointF& at, int number) {
        DrawLabelLayout(canvas, elements, items, at.x(), at.y(), kRadius, number);
    };
    const auto count = int(numbers.size());
    if (layoutName == kCDOneLabelLayout) {
        for (int j = 1; j <= count; ++j) {
            LabelCanvas* canvas = BeginPrintedLabel(target);
            // A page that cannot begin ends the document and fails the run.
            if (!canvas) {
                target.EndDocument();
                return LabelRunResult::Failed;
            }
            draw(*canvas, first, numbers[j - 1]);
            // One by one, every page but the last is sent as its own document and the user is
            // asked before the next; a No cancels the run.
            if (oneByOne && j < count) {
                target.EndDocument();
                if (!AskNextLabelPage(j, false))
                    return LabelRunResult::Cancelled;
            } else {
                target.FinishPage();
            }
        }
        return FinishLabelRun(target);
    }
    const int pairs = count / 2;
    const bool odd = count % 2 != 0;
    for (int j = 1; j <= pairs; ++j) {
        LabelCanvas* canvas = BeginPrintedLabel(target);
        if (!canvas) {
            target.EndDocument();
            return LabelRunResult::Failed;
        }
        draw(*canvas, first, numbers[2 * j - 2]);
        draw(*canvas, second, numbers[2 * j - 1]);
        // When the count is odd, the question also follows the last pair, since the single label
        // still follows.
        if (oneByOne && (j < pairs || odd)) {
            target.EndDocument();
            if (!AskNextLabelPage(j, true))
                return LabelRunResult::Cancelled;
        } else {
            target.FinishPage();
        }
    }
    if (odd) {
        LabelCanvas* canvas = BeginPrintedLabel(target);
        if (!canvas) {
            target.EndDocument();
            return LabelRunResult::Failed;
        }
        draw(*canvas, first, numbers[2 * pairs]);
    }
    return FinishLabelRun(target);
}

} // namespace PrintLabelRules
