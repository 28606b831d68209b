/*
 * Lays out and reads back the rows of the photo list's grid on a CellGridModel. ApplyColumns must
 * run first: it sets the column count, the headers and one format per column, and PhotoRowTexts
 * later reads those formats when it turns values into cell texts. FillFolderRows and then
 * FillPhotoRows append rows after the ones already there, and every photo-row writer goes through
 * writePhotoRow. Rows are found again only by their texts: the kind marker in the picture column,
 * the file name for photos, and the name plus m_childKeyPrefix for sub-folders.
 */
#include "photolist/PhotoListRows.h"

#include "album/FolderList.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "attributes/AttributeEditorRules.h"
#include "common/StringFunctions.h"

namespace {

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A block of whole rows of the grid.
CellBlock rowBlock(int row)
{
    return {-1, row, -1, row};
}

} // namespace

PhotoListNode PhotoListNodeOf(const FolderList& folder, const QString& text)
{
    PhotoListNode node;
    node.FullPath = folder.FullPath();
    node.Key = node.FullPath;
    node.Text = text;
    // Each child's full path becomes its tree key and child->key() its shown name; FillFolderRows
    // strips that name from the end of the first child's key to get the prefix.
    for (const FolderListPtr& child : folder)
        node.Children.append({child->FullPath(), child->key()});
    return node;
}

CellFormat AttributeCellFormat(const PhotoListColumn& column)
{
    CellFormat f;
    f.type = CellType::Edit;
    f.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const Property* item = column.item.get();
    // Without an item the column is a plain left-aligned edit cell: not locked, no limit, no
    // essential colour.
    if (!item)
        return f;
    const QString& kind = item->PropertyType();
    // A text takes its length, twice that for character type 3; 255 when that gives nothing.
    const int length = std::max(0, int(item->length()));
    // Example: length 20 gives 40 when DataType starts with "3" and 20 otherwise; a length of 0 or
    // below gives 0, which Text and the combo kinds turn into 255.
    const int textLimit = (item->DataType().startsWith(QLatin1Char('3')) ? 2 * length : length);
    if (kind == QLatin1String("Text")) {
        f.maxLength = textLimit > 0 ? textLimit : 255;
    } else if (kind == QLatin1String("ComboText") || kind == QLatin1String("ComboList")) {
        f.type = CellType::ComboBox;
        f.maxLength = textLimit > 0 ? textLimit : 255;
        f.comboItems = AttributeEditor::ComboChoices(item->SelectItems());
    } else if (kind == QLatin1String("CheckBox")) {
        f.type = CellType::CheckBox;
    } else if (kind == QLatin1String("Date")) {
        // A date takes the undoubled length and has no 255 fallback, so an item of length 0 gives
        // 0 here.
        f.maxLength = length;
    }
    // The essential colour applies to every kind, check boxes included.
    if (item->Essential())
        f.backColor = kEssentialColor;
    f.locked = item->Locked();
    return f;
}

bool TakesLines(const PhotoListColumn& column)
{
    return column.item && column.item->PropertyType() == QLatin1String("Text")
        && column.item->DataType().startsWith(QLatin1Char('3'));
}

QString CellTextOfValue(const CellFormat& format, const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    // Any other text, an empty or null value included, becomes "0".
    if (format.type == CellType::CheckBox)
        return text == QStringLiteral("する") ? QStringLiteral("1") : QStringLiteral("0");
    return text;
}

PhotoListRows::PhotoListRows(CellGridModel& cells, const PhotoListColumns& columns) : m_cells(cells), m_columns(columns)
{
}

