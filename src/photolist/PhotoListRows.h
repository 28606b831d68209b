#pragma once
// The rows of the photo list's attribute grid over the grid's cells: first one row per sub-folder of the folder
// shown, in tree order, then one row per photo of that folder in PhotoList order. Column 1 tells the kinds apart
// ("Folder" or "Photo"); a photo row is known by the file name in the hidden 写真ファイル名 column. Every column has
// one format shared by its rows, so a row holds its texts only; sub-folder rows are locked whole. The pictures of
// columns 1 and 2 are drawn on demand by the pane (CellGridModel::setPictureSource), never stored per row.
//
// No widget here: the pane fills its grid's cells through this class, tests fill a CellGridModel of their own.
#include "attributes/CellGridModel.h"
#include "photolist/PhotoListColumns.h"

#include <QList>
#include <QString>

#include <optional>

class FolderList;
class Photo;
class PhotoList;

// Marker values of column 1.
inline const QString kFolderRowKind = QStringLiteral("Folder");
inline const QString kPhotoRowKind = QStringLiteral("Photo");

// What the pane shows of a node of the folder tree: its folder key (compared with the photos' FolderKey), its tree
// key and name, and its sub-folders with their tree keys and names, in tree order.
struct PhotoListNode {
    struct Child {
        QString Key;
        QString Text;
    };
    QString FullPath;
    QString Key;
    QString Text;
    QList<Child> Children;
};

// The node of an album folder: its full path as folder key and tree key, and its children likewise.
PhotoListNode PhotoListNodeOf(const FolderList& folder, const QString& text);

// The format of an attribute column's cells, by its item's PropertyType: "Text" an edit cell taking the item's
// length (twice that for character type 3, 255 when that gives 0); "ComboText" and "ComboList" an editable combo box
// of the item's SelectItems with the same length; "CheckBox" a check box; "Date" an edit cell of the item's length;
// any other kind a plain edit cell. Essential items are light yellow, locked items locked; the file-name column is
// always locked (ApplyColumns).
CellFormat AttributeCellFormat(const PhotoListColumn& column);
// Light yellow: the cells of essential items.
inline const QColor kEssentialColor = QColor(255, 255, 128);
// Whether the column's cells may hold several lines: "Text" items of character type 3. Such a cell shows its lines
// when its text holds a line break and takes line breaks while it is edited.
bool TakesLines(const PhotoListColumn& column);
// The text a cell of that format holds for a value: a check box "1" for "する" and "0" otherwise; other cells the
// value as text ("" for an empty or null value).
QString CellTextOfValue(const CellFormat& format, const QVariant& value);

class PhotoListRows {
public:
    // Works on `cells` by the columns of `columns`; both outlive it.
    PhotoListRows(CellGridModel& cells, const PhotoListColumns& columns);

    // Gives the cells the columns of the map: headers, column count and the format of every column (the rows are
    // emptied). `draftColumn`: column 2 shows the drawing mark (the template has drawing items).
    void ApplyColumns(bool draftColumn);
    // Empties the grid (no rows).
    void Clear();

    // One row per child of the node, locked, with "Folder" in column 1 and the name in column 3. Sets
    // ChildKeyPrefix to the first child's key without its name.
    void FillFolderRows(const PhotoListNode& node);
    // One row per photo of `photos` in list order whose FolderKey is `folderKey`, after the rows there are; the
    // number of rows added. Photos lacking an item of the template get a clone of it (see PhotoRowTexts).
    int FillPhotoRows(const PhotoList& photos, const QString& folderKey);
    // Appends the row of one photo; its row number.
    int AppendPhoto(Photo& photo, const PropertyList* photoTemplate);
    // Deletes the first photo row of that key; false when there is none.
    bool RemovePhotoRow(const QString& photoKey);
    // Writes the photo's values into row `row` (after the rows were re-ordered).
    void PutPhotoRow(int row, Photo& photo, const PropertyList* photoTemplate);
    // Writes the photo's values into its row again (after a value changed outside the grid); false when the photo
    // has no row.
    bool RewritePhotoRow(Photo& photo, const PropertyList* photoTemplate);

    // The texts of a photo's row, columns 1 to LastCol: "Photo", "", then the value of each attribute column. An
    // attribute the photo's own list lacks is cloned from `photoTemplate` and added to the photo's list first.
    QStringList PhotoRowTexts(Photo& photo, const PropertyList* photoTemplate) const;

    int RowCount() const { return m_cells.MaxRows(); }
    // The kind of a row: "Folder", "Photo" or "".
    QString RowKind(int row) const { return m_cells.text(PhotoListColumns::kPictureCol, row); }
    bool IsPhotoRow(int row) const { return RowKind(row) == kPhotoRowKind; }
    bool IsFolderRow(int row) const { return RowKind(row) == kFolderRowKind; }
    // The key of a photo row (its file name up to the last "."); "" for other rows.
    QString PhotoKey(int row) const;
    // The first photo row of that key; 0 when none.
    int FindPhotoRow(const QString& photoKey) const;
    // The sub-folder rows' tree-key prefix: the current node's children's keys without their names.
    const QString& ChildKeyPrefix() const { return m_childKeyPrefix; }
    // The tree key of a sub-folder row: ChildKeyPrefix followed by the name in column 3; "" for other rows.
    QString FolderRowKey(int row) const;

private:
    void writePhotoRow(int row, Photo& photo, const PropertyList* photoTemplate);

    CellGridModel& m_cells;
    const PhotoListColumns& m_columns;
    QString m_childKeyPrefix;
    QList<CellFormat> m_formats; // of every column, by grid column
};
