// The one opener of the album's picture files (PictureFile).
#include "common/FileFunctions.h"
#include "common/pictures/PictureChecks.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pictures::kHeadBlock;
using pictures::kTailBlock;
using pictures::kWalkedWhole;

namespace {

// What stands at `path` when it is no regular file, in the user's words ("" when it cannot be told).
QString kindAt(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("フォルダ");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("ソケット");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("デバイス");
    return QString();
}

} // namespace

QString AlbumFilesFolderOfPicture(const QString& path)
{
    const QString files = QDir::cleanPath(QFileInfo(path).absolutePath() + QStringLiteral("/.."));
    return files == QStringLiteral("/") ? QString() : files;
}

PictureFile::PictureFile(const QString& storedPath)
{
    m_path = storedPath;
    m_path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_readFault = ReadFaultOf(m_path);
    if (m_readFault.error != 0 && m_readFault.after <= 0) {
        m_error = m_readFault.error;
        return;
    }
    // A link at the file's name is not followed at first: it is followed only while it stays in the album.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    m_fd = platform::openRegularFile(m_path, true, &refusal, &m_error, &m_size);
    if (m_fd < 0 && m_error == ENOENT) {
        m_path = NativePath(storedPath);
        m_fd = platform::openRegularFile(m_path, true, &refusal, &m_error, &m_size);
    }
    if (m_fd < 0 && refusal == platform::OutsideFileRefusal::Link) {
        // ELOOP stays for a link out of the album.
        const QString files = AlbumFilesFolderOfPicture(m_path);
        if (files.isEmpty())
            return;
        m_fd = platform::openRegularFileWithin(m_path, files, &refusal, &m_error, &m_size);
    }
    if (m_fd < 0) {
        if (refusal == platform::OutsideFileRefusal::NotRegular)
            m_kind = kindAt(m_path);
        return;
    }
    char head[12] = {};
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    m_keep = KeepsContent(QByteArray(head, int(std::max<ssize_t>(got, 0))), m_path);
}

QString PictureFile::reason() const
{
    if (isOpen())
        return QString();
    switch (m_error) {
    case ELOOP: return kLeadsOutOfAlbumText;
    case EISDIR:
    case ENODEV:
        return platform::outsideFileRefusalText(platform::OutsideFileRefusal::NotRegular)
            + (m_kind.isEmpty() ? QString() : QLatin1Char('(') + m_kind + QLatin1Char(')'));
    default: return ReadFailureReason(m_error);
    }
}

void PictureFile::willBeChecked() const
{
    if (m_fd < 0)
        return;
    if (m_keep && m_size > kWalkedWhole) {
        ::posix_fadvise(m_fd, 0, kHeadBlock, POSIX_FADV_WILLNEED);
        // The tail as far as a camera's trailer is first looked behind (endMarkerIn's second round).
        ::posix_fadvise(m_fd, std::max(kHeadBlock, m_size - 4 * kTailBlock), 4 * kTailBlock, POSIX_FADV_WILLNEED);
    } else {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_WILLNEED);
    }
}

PictureFile::~PictureFile()
{
    close();
}

int PictureFile::take()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void PictureFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