void PhotoListRows::ApplyColumns(bool draftColumn)
{
    // Dropping every row first keeps old rows from being left under a new column layout; the
    // prefix goes with the sub-folder rows it described.
    m_cells.setMaxRows(0);
    m_childKeyPrefix.clear();
    const int last = m_columns.LastCol();
    m_cells.setMaxCols(last);
    m_formats.clear();
    const QStringList headers = m_columns.Headers();
    // Header i-1 goes to grid column i, because column 0 is the row header; a missing header
    // becomes "".
    for (int c = 1; c <= last; ++c)
        m_cells.setText(c, 0, headers.value(c - 1));
    // With no columns m_formats stays empty, so later lookups by column return a default
    // CellFormat.
    if (last == 0)
        return;
    // One slot more than LastCol, so formats are indexed by grid column directly; slot 0 is never
    // set.
    m_formats = QList<CellFormat>(last + 1);
    const auto setColumn = [this](int col, const CellFormat& format) {
        m_formats[col] = format;
        // Row -1 makes the block the whole column, so new rows take the format without it being
        // stored per row.
        m_cells.changeFormat({col, -1, col, -1}, [&format](CellFormat& f) { f = format; });
    };
    CellFormat picture;
    picture.type = CellType::Picture;
    picture.locked = true;
    setColumn(PhotoListColumns::kPictureCol, picture);
    CellFormat draft = picture;
    if (!draftColumn)
        draft.type = CellType::Edit;
    setColumn(PhotoListColumns::kDraftCol, draft);
    for (const PhotoListColumn& c : m_columns.columns()) {
        CellFormat f = AttributeCellFormat(c);
        if (c.hidden)
            f.locked = true;
        setColumn(c.col, f);
    }
}

void PhotoListRows::Clear()
{
    // Columns and formats stay; only the rows and the prefix go.
    m_cells.setMaxRows(0);
    m_childKeyPrefix.clear();
}

void PhotoListRows::FillFolderRows(const PhotoListNode& node)
{
    // No children: no rows are added and the prefix from the last fill is kept.
    if (node.Children.isEmpty())
        return;
    const PhotoListNode::Child& first = node.Children.first();
    m_childKeyPrefix =
        first.Key.endsWith(first.Text) ? first.Key.left(first.Key.size() - first.Text.size()) : first.Key;
    int row = m_cells.MaxRows();
    // Row 0 is the header, so with 2 rows and 3 children rows 3 to 5 are inserted and filled.
    m_cells.InsertRows(row + 1, int(node.Children.size()));
    for (const PhotoListNode::Child& child : node.Children) {
        ++row;
        m_cells.setText(PhotoListColumns::kPictureCol, row, kFolderRowKind);
        m_cells.setText(PhotoListColumns::kTitleCol, row, child.Text);
        // The lock covers every column of the sub-folder row.
        m_cells.changeFormat(rowBlock(row), [](CellFormat& f) { f.locked = true; });
    }
}

int PhotoListRows::FillPhotoRows(const PhotoList& photos, const QString& folderKey)
{
    QList<Photo*> shown;
    for (const PhotoPtr& p : photos) {
        if (p->FolderKey() == folderKey)
            shown << p.get();
    }
    if (shown.isEmpty())
        return 0;
    const bool redraw = m_cells.ReDraw();
    // Drawing is held off while many rows are written and then set back to what it was, not simply
    // turned on.
    m_cells.setReDraw(false);
    int row = m_cells.MaxRows();
    m_cells.InsertRows(row + 1, int(shown.size()));
    const PropertyList* photoTemplate = photos.PhotoPropertyList().get();
    for (Photo* p : std::as_const(shown))
        writePhotoRow(++row, *p, photoTemplate);
    m_cells.setReDraw(redraw);
    return int(shown.size());
}

int PhotoListRows::AppendPhoto(Photo& photo, const PropertyList* photoTemplate)
{
    const int row = m_cells.MaxRows() + 1;
    m_cells.InsertRows(row, 1);
    writePhotoRow(row, photo, photoTemplate);
    return row;
}

bool PhotoListRows::RemovePhotoRow(const QString& photoKey)
{
    const int row = FindPhotoRow(photoKey);
    // 0 means not found, since photo rows start at 1.
    if (row == 0)
        return false;
    m_cells.DeleteRows(row, 1);
    return true;
}

void PhotoListRows::PutPhotoRow(int row, Photo& photo, const PropertyList* photoTemplate)
{
    // A row outside 1..RowCount is ignored without a message.
    if (row >= 1 && row <= RowCount())
        writePhotoRow(row, photo, photoTemplate);
}

