#include "common/AlbumSettingsTree.h"

#include "common/FileFunctions.h"
#include "common/XmlStream.h"
#include "platform/OutsideFile.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>
#include <optional>

namespace {

// The digest of a file's bytes: each piece of kPiece bytes (the last one shorter) hashed with the digest of the pieces
// before it as its seed, twice, from two independent seeds. Bytes that differ from the ones kept pass for them only by
// a chance of one in 2^128. In pieces so that the bytes of a file read again need not be held whole: a read into one
// buffer used over and over costs a copy of the file, where a buffer of the whole file costs its allocation too, page
// by page (far more than the copy on a busy machine).
constexpr qsizetype kPiece = 1024 * 1024;
using Digest = std::array<size_t, 2>;
constexpr Digest kSeeds = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL};

void addPiece(Digest& digest, const char* data, qsizetype size)
{
    for (size_t& d : digest)
        d = qHashBits(data, size_t(size), d);
}

Digest digestOf(QByteArrayView bytes)
{
    Digest digest = kSeeds;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece)
        addPiece(digest, bytes.data() + at, std::min(kPiece, bytes.size() - at));
    return digest;
}

// The file last parsed: its path, size, digest and tree (null when those bytes did not read).
struct KeptTree {
    QString path;
    qsizetype size = -1;
    Digest digest = {0, 0};
    XmlDocument tree;
};

QMutex& keptMutex()
{
    static QMutex mutex;
    return mutex;
}

KeptTree& kept()
{
    static KeptTree tree;
    return tree;
}

std::atomic<int> parses{0};

// Whether the file at `path` holds `size` bytes of that digest, read through the gate a piece at a time (and no
// further than `size` and one byte: a longer file is another one).
bool holdsBytes(const QString& path, qsizetype size, const Digest& digest)
{
    QFile file;
    if (!platform::openOutsideFile(path, file, nullptr, platform::OutsideFileLimits{XmlDocument::kMaxFileBytes}))
        return false;
    QByteArray piece(kPiece, Qt::Uninitialized);
    Digest read = kSeeds;
    qsizetype total = 0;
    for (;;) {
        // Each piece is filled whole before it is hashed (a read may return less): the pieces are those digestOf
        // cuts.
        qsizetype have = 0;
        while (have < kPiece) {
            const qint64 got = file.read(piece.data() + have, kPiece - have);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            have += qsizetype(got);
        }
        total += have;
        if (total > size)
            return false;
        if (have > 0)
            addPiece(read, piece.constData(), have);
        if (have < kPiece)
            return total == size && read == digest;
    }
}

// A copy of `tree` of its own, so that what one reader changes no other sees.
XmlDocument copyOf(const XmlDocument& tree)
{
    if (!tree)
        return XmlDocument();
    XmlDocument copy = XmlDocument::create();
    copy.setDocumentElement(tree.documentElement());
    return copy;
}

} // namespace

bool AlbumSettingsKeepsChildren(int depth, const QString& name)
{
    return depth != 1
        || (name.compare(QStringLiteral("PhotoList"), Qt::CaseInsensitive) != 0
            && name.compare(QStringLiteral("DraftList"), Qt::CaseInsensitive) != 0);
}

XmlDocument ReadAlbumSettingsTree(const QString& path)
{
    const QString file = NativePath(path);
    {
        QMutexLocker lock(&keptMutex());
        const KeptTree last = kept();
        lock.unlock();
        if (last.path == file && holdsBytes(file, last.size, last.digest))
            return copyOf(last.tree);
    }
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(file, nullptr, platform::OutsideFileLimits{XmlDocument::kMaxFileBytes});
    if (!bytes)
        return XmlDocument();
    ++parses;
    XmlDocument tree = ParseXmlPruned(*bytes, &AlbumSettingsKeepsChildren, nullptr, file);
    KeptTree read{file, bytes->size(), digestOf(*bytes), copyOf(tree)};
    QMutexLocker lock(&keptMutex());
    kept() = std::move(read);
    return tree;
}

int AlbumSettingsTreeParses()
{
    return parses.load();
}
