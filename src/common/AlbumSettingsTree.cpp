#include "common/AlbumSettingsTree.h"

#include "common/FileFunctions.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlStream.h"
#include "platform/DiskSync.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The file is read a piece at a time into one buffer used over and over: a buffer of the whole file would cost its
// allocation too, page by page, which on a busy machine is more than its copy. Each piece is hashed (a digest of 128
// bits, AlbumSettingsDigest): bytes that differ from the ones kept pass for them only by a chance of one in 2^128.
constexpr qsizetype kPiece = AlbumSettingsDigest::kPiece;
using Digest = AlbumSettingsDigest::Value;

// What a read of a whole file found: the number of its bytes and their digest.
struct FileBytes {
    qsizetype size = 0;
    Digest digest{};
};

// The note of a full save as the file's tail gives it (AlbumSettingsListsNote): ranges checked to lie in order
// within the bytes before the note.
struct ListsNote {
    QList<QPair<qint64, qint64>> lists;
    qint64 bodyBytes = 0;
    Digest digest{};
};

constexpr QByteArrayView kNoteHead = "<!--lists ";
constexpr QByteArrayView kNoteEnd = "-->\r\n";
// The longest note a save writes, with room: two ranges, the size and the digest in decimal.
constexpr qsizetype kNoteMost = 256;

std::optional<qint64> numberOf(const QByteArray& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < 0 || text.isEmpty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    return n;
}

// The note at the end of `tail` (the file's last bytes; the file holds `fileSize`), or nothing.
std::optional<ListsNote> noteOf(QByteArrayView tail, qint64 fileSize)
{
    if (!tail.endsWith(kNoteEnd))
        return std::nullopt;
    const qsizetype at = QByteArrayView(tail).lastIndexOf(kNoteHead);
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> words =
        tail.sliced(at + kNoteHead.size(), tail.size() - at - kNoteHead.size() - kNoteEnd.size()).toByteArray().split(' ');
    // "a-b" ... "body" N "digest" X-Y
    if (words.size() < 4 || words.at(words.size() - 4) != "body" || words.at(words.size() - 2) != "digest")
        return std::nullopt;
    ListsNote note;
    const std::optional<qint64> body = numberOf(words.at(words.size() - 3));
    if (!body || *body != fileSize - (tail.size() - at))
        return std::nullopt;
    note.bodyBytes = *body;
    const QList<QByteArray> digest = words.last().split('-');
    if (digest.size() != 2)
        return std::nullopt;
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        note.digest[size_t(i)] = digest.at(i).toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
    }
    qint64 after = 0;
    for (qsizetype i = 0; i + 4 < words.size(); ++i) {
        const QList<QByteArray> ends = words.at(i).split('-');
        if (ends.size() != 2)
            return std::nullopt;
        const std::optional<qint64> from = numberOf(ends.at(0));
        const std::optional<qint64> to = numberOf(ends.at(1));
        if (!from || !to || *from < after || *to <= *from || *to > note.bodyBytes)
            return std::nullopt;
        note.lists.append({*from, *to});
        after = *to;
    }
    if (note.lists.isEmpty())
        return std::nullopt;
    return note;
}

