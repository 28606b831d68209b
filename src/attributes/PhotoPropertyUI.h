#pragma once
// The photo information window "写真情報": one photo of the photo list with its image (zoom steps, fit, magnifying
// glass, full view), its attributes in the editor column with the help strip and the input history, and its
// reference drawings (grid, preview, register, delete, edit, also by dropping files). "閉じる" and every step to the
// next or previous photo commit; the close box cancels. The rules of a visit live in PhotoPropertyVisit, the zoom
// and caption rules in PhotoPropertyRules; the windows of other parts of the program (the image editor, the
// blackboard window, the file properties) and the photo list are reached through hooks.
#include "attributes/PhotoPropertyRules.h"
#include "attributes/PhotoPropertyVisit.h"

#include <QDialog>
#include <QImage>

#include <functional>

class CellGrid;
class QGraphicsView;
class PropertyListPanel;
class QAction;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QWidget;
class Sample;

// The message of a "再登録" that cannot replace the photo's file: "写真ファイルを再登録できません。", the file (its
// control characters shown) and the reason, each on a line.
QString ReRegisterRefusedText(const QString& file, const QString& reason);

// What the window needs of the rest of the program.
struct PhotoPropertyHooks {
    // The photo list's GetNextKey ("next" or "prev"); "" at the ends.
    std::function<QString(const QString& photoKey, const QString& mode)> nextKey;
    // The image editor on a file with a title; true when it saved the file.
    std::function<bool(const QString& title, const QString& path)> editImage;
    // Makes the photo's thumbnail again after its file changed.
    std::function<void(const Photo& photo)> remakeStamp;
    // The photo's folder key is announced again (the unsorted box refreshes).
    std::function<void(const Photo& photo)> announceFolder;
    // The folder the open dialogs start in (the intake's ReadPath).
    std::function<QString()> readPath;
    // The blackboard-image window of the photo; none: the button is disabled.
    std::function<void(const Photo& photo)> blackboard;
    // The file-property window of a file (its path, Japanese name and title); none: the menu entry is disabled.
    std::function<void(const QString& path, const QString& japaneseName, const QString& title)> fileProperties;
};

class PhotoPropertyUI : public QDialog {
    Q_OBJECT
public:
    explicit PhotoPropertyUI(PhotoPropertyHooks hooks, QWidget* parent = nullptr);
    ~PhotoPropertyUI() override;

    // The album: whether it records a version, whether it is a general album, the edition code.
    void setAlbumKind(bool versioned, bool general, const QString& editionCode);

    // The attribute to highlight when the next photo is set; the file given to the file-property window.
    QString activeAttr;
    QString strFilePathUI;

    PhotoPtr Photo() const { return m_visit.photo(); }
    // Loads a photo (an item of the album's PhotoList).
    void setPhoto(const PhotoPtr& photo);
    bool Canceled() const { return m_visit.Canceled(); }
    bool DirtyTemplate() const { return m_visit.DirtyTemplate(); }
    // Commits the visit; true when committed.
    bool SubOK();

    // ---- Commands (the buttons and menus; tests call them)
    void cmdClose_Click();            // "閉じる"
    void cmdNext_Click();             // "次 >>"
    void cmdPrev_Click();             // "<< 前"
    void AddDraftFromDialog();        // "登録"
    bool AddDraft(const QString& path); // a file dropped or chosen
    void DeleteDraft();               // "削除"
    void EditDraft();                 // "編集"
    void EditPhotoImage();            // double click on the photo
    void ReRegisterPhoto();           // "再登録"
    void zoomIn();
    void zoomOut();
    void zoomFit();
    void setMagnifier(bool on);
    void setFullView(bool on);

    // ---- State for the window's own tests
    PhotoPropertyVisit& visit() { return m_visit; }
    const PhotoProperty::ZoomState& zoom() const { return m_zoom; }
    QString registerMode() const { return m_registerMode; }
    void setRegisterMode(const QString& mode) { m_registerMode = mode; }
    int currentDraftRow() const { return m_currentRow; } // 1-based; 0 none
    QString shownImagePath() const { return m_imagePath; }
    QString shownDraftPath() const { return m_draftShownPath; }
    QSize decodedSize() const { return m_decoded.size(); }
    bool fullResolutionDecoded() const { return !m_full.isNull(); }
    bool magnifierShown() const;

    QToolBar* ocxToolbar = nullptr;
    QLabel* lblZoom = nullptr;
    QGraphicsView* ocxPhoto = nullptr;
    PropertyListPanel* ocxViewPort = nullptr;
    Sample* Sample1 = nullptr;
    QWidget* fraDraft = nullptr;
    CellGrid* sprDraft = nullptr;
    QLabel* picDraft = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdReRegist = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdBoard = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* mnuZoom = nullptr;
    QMenu* mnuDraft = nullptr;
    QAction* mnuFullView = nullptr;
    QAction* mnuProperty = nullptr;
    QAction* mnuMagGlass = nullptr;

public slots:
    // The close box: the visit is cancelled (drawings registered in it go again) and the window closes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillDraftGrid();
    void showDraftRow(int row);
    void setDraftCommands();
    struct ViewImage {
        QString path;
        QSize size;
        int fitZoom = 100;
        QImage image;
    };
    static ViewImage decodeForView(const QString& path, const QSize& view);
    void loadImage(const QString& path);
    void showImage(ViewImage image);
    void applyZoom();
    QSize photoViewSize() const;
    void step(const QString& mode);
    void setStepButtons();
    void updateLens(const QPoint& viewportPos);
    QString placeholder(const QString& name) const;
    const QImage& fullImage();
    bool dropAcceptable(const QStringList& paths) const;
    void dropFiles(const QStringList& paths);

    PhotoPropertyHooks m_hooks;
    PhotoPropertyVisit m_visit;
    PhotoProperty::ZoomState m_zoom;
    QSize m_fittedView; // the view size the zoom was last fitted to
    bool m_versioned = true;
    bool m_general = false;
    QString m_editionCode = QStringLiteral("0");
    QString m_registerMode;
    int m_currentRow = 0;
    bool m_filling = false;
    bool m_fullView = false;

    QGraphicsScene* m_scene = nullptr;
    QGraphicsPixmapItem* m_item = nullptr;
    QLabel* m_lens = nullptr;
    QString m_imagePath;
    QSize m_imageSize;
    QImage m_decoded; // at the fit size, or the whole image once zoomed past fit
    QImage m_full;
    QString m_draftShownPath;
};
