#include "album/AlbumImport.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumLoader.h"
#include "album/AlbumSessionRules.h"
#include "album/AlbumTrust.h"
#include "album/ImportSource.h"
#include "common/AlbumFiles.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <QThread>
#include <QThreadPool>

#include <array>
#include <future>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace AlbumImport {

namespace {

const QString kFolders = QStringLiteral("FOLDERT");
const QString kPhotos = QStringLiteral("PHOTOT");
const QString kDrafts = QStringLiteral("DRAFTT");
const QString kFoldersLink = QStringLiteral("FOLDERT2");
const QString kPhotosLink = QStringLiteral("PHOTOT2");
const QString kDraftsLink = QStringLiteral("DRAFTT2");

QString numbered(QChar head, qint32 number)
{
    return head + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

// The number after `last` whose key (`head` and seven digits) `taken` does not hold: a key's number is from 1 to the
// largest its seven digits hold. None past that.
std::optional<qint32> keyNumberAfter(qint32 last, QChar head, const QSet<QString>& taken)
{
    for (qint64 n = std::max<qint64>(last, 0) + 1; n <= kMostModelKeyNumber; ++n) {
        if (!taken.contains(numbered(head, qint32(n))))
            return qint32(n);
    }
    return std::nullopt;
}

// The other album's tables shown on the album's connection while the import runs; gone again on every way out.
class Links {
public:
    explicit Links(SqlDatabase& db) : m_db(db) { drop(); }
    ~Links() { drop(); }
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;

    // Throws DbError when the file cannot be attached or lacks a table; nothing stays linked then.
    void attach(const QString& otherDatabase)
    {
        // Read only (the engine's file name with options): nothing of the import can change the other album.
        const QFileInfo file(NativePath(otherDatabase));
        if (!file.isFile())
            throw DbError(53, QStringLiteral("ファイルが見つかりません。"));
        m_db.attachTables(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file.absoluteFilePath(), "/"))
                              + QStringLiteral("?mode=ro"),
                          AlbumDatabasePassword(), {{kFolders, kFoldersLink}, {kPhotos, kPhotosLink}, {kDrafts, kDraftsLink}});
    }

private:
    void drop()
    {
        for (const QString& link : {kFoldersLink, kPhotosLink, kDraftsLink})
            DeleteTableDef(m_db, link);
    }
    SqlDatabase& m_db;
};

// One row of the other album as read: its column names and values.
struct SourceRow {
    QVariantList values;
    QVariant value(const QHash<QString, int>& columns, const QString& name) const
    {
        const auto it = columns.constFind(name.toUpper());
        return it == columns.constEnd() ? QVariant() : values.at(*it);
    }
};

struct SourceTable {
    QStringList columns;          // names as the other album has them
    QHash<QString, int> byName;   // upper-case name -> position
    QList<SourceRow> rows;

    void read(SqlStatement& st)
    {
        for (int c = 0; c < st.columnCount(); ++c) {
            columns << st.columnName(c);
            byName.insert(st.columnName(c).toUpper(), c);
        }
        while (st.next()) {
            SourceRow row;
            row.values.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                row.values << st.value(c);
            rows << row;
        }
    }
    QVariant value(const SourceRow& row, const QString& name) const { return row.value(byName, name); }
    QString text(const SourceRow& row, const QString& name) const { return value(row, name).toString(); }
};

