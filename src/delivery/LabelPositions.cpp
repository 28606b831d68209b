/*
 * Converts label centre values between the editor's cm texts and twip positions on the sheet
 * picture, and reads and writes the position files. place and clamp keep a circle's left or top on
 * the sheet, and PreviewToCm turns a position back into a centre value. Files are read through
 * ReadPositionLines and written as four lines by SavePositionFile.
 */
#include "delivery/LabelPositions.h"

#include "album/ValueConversion.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/UserTextFile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

double round2(double value)
{
    // Rounds to two decimals with std::nearbyint, which uses the current rounding mode (to
    // nearest, ties to even, by default).
    return std::nearbyint(value * 100.0) / 100.0;
}

// The whole part of a position in twips; a product such as 4.2 × 220 that comes out a hair below 924 is 924.
double wholePart(double value)
{
    return std::floor(value + 1e-7);
}

// The correction of a centre value for the circle's edge: half the diameter less the circle's outline.
constexpr double kEdgeX = kLabelRadiusCm - 0.05;
constexpr double kEdgeY = kLabelRadiusCm - 0.04;

PreviewPlacement place(const QString& text, double start, double length, double scale, double edge)
{
    // Example on the default sheet, where scaleX is 4400 / 20 = 220: the text "10" gives p =
    // floor((10 − 5.8) × 220) = 924. The right edge, (10 + 5.8) × 220 = 3476, is not past 120 +
    // 4400 = 4520, so the position is 924 and it is not clamped.
    const double v = PositionValue(text);
    const double p = wholePart((v - kLabelRadiusCm) * scale);
    PreviewPlacement out;
    // The text "5" gives p = −176, which lies before the sheet's start at 120. The circle is
    // pinned to 120, and its corrected value is round2(round2(120 / 220) + 5.75) = round2(0.55 +
    // 5.75) = 6.3.
    if (start > p) {
        out.position = start;
        out.clamped = true;
    } else if (wholePart((v + kLabelRadiusCm) * scale) > start + length) {
        // When the right edge overflows, the circle is set flush with the sheet's far edge. On the
        // default sheet that is 4520 − floor(11.6 × 220) = 4520 − 2552 = 1968.
        out.position = start + length - wholePart(kLabelDiameterCm * scale);
        out.clamped = true;
    } else {
        out.position = p;
        return out;
    }
    // corrected is only filled in for a clamped placement. An unclamped one keeps 0 there, so
    // callers must check clamped first.
    out.corrected = round2(round2(out.position / scale) + edge);
    return out;
}

// Unlike place, this tests the left edge plus the whole diameter. For example, left 2000 + 2552 =
// 4552 exceeds 4520, so the result is 1968.
double clamp(double position, double start, double length, double scale)
{
    if (start > position)
        return start;
    const double diameter = wholePart(kLabelDiameterCm * scale);
    if (position + diameter > start + length)
        return start + length - diameter;
    return position;
}

} // namespace

QString LabelPositionFolder()
{
    return Glob().DataFolder + QStringLiteral("/User/PLayout");
}

QStringList ReadPositionLines(const QString& path, int most, bool* ok)
{
    bool read = false;
    // An empty path, or one that is not a regular file, gives no lines and ok false without
    // reading anything.
    QStringList lines = path.isEmpty() || !QFileInfo(path).isFile() ? QStringList() : ReadUserTextLines(path, &read);
    if (ok)
        *ok = read;
    // mid keeps at most `most` lines; a shorter file keeps all of its lines.
    return lines.mid(0, most);
}

LabelCentres ReadLabelCentres(const QString& path)
{
    LabelCentres centres;
    bool ok = false;
    const QStringList lines = ReadPositionLines(path, 4, &ok);
    if (!ok)
        return centres;
    // lines.value gives an empty text for a missing line, so a short file still yields centres
    // instead of failing.
    centres.label1 = QPointF(PositionValue(lines.value(0)), PositionValue(lines.value(1)));
    // The extension is compared in lower case, so ".EN1" counts as well.
    if (GetLowerExtension(path) == QLatin1String("en1"))
        centres.label2 = QPointF(0, 0);
    else
        centres.label2 = QPointF(PositionValue(lines.value(2)), PositionValue(lines.value(3)));
    return centres;
}

bool SavePositionFile(const QString& path, const QString& x1, const QString& y1, const std::optional<QString>& x2,
                      const std::optional<QString>& y2, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("フォルダを作成できません。") + QDir::toNativeSeparators(folder);
        return false;
    }
    // Four lines are written every time. x2 and y2 are each replaced by "No Material" on their own
    // when null.
    const QStringList lines = {x1, y1, x2.value_or(kNoMaterial), y2.value_or(kNoMaterial)};
    return WriteUserTextLines(path, lines, error);
}

std::optional<QString> PositionFileNameFor(const QString& typed, bool twoLabels)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return QString();
    // A lone "." is refused in addition to whatever IsBareFileName rejects. The message path
    // returns nullopt, which callers can tell apart from the empty result for a blank name.
    if (!IsBareFileName(name) || name == QLatin1String(".")) {
        MsgBox(QStringLiteral("ファイル名に使用できない文字が含まれています。\r") + name, MB::OKOnly | MB::Exclamation,
               QStringLiteral("印字位置の保存"));
        return std::nullopt;
    }
    return name + (twoLabels ? QStringLiteral(".en2") : QStringLiteral(".en1"));
}

PreviewPlacement CmToPreviewX(const QString& text, const PositionSheet& sheet)
{
    return place(text, sheet.left, sheet.width, sheet.scaleX(), kEdgeX);
}

PreviewPlacement CmToPreviewY(const QString& text, const PositionSheet& sheet)
{
    return place(text, sheet.top, sheet.height, sheet.scaleY(), kEdgeY);
}

// Example: left 924 gives 924 / 220 = 4.2, and 4.2 + 5.75 = 9.95. The result is not the 10 that
// produced 924, because of the outline correction.
double PreviewToCmX(double left, const PositionSheet& sheet)
{
    return round2(round2(left / sheet.scaleX()) + kEdgeX);
}

double PreviewToCmY(double top, const PositionSheet& sheet)
{
    return round2(round2(top / sheet.scaleY()) + kEdgeY);
}

double ClampPreviewLeft(double left, const PositionSheet& sheet)
{
    return clamp(left, sheet.left, sheet.width, sheet.scaleX());
}

double ClampPreviewTop(double top, const PositionSheet& sheet)
{
    return clamp(top, sheet.top, sheet.height, sheet.scaleY());
}

QString PositionText(double value)
{
    // The 'f', 2 format always has a decimal point, so the zero chopping stops there: "10.00"
    // becomes "10." and then "10", and "6.30" becomes "6.3". A tiny negative value ends as "-0"
    // and is shown as "0".
    QString text = QString::number(round2(value), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double PositionValue(const QString& text)
{
    return LeadingNumber(text);
}
