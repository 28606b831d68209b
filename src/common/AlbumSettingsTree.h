#pragma once
// The album settings file (".qma", ".qmb", or a template's) as its readers take it: a tree of what they read of it
// (AlbumSettingsPruning), without what its photo and drawing lists hold ("PhotoList" and "DraftList" under the root,
// in any case; a full save holds every photo there, most of such a file, and the database gives them) and without any
// element no reader reads, so that what the open keeps is bounded by what its readers take, not by the file's bytes.
//
// One open reads the file several times over (the probes of its root, the refusals said before the open album
// closes, the head the load reads): the tree of the last file read is kept with a digest of its bytes, and a read
// that finds the same bytes at the same path takes a copy of that tree instead of parsing them again. So the file is
// parsed once however many readers look at it; each later look reads its bytes, to know they are the same, and
// nothing more. A file changed in between is parsed again: every reader sees the file as it was when it looked.
//
// A full save adds a note after the root's end ("<!--lists …-->"): where the contents of the photo and drawing lists
// lie and a digest of every byte before the note. A file whose bytes are still those the save wrote is parsed without
// those contents, which are the writer's own and the database's; a file changed in any byte is parsed as a whole, so
// that damage anywhere refuses it as before.
#include "common/XmlDocument.h"
#include "common/XmlStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The tree of the settings file at `path` (a stored path, NativePath) as AlbumSettingsPruning keeps it; the caller's own
// copy, free to change. A null document when the file is refused (no regular file, larger than
// XmlDocument::kMaxFileBytes), does not read as a whole as XML, or holds more than kMostSettingsNodes nodes of what is
// kept.
// `tooLarge` (when given) tells a file refused for holding more than that or than another bound of the pruning, `why`
// (when given) which bound, in the pruned read's words (XmlTooManyNodesText).
XmlDocument ReadAlbumSettingsTree(const QString& path, bool* tooLarge = nullptr, QString* why = nullptr);

// What of the settings file its readers take, as a pruned read keeps it: the sections of the root the readers read
// (the album's attributes, the folders, the print layout, the sorting levels, the export options, the index data and
// the media labels' data, any case of their names), of each what its reader takes (the folders' tree without a
// master's folders, which come from the master, held as its text, XmlKept::HeldPruned, which the open reads as a
// stream; the print layout's selections and margins, each from the first element of its name, a repeat kept bare for
// the open to name, as a section's is; the lists of entries, the album's attributes, the sorting levels
// and the print layout's two selections, each entry bare, held as their text, XmlKept::HeldStreamed, which the open
// reads as a stream taking at most kMostSettingsEntries of each), the index data and the
// labels' data held whole as their text (XmlKept::Held: they are written back as they came, and made a tree only when
// a command uses them, XmlHeldElement; each of at most XmlDocument::kMostKeptNodes nodes, as the index data the grid
// editor hands back; their comments held with them and counted as nodes; none is kept elsewhere), the photo and
// drawing lists without their contents (the database gives them); nothing of any other element. Each section is
// kept from its first element (its name in any case), as the open reads it: a repeat is kept bare, for the open to
// name, nothing inside it kept. At most kMostSettingsNodes nodes, and kMostSettingsFolderNodes in its folders: a file that holds more
// in those parts, or more in its index or labels' data, is refused as damaged.
XmlPruning AlbumSettingsPruning();
// The most nodes (elements, attributes, texts) the tree of a settings file keeps: room for a folder of its own for every
// photo of the largest album, with the three attributes each folder has, and for all else a settings file holds outside
// its lists (some thousand nodes); some tens of megabytes of tree at the most.
inline constexpr qint64 kMostSettingsNodes = 250'000;
// The most nodes the folder list's folders make, counted apart from those (held as their text, they cost their bytes,
// and the open makes the album's folders of them as it makes them of the database's rows): 250,000 folders with their
// three attributes, some 15 MB of file and 120 MB of folders. A full save of an album of more folders than
// kMostSettingsNodes leaves room for (which the database takes) opens again from its file.
inline constexpr qint64 kMostSettingsFolderNodes = 1'000'000;
// The most entries the reader of a list of the settings file takes (after its conversions; an entry of a key taken
// already is no new one): the album's attributes, the sorting levels, each of the print layout's two selections. A
// file that gives more is refused at the open, naming the list and this bound (SettingsListBoundText). Each entry is
// written back as one element of at most kMostSettingsEntryNodes nodes, so that all the lists together, as the
// writers write them, stay within what the reader keeps of a file (kMostSettingsNodes), with room for the rest.
inline constexpr qint64 kMostSettingsEntries = 5'000;
// What a writer writes of an entry at the most: an album attribute written whole, the element and 15 attributes; an
// entry of the other lists, the element and its three attributes.
inline constexpr qint64 kMostAttributeEntryNodes = 16;
inline constexpr qint64 kMostShortEntryNodes = 4;
static_assert(kMostSettingsEntries * (kMostAttributeEntryNodes + 3 * kMostShortEntryNodes) + 50'000
              <= kMostSettingsNodes);