// A value of the other album as the row writers take it: text, "" for NULL.
QString textOf(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The folder merge: the other album's boxes by path, new ones as "User" boxes after the album's largest number.
class FolderMerge {
public:
    FolderMerge(SqlDatabase& db, FolderList& root) : m_db(db), m_root(root) {}

    // Plans and writes the new rows in one transaction, then adds their nodes. Throws DbError (nothing written).
    void run()
    {
        // After the greatest number of all rows: a box whose position is 0 still holds its number.
        m_lastNo = GetMaxValue(m_db, kFolders, {}, QStringLiteral("FolderNo"));
        // The other album's folders as its tree shows them (the rows are only read).
        const ShownFolderTree other(m_db, kFoldersLink);
        for (const ShownFolderTree::Folder& f : other.folders())
            m_children[f.parent].append({f.number, f.name, f.box != ShownFolderTree::Box::None});
        walk(-1, -1, QString());

        SqlTransaction transaction(m_db);
        for (const Planned& p : std::as_const(m_planned)) {
            InsertRow(m_db, kFolders,
                      {{QStringLiteral("FolderNo"), QString::number(p.number)},
                       {QStringLiteral("FolderMei"), p.name},
                       {QStringLiteral("FolderType"), FolderType::User},
                       {QStringLiteral("ParentNo"), QString::number(p.parentNo)},
                       {QStringLiteral("POrder"), QString::number(p.position)}});
        }
        transaction.commit();

        for (const Planned& p : std::as_const(m_planned)) {
            FolderList* parent = p.parentPath.isEmpty() ? nullptr : m_root.SearchFolder(p.parentPath).get();
            FolderListPtr node = m_root.Add(parent);
            node->setKey(p.name);
            node->setFolderType(FolderType::User);
            node->setFolNumber(p.number);
        }
    }

    // The album's folder number for a folder number of the other album: its merged box, the unsorted box for its
    // unsorted box, its management box and anything not merged.
    // The folder of this album that takes the photos of the other's folder `otherNo`: the unsorted box for a number
    // its tree does not show and for none.
    qint32 target(std::optional<qint32> otherNo) const
    {
        const qint32 no = otherNo ? m_targets.value(*otherNo, 1) : 1;
        return no == 0 ? 1 : no;
    }
    QString targetPath(std::optional<qint32> otherNo) const { return m_paths.value(target(otherNo), kUnsortedBoxKey); }
    int made() const { return int(m_planned.size()); }

private:
    struct Child {
        qint32 number;
        QString name;
        bool box; // a box of the other album, whose photos go to the unsorted box
    };
    struct Planned {
        qint32 number;
        QString name;
        qint32 parentNo;
        QString parentPath;
        qint32 position;
    };

    // CopyFolderRow for every child of `otherParent` (the other album's number), placed under `parentNo`.
    void walk(qint32 otherParent, qint32 parentNo, const QString& parentPath)
    {
        for (const Child& c : m_children.value(otherParent)) {
            if (c.box || c.name == kUnsortedBoxName)
                continue; // the boxes, which show no folders, and a folder named as the unsorted box with its subtree
            const QString path = parentPath.isEmpty() ? c.name : parentPath + QLatin1Char('\\') + c.name;
            qint32 number = -1;
            if (const FolderListPtr existing = m_root.SearchFolder(path)) {
                number = existing->FolNumber();
            } else if (m_plannedPaths.contains(path)) {
                number = m_plannedPaths.value(path);
            } else {
                // A number past the program's numbers is none: the merge stops before anything is written.
                const std::optional<qint32> next = FolderNumberAfter(m_lastNo);
                if (!next)
                    throw DbError(0, FolderNumbersUsedUpText(FoldersNumbered(m_db, m_lastNo)));
                number = m_lastNo = *next;
                auto position = m_positions.find(parentNo);
                if (position == m_positions.end())
                    position = m_positions.insert(
                        parentNo, GetMaxValue(m_db, kFolders, {DbEq(QStringLiteral("ParentNo"), parentNo)},
                                              QStringLiteral("POrder")));
                *position = OrderAfter(*position);
                m_planned.append({number, c.name, parentNo, parentPath, *position});
                m_plannedPaths.insert(path, number);
            }
            m_targets.insert(c.number, number);
            m_paths.insert(number, path);
            walk(c.number, number, path);
        }
    }

    SqlDatabase& m_db;
    FolderList& m_root;
    qint32 m_lastNo = 0; // the greatest folder number of the rows and of those planned
    QHash<qint32, QList<Child>> m_children; // the other album's shown folders under each number (-1 the top)
    QList<Planned> m_planned;
    QHash<QString, qint32> m_plannedPaths;
    QHash<qint32, qint32> m_positions; // parent number -> the greatest POrder under it so far
    QHash<qint32, qint32> m_targets;   // other album's number -> album's number
    QHash<qint32, QString> m_paths;    // album's number -> path
};

// One folder of the other album, listed once: the files a row names are looked up here (the exact name first, then
// without regard to case), not on the disk file by file. Only regular files are found; a link (which may lead out
// of the album) is not followed.
class OtherFolder {
public:
    explicit OtherFolder(const QString& folder)
        : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
    {
        const QByteArray path = QFile::encodeName(m_folder);
        DIR* dir = ::opendir(path.constData());
        if (!dir)
            return;
        while (const dirent* e = ::readdir(dir)) {
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                const QByteArray entry = path + e->d_name;
                if (::lstat(entry.constData(), &st) == 0)
                    type = S_ISREG(st.st_mode) ? DT_REG : (S_ISLNK(st.st_mode) ? DT_LNK : DT_DIR);
            }
            if (type != DT_REG && type != DT_LNK)
                continue;
            const QString name = QFile::decodeName(e->d_name);
            m_names.insert(name, type == DT_REG);
            m_byLower.insert(name.toLower(), name);
        }
        ::closedir(dir);
    }

    // The path of the file `name` (a bare name); "" when the folder has no such file. `link` is set when the name
    // is a link, which is not followed (the path is "" then too).
    QString file(const QString& name, bool* link = nullptr) const
    {
        auto it = m_names.constFind(name);
        if (it == m_names.constEnd()) {
            const auto other = m_byLower.constFind(name.toLower());
            if (other == m_byLower.constEnd())
                return QString();
            it = m_names.constFind(*other);
        }
        if (link)
            *link = !*it;
        return *it ? m_folder + it.key() : QString();
    }

private:
    QString m_folder;
    QHash<QString, bool> m_names;     // name -> a regular file (false: a link)
    QHash<QString, QString> m_byLower; // lower-case name -> name
};

