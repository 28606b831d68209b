#pragma once
// The memory figures of this process, for the benchmarks that measure their peak in a child process of their own.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>

namespace bench {

// A figure of this process from /proc/self/status, in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace bench
