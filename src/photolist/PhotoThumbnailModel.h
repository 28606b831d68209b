#pragma once
// The items of the photo list's thumbnail view: the sub-folders of the folder shown, then its photos captioned with
// their titles. Each item has its key (a sub-folder's tree key, a photo's key) and its kind ("Folder" or "Photo",
// the small icon of the item); the pictures come from the pane (a photo's thumbnail as it is loaded, the folder
// picture for sub-folders). A photo's caption may be edited; the model reports the new text and the pane decides
// what the caption becomes.
#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class PhotoThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        KeyRole = Qt::UserRole + 1, // the item's key
        KindRole,                   // "Folder" or "Photo"
    };

    explicit PhotoThumbnailModel(QObject* parent = nullptr);

    // The size of the pictures (the view's icon size).
    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);
    // The picture of a photo item, asked for when the item is drawn (null: not there yet).
    void setPhotoPicture(std::function<QPixmap(const QString& photoKey)> picture)
    {
        m_photoPicture = std::move(picture);
    }
    // Why the picture of a photo item cannot be shown ("" when it can or is not there), told with the item's tip.
    void setPhotoProblem(std::function<QString(const QString& photoKey)> problem)
    {
        m_photoProblem = std::move(problem);
    }
    // The picture of a photo changed (it has been loaded).
    void pictureChanged(const QString& photoKey);

    void clear();
    void addFolder(const QString& key, const QString& text);
    void addPhoto(const QString& key, const QString& text);
    // Removes the item of that key; false when there is none.
    bool removeItem(const QString& key);
    // The row of the item of that key (the first when several have it); -1 when none. Answered from an index of the
    // keys, so that filling a view of many photos does not search the items for each.
    int rowOf(const QString& key) const;
    QString key(int row) const;
    bool isPhoto(int row) const;
    QString text(int row) const;
    void setText(const QString& key, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Photo captions are editable, sub-folder captions are not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited caption: reports captionEdited and leaves the caption to the pane.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The user ended a caption edit of a photo item with `text`.
    void captionEdited(const QString& photoKey, const QString& text);

private:
    struct Item {
        QString key;
        QString text;
        bool photo = false;
    };
    void append(const Item& item);
    QPixmap blank() const;

    QList<Item> m_items;
    // The first row of each key, kept while items are appended and made again after a removal.
    mutable QHash<QString, int> m_rowOfKey;
    mutable bool m_rowsIndexed = true;
    QSize m_iconSize{128, 128};
    std::function<QPixmap(const QString&)> m_photoPicture;
    std::function<QString(const QString&)> m_photoProblem;
    QPixmap m_folderPicture;
    mutable QPixmap m_blank;
};
