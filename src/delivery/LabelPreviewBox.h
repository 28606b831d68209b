#pragma once
// The label window's preview box (pic_Preview): a white square of 5730 twips showing one label. Its picture is
// drawn when the window asks (not in a paint event, so that a failed outline can show its message), on a scale
// of 6600 units across its width and height; the drawing gets a canvas of that scale.
#include <QImage>
#include <QWidget>

#include <functional>

class LabelCanvas;

class LabelPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit LabelPreviewBox(QWidget* parent = nullptr);

    // The units across the box's inner width and height.
    static constexpr double kScaleUnits = 6600;
    // The box's size in twips.
    static constexpr int kSizeTwips = 5730;

    // Clears the box and draws into it with `draw`, which gets a canvas of the box's scale. The box shows what was
    // drawn up to where `draw` stopped.
    void redraw(const std::function<void(LabelCanvas&)>& draw);
    // The picture shown.
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
