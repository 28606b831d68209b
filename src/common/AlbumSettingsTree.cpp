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
#include <functional>
#include <optional>

namespace {

// The file is read a piece at a time into one buffer used over and over: a buffer of the whole file would cost its
// allocation too, page by page, which on a busy machine is more than its copy. Each piece is hashed, with the digest
// of the pieces before it as its seed, twice, from two independent seeds: bytes that differ from the ones kept pass
// for them only by a chance of one in 2^128.
constexpr qsizetype kPiece = 256 * 1024;
using Digest = std::array<size_t, 2>;
constexpr Digest kSeeds = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL};

// What a read of a whole file found: the number of its bytes and their digest.
struct FileBytes {
    qsizetype size = 0;
    Digest digest = kSeeds;
};

// Reads the file at `path` through the gate, each piece filled whole (the last one shorter, maybe empty) and handed
// to `take` with whether it is the last; nothing when the file is refused or fails to read, or when it holds more
// than `most` bytes.
std::optional<FileBytes> readPieces(const QString& path, qsizetype most,
                                    const std::function<void(QByteArrayView, bool)>& take)
{
    QFile file;
    if (!platform::openOutsideFile(path, file, nullptr, platform::OutsideFileLimits{XmlDocument::kMaxFileBytes}))
        return std::nullopt;
    QByteArray piece(kPiece, Qt::Uninitialized);
    FileBytes read;
    for (;;) {
        qsizetype have = 0;
        while (have < kPiece) {
            const qint64 got = file.read(piece.data() + have, kPiece - have);
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            have += qsizetype(got);
        }
        read.size += have;
        if (read.size > most)
            return std::nullopt;
        for (size_t& d : read.digest)
            d = qHashBits(piece.constData(), size_t(have), d);
        const bool last = have < kPiece;
        take(QByteArrayView(piece.constData(), have), last);
        if (last)
            return read;
    }
}

// The file last parsed: its path, size, digest and tree (null when those bytes did not read).
struct KeptTree {
    QString path;
    FileBytes bytes;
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
    QMutexLocker lock(&keptMutex());
    const KeptTree last = kept();
    lock.unlock();
    if (last.path == file) {
        const std::optional<FileBytes> now = readPieces(file, last.bytes.size, [](QByteArrayView, bool) {});
        if (now && now->size == last.bytes.size && now->digest == last.bytes.digest)
            return copyOf(last.tree);
    }
    ++parses;
    // Read to the end even when the parser refuses the document before it: the digest is of the whole file, and the
    // readers after this one take the refusal from it.
    XmlPrunedReader reader(&AlbumSettingsKeepsChildren, file);
    bool parsing = true;
    const std::optional<FileBytes> read =
        readPieces(file, XmlDocument::kMaxFileBytes,
                   [&](QByteArrayView piece, bool end) { parsing = parsing && reader.read(piece, end); });
    if (!read)
        return XmlDocument(); // refused by the gate, or unreadable
    XmlDocument tree = reader.document();
    KeptTree now{file, *read, copyOf(tree)};
    lock.relock();
    kept() = std::move(now);
    return tree;
}

int AlbumSettingsTreeParses()
{
    return parses.load();
}
