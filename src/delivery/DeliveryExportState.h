#pragma once
// The state of one delivery export: where it is written, how much a medium holds, which disk folder is being
// filled and how much each has been charged, the style sheet of the album's standard, and what the settings
// readers found. One object lives for one export (made by the export dialog, handed to the delivery persister and
// on to the writers). Only the disk allocator GetDiskFolder raises the disk number and charges the disks.
#include "common/XmlDocument.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <memory>

class ProgressState;
class SoundJpegs;
class ZidoLogWriter;

class DeliveryExportState {
public:
    // Bytes charged for every folder the allocator creates (a disk folder, a genre folder, a sub-folder).
    static constexpr qint64 kFolderReserve = 500000;
    // The capacity that means "one medium, no split".
    static constexpr double kNoSplit = 1.0;

    // The output folder (DeliveryBaseFolder), without a trailing separator.
    const QString& DeliveryBaseFolder() const { return m_baseFolder; }
    void setDeliveryBaseFolder(const QString& folder);
    // The same folder with a trailing separator (DeliveryTargetFolder, the persister's connection string).
    QString DeliveryTargetFolder() const;
    // The folder the delivery stands in once it is through: where the export driver puts what was written in the
    // base folder (its building folder inside the output folder); the base folder itself when none is set.
    QString OutputFolder() const { return m_outputFolder.isEmpty() ? m_baseFolder : m_outputFolder; }
    void setOutputFolder(const QString& folder);
    // A path below the base folder as the user will find it: below the output folder. Any other path as it is.
    QString shown(const QString& path) const;
    // A message's text with every path below the base folder given as shown() gives it.
    QString shownText(const QString& text) const;
    QStringList shown(const QStringList& paths) const;

    // Bytes per medium as a real number (4.6 MB is 4,823,449.6 bytes); exactly 1 means no split.
    double MediaCapacity() const { return m_capacity; }
    void setMediaCapacity(double bytes) { m_capacity = bytes; }

    // The style sheet of the album's standard (XslFileName).
    const QString& XslFileName() const { return m_xslFileName; }
    void setXslFileName(const QString& name) { m_xslFileName = name; }

    // The file names, in the folder "Yoryo" of the program folder, of the photo and the works settings files that
    // the album's standard definition names (KensaPhotoStandard, KensaWorkStandard); either may be empty.
    const QString& PhotoStandardFile() const { return m_photoStandard; }
    void setPhotoStandardFile(const QString& name) { m_photoStandard = name; }
    const QString& WorkStandardFile() const { return m_workStandard; }
    void setWorkStandardFile(const QString& name) { m_workStandard = name; }

    // What the settings file read last holds: its "explanation" and "explanation_JS" elements, and the applied
    // standard code merged from the photo and works settings files (written into PHOTO.XML when not empty).
    XmlNode ExplanationNode;
    XmlNode ExplanationJSNode;
    QString MergedYoryoStandard;

    // The number of the current (highest) disk folder, from 1.
    qint32 CurrentDiskNo() const { return m_currentDisk; }
    // Bytes charged to disk `disk` (1-based); 0 for a disk not made.
    qint64 DiskUsedBytes(qint32 disk) const;
    // Back to disk 1 with nothing charged (the start of every export).
    void resetDisks();

    // The folder into which a file of `size` bytes of the genre `genre` goes, below `subPath` (parts separated by
    // "\" or "/"): the base folder, "disk" and the disk number, "JH" for the genres JHBORING, JHSURVEY and JHREF,
    // the genre and the sub-path, without a trailing separator. For an empty genre and sub-path, the disk folder
    // with a trailing separator. Missing folders are made. The file goes to the current disk unless it would take
    // the disk's charge beyond the capacity: then to the next disk (never back to an earlier one). The first file
    // of a new disk always fits. Charges: the file's size, and 500,000 bytes for every folder made (the JH folder
    // excepted). Two lines per call go to the trace log. A DeliveryWriteError naming the folder that cannot be made,
    // with the reason.
    QString GetDiskFolder(const QString& genre, const QString& subPath, qint64 size);

    // base/disk<n>/<genre> (native, no trailing separator): where PHOTO.XML and its DTD lie on disk `disk`.
    QString GenreFolder(qint32 disk, const QString& genre) const;

    // The progress window's state the writers report to (none: nothing shown, no stop).
    void setProgress(ProgressState* progress) { m_progress = progress; }
    // Shows that the count-th of `total` photos is being written to the current disk, lets the window work, and
    // answers whether to go on: false once the user stopped the export (Stopped() is then true).
    bool stepPhoto(int count, int total);
    // The user stopped the export.
    bool Stopped() const { return m_stopped; }

    // The JPEGs the data check run before the export found sound with their picture decoded: the copies take that
    // verdict for a file unchanged since, and copy it as it is rather than decode it again (none: every JPEG copied is
    // decoded as it is copied).
    void setSoundJpegs(std::shared_ptr<const SoundJpegs> sound) { m_soundJpegs = std::move(sound); }
    const std::shared_ptr<const SoundJpegs>& soundJpegs() const { return m_soundJpegs; }

    // A writer could not place every file (a copy failed, the medium is full): the delivery is incomplete.
    void setIncomplete() { m_incomplete = true; }
    bool Incomplete() const { return m_incomplete; }
    // A writer found no photo in the export's scope: there is nothing to deliver.
    void setNothingToDeliver() { m_nothingToDeliver = true; }
    bool NothingToDeliver() const { return m_nothingToDeliver; }
    // A file this export writes at the output folder's top (an index or transmittal file, its DTD), by its name: told
    // before it is written, so that DiscardMadeDisks takes it away when it was not there before the export.
    void noteTopFile(const QString& name) { m_topFiles.insert(name); }
    // Removes the disk folders this export made and the files it put beside them (those told by noteTopFile that
    // were not there when it began; any other file there - one the user saved meanwhile - stays), so that a stopped or incomplete export, or one with nothing to deliver, leaves nothing
    // that looks like a delivery.
    // Then the folders removed, and the folders and files that could not be removed (named to the user).
    void DiscardMadeDisks();
    const QStringList& RemovedDisks() const { return m_removedDisks; }
    const QStringList& LeftDisks() const { return m_leftDisks; }

private:
    QString diskFolder(qint32 disk) const;
    // Makes `folder` when it is missing; true when it was made. A DeliveryWriteError when it cannot be made.
    bool makeFolder(const QString& folder);
    void charge(qint64 bytes);

    QString m_baseFolder;
    QString m_outputFolder;
    double m_capacity = kNoSplit;
    QString m_xslFileName;
    QString m_photoStandard;
    QString m_workStandard;
    qint32 m_currentDisk = 1;
    QList<qint64> m_used;                   // index 0 is disk 1
    QSet<QString> m_folders;                // folders known to exist: asked for once per export, not for every file
    std::shared_ptr<ZidoLogWriter> m_trace; // the trace log, open while the export runs
    QStringList m_madeDisks;                // the disk folders this export made
    QSet<QString> m_filesBefore;            // the files in the output folder when the export began
    QSet<QString> m_topFiles;               // the files this export writes at the output folder's top
    ProgressState* m_progress = nullptr;
    std::shared_ptr<const SoundJpegs> m_soundJpegs;
    bool m_stopped = false;
    bool m_incomplete = false;
    bool m_nothingToDeliver = false;
    QStringList m_removedDisks;
    QStringList m_leftDisks;
};

// A real number in plain decimal form, as short as it reads back exactly (4823449.6, 1000000).
QString PlainNumber(double value);
