#pragma once
// The one drag-and-drop format of the program. A drag carries a list of entries, each one of:
//
//   "@," + photo key            a photo of the open album (the photo list, the unsorted box)
//   "@a," + full path           a folder of the album's tree (the folder tree)
//   "@@," + full path           a folder of the master shown in the master browser
//   "@2," + full path           a folder of the master being edited
//   "@4," + full path           a folder read from a CSV folder list
//   "@3," + photo key           a photo of a received mail (its key in the mail's own album)
//   a file path                 a real file (the file manager, another program)
//
// The program's own entries travel in a MIME type of its own (kMimeType); real files travel as text/uri-list, so
// that other programs can take them and the program takes files from the file manager. Entries beginning with "@"
// are read only from the program's own type, and from text/uri-list only local files are taken: a file whose name
// happens to begin with "@" stays a file, and nothing from outside can pose as a photo or folder of the album.
//
// The sources make their data with DragData::Make (or ForPhotos); the targets read it with DragData::Read.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// What an entry stands for.
enum class DragEntryKind {
    Photo,              // "@,"
    AlbumFolder,        // "@a,"
    MasterFolder,       // "@@,"
    MasterEditorFolder, // "@2,"
    CsvFolder,          // "@4,"
    MailPhoto,          // "@3,"
    File,               // a file path
};

struct DragEntry {
    DragEntryKind kind = DragEntryKind::File;
    // The photo key or folder path after the prefix; the path of a file.
    QString value;

    static DragEntry photo(const QString& key) { return {DragEntryKind::Photo, key}; }
    static DragEntry albumFolder(const QString& path) { return {DragEntryKind::AlbumFolder, path}; }
    static DragEntry file(const QString& path) { return {DragEntryKind::File, path}; }

    // Whether the entry names a folder that a drop copies or moves ("@a,", "@@,", "@4,").
    bool isFolder() const;
    // The entry as the list carries it: the prefix followed by the value; a file's path as it is.
    QString text() const;
    // The prefix of a kind ("@a," ...; "" for a file).
    static QString prefix(DragEntryKind kind);
    // An entry of the program's own list: the prefixes above; any other text beginning with "@" is a photo whose key
    // is the text after its first comma. nullopt for text that does not begin with "@".
    static std::optional<DragEntry> parse(const QString& text);

    bool operator==(const DragEntry& other) const { return kind == other.kind && value == other.value; }
};

namespace DragData {

// The program's own MIME type.
inline const QString kMimeType = QStringLiteral("application/x-pictorum-drag-entries");

// The data of a drag: the program's entries in its own type, the files as local file URLs. The caller (a QDrag)
// owns the result.
QMimeData* Make(const QList<DragEntry>& entries);
// The data of a drag of photos of the open album: one "@," entry per key, in order.
QMimeData* ForPhotos(const QStringList& photoKeys);
// The entries of dropped data, in order: the program's own entries, then the local files of text/uri-list. Empty
// for null data.
QList<DragEntry> Read(const QMimeData* data);

} // namespace DragData
