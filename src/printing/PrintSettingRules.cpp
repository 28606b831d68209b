/*
 * Keeps the print dialog's rules as plain functions over values, with no window involved. A format
 * choice is looked up by key in one static table, and its two presets are applied to a
 * FormatControlState. That state's drawing and attribute memos carry the user's choice across
 * formats that clear or disable those controls. The other functions check the layout numbers, pick
 * page-number labels, set the preview toolbar, split the pages into print jobs and build the
 * message texts.
 */
#include "printing/PrintSettingRules.h"

#include "album/ReportStyle.h"
#include "album/ValueConversion.h"
#include "common/StringFunctions.h"

#include <algorithm>

namespace {

// Acts only on an enabled box, so a second Remember in a row keeps the first memo. For example,
// ticked and enabled gives memo 1 and leaves the box unticked and disabled; a repeat then returns
// at once.
void rememberAttribute(FormatControlState& s)
{
    if (!s.attributeEnabled)
        return;
    s.attributeMemo = s.attributeTicked ? 1 : 0;
    s.attributeTicked = false;
    s.attributeEnabled = false;
}

// Acts only on a disabled box, so an enabled box keeps the tick the user gave it and the memo is
// read once per disable.
void restoreAttribute(FormatControlState& s)
{
    if (s.attributeEnabled)
        return;
    s.attributeTicked = s.attributeMemo != 0;
    s.attributeEnabled = true;
}

} // namespace

const std::array<LayoutFormatEntry, kLayoutFormatCount>& LayoutFormatEntries()
{
    // Built once, on the first call. The numbers are rows, then columns; 0 and 0 leave the grid to
    // what the user types (gridEnabled).
    static const std::array<LayoutFormatEntry, kLayoutFormatCount> entries = {{
        {QStringLiteral("3枚フォーマット"), LayoutFormat::ThreePhotos, 3, 1, DrawingPreset::Remembered, AttributePreset::Restore},
        {kTwoPhotoFormatText, LayoutFormat::TwoPhotos, 2, 1, DrawingPreset::Remembered, AttributePreset::Restore},
        {QStringLiteral("フォーマット指定"), LayoutFormat::Free, 0, 0, DrawingPreset::Remembered, AttributePreset::Restore},
        {QStringLiteral("拡大写真"), LayoutFormat::Zoom, 1, 1, DrawingPreset::Off, AttributePreset::Remember},
        {QStringLiteral("インデックス印刷"), LayoutFormat::Index, 4, 3, DrawingPreset::Cleared, AttributePreset::UntickFirst},
        {QStringLiteral("黒板一覧印刷"), LayoutFormat::Board, 0, 0, DrawingPreset::Cleared, AttributePreset::Restore},
    }};
    return entries;
}

int LayoutFormatIndex(const QString& formatName)
{
    const auto& entries = LayoutFormatEntries();
    for (int i = 0; i < kLayoutFormatCount; ++i) {
        // Compares the key, not the shown text; the first equal key wins.
        if (entries[i].key == formatName)
            return i;
    }
    return -1;
}

void ApplyFormatPreset(FormatControlState& s, int formatIndex)
{
    // LayoutFormatIndex may give -1; that and any other index outside the table change nothing.
    if (formatIndex < 0 || formatIndex >= kLayoutFormatCount)
        return;
    const LayoutFormatEntry& e = LayoutFormatEntries()[formatIndex];
    switch (e.drawing) {
    case DrawingPreset::Remembered:
        s.drawingEnabled = true;
        s.drawingOption = s.drawingMemo;
        break;
    case DrawingPreset::Off:
        s.drawingOption = DrawingOption::Off;
        s.drawingMemo = DrawingOption::Off;
        s.drawingEnabled = false;
        break;
    case DrawingPreset::Cleared:
        // Keeps the memo one of the three options: an option of None, left by an earlier Cleared
        // format, is remembered as Off, so a later Remembered format selects Off.
        s.drawingMemo = s.drawingOption == DrawingOption::None ? DrawingOption::Off : s.drawingOption;
        s.drawingOption = DrawingOption::None;
        s.drawingEnabled = false;
        break;
    }
    switch (e.attribute) {
    case AttributePreset::Restore:
        restoreAttribute(s);
        break;
    case AttributePreset::UntickFirst:
        // Unticking first makes a still-enabled box be remembered as 0. An already disabled box
        // keeps its memo but ends up unticked as well.
        s.attributeTicked = false;
        rememberAttribute(s);
        break;
    case AttributePreset::Remember:
        rememberAttribute(s);
        break;
    }
}

bool IsWholeNumberText(const QString& text)
{
    bool ok = false;
    // Only the success flag is used; the converted value is discarded.
    ToInt16Value(text, &ok);
    return ok;
}

bool IsDistanceText(const QString& text)
{
    bool ok = false;
    ToSingleValue(text, &ok);
    return ok;
}

