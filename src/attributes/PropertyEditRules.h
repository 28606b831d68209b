#pragma once
// The rules of the template item editor "項目編集" (the window PropertyEdit): the template list, the album items and
// photo items of the chosen template (or of the album itself) in two grids of 14 columns, the check of the items,
// and the user templates it adds, updates and deletes. The window shows what this holds and passes clicks and
// typing on; no widget here.
//
// Grid columns (both grids, from 1): 1 Caption, 2 Description, 3 Key, 4 ExportXML, 5 Visible, 6 PropertyType,
// 7 SelectItems, 8 Value, 9 Locked, 10 Essential, 11 Length, 12 DataType, 13 Sample, 14 AllowCustomize.
//
// Templates: the installation's template folder is read-only; the templates users make lie in the per-user folder
// of AlbumTemplate::UserTemplateFolder and are listed after the installation's. "DefaultTemplate" is never listed;
// it gives the starting items of a new template and which captions may be edited. Two programs of the user change
// user templates at the same time: each change is made holding the template file's lock, as the folder stands then.
#include "attributes/CellGridModel.h"
#include "platform/UserFile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Album;

// The user template file: Shift_JIS, CR LF, TAB indentation, the two item lists.
namespace UserTemplateFile {
// The attribute names of columns 1 to 14.
const QStringList& ColumnAttributes();
// The bytes of the file for the rows with a caption of both grids (keys must be filled: FillMissingKeys).
QByteArray Bytes(const CellGridModel& albumGrid, const CellGridModel& photoGrid);
// A row with a caption and no key gets its caption as key, in the grid.
void FillMissingKeys(CellGridModel& grid);
} // namespace UserTemplateFile

class PropertyEditRules {
public:
    // The items' own name for the album itself.
    static inline const QString kOwnAttributes = QStringLiteral("自アルバムの属性");
    static inline const QString kDefaultTemplate = QStringLiteral("DefaultTemplate");

    // The two item grids (the window's, or a test's), given 14 columns.
    PropertyEditRules(CellGridModel& albumGrid, CellGridModel& photoGrid);

    // ---- Set-up
    // The album: its template folder, template name and attribute lists.
    void setAlbum(Album* album);
    // The installation's template folder (normally the album's).
    void setTemplateFolder(const QString& folder) { m_folder = folder; }
    void setNewAlbum(bool on) { m_newAlbum = on; }
    bool NewAlbum() const { return m_newAlbum; }

    // ---- State the window shows
    CellGridModel& albumSpread() { return m_album; }
    CellGridModel& photoSpread() { return m_photo; }
    const QStringList& templateList() const { return m_list; }
    const QString& nameText() const { return m_name; }
    int selectedEntry() const { return m_selected; }
    bool editing() const { return m_editing; }
    bool dirty() const { return m_dirty; }
    bool userTemplate() const { return m_userTemplate; }
    // Which of "新規", "追加", "更新", "削除" are shown.
    bool newShown() const { return m_buttons == Buttons::New; }
    bool addShown() const { return m_buttons == Buttons::Add; }
    bool updateShown() const { return m_buttons == Buttons::UpdateDelete; }
    // The reflect button: hidden outside new-album mode when the album has no attribute list.
    bool reflectShown() const;
    // The chosen template: empty while nothing is to be applied.
    const QString& TemplateFileName() const { return m_chosen; }
    // A template file was added, updated or deleted.
    bool IsChange() const { return m_isChange; }

    // ---- What the user does
    // The window is shown: the list, the default template's editing rule, the editing switch, the first entry.
    void Activate();
    // The check box "テンプレートを編集する".
    void setEditing(bool on);
    // A click on a list entry (by its position).
    void chooseEntry(int index);
    // The name box changed.
    void setNameText(const QString& text);
    // Typing in a grid row.
    void gridChanged(bool photoGrid, int row);
    void cmdNew();
    void cmdAdd();
    void cmdUpdate();
    void cmdDelete();
    void cmdClear();
    // "自アルバムに反映" / "読込み": true when the window is to be hidden for the caller.
    bool cmdRead();
    // "閉じる": true when the window may be hidden.
    bool cmdClose();
    // The close box: true when the window may close (new-album mode then chooses nothing).
    bool closeBox();

    // ---- Rules
    bool CheckItemGrids();
    // The default template's (caption, AllowCustomize) pairs.
    const QList<QPair<QString, QString>>& defaultCustomize(bool photoGrid) const
    {
        return photoGrid ? m_photoDefaults : m_albumDefaults;
    }
    // Column 14 of a row: its own text when the list is empty, else "True" or "False" by the first pair of the
    // caption, "True" for a caption the list lacks.
    static QString AllowCustomize(const QList<QPair<QString, QString>>& defaults, const QString& caption,
                                  const QString& own);
    // The first free name of "新しいテンプレート", "新しいテンプレート1", ...
    QString NewTemplateName() const;
    // Loads a template file into both grids (false after the read message, grids emptied).
    bool LoadTemplateFile(const QString& path);
    // The file of a template name: the per-user file when there is one, else the installation's.
    QString TemplatePath(const QString& name) const;
    // Whether a template of that name exists, in either folder.
    bool TemplateExists(const QString& name) const;
    // The folder user templates are written to.
    QString UserFolder() const;

private:
    enum class Buttons { New, Add, UpdateDelete };
    void fillTemplateList();
    void readDefaultCustomize();
    bool loadPropertyList(const class XmlNode& list, bool photoGrid);
    bool loadAlbumAttributes();
    bool loadDefaultTemplate();
    void appendEmptyRow(CellGridModel& grid, bool preset);
    void applyEditing();
    void clearGrids();
    bool checkItemGrid(const CellGridModel& grid);
    bool askDiscard(const QString& text);
    bool checkTemplateName(const QString& name);
    // Writes the user template `name` from the grids: a new one (`adding`) only where the user folder has none of
    // that name, an update only over the file as this editor read it (another program may have added, changed or
    // deleted it since: a change is asked about, naming it; a deletion refuses the update).
    bool writeTemplateFile(const QString& name, const QString& failureText, bool adding);
    void afterFileChange();

    CellGridModel& m_album;
    CellGridModel& m_photo;
    Album* m_albumObject = nullptr;
    QString m_folder;
    bool m_newAlbum = false;
    bool m_editing = true;
    bool m_dirty = false;
    bool m_userTemplate = false;
    // What the last template read was read from, and what stood there (for a user template: what an update writes
    // over).
    QString m_seenPath;
    platform::UserFileSeen m_seen;
    bool m_isChange = false;
    QString m_chosen;
    QString m_name;
    int m_selected = -1;
    QStringList m_list;
    Buttons m_buttons = Buttons::New;
    QList<QPair<QString, QString>> m_albumDefaults;
    QList<QPair<QString, QString>> m_photoDefaults;
};