// The other album's "Photo", "Stamp" and "Draft" folders, resolved and listed once.
struct OtherFolders {
    OtherFolder photos;
    OtherFolder stamps;
    OtherFolder drafts;
    explicit OtherFolders(const QString& files)
        : photos(NativePath(files + QStringLiteral("Photo"))), stamps(NativePath(files + QStringLiteral("Stamp"))),
          drafts(NativePath(files + QStringLiteral("Draft")))
    {
    }
};

// How the files are copied: where the file system can be flushed at once, without waiting for each file (a batch's
// files are flushed together before its rows are committed); elsewhere each file is on the disk when copied.
#ifdef Q_OS_LINUX
constexpr CopyDurability kCopy = CopyDurability::Cached;
#else
constexpr CopyDurability kCopy = CopyDurability::Durable;
#endif

// One drawing of a photo being imported.
struct DrawingCopy {
    qint32 number = 0;
    QString fileName;             // the new file name
    QString source;               // the other album's file ("" when it is missing)
    FieldValuePairs pairs;        // its DRAFTT row
    std::array<QVariant, 5> items; // DCol1 ... DCol5 for the photo's drawing items
};

class PhotoImport {
public:
    PhotoImport(Album& album, const QString& otherFiles, const FolderMerge& folders, Result& result)
        : m_db(*album.database()), m_photos(*album.photoList()), m_other(otherFiles), m_folders(folders),
          m_result(result)
    {
        m_copyPool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
    }

