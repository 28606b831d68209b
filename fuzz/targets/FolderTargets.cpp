// Fuzz targets of what the program leaves in the folders it writes and reads again: the markers a copy leaves in the
// folders it builds and sets aside - a folder beside an album (on a medium, in an album received from elsewhere) may
// carry any marker text, and the sweeps of the open, the copies and the exports read it and decide by it what to
// remove, put back or hand on - and the list an export keeps of the files it wrote, by which the next export there
// tells them from the user's.
#include "FuzzTarget.h"

#include "album/PartialCopies.h"
#include "mainwindow/AttributeCsv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <iterator>

namespace {

// The folders beside the album "現場.qma", one a slot of the input. The tags are those the seeds' markers name.
const QString kPlace = QStringLiteral("現場.Files");
const QString kFolders[] = {
    kPlace,                                         // the album's files folder
    kPlace + QStringLiteral(".old-fuzzfuzzfuzz1"),  // set aside by the copy of that tag
    kPlace + QStringLiteral(".part-fuzzfuzzfuzz1"), // built by it, or exchanged out of the place
    QStringLiteral(".pictorum-") + kPlace + QStringLiteral(".part-fuzzfuzzfuzz1"), // its first, hidden name
    kPlace + QStringLiteral(".old-fuzzfuzzfuzz2"),                                 // set aside by another copy
};
constexpr int kFolderCount = int(std::size(kFolders));

// What the first line of the input asks for, a letter a thing.
struct Layout {
    bool folder[kFolderCount] = {};
    bool heldAlbumFile = false; // the place still holds the album file that was to go beside it
    bool placeDatabase = false; // the place holds the album database
    bool placeBackups = false;  // the place has backups of its own
};

Layout readLayout(const QByteArray& line)
{
    Layout layout;
    const char letters[kFolderCount] = {'P', 'O', 'R', 'N', 'U'}; // the letter of each folder
    for (int i = 0; i < kFolderCount; ++i)
        layout.folder[i] = line.contains(letters[i]);
    layout.heldAlbumFile = line.contains('H');
    layout.placeDatabase = line.contains('D');
    layout.placeBackups = line.contains('B');
    return layout;
}

// Writes a file of the layout; false when it cannot (a full disk): the input is not run then.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size() && file.flush();
}

// Every file below `folder`, by name (each name is made once).
QSet<QString> filesBelow(const QString& folder)
{
    QSet<QString> names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.insert(QFileInfo(it.next()).fileName());
    return names;
}

// What an export's carry does with a folder set aside whose place a new folder took: all that is not the marker
// moves into the new folder where its name is free.
bool carryAll(const QString& from, const QString& to)
{
    bool all = true;
    for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name.startsWith(kPartialCopyMarkerName))
            continue;
        const QString target = to + QLatin1Char('/') + name;
        all = !QFileInfo::exists(target) && QDir().rename(from + QLatin1Char('/') + name, target) && all;
    }
    return all;
}

} // namespace