// Reads the file at `path` through the gate, each piece filled whole (the last one shorter, maybe empty) and handed
// to `take` with its place in the file and whether it is the last; nothing when the file is refused or fails to read,
// or when it holds more than `most` bytes. With `note`, the note of a full save at the file's end is looked for first,
// and `body` given the digest of the bytes before it.
std::optional<FileBytes> readPieces(const QString& path, qsizetype most,
                                    const std::function<void(QByteArrayView, qint64, bool)>& take,
                                    std::optional<ListsNote>* note = nullptr, std::optional<Digest>* body = nullptr)
{
    QFile file;
    if (!platform::openOutsideFile(path, file, nullptr, platform::OutsideFileLimits{XmlDocument::kMaxFileBytes}))
        return std::nullopt;
    if (note) {
        // The size the file has now: one that grows or shrinks while it is read differs from the note's, or from
        // the bytes read, and the note is not taken.
        const qint64 size = file.size();
        const qint64 tail = qMin<qint64>(size, kNoteMost);
        if (size > 0 && file.seek(size - tail)) {
            const QByteArray last = file.read(tail);
            if (last.size() == tail)
                *note = noteOf(last, size);
        }
        if (!file.seek(0))
            return std::nullopt;
    }
    const qint64 bodyBytes = note && *note && body ? (*note)->bodyBytes : -1;
    QByteArray piece(kPiece, Qt::Uninitialized);
    AlbumSettingsDigest digest(AlbumSettingsNoteKey().value_or(AlbumSettingsDigest::Key{}));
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
        const qint64 at = digest.size();
        if (at + have > most)
            return std::nullopt;
        const QByteArrayView bytes(piece.constData(), have);
        if (bodyBytes >= at && bodyBytes <= at + have) {
            digest.add(bytes.first(qsizetype(bodyBytes - at)));
            *body = digest.value();
            digest.add(bytes.sliced(qsizetype(bodyBytes - at)));
        } else {
            digest.add(bytes);
        }
        const bool last = have < kPiece;
        take(bytes, at, last);
        if (last)
            return FileBytes{qsizetype(digest.size()), digest.value()};
    }
}

// The file last parsed: its path, size, digest and tree (null when those bytes did not read).
struct KeptTree {
    QString path;
    FileBytes bytes;
    XmlDocument tree;
    bool tooLarge = false; // refused for holding more than the readers keep
    QString why;           // ... past which bound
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
std::atomic<qint64> bytesParsed{0};

// A copy of `tree` of its own, so that what one reader changes no other sees.
XmlDocument copyOf(const XmlDocument& tree)
{
    if (!tree)
        return XmlDocument();
    XmlDocument copy = XmlDocument::create();
    copy.setDocumentElement(tree.documentElement());
    return copy;
}

// Parses the file at `path`, leaving out the ranges of `note` (when given) and checking the bytes before the note
// against its digest; `passed` tells whether they were the note's own (and so left out). Read to the end even when
// the parser refuses the document before it: the digest is of the whole file, and the readers after this one take
// the refusal from it.
std::optional<FileBytes> parseFile(const QString& path, std::optional<ListsNote>* note, XmlDocument& tree,
                                   bool* passed, bool* tooLarge, QString* why)
{
    XmlPrunedReader reader(AlbumSettingsPruning(), path);
    bool parsing = true;
    std::optional<Digest> body;
    const auto feed = [&](QByteArrayView part, bool end) {
        if (part.isEmpty() && !end)
            return;
        bytesParsed += part.size();
        parsing = parsing && reader.read(part, end);
    };
    const std::optional<FileBytes> read = readPieces(
        path, XmlDocument::kMaxFileBytes,
        [&](QByteArrayView piece, qint64 at, bool end) {
            if (!parsing)
                return;
            if (!note || !*note) {
                feed(piece, end);
                return;
            }
            // The parts of the piece outside the lists' contents, in order; the last of the piece (maybe empty)
            // carries the end.
            qint64 from = at;
            const qint64 to = at + piece.size();
            for (const auto& [skipFrom, skipTo] : (*note)->lists) {
                if (skipTo <= from)
                    continue;
                if (skipFrom >= to)
                    break;
                if (skipFrom > from)
                    feed(piece.sliced(qsizetype(from - at), qsizetype(skipFrom - from)), false);
                from = qMin(skipTo, to);
            }
            feed(piece.sliced(qsizetype(from - at), qsizetype(to - from)), end);
        },
        note, &body);
    if (!read)
        return std::nullopt;
    *passed = note && *note && body && *body == (*note)->digest;
    tree = reader.document();
    // Past a bound (the pruning's nodes or depth, the attributes of a tag, the nesting any reader takes): named.
    *why = reader.boundRefusal();
    *tooLarge = !why->isEmpty();
    return read;
}

} // namespace

void AlbumSettingsDigest::hashPiece(QByteArrayView piece, Key& key) const
{
    Key out{};
    crypto_shorthash_siphashx24(out.data(), reinterpret_cast<const unsigned char*>(piece.constData()),
                                static_cast<unsigned long long>(piece.size()), key.data());
    key = out;
}

