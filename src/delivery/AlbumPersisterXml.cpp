/*
 * Writes an album out as a delivery; only saving is supported, and opening, InitSave and SavePro
 * return false. saveAlbum refuses an output folder that already holds a Photo folder, then loads
 * the settings either from the photo standard file or from the album template's base. It runs the
 * photo XML writer that the delivery standard names, then writes the index and transmittal files
 * for each disk made. A DeliveryExportState shared with the writers carries the disks, the stop
 * and incomplete flags, and the folders. When the state reports a stop, a missing file or nothing
 * to deliver, the disk folders made are discarded.
 */
#include "delivery/AlbumPersisterXml.h"

#include "album/Album.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryIndexWriters.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/DeliveryWriterSupport.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"
#include "delivery/PhotoXmlBuilders.h"
#include "delivery/PhotoXmlTextWriters.h"

#include <QDir>

namespace {

using WriterFunction = bool (*)(Album&, const QString&, bool, DeliverySettings&, DeliveryExportState&,
                                const DeliveryWriterOptions&, const DeliveryStatusCallback&);

// Writer None, and any case not listed, gives nullptr, so saveAlbum writes no photos and its
// result stays false.
WriterFunction writerFunction(PhotoXmlWriter writer)
{
    switch (writer) {
    case PhotoXmlWriter::CreatePXml: return &CreatePXml;
    case PhotoXmlWriter::CreatePXml2: return &CreatePXml2;
    case PhotoXmlWriter::CreatePXml3: return &CreatePXml3;
    case PhotoXmlWriter::CreatePXml4: return &CreatePXml4;
    case PhotoXmlWriter::CreatePXml5: return &CreatePXml5;
    case PhotoXmlWriter::CreatePXml6: return &CreatePXml6;
    case PhotoXmlWriter::None: break;
    }
    return nullptr;
}

// Whether the folder holds a sub-folder "Photo" in any letter case.
bool hasPhotoFolder(const QString& folder)
{
    // Hidden is included so that a hidden Photo folder also blocks the output.
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(QLatin1String("Photo"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

AlbumPersisterXml::AlbumPersisterXml(DeliveryExportState& state, DeliveryWriterOptions options,
                                     DeliveryStatusCallback status, DeliveryIndexWriters* indexWriters)
    : m_state(state), m_options(options), m_status(std::move(status)), m_indexWriters(indexWriters)
{
}

QString AlbumPersisterXml::getConnectionString() const
{
    // The getter reads the state's target folder while the setter writes its base folder; the
    // state decides how the two relate.
    return m_state.DeliveryTargetFolder();
}

void AlbumPersisterXml::setConnectionString(const QString& connection)
{
    m_state.setDeliveryBaseFolder(connection);
}

bool AlbumPersisterXml::openAlbum(Album& album)
{
    Q_UNUSED(album);
    return false;
}

bool AlbumPersisterXml::InitSave(Album& album)
{
    Q_UNUSED(album);
    return false;
}

bool AlbumPersisterXml::SavePro(Album& album, qint16 saveType)
{
    Q_UNUSED(album);
    Q_UNUSED(saveType);
    return false;
}

bool AlbumPersisterXml::saveAlbum(Album& album)
{
    try {
        // Disk counts start afresh on each save, because writeIndexFiles later loops up to
        // CurrentDiskNo.
        m_state.resetDisks();
        Glob().NohinEncoding.clear(); // the writers read it again from the album's template
        if (hasPhotoFolder(m_state.OutputFolder())) {
            MsgBox(QStringLiteral("作成先にPhotoフォルダが存在します。\r別のフォルダを指定してください。"),
                   MB::OKOnly | MB::Critical, QStringLiteral("XML作成エラー"));
            return false;
        }
        // The folder of the first disk is made here and may throw; the catch below handles that.
        const QString diskFolder = m_state.GetDiskFolder(QString(), QString(), 0);
        const QString base = GetBaseYoryoName(album.TemplateName());

        DeliverySettings settings;
        // Without a photo standard file, the settings come from the template base; the transmittal
        // settings read in the other branch are not used here.
        if (m_state.PhotoStandardFile().isEmpty()) {
            GetMakeImageSettingOR(base, settings);
        } else {
            TransmittalSettings transmittal;
            GetMakeImageSetting(m_state.PhotoStandardFile(), settings, transmittal, m_state);
        }

        bool result = false;
        // An unknown standard leaves result false, but the state checks below still run.
        const DeliveryStandard* standard = FindDeliveryStandard(base);
        if (const WriterFunction writer = standard ? writerFunction(standard->writer) : nullptr)
            result = writer(album, diskFolder, m_isAllAlbum, settings, m_state, m_options, m_status);
        if (m_state.Stopped() || m_state.Incomplete() || m_state.NothingToDeliver()) {
            // Stopped, a file is missing, or no photo in scope: no index files, and no disk folder left that looks
            // like a delivery.
            m_state.DiscardMadeDisks();
            return false;
        }

        // The index files come after the photos, since one set is written for each disk the photo
        // writer made.
        const bool indexFiles = writeIndexFiles(settings, album);
        if (m_state.Incomplete()) {
            // An index or transmittal file could not be written: no disk is left without one.
            m_state.DiscardMadeDisks();
            return false;
        }
        return result && indexFiles;
    } catch (const std::exception& e) {
        // A file or folder that could not be made (the first disk folder among them): the delivery cannot be
        // completed, and no disk is left.
        const AppError* appError = dynamic_cast<const AppError*>(&e);
        // Only a DeliveryWriteError marks the delivery incomplete and discards the disks; any
        // other exception shows its message and leaves the disks made.
        if (dynamic_cast<const delivery::DeliveryWriteError*>(&e)) {
            m_state.setIncomplete();
            m_state.DiscardMadeDisks();
        }
        // An AppError's description is preferred; otherwise what() is decoded as local 8-bit text.
        delivery::ShowWriterError(m_state, appError ? appError->description() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool AlbumPersisterXml::writeIndexFiles(DeliverySettings& settings, const Album& album)
{
    const QString works = m_state.WorkStandardFile();
    // A missing works file name, a missing file or XML that does not load all skip the index files
    // and count as success.
    if (works.isEmpty())
        return true;
    const QString path = NativePath(YoryoFolder() + QLatin1Char('/') + works);
    if (!FileExists(path))
        return true;
    const XmlNode root = LoadXML(path);
    if (!root)
        return true;
    const XmlNode index = root.firstChildElement(QStringLiteral("Nohin"));
    const XmlNode transmittalTemplate = root.firstChildElement(QStringLiteral("Nohin_JS"));
    TransmittalSettings transmittal;
    // Reads the works file into the same settings the photo writer used, plus the transmittal
    // settings for the send files.
    GetMakeImageSetting(works, settings, transmittal, m_state);
    if (!m_indexWriters)
        return true;
    const XmlNode indexData = album.indexData();
    QStringList failures;
    // Runs one writer; on failure it records the writer's own reason, or else the name and disk,
    // e.g. "MakeIndexXml (ディスク2)" when MakeIndexXml fails on disk 2 without a reason.
    const auto run = [&](bool (DeliveryIndexWriters::*writer)(const DeliveryIndexJob&), const DeliveryIndexJob& job,
                         const char* name) {
        if ((m_indexWriters->*writer)(job))
            return;
        const QString why = m_indexWriters->lastFailure();
        failures << (why.isEmpty() ? QLatin1String(name) + QStringLiteral(" (ディスク") + QString::number(job.disk)
                             + QLatin1Char(')')
                                   : why);
    };
    // A file that could not be written ends the loop: nothing is written after it.
    for (qint32 disk = 1; disk <= m_state.CurrentDiskNo() && !m_state.Incomplete(); ++disk) {
        const DeliveryIndexJob indexJob{settings, transmittal, index, indexData, disk, m_state};
        const DeliveryIndexJob sendJob{settings, transmittal, transmittalTemplate, indexData, disk, m_state};
        const QString& frame = settings.UseFrame;
        // Type0A has its own index and send writers, Type0B to Type0D share MakeSendXml, and any
        // other frame writes only the index; a send file is written only when the template has a
        // Nohin_JS element.
        if (frame == QLatin1String("Type0A")) {
            run(&DeliveryIndexWriters::MakeIndexXml0A, indexJob, "MakeIndexXml0A");
            if (transmittalTemplate && !m_state.Incomplete())
                run(&DeliveryIndexWriters::MakeSendXml0A, sendJob, "MakeSendXml0A");
        } else if (frame == QLatin1String("Type0B") || frame == QLatin1String("Type0C")
                   || frame == QLatin1String("Type0D")) {
            if (frame == QLatin1String("Type0B"))
                run(&DeliveryIndexWriters::MakeIndexXml0B, indexJob, "MakeIndexXml0B");
            else if (frame == QLatin1String("Type0C"))
                run(&DeliveryIndexWriters::MakeIndexXml0C, indexJob, "MakeIndexXml0C");
            else
                run(&DeliveryIndexWriters::MakeIndexXml0D, indexJob, "MakeIndexXml0D");
            if (transmittalTemplate && !m_state.Incomplete())
                run(&DeliveryIndexWriters::MakeSendXml, sendJob, "MakeSendXml");
        } else {
            run(&DeliveryIndexWriters::MakeIndexXml, indexJob, "MakeIndexXml");
        }
    }
    if (failures.isEmpty())
        return true;
    // Each failure goes on its own line under the common failure text.
    MsgBox(m_state.shownText(kIndexFailureText + QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n"))),
           MB::OKOnly | MB::Exclamation, ExportRules::kExportFailedTitle);
    return false;
}
