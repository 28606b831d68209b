/*
 * Holds one export's folders and disk bookkeeping: the base folder where disks are built, the
 * output folder paths are shown as, and the bytes charged to each disk. resetDisks starts an
 * export and records the files already at the base folder's top. GetDiskFolder then picks each
 * file's disk, makes the missing disk, genre and sub-folders, and charges sizes and folder
 * reserves, moving forward when the capacity would be passed. stepPhoto reports progress and
 * records a stop. DiscardMadeDisks undoes the export using the disks it made and the noted top
 * files checked against that earlier snapshot.
 */
#include "delivery/DeliveryExportState.h"

#include "common/Addition.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "delivery/DeliveryWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {
constexpr int kErrPathAccess = 75; // the path or file access error
}

namespace {

// The genres whose folders lie below a folder "JH" of the disk.
bool isHighwayGenre(const QString& genre)
{
    return genre == QLatin1String("JHBORING") || genre == QLatin1String("JHSURVEY") || genre == QLatin1String("JHREF");
}

QStringList subPathParts(const QString& subPath)
{
    QString p = subPath;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

} // namespace

// The 'f' format with the shortest precision gives plain decimals that read back exactly, e.g.
// 4823449.6 rather than 4.8234496e+06.
QString PlainNumber(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void DeliveryExportState::setDeliveryBaseFolder(const QString& folder)
{
    m_baseFolder = NativePath(RemoveBackslash(folder));
}

void DeliveryExportState::setOutputFolder(const QString& folder)
{
    m_outputFolder = NativePath(RemoveBackslash(folder));
}

QString DeliveryExportState::shown(const QString& path) const
{
    // With no output folder set, or one equal to the base folder, there is nothing to translate.
    if (m_outputFolder.isEmpty() || m_baseFolder.isEmpty() || m_outputFolder == m_baseFolder)
        return path;
    if (path == m_baseFolder)
        return m_outputFolder;
    // The separator in the prefix keeps a sibling such as "X/out2" from matching base "X/out".
    const QString below = m_baseFolder + QLatin1Char('/');
    return path.startsWith(below) ? m_outputFolder + path.mid(m_baseFolder.size()) : path;
}

QString DeliveryExportState::shownText(const QString& text) const
{
    // Only occurrences followed by "/" are replaced, so the base folder named bare in the text
    // stays as it is.
    if (m_outputFolder.isEmpty() || m_baseFolder.isEmpty() || m_outputFolder == m_baseFolder)
        return text;
    QString out = text;
    return out.replace(m_baseFolder + QLatin1Char('/'), m_outputFolder + QLatin1Char('/'));
}

QStringList DeliveryExportState::shown(const QStringList& paths) const
{
    QStringList out;
    for (const QString& path : paths)
        out << shown(path);
    return out;
}

QString DeliveryExportState::DeliveryTargetFolder() const
{
    return m_baseFolder.isEmpty() ? QString() : m_baseFolder + QLatin1Char('/');
}

qint64 DeliveryExportState::DiskUsedBytes(qint32 disk) const
{
    // Disk 0, negative numbers and disks never charged all give 0.
    return disk >= 1 && disk <= m_used.size() ? m_used[disk - 1] : 0;
}

void DeliveryExportState::resetDisks()
{
    m_currentDisk = 1;
    m_used.clear();
    m_folders.clear();
    m_madeDisks.clear();
    m_removedDisks.clear();
    m_leftDisks.clear();
    m_stopped = false;
    m_incomplete = false;
    m_nothingToDeliver = false;
    // The snapshot lists the base folder at this moment, so setDeliveryBaseFolder has to come
    // first; with an empty base, QDir lists the current directory.
    m_trace = std::make_shared<ZidoLogWriter>();
    const QStringList files = QDir(m_baseFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    m_filesBefore = QSet<QString>(files.begin(), files.end());
    m_topFiles.clear();
}

bool DeliveryExportState::stepPhoto(int count, int total)
{
    if (!m_progress)
        return true;
    // The maximum is set only when it changes, so repeated calls with the same total leave it
    // alone.
    if (m_progress->maximum() != total)
        m_progress->setMaximum(total);
    m_progress->step(QStringLiteral("写真 %1 / %2 枚　(disk%3)").arg(count).arg(total).arg(m_currentDisk), count);
    // The stop is sticky: once set, every later call answers false.
    if (!m_progress->keepGoing())
        m_stopped = true;
    return !m_stopped;
}

void DeliveryExportState::DiscardMadeDisks()
{
    for (const QString& disk : std::as_const(m_madeDisks)) {
        // A folder that cannot be deleted is reported in m_leftDisks but is still forgotten below.
        if (DeleteFolderIfExists(disk))
            m_removedDisks << disk;
        else
            m_leftDisks << disk;
    }
    for (const QString& disk : std::as_const(m_madeDisks)) {
        const QString prefix = disk + QLatin1Char('/');
        // The folder cache loses every path under a removed disk, so a later allocation checks and
        // remakes them.
        m_folders.removeIf([&](const QString& f) { return f == disk || f.startsWith(prefix); });
    }
    m_madeDisks.clear();
    // The files the export put beside the disk folders (an index or transmittal file, its DTD); a file it did not
    // write stays, whenever it came.
    for (const QString& name : QDir(m_baseFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = m_baseFolder + QLatin1Char('/') + name;
        // Only a file that was noted and absent at reset is removed; one that fails to delete is
        // reported with the folders.
        if (m_topFiles.contains(name) && !m_filesBefore.contains(name) && !QFile::remove(file))
            m_leftDisks << file;
    }
    m_topFiles.clear();
}

QString DeliveryExportState::diskFolder(qint32 disk) const
{
    return m_baseFolder + QStringLiteral("/disk") + QString::number(disk);
}

QString DeliveryExportState::GenreFolder(qint32 disk, const QString& genre) const
{
    const QString d = diskFolder(disk);
    if (genre.isEmpty())
        return d;
    return isHighwayGenre(genre) ? d + QStringLiteral("/JH/") + genre : d + QLatin1Char('/') + genre;
}

bool DeliveryExportState::makeFolder(const QString& folder)
{
    // A folder already in the cache is never looked at on disk again and answers false, so its
    // reserve is not charged twice.
    if (m_folders.contains(folder))
        return false;
    const bool made = !QFileInfo(folder).isDir();
    if (made)
        delivery::MakeDeliveryFolder(folder);
    m_folders.insert(folder);
    return made;
}

void DeliveryExportState::charge(qint64 bytes)
{
    // Pads with zeros so the current disk has an entry before it is charged.
    while (m_used.size() < m_currentDisk)
        m_used.append(0);
    m_used[m_currentDisk - 1] += bytes;
}

QString DeliveryExportState::GetDiskFolder(const QString& genre, const QString& subPath, qint64 size)
{
    if (m_baseFolder.isEmpty())
        throw AppError(kErrPathAccess, QStringLiteral("出力先フォルダが指定されていません。"));
    qint64 reserve = 0;
    QString d;
    for (;;) {
        d = diskFolder(m_currentDisk);
        if (makeFolder(d)) {
            // A new disk takes its first file whatever its size.
            m_madeDisks << d;
            reserve = kFolderReserve;
            break;
        }
        // Example: capacity 1,000,000, disk 1 charged 600,000, file 500,000: 1,100,000 exceeds it,
        // so disk 2 is made and charged 500,000 plus the 500,000 reserve. With kNoSplit the disk
        // never advances.
        if (m_capacity != kNoSplit && m_capacity < double(DiskUsedBytes(m_currentDisk)) + double(size)) {
            ++m_currentDisk;
            continue;
        }
        break;
    }
    if (!m_trace)
        m_trace = std::make_shared<ZidoLogWriter>();
    m_trace->write(QStringList{d + QStringLiteral(" , ファイルサイズ : ") + QString::number(size),
                               QStringLiteral("ディスク番号: ") + QString::number(m_currentDisk)
                                   + QStringLiteral(" , ディスク合計: ") + QString::number(DiskUsedBytes(m_currentDisk))
                                   + QStringLiteral(" , 上限値: ") + PlainNumber(m_capacity)});
    // The reserve is nonzero only when this call made the disk folder.
    charge(size + reserve);

    QString g = d;
    if (!genre.isEmpty()) {
        if (isHighwayGenre(genre)) {
            makeFolder(d + QStringLiteral("/JH")); // without charge
            g = d + QStringLiteral("/JH/") + genre;
        } else {
            g = d + QLatin1Char('/') + genre;
        }
        if (makeFolder(g))
            charge(kFolderReserve);
    }
    for (const QString& part : subPathParts(subPath)) {
        g += QLatin1Char('/') + part;
        if (makeFolder(g))
            charge(kFolderReserve);
    }
    // Every other result comes back without a trailing separator.
    if (genre.isEmpty() && subPath.isEmpty())
        return d + QLatin1Char('/');
    return g;
}
