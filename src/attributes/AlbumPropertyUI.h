#pragma once
// The album information window ("アルバム情報入力"; "プロパティ" for other editions): a copy of the album's attributes
// in the attribute list with its help strip and input history, the imports of construction records and the fill
// from the estimation programs; "OK" writes the copy back and saves the album settings file at once, "ｷｬﾝｾﾙ" leaves
// the album as it was. Its rules are AlbumPropertyRules.
#include "album/PropertyList.h"
#include "common/XmlDocument.h"

#include <QDialog>

#include <functional>
#include <optional>

class Album;
class PropertyListPanel;
class QLabel;
class QToolBar;
class Sample;

// The estimation link: asks the first (0) or second (1) estimation program for the data of that XML type; the
// answer's root element, or nothing (the link reported its own failure, or the user chose nothing).
using EstimateLink = std::function<std::optional<XmlNode>(int program, const QString& xmlType)>;

class AlbumPropertyUI : public QDialog {
    Q_OBJECT
public:
    // `edition`: the environment's "Edition" ("工事", "設計", "一般"). Without a link the estimation buttons stay hidden.
    AlbumPropertyUI(const QString& edition, EstimateLink link, QWidget* parent = nullptr);

    // The attribute to highlight and focus; set before the list.
    QString activeAttr;
    // The album whose attributes are edited and whose settings file "OK" writes at `albumFilePath`.
    void setAlbum(Album* album, const QString& albumFilePath);
    // The edited copy.
    PropertyList& copy() const { return *m_copy; }

    // Toolbar commands and buttons.
    void OpenCorinsFile();
    void OpenTecrisFile();
    void ReadEstimate(int program);
    void cmdOK_Click();
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* toolButton(const QString& key) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void importFile(const QString& kind, const QString& title, const QString& filter);
    void showCopy();

    QString m_edition;
    EstimateLink m_link;
    Album* m_album = nullptr;
    QString m_albumFilePath;
    PropertyListPtr m_copy;
    QToolBar* m_toolbar = nullptr;
    PropertyListPanel* m_panel = nullptr;
    Sample* m_sample = nullptr;
    QLabel* m_essentialNote = nullptr;
};

// "FilePropEdit": the window on the open album, modal, with `activeAttr` focused. True when "OK" saved.
bool ShowAlbumProperty(QWidget* parent, Album& album, const QString& albumFilePath, const QString& edition,
                       const QString& activeAttr, EstimateLink link = {});
