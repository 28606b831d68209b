#pragma once
// The rules of the clipboard export window (PhotoListManagerExportClipboardUI): the chosen width and height, kept
// in the photo's proportions on request, within 1 to 32767 pixels, and the checks of a typed value.
//
// A side set by the user keeps its value and the other side follows it once: N(width x H / W) or
// N(height x W / H), N rounding halves to the even neighbour.
#include <QSize>
#include <QString>

#include <optional>

class ClipboardExportSize {
public:
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 32767;

    enum class Side { Width, Height };

    // A refused typed value: the message and its title.
    struct Refusal {
        QString text;
        QString title;
    };

    // Presets the size to the photo's own (`imageSize`, each side at most kMaximum) with the proportions kept.
    void load(const QSize& imageSize);

    const QSize& imageSize() const { return m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return QSize(m_width, m_height); }
    int widthMaximum() const { return m_widthMaximum; }
    int heightMaximum() const { return m_heightMaximum; }
    int value(Side side) const { return side == Side::Width ? m_width : m_height; }
    int maximum(Side side) const { return side == Side::Width ? m_widthMaximum : m_heightMaximum; }

    // "縦横比を保持(&A)": while it is on, the shorter side's maximum is lowered so that the longer side can reach
    // 32767 in proportion, and the shorter side follows the longer one; off, both maxima are 32767.
    bool keepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool on);

    // A side moved (its scroll bar): the value, within its bounds; with the proportions kept the other side
    // follows.
    void setWidth(int value);
    void setHeight(int value);
    void setValue(Side side, int value) { side == Side::Width ? setWidth(value) : setHeight(value); }

    // A typed value, checked as its box is left: accepted (nothing) and set as above, or refused with the message
    // to show ("数値で指定して下さい", or the range message), titled "幅の指定" or "高さの指定"; a refused value
    // changes nothing.
    std::optional<Refusal> enter(Side side, const QString& text);

    // The other side of `value` in the photo's proportions.
    int heightFor(int width) const;
    int widthFor(int height) const;

private:
    static int bounded(int value, int maximum);

    QSize m_image{1, 1};
    int m_width = 1;
    int m_height = 1;
    int m_widthMaximum = kMaximum;
    int m_heightMaximum = kMaximum;
    bool m_keepAspect = true;
};
