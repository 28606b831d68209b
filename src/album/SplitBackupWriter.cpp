#include "album/SplitBackupWriter.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumSessionRules.h"
#include "common/Addition.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "platform/DiskSync.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kSplitSubFolders[] = {QStringLiteral("Photo"), QStringLiteral("Stamp"), QStringLiteral("Draft"),
                               QStringLiteral("Board")};

QString sevenDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

// "." and the text after the last "." of a file name; "" when it has none.
QString dottedExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString splitFailureText(const QString& detail)
{
    return QStringLiteral("バックアップに失敗しました。(") + detail + QLatin1Char(')');
}

// The files of one folder of the album, found by name whatever its case (albums written on Windows; the intake
// names thumbnails "<key>.BMP", older loaders recorded ".bmp"). The folder is listed once.
class FolderIndex {
public:
    explicit FolderIndex(const QString& folder)
    {
        if (folder.isEmpty())
            return;
        const QDir dir(folder);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            m_exact.insert(f.fileName(), f.absoluteFilePath());
            m_folded.insert(f.fileName().toLower(), f.absoluteFilePath());
        }
    }
    // The path of the file of that name; "" when the folder holds none.
    QString find(const QString& name) const
    {
        if (name.isEmpty())
            return QString();
        const QString exact = m_exact.value(name);
        return exact.isEmpty() ? m_folded.value(name.toLower()) : exact;
    }

private:
    QHash<QString, QString> m_exact;
    QHash<QString, QString> m_folded;
};

// The rows of a table read whole (no statement stays open while the medium's tables are linked and unlinked).
struct TableRows {
    QStringList columns;
    QList<QStringList> rows; // each column's text, "" for Null
    QList<std::optional<qint32>> numbers; // of each row, the column asked for read as a number (RowNumber)
    int column(const QString& name) const
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

TableRows readTable(SqlDatabase& db, const QString& sql, const QString& numberColumn = QString())
{
    TableRows t;
    SqlStatement st = db.prepare(sql, false);
    for (int i = 0; i < st.columnCount(); ++i)
        t.columns << st.columnName(i);
    const int number = numberColumn.isEmpty() ? -1 : t.column(numberColumn);
    while (st.next()) {
        QStringList row;
        row.reserve(t.columns.size());
        for (int i = 0; i < t.columns.size(); ++i)
            row << st.text(i);
        t.rows << row;
        if (number >= 0)
            t.numbers << st.number(number);
    }
    return t;
}

// One row as column and text pairs, with columns replaced where `replace` gives a value.
FieldValuePairs rowPairs(const TableRows& table, const QStringList& row,
                         const std::function<std::optional<QString>(int column, const QString& text)>& replace)
{
    FieldValuePairs pairs;
    pairs.reserve(row.size());
    for (int i = 0; i < row.size(); ++i) {
        const std::optional<QString> r = replace(i, row[i]);
        pairs.append({table.columns[i], r ? *r : row[i]});
    }
    return pairs;
}

// The album's settings file copied into a medium that is being built, never through a link put at its name. No file
// is forced to the disk on its own: the medium as a whole is put in place when complete (and a removable medium is
// flushed before the user is asked to change it). "" on success, else the failure message naming the file and why.
QString copyAlbumSettingsIntoMedium(const QString& source, const QString& target)
{
    CopySourceRefusal refused;
    if (CopyUnlinkedFileSilent(source, target, CopyDurability::Cached, &refused))
        return QString();
    return splitFailureText(QStringLiteral("[アルバムファイル]のコピーができませんでした。")) + CopyRefusalLine(refused);
}

// A file of the album copied into a medium, opened as the album's files are (PictureFile): nothing at its name holds
// the copy, and a link is followed only while it stays in the album's files folder, so that nothing a link out of the
// album leads to goes onto a medium. "" on success, else the failure message naming `name` and why.
QString copyAlbumFileIntoMedium(const QString& source, const QString& target, const QString& name)
{
    CopySourceRefusal refused;
    if (CopyAlbumFileSilent(source, target, CopyDurability::Cached, &refused))
        return QString();
    return splitFailureText(QLatin1Char('[') + name + QStringLiteral("]のコピーができませんでした。"))
        + CopyRefusalLine(refused);
}

// Writes what the file system still holds of a medium to the device (a removable medium is about to be taken out).
bool flushMedium(const QString& folder)
{
#ifdef Q_OS_LINUX
    return FlushFileSystem(folder);
#else
    Q_UNUSED(folder);
    return true;
#endif
}

// Moves what of an earlier medium folder `from` (set aside) a split backup does not write into the new medium `to`:
// every entry but those of a name the new medium holds (its album file and its files folder), which go with the earlier
// medium - the user's notes, folders and hidden files, an earlier backup of another album.
bool carryIntoMedium(const QString& from, const QString& to)
{
    return CarryEntries(from, to, [&to](const QFileInfo& entry) {
        const QFileInfo written(to + QLatin1Char('/') + entry.fileName());
        return written.exists() || written.isSymLink();
    });
}

// A medium while it is being written: built in a marked folder beside its place (PartialCopyFolder), so that what a
// killed backup left is removed by the next backup into that folder (RemoveDeadPartialCopies).
class Medium {
public:
    Medium(int number, const ReplacementPlan& plan, const QString& filesFolderName)
        : m_number(number), m_place(plan.place), m_filesFolderName(filesFolderName), m_replacement(plan)
    {
    }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    int number() const { return m_number; }
    bool prepared() const { return m_staging && m_staging->ok(); }
    // The folder it is built in and its files folder there.
    QString staging() const { return m_staging ? m_staging->path() : QString(); }
    // The tag of the folder it is built in, which the earlier medium it replaces is set aside under.
    QString tag() const { return m_staging ? m_staging->tag() : QString(); }
    // What of an earlier medium a killed backup set aside stayed beside it, unmarked, proven and finished by this one.
    QStringList keptEarlier() const { return m_keptEarlier; }
    QString files() const { return m_files; }
    QString database() const { return m_database; }

