/*
 * Converts drag entries to and from the data a drag carries. Each entry's text is its kind's
 * prefix from one shared table followed by its value, and parse reverses that. Make writes the
 * program's own entries as a version number followed by a string list in the private MIME type,
 * and files as local URLs. Read decodes the private list first, then appends the local files, so a
 * round trip keeps own entries in order ahead of files.
 */
#include "common/DragEntries.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>

namespace {

// One row per prefixed kind; prefix() and parse() both search the same table, so the two
// directions stay in step.
struct Prefix {
    DragEntryKind kind;
    const char* text;
};

// The two-character prefixes first: "@," is the photo entry that any other "@" text falls back to.
const Prefix kPrefixes[] = {
    {DragEntryKind::AlbumFolder, "@a,"},        {DragEntryKind::MasterFolder, "@@,"},
    {DragEntryKind::MasterEditorFolder, "@2,"}, {DragEntryKind::CsvFolder, "@4,"},
    {DragEntryKind::MailPhoto, "@3,"},          {DragEntryKind::Photo, "@,"},
};

// The version of the entry list in the program's own type.
constexpr quint32 kFormatVersion = 1;

} // namespace

bool DragEntry::isFolder() const
{
    return kind == DragEntryKind::AlbumFolder || kind == DragEntryKind::MasterFolder
        || kind == DragEntryKind::CsvFolder;
}

QString DragEntry::prefix(DragEntryKind kind)
{
    // File has no row, so its prefix is empty and text() returns the bare path.
    for (const Prefix& p : kPrefixes) {
        if (p.kind == kind)
            return QLatin1String(p.text);
    }
    return QString();
}

QString DragEntry::text() const
{
    return prefix(kind) + value;
}

std::optional<DragEntry> DragEntry::parse(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return std::nullopt;
    for (const Prefix& p : kPrefixes) {
        const QLatin1String prefix(p.text);
        if (text.startsWith(prefix))
            return DragEntry{p.kind, text.mid(prefix.size())};
    }
    // Another "@" entry: a photo keyed by the text after the first comma.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // For example, "@9,key" becomes a photo "key", and "@x" with no comma becomes a photo with an
    // empty key.
    return DragEntry{DragEntryKind::Photo, comma >= 0 ? text.mid(comma + 1) : QString()};
}

namespace DragData {

QMimeData* Make(const QList<DragEntry>& entries)
{
    auto* data = new QMimeData;
    QStringList own;
    QList<QUrl> files;
    for (const DragEntry& e : entries) {
        if (e.kind == DragEntryKind::File)
            files << QUrl::fromLocalFile(e.value);
        else
            own << e.text();
    }
    // The private type is set only when there are own entries, so a drag of files alone carries
    // only the URL list.
    if (!own.isEmpty()) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writer and reader fix the same stream version so the serialised list decodes
        // identically.
        out.setVersion(QDataStream::Qt_6_0);
        out << kFormatVersion << own;
        data->setData(kMimeType, bytes);
    }
    if (!files.isEmpty())
        data->setUrls(files);
    return data;
}

QMimeData* ForPhotos(const QStringList& photoKeys)
{
    QList<DragEntry> entries;
    for (const QString& key : photoKeys)
        entries << DragEntry::photo(key);
    return Make(entries);
}

QList<DragEntry> Read(const QMimeData* data)
{
    QList<DragEntry> entries;
    if (!data)
        return entries;
    if (data->hasFormat(kMimeType)) {
        QDataStream in(data->data(kMimeType));
        in.setVersion(QDataStream::Qt_6_0);
        quint32 version = 0;
        QStringList own;
        in >> version;
        // On a different version number or a failed read, every own entry is dropped while the
        // files are still read.
        if (version == kFormatVersion) {
            in >> own;
            if (in.status() == QDataStream::Ok) {
                for (const QString& text : std::as_const(own)) {
                    if (const auto entry = DragEntry::parse(text))
                        entries << *entry;
                }
            }
        }
    }
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            // Non-local URLs and empty paths are skipped, so only local files become File entries.
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                entries << DragEntry::file(url.toLocalFile());
        }
    }
    return entries;
}

} // namespace DragData