void AlbumSettingsDigest::add(QByteArrayView bytes)
{
    m_size += bytes.size();
    while (!bytes.isEmpty()) {
        if (m_partial.isEmpty() && bytes.size() >= kPiece) {
            hashPiece(bytes.first(kPiece), m_key);
            bytes = bytes.sliced(kPiece);
            continue;
        }
        const qsizetype take = qMin(bytes.size(), kPiece - m_partial.size());
        m_partial.append(bytes.constData(), take);
        bytes = bytes.sliced(take);
        if (m_partial.size() == kPiece) {
            hashPiece(m_partial, m_key);
            m_partial.truncate(0);
        }
    }
}

AlbumSettingsDigest::Value AlbumSettingsDigest::value() const
{
    Key key = m_key;
    hashPiece(m_partial, key);
    Value v{};
    for (size_t i = 0; i < key.size(); ++i)
        v[i / 8] |= quint64(key[i]) << (8 * (i % 8));
    return v;
}

namespace {

// The key kept in `path` when it is a regular file of just a key's bytes, read through the outside files' gate: never
// through a link, and a FIFO or a device at the name is refused without waiting for it.
std::optional<AlbumSettingsDigest::Key> keptKey(const QString& path)
{
    AlbumSettingsDigest::Key key{};
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, nullptr, platform::OutsideFileLimits{qint64(key.size()), true});
    if (!bytes || bytes->size() != qsizetype(key.size()))
        return std::nullopt;
    std::copy(bytes->cbegin(), bytes->cend(), key.begin());
    return key;
}

} // namespace

std::optional<AlbumSettingsDigest::Key> AlbumSettingsNoteKey()
{
    static QMutex mutex;
    static std::optional<AlbumSettingsDigest::Key> key;
    static bool looked = false;
    QMutexLocker lock(&mutex);
    if (looked)
        return key;
    looked = true;
    const QString base = platform::userDataLocation();
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = base + QStringLiteral("/pictorum");
    const QString path = folder + QStringLiteral("/album-notes.key");
    key = keptKey(path);
    if (key || !QDir().mkpath(folder) || sodium_init() < 0)
        return key;
    // Made new, for this user alone; a file of another length (a write cut short) is made again. Two programs that
    // make it at once take the one that is there.
    if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
        QFile::remove(path);
    const int fd = platform::openForWriting(path, O_WRONLY | O_CREAT | O_EXCL, nullptr, 0600);
    if (fd >= 0) {
        AlbumSettingsDigest::Key made{};
        randombytes_buf(made.data(), made.size());
        const bool written = ::write(fd, made.data(), made.size()) == ssize_t(made.size())
            && platform::syncDescriptor(fd, path) == 0;
        ::close(fd);
        if (!written)
            QFile::remove(path);
    }
    key = keptKey(path);
    return key;
}

QByteArray AlbumSettingsListsNote(const QList<QPair<qint64, qint64>>& lists, qint64 bodyBytes,
                                  const AlbumSettingsDigest::Value& digest)
{
    QByteArray note = kNoteHead.toByteArray();
    for (const auto& [from, to] : lists)
        note += QByteArray::number(from) + '-' + QByteArray::number(to) + ' ';
    note += "body " + QByteArray::number(bodyBytes) + " digest " + QByteArray::number(quint64(digest[0]), 16) + '-'
        + QByteArray::number(quint64(digest[1]), 16) + kNoteEnd.toByteArray();
    return note;
}

// What is inside the held parts (the index data, the labels' data) is bounded as the tree a command makes of it is.
constexpr qint64 kMostHeldNodes = XmlDocument::kMostKeptNodes;