    // PrepareMediaFolder: the folder to build in beside the medium's place, the files folder with its four
    // sub-folders and the database from the template. "" on success, else the failure message (the in-use message
    // when another program has the album of an earlier backup in that place open).
    QString prepare(const QString& databaseName)
    {
        const QString filesFolderName = m_filesFolderName;
        const QString mediumName = QFileInfo(m_place).fileName();
        // The medium's name held from here until it stands (another program's backup into the same medium refused),
        // what dead copies left there undone first.
        switch (m_replacement.begin()) {
        case Replacement::Start::Ready: break;
        case Replacement::Start::Linked: return platform::linkRefusalText(m_replacement.refused());
        case Replacement::Start::InUse: return PlaceInUseText(m_replacement.refused());
        case Replacement::Start::Failed:
            return splitFailureText(QLatin1Char('[') + mediumName + QStringLiteral("]フォルダの作成ができませんでした。"))
                + QLatin1Char('\r') + m_replacement.refused();
        }
        // What of an earlier medium a backup killed while it replaced it left set aside: the user's own goes into the
        // medium that took its place (or the folder comes back to a free place).
        FinishHeldSetAsides(m_place, carryIntoMedium, HoldsAlbumWithItsFiles, &m_keptEarlier);
        // The album of an earlier backup there is held until the medium takes its place: one another program has
        // open is not replaced under it, and none opens it meanwhile.
        for (const QFileInfo& album : QDir(m_place).entryInfoList({QStringLiteral("*.qma"), QStringLiteral("*.qmb")},
                                                                  QDir::Files | QDir::Hidden)) {
            const QString file = album.absoluteFilePath();
            if (!m_replacement.albums().take(file, AlbumDatabasePath(file, IsGeneralAlbumFile(file))))
                return PlaceInUseText(m_replacement.albums().inUse());
        }
        m_staging = std::make_unique<PartialCopyFolder>(m_place);
        if (!m_staging->ok())
            return splitFailureText(QLatin1Char('[') + mediumName + QStringLiteral("]フォルダの作成ができませんでした。"));
        m_files = m_staging->path() + QLatin1Char('/') + filesFolderName;
        for (const QString& sub : kSplitSubFolders) {
            if (!QDir().mkpath(m_files + QLatin1Char('/') + sub))
                return splitFailureText(QLatin1Char('[') + sub + QStringLiteral("]フォルダの作成ができませんでした。"));
        }
        m_database = m_files + QLatin1Char('/') + databaseName;
        if (!CreateAlbumDatabase(m_database, CopyDurability::Cached))
            return splitFailureText(QStringLiteral("[DBファイル]の作成ができませんでした。"));
        return QString();
    }