// The input: a first line of letters naming what lies beside the album (P the files folder, O the folder set aside
// under the first tag, R the folder built under it, N that folder's hidden first name, U the folder set aside under
// the second tag; H the album file still held in the files folder, D its database there, B its own backups), then
// pieces cut at the lines "--8<--", each a slot character and the text of a file: digit 2k the marker of folder k,
// 2k+1 its draft; letter "a" + k the journal of a replacement into the album's folder that built its entries in folder
// k (Replacement::putEntries). The sweeps run as an open and a copy there run them; nothing the user had may be lost:
// a folder with no marker nor draft keeps every file, the files folder keeps its photo unless it held the album file
// (a copy that never finished), the backups and unclaimed photos of a folder set aside are found somewhere, and a
// folder set aside loses its photos only to a files folder that stands with the database - but for a folder marked as
// an entry such a replacement put there, which a journal may take back.
PICTORUM_FUZZ_TARGET(copy_markers)
{
    const QString album = fuzz::writeInput(QByteArray(), QStringLiteral("albums/現場.qma"));
    const QString root = QFileInfo(album).absolutePath();
    const qsizetype lineEnd = bytes.indexOf('\n');
    const Layout layout = readLayout(lineEnd < 0 ? bytes : bytes.left(lineEnd));
    const QString place = root + QLatin1Char('/') + kPlace;

    // Each folder holds a photo named after its slot; a folder set aside holds the album database, backups and
    // unclaimed photos too.
    bool written = true;
    for (int i = 0; i < kFolderCount; ++i) {
        if (!layout.folder[i])
            continue;
        const QString folder = root + QLatin1Char('/') + kFolders[i];
        written = writeFile(folder + QStringLiteral("/Photo/photo%1.JPG").arg(i), "JPG") && written;
        if (i == 1 || i == 4) {
            written = writeFile(folder + QStringLiteral("/現場.db"), "db")
                && writeFile(folder + QStringLiteral("/BackUp/backup%1.zip").arg(i), "zip")
                && writeFile(folder + QStringLiteral("/Unclaimed/unclaimed%1.JPG").arg(i), "JPG") && written;
        }
    }
    if (layout.folder[0]) {
        if (layout.heldAlbumFile)
            written = writeFile(place + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-現場.qma"), "qma")
                && written;
        if (layout.placeDatabase)
            written = writeFile(place + QStringLiteral("/現場.db"), "db") && written;
        if (layout.placeBackups)
            written = writeFile(place + QStringLiteral("/BackUp/backup0.zip"), "zip") && written;
    }
    bool marked[kFolderCount] = {};
    bool entry[kFolderCount] = {}; // marked as an entry put in the folder
    bool journal = false;
    if (lineEnd >= 0) {
        qsizetype at = lineEnd + 1;
        const QByteArray cut = "--8<--\n";
        while (at < bytes.size()) {
            qsizetype end = bytes.indexOf(cut, at);
            if (end < 0)
                end = bytes.size();
            if (const char c = bytes[at]; c >= 'a' && c < 'a' + kFolderCount) {
                const int k = c - 'a';
                if (layout.folder[k]) {
                    written = writeFile(root + QLatin1Char('/') + kFolders[k] + QLatin1Char('/') + kPartialCopyMarkerName
                                            + QStringLiteral(".placed"),
                                        bytes.mid(at + 1, end - at - 1))
                        && written;
                    journal = true;
                }
                at = end + cut.size();
                continue;
            }
            const int digit = int(quint8(bytes[at])) - '0';
            const int slot = (digit % (2 * kFolderCount) + 2 * kFolderCount) % (2 * kFolderCount);
            const QString folder = root + QLatin1Char('/') + kFolders[slot / 2];
            if (layout.folder[slot / 2]) {
                const QString name = kPartialCopyMarkerName + (slot % 2 ? QStringLiteral(".new") : QString());
                written = writeFile(folder + QLatin1Char('/') + name, bytes.mid(at + 1, end - at - 1)) && written;
                marked[slot / 2] = true;
                entry[slot / 2] = entry[slot / 2] || (slot % 2 == 0 && bytes.mid(at + 1, 8) == "2 entry ");
            }
            at = end + cut.size();
        }
    }
    if (!written)
        return;
    QHash<QString, QSet<QString>> before;
    for (int i = 0; i < kFolderCount; ++i)
        if (layout.folder[i])
            before.insert(kFolders[i], filesBelow(root + QLatin1Char('/') + kFolders[i]));

    // The open's sweep and what it names, an export's finish of what it set aside, a copy's settling, a second open.
    RemoveDeadPartialCopies(root);
    SetAsideFoldersOf(place);
    UnsettledReplacementOf(place);
    FinishHeldSetAsides(place, carryAll, HoldsAlbumWithItsFiles);
    SweepSetAsideFolders(place);
    RemoveDeadPartialCopies(root);
    UnsettledReplacementOf(place);

    const QSet<QString> after = filesBelow(root);
    const bool replaced = QFileInfo(place + QStringLiteral("/現場.db")).isFile();
    const auto lost = [](const QString& what) { fuzz::finding("copy_markers", what + QStringLiteral(" is lost")); };
    for (int i = 0; i < kFolderCount; ++i) {
        if (!layout.folder[i] || i == 3 || (entry[i] && journal))
            continue;
        const bool aside = i == 1 || i == 4;
        // A folder no copy marked is left as it is; one set aside only to a files folder proven its replacement.
        if (!marked[i] && !(aside && replaced)) {
            if (!filesBelow(root + QLatin1Char('/') + kFolders[i]).contains(before.value(kFolders[i])))
                lost(QStringLiteral("a file of the unmarked folder ") + kFolders[i]);
        }
        if (i == 0 && !layout.heldAlbumFile && !after.contains(QStringLiteral("photo0.JPG")))
            lost(QStringLiteral("the photo of the files folder"));
        if (aside) {
            for (const QString& name : {QStringLiteral("backup%1.zip"), QStringLiteral("unclaimed%1.JPG")})
                if (!after.contains(name.arg(i)))
                    lost(name.arg(i) + QStringLiteral(" of ") + kFolders[i]);
            if (!replaced && !after.contains(QStringLiteral("photo%1.JPG").arg(i)))
                lost(QStringLiteral("the photo of ") + kFolders[i]
                     + QStringLiteral(", with no files folder holding the database in its place,"));
        }
    }
}

// The list of what an export wrote into its "_JPG" folder, read from such a folder set aside by an export killed once
// its new folder stood: the export's settle carries what the list does not name into the new folder. The input is
// the list of the folder set aside (any bytes); the new folder's own list names "a.jpg". Every name the reader gives is
// a file of the folder or of its "DRA" folder, the list the export writes of those names reads back the same, and
// nothing the two lists do not name is lost: it stands in the new folder or stays in the one set aside.
PICTORUM_FUZZ_TARGET(exported_files)
{
    const QString place = QFileInfo(fuzz::writeInput(bytes, QStringLiteral("exp/out_JPG.old-fuzzfuzzfuzz1/")
                                                                + AttributeCsv::kExportedFilesName))
                              .absolutePath()
                              .chopped(QStringLiteral(".old-fuzzfuzzfuzz1").size());
    const QString aside = place + QStringLiteral(".old-fuzzfuzzfuzz1");
    const QStringList files = {QStringLiteral("a.jpg"),       QStringLiteral("b.jpg"),     QStringLiteral("メモ.txt"),
                               QStringLiteral(".hidden"),     QStringLiteral("DRA/c.tif"), QStringLiteral("DRA/u.txt"),
                               QStringLiteral("sub/x.txt")};
    bool written = true;
    for (const QString& file : files)
        written = writeFile(aside + QLatin1Char('/') + file, file.toUtf8()) && written;
    written = writeFile(aside + QLatin1Char('/') + kPartialCopyMarkerName,
                        "2 held fuzzfuzzfuzz1 " + QFileInfo(place).fileName().toUtf8() + '\n')
        && writeFile(place + QLatin1Char('/') + kPartialCopyMarkerName,
                     "2 copy fuzzfuzzfuzz1 " + QFileInfo(place).fileName().toUtf8() + '\n')
        && writeFile(place + QStringLiteral("/a.jpg"), "new") && written;
    if (!written || !AttributeCsv::WriteExportedFiles(place, {QStringLiteral("a.jpg")}))
        return;

    const std::optional<QSet<QString>> listed = AttributeCsv::ExportedFilesOf(aside);
    if (listed) {
        QStringList names(listed->cbegin(), listed->cend());
        for (const QString& name : std::as_const(names)) {
            const QString bare = name.startsWith(QStringLiteral("DRA/")) ? name.mid(4) : name;
            if (bare.isEmpty() || bare == QLatin1String(".") || bare.contains(QLatin1Char('/'))
                || bare.contains(QStringLiteral("..")))
                fuzz::finding("exported_files", QStringLiteral("a name out of the folder: ") + name);
        }
        const QString again = fuzz::scratchFolder() + QStringLiteral("/again");
        QDir(again).removeRecursively();
        QDir().mkpath(again);
        if (!AttributeCsv::WriteExportedFiles(again, names) || AttributeCsv::ExportedFilesOf(again) != listed)
            fuzz::finding("exported_files", QStringLiteral("the list written of its names reads back otherwise"));
    }
    QSet<QString> users;
    for (const QString& file : files)
        if (file != QStringLiteral("a.jpg") && !(listed && listed->contains(file)))
            users.insert(file);

    AttributeCsv::SettleKilledExport(place);

    for (const QString& file : std::as_const(users))
        if (!QFileInfo::exists(place + QLatin1Char('/') + file) && !QFileInfo::exists(aside + QLatin1Char('/') + file))
            fuzz::finding("exported_files", QStringLiteral("the user's ") + file + QStringLiteral(" is lost"));
}