bool PhotoListRows::RewritePhotoRow(Photo& photo, const PropertyList* photoTemplate)
{
    const int row = FindPhotoRow(photo.key());
    if (row == 0)
        return false;
    writePhotoRow(row, photo, photoTemplate);
    return true;
}

void PhotoListRows::writePhotoRow(int row, Photo& photo, const PropertyList* photoTemplate)
{
    const QStringList texts = PhotoRowTexts(photo, photoTemplate);
    m_cells.setRowTexts(row, 1, texts);
    for (const PhotoListColumn& c : m_columns.columns()) {
        // texts[0] holds column 1, so a column's text is at col - 1.
        const QString& text = texts[c.col - 1];
        const bool lines = TakesLines(c) && hasLineBreak(text);
        // The multi-line flag is changed only when it differs from the cell's current one.
        if (lines != m_cells.format(c.col, row).multiLine)
            m_cells.setMultiLine(c.col, row, lines);
    }
}

QStringList PhotoListRows::PhotoRowTexts(Photo& photo, const PropertyList* photoTemplate) const
{
    const QList<PhotoListColumn>& columns = m_columns.columns();
    QStringList texts;
    texts.reserve(2 + columns.size());
    // Column 1 gets the kind marker and column 2 (the drawing mark) no text.
    texts << kPhotoRowKind << QString();
    if (columns.isEmpty())
        return texts;

    // The photo's own item of each key that has a column: the first of that key, found in one pass.
    QList<const Property*> own(columns.size(), nullptr);
    PropertyListPtr list = photo.propertyList();
    // A photo without a list gets a new empty one attached, so items cloned from the template
    // below stay with the photo.
    if (!list) {
        list = std::make_shared<PropertyList>();
        photo.setPropertyList(list);
    }
    for (const PropertyPtr& p : *list) {
        const int col = m_columns.ColumnOfKey(p->key());
        // Slot 0 is kTitleCol; keys without a column give 0 or below and are passed over, and a
        // key seen again does not replace the first item found.
        if (col > 0 && !own[col - PhotoListColumns::kTitleCol])
            own[col - PhotoListColumns::kTitleCol] = p.get();
    }
    for (const PhotoListColumn& c : columns) {
        // The slot comes from the column's key, so it agrees with the slots filled in the loop
        // above.
        const int slot = m_columns.ColumnOfKey(c.key) - PhotoListColumns::kTitleCol;
        const Property* item = own[slot];
        if (!item && photoTemplate) {
            // A photo made before the item was added to the template gets the item now and keeps it.
            if (const PropertyPtr model = photoTemplate->Item(c.key)) {
                const PropertyPtr clone = model->Clone();
                list->Add(clone);
                own[slot] = item = clone.get();
            }
        }
        // No item and no template item leave the cell empty.
        texts << (item ? CellTextOfValue(m_formats.value(c.col), item->value()) : QString());
    }
    return texts;
}

QString PhotoListRows::PhotoKey(int row) const
{
    const int col = m_columns.FileNameCol();
    // 0 means the map has no file-name column, so no row has a key.
    if (col == 0 || !IsPhotoRow(row))
        return {};
    // The key is the file name without its extension.
    return StripExtension(m_cells.text(col, row));
}

int PhotoListRows::FindPhotoRow(const QString& photoKey) const
{
    // PhotoKey gives "" for every non-photo row, so without this check an empty key would match
    // the first sub-folder row.
    if (photoKey.isEmpty())
        return 0;
    // A linear scan from the top; the first match wins.
    for (int row = 1; row <= RowCount(); ++row) {
        if (PhotoKey(row) == photoKey)
            return row;
    }
    return 0;
}

QString PhotoListRows::FolderRowKey(int row) const
{
    if (!IsFolderRow(row))
        return {};
    // Example: prefix "C:/A/B/" and name "Sub" give "C:/A/B/Sub".
    return m_childKeyPrefix + m_cells.text(PhotoListColumns::kTitleCol, row);
}