    QList<FieldValuePairs> photoRows;
    QList<FieldValuePairs> drawingRows;

    // Puts the finished medium in its place, its files on the disk first; a folder of that name (an earlier backup) is
    // replaced: what the backup does not write of it (the user's notes, folders and hidden files) moves into the new
    // one, and the rest goes once the new one is there (it is kept, named, when something could not move). A place
    // that is a link is not replaced, nor one another program is replacing.
    Placing putInPlace()
    {
        if (!m_staging)
            return Placing::FolderFailed;
        if (!FlushFileSystem(m_staging->path()))
            return Placing::NotSynced;
        const Placing placed = m_replacement.put(*m_staging, carryIntoMedium);
        // Told as failed: the medium in its place carries no proof of a complete one, so that no later run settles
        // what it set aside on its word (that stays, named by the next backup of the medium).
        if (placed == Placing::NotSynced)
            m_staging->finish();
        return placed;
    }

private:
    int m_number;
    QString m_place;
    QString m_filesFolderName;
    Replacement m_replacement;
    std::unique_ptr<PartialCopyFolder> m_staging;
    QStringList m_keptEarlier;
    QString m_files;
    QString m_database;
};

// The rows of one table of a medium and the name its link has on the album's connection.
struct LinkedRows {
    QString table;
    QString link;
    const QList<FieldValuePairs>* rows;
};

// Writes the rows through links of the medium database's tables on the album's connection (one attachment of the
// medium's file), all in one transaction. "" on success, else the engine's description.
QString writeLinked(SqlDatabase& db, const QString& mediumDatabase, const QList<LinkedRows>& tables)
{
    QList<QPair<QString, QString>> links;
    for (const LinkedRows& t : tables)
        links.append({t.table, t.link});
    try {
        // The medium is put in place whole when done: its database is not forced to the disk at the commit.
        db.attachTables(NativePath(mediumDatabase), AlbumDatabasePassword(), links, false);
    } catch (const DbError& e) {
        return e.description();
    }
    QString error;
    try {
        SqlTransaction tx(db);
        for (const LinkedRows& t : tables) {
            for (const FieldValuePairs& row : *t.rows)
                InsertRow(db, t.link, row);
        }
        tx.commit();
    } catch (const DbError& e) {
        error = e.description();
    }
    for (const LinkedRows& t : tables)
        DeleteTableDef(db, t.link);
    return error;
}

} // namespace

double SplitSizeOf(double capacityBytes)
{
    return 0.89 * capacityBytes;
}

QString SplitBackupWriter::MediumFolder(const QString& target, int number)
{
    const QString folder = NativePath(Path_No_En(target));
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + MediaSetName()
        + QString::number(number);
}

SplitBackupWriter::SplitBackupWriter(const QString& albumPath, const QString& target, MediaTarget kind,
                                     double splitSize)
    : m_albumPath(albumPath), m_target(target), m_kind(kind), m_splitSize(splitSize)
{
}

namespace {

// One run of the writer.
class SplitRun {
public:
    SplitRun(const QString& albumPath, const QString& target, MediaTarget kind, double splitSize,
             ProgressState* progress)
        : m_target(target), m_kind(kind), m_splitSize(splitSize), m_progress(progress)
    {
        const QString album = NativePath(albumPath);
        m_albumFile = album;
        m_general = IsGeneralAlbumFile(album);
        const QFileInfo info(album);
        m_name = info.completeBaseName();
        m_filesFolderName = QFileInfo(AlbumFilesFolder(album, m_general)).fileName();
        m_source = AlbumFilesFolderOf(album);
        m_database = AlbumDatabasePath(album, m_general);
    }

