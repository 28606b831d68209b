#pragma once
// The CD label positions: the position files the user keeps in the per-user data folder ("User"/"PLayout"; ".en1"
// for one label per sheet, ".en2" for two) and the scaled picture of the sheet in the position editor.
//
// A position file holds one value a line, each ended by CR LF: the centre of label 1 from the sheet's left and top
// edge in cm, then for ".en2" the centre of label 2, for ".en1" "No Material" twice. The values are the texts of
// the editor's fields (decimal point "."); they are read as the leading number of each line. Files are replaced
// whole.
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// The line a ".en1" file writes in place of label 2's values.
inline const QString kNoMaterial = QStringLiteral("No Material");

// The folder of the position files: DataFolder/User/PLayout.
QString LabelPositionFolder();
// The centres of the two CD labels on the sheet, in cm.
struct LabelCentres {
    QPointF label1{10, 7};
    QPointF label2{10, 22};
};
// The centres a position file gives: lines 1 and 2 label 1; lines 3 and 4 label 2 for an ".en2" file, (0, 0)
// for an ".en1" file (extension in any case). The defaults when `path` is empty or the file cannot be read.
LabelCentres ReadLabelCentres(const QString& path);
// The first `most` lines of a position file; `ok` false when it cannot be read.
QStringList ReadPositionLines(const QString& path, int most, bool* ok = nullptr);
// Writes a position file: x1 and y1, then x2 and y2, or "No Material" twice when `x2` and `y2` are null. The
// folder is made when missing. False with `error` set when the file cannot be written (the old file then stays).
bool SavePositionFile(const QString& path, const QString& x1, const QString& y1, const std::optional<QString>& x2,
                      const std::optional<QString>& y2, QString* error = nullptr);
// The file name "別名で保存" makes of a typed name: the trimmed name with ".en2" (two labels) or ".en1". Empty for
// a name that is empty after trimming; nothing after a message when the name is not one plain file name.
std::optional<QString> PositionFileNameFor(const QString& typed, bool twoLabels);

// The sheet picture of the position editor, in the editor's twips: the printable A4 area of 20 × 28.7 cm.
struct PositionSheet {
    double left = 120;
    double top = 118;
    double width = 4400;
    double height = 6315;

    double scaleX() const { return width / 20.0; }
    double scaleY() const { return height / 28.7; }
};
// A label's circle on the sheet picture: 11.6 cm across, its left and top give the label's position.
inline constexpr double kLabelDiameterCm = 11.6;
inline constexpr double kLabelRadiusCm = 5.8;

// Where a centre value puts a circle: its left (or top) in twips, whether it was clamped to the sheet, and then
// the centre value that position stands for.
struct PreviewPlacement {
    double position = 0;
    bool clamped = false;
    double corrected = 0;
};
// The circle's left for the centre value `text` (cm from the sheet's left edge), kept on the sheet.
PreviewPlacement CmToPreviewX(const QString& text, const PositionSheet& sheet = {});
// The circle's top for the centre value `text` (cm from the sheet's top edge), kept on the sheet.
PreviewPlacement CmToPreviewY(const QString& text, const PositionSheet& sheet = {});
// The centre value a circle's left (top) stands for: round(left / scale, 2) + 5.8 − 0.05 (− 0.04 for the top),
// rounded to two decimals.
double PreviewToCmX(double left, const PositionSheet& sheet = {});
double PreviewToCmY(double top, const PositionSheet& sheet = {});
// A dragged circle's left (top) kept on the sheet.
double ClampPreviewLeft(double left, const PositionSheet& sheet = {});
double ClampPreviewTop(double top, const PositionSheet& sheet = {});
// A value as the fields show it: rounded to two decimals, without trailing zeros ("6.3", "10").
QString PositionText(double value);
// The number of a field's text (its leading number; 0 for none).
double PositionValue(const QString& text);