XmlPruning AlbumSettingsPruning()
{
    const auto is = [](const QString& name, const char* section) {
        return name.compare(QLatin1String(section), Qt::CaseInsensitive) == 0;
    };
    // What of a section below the root its readers take.
    const auto sectionKept = [is](const QString& section) {
        if (is(section, "ReportStyle"))
            return XmlKept::Whole;
        // Lists of entries (the album's attributes, the sorting levels), read once as a stream by readers
        // that take at most kMostSettingsEntries of them: held as their text, however many small
        // elements they hold.
        if (is(section, "AlbumPropertyList") || is(section, "SetFolder"))
            return XmlKept::HeldStreamed;
        // A folder a photo, in the largest albums: held as the text of what the open takes of it, which
        // it reads once as a stream (AlbumLoader), not as a tree of some hundreds of bytes a folder.
        if (is(section, "FolderList"))
            return XmlKept::HeldPruned;
        // Written back as they came, and read only by the commands that use them: held as their text.
        if (is(section, "Index") || is(section, "PrintLabelData"))
            return XmlKept::Held;
        for (const char* bare : {"PhotoList", "DraftList", "ExportXML"}) {
            if (is(section, bare))
                return XmlKept::Bare;
        }
        return XmlKept::Nothing;
    };
    // The sections met so far in this read (their names case-folded): each is read from its first element, so a
    // repeat is kept bare, to be named by the open, and nothing inside it costs memory.
    const auto seen = std::make_shared<QSet<QString>>();
    const auto first = [seen](const QString& section, XmlKept kept) {
        if (kept == XmlKept::Nothing)
            return kept;
        const QString key = section.toCaseFolded();
        if (seen->contains(key))
            return XmlKept::Bare;
        seen->insert(key);
        return kept;
    };
    return {[is, seen, first, sectionKept](const QStringList& path, const XmlStreamAttributes& attributes) {
                const QString& name = path.last();
                if (path.size() == 1) {
                    seen->clear(); // a read begins
                    return XmlKept::Whole;
                }
                const QString& section = path.at(1);
                if (path.size() == 2)
                    return first(section, sectionKept(section));
                if (is(section, "AlbumPropertyList") || is(section, "SetFolder"))
                    return XmlKept::Bare; // their entries' attributes
                if (is(section, "FolderList")) {
                    // The folders, each below its parent; a master's folders come from its master.
                    if (name != QLatin1String("Folder"))
                        return XmlKept::Nothing;
                    return attributes.value(QStringLiteral("FolderType")) == QLatin1String("Master") ? XmlKept::Bare
                                                                                                     : XmlKept::Whole;
                }
                // The print layout: its selections of printed attributes and its margins, each from the first
                // element of its name, as the sections are (a repeat kept bare, for the open to name).
                const QString parent = path.at(path.size() - 2);
                const auto once = [&](XmlKept kept) {
                    return first(path.mid(1).join(QLatin1Char('/')), kept);
                };
                // A selection is a list of entries as the two above are.
                if (path.size() == 3) {
                    if (name == QLatin1String("PhotoPropertyList"))
                        return once(XmlKept::HeldStreamed);
                    if (name == QLatin1String("ReportStylePhotoInfo"))
                        return once(XmlKept::Whole);
                    return name == QLatin1String("ReportStyleAlbumInfo") ? once(XmlKept::Bare) : XmlKept::Nothing;
                }
                if (parent == QLatin1String("ReportStylePhotoInfo"))
                    return name == QLatin1String("PhotoPropertyList") ? once(XmlKept::HeldStreamed) : XmlKept::Nothing;
                return XmlKept::Bare; // an entry of a selection
            },
            kMostSettingsNodes, kMostHeldNodes, kMostSettingsFolderNodes};
}

XmlDocument ReadHeldSettingsPart(const QString& path, XmlParseError* error)
{
    // The part's element in its own file stands where the settings file's root stands: what is inside it may nest one
    // level less than a file takes. Its comments are held and counted as the file's reader holds and counts them
    // (XmlKept::Held).
    XmlDocument part = LoadXmlPruned(NativePath(path),
                                     XmlPruning{[](const QStringList& at, const XmlStreamAttributes&) {
                                                    return at.size() == 1 ? XmlKept::Held : XmlKept::Whole;
                                                },
                                                -1, kMostHeldNodes, -1, XmlDeepestElements() - 2},
                                     error);
    // Taken only when the settings file can hold it: it is written there as it came.
    if (const QString unwritable = part ? UnwritableSettingsPart(part.documentElement()) : QString();
        !unwritable.isEmpty()) {
        if (error)
            *error = XmlParseError{unwritable, QString(), 0, 0, 0};
        return XmlDocument();
    }
    return part;
}

QString SettingsPartUnwritableReason(const QString& part, const QString& name)
{
    return part + QStringLiteral(" の名前またはコメント「") + VisibleName(name)
        + QStringLiteral("」には、アルバムファイル (Shift_JIS) にそのままの文字で書けない文字があります。");
}