// Why the open refuses a file whose list `list` ("AlbumPropertyList", "SetFolder", "ReportStyle/PhotoPropertyList"
// ...) gives its reader more than kMostSettingsEntries entries.
QString SettingsListTooLongText(const QString& list);

// One entry of a list of the settings file: its element's name and attributes.
struct SettingsListEntry {
    QString name;
    QList<QPair<QString, QString>> attributes;

    QString value(const QString& attribute) const;
    bool has(const QString& attribute) const;
};
// Hands each child element of the list `list` (held as its text, AlbumSettingsPruning, or a tree) to `take`, in order,
// read as a stream: a list of many small elements costs no tree of them. `take` answers false to stop; what it throws
// stops the read and is thrown on once the parser has let go of it.
void ForEachSettingsListEntry(const XmlNode& list, const std::function<bool(const SettingsListEntry&)>& take);
// The entries of a list of key, caption and value (the sorting levels, a print selection; the album's attributes by
// their keys) as its reader takes them: the first entry of each key, at most kMostSettingsEntries of them; nothing
// when the list gives more.
std::optional<QList<SettingsListEntry>> SettingsKeyedEntries(const XmlNode& list);
// The lists of entries of the settings file whose tree's root is `root`, as the open takes them, each with the name
// the open gives it (SettingsListTooLongText): the album's attributes, the sorting levels and the print layout's two
// selections, each from the first element of its name (a section's in any case) below the first of its parent.
QList<QPair<QString, XmlNode>> SettingsEntryLists(const XmlNode& root);

// The settings file a save makes, read as it is written by the open's own reader: the pruning and its bounds
// (AlbumSettingsPruning) and the bounds of the lists' readers (SettingsEntryLists, SettingsKeyedEntries), so that a
// save never places a file the next open refuses. The bytes are handed in order as they are written; the contents of
// the photo and drawing lists, which the next open passes over while the file's bytes are those written
// (AlbumSettingsListsNote), are passed over here too, marked where they begin and end (places among the bytes handed
// or still to come), so that the check of a file of many photos costs what is outside them.
class AlbumSettingsCheck {
public:
    AlbumSettingsCheck();
    ~AlbumSettingsCheck();
    AlbumSettingsCheck(const AlbumSettingsCheck&) = delete;
    AlbumSettingsCheck& operator=(const AlbumSettingsCheck&) = delete;

    // The next bytes of the file.
    void add(QByteArrayView bytes);
    // The contents of a list begin at `at`; they end at `at` (each after its beginning, in the order of the bytes).
    void passFrom(qint64 at);
    void passTo(qint64 at);
    // Once every byte is handed: why the open would refuse the file (the bound passed, in its reader's words; the
    // parser's reason), or "" when it takes it.
    QString refusal();

private:
    void feed(QByteArrayView bytes);
    std::unique_ptr<XmlPrunedReader> m_reader;
    QList<QPair<qint64, qint64>> m_passed; // [from, to) of the lists' contents; to -1 while it is not known
    qint64 m_at = 0;
    bool m_reading = true;
};
// The same for a settings file made whole (`bytes`), read without passing over anything.
QString AlbumSettingsRefusal(QByteArrayView bytes);
// Why a save leaves the settings file as it was: what it made, the open's reader refuses (`refusal`, the bound).
QString SettingsNotPlacedText(const QString& refusal);

