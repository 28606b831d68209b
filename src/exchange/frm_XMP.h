#pragma once
// The blackboard-data drop window ("「小黒板情報連携機能」  (XMPスキーマ情報取得)"): a small window at the right edge of
// the screen, kept above the others while it is open, on which the user drops the JPEG files (or folders of them)
// taken with an electronic blackboard. What a drop collects (XmpDropFiles.h) is handed to the import the opener
// gives, which sorts the photos into folders by their blackboard data and closes this window. Modeless; "閉じる"
// closes it, and so does every command of the main window and the folder tree.
#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QMimeData;
class QPushButton;

class frm_XMP : public QWidget {
    Q_OBJECT
public:
    // `importFiles` takes the collected files (the folder tree's "JpegXMP_InportFile").
    explicit frm_XMP(std::function<void(const QStringList& files)> importFiles, QWidget* parent = nullptr);

    // Shows the one window (a new one when none is open) at the right edge of the screen, vertically centred.
    static frm_XMP* Show(std::function<void(const QStringList& files)> importFiles, QWidget* owner = nullptr);

    // The items of dropped data as paths: a local file URL gives its path, any other URL "" (which ends the drop).
    // Empty when the data holds no URLs.
    static QStringList DroppedPaths(const QMimeData* data);
    // Handles the paths of a drop: what CollectDroppedJpegs collects goes to the import.
    void dropPaths(const QStringList& paths);

    QFrame* fra_JpegSaucer = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QStringList&)> m_importFiles;
};
