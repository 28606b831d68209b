#pragma once
// The index file of every disk and the transmittal file of a works standard (module mdl_MakeImage): documents built
// from the templates of the works settings file ("Nohin" for the index, "Nohin_JS" for the transmittal) and the
// album's index data, saved with their DTD. The delivery persister calls them once per disk:
//
//   layout (UseFrame)     index writer                          file and DTD in        transmittal writer
//   "Type0A"              MakeIndexXml0A (section 業務件名等)     disk folder            MakeSendXml0A
//   "Type0B" ... "Type0D" MakeIndexXml0B/0C/0D (工事件名等)       disk folder            MakeSendXml
//   any other             MakeIndexXml                          delivery folder's top  none
//
// The transmittal file lies at the delivery folder's top and is written again, the same, on every disk pass.
//
// The index data: direct children are items ("komoku" = the item name, "Value", "JS" = "1" for items of the
// transmittal sheet) and groups "s-category" ("name") of items; the last group is the boundary-coordinate group and
// is read only for 境界座標情報.
//
// A writer that cannot write its file answers false and says why in lastFailure() (the file, the disk and the
// reason): an item before the element it belongs to (工法型式 before 工種, 住所 before 住所コード, a station or
// distance-post item before its opening item), a DTD that is missing or cannot be copied, an element that cannot be
// appended, a file that cannot be saved.
#include "delivery/DeliveryIndexWriters.h"
#include "delivery/DeliveryOptions.h"

#include <QString>

class IndexXmlWriters : public DeliveryIndexWriters {
public:
    // `options`: the export's line-format, empty-maker-tag and style-sheet choices.
    explicit IndexXmlWriters(DeliveryWriterOptions options);

    bool MakeIndexXml0A(const DeliveryIndexJob& job) override;
    // MakeIndexXml0B and MakeIndexXml0C write the same file.
    bool MakeIndexXml0B(const DeliveryIndexJob& job) override;
    bool MakeIndexXml0C(const DeliveryIndexJob& job) override;
    // As 0B, leaving the ledger and other-original folder groups out of 基礎情報.
    bool MakeIndexXml0D(const DeliveryIndexJob& job) override;
    // Any other layout: 基礎情報 copied whole (unless the DTD is IND_MD01.DTD or IND_MC01.DTD), one element per item
    // of every other group, the file at the delivery folder's top.
    bool MakeIndexXml(const DeliveryIndexJob& job) override;
    // The transmittal file of layout "Type0A", saved like the index files (SaveNohinXML).
    bool MakeSendXml0A(const DeliveryIndexJob& job) override;
    // The transmittal file of the layouts "Type0B" to "Type0D", with 工事種別, saved by JS_SaveNohinXML.
    bool MakeSendXml(const DeliveryIndexJob& job) override;

    QString lastFailure() const override { return m_failure; }

private:
    enum class Kind { Index0A, Index0B, Index0D, IndexOther, Send0A, Send };
    bool write(Kind kind, const QString& writer, const DeliveryIndexJob& job);

    DeliveryWriterOptions m_options;
    QString m_failure;
};
