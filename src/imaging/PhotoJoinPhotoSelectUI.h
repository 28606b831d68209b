#pragma once
// The choice of the two photos of a joined photo ("つなぎ写真作成 - ２枚の写真を選択してください(未整理箱) -"): the
// box's photos as thumbnails with their titles, the two clicked last selected; OK hands them in list order.
// Items cannot be dragged out.
#include "album/Photo.h"
#include "imaging/JoinPickRule.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

class PhotoJoinPhotoSelectUI : public QDialog {
    Q_OBJECT
public:
    explicit PhotoJoinPhotoSelectUI(QWidget* parent = nullptr);

    // Fills the list with these photos, none selected.
    void setTempPhotoList(const QList<PhotoPtr>& photos);
    // The photos chosen with OK, in list order.
    const QList<PhotoPtr>& SelectedPhotoList() const { return m_selected; }
    // True after "ｷｬﾝｾﾙ", False after "OK".
    bool Canceled() const { return m_canceled; }

    QListWidget* listView() const { return ocxListView; }
    QPushButton* okButton() const { return ocxCommandOK; }
    QPushButton* cancelButton() const { return ocxCommandCancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void accept() override;

    QListWidget* ocxListView = nullptr;
    QPushButton* ocxCommandOK = nullptr;
    QPushButton* ocxCommandCancel = nullptr;
    QList<PhotoPtr> m_photos;
    QList<PhotoPtr> m_selected;
    JoinPickRule m_rule;
    bool m_canceled = true;
};