    SplitBackupResult run(DbHandle* connection)
    {
        // The rows are read through the album's own connection, the file the open found whatever was put at its
        // name since; never the file a link there leads to.
        DbHandle db;
        std::shared_ptr<const AlbumFiles> held;
        if (!AlbumConnectionForCopy(connection, m_database, db, held))
            return failed(splitFailureText(QStringLiteral("アルバムのデータベースを開けませんでした。"))
                          + QLatin1Char('\r') + VisibleName(QDir::toNativeSeparators(m_database)));
        m_db = db.get();
        TableRows photos;
        TableRows drawings;
        TableRows folders;
        try {
            photos = readTable(*m_db, QStringLiteral("SELECT * FROM main.PHOTOT ORDER BY PhotoNo, rowid"));
            if (photos.rows.isEmpty())
                return {SplitBackupResult::Status::NothingToWrite, 0, QString(), QString()};
            drawings = readTable(*m_db, QStringLiteral("SELECT * FROM main.DRAFTT ORDER BY rowid"),
                                 QStringLiteral("PhotoNo"));
            folders = readTable(*m_db, QStringLiteral("SELECT * FROM main.FOLDERT ORDER BY rowid"));
        } catch (const DbError& e) {
            return failed(splitFailureText(QStringLiteral("アルバムのデータベースを読めませんでした。") + e.description()));
        }
        m_folderRows.reserve(folders.rows.size());
        for (const QStringList& row : std::as_const(folders.rows))
            m_folderRows << rowPairs(folders, row, [](int, const QString&) { return std::optional<QString>(); });

        const int photoNoColumn = photos.column(QStringLiteral("PhotoNo"));
        const int fileColumn = photos.column(QStringLiteral("PhotoFileName"));
        const int draftNoColumn = drawings.column(QStringLiteral("DraftNo"));
        const int draftPhotoColumn = drawings.column(QStringLiteral("PhotoNo"));
        const int draftFileColumn = drawings.column(QStringLiteral("DraftFileName"));
        if (photoNoColumn < 0 || fileColumn < 0 || draftNoColumn < 0 || draftPhotoColumn < 0 || draftFileColumn < 0)
            return failed(splitFailureText(QStringLiteral("アルバムのデータベースを読めませんでした。")));
        // A photo's drawings by the one rule of every reader and writer of them (DrawingOwnerNumber); a drawing row
        // whose photo number is no number belongs to no photo.
        QHash<qint32, QList<int>> drawingsOf;
        for (int i = 0; i < drawings.rows.size(); ++i) {
            if (const std::optional<qint32> photoNo = drawings.numbers.value(i))
                drawingsOf[*photoNo] << i;
        }

        // Nothing of the album is read through a sub-folder that is a link (the check the open makes).
        if (const QStringList linked = LinkedSubFolders(m_source); !linked.isEmpty())
            return failed(splitFailureText(QLatin1Char('[') + linked.join(QStringLiteral("], ["))
                                           + QStringLiteral("]フォルダはシンボリックリンクのため、コピーしません。")));
        const FolderIndex photoFiles(m_source + QStringLiteral("/Photo"));
        const FolderIndex stampFiles(m_source + QStringLiteral("/Stamp"));
        const FolderIndex draftFiles(m_source + QStringLiteral("/Draft"));
        const FolderIndex boardFiles(m_source + QStringLiteral("/Board"));

        if (m_kind == MediaTarget::Removable) {
            // The first medium is asked for before anything is read from the files.
            if (!admitRemovable(1))
                return cancelled();
        }
        // No medium is written, replaced or removed through a link: refused before anything is written.
        if (const QString link = linkedMediumFolder(); !link.isEmpty())
            return failed(platform::linkRefusalText(link));
        RemoveDeadPartialCopies(mediaFolder());

        const int total = int(photos.rows.size());
        if (m_progress)
            m_progress->setMaximum(total);
        int m = 1;    // the medium
        qint64 k = 1; // the photo number on the medium
        qint64 j = 1; // the drawing number on the medium
        qint64 used = 0;
        std::unique_ptr<Medium> medium = newMedium(m);

        for (int i = 0; i < total; ++i) {
            const QStringList& row = photos.rows[i];
            if (m_progress)
                m_progress->step(QStringLiteral("アルバムを分割コピー中･･･ ") + QString::number(i + 1)
                                     + QLatin1Char('/') + QString::number(total) + QStringLiteral("\r\n")
                                     + QString::number(m) + QStringLiteral("枚目を処理中"),
                                 i);

            // MediumForPhoto: the photo file and its thumbnail must be there; the size counts both and the drawings
            // that exist.
            const QString photoName = row[fileColumn];
            const QString photoFile = photoFiles.find(photoName);
            if (photoName.isEmpty() || photoFile.isEmpty())
                return failed(
                    splitFailureText(QStringLiteral("写真ファイル[") + photoName + QStringLiteral("]がありません。")));
            const QString stampName =
                StampFileNameForKey(CutExtension(photoName).isEmpty() ? photoName : CutExtension(photoName));
            const QString stampFile = stampFiles.find(stampName);
            if (stampFile.isEmpty())
                return failed(
                    splitFailureText(QStringLiteral("サムネイルファイル[") + stampName + QStringLiteral("]がありません。")));
            const qint32 sourcePhotoNo = DrawingOwnerNumber(photoName);
            const QList<int> drawingRows = drawingsOf.value(sourcePhotoNo);
            qint64 size = QFileInfo(photoFile).size() + QFileInfo(stampFile).size();
            for (int d : drawingRows) {
                const QString file = draftFiles.find(drawings.rows[d][draftFileColumn].trimmed());
                if (!file.isEmpty())
                    size += QFileInfo(file).size();
            }

            // A photo that no longer fits starts the next medium; one larger than the split size goes alone onto a
            // medium that is still empty.
            if (!medium->photoRows.isEmpty() && double(used + size) >= m_splitSize) {
                if (const QString f = finish(*medium); !f.isEmpty())
                    return failed(f);
                if (m_kind == MediaTarget::Removable) {
                    if (!admitNextRemovable(m))
                        return cancelled();
                    if (const QString link = linkedMediumFolder(); !link.isEmpty())
                        return failed(platform::linkRefusalText(link));
                    RemoveDeadPartialCopies(mediaFolder());
                }
                ++m;
                medium = newMedium(m);
                used = size;
                k = 1;
                j = 1;
            } else {
                used += size;
            }
            if (!medium->prepared()) {
                if (const QString f = medium->prepare(m_name + kAlbumDatabaseExtension);
                    !f.isEmpty())
                    return failed(f);
            }

            // The photo and its thumbnail under the medium's numbers.
            const QString newBase = QStringLiteral("P") + sevenDigits(k);
            const QString photoExtension = dottedExtension(photoName);
            const QString newPhotoName = newBase + photoExtension;
            if (const QString f = copyAlbumFileIntoMedium(
                    photoFile, medium->files() + QStringLiteral("/Photo/") + newPhotoName, photoName);
                !f.isEmpty())
                return failed(f);
            const QString newStampName = StampFileNameForKey(newBase);
            if (const QString f = copyAlbumFileIntoMedium(
                    stampFile, medium->files() + QStringLiteral("/Stamp/") + newStampName, stampName);
                !f.isEmpty())
                return failed(f);

            // CopyPhotoRowToMedium: the row with the medium's number, and its file name wherever a column holds it.
            // The name the row's PhotoNo gives, wherever a column holds it in that form.
            const QString oldPFormName =
                QStringLiteral("P") + sevenDigits(row[photoNoColumn].toLongLong()) + photoExtension;
            medium->photoRows << rowPairs(photos, row, [&](int column, const QString& text) -> std::optional<QString> {
                if (column == photoNoColumn)
                    return QString::number(k);
                if (!text.isEmpty() && (text == photoName || text == oldPFormName))
                    return newPhotoName;
                return std::nullopt;
            });

            // CopyDrawingsToMedium: each drawing under the medium's drawing number, pointing to the medium's photo.
            for (int d : drawingRows) {
                const QStringList& drow = drawings.rows[d];
                const QString draftName = drow[draftFileColumn].trimmed();
                const QString draftExtension = dottedExtension(draftName);
                const QString newDraftName = QStringLiteral("D") + sevenDigits(j) + draftExtension;
                const QString oldDFormName =
                    QStringLiteral("D") + sevenDigits(drow[draftNoColumn].toLongLong()) + draftExtension;
                // A drawing whose file is missing in the album keeps its row, as in the album.
                if (const QString file = draftFiles.find(draftName); !file.isEmpty()) {
                    if (const QString f = copyAlbumFileIntoMedium(
                            file, medium->files() + QStringLiteral("/Draft/") + newDraftName, draftName);
                        !f.isEmpty())
                        return failed(f);
                }
                medium->drawingRows << rowPairs(
                    drawings, drow, [&](int column, const QString& text) -> std::optional<QString> {
                        if (column == draftNoColumn)
                            return QString::number(j);
                        if (column == draftPhotoColumn)
                            return QString::number(k);
                        if (!draftName.isEmpty() && (text == drow[draftFileColumn] || text == oldDFormName))
                            return newDraftName;
                        return std::nullopt;
                    });
                ++j;
            }

            // The blackboard image, when the photo has one.
            if (const QString board = boardFiles.find(stampName); !board.isEmpty()) {
                if (const QString f =
                        copyAlbumFileIntoMedium(board, medium->files() + QStringLiteral("/Board/") + newStampName,
                                                QStringLiteral("Board/") + stampName);
                    !f.isEmpty())
                    return failed(f);
            }
            ++k;
            if (m_progress) {
                m_progress->setValue(i + 1);
                if (!m_progress->keepGoing())
                    return cancelled();
            }
        }
        if (const QString f = finish(*medium); !f.isEmpty())
            return failed(f);
        SplitBackupResult done{SplitBackupResult::Status::Done, m_written, QString(), QString()};
        done.kept = KeptSetAsidesText(m_kept);
        return done;
    }

private:
    QString mediumPlace(int m) const { return SplitBackupWriter::MediumFolder(m_target, m); }
    std::unique_ptr<Medium> newMedium(int m) const
    {
        return std::make_unique<Medium>(m, MediumPlan(m_target, m, m_kind), m_filesFolderName);
    }
    // The folder that holds the media folders (the chosen folder, or the medium in the drive).
    QString mediaFolder() const { return QFileInfo(mediumPlace(1)).absolutePath(); }

