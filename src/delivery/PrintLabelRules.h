#pragma once
// The rules of the label window frm_PrintLabel, without a window: the values the label items take from the
// album's index data and from the values saved with the album, the values stored back, and the print run (the
// media count, the media numbers, the CD centres and the pages of the two CD print modes; MO sheets are
// PrintMOLabels).
#include "delivery/LabelItems.h"
#include "delivery/LabelPositions.h"
#include "delivery/mdl_PrintLabel.h"

#include "common/XmlDocument.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class LabelCanvas;
class LabelPrintTarget;

namespace PrintLabelRules {

// The row of the media count: "メディア枚数" for program number 23, else "メディア総枚数".
QString CountRowName(int programNo);

// The value a row takes from the index data (its items "komoku"/"Value", children of `indexData`) by its Target:
// one item; a start date's fiscal year, or the whole date with "Full"; an end date with "Full"; "L;n" the first n
// characters, "R;n" from character n on when the value is longer than 22 characters; several items joined trimmed.
// Without a match: the current year for an item name with "年度", today for one with "年月日", "1" for a check
// box. Line breaks are removed.
QString InputValue(const LabelItem& item, const XmlNode& indexData, const QDate& today);
// Set_InputData: InputValue for every row.
void SetInputData(LabelItems& items, const XmlNode& indexData, const QDate& today);
// Applies the values saved with the album (children "property" with "komoku" and "Value" of `saved`) in order to
// the first row of each name: a value that is not empty replaces the row's; an empty one leaves it, except that
// "業務名称2" is emptied after a value was applied to "業務名称1".
void ApplySavedValues(LabelItems& items, const XmlNode& saved);
// A new element "PrintLabel" with one "property" per row ("komoku" the item name, "Value" its value).
XmlNode MakePrintLabelNode(const LabelItems& items);
// True when two saved-value elements hold the same names and values in the same order (null holds none).
bool SameLabelValues(const XmlNode& a, const XmlNode& b);

// DrawLabelPreview on a canvas of the preview box's scale: for "CD" the disc's four circles round (5.8, 5.8) cm
// and the elements at that centre, for "MO" the frame, the elements and the strip; the label's media number is 1.
// False when an outline could not be drawn (its message shown; the preview stops there). Nothing for another kind.
bool PreviewLabel(LabelCanvas& canvas, const QString& kind, const XmlNode& elements, const LabelItems& items);

// The title of the labels' print document (the PDF's title, the job's name in the printer's queue): "Orvane
// 納品媒体ラベル" and the album's name.
QString LabelDocumentTitle(const QString& albumName);

// The media count of the count row: its value as a whole number above 0; nothing when there is no such row or
// its value is empty, not a number or not above 0.
std::optional<int> MediaTotal(const LabelItems& items, int programNo);

// A print run as the window's controls give it.
struct LabelPrintRequest {
    LabelItems items;
    int programNo = 0;
    QString layoutName;   // the selected layout
    XmlNode elements;     // the drawing elements of the layout's kind
    QString positionFile; // the chosen position file (full path), "" for none
    bool oneByOne = true; // "1ページずつ確認しながら印刷"
};

// The labels a run prints as the user typed them: the media numbers (1 to the total when none are typed) and how
// many labels.
struct LabelRunInput {
    QList<int> numbers;
    int count = 0;
};
// The typed input of a run: the media count (else "総枚数には1以上の数を入力してください") and the media numbers
// (else "メディア番号は正しく入力してください"); nothing, its message shown, when one of them is refused. Checked
// before anything is asked of the user (a printer, a PDF file).
std::optional<LabelRunInput> CheckLabelInput(const LabelPrintRequest& request);
// cmd_Print: the typed input (CheckLabelInput), the CD centres, the printer set-up, then the labels of the layout's
// kind.
LabelRunResult Print(LabelPrintTarget& target, const LabelPrintRequest& request);
// The CD labels of the one- or two-label layout at the centres less the printer's offsets.
LabelRunResult PrintCDLabels(LabelPrintTarget& target, const QString& layoutName, const QList<int>& numbers,
                             const XmlNode& elements, const LabelItems& items, const LabelCentres& centres,
                             const QPointF& offsets, bool oneByOne);

} // namespace PrintLabelRules
