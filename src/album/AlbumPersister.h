#pragma once
// The contract of every kind of album storage (the album settings file with its database, the delivery data,
// the delivery listing). The album calls a persister and never touches the storage itself. The connection string
// names the storage and must be set before any other call. This base class has no behaviour: its members return
// false, an empty string or nothing; each storage overrides what it supports.
#include <QString>
#include <QtGlobal>

class Album;

class AlbumPersister {
public:
    virtual ~AlbumPersister() = default;

    // Fills `album` (fresh, empty lists; the album is loading) from the storage; shows its own message on failure.
    virtual bool openAlbum(Album& album)
    {
        Q_UNUSED(album);
        return false;
    }
    // Writes the whole album to the storage.
    virtual bool saveAlbum(Album& album)
    {
        Q_UNUSED(album);
        return false;
    }
    // The storage location set last.
    virtual QString getConnectionString() const { return QString(); }
    virtual void setConnectionString(const QString& connection) { Q_UNUSED(connection); }
    // Scope hints for writers: the whole album rather than a selection; only the photos marked for delivery.
    virtual void setIsAllAlbum(bool all) { Q_UNUSED(all); }
    virtual void setIsCheckXML(bool checkOnly) { Q_UNUSED(checkOnly); }
    // First save of a newly created album.
    virtual bool InitSave(Album& album)
    {
        Q_UNUSED(album);
        return false;
    }
    // Silent save without questions; `saveType` is 1 while the album is being opened, else 0.
    virtual bool SavePro(Album& album, qint16 saveType)
    {
        Q_UNUSED(album);
        Q_UNUSED(saveType);
        return false;
    }
};