    // Reads the other album's rows, then imports photo after photo. Throws DbError on a read failure; a failed
    // photo sets the outcome Failed.
    void run(ProgressState& progress, const Options& options)
    {
        SqlStatement st = m_db.prepare(QStringLiteral("SELECT * FROM ") + m_db.tableRef(kPhotosLink)
                                           + QStringLiteral(" ORDER BY PhotoNo, rowid"),
                                       false);
        m_source.read(st);
        st = m_db.prepare(QStringLiteral("SELECT * FROM ") + m_db.tableRef(kDraftsLink)
                              + QStringLiteral(" ORDER BY PhotoNo, DraftNo, rowid"),
                          false);
        m_drafts.read(st);
        st = SqlStatement();
        for (int i = 0; i < m_drafts.rows.size(); ++i)
            if (const std::optional<qint32> photoNo = RowNumber(m_drafts.value(m_drafts.rows[i], QStringLiteral("PhotoNo"))))
                m_draftsOf[*photoNo] << i;

        for (const SqlColumnInfo& c : m_db.columns(kPhotos))
            m_photoColumns.insert(c.name.toUpper());
        for (const SqlColumnInfo& c : m_db.columns(kDrafts))
            m_draftColumns.insert(c.name.toUpper());
        // After the greatest numbers of the rows, each read as every reader reads it; the rows that hold them are named
        // when no number is left after them.
        m_nextPhotoNo = m_greatestPhotoNo = GetMaxValue(m_db, kPhotos, {}, QStringLiteral("PhotoNo"));
        m_nextDraftNo = m_greatestDraftNo = GetMaxValue(m_db, kDrafts, {}, QStringLiteral("DraftNo"));
        m_greatestPhotoFile = m_db.scalar(QStringLiteral("SELECT PhotoFileName FROM main.PHOTOT WHERE PhotoNo=? "
                                                         "ORDER BY rowid LIMIT 1"),
                                          {m_greatestPhotoNo})
                                  .toString();
        m_greatestDraftFile = m_db.scalar(QStringLiteral("SELECT DraftFileName FROM main.DRAFTT WHERE DraftNo=? "
                                                         "ORDER BY rowid LIMIT 1"),
                                          {m_greatestDraftNo})
                                  .toString();
        // Keys the lists hold already (a photo or drawing without a row) are not handed out again.
        for (const PhotoPtr& p : m_photos)
            m_photoKeys.insert(p->key());
        for (const DraftPtr& d : *m_photos.draftList())
            m_draftKeys.insert(d->key());

        const int total = int(m_source.rows.size());
        progress.setMaximum(total);
        try {
            for (int i = 0; i < total; ++i) {
                progress.step(PhotoText(total, i + 1), i + 1);
                if (!progress.keepGoing() && (!options.confirmStop || options.confirmStop())) {
                    if (commitBatch())
                        m_result.outcome = Outcome::Stopped;
                    return;
                }
                progress.clearStopRequest();
                beginBatch();
                importPhoto(m_source.rows[i]);
                while (m_inFlight.size() > kCopiesAhead) {
                    if (!admitOldest())
                        return;
                }
                if ((m_batchTime.elapsed() >= kBatchMsecs || m_pending.size() + m_inFlight.size() >= kBatchPhotos)
                    && !commitBatch())
                    return;
            }
            if (commitBatch())
                m_result.outcome = Outcome::Imported;
        } catch (...) {
            takeBack();
            throw;
        }
    }

private:
    // Prepares one photo: its new names, rows and object, and sets its files copying. It joins the album whole with
    // admitOldest, or not at all.
    void importPhoto(const SourceRow& row)
    {
        const QString oldName = m_source.text(row, QStringLiteral("PhotoFileName"));
        const QString extension = ImportSource::ExtensionOf(oldName);
        QString source;
        if (extension.isEmpty() || !lookUp(m_other.photos, oldName, source)) {
            m_result.refused << oldName;
            return;
        }
        const std::optional<qint32> free = keyNumberAfter(m_nextPhotoNo, QLatin1Char('P'), m_photoKeys);
        if (!free)
            throw DbError(0, PhotoNumbersUsedUpText(m_greatestPhotoNo, m_greatestPhotoFile));
        const qint32 number = *free;
        const QString key = numbered(QLatin1Char('P'), number);
        const QString newName = key + QLatin1Char('.') + extension;
        const QString stampName = StampFileNameForKey(key);
        const QString oldStamp = QFileInfo(oldName).completeBaseName() + QStringLiteral(".BMP");
        const std::optional<qint32> otherFolder = RowNumber(m_source.value(row, QStringLiteral("FolderNo")));
        const qint32 folderNo = m_folders.target(otherFolder);

        // The drawings; a refused name skips that drawing.
        QList<DrawingCopy> drawings;
        qint32 draftNo = m_nextDraftNo;
        // Its drawings by the one rule of every reader and writer of them.
        for (int index : m_draftsOf.value(DrawingOwnerNumber(oldName))) {
            const SourceRow& d = m_drafts.rows[index];
            const QString oldDraft = m_drafts.text(d, QStringLiteral("DraftFileName"));
            const QString draftExtension = ImportSource::ExtensionOf(oldDraft);
            QString draftSource;
            if (draftExtension.isEmpty() || !lookUp(m_other.drafts, oldDraft, draftSource)) {
                m_result.refused << oldDraft;
                continue;
            }
            DrawingCopy copy;
            const std::optional<qint32> freeDraft = keyNumberAfter(draftNo, QLatin1Char('D'), m_draftKeys);
            if (!freeDraft)
                throw DbError(0, DrawingNumbersUsedUpText(m_greatestDraftNo, m_greatestDraftFile));
            copy.number = draftNo = *freeDraft;
            copy.fileName = numbered(QLatin1Char('D'), copy.number) + QLatin1Char('.') + draftExtension;
            copy.source = draftSource;
            // The photo's drawing items and the row name the new file; a later drawing without a name keeps none.
            for (int c = 0; c < 5; ++c)
                copy.items[c] = m_drafts.value(d, QStringLiteral("DCol") + QString::number(c + 1));
            const bool unnamed = copy.items[1].isNull() && !drawings.isEmpty();
            copy.items[1] = unnamed ? QString() : copy.fileName;
            for (int c = 0; c < m_drafts.columns.size(); ++c) {
                const QString& column = m_drafts.columns[c];
                if (!m_draftColumns.contains(column.toUpper()))
                    continue;
                QString value = textOf(d.values[c]);
                if (column.compare(QLatin1String("DraftNo"), Qt::CaseInsensitive) == 0)
                    value = QString::number(copy.number);
                else if (column.compare(QLatin1String("PhotoNo"), Qt::CaseInsensitive) == 0)
                    value = QString::number(number);
                else if (column.compare(QLatin1String("DCol2"), Qt::CaseInsensitive) == 0)
                    value = copy.items[1].toString();
                else if (value.compare(oldDraft, Qt::CaseInsensitive) == 0)
                    value = copy.fileName;
                copy.pairs.append({column, value});
            }
            drawings << copy;
        }

        // The photo's row, column by column.
        FieldValuePairs pairs;
        QSet<QString> seen;
        for (int c = 0; c < m_source.columns.size(); ++c) {
            const QString& column = m_source.columns[c];
            const QString upper = column.toUpper();
            if (!m_photoColumns.contains(upper))
                continue;
            QString value = textOf(row.values[c]);
            if (upper == QLatin1String("PHOTONO"))
                value = QString::number(number);
            else if (upper == QLatin1String("FOLDERNO"))
                value = QString::number(folderNo);
            else if (upper == QLatin1String("PLISTNO"))
                value = QString::number(nextListNumber(folderNo));
            else if (upper == QLatin1String("DIGESTFLG"))
                value = QStringLiteral("0");
            else if (upper == QLatin1String("NEWPAGEFLG"))
                value = value == QLatin1String("-1") ? value : QStringLiteral("0");
            else if (upper == QLatin1String("PHOTOFILENAME") || value.compare(oldName, Qt::CaseInsensitive) == 0)
                value = newName;
            pairs.append({column, value});
            seen.insert(upper);
        }
        // An album written before a column existed: the columns the import sets are written all the same.
        const std::pair<const char*, QString> required[] = {
            {"PhotoNo", QString::number(number)},
            {"FolderNo", QString::number(folderNo)},
            {"PListNo", QString()},
            {"PhotoFileName", newName},
            {"DigestFlg", QStringLiteral("0")},
        };
        for (const auto& [column, value] : required) {
            const QString name = QLatin1String(column);
            if (m_photoColumns.contains(name.toUpper()) && !seen.contains(name.toUpper()))
                pairs.append({name, value.isNull() ? QString::number(nextListNumber(folderNo)) : value});
        }

        // The files are copied on the copy threads ahead of the rows: a photo's rows go in once its files are there
        // (admitOldest), so that a copy that fails leaves no row to take back.
        QList<std::pair<QString, QString>> copies;
        const auto copyIn = [&copies](const QString& from, const QString& to) {
            if (!from.isEmpty()) // a missing file is not copied and is no error
                copies.append({from, to});
        };
        copyIn(source, m_photos.PhotoFolder() + newName);
        copyIn(m_other.stamps.file(oldStamp), m_photos.StampFolder() + stampName);
        for (const DrawingCopy& d : std::as_const(drawings))
            copyIn(d.source, m_photos.DraftFolder() + d.fileName);
        QStringList made;
        for (const auto& copy : std::as_const(copies))
            made << copy.second;
        // The task gives the file that could not be copied, "" when all were.
        auto task = std::make_shared<std::packaged_task<QString()>>([copies] {
            for (const auto& [from, to] : copies) {
                if (!CopyFileSilent(nullptr, from, to, kCopy))
                    return QFileInfo(from).fileName();
            }
            return QString();
        });
        std::shared_future<QString> copied = task->get_future().share();
        m_copyPool.start([task] { (*task)(); });
        m_nextPhotoNo = number;
        m_nextDraftNo = draftNo;

        // The photo object, its attributes filled before the list is the photo's so that no event is raised per
        // value.
        auto photo = std::make_shared<Photo>();
        photo->setParent(&m_photos);
        photo->setPhotoFolder(m_photos.PhotoFolder());
        photo->setStampFolder(m_photos.StampFolder());
        photo->setKey(key);
        photo->setStampFileName(stampName);
        const PropertyListPtr list =
            m_photos.PhotoPropertyList() ? m_photos.PhotoPropertyList()->Clone() : std::make_shared<PropertyList>();
        SetAttributeColumnValues(*list, [&](const QString& column) {
            const QVariant v = m_source.value(row, column);
            return v.isValid() && !v.isNull() && v.toString().compare(oldName, Qt::CaseInsensitive) == 0
                ? QVariant(newName)
                : v;
        });
        if (const PropertyPtr name = list->Item(kPhotoFileNameKey))
            name->setValue(newName);
        QList<std::array<QVariant, 5>> items;
        for (const DrawingCopy& d : std::as_const(drawings))
            items << d.items;
        SetDrawingItemsFromRows(*list, items);
        photo->setPropertyList(list);
        // The photo joins the album once its files are there (admitOldest).
        InFlight coming{photo, m_folders.targetPath(otherFolder), {}, made, oldName, copied, pairs, {}};
        for (const DrawingCopy& d : std::as_const(drawings)) {
            const QString draftKey = numbered(QLatin1Char('D'), d.number);
            coming.drawings.append({draftKey, d.fileName});
            coming.drawingRows << d.pairs;
            m_draftKeys.insert(draftKey);
        }
        m_photoKeys.insert(key);
        m_inFlight << coming;
    }

