#pragma once
// The rules of the album print dialog that need no window: the six layout formats with their presets, what a format
// choice does to the drawing options and the attribute-print box (with the two memos that survive format changes),
// the checks of the layout numbers, the page-number positions, the preview's navigation, the print's page range
// and jobs, and the texts of the dialog's messages.
#include "ui/PdfPrinter.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a format does to the three drawing options ("しない", "する", "黒板").
enum class DrawingPreset {
    Remembered, // enabled; the remembered option is selected
    Off,        // disabled; "しない" selected and remembered
    Cleared,    // the selected option remembered, then all three cleared and disabled
};
// What a format does to the attribute-print box ("属性を印刷する").
enum class AttributePreset {
    Restore,       // when disabled: enabled again with the remembered value
    Remember,      // when enabled: the value remembered, unticked and disabled
    UntickFirst,   // unticked, then as Remember (so the memo holds the unticked state)
};

// One entry of the format box.
struct LayoutFormatEntry {
    QString text;         // the entry's text
    QString key;          // the layout's FormatName
    qint16 rows = 0;      // fixed photos per page (rows × columns); 0: as the user types
    qint16 columns = 0;
    DrawingPreset drawing = DrawingPreset::Remembered;
    AttributePreset attribute = AttributePreset::Restore;
    bool gridEnabled() const { return rows == 0; }
};

inline constexpr int kLayoutFormatCount = 6;
// The entries in box order: "3枚フォーマット", "2枚フォーマット", "フォーマット指定", "拡大写真", "インデックス印刷",
// "黒板一覧印刷".
const std::array<LayoutFormatEntry, kLayoutFormatCount>& LayoutFormatEntries();
// The entry of a FormatName; -1 for any other name.
int LayoutFormatIndex(const QString& formatName);

// Drawing option indexes (DrawingChoiceMemo holds one of the first three).
namespace DrawingOption {
constexpr int None = -1; // no option selected
constexpr int Off = 0;   // "しない"
constexpr int Draft = 1; // "する"
constexpr int Board = 2; // "黒板"
} // namespace DrawingOption

// The controls a format choice changes, and the two memos kept for the dialog's life.
struct FormatControlState {
    int drawingOption = DrawingOption::Off;
    bool drawingEnabled = true; // the group "参考図の印刷" and its options
    bool attributeTicked = false;
    bool attributeEnabled = true; // the group "写真属性" and the box
    int drawingMemo = 0;          // DrawingChoiceMemo
    int attributeMemo = 0;        // AttributeChoiceMemo (1 ticked, 0 not)
};
// Applies the drawing and attribute presets of format `formatIndex` (nothing for an index outside 0 to 5).
void ApplyFormatPreset(FormatControlState& state, int formatIndex);

// A failed check of the layout numbers: the message and the title of its error box.
struct LayoutNumberError {
    QString message;
    QString title;
};
// The checks before every refresh, the first failing one: columns and rows whole numbers from 1 (up to 32767),
// pages per print job 1 to 999.
std::optional<LayoutNumberError> CheckLayoutNumbers(const QString& columns, const QString& rows,
                                                    const QString& pagesPerJob);

// A page-number text box holds a number: a whole number that fits the layout's 16-bit members.
bool IsWholeNumberText(const QString& text);
// The distance box holds a number.
bool IsDistanceText(const QString& text);

// The entries of the position box: "右上", "右下", "左上", "左下", "中央下" ("中央上" is drawn but not offered).
const QStringList& PageNumberPositions();
// The distance label of a position: "上端から" for the three top positions, else "下端から".
QString PageNumberDistanceLabel(const QString& position);

// The warning of the print-unit box, its title, and the message of a page-number box holding no number.
QString SpoolWarningText();
inline const QString kSpoolWarningTitle = QStringLiteral("印刷スプール設定");
inline const QString kNotANumberText = QStringLiteral("数値を入力して下さい。");

// The navigation buttons of the preview's toolbar: with one page (or none) all are off; otherwise the page choice is
// on, the buttons towards the first page are on unless page 1 is shown and those towards the last page unless the
// last page is shown.
struct PreviewNavigation {
    bool top = false;      // "PreviewTop"
    bool previous = false; // "PreviewPrevious"
    bool select = false;   // "SelectPage"
    bool next = false;     // "PreviewNext"
    bool last = false;     // "PreviewLast"
};
PreviewNavigation PreviewToolbarState(int pageTotal, int currentPage);

// Whether printing pages `first` to `last` asks before it starts: 100 pages or more, unless the print goes out in
// jobs of a few pages.
bool AsksManyPagesQuestion(int first, int last, bool onePageSpool);
// The question, in three lines.
QString ManyPagesQuestionText();
// The print jobs of `pageCount` pages (pages counted from 1, each range first..last): one job of all pages, or jobs
// of `pagesPerJob` pages with the rest in the last one when printing in jobs.
QList<QPair<int, int>> PrintJobRanges(int pageCount, bool onePageSpool, int pagesPerJob);
// What a failed print says, with the printer's name.
QString PrintFailedText(const QString& printerName);
// The same for a print that may have gone into the PDF file of `pdf`: that file is given up, and a write the medium
// refused is told naming the file.
QString PrintFailedText(PdfStandIn& pdf, const QString& printerName);
// The pictures an output left empty, each "file : reason", as its end message adds them:
// "次のファイルは読み込めないため、空欄のまま出力しました。" and the first kNamedPictures of them one per line, with how
// many more.
QString UnshownPicturesText(const QStringList& pictures);
constexpr int kNamedPictures = 5;

// The texts of the outputs besides printing (the PDF file's name and dialog are the PDF printer's: ui/PdfPrinter.h).
inline const QString kPdfDoneText = QStringLiteral("PDF形式の出力が完了しました");
inline const QString kPdfFailedText = QStringLiteral("写真帳のPDF形式出力に失敗しました。");
inline const QString kPdfFailedTitle = QStringLiteral("PDF形式出力エラー");
inline const QString kWordDialogTitle = QStringLiteral("WORD形式の出力");
inline const QString kWordDialogFilter = QStringLiteral("Word 文書 (*.docx)");
inline const QString kWordDoneText = QStringLiteral("WORD形式の出力が完了しました");
inline const QString kDoneTitle = QStringLiteral("完了確認");
inline const QString kBatchRegistTitle = QStringLiteral("一括印刷登録");
inline const QString kBatchRegisteredText = QStringLiteral("一括印刷へ登録しました");
inline const QString kBatchFileFailedText = QStringLiteral("印刷ジョブを保存できませんでした。");
inline const QString kBatchListFailedText = QStringLiteral("印刷ジョブの一覧を保存できませんでした。");
// The outputs as the questions of a way out (close, open ...) chosen while one runs name them, and what each says
// when it was stopped for that way (common/RunningWork.h).
inline const QString kPrintWorkName = QStringLiteral("印刷");
inline const QString kPdfWorkName = QStringLiteral("PDF出力");
inline const QString kWordWorkName = QStringLiteral("Word出力");
inline const QString kBatchWorkName = QStringLiteral("一括印刷登録");
inline const QString kPrintNotMadeText = QStringLiteral("印刷されていません。");
inline const QString kPdfNotMadeText = QStringLiteral("PDFファイルは作成されていません。");
inline const QString kWordNotMadeText = QStringLiteral("WORD文書は作成されていません。");
inline const QString kBatchNotMadeText = QStringLiteral("印刷ジョブは登録されていません。");
inline const QString kBatchRestNotPrintedText = QStringLiteral("残りの印刷ジョブは印刷されていません。");
