// The one opener of the album's picture files (PictureFile).
#include "common/AlbumFiles.h"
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

// Goes up one folder from the picture's own folder and cleans the path, so "/a/b/pic.jpg" gives
// "/a". When that lands on the root, as "/x/pic.jpg" does, there is no files folder and the result
// is empty.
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
    // A read fault that strikes from the start fails the open at once with its error. A later
    // fault is kept in m_readFault for the reads.
    if (m_readFault.error != 0 && m_readFault.after <= 0) {
        m_error = m_readFault.error;
        return;
    }
    // Opened beneath the album's files handle by its name inside the files folder: a link is followed only while it
    // stays in the folder, at the file's name or at any folder on its way.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    unsigned mode = 0;
    const auto openAt = [&](const QString& path) {
        // m_path is set before the attempt, so after a retry it names the path tried last.
        m_path = path;
        const std::shared_ptr<const AlbumFiles> files = AlbumFiles::of(path, &m_error);
        const std::optional<QString> name = files ? files->nameOf(path) : std::nullopt;
        if (!name) {
            // A files folder that is a link is no album's: nothing below it is read.
            if (m_error == 0)
                m_error = ENOENT;
            return;
        }
        m_fd = files->openRegularFile(*name, &refusal, &m_error, &m_size, &mode);
    };
    openAt(m_path);
    // The retry happens only when the name was not found, and only if the native form of the
    // stored path differs from the cleaned one.
    if (m_fd < 0 && m_error == ENOENT) {
        if (const QString other = NativePath(storedPath); other != m_path)
            openAt(other);
    }
    if (m_fd < 0) {
        // The file's kind is noted only for a refusal as not regular. reason() appends it for
        // EISDIR and ENODEV.
        if (refusal == platform::OutsideFileRefusal::NotRegular)
            m_kind = KindOfModeNoted(mode);
        return;
    }
    lookAtHead();
}

PictureFile::PictureFile(const std::shared_ptr<const AlbumFiles>& files, const QString& name)
{
    m_path = files ? files->pathOf(name) : name;
    m_readFault = ReadFaultOf(m_path);
    if (m_readFault.error != 0 && m_readFault.after <= 0) {
        m_error = m_readFault.error;
        return;
    }
    // A null handle fails as not found, but only after the fault check.
    if (!files) {
        m_error = ENOENT;
        return;
    }
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    unsigned mode = 0;
    m_fd = files->openRegularFile(name, &refusal, &m_error, &m_size, &mode);
    if (m_fd < 0 && m_error == ENOENT) {
        // A name that is missing is tried once more under the name the album actually holds, and
        // the path follows it.
        if (const std::optional<QString> actual = files->actualName(name); actual && *actual != name) {
            m_path = files->pathOf(*actual);
            m_fd = files->openRegularFile(*actual, &refusal, &m_error, &m_size, &mode);
        }
    }
    if (m_fd < 0) {
        if (refusal == platform::OutsideFileRefusal::NotRegular)
            m_kind = KindOfModeNoted(mode);
        return;
    }
    lookAtHead();
}

void PictureFile::lookAtHead()
{
    char head[12] = {};
    // pread leaves the descriptor's offset at zero for later readers. A failed read gives an empty
    // head: that keeps the content only for a JPEG's extension, and it yields no type problem.
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    const QByteArray bytes(head, int(std::max<ssize_t>(got, 0)));
    m_keep = KeepsContent(bytes, m_path);
    m_typeProblem = PictureTypeProblem(bytes, m_path);
}

QString PictureFile::reason() const
{
    if (isOpen())
        return QString();
    switch (m_error) {
    case ELOOP: return kLeadsOutOfAlbumText;
    case EISDIR:
    case ENODEV: return platform::outsideFileRefusalText(platform::OutsideFileRefusal::NotRegular) + m_kind;
    default: return ReadFailureReason(m_error);
    }
}

void PictureFile::willBeChecked() const
{
    if (m_fd >= 0)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_WILLNEED);
}

PictureFile::~PictureFile()
{
    close();
}

// Hands the descriptor to the caller. With m_fd at -1, neither close() nor the destructor closes
// it.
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
    // Resetting to -1 makes a second close(), or the destructor after close(), do nothing.
    m_fd = -1;
}