    // The oldest photo whose files are on their way joins the album once they are there: its rows go in as a
    // savepoint of the batch, then it joins the photo list. False (outcome Failed) when one of its files could not be
    // copied or its rows could not be written: nothing of it stays, nor of the photos after it, whose files are
    // removed again; the photos before it are committed, and the import stops.
    bool admitOldest()
    {
        const InFlight coming = m_inFlight.takeFirst();
        const QString failed = coming.copied.get();
        QString error;
        if (!failed.isEmpty()) {
            // The file, and the photo it belongs to when it is a thumbnail or drawing.
            const bool itsPhoto = failed.compare(coming.name, Qt::CaseInsensitive) == 0;
            const QString named = itsPhoto ? failed : failed + QStringLiteral("、写真 ") + coming.name;
            error = QStringLiteral("ファイルをコピーできません。（") + named + QStringLiteral("）");
        } else {
            try {
                SqlTransaction transaction(m_db); // a savepoint in the batch
                InsertRow(m_db, kPhotos, coming.row);
                for (const FieldValuePairs& draft : coming.drawingRows)
                    InsertRow(m_db, kDrafts, draft);
                transaction.commit();
            } catch (const AppError& e) {
                error = DbErrorDescription(e);
                WriteDiagnosticLog(QStringLiteral(",[AlbumImport] ") + coming.name + QStringLiteral(": ")
                                   + e.description());
            }
        }
        if (!error.isEmpty()) {
            for (const QString& file : coming.files)
                RemoveAlbumFile(file); // beneath the album's files handle
            dropInFlight();
            fail(error);
            writeBatch(); // the photos before it stay: the batch goes to the disk without it
            return false;
        }
        m_photos.Add(coming.photo);
        coming.photo->setIsRemake(true);
        coming.photo->setFolderKey(coming.folderKey);
        coming.photo->setIsRemake(false);
        Pending pending{coming.photo, {}, coming.files};
        for (const auto& [draftKey, fileName] : coming.drawings) {
            DraftPtr draft = m_photos.draftList()->Add();
            draft->setKey(draftKey);
            draft->setDraftFileName(fileName);
            pending.drafts << draftKey;
        }
        m_pending << pending;
        ++m_result.photos;
        return true;
    }