QString SettingsPartUnwritableText(const QString& part, const QString& name)
{
    return SettingsPartUnwritableReason(part, name)
        + QStringLiteral("アルバムファイルに書き戻せないため、読み込めません。");
}

QString UnwritableSettingsPart(const XmlNode& part)
{
    const QString name = XmlShiftJisUnwritable(part, false);
    return name.isEmpty() ? QString() : SettingsPartUnwritableText(part.name(), name);
}

QString UnwritableSettingsPartReason(const XmlNode& part)
{
    const QString name = XmlShiftJisUnwritable(part, false);
    return name.isEmpty() ? QString() : SettingsPartUnwritableReason(part.name(), name);
}

QString SettingsListEntry::value(const QString& attribute) const
{
    for (const auto& [n, v] : attributes) {
        if (n == attribute)
            return v;
    }
    return QString();
}

bool SettingsListEntry::has(const QString& attribute) const
{
    return std::any_of(attributes.cbegin(), attributes.cend(), [&](const auto& a) { return a.first == attribute; });
}

void ForEachSettingsListEntry(const XmlNode& list, const std::function<bool(const SettingsListEntry&)>& take)
{
    class Entries : public XmlStreamHandler {
    public:
        explicit Entries(const std::function<bool(const SettingsListEntry&)>& take) : m_take(take) {}
        std::exception_ptr thrown;
        bool startElement(const QString& name, const XmlStreamAttributes& attributes) override
        {
            if (m_open++ != 1)
                return true;
            try {
                return m_take(SettingsListEntry{name, attributes.all()});
            } catch (...) {
                thrown = std::current_exception();
                return false;
            }
        }
        bool endElement() override
        {
            --m_open;
            return true;
        }
        bool text(QStringView) override { return true; }

    private:
        const std::function<bool(const SettingsListEntry&)>& m_take;
        int m_open = 0;
    } entries(take);
    XmlStreamElement(list, entries);
    if (entries.thrown)
        std::rethrow_exception(entries.thrown);
}

std::optional<QList<SettingsListEntry>> SettingsKeyedEntries(const XmlNode& list)
{
    QList<SettingsListEntry> taken;
    QSet<QString> keys;
    bool tooMany = false;
    ForEachSettingsListEntry(list, [&](const SettingsListEntry& entry) {
        const QString key = entry.value(QStringLiteral("Key"));
        if (keys.contains(key))
            return true;
        if (taken.size() >= kMostSettingsEntries) {
            tooMany = true;
            return false;
        }
        keys.insert(key);
        taken.append(entry);
        return true;
    });
    if (tooMany)
        return std::nullopt;
    return taken;
}

