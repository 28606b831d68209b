#pragma once
// The sort dialog "並べ替え": the photos of the current sorting folder, or the contiguous rows selected in the photo
// list, re-ordered by up to three attributes, each ascending or descending. The sort itself is SortPhotos
// (PhotoSortRules); the dialog chooses its keys. The photo list's column-header sort uses SortPhotos directly.
#include "attributes/PhotoSortRules.h"

#include <QDialog>
#include <QStringList>

#include <array>

class PhotoList;
class QComboBox;
class QPushButton;
class QRadioButton;

class SortSelect : public QDialog {
    Q_OBJECT
public:
    explicit SortSelect(QWidget* parent = nullptr);

    // The album's photos; without them (or without a photo attribute list) "OK" is off.
    void SetPhotoList(PhotoList* list) { m_photoList = list; }
    // The folder a sort without a selection sorts (the folder shown in the photo list).
    void setFolderKey(const QString& folderKey) { m_folderKey = folderKey; }
    // The file names of the selected rows (SortSelection); two or more restrict the sort to them.
    void setSortSelection(const QStringList& selection) { m_sortSelection = selection; }

    // Sorts by the three attribute keys (empty: not used) in the directions of Option1: key k ascending exactly when
    // Option1(2k) is set.
    PhotoSortOutcome SortPhoto(const QStringList& keys);
    // The outcome of the last sort ("OK" or SortPhoto).
    PhotoSortOutcome outcome() const { return m_outcome; }

    // The controls: the attribute lists (0 to 2) and the direction buttons (2k "昇順", 2k+1 "降順").
    QComboBox* Combo1(int index) const { return m_combos.at(index); }
    QRadioButton* Option1(int index) const { return m_options.at(index); }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdCancel() const { return m_cancel; }

    // Fills the lists from the photo attribute list (what showing the window does).
    void Form_Activate();
    // "OK": the keys of the captions chosen, the sort, and the window closes.
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PhotoList* m_photoList = nullptr;
    QString m_folderKey;
    QStringList m_sortSelection;
    PhotoSortOutcome m_outcome = PhotoSortOutcome::Nothing;
    std::array<QComboBox*, 3> m_combos{};
    std::array<QRadioButton*, 6> m_options{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
