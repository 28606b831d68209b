#pragma once
// "選択ダイアログ": sets "印刷対象" or "電子納品対象" for the photos of the current folder, of the folder and the
// folders below it, or of the whole album, or copies one into the other. The rules are BulkSelection.
#include "photolist/BulkSelection.h"

#include <QDialog>

#include <functional>

class PhotoList;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class fSelection : public QDialog {
    Q_OBJECT
public:
    // `currentFolder` is the tree's current folder ("" for none); `deliveryShown` is false for a general album and
    // in the customer edition; `refresh` redraws the photo list after a command processed photos.
    fSelection(PhotoList* photos, const QString& currentFolder, bool deliveryShown, std::function<void()> refresh,
               QWidget* parent = nullptr);

    // cmdSel_Click: runs the command of the button `index` after the question.
    void cmdSel_Click(int index);

    QGroupBox* fraFolder = nullptr;
    QLabel* lblFolder = nullptr;
    QGroupBox* fraScope = nullptr;
    QRadioButton* optOption[3] = {};
    QGroupBox* fraPrint = nullptr;
    QGroupBox* fraDelivery = nullptr;
    QPushButton* cmdSel[6] = {};
    QPushButton* cmdClose = nullptr;

private:
    BulkSelection::Scope scope() const;

    PhotoList* m_photos = nullptr;
    QString m_current;
    std::function<void()> m_refresh;
};
