#pragma once
// The window "クリップボードへの出力": shows a photo, lets the user choose the pixel size at which a copy of it is
// put on the clipboard, and puts it there on OK. The photo file is only read. The size rules are
// ClipboardExportSize's.
#include "imaging/ClipboardExportSize.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class PhotoListManagerExportClipboardUI : public QDialog {
    Q_OBJECT
public:
    explicit PhotoListManagerExportClipboardUI(QWidget* parent = nullptr);

    // Loads the photo (upright by its Exif orientation) and presets the size to its own. Throws AppError when it
    // cannot be loaded or a side is longer than 32767 pixels.
    void setPhotoFullPath(const QString& path);
    // The caption becomes "クリップボードへの出力  （" + title + "）".
    void setPhotoTittle(const QString& title);

    const ClipboardExportSize& size() const { return m_size; }
    const QImage& photo() const { return m_photo; }

    // Checks the typed value of a box as it is left: a refused value shows its message and the focus goes back to
    // the box. True when accepted.
    bool leaveBox(ClipboardExportSize::Side side);

    QFrame* ocxResizePictureBox = nullptr;
    QLabel* ocxLead = nullptr;
    QLabel* ocxNewWidthLabel = nullptr;
    QLineEdit* ocxNewWidth = nullptr;
    QScrollBar* ocxNewWidthScrollBar = nullptr;
    QLabel* ocxNewHeightLabel = nullptr;
    QLineEdit* ocxNewHeight = nullptr;
    QScrollBar* ocxNewHeightScrollBar = nullptr;
    QCheckBox* ocxKeepAspect = nullptr;
    QPushButton* ocxCommandOK = nullptr;
    QPushButton* ocxCommandCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValues();
    void scrolled(ClipboardExportSize::Side side, int value);
    void keepAspectClicked(bool on);
    void commandOK();
    void showPreview();
    QLineEdit* box(ClipboardExportSize::Side side) const;

    ClipboardExportSize m_size;
    QImage m_photo;
    QImage m_preview;
};