    bool admitAll()
    {
        while (!m_inFlight.isEmpty()) {
            if (!admitOldest())
                return false;
        }
        return true;
    }

    // Looks up the file a row of the other album names in its folder: false when the name is refused (no bare
    // name, or a link); `path` is "" when the folder has no such file.
    static bool lookUp(const OtherFolder& folder, const QString& name, QString& path)
    {
        if (FileInFolder(QStringLiteral("/"), name).isEmpty())
            return false;
        bool link = false;
        path = folder.file(name, &link);
        return !link;
    }

    // The rows of the photos go to the disk in batches: each photo's rows are a savepoint of the batch, so that a
    // photo that fails takes back only its own rows, and the disk is not waited for at every photo.
    void beginBatch()
    {
        if (m_batch)
            return;
        m_batch = std::make_unique<SqlTransaction>(m_db);
        m_batchTime.start();
    }

    // Commits the batch; false (outcome Failed) when that fails: its photos are taken back whole.
    bool commitBatch()
    {
        if (!m_batch)
            return true;
        // Every file of the batch is there and its rows are in.
        if (!admitAll())
            return false;
        return writeBatch();
    }

    // Commits the rows of the photos admitted so far; their files reach the disk before the rows that name them.
    // False (outcome Failed) when that fails: the batch's photos are taken back whole.
    bool writeBatch()
    {
        if (!m_batch)
            return true;
        if (kCopy == CopyDurability::Cached) {
            // One flush for each file system the folders lie on (mostly one for all three); a folder that is not
            // there (or is no folder) received no file.
            QSet<dev_t> flushed;
            for (const QString& folder : {m_photos.PhotoFolder(), m_photos.StampFolder(), m_photos.DraftFolder()}) {
                struct stat st{};
                if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
                    || flushed.contains(st.st_dev))
                    continue;
                flushed.insert(st.st_dev);
                if (!FlushFileSystem(folder)) {
                    takeBack();
                    fail(QStringLiteral("ファイルをディスクに書き込めません。"));
                    return false;
                }
            }
        }
        try {
            m_batch->commit();
            m_batch.reset();
            m_pending.clear();
            return true;
        } catch (const AppError& e) {
            takeBack();
            fail(DbErrorDescription(e));
            return false;
        }
    }

    // The photos whose files are on their way and whose rows are not written: their copies are waited for and
    // removed.
    void dropInFlight()
    {
        for (const InFlight& coming : std::as_const(m_inFlight)) {
            coming.copied.wait();
            for (const QString& file : coming.files)
                RemoveAlbumFile(file); // beneath the album's files handle
        }
        m_inFlight.clear();
    }

    // Rolls the open batch back and takes its photos out of the album with their drawings and files.
    void takeBack()
    {
        dropInFlight();
        m_batch.reset();
        for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it) {
            m_photos.TakeOut(it->photo);
            for (const QString& key : it->drafts) {
                try {
                    m_photos.draftList()->Remove(key);
                } catch (const AppError&) {
                }
            }
            for (const QString& file : it->files)
                RemoveAlbumFile(file); // beneath the album's files handle
            --m_result.photos;
        }
        m_pending.clear();
        m_listNumbers.clear();
    }

    // PListNo of the next photo of a folder: the number of its rows + 1, or after the greatest of them
    // (NewListNumber), asked once per folder.
    qint32 nextListNumber(qint32 folderNo)
    {
        auto it = m_listNumbers.find(folderNo);
        const DbWhere folder = {DbEq(QStringLiteral("FolderNo"), folderNo)};
        if (it == m_listNumbers.end())
            return *m_listNumbers.insert(folderNo, NewListNumber(GetRecordCount(m_db, kPhotos, folder),
                                                                 GetMaxValue(m_db, kPhotos, folder,
                                                                             QStringLiteral("PListNo"))));
        return *it = OrderAfter(*it);
    }

    void fail(const QString& description)
    {
        m_result.outcome = Outcome::Failed;
        m_result.error = description;
    }

    SqlDatabase& m_db;
    PhotoList& m_photos;
    OtherFolders m_other;
    const FolderMerge& m_folders;
    Result& m_result;
    SourceTable m_source;
    SourceTable m_drafts;
    QHash<qint32, QList<int>> m_draftsOf;
    QSet<QString> m_photoColumns;
    QSet<QString> m_draftColumns;
    qint32 m_nextPhotoNo = 0;
    qint32 m_nextDraftNo = 0;
    qint32 m_greatestPhotoNo = 0;
    qint32 m_greatestDraftNo = 0;
    QString m_greatestPhotoFile;
    QString m_greatestDraftFile;
    QHash<qint32, qint32> m_listNumbers;
    QSet<QString> m_photoKeys;
    QSet<QString> m_draftKeys;

    struct Pending {
        PhotoPtr photo;
        QStringList drafts; // drawing keys
        QStringList files;  // the files copied for it
    };
    // A photo whose rows are in and whose files are being copied on the copy threads.
    struct InFlight {
        PhotoPtr photo;
        QString folderKey;
        QList<std::pair<QString, QString>> drawings; // key and file name
        QStringList files;                           // the files being copied for it
        QString name;                                // its file name in the other album
        std::shared_future<QString> copied;          // once its files are copied: "", or the file that was not
        FieldValuePairs row;                         // its PHOTOT row
        QList<FieldValuePairs> drawingRows;          // its DRAFTT rows
    };
    // Photos whose files may be on their way at a time: the copy threads keep busy while the rows go in.
    static constexpr int kCopiesAhead = 16;
    QList<InFlight> m_inFlight;
    static constexpr qint64 kBatchMsecs = 2000;
    static constexpr int kBatchPhotos = 1000;
    std::unique_ptr<SqlTransaction> m_batch;
    QList<Pending> m_pending;
    QElapsedTimer m_batchTime;
    QThreadPool m_copyPool; // last: it waits for its copies before anything else of the import goes
};

