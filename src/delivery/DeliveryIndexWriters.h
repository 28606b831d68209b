#pragma once
// The writers of the index file of every disk and of the transmittal file, which the delivery persister calls
// after PHOTO.XML for standards with a works settings file. Each answers whether its file was written. A failure
// does not stop the loop over the disks; the persister names every file that was not written at its end, and the
// export fails. A file that cannot be written (the medium is full) is different: the writer marks the export
// incomplete, nothing is written after it, and the export leaves no disk folder.
#include "common/XmlDocument.h"

class DeliveryExportState;
struct DeliverySettings;
struct TransmittalSettings;

// What one call is about.
struct DeliveryIndexJob {
    DeliverySettings& settings;       // the works settings file's output settings
    TransmittalSettings& transmittal; // its transmittal settings
    XmlNode indexTemplate;            // the works file's "Nohin" (index) or "Nohin_JS" (transmittal) element
    XmlNode indexData;                // the album's index data ("Index"), null when it has none
    qint32 disk;                      // the disk folder, from 1
    DeliveryExportState& state;
};

class DeliveryIndexWriters {
public:
    virtual ~DeliveryIndexWriters() = default;

    // The index file of one disk, by the works standard's layout ("Type0A" ... "Type0D", or any other value).
    virtual bool MakeIndexXml0A(const DeliveryIndexJob& job) = 0;
    virtual bool MakeIndexXml0B(const DeliveryIndexJob& job) = 0;
    virtual bool MakeIndexXml0C(const DeliveryIndexJob& job) = 0;
    virtual bool MakeIndexXml0D(const DeliveryIndexJob& job) = 0;
    virtual bool MakeIndexXml(const DeliveryIndexJob& job) = 0;
    // The transmittal file of one disk: of layout "Type0A", and of the layouts "Type0B" to "Type0D".
    virtual bool MakeSendXml0A(const DeliveryIndexJob& job) = 0;
    virtual bool MakeSendXml(const DeliveryIndexJob& job) = 0;

    // Why the last call answered false: the file, the disk and the reason; "" when the writer has nothing to add.
    virtual QString lastFailure() const { return QString(); }
};
