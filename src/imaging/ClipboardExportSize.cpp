/*
 * Holds the export width and height, keeping each between 1 and its side's maximum. With
 * proportions kept, the other side is recalculated from the photo size and rounded with
 * RoundHalfEven. load resets everything from a photo size. setKeepAspect recalculates the maxima.
 * setWidth, setHeight and enter apply user changes, and enter validates typed text first.
 */
#include "imaging/ClipboardExportSize.h"

#include "common/Rounding.h"

#include <cmath>

int ClipboardExportSize::bounded(int value, int maximum)
{
    return qBound(kMinimum, value, maximum);
}

int ClipboardExportSize::heightFor(int width) const
{
    // Example for a 400x300 photo: width 250 gives 250 × 300 / 400 = 187.5, which rounds to the
    // even 188.
    return RoundHalfEven(double(width) * m_image.height() / m_image.width());
}

int ClipboardExportSize::widthFor(int height) const
{
    return RoundHalfEven(double(height) * m_image.width() / m_image.height());
}

void ClipboardExportSize::load(const QSize& imageSize)
{
    // Raising each side to at least 1 keeps heightFor and widthFor from dividing by zero.
    m_image = QSize(qMax(1, imageSize.width()), qMax(1, imageSize.height()));
    m_widthMaximum = m_heightMaximum = kMaximum;
    m_width = bounded(m_image.width(), m_widthMaximum);
    m_height = bounded(m_image.height(), m_heightMaximum);
    setKeepAspect(true);
}

void ClipboardExportSize::setKeepAspect(bool on)
{
    m_keepAspect = on;
    // Switching off leaves the current width and height as they are and only lifts both limits.
    if (!on) {
        m_widthMaximum = m_heightMaximum = kMaximum;
        return;
    }
    // Portrait example, 1000x2000: the width maximum is widthFor(32767) = 16383.5, which rounds to
    // 16384. A square or landscape photo takes the other branch, where the height follows the
    // width.
    if (m_image.height() > m_image.width()) {
        m_heightMaximum = kMaximum;
        m_widthMaximum = bounded(widthFor(m_heightMaximum), kMaximum);
        m_width = bounded(widthFor(m_height), m_widthMaximum);
    } else {
        m_widthMaximum = kMaximum;
        m_heightMaximum = bounded(heightFor(m_widthMaximum), kMaximum);
        m_height = bounded(heightFor(m_width), m_heightMaximum);
    }
}

void ClipboardExportSize::setWidth(int value)
{
    m_width = bounded(value, m_widthMaximum);
    if (m_keepAspect)
        m_height = bounded(heightFor(m_width), m_heightMaximum);
}

void ClipboardExportSize::setHeight(int value)
{
    m_height = bounded(value, m_heightMaximum);
    if (m_keepAspect)
        m_width = bounded(widthFor(m_height), m_widthMaximum);
}

std::optional<ClipboardExportSize::Refusal> ClipboardExportSize::enter(Side side, const QString& text)
{
    const QString title = side == Side::Width ? QStringLiteral("幅の指定") : QStringLiteral("高さの指定");
    // Digits typed in full width count as digits.
    bool numeric = false;
    // The text is trimmed and parsed as a double, so decimals are accepted.
    const double number = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&numeric);
    if (!numeric || !std::isfinite(number))
        return Refusal{QStringLiteral("数値で指定して下さい"), title};
    const int maximum = this->maximum(side);
    // The range is checked before rounding: with a maximum of 150, "150.4" passes and becomes 150,
    // while "0.6" is refused even though it would round to 1.
    if (number > maximum || number < kMinimum)
        return Refusal{QString::number(kMinimum) + QStringLiteral(" から ") + QString::number(maximum)
                           + QStringLiteral(" の範囲で入力して下さい"),
                       title};
    setValue(side, RoundHalfEven(number));
    return std::nullopt;
}