void refuse(const QString& text)
{
    MsgBox(text, MB::Exclamation, RefusalTitle());
}

} // namespace

QString CaptionText()
{
    return QStringLiteral("アルバムデータのインポート");
}

QString StartText()
{
    return QStringLiteral("アルバムデータをインポート中･･･");
}

QString FoldersText()
{
    return QStringLiteral("仕分け箱の情報をインポート中･･･");
}

QString PhotoText(int total, int i)
{
    return QString::number(total) + QStringLiteral("枚中 ") + QString::number(i)
        + QStringLiteral("枚目の写真をインポート中･･･");
}

QString OldVersionText()
{
    return QStringLiteral("旧バージョンデータはインポートできません。\rデータ変換後に再度インポートしてください。");
}

QString OtherTemplateText()
{
    return QStringLiteral("異なるテンプレートのインポートできません。");
}

QString OtherStandardText()
{
    return QStringLiteral("異なる要領のインポートできません。");
}

QString OwnAlbumText()
{
    return QStringLiteral("開いているアルバム自身は取り込めません。");
}

namespace {

QString numbersUsedUpText(const QString& what, qint32 greatest, const QString& file)
{
    QString text = what + QStringLiteral("番号が上限（") + QString::number(kMostModelKeyNumber)
        + QStringLiteral("）に達しているため、これ以上") + what + QStringLiteral("を取り込めません。");
    if (!file.isEmpty())
        text += QStringLiteral("\r\n\r\n最大の") + what + QStringLiteral("番号（") + QString::number(greatest)
            + QStringLiteral("）の") + what + QStringLiteral("：「") + file + QStringLiteral("」");
    return text;
}

} // namespace

QString PhotoNumbersUsedUpText(qint32 greatest, const QString& file)
{
    return numbersUsedUpText(QStringLiteral("写真"), greatest, file);
}

QString DrawingNumbersUsedUpText(qint32 greatest, const QString& file)
{
    return numbersUsedUpText(QStringLiteral("参考図"), greatest, file);
}

QString LinkedImportText(const QStringList& names)
{
    return QStringLiteral("インポートするアルバムのファイルフォルダの次のものがシンボリックリンクのため、インポートできません。")
        + VisibleNamesWithRest(names, 20, QStringLiteral("\r\n"));
}

QString UnclosedAlbumText(const QString& albumFile)
{
    return QStringLiteral("インポートするアルバム") + VisibleName(NativePath(albumFile))
        + QStringLiteral("は正しく閉じられていないため、インポートできません。\r\n")
        + QStringLiteral("そのアルバムを一度開いて修復してから、インポートしてください。");
}

QString RefusalTitle()
{
    return QStringLiteral("アルバムインポートエラー");
}

bool IsImportableVersion(const QString& otherVersion, int programMajor)
{
    bool ok = false;
    const int major = otherVersion.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
    return ok && (major == programMajor || major + 1 == programMajor || major + 2 == programMajor);
}

