#include "platform/SaveFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isLinkPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

QString linkRefusalText(const QString& path)
{
    return QStringLiteral("ファイル") + path + QStringLiteral("はほかの場所へのリンクのため、書き込みません。");
}

bool SaveFile::open(OpenMode mode)
{
    if (isLinkPath(fileName())) {
        setErrorString(linkRefusalText(fileName()));
        return false;
    }
    return QSaveFile::open(mode);
}

bool openAppending(QFile& file, bool truncate, QString* errorText)
{
    if (file.isOpen())
        file.close();
    const QString path = file.fileName();
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    if (truncate)
        flags |= O_TRUNC;
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // O_NOFOLLOW answers a link with ELOOP.
        if (errorText)
            *errorText = errno == ELOOP ? linkRefusalText(path) : QString::fromLocal8Bit(std::strerror(errno));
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
        *errorText = file.isOpen() ? linkRefusalText(path) : file.errorString();
    file.close();
    return false;
}

} // namespace platform