// A name or comment of the index data or the labels' data (`part`: "Index", "PrintLabelData") that the settings file's
// writer does not write as itself (XmlShiftJisUnwritable: its own converter writes a reference there, which no name or
// comment may hold), named where such data come in (the open, the grid editor's hand-back): the writers could never
// write them back. The reason alone, which a save that would have to write such a name gives (SettingsNotPlacedText).
QString SettingsPartUnwritableReason(const QString& part, const QString& name);
// The same as the refusal of a file read: the reason and that it is not read.
QString SettingsPartUnwritableText(const QString& part, const QString& name);
// That text for the first such name of the element `part` (held or a tree: its attributes and all inside it; not its
// own name, which the writers write as theirs), or "" when it holds none.
QString UnwritableSettingsPart(const XmlNode& part);
// The reason alone for the first such name of `part`, or "" when it holds none.
QString UnwritableSettingsPartReason(const XmlNode& part);

// A part of the settings file that comes from elsewhere as a file of its own, whose document element is the part (the
// index data the grid editor hands back, "Index"), read as the settings file's reader reads that part
// (AlbumSettingsPruning): held as its text, what is inside it counted by the same rule (elements, attributes and
// texts) against the same bound (XmlDocument::kMostKeptNodes), and nested no deeper than it may lie in a settings
// file, one level below its root. So what is taken here is written into the settings file as what its reader takes
// again; one holding a name the settings file cannot hold is refused (UnwritableSettingsPart). A null document, with
// the reason in `error` (the bound or the name named), for a file refused or not read.
XmlDocument ReadHeldSettingsPart(const QString& path, XmlParseError* error = nullptr);

// How many times ReadAlbumSettingsTree has parsed a file since the program started (not taken from the kept tree):
// for tests that a file is parsed once for the readers of one open.
int AlbumSettingsTreeParses();
// How many bytes ReadAlbumSettingsTree has handed to the parser since the program started: for tests that the lists
// of a file as its save wrote it are passed over.
qint64 AlbumSettingsTreeBytesParsed();

// A digest of bytes as the settings file's readers take it: the same for the same bytes however they come in, in
// any process on any machine given the same key (SipHash of each piece of the bytes, keyed with the digest of the
// pieces before it, the first with `key`).
class AlbumSettingsDigest {
public:
    using Value = std::array<quint64, 2>;
    using Key = std::array<unsigned char, 16>;
    static constexpr qsizetype kPiece = 256 * 1024;

    explicit AlbumSettingsDigest(const Key& key = {}) : m_key(key) {}
    void add(QByteArrayView bytes);
    // The digest of all bytes added so far, and their number.
    Value value() const;
    qint64 size() const { return m_size; }

private:
    void hashPiece(QByteArrayView piece, Key& key) const;

    QByteArray m_partial; // the bytes of the piece under way
    Key m_key{};
    qint64 m_size = 0;
};

// The key of this user's notes: random bytes made once and kept in the user's data folder (readable by the user
// alone), so that a note is taken only from a file this user's saves wrote: a file from elsewhere, whose note anyone
// could make up, is parsed whole like every other reader of it parses it. Nothing when the key can be neither read
// nor made; no note is then written or taken.
std::optional<AlbumSettingsDigest::Key> AlbumSettingsNoteKey();

// The note a full save puts after the root's end: the byte ranges [from, to) of the lists' contents, the number of
// bytes before the note and their digest (with the key of AlbumSettingsNoteKey).
QByteArray AlbumSettingsListsNote(const QList<QPair<qint64, qint64>>& lists, qint64 bodyBytes,
                                  const AlbumSettingsDigest::Value& digest);
