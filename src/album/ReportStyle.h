#pragma once
// The print layout of one album: layout format, grid of photo cells, margins and gaps, fonts, page numbering,
// what to print, drawing and blackboard options, preview quality, print-job splitting and six slots of printer
// settings, one per layout format. Lengths are twips (1440 per inch, 567 per centimetre) unless said otherwise.
//
// A new layout starts from the user's default layout file "InitialPageSet.xml" (IniFiles of the data folder) when
// it exists, else from the built-in defaults. An attribute of that file that is missing, does not convert or is
// out of range keeps its built-in default; one message names them all. There is no reset: a layout is reset by replacing it.
#include "album/PropertyList.h"

#include <QString>
#include <QStringList>

#include <array>

// The layout formats, in the order of the printer-setting slots.
namespace LayoutFormat {
inline const QString ThreePhotos = QStringLiteral("3Photos");
inline const QString TwoPhotos = QStringLiteral("2Photos");
inline const QString Free = QStringLiteral("Free");
inline const QString Zoom = QStringLiteral("Zoom");
inline const QString Index = QStringLiteral("Index");
inline const QString Board = QStringLiteral("Board");
} // namespace LayoutFormat

// The text the album print dialog's format list shows for the two-photo format.
inline const QString kTwoPhotoFormatText = QStringLiteral("2枚フォーマット");

class ReportStyle {
public:
    static constexpr int kSlotCount = 6;

    // A layout from the default layout file of the data folder (Glob().DataFolder + "/IniFiles/InitialPageSet.xml").
    ReportStyle();
    // A layout from the given default layout file (built-in defaults when it does not exist).
    explicit ReportStyle(const QString& defaultLayoutFile);

    // The default layout file of the data folder.
    static QString DefaultLayoutFile();
    // The message for layout settings of the file `path` that are missing or cannot be used (not numbers, or
    // numbers out of range): the items named keep their defaults.
    static void WarnDefaultsUsed(const QString& path, const QStringList& items);

    bool PageNumberEnabled = true;              // "ページ番号を印刷する"
    qint16 PageNumberStart = 1;                 // "開始番号"
    QString FormatName = LayoutFormat::ThreePhotos;
    qint16 PhotoCountHorizontal = 1;
    qint16 PhotoCountVertical = 3;
    float SeparatorTwips = 283.5f;              // gap between cells (0.5 cm)
    float PageTwipsHeight = 0;                  // set by the print dialog from the printer
    float PageTwipsWidth = 0;
    float MarginTwipsTop = 1417.5f;             // album print (2.5 cm)
    float MarginTwipsLeft = 1417.5f;
    float MarginTwipsBottom = 1417.5f;
    float MarginTwipsRight = 1417.5f;
    float AMarginTwipsTop = 1417.5f;            // album-information print
    float AMarginTwipsLeft = 1417.5f;
    float AMarginTwipsBottom = 1417.5f;
    float AMarginTwipsRight = 1417.5f;
    float PMarginTwipsTop = 1417.5f;            // photo-list print
    float PMarginTwipsLeft = 1417.5f;
    float PMarginTwipsBottom = 1417.5f;
    float PMarginTwipsRight = 1417.5f;
    bool PhotoPropertyListEnabled = false;      // "属性を印刷する"
    bool PhotoChkPriFrame = false;              // "印刷枠を付ける"
    bool PhotoPropertyLine = false;             // "下線を引く"
    bool PhotoPropertyFrame = false;            // "項目枠線を付ける"
    bool PhotoChkheader = false;
    QString PhotoTxtHeader;                     // "ヘッダ"
    bool PhotoChkFooter = false;
    QString PhotoTxtFooter;                     // "フッタ"
    bool DraftEnabled = true;                   // "参考図の印刷"
    bool DaihyoEnabled = false;                 // "「代表写真」のみ対象"
    bool DigeastEnabled = false;                // "「ダイジェスト」選択したものを対象"
    bool FilterPrint = true;                    // only photos marked for printing
    float PreviewQuality = 1;                   // "プレビューの画質", 1 = full size
    QString PhotoFontName = QStringLiteral("ＭＳ ゴシック");
    qint16 PhotoFontSize = 10;
    bool PhotoFontBold = false;
    bool PhotoFontItalic = false;
    QString PageNFontName = QStringLiteral("ＭＳ ゴシック");
    qint16 PageNFontSize = 10;
    bool PageNFontBold = false;
    bool PageNFontItalic = false;
    QString PageNPrefixStr;                     // "接頭文字列"
    qint16 StartPage = 1;                       // "開始ページ"
    qint16 EndPage = 999;                       // "終了ページ"
    QString PageNPosition = QStringLiteral("中央下"); // "左上", "中央上", "右上", "左下", "中央下", "右下"
    float PageNPosition1 = 0;                   // distance from the page edge in millimetres ("下端から")
    bool BoardEnabled = false;                  // "黒板"
    bool PhotoPropertyNameEnabled = true;       // "写真属性項目名称を印刷する"
    bool NextPageFolder = false;                // "フォルダ毎に改ページする"
    bool NextPageNumberFolder = false;          // "フォルダ毎にページ番号を振り直す"
    bool PrintQuality = false;                  // "プレビュー画質を印刷イメージにも反映"
    bool PrintOnePageSpool = false;             // print in jobs of PrintJobPage pages
    bool DraftLarge = false;                    // "拡大印刷"
    qint16 PrintJobPage = 1;                    // "ページを１つの印刷単位とする"

