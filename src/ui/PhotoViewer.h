#pragma once
// The floating photo viewer: a small tool window that shows one photo large, built from a design text (the photo
// window, ui/PhotoWindow.h, writes one for every photo it shows). The design text is made of panels separated by "[パネル改行]" CR LF
// "[パネル改行]"; a panel is its kind, "[パネルタブ]" TAB "[パネルタブ]" and its settings, and the first panel holds
// the section "基本デザイン[セクションタブ]" TAB "[セクションタブ]" with the window's settings; settings are written
// as a name, "=" and a value, separated by ";".
//
// The viewer shows the image named by "fullpath" of the first image panel ("イメージ"), decoded at the size of the
// window (never the whole image), with the panel's "title" as its caption, and reports its placement (left, top,
// width, height in pixels). Clicking the image enlarges the window to the screen and back.
#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// A design text read into its panels.
struct ViewerDesign {
    struct Panel {
        QString kind;                            // "親フォーム", "イメージ", "リッチテキスト"
        QString section;                         // "基本デザイン" for the window's own panel, else ""
        QList<QPair<QString, QString>> settings; // in the order written
        // The value of a setting (the name compared without regard to case); "" when absent.
        QString value(const QString& name) const;
    };
    QList<Panel> panels;

    // The first panel of that kind; nullptr when none.
    const Panel* panel(const QString& kind) const;
    // The window's placement from the first panel's "left", "top", "width" and "height"; a null rect when missing.
    QRect placement() const;
    // The image panel's caption and file.
    QString imageTitle() const;
    QString imagePath() const;
};

// Reads a design text. A ";" inside a value (a caption or a path) stays in the value: a setting starts only where
// ";" is followed by a name of letters and "=".
ViewerDesign ParseViewerDesign(const QString& design);

// Decodes the photo of an album at `path` (found whatever the case of its name) to fit `box` (kept in proportion,
// upright by its Exif orientation whatever its container: common/ShownImage.h), reading no more of it than that size
// needs; opened as the album's files are, so that a link leading out of the album shows nothing of what it leads to. A
// null image when it cannot be read, with why in `errorText` (when given).
QImage DecodeImageToFit(const QString& path, const QSize& box, QString* errorText = nullptr);

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    // A tool window that stays above `owner` (may be null).
    explicit PhotoViewer(QWidget* owner = nullptr);

    // Takes a design text: the caption and the image it names. False when the text names no image panel.
    bool setDesign(const QString& design);
    const ViewerDesign& design() const { return m_design; }
    // The caption and the file shown.
    QString title() const { return m_title; }
    QString imagePath() const { return m_imagePath; }
    // The image as shown now (decoded at the window's size); null when the file cannot be read (the window then
    // shows the file's name and why in its place: shownText).
    const QImage& image() const { return m_image; }
    // The text shown in the image's place ("" while an image is shown).
    QString shownText() const;

    // The window's placement: left and top of its frame, width and height of its inside, in pixels; what
    // placement() reads, setPlacement puts the frame back at, show after show, as the window system frames it.
    QRect placement() const;
    void setPlacement(const QRect& placement);
    // The margins of the window system's frame around the inside, as it framed a viewer last (measured as it tells
    // where it put the inside); none before it has framed one.
    QMargins frameMargins() const;

signals:
    // The window was hidden or closed, standing at `placement` (the caller keeps it for the next showing).
    void placementLeft(const QRect& placement);
    // The window was closed (its title bar's close button, or a close of the program's own).
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize imageBox() const;
    void decode();

    ViewerDesign m_design;
    QString m_title;
    QString m_imagePath;
    QImage m_image;
    QLabel* m_view = nullptr;
    QTimer* m_redecode = nullptr;
    QRect m_beforeEnlarge;
    QSize m_decodedBox; // the room the image was decoded for
};
