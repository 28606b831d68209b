/*
 * Build clears the map and fills it in one pass: the title column first (from the template's item,
 * or a bare column keyed and captioned by the title key), then each visible item numbered by its
 * position from column 3 on. A second pass records each key's first column and the first hidden
 * column. column, columnByHeader and Headers only read the list, so they give nothing until Build
 * has run.
 */
#include "photolist/PhotoListColumns.h"

#include "album/Photo.h"

const QString PhotoListColumns::kPictureHeader = QStringLiteral("  ");
const QString PhotoListColumns::kDraftHeader = QStringLiteral("付");

namespace {

PhotoListColumn columnOf(int col, const Property& item)
{
    PhotoListColumn c;
    c.col = col;
    c.key = item.key();
    c.caption = item.Caption();
    // Only items keyed 写真ファイル名 are hidden; if two such items are visible, FileNameCol keeps the
    // first.
    c.hidden = item.key() == kPhotoFileNameKey;
    c.info = {item.Description(), item.DataType(), item.length(), item.Sample()};
    c.item = item.Clone();
    return c;
}

} // namespace

void PhotoListColumns::Clear()
{
    m_columns.clear();
    m_colOfKey.clear();
    m_fileNameCol = 0;
}

void PhotoListColumns::Build(const PropertyList& photoPropertyList)
{
    Clear();
    if (const PropertyPtr title = photoPropertyList.Item(kPhotoTitleKey)) {
        m_columns << columnOf(kTitleCol, *title);
    } else {
        // A template without a title still gets the title column: its cells stay empty.
        PhotoListColumn c;
        c.col = kTitleCol;
        c.key = kPhotoTitleKey;
        c.caption = kPhotoTitleKey;
        m_columns << c;
    }
    bool titleSeen = false;
    for (const PropertyPtr& item : photoPropertyList) {
        if (!titleSeen && item->key() == kPhotoTitleKey) {
            // The template's title stands in column 3; a second item of that key is an ordinary column.
            titleSeen = true;
            continue;
        }
        if (!item->Visible())
            continue;
        // Numbered by position: with the title already in the list, the first visible item gets 3
        // + 1 = 4, the next 5.
        m_columns << columnOf(kTitleCol + int(m_columns.size()), *item);
    }
    for (const PhotoListColumn& c : std::as_const(m_columns)) {
        if (!m_colOfKey.contains(c.key))
            m_colOfKey.insert(c.key, c.col);
        if (c.hidden && m_fileNameCol == 0)
            m_fileNameCol = c.col;
    }
}

const PhotoListColumn* PhotoListColumns::column(int col) const
{
    const int i = col - kTitleCol;
    // Column 3 is index 0; columns 1 and 2 give a negative index, and a column past the last gives
    // one past the end, both nullptr.
    return i >= 0 && i < m_columns.size() ? &m_columns[i] : nullptr;
}

const PhotoListColumn* PhotoListColumns::columnByHeader(const QString& header) const
{
    for (const PhotoListColumn& c : m_columns) {
        if (c.caption == header)
            return &c;
    }
    return nullptr;
}

QStringList PhotoListColumns::Headers() const
{
    // An empty map gives no headers at all, not even the two fixed ones.
    if (m_columns.isEmpty())
        return {};
    QStringList headers = {kPictureHeader, kDraftHeader};
    for (const PhotoListColumn& c : m_columns)
        headers << c.caption;
    return headers;
}
