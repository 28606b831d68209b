#pragma once
// The template item editor "項目編集": the template list, the album and photo items of the chosen template in two
// grids, the user templates it adds, updates and deletes, and the choice the caller applies (the template name and
// the two grids). Its rules are PropertyEditRules; the window shows them.
#include "attributes/PropertyEditRules.h"

#include <QDialog>

#include <functional>
#include <memory>

class Album;
class CellGrid;
class QAbstractItemModel;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class PropertyEdit : public QDialog {
    Q_OBJECT
public:
    explicit PropertyEdit(QWidget* parent = nullptr);
    ~PropertyEdit() override;

    void setAlbum(Album* album) { m_rules->setAlbum(album); }
    void setNewAlbum(bool on) { m_rules->setNewAlbum(on); }
    QString TemplateFileName() const { return m_rules->TemplateFileName(); }
    bool IsChange() const { return m_rules->IsChange(); }
    void ClearSpreadAll();
    // The item grids the caller reads after the window was hidden.
    CellGrid* albumSpread() const { return m_albumGrid; }
    CellGrid* photoSpread() const { return m_photoGrid; }
    PropertyEditRules& rules() { return *m_rules; }

    // Controls.
    QListWidget* LstTemplate() const { return m_list; }
    QLineEdit* TxtTemplate() const { return m_name; }
    QPushButton* CmdRead() const { return m_read; }
    QPushButton* CmdClose() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    // The close box and Esc: the question when items changed; new-album mode then chooses nothing.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows what the rules hold.
    void refresh();
    void run(void (PropertyEditRules::*command)());

    CellGrid* m_albumGrid = nullptr;
    CellGrid* m_photoGrid = nullptr;
    std::unique_ptr<PropertyEditRules> m_rules;
    QListWidget* m_list = nullptr;
    QCheckBox* m_edit = nullptr;
    QGroupBox* m_frame = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_close = nullptr;
    bool m_refreshing = false;
};

// What the template item editor answers its caller.
struct TemplateEditorChoice {
    QString templateName; // empty: nothing to apply
    bool templatesChanged = false;
};
// The menu's "項目編集...": the editor on the open album, modal. With a chosen template, `apply` receives the name
// and the two item grids before the window goes (the caller applies them to the album).
using TemplateItemsApply =
    std::function<void(const QString& templateName, QAbstractItemModel& albumItems, QAbstractItemModel& photoItems)>;
TemplateEditorChoice ShowPropertyEdit(QWidget* parent, Album* album, const TemplateItemsApply& apply);
// A new general album: the editor in new-album mode; the chosen template name, or empty for the environment's.
QString ChooseNewAlbumTemplate(QWidget* parent, Album* album);
