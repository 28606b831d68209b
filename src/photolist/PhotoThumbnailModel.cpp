/*
 * A flat list model of sub-folder and photo items for the thumbnail view; the model keeps only
 * keys, captions and kinds, and asks the pane for photo pictures and problems through callbacks
 * each time an item is drawn. A key-to-row hash is filled as items are appended and rebuilt by
 * rowOf after a removal; both are mutable so that the const rowOf can rebuild them. A caption edit
 * changes nothing here: setData emits captionEdited and the caption changes only when the pane
 * calls setText.
 */
#include "photolist/PhotoThumbnailModel.h"

#include "attributes/GridPictures.h"
#include "photolist/PhotoListRows.h"

PhotoThumbnailModel::PhotoThumbnailModel(QObject* parent) : QAbstractListModel(parent)
{
    // Loads the folder picture at the default size; with no items yet no signal is sent.
    setIconSize(m_iconSize);
}

void PhotoThumbnailModel::setIconSize(const QSize& size)
{
    m_iconSize = size;
    m_folderPicture = LoadGridPicture(GridPicture::Folder, size);
    // The blank is dropped so it is made again at the new size when next used.
    m_blank = QPixmap();
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::DecorationRole});
}

QPixmap PhotoThumbnailModel::blank() const
{
    // A photo whose thumbnail has not come yet takes the room of one, so the items do not move when it comes.
    if (m_blank.isNull()) {
        m_blank = QPixmap(m_iconSize);
        m_blank.fill(Qt::transparent);
    }
    return m_blank;
}

void PhotoThumbnailModel::pictureChanged(const QString& photoKey)
{
    const int row = rowOf(photoKey);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

void PhotoThumbnailModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    m_rowOfKey.clear();
    // An empty list has a complete index.
    m_rowsIndexed = true;
    endResetModel();
}

void PhotoThumbnailModel::append(const Item& item)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(item);
    // While the index is valid only the first row of a key is recorded; while it is not, rowOf
    // rebuilds it from every item.
    if (m_rowsIndexed && !m_rowOfKey.contains(item.key))
        m_rowOfKey.insert(item.key, row);
    endInsertRows();
}

void PhotoThumbnailModel::addFolder(const QString& key, const QString& text)
{
    append({key, text, false});
}

void PhotoThumbnailModel::addPhoto(const QString& key, const QString& text)
{
    append({key, text, true});
}

bool PhotoThumbnailModel::removeItem(const QString& key)
{
    const int row = rowOf(key);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    // The rows after it moved up: the index is made again when next asked.
    m_rowOfKey.clear();
    m_rowsIndexed = false;
    endRemoveRows();
    return true;
}

int PhotoThumbnailModel::rowOf(const QString& key) const
{
    if (!m_rowsIndexed) {
        for (int i = int(m_items.size()) - 1; i >= 0; --i)
            m_rowOfKey.insert(m_items[i].key, i); // from the end: the first row of a key is kept
        m_rowsIndexed = true;
    }
    // -1 when no item has the key.
    return m_rowOfKey.value(key, -1);
}

QString PhotoThumbnailModel::key(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items[row].key : QString();
}

bool PhotoThumbnailModel::isPhoto(int row) const
{
    return row >= 0 && row < m_items.size() && m_items[row].photo;
}

QString PhotoThumbnailModel::text(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items[row].text : QString();
}

void PhotoThumbnailModel::setText(const QString& key, const QString& text)
{
    const int row = rowOf(key);
    if (row < 0)
        return;
    m_items[row].text = text;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::EditRole});
}

int PhotoThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PhotoThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return item.text;
    case Qt::DecorationRole: {
        if (!item.photo)
            return m_folderPicture;
        // Without a callback, or before the picture has loaded, the item gets the transparent
        // blank.
        QPixmap picture = m_photoPicture ? m_photoPicture(item.key) : QPixmap();
        if (picture.isNull())
            return blank();
        if (picture.width() > m_iconSize.width() || picture.height() > m_iconSize.height())
            picture = picture.scaled(m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }
    case Qt::ToolTipRole: {
        const QString problem = item.photo && m_photoProblem ? m_photoProblem(item.key) : QString();
        // A problem is shown on a second line of the tip; sub-folders never ask for one.
        return problem.isEmpty() ? item.text : item.text + QLatin1Char('\n') + problem;
    }
    case KeyRole: return item.key;
    case KindRole: return item.photo ? kPhotoRowKind : kFolderRowKind;
    default: return {};
    }
}

Qt::ItemFlags PhotoThumbnailModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_items[index.row()].photo)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PhotoThumbnailModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_items[index.row()].photo)
        return false;
    // The text stays as it was; true only says the edit was taken, and the pane sets the caption
    // by calling setText.
    emit captionEdited(m_items[index.row()].key, value.toString());
    return true;
}
