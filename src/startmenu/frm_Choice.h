#pragma once
// The standards catalogue window "新規作成　適用要領・基準選択": categories, sections and items of "ModeList.xml";
// "設　定" chooses the selected item's standard and asks for the new album's place.
#include "common/XmlDocument.h"
#include "startmenu/NewAlbumLocation.h"
#include "startmenu/StandardsCatalogue.h"

#include <QDialog>

#include <optional>
#include <utility>

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

class frm_Choice : public QDialog {
    Q_OBJECT
public:
    // `modeListRoot` is the loaded catalogue; the other values are those ChooseStandard needs.
    frm_Choice(const XmlNode& modeListRoot, const QStringList& standardList, const QString& commandLine,
               bool isGeneralAlbum, const QString& editionCode, QWidget* parent = nullptr);

    // The standard chosen and its new album's place, once "設　定" was accepted (gblnChoice).
    const std::optional<std::pair<StandardChoice, NewAlbumPathChoice>>& choice() const { return m_choice; }

    // Shows the catalogue modally, centred on `parent`'s screen; the choice, or nothing when closed.
    static std::optional<std::pair<StandardChoice, NewAlbumPathChoice>>
    run(const XmlNode& modeListRoot, const QStringList& standardList, const QString& commandLine,
        bool isGeneralAlbum, const QString& editionCode, QWidget* parent = nullptr);

    QListWidget* lst_Category = nullptr;
    QListWidget* lst_Section = nullptr;
    QListWidget* lst_Item = nullptr;
    QPushButton* cmd_Set = nullptr;
    QPushButton* cmd_Close = nullptr;
    QStatusBar* sb_Status = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The lists as wide as the longest name of the whole catalogue at each level.
    void sizeListsToCatalogue();
    void categorySelected();
    void sectionSelected();
    void setItems(const QList<CatalogueItem>& items);
    void choose();

    XmlNode m_root;
    QStringList m_standardList;
    QString m_commandLine;
    bool m_isGeneralAlbum;
    QString m_editionCode;
    QStringList m_itemFiles;   // the definition file of each listed item, at the same index
    QStringList m_subSections; // the sub-section names of the selected section
    std::optional<std::pair<StandardChoice, NewAlbumPathChoice>> m_choice;
};
