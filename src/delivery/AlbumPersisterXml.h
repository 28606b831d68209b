#pragma once
// The delivery persister: the album storage whose save writes the electronic-delivery data of an album instead
// of the album itself. The export dialog sets it up with the export's state, its options and the status-bar sink,
// and hands it to Album::saveAlbum. The save reduces the album's template name to its base standard, reads the
// output settings, runs the standard's PHOTO.XML writer, and then, for a standard with a works settings file,
// writes the index and transmittal files of every disk.
#include "album/AlbumPersister.h"
#include "delivery/DeliveryOptions.h"

#include <QString>

class DeliveryExportState;
class DeliveryIndexWriters;
struct DeliverySettings;

// The first line of the message that names the index and transmittal files an export could not write.
inline const QString kIndexFailureText = QStringLiteral("次の管理ファイルを作成できませんでした。");

class AlbumPersisterXml : public AlbumPersister {
public:
    // `state` lives for the export and outlives the persister; `indexWriters` may be nullptr (no index files).
    AlbumPersisterXml(DeliveryExportState& state, DeliveryWriterOptions options, DeliveryStatusCallback status,
                      DeliveryIndexWriters* indexWriters = nullptr);

    // The whole album rather than the selected photos.
    void setIsAllAlbum(bool all) override { m_isAllAlbum = all; }
    bool IsAllAlbum() const { return m_isAllAlbum; }
    // Kept for the dialog; no writer reads it.
    void setIsCheckXML(bool checkOnly) override { m_isCheckXML = checkOnly; }
    bool IsCheckXML() const { return m_isCheckXML; }

    // The output folder with a trailing separator (DeliveryTargetFolder of the state).
    QString getConnectionString() const override;
    void setConnectionString(const QString& connection) override;

    // Never used to open an album: false.
    bool openAlbum(Album& album) override;
    // Writes the delivery data. False after the writers' messages (also when an index or transmittal file could
    // not be written); false without a message of its own when the album's standard has no writer.
    bool saveAlbum(Album& album) override;
    bool InitSave(Album& album) override;
    bool SavePro(Album& album, qint16 saveType) override;

private:
    // The index and transmittal files of every disk, read from the works settings file (which refills `settings`),
    // with the index data of `album`. False after one message naming every file that was not written.
    bool writeIndexFiles(DeliverySettings& settings, const Album& album);

    DeliveryExportState& m_state;
    DeliveryWriterOptions m_options;
    DeliveryStatusCallback m_status;
    DeliveryIndexWriters* m_indexWriters;
    bool m_isAllAlbum = false;
    bool m_isCheckXML = false;
};
