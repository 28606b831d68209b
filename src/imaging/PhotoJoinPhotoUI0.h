#pragma once
// The move-and-rotate joined-photo editor ("つなぎ写真作成"): the two photos on one white canvas, moved, turned,
// scaled, layered and trimmed (the rules: MoveRotateJoin), the view zoomed, and the canvas stored as a new photo of
// the unsorted box through the intake.
#include "imaging/EditorZoom.h"
#include "imaging/MoveRotateJoin.h"
#include "imaging/PhotoJoinEditor.h"

#include <QDialog>
#include <QHash>

class JoinCanvasView;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class PhotoJoinPhotoUI0 : public QDialog, public PhotoJoinEditor {
    Q_OBJECT
public:
    explicit PhotoJoinPhotoUI0(QWidget* parent = nullptr);

    // ---- The editor's contract
    void setSelectedPhotoList(const QList<PhotoPtr>& photos) override;
    void setPhotoListManager(PhotoListManager* service) override { m_service = service; }
    void showModal() override { exec(); }
    bool Canceled() const override { return m_canceled; }
    PhotoPtr JoinedPhoto() const override { return m_joined; }

    // ---- Parts (tests)
    MoveRotateJoin& join() { return m_join; }
    JoinCanvasView* view() const { return LeadMain; }
    QLineEdit* moveAmount() const { return txt_Idoryou; }
    QPushButton* arrow(MoveRotateJoin::Arrow arrow) const;
    QAction* action(const QString& key) const { return m_actions.value(key); }
    QString statusText() const;
    // "更新して閉じる(&V)": asks, then stores.
    void Save();
    // "閉じる" (and the close box).
    void CloseEditor();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool storeCanvas();
    bool mayClose();
    void setZoom(int percent);
    void fitView();
    void refreshCommands();
    void arrowPressed(MoveRotateJoin::Arrow arrow);

    MoveRotateJoin m_join;
    EditorZoom m_zoom;
    double m_screenTpp = 15;
    JoinCanvasView* LeadMain = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* txt_Idoryou = nullptr;
    QLabel* StatusBar1 = nullptr;
    QHash<int, QPushButton*> m_arrows;
    QHash<QString, QAction*> m_actions;
    PhotoListManager* m_service = nullptr;
    PhotoPtr m_joined;
    bool m_canceled = true;
    bool m_leaving = false;
};
