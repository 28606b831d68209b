/*
 * Sets up media that refuse writes, for testing output that fails. A FullMedium either mounts a
 * small tmpfs under `parent`/medium and fills it until only `room` bytes stay free, or leaves the
 * disk as it is and runs the output under a file-size limit of `room`. A SmallMedium mounts a
 * tmpfs with a given byte size and entry count. When mounting is refused, the reason is kept and
 * nothing is mounted. To place an old file, use putOld, which frees the filler first and refills
 * it afterwards.
 */
#include "FullMedium.h"

#include "platform/SaveFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

namespace {

// The small file system: room for the folder and the output's beginning, the rest taken by a filler.
constexpr qint64 kSmallFileSystemSize = 2 << 20;

} // namespace

FullMedium::FullMedium(MediumKind kind, const QString& parent, qint64 room)
    : m_kind(kind),
      m_root(parent + QStringLiteral("/medium")),
      m_filler(m_root + QStringLiteral("/filler")),
      m_room(room)
{
    QDir().mkpath(m_root);
    if (kind == MediumKind::SmallFileSystem) {
        const QByteArray options = "size=" + QByteArray::number(kSmallFileSystemSize) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_root).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            != 0) {
            m_refused = std::string("a small file system cannot be mounted (") + std::strerror(errno)
                + "): mounting needs a right the user running the tests lacks";
            return;
        }
        m_mounted = true;
    }
    QDir().mkpath(folder());
    fillTo(room);
}

SmallMedium::SmallMedium(const QString& path, qint64 bytes, int entries) : m_folder(path)
{
    QDir().mkpath(path);
    // The size is never below 4096 bytes, and nr_inodes caps the number of files and folders, so
    // `entries` limits entries as well as bytes.
    const QByteArray options =
        "size=" + QByteArray::number(std::max<qint64>(bytes, 4096)) + ",nr_inodes=" + QByteArray::number(entries)
        + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_refused = std::string("a small file system cannot be mounted (") + std::strerror(errno)
            + "): mounting needs a right the user running the tests lacks";
        return;
    }
    m_mounted = true;
}

SmallMedium::~SmallMedium()
{
    // MNT_DETACH unmounts even while files on the medium are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

FullMedium::~FullMedium()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    // Runs after the unmount, so it removes the mount point and anything written to it.
    QDir(m_root).removeRecursively();
}

void FullMedium::run(const std::function<void()>& output) const
{
    if (m_kind == MediumKind::FileSizeLimit)
        withFileSizeLimit(m_room, output);
    else
        output();
}

int FullMedium::error() const
{
    // A full tmpfs fails writes with ENOSPC, while a file-size limit fails them with EFBIG.
    return m_kind == MediumKind::SmallFileSystem ? ENOSPC : EFBIG;
}

QString FullMedium::refusal(const QString& path) const
{
    return platform::writeFailureMessage(path, error());
}

void FullMedium::fillTo(qint64 room)
{
    // With no mount (the file-size kind, or a refused mount) there is nothing to fill.
    if (!m_mounted)
        return;
    // The filler takes what is free beyond `room` (written, not left sparse: a tmpfs counts the pages written).
    QFile::remove(m_filler);
    struct statvfs medium {};
    if (::statvfs(QFile::encodeName(m_root).constData(), &medium) != 0)
        return;
    // The free bytes minus `room`: with 1,500,000 bytes free and a room of 100,000, the filler is
    // 1,400,000 bytes.
    const qint64 wanted = qint64(medium.f_bavail) * qint64(medium.f_frsize) - room;
    QFile filler(m_filler);
    if (wanted <= 0 || !filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'f');
    // The last write is cut short so that the filler is exactly `wanted` bytes.
    for (qint64 done = 0; done < wanted; done += block.size())
        filler.write(block.constData(), std::min<qint64>(block.size(), wanted - done));
}

void FullMedium::putOld(const QString& path, const QByteArray& bytes)
{
    QFile::remove(m_filler);
    writeFile(path, bytes);
    fillTo(m_room);
}

QStringList FullMedium::files() const
{
    // Hidden and system entries are listed too, so leftover temporary files show up.
    return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
}

} // namespace testsupport