    // A media folder ("Media" and a number) of the target that is a symbolic link; "" when there is none.
    QString linkedMediumFolder() const
    {
        static const QRegularExpression re(QStringLiteral("^Media\\d+$"), QRegularExpression::CaseInsensitiveOption);
        const QDir dir(mediaFolder());
        for (const QFileInfo& f :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (f.isSymLink() && re.match(f.fileName()).hasMatch())
                return f.absoluteFilePath();
        }
        return QString();
    }

    // A medium the disk did not take whole, naming what could not be written and why.
    static QString notSynced(const QString& mediumName)
    {
        return splitFailureText(QLatin1Char('[') + mediumName + QStringLiteral("]の書き込みを完了できませんでした。"))
            + QStringLiteral("\r\n") + platform::syncFailureText(platform::lastSyncFailure());
    }

    SplitBackupResult failed(const QString& text) const { return {SplitBackupResult::Status::Failed, m_written, text, QString()}; }
    SplitBackupResult cancelled() const { return {SplitBackupResult::Status::Cancelled, m_written, QString(), QString()}; }

    // Finishing a medium: its rows (photos, drawings, the whole folder tree) through links of its tables, the album
    // settings file, then the medium in its place. "" on success, else the failure message.
    QString finish(Medium& medium)
    {
        const QString mediumName = QStringLiteral("Media") + QString::number(medium.number());
        const QString error = writeLinked(*m_db, medium.database(),
                                          {{QStringLiteral("PHOTOT"), QStringLiteral("PHOTOT2"), &medium.photoRows},
                                           {QStringLiteral("DRAFTT"), QStringLiteral("DRAFTT2"), &medium.drawingRows},
                                           {QStringLiteral("FOLDERT"), QStringLiteral("FOLDERT2"), &m_folderRows}});
        if (!error.isEmpty())
            return splitFailureText(QLatin1Char('[') + mediumName + QStringLiteral("]のデータベースに書き込めませんでした。")
                               + error);
        const QString albumCopy = medium.staging() + QLatin1Char('/') + QFileInfo(m_albumFile).fileName();
        if (const QString failure = copyAlbumSettingsIntoMedium(m_albumFile, albumCopy); !failure.isEmpty())
            return failure;
        switch (medium.putInPlace()) {
        case Placing::Done: break;
        case Placing::InUse: return PlaceInUseText(mediumPlace(medium.number()));
        case Placing::NotSynced:
            return notSynced(mediumName);
        default:
            return splitFailureText(QLatin1Char('[') + mediumName + QStringLiteral("]フォルダの作成ができませんでした。"));
        }
        if (m_kind == MediaTarget::Removable && !flushMedium(mediumPlace(medium.number())))
            return notSynced(mediumName);
        // What of an earlier medium stays beside this one: only what this backup set aside or proved its own, never a
        // folder of the user's named so.
        QStringList kept = medium.keptEarlier()
            + KeptSetAsidesOf(mediumPlace(medium.number()), {medium.tag()}, HoldsAlbumWithItsFiles);
        for (const QString& aside : std::as_const(kept))
            if (!m_kept.contains(aside))
                m_kept << aside;
        ++m_written;
        return QString();
    }

