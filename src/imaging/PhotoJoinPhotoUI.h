#pragma once
// The point-pair joined-photo editor ("つなぎ写真作成"): a start and an end point on the left and on the right photo,
// the join (PointPairJoin) shown in the result display, and the result stored as a new photo of the unsorted box.
//
// Storing writes the JPEG and the 88-pixel thumbnail first, under temporary names in the album's photo and
// thumbnail folders, then takes the record from the intake and gives the files its names. When a step fails the
// record and the temporary files are removed, the user is told and the editor stays open with nothing stored.
#include "imaging/EditorZoom.h"
#include "imaging/PhotoJoinEditor.h"
#include "imaging/PointPairPicks.h"

#include <QDialog>
#include <QHash>

#include <array>

class JoinImageDisplay;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

class PhotoJoinPhotoUI : public QDialog, public PhotoJoinEditor {
    Q_OBJECT
public:
    explicit PhotoJoinPhotoUI(QWidget* parent = nullptr);

    // ---- The editor's contract
    void setSelectedPhotoList(const QList<PhotoPtr>& photos) override;
    void setPhotoListManager(PhotoListManager* service) override { m_service = service; }
    void showModal() override { exec(); }
    bool Canceled() const override { return m_canceled; }
    PhotoPtr JoinedPhoto() const override { return m_joined; }

    // ---- Commands and parts (tests)
    void swapSides();   // "左右入替"
    void clearPoints(); // "座標クリア"
    void joinPhotos();  // "合成"
    void savePressed(); // "保存"
    void cancelPressed(); // "ｷｬﾝｾﾙ"
    // The toolbar's zoom on the display clicked last ("ZoomIn", "ZoomOut", "ZoomOff").
    void toolbarZoom(const QString& key);
    bool joined() const { return m_joinedFlag; }
    bool swapped() const { return m_swapped; }
    PointPairPicks& picks() { return m_picks; }
    JoinImageDisplay* display(int index) const { return Ik5DispPhoto[index]; }
    QLineEdit* pointBox(int k, bool y) const { return y ? txtY[k] : txtX[k]; }
    QString statusText() const;
    // The zoom label under a photo display (0 or 1).
    QString zoomText(int display) const;
    const EditorZoom& zoomOf(int display) const { return m_zoom[display]; }
    QSize initialSize() const { return m_initialSize; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the two photos (swapped when asked), each judged before it is decoded; the message naming the first that
    // cannot be read and why ("" when both are read or a photo has no file).
    QString LoadJoinImages(bool swapped);
    // Shows the display's image whole and fits its zoom (and label) to the display's present size.
    void fitDisplay(int display);
    void Disp();
    void showBoxes();
    void readBoxes();
    void zoom(int display, const QString& key);
    void ShowZoom(int display, int percent);
    // True when the user chose to stay (Cancel, or a store that failed).
    bool SaveJoinedPhoto(bool ask);
    bool storeResult();
    void leave();

    std::array<QString, 2> m_paths;
    bool m_swapped = false;
    PointPairPicks m_picks;
    std::array<JoinImageDisplay*, 3> Ik5DispPhoto{};
    std::array<EditorZoom, 3> m_zoom;
    std::array<QLabel*, 2> lblZoom{};
    std::array<QLineEdit*, 4> txtX{}, txtY{};
    QLabel* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QMenu* m_zoomMenu = nullptr;
    int m_zoomTarget = 0;
    bool m_joinedFlag = false;
    QSize m_initialSize;
    PhotoListManager* m_service = nullptr;
    PhotoPtr m_joined;
    bool m_canceled = true;
    bool m_leaving = false;
};