QList<QPair<QString, XmlNode>> SettingsEntryLists(const XmlNode& root)
{
    const auto section = [&root](const char* name) {
        for (const XmlNode& child : root.childElements()) {
            if (child.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return child;
        }
        return XmlNode();
    };
    QList<QPair<QString, XmlNode>> lists;
    const auto add = [&lists](const char* name, const XmlNode& list) {
        if (list)
            lists.append({QString::fromLatin1(name), list});
    };
    add("AlbumPropertyList", section("AlbumPropertyList"));
    add("SetFolder", section("SetFolder"));
    if (const XmlNode layout = section("ReportStyle")) {
        add("ReportStyle/PhotoPropertyList", layout.firstChildElement(QStringLiteral("PhotoPropertyList")));
        if (const XmlNode info = layout.firstChildElement(QStringLiteral("ReportStylePhotoInfo")))
            add("ReportStyle/ReportStylePhotoInfo/PhotoPropertyList",
                info.firstChildElement(QStringLiteral("PhotoPropertyList")));
    }
    return lists;
}

AlbumSettingsCheck::AlbumSettingsCheck() : m_reader(std::make_unique<XmlPrunedReader>(AlbumSettingsPruning())) {}

AlbumSettingsCheck::~AlbumSettingsCheck() = default;

void AlbumSettingsCheck::feed(QByteArrayView bytes)
{
    if (m_reading && !bytes.isEmpty())
        m_reading = m_reader->read(bytes, false);
}

void AlbumSettingsCheck::add(QByteArrayView bytes)
{
    const qint64 at = m_at;
    m_at += bytes.size();
    // The parts of the bytes outside the lists' contents, in order (a list whose end is not known yet reaches past
    // them: its end is marked before any byte after it is written).
    qint64 from = at;
    for (const auto& [passFrom, passTo] : m_passed) {
        const qint64 to = passTo < 0 ? std::numeric_limits<qint64>::max() : passTo;
        if (to <= from)
            continue;
        if (passFrom >= m_at)
            break;
        if (passFrom > from)
            feed(bytes.sliced(qsizetype(from - at), qsizetype(passFrom - from)));
        from = qMin(to, m_at);
    }
    if (from < m_at)
        feed(bytes.sliced(qsizetype(from - at)));
}

void AlbumSettingsCheck::passFrom(qint64 at)
{
    m_passed.append({at, -1});
}

void AlbumSettingsCheck::passTo(qint64 at)
{
    if (!m_passed.isEmpty() && m_passed.last().second < 0)
        m_passed.last().second = at;
}

QString AlbumSettingsCheck::refusal()
{
    if (m_reading)
        m_reading = m_reader->read(QByteArrayView(), true);
    const XmlDocument tree = m_reader->document();
    if (const QString bound = m_reader->boundRefusal(); !tree && !bound.isEmpty())
        return bound;
    if (!tree) {
        const QString reason = m_reader->error().reason;
        return reason.isEmpty() ? QStringLiteral("XML として読み込めません。") : reason;
    }
    const XmlNode root = tree.documentElement();
    if (root.name() != kAlbumRootName)
        return QStringLiteral("アルバムのファイルではありません。");
    for (const auto& [name, list] : SettingsEntryLists(root)) {
        if (!SettingsKeyedEntries(list))
            return SettingsListTooLongText(name);
    }
    return QString();
}

QString AlbumSettingsRefusal(QByteArrayView bytes)
{
    AlbumSettingsCheck check;
    check.add(bytes);
    return check.refusal();
}

QString SettingsNotPlacedText(const QString& refusal)
{
    return QStringLiteral("書き出した内容はアルバムを開くときに読み込めないため、ファイルを置き換えずに元のまま残しました。\r\n")
        + refusal;
}

QString SettingsListTooLongText(const QString& list)
{
    return list + QStringLiteral(" の項目が多すぎます。(読み込めるのは %1 個までです)").arg(kMostSettingsEntries);
}

XmlDocument ReadAlbumSettingsTree(const QString& path, bool* tooLarge, QString* why)
{
    const QString file = NativePath(path);
    if (tooLarge)
        *tooLarge = false;
    if (why)
        why->clear();
    QMutexLocker lock(&keptMutex());
    const KeptTree last = kept();
    lock.unlock();
    if (last.path == file) {
        const std::optional<FileBytes> now =
            readPieces(file, last.bytes.size, [](QByteArrayView, qint64, bool) {});
        if (now && now->size == last.bytes.size && now->digest == last.bytes.digest) {
            if (tooLarge)
                *tooLarge = last.tooLarge;
            if (why)
                *why = last.why;
            return copyOf(last.tree);
        }
    }
    ++parses;
    XmlDocument tree;
    std::optional<ListsNote> note;
    bool passed = false;
    bool large = false;
    QString bound;
    // A note is looked for only with this user's key: without it no note could be one this user's save wrote.
    std::optional<FileBytes> read =
        parseFile(file, AlbumSettingsNoteKey() ? &note : nullptr, tree, &passed, &large, &bound);
    if (read && note && (!passed || !tree)) {
        // Not the bytes the save wrote, or they did not read without the lists: the whole file is parsed.
        read = parseFile(file, nullptr, tree, &passed, &large, &bound);
    }
    if (!read)
        return XmlDocument(); // refused by the gate, or unreadable
    KeptTree now{file, *read, copyOf(tree), large, bound};
    lock.relock();
    kept() = std::move(now);
    if (tooLarge)
        *tooLarge = large;
    if (why)
        *why = bound;
    return tree;
}

int AlbumSettingsTreeParses()
{
    return parses.load();
}

qint64 AlbumSettingsTreeBytesParsed()
{
    return bytesParsed.load();
}