    // PrepareRemovableMedium, the question part: while the mount point already holds the folder of this medium,
    // asks for another medium. False when the user cancels.
    bool admitRemovable(int m) const
    {
        while (QFileInfo::exists(mediumPlace(m))) {
            const MsgResult r =
                MsgBox(QStringLiteral("指定したメディアにはすでにバックアップデータが存在します。") + QLatin1Char('\r')
                           + QStringLiteral("バックアップデータの作成されていないメディアを入れてください。"),
                       MB::OKCancel | MB::Critical, QStringLiteral("バックアップエラー"));
            if (r != MsgResult::Ok)
                return false;
        }
        return true;
    }

    // After medium `m` is finished: asks for the next medium until one with room for the split size is mounted,
    // then admits it. False when the user cancels.
    bool admitNextRemovable(int m) const
    {
        if (MsgBox(QStringLiteral("次のメディアを入れてください。"), MB::OKCancel | MB::Information,
                   QString::number(m) + QStringLiteral("枚目のバックアップ完了"))
            != MsgResult::Ok)
            return false;
        while (m_splitSize >= double(GetDriveFreeSpace(m_target))) {
            if (MsgBox(QStringLiteral("指定した分割サイズがコピー先の容量を超えています。") + QLatin1Char('\r')
                           + QStringLiteral("メディアを再設定してください。"),
                       MB::OKCancel | MB::Information, QStringLiteral("バックアップ処理の中断"))
                != MsgResult::Ok)
                return false;
        }
        return admitRemovable(m + 1);
    }

