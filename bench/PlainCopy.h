#pragma once
// What the copy benchmarks measure against: incompressible file contents, a plain byte copy of files in large blocks
// (no reflink, nothing forced to the disk) after the file system has written out what was left before, and the
// median of the runs.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace bench {

// `size` bytes of noise from the seed (JPEG data does not compress either).
inline QByteArray noise(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 rng(seed);
    auto* words = reinterpret_cast<quint32*>(bytes.data());
    for (qint64 i = 0; i < size / 4; ++i)
        words[i] = rng();
    return bytes;
}

// Copies `files` into the folder `target` (made when missing) as "f1", "f2" ...; the seconds it took.
inline double plainCopySeconds(const QStringList& files, const QString& target)
{
    QDir().mkpath(target);
    ::sync();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString& source : files) {
        QFile in(source);
        QFile out(target + QStringLiteral("/f%1").arg(++n));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            throw std::runtime_error("copy");
        for (qint64 r; (r = in.read(buffer.data(), buffer.size())) > 0;)
            out.write(buffer.constData(), r);
    }
    return t.nsecsElapsed() / 1e9;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