std::optional<LayoutNumberError> CheckLayoutNumbers(const QString& columns, const QString& rows,
                                                    const QString& pagesPerJob)
{
    auto atLeastOne = [](const QString& text) {
        bool ok = false;
        const qint16 v = ToInt16Value(text, &ok);
        return ok && v >= 1;
    };
    const QString positive = QStringLiteral("1以上の数値で指定して下さい");
    // Columns, rows and pages per job are checked in that order and the first failure is returned.
    // For example, columns "0" converts but fails v >= 1, giving the positive-number message with
    // the title for the horizontal count.
    if (!atLeastOne(columns))
        return LayoutNumberError{positive, QStringLiteral("１ページに印刷する写真数-横")};
    if (!atLeastOne(rows))
        return LayoutNumberError{positive, QStringLiteral("１ページに印刷する写真数-縦")};
    bool ok = false;
    const qint16 pages = ToInt16Value(pagesPerJob, &ok);
    // Pages per job must be 1 to 999, so "1000" and text that does not convert both give the range
    // message.
    if (!ok || pages < 1 || pages > 999)
        return LayoutNumberError{QStringLiteral("1～999の数値で指定して下さい"), QStringLiteral("印刷単位の設定")};
    return std::nullopt;
}

const QStringList& PageNumberPositions()
{
    static const QStringList positions = {QStringLiteral("右上"), QStringLiteral("右下"), QStringLiteral("左上"),
                                          QStringLiteral("左下"), QStringLiteral("中央下")};
    return positions;
}

QString PageNumberDistanceLabel(const QString& position)
{
    // "中央上" counts as a top position here even though PageNumberPositions does not offer it.
    if (position == u"右上" || position == u"左上" || position == u"中央上")
        return QStringLiteral("上端から");
    return QStringLiteral("下端から");
}

QString SpoolWarningText()
{
    return QStringList{QStringLiteral("設定したページずつプリンタへデータを送信します。"),
                       QStringLiteral("両面印刷などの詳細なプリンタ固有の設定は反映されません。"),
                       QStringLiteral("1ページ等（奇数ページ）で設定した場合"),
                       QStringLiteral("両面印刷とならないページが出力されます｡")}
        .join(QStringLiteral("\r\n"));
}

PreviewNavigation PreviewToolbarState(int pageTotal, int currentPage)
{
    PreviewNavigation n;
    // A pageTotal of 0 or 1 returns the default, with every button off.
    if (pageTotal <= 1)
        return n;
    n.select = true;
    // For example, with 5 pages and page 1 shown, select, next and last are on while top and
    // previous are off; with page 5 shown, the other pair is on.
    n.top = n.previous = currentPage != 1;
    n.next = n.last = currentPage != pageTotal;
    return n;
}

bool AsksManyPagesQuestion(int first, int last, bool onePageSpool)
{
    // Both ends are counted: pages 1 to 100 make 100 pages and ask, while 1 to 99 do not.
    return !onePageSpool && last - first + 1 >= 100;
}

QString ManyPagesQuestionText()
{
    return QStringList{QStringLiteral("印刷枚数が100ページを超えています。"),
                       QStringLiteral("パソコンやプリンタの性能によっては正しく印刷されない可能性があります。"),
                       QStringLiteral("このまま印刷を続けますか？")}
        .join(QLatin1Char('\r'));
}

QList<QPair<int, int>> PrintJobRanges(int pageCount, bool onePageSpool, int pagesPerJob)
{
    QList<QPair<int, int>> jobs;
    if (pageCount <= 0)
        return jobs;
    // When not printing in jobs, or when the job size is 0 or less, the result is the single range
    // 1..pageCount.
    if (!onePageSpool || pagesPerJob <= 0) {
        jobs.append({1, pageCount});
        return jobs;
    }
    // For example, 10 pages in jobs of 4 give 1..4, 5..8 and 9..10; the min cuts the last job at
    // pageCount.
    for (int n = 1; n <= pageCount; n += pagesPerJob)
        jobs.append({n, std::min(n + pagesPerJob - 1, pageCount)});
    return jobs;
}

QString PrintFailedText(const QString& printerName)
{
    QString text = QStringLiteral("印刷できませんでした。");
    // The printer line is left out when the name is empty.
    if (!printerName.isEmpty())
        text += QStringLiteral("\r") + QStringLiteral("プリンタ：") + printerName;
    return text;
}

QString PrintFailedText(PdfStandIn& pdf, const QString& printerName)
{
    if (!pdf.active())
        return PrintFailedText(printerName);
    // The file name is read before abandon() gives the file up.
    const QString file = pdf.fileName();
    const QString refused = pdf.abandon();
    // With no refusal, the general text names the PDF file where a printer would be. With a
    // refusal, the PDF failure text is followed by the refusal on its own line.
    return refused.isEmpty() ? PrintFailedText(file) : kPdfFileFailedText + QLatin1Char('\r') + refused;
}

QString UnshownPicturesText(const QStringList& pictures)
{
    const QString lineBreak = QStringLiteral("\r\n");
    // The fixed first line is followed by ListWithRest's list, limited by kNamedPictures, with
    // CRLF passed as its line break.
    return QStringLiteral("次のファイルは読み込めないため、空欄のまま出力しました。")
        + ListWithRest(pictures, kNamedPictures, lineBreak);
}