    QString m_target;
    MediaTarget m_kind;
    double m_splitSize;
    ProgressState* m_progress;
    QString m_albumFile;
    bool m_general = false;
    QString m_name;
    QString m_filesFolderName;
    QString m_source;
    QString m_database;
    SqlDatabase* m_db = nullptr;
    QList<FieldValuePairs> m_folderRows;
    int m_written = 0;
    QStringList m_kept; // the folders of earlier media kept beside the media written (named by the end message)
};

} // namespace

QString MediaSetName()
{
    return QStringLiteral("Media");
}

QString MediaSetHoldPath(const QString& target)
{
    return PlaceHoldPath(MediaSetPlan(target).place);
}

ReplacementPlan MediaSetPlan(const QString& target)
{
    // The set's own name in the folder: nothing is written at it, but it is held as every place is.
    ReplacementPlan plan{QFileInfo(SplitBackupWriter::MediumFolder(target, 1)).absolutePath() + QLatin1Char('/')
                             + MediaSetName(),
                         QString(), QString()};
    plan.writesPlace = false;
    return plan;
}

ReplacementPlan MediumPlan(const QString& target, int number, MediaTarget kind)
{
    ReplacementPlan plan{SplitBackupWriter::MediumFolder(target, number), QString(), QString()};
    if (kind == MediaTarget::Folders)
        plan.heldWithin = MediaSetHoldPath(target);
    return plan;
}

void SettleKilledMedium(const QString& place)
{
    RemoveDeadPartialCopies(QFileInfo(NativePath(place)).absolutePath());
    FinishHeldSetAsides(place, carryIntoMedium, HoldsAlbumWithItsFiles);
}

SplitBackupResult SplitBackupWriter::run()
{
    SplitRun run(m_albumPath, m_target, m_kind, m_splitSize, m_progress);
    return run.run(m_connection);
}
