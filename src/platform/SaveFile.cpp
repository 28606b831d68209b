#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void tell(int* error, int value)
{
    if (error)
        *error = value;
}

} // namespace

bool isLinkPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

QString linkRefusalText(const QString& path)
{
    return QStringLiteral("ファイル") + path + QStringLiteral("はほかの場所へのリンクのため、書き込みません。");
}

QString writeFailureText(const QString& path, int error, const QString& systemText)
{
    if (error == ELOOP)
        return linkRefusalText(path);
    if (error == ENOSPC || error == EDQUOT)
        return kMediumFullText;
    const QString system = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : systemText;
    const QString text = QStringLiteral("ファイルを保存できません。");
    return system.isEmpty() ? text : text + QLatin1Char('(') + system + QLatin1Char(')');
}

QString writeFailureMessage(const QString& path, int error, const QString& systemText)
{
    const QString reason = writeFailureText(path, error, systemText);
    return error == ELOOP ? reason : QDir::toNativeSeparators(path) + QStringLiteral(" : ") + reason;
}

int openForWriting(const QString& path, int flags, int* error, int mode)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    // O_NOFOLLOW answers a link with ELOOP; with O_EXCL a link is an existing file (EEXIST), told as a link too.
    tell(error, fd >= 0 ? 0 : (errno == EEXIST && isLinkPath(path) ? ELOOP : errno));
    return fd;
}

QString newFileBeside(const QString& target, int* error)
{
    const QFileInfo info(target);
    int last = EEXIST;
    for (int attempt = 0; attempt < 8 && last == EEXIST; ++attempt) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = openForWriting(name, O_WRONLY | O_CREAT | O_EXCL, &last);
        if (fd >= 0) {
            ::close(fd);
            tell(error, 0);
            return name;
        }
        if (last == ELOOP) // a link of that name is just another name taken
            last = EEXIST;
    }
    tell(error, last);
    return QString();
}

bool placeFile(const QString& made, const QString& target, int* error)
{
    int failure = 0;
    if (isLinkPath(target))
        failure = ELOOP;
    else if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0)
        failure = errno;
    if (failure != 0)
        QFile::remove(made);
    tell(error, failure);
    return failure == 0;
}

bool SaveFile::open(OpenMode mode)
{
    if (isLinkPath(fileName())) {
        m_failure = ELOOP;
        setErrorString(linkRefusalText(fileName()));
        return false;
    }
    errno = 0;
    const bool opened = QSaveFile::open(mode);
    m_failure = opened ? 0 : errno;
    return opened;
}

bool SaveFile::commit()
{
    errno = 0;
    const bool committed = QSaveFile::commit();
    if (!committed && m_failure == 0)
        m_failure = errno;
    return committed;
}

int SaveFile::failure() const
{
    // Qt tells a write that found no room as a resource error.
    return m_failure == 0 && error() == QFileDevice::ResourceError ? ENOSPC : m_failure;
}

QString SaveFile::failureText() const
{
    return writeFailureText(fileName(), failure(), errorString());
}

QString SaveFile::failureMessage() const
{
    return writeFailureMessage(fileName(), failure(), errorString());
}

bool openAppending(QFile& file, bool truncate, QString* errorText)
{
    if (file.isOpen())
        file.close();
    const QString path = file.fileName();
    int error = 0;
    // Opened without waiting: a FIFO at the name (nobody reading it) would hold the writer for good; only a regular
    // file is appended to.
    int fd = openForWriting(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | (truncate ? O_TRUNC : 0), &error, 0600);
    struct stat kind {};
    if (fd >= 0 && (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode))) {
        ::close(fd);
        fd = -1;
        error = S_ISDIR(kind.st_mode) ? EISDIR : ENODEV;
    }
    if (fd < 0) {
        if (errorText)
            *errorText = writeFailureText(path, error == ENXIO ? ENODEV : error);
        return false;
    }
    // The file is then opened by its name (a file opened on a handle forgets it); it must be the very file just
    // opened without following a link.
    struct stat held {};
    struct stat opened {};
    const bool same = file.open(QIODevice::WriteOnly | QIODevice::Append) && ::fstat(fd, &held) == 0
        && ::fstat(file.handle(), &opened) == 0 && held.st_dev == opened.st_dev && held.st_ino == opened.st_ino;
    ::close(fd);
    if (same)
        return true;
    if (errorText)
        *errorText = file.isOpen() ? linkRefusalText(path) : writeFailureText(path, 0, file.errorString());
    file.close();
    return false;
}

} // namespace platform
