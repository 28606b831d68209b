#pragma once
// One image display of the point-pair joined-photo editor: the image shown whole (fitted, no scroll bars) or at a
// ratio with scroll bars; the pointer reported in image coordinates; small marks at clicked points until the
// display is cleared.
#include <QImage>
#include <QList>
#include <QScrollArea>

class JoinImageDisplay : public QScrollArea {
    Q_OBJECT
public:
    explicit JoinImageDisplay(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // Fitted (ratio 0) or at a ratio (1.0 = 100 %).
    void showFitted();
    void showAtRatio(double ratio);
    bool fitted() const { return m_ratio <= 0; }
    // The percent at which the image fits the display (whole part); 100 without an image.
    int fitZoom() const;
    void clearMarks();
    const QList<QPoint>& marks() const { return m_marks; }
    void addMark(QPoint imagePoint);

signals:
    void pointerMoved(QPointF imagePoint, Qt::MouseButtons buttons);
    void clicked(QPointF imagePoint, Qt::MouseButton button);
    // The display's inner area changed size (the window was laid out or resized).
    void areaResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double shownRatio() const;
    void layoutImage();

    QWidget* m_surface = nullptr;
    QImage m_image;
    double m_ratio = 0;
    QList<QPoint> m_marks;
    QSize m_area;
};