    // Printer-setting slots 0..5, one per layout format in LayoutFormat order.
    std::array<QString, kSlotCount> PrintStyleName;
    std::array<qint16, kSlotCount> PrintStylePaperSize{};   // 9 = A4
    std::array<qint16, kSlotCount> PrintStyleOrientation{}; // 0 portrait, 1 landscape
    std::array<qint16, kSlotCount> PrintStyleCollate{};
    std::array<qint16, kSlotCount> PrintStyleColorMode{};
    std::array<qint16, kSlotCount> PrintStyleCopies{};
    std::array<float, kSlotCount> PrintStyleCurrentX{};
    std::array<float, kSlotCount> PrintStyleCurrentY{};
    std::array<QString, kSlotCount> PrintStyleDevice;
    std::array<qint16, kSlotCount> PrintStyleDuplex{};
    std::array<qint16, kSlotCount> PrintStylePaperBin{};
    std::array<float, kSlotCount> PrintStylePaperHeight{};
    std::array<float, kSlotCount> PrintStylePaperWidth{};
    std::array<QString, kSlotCount> PrintStylePort;
    std::array<qint16, kSlotCount> PrintStyleScaleOutput{};
    std::array<qint16, kSlotCount> PrintStyleTrueType{};
    std::array<qint32, kSlotCount> PrintStyleMarginTop{};
    std::array<qint32, kSlotCount> PrintStyleMarginLeft{};
    std::array<qint32, kSlotCount> PrintStyleMarginBottom{};
    std::array<qint32, kSlotCount> PrintStyleMarginRight{};
    // The six slots have been filled from the printer.
    bool GetDefaultPrintStyle = false;

    // Attributes chosen for the album print and for the photo-list print, in print order (value 1 = chosen);
    // made empty on first use.
    PropertyListPtr PhotoPropertyList();
    void setPhotoPropertyList(PropertyListPtr list) { m_photoPropertyList = std::move(list); }
    PropertyListPtr PPhotoPropertyList();
    void setPPhotoPropertyList(PropertyListPtr list) { m_pPhotoPropertyList = std::move(list); }

    // Cell and photo sizes. The cell sizes need photo counts of 1 or more (an AppError otherwise).
    // `formatListText` is the text the album print dialog's format list currently shows.
    static constexpr float PhotoTwipsTop() { return 0; }
    static constexpr float PhotoTwipsLeft() { return 0; }
    static constexpr float PhotoPropertyListTwipsTop() { return 0; }
    float CellTwipsHeight() const;
    float CellTwipsWidth() const;
    // The picture's height in a cell: the cell's, × 0.9 with `mojiPrint` (text goes below the picture), then, unless
    // `fullPrint`, × 0.8 while the format list shows the two-photo format.
    float PhotoTwipsHeight(bool mojiPrint, bool fullPrint, const QString& formatListText) const;
    float PhotoTwipsWidth(bool fullPrint, const QString& formatListText) const;
    // Where the attribute text starts: PhotoTwipsWidth without fullPrint.
    float PhotoPropertyListTwipsLeft(const QString& formatListText) const;

private:
    void readDefaultLayoutFile(const QString& path);
    void copyMargins();
    void fillPrinterSlots();

    PropertyListPtr m_photoPropertyList;
    PropertyListPtr m_pPhotoPropertyList;
};