bool CheckImportTemplateIFile(const QString& first, const QString& second)
{
    const QFileInfo a(NativePath(first));
    const QFileInfo b(NativePath(second));
    if (a.fileName() != b.fileName())
        return false;
    if (!a.isFile() || !b.isFile()) {
        ShowDbError(QStringLiteral("CheckImportTemplateIFile"),
                    AppError(53, QStringLiteral("ファイルが見つかりません。")), true);
        return false;
    }
    if (a.size() != b.size())
        return false;
    // Through the gate: nothing at either name holds the comparison (a FIFO swapped in after the look above).
    QFile fa;
    QFile fb;
    if (!platform::openOutsideFile(a.filePath(), fa) || !platform::openOutsideFile(b.filePath(), fb)) {
        ShowDbError(QStringLiteral("CheckImportTemplateIFile"),
                    AppError(75, QStringLiteral("パス/ファイル アクセス エラーです。")), true);
        return false;
    }
    return fa.readAll() == fb.readAll();
}

Result ImportAlbum(Album& album, const QString& otherAlbumFile, const AlbumHeader& header, ProgressState& progress,
                   const Options& options)
{
    Result result;
    // The other album's folders are read as they are: its files folder, a sub-folder or its database that is a link
    // (which may lead out of that album) is refused, and so is a general album's template copy that leads out of its
    // files folder, before anything of it is read.
    const QString otherDatabase = GetAlbumDbPath(otherAlbumFile, album.isGeneralAlbum());
    const QString otherFiles = QFileInfo(otherDatabase).absolutePath() + QLatin1Char('/');
    {
        // Something else than a folder at its files folder's name (a file, a FIFO, a device) holds no album.
        if (const QString files = UntrustedFilesFolderText(otherFiles);
            !files.isEmpty() && !ImportSource::IsLinkedFolder(otherFiles)) {
            refuse(files);
            result.outcome = Outcome::Refused;
            return result;
        }
        const bool linkedFiles = ImportSource::IsLinkedFolder(otherFiles);
        const AlbumLinks linked = linkedFiles ? AlbumLinks{} : FindSymbolicLinks(otherFiles);
        QStringList names = linked.folders;
        if (linkedFiles)
            names << QFileInfo(QDir::cleanPath(otherFiles)).fileName();
        else if (QFileInfo(NativePath(otherDatabase)).isSymLink())
            names << QFileInfo(NativePath(otherDatabase)).fileName();
        if (const QFileInfo copy(otherFiles + header.templateName); !linkedFiles && album.isGeneralAlbum()
            && !header.templateName.isEmpty() && copy.isSymLink()
            && !platform::resolvesWithin(copy.absoluteFilePath(), otherFiles))
            names << copy.fileName();
        if (!names.isEmpty()) {
            refuse(LinkedImportText(names));
            result.outcome = Outcome::Refused;
            return result;
        }
    }
    if (!IsImportableVersion(header.version, options.programMajor)) {
        refuse(OldVersionText());
        result.outcome = Outcome::Refused;
        return result;
    }
    if (album.isGeneralAlbum()) {
        const QString copy = AlbumFilesFolder(otherAlbumFile, true) + QLatin1Char('/') + header.templateName;
        if (header.templateName.isEmpty()
            || !CheckImportTemplateIFile(copy, album.TemplateFolder() + album.TemplateName())) {
            refuse(OtherTemplateText());
            result.outcome = Outcome::Refused;
            return result;
        }
    } else if (album.TemplateName() != header.templateName) {
        refuse(OtherStandardText());
        result.outcome = Outcome::Refused;
        return result;
    }
    if (!album.database()) {
        result.error = QStringLiteral("アルバムが開かれていません。");
        return result;
    }

    SqlDatabase& db = *album.database();
    const QString own = QFileInfo(NativePath(db.path())).canonicalFilePath();
    if (!own.isEmpty() && own == QFileInfo(NativePath(otherDatabase)).canonicalFilePath()) {
        result.error = OwnAlbumText();
        return result;
    }
    // Nor is anything of it read through a journal that is not its own.
    if (const QString untrusted = UntrustedSideFileText(NativePath(otherDatabase)); !untrusted.isEmpty()) {
        refuse(untrusted);
        result.outcome = Outcome::Refused;
        return result;
    }
    try {
        Links links(db);
        try {
            links.attach(otherDatabase);
        } catch (const DbError& e) {
            // Read only, the other album cannot be mended here: its own open plays the journal back.
            if (e.number() != DbErr::LeftJournal)
                throw;
            refuse(UnclosedAlbumText(otherAlbumFile));
            result.outcome = Outcome::Refused;
            return result;
        }

        progress.setItem(FoldersText());
        FolderMerge folders(db, *album.folderList());
        folders.run();
        result.folders = folders.made();

        PhotoImport photos(album, otherFiles, folders, result);
        photos.run(progress, options);
    } catch (const AppError& e) {
        result.outcome = Outcome::Failed;
        result.error = DbErrorDescription(e);
        WriteDiagnosticLog(QStringLiteral(",[AlbumImport] ") + e.description());
    }
    if (result.photos > 0 || result.folders > 0) {
        try {
            album.Dirty(true);
        } catch (const AppError&) {
        }
    }
    return result;
}

} // namespace AlbumImport
