#pragma once
// The window "検索と置換": three conditions with their attributes and connectors and the folder searched (tab
// "検索"), or one text with its replacement over all folders (tab "置換"). Each "次を検索" shows the next hit in the
// main window through the jump handed in; the conditions, the result list and the position stay in SearchPhotoMod
// for the folder tree's F3 and Shift+F3.
#include "album/Photo.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class PhotoList;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SearchPhotoMod;

class SearchPhotoUI : public QDialog {
    Q_OBJECT
public:
    // Shows a hit in the main window (its photo's folder, the photo, the attribute's cell).
    using JumpToHit = std::function<void(const PhotoPtr&, const PropertyPtr&)>;

    SearchPhotoUI(SearchPhotoMod& module, JumpToHit jump, QWidget* parent = nullptr);

    // The folder searched ("全フォルダ" for none).
    void setSearchFolder(const QString& folder);
    // The album's photos: the attribute lists offer "(全ての項目)" and the template's visible captions.
    void setPhotoList(PhotoList* photos);

    // "次を検索", "置    換" and "全て置換".
    void cmdSearch_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();

    // Controls.
    QTabWidget* tabSearch() const { return m_tabs; }
    QLabel* lblSearchFolder() const { return m_folderLabel; }
    QComboBox* cmbProperty(int i) const { return m_properties.at(i); }
    QLineEdit* txtSearch(int i) const { return m_texts.at(i); }
    QComboBox* cmbAndOr(int i) const { return m_andOr.at(i); }
    QLineEdit* txtChange(int i) const { return m_change.at(i); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markChanged() { m_changed = true; }
    void followRows();
    // The replace tab's condition: its text alone on all attributes of all folders.
    void setReplaceCondition();
    void afterSearch(const std::shared_ptr<PhotoList>& result);

    SearchPhotoMod& m_module;
    JumpToHit m_jump;
    QString m_folder;
    bool m_changed = true;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_folderLabel = nullptr;
    std::array<QComboBox*, 3> m_properties{};
    std::array<QLineEdit*, 3> m_texts{};
    std::array<QComboBox*, 2> m_andOr{};
    std::array<QLineEdit*, 2> m_change{};
};

// The folder tree's search command: gives the module a new empty result list, shows the window modally on the
// folder (empty: all) and the album's photos, and answers the result list the tree keeps for F3 and Shift+F3.
std::shared_ptr<PhotoList> ShowSearchPhoto(QWidget* parent, const QString& folder, PhotoList* photos,
                                           SearchPhotoUI::JumpToHit jump);
// F3 (next) and Shift+F3 (previous) of the tree on the result list it kept: the hit, or nulls.
std::pair<PhotoPtr, PropertyPtr> SearchPhotoStep(PhotoList& result, bool next);
