#pragma once
// The view of the photo editor (ocxLead): draws the editor's image at its zoom from the top-left corner, scrolls
// when the image is larger than the view, shows the marked region and the figure being dragged, and hands mouse
// events to the editor in view coordinates.
#include <QAbstractScrollArea>
#include <QImage>

class PhotoImageEditor;

class PhotoImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PhotoImageView(PhotoImageEditor* editor, QWidget* parent = nullptr);

signals:
    // The view itself changed size (the window was laid out or resized); scroll bars coming and going do not count.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateScrollBars();
    void imageChanged();
    const QImage& shownImage();

    PhotoImageEditor* m_editor;
    // The image reduced to the zoom below 100 %, made once per image and zoom.
    QImage m_reduced;
    qint64 m_reducedKey = 0;
    int m_reducedZoom = 0;
};
