// Every number column of the album database holding every kind of value a received database may hold there, read
// by every reader of it: the open, and every command that numbers a new row after the rows' greatest number (a new
// folder from the tree and from an import, a photo taken in, a photo placed in a folder, a digest entry, the import of
// another album with its folders, photos and drawings). Each reads a column by the loader's one rule (RowNumber): the
// greatest number of the rows that hold one, whatever else the column holds. The columns are the template's own
// (every column of a number type of its tables), not a list of the test's.
#include "AlbumImportFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumFiles.h"
#include "album/AlbumLoader.h"

#include <limits>
#include <optional>

namespace albumimport {

namespace {

// A kind of value a number column of a received database may hold, as statement text.
struct StoredValue {
    const char* kind;
    const char* sql;
};

const StoredValue kStoredValues[] = {
    {"integer", "7"},
    {"the largest number", "2147483647"},
    {"text", "'abc'"},
    {"real", "2.5"},
    {"blob", "x'0102'"},
    {"NULL", "NULL"},
    {"2^31", "2147483648"},
    {"-2^31-1", "-2147483649"},
    {"2^63-1", "9223372036854775807"},
};

// A number column of the template database.
struct NumberColumn {
    QString table;
    QString column;
};

// Every column of a number type of every table of the template (the database every new album's is a copy of).
QList<NumberColumn> templateNumberColumns()
{
    auto db = SqlDatabase::open(TemplateDatabasePath(), AlbumDatabasePassword(), SqlDatabase::Mode::Shared);
    QStringList tables;
    SqlStatement st = db->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"), false);
    while (st.next())
        tables << st.text(0);
    st = SqlStatement();
    QList<NumberColumn> columns;
    for (const QString& table : std::as_const(tables)) {
        for (const SqlColumnInfo& c : db->columns(table)) {
            if (c.type == SqlColumnType::Integer)
                columns.append({table, c.name});
        }
    }
    return columns;
}

// A copy of the folder `from` (its files and folders) at `to`.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copyFolder(entry.absoluteFilePath(), target);
        else
            ASSERT_TRUE(QFile::copy(entry.absoluteFilePath(), target)) << target.toStdString();
    }
}

// The number `column` holds in each row of `table` meeting `where` (statement text of the test's), read by the rule.
QList<qint32> numbersOf(SqlDatabase& db, const QString& table, const QString& column, const QString& where = {})
{
    QList<qint32> numbers;
    SqlStatement st = db.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                                     + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                                 false);
    while (st.next()) {
        if (const std::optional<qint32> n = st.number(0))
            numbers << *n;
    }
    return numbers;
}

// Whether `number` comes after (or with) every number the rows hold: the place of a new last row.
bool isLast(qint32 number, const QList<qint32>& others)
{
    return std::all_of(others.begin(), others.end(), [number](qint32 o) { return number >= o; });
}

} // namespace

class RowNumberReaders : public AlbumImportTest {
protected:
    QString folderA; // the album's folder the damaged photo and the sound photos stand in
    qint32 folderANo = 0;
    QString photoInA; // the file name of a sound photo in A, with a drawing and a digest entry
    qint32 photoInANo = 0;

    // An album at `file` with a folder A, a photo in A with a drawing and a digest entry, one in the unsorted box.
    void makeSite(Album& album, const QString& file)
    {
        createOnDisk(album, file);
        FolderListPtr a = addFolder(album, nullptr, QStringLiteral("A"));
        folderA = a->FullPath();
        folderANo = a->FolNumber();
        PhotoPtr inA = addPhotoWithFiles(album, a, {{QStringLiteral("写真タイトル"), QStringLiteral("A1")}});
        addDrawings(album, inA, {QStringLiteral("D0000001.pdf")});
        album.photoList()->draftList()->Add()->setKey(QStringLiteral("D0000001"));
        photoInA = inA->PhotoFileName();
        photoInANo = PhotoNumberOf(inA->key());
        ASSERT_TRUE(AddDigestData(*album.database(), photoInANo));
        addPhotoWithFiles(album, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("未1")}});
        ASSERT_TRUE(savePro(album, file));
    }

    // The sound row of each table the damage is written into (every number column given), and the name the open gives
    // it; nullopt for a column the test knows no sound value of.
    struct SoundRow {
        QHash<QString, QString> values; // column -> statement text
        QString name;                   // "" when the open does not read the table
    };
    SoundRow soundRow(const QString& table) const
    {
        if (table == QLatin1String("FOLDERT"))
            return {{{"FolderNo", "90"}, {"FolderMei", "'壊れた行'"}, {"FolderType", "'User'"}, {"ParentNo", "-1"},
                     {"POrder", "9"}},
                    QStringLiteral("壊れた行")};
        if (table == QLatin1String("PHOTOT"))
            return {{{"PhotoNo", "90"},
                     {"FolderNo", QString::number(folderANo)},
                     {"PrintFlg", "-1"},
                     {"NohinFlg", "-1"},
                     {"PListNo", "9"},
                     {"DigestFlg", "0"},
                     {"PhotoFileName", "'P0000090.JPG'"},
                     {"NewPageFlg", "0"},
                     {"DaihyoFlg", "0"}},
                    QStringLiteral("P0000090.JPG")};
        if (table == QLatin1String("DRAFTT"))
            return {{{"DraftNo", "90"}, {"PhotoNo", QString::number(photoInANo)}, {"DraftFileName", "'D0000090.pdf'"}},
                    QStringLiteral("D0000090.pdf")};
        if (table == QLatin1String("DIGESTT"))
            return {{{"PhotoNo", "90"}, {"POrder", "9"}, {"NewPageFlg", "0"}}, QString()};
        return {{{"Ver", "2"}}, QString()};
    }

    // Writes the sound row of `target.table` holding `value` in `target.column` (Data: its one row changed).
    void spoil(SqlDatabase& db, const NumberColumn& target, const StoredValue& value)
    {
        const SoundRow row = soundRow(target.table);
        ASSERT_TRUE(row.values.contains(target.column)) << "no sound value for " << target.column.toStdString();
        if (target.table == QLatin1String("Data")) {
            db.exec(QStringLiteral("UPDATE Data SET ") + target.column + QStringLiteral("=") + QLatin1String(value.sql));
            return;
        }
        QStringList columns;
        QStringList values;
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it) {
            columns << it.key();
            values << (it.key() == target.column ? QLatin1String(value.sql) : it.value());
        }
        db.exec(QStringLiteral("INSERT INTO ") + target.table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    }

    // The album's open as the session runs it on the database: the upgrades, then the load; what both met.
    bool openSite(Album& album, const QString& file, DamagedRows& damaged)
    {
        album.setGeneralAlbum(false);
        album.setTemplateFolder(templateFolder);
        album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
        DbHandle held;
        if (!ConnectDB(AlbumDatabasePath(file, false), held, file)
            || !UpgradeAlbumDatabase(*held, templateFolder, file, &damaged))
            return false;
        album.databaseConnection() = std::move(held);
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        if (!album.openAlbum(persister))
            return false;
        damaged.items += persister.damagedRows().items;
        return true;
    }

    void checkTable(const QString& table);
};

// Every number column of `table` x every kind of value: the open names the row whose column holds a value that is no
// number (in the tables it reads), every new number is free (no row holds it), in range and no box's (0, 1: nothing
// numbered like the unsorted box), every new place is after every number the rows hold; the largest number refuses a
// new folder naming the folder that holds it, and a photo or drawing number past the keys' seven digits refuses the
// import naming the photo or drawing. After a new open the new folders stand with their photos.
void RowNumberReaders::checkTable(const QString& table)
{
    makeOther([this](Album& other) {
        FolderListPtr f = addFolder(other, nullptr, QStringLiteral("他"));
        PhotoPtr p = addPhotoWithFiles(other, f, {{QStringLiteral("写真タイトル"), QStringLiteral("他1")}});
        addDrawings(other, p, {QStringLiteral("D0000001.pdf")});
        addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("他未")}});
    });
    // The site every case starts from, made once and copied.
    const QString pristine = state.dir() + QStringLiteral("/元/Album.qma");
    QDir().mkpath(QFileInfo(pristine).absolutePath());
    {
        Album site;
        makeSite(site, pristine);
        ASSERT_FALSE(HasFatalFailure());
        site.CloseAlbum();
    }

    QList<NumberColumn> columns;
    for (const NumberColumn& c : templateNumberColumns()) {
        if (c.table == table)
            columns << c;
    }
    ASSERT_FALSE(columns.isEmpty()) << table.toStdString();
    const qint32 largest = std::numeric_limits<qint32>::max();

    int made = 0;
    for (const NumberColumn& target : std::as_const(columns)) {
        for (const StoredValue& value : kStoredValues) {
            SCOPED_TRACE(target.table.toStdString() + "." + target.column.toStdString() + " = " + value.kind);
            const QString folder = state.dir() + QStringLiteral("/現場%1").arg(++made);
            const QString file = folder + QStringLiteral("/Album.qma");
            copyFolder(QFileInfo(pristine).absolutePath(), folder);
            ASSERT_FALSE(HasFatalFailure());
            {
                auto db = SqlDatabase::open(AlbumDatabasePath(file, false), AlbumDatabasePassword(),
                                            SqlDatabase::Mode::Exclusive);
                spoil(*db, target, value);
                ASSERT_FALSE(HasFatalFailure());
            }
            const bool isNumber = QByteArray(value.sql) == "7" || QByteArray(value.sql) == "2147483647";
            const bool atLargest = QByteArray(value.sql) == "2147483647";

            // The open: the row named when its column holds a value that is no number (a drawing row whose photo
            // number is none too: it belongs to no photo, and stays).
            Album album;
            DamagedRows damaged;
            seam.clear();
            ASSERT_TRUE(openSite(album, file, damaged)) << seam.texts().join(QLatin1Char('|')).toStdString();
            const SoundRow row = soundRow(target.table);
            const QString told = DamagedRowsText(file, damaged);
            SqlDatabase& db = *album.database();
            const bool drawingOfNoPhoto = target.table == QLatin1String("DRAFTT") && target.column == QLatin1String("PhotoNo");
            if ((!isNumber || drawingOfNoPhoto) && QByteArray(value.sql) != "NULL" && !row.name.isEmpty())
                EXPECT_TRUE(told.contains(row.name)) << told.toStdString();
            if (target.table == QLatin1String("DRAFTT"))
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM DRAFTT WHERE DraftFileName=?"), {row.name})
                              .toInt(),
                          1);
            AlbumStore& store = *album.store();
            seam.clear();

            // A new folder of the tree: after the greatest folder number, or refused naming the folder that holds
            // the largest.
            const bool foldersUsedUp = atLargest && target.table == QLatin1String("FOLDERT")
                && target.column == QLatin1String("FolderNo");
            QList<qint32> newFolders;
            const std::optional<qint32> next = store.NextFolderNo();
            if (foldersUsedUp) {
                EXPECT_FALSE(next);
                EXPECT_EQ(seam.texts(), QStringList{FolderNumbersUsedUpText({row.name})});
                seam.clear();
            } else {
                ASSERT_TRUE(next);
                EXPECT_GE(*next, 2);
                EXPECT_FALSE(numbersOf(db, "FOLDERT", "FolderNo").contains(*next));
                const qint32 order = store.NextFolderPOrder(-1);
                EXPECT_TRUE(isLast(order, numbersOf(db, "FOLDERT", "POrder", "ParentNo=-1")));
                ASSERT_TRUE(store.InsertFolderData({*next, QStringLiteral("新"), FolderType::User, -1, order}));
                newFolders << *next;
            }
            // A new top-level folder of an import of mail or delivery data.
            FolderListPtr root;
            const QList<qint32> topOrders = numbersOf(db, "FOLDERT", "POrder", "ParentNo=-1");
            const QList<qint32> foldersBefore = numbersOf(db, "FOLDERT", "FolderNo");
            if (AddRootFolder(*album.folderList(), db, QStringLiteral("新2"), &root)) {
                EXPECT_FALSE(foldersUsedUp);
                EXPECT_GE(root->FolNumber(), 2);
                EXPECT_FALSE(foldersBefore.contains(root->FolNumber()));
                EXPECT_TRUE(isLast(numbersOf(db, "FOLDERT", "POrder",
                                             QStringLiteral("FolderNo=%1").arg(root->FolNumber()))
                                       .value(0, -1),
                                   topOrders));
                newFolders << root->FolNumber();
            } else {
                EXPECT_TRUE(foldersUsedUp);
                EXPECT_EQ(seam.texts(), QStringList{FolderNumbersUsedUpText({row.name})});
            }
            seam.clear();

            // A photo taken in: at the end of the unsorted box; then placed at the end of A.
            const QList<qint32> boxList = numbersOf(db, "PHOTOT", "PListNo", "FolderNo=1");
            PhotoPtr taken = addPhoto(album, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("新写真")}});
            const QString takenWhere = QStringLiteral("PhotoFileName='") + taken->PhotoFileName() + QLatin1Char('\'');
            EXPECT_TRUE(isLast(numbersOf(db, "PHOTOT", "PListNo", takenWhere).value(0, -1), boxList));
            const QList<qint32> aList = numbersOf(db, "PHOTOT", "PListNo", QStringLiteral("FolderNo=%1").arg(folderANo));
            ASSERT_TRUE(store.UpdatePhotoFolderData(*taken, folderANo));
            EXPECT_TRUE(isLast(numbersOf(db, "PHOTOT", "PListNo", takenWhere).value(0, -1), aList));
            taken->setFolderKey(folderA);
            // A photo taken in and sorted into the new folder.
            PhotoPtr sorted;
            if (!newFolders.isEmpty()) {
                sorted = addPhoto(album, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("新フォルダの写真")}});
                ASSERT_TRUE(store.UpdatePhotoFolderData(*sorted, newFolders.first()));
            }

            // A digest entry: after every position.
            const qint32 position = NextDigestPosition(db);
            EXPECT_TRUE(isLast(position, numbersOf(db, "DIGESTT", "POrder")));

            // The import of another album: its folder, photos and drawings numbered after the greatest of each, free
            // and within the keys' seven digits, or refused naming the photo or drawing that holds the greatest.
            const QList<qint32> photosBefore = numbersOf(db, "PHOTOT", "PhotoNo");
            const QList<qint32> drawingsBefore = numbersOf(db, "DRAFTT", "DraftNo");
            const QList<qint32> foldersBeforeImport = numbersOf(db, "FOLDERT", "FolderNo");
            ProgressState progress;
            const AlbumImport::Result imported = AlbumImport::ImportAlbum(album, otherFile, header(), progress, {16, {}});
            const bool photoKeysUsedUp =
                atLargest && target.table == QLatin1String("PHOTOT") && target.column == QLatin1String("PhotoNo");
            const bool drawingKeysUsedUp =
                atLargest && target.table == QLatin1String("DRAFTT") && target.column == QLatin1String("DraftNo");
            if (foldersUsedUp) {
                EXPECT_EQ(imported.outcome, AlbumImport::Outcome::Failed);
                EXPECT_EQ(imported.error, FolderNumbersUsedUpText({row.name}));
            } else if (photoKeysUsedUp) {
                EXPECT_EQ(imported.outcome, AlbumImport::Outcome::Failed);
                EXPECT_EQ(imported.error, AlbumImport::PhotoNumbersUsedUpText(largest, row.name));
            } else if (drawingKeysUsedUp) {
                EXPECT_EQ(imported.outcome, AlbumImport::Outcome::Failed);
                EXPECT_EQ(imported.error, AlbumImport::DrawingNumbersUsedUpText(largest, row.name));
            } else {
                EXPECT_EQ(imported.outcome, AlbumImport::Outcome::Imported) << imported.error.toStdString();
                EXPECT_EQ(imported.photos, 2);
                EXPECT_EQ(imported.folders, 1);
                const QList<qint32> foldersAfter = numbersOf(db, "FOLDERT", "FolderNo");
                for (qint32 n : foldersAfter) {
                    if (!foldersBeforeImport.contains(n)) {
                        EXPECT_GE(n, 2);
                        EXPECT_EQ(foldersAfter.count(n), 1);
                    }
                }
                for (const QString& key : {QStringLiteral("PhotoNo"), QStringLiteral("DraftNo")}) {
                    const QString table = key == QLatin1String("PhotoNo") ? QStringLiteral("PHOTOT") : QStringLiteral("DRAFTT");
                    const QList<qint32> before = key == QLatin1String("PhotoNo") ? photosBefore : drawingsBefore;
                    const QList<qint32> after = numbersOf(db, table, key);
                    int fresh = 0;
                    for (qint32 n : after) {
                        if (before.contains(n))
                            continue;
                        ++fresh;
                        EXPECT_GE(n, 1) << key.toStdString();
                        EXPECT_LE(n, kMostModelKeyNumber) << key.toStdString();
                        EXPECT_EQ(after.count(n), 1) << key.toStdString() << " " << n;
                    }
                    EXPECT_EQ(fresh, key == QLatin1String("PhotoNo") ? 2 : 1) << key.toStdString();
                }
            }
            EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(savePro(album, file));
            album.CloseAlbum();

            // Opened again: the new folders stand in the tree with their numbers, the photos where they were put.
            Album again;
            DamagedRows ignored;
            ASSERT_TRUE(openSite(again, file, ignored));
            for (qint32 n : std::as_const(newFolders))
                EXPECT_FALSE(GetFolPathFromFolNum(n, *again.folderList()).isEmpty()) << n;
            const PhotoPtr takenAgain = again.photoList()->Item(taken->key());
            ASSERT_TRUE(takenAgain);
            EXPECT_EQ(takenAgain->FolderKey(), folderA);
            if (sorted) {
                const PhotoPtr sortedAgain = again.photoList()->Item(sorted->key());
                ASSERT_TRUE(sortedAgain);
                EXPECT_EQ(sortedAgain->FolderKey(), GetFolPathFromFolNum(newFolders.first(), *again.folderList()));
                EXPECT_NE(sortedAgain->FolderKey(), kUnsortedBoxKey);
            }
            again.CloseAlbum();
        }
    }
}


TEST_F(RowNumberReaders, FolderRows) { checkTable(QStringLiteral("FOLDERT")); }
TEST_F(RowNumberReaders, PhotoRows) { checkTable(QStringLiteral("PHOTOT")); }
TEST_F(RowNumberReaders, DrawingRows) { checkTable(QStringLiteral("DRAFTT")); }
TEST_F(RowNumberReaders, DigestRows) { checkTable(QStringLiteral("DIGESTT")); }
TEST_F(RowNumberReaders, VersionRow) { checkTable(QStringLiteral("Data")); }

// A photo's number is read from its key by one rule wherever its rows are looked up (PhotoNumberOf, the writers' and
// the remover's): the open shows the drawings of the number that rule gives, whatever the shape of the photo's file
// name in a received database, so that the drawings a photo shows are the ones a change of them replaces.
TEST_F(RowNumberReaders, APhotoShowsTheDrawingsOfTheNumberItsKeyGivesTheWriters)
{
    Album album;
    makeSite(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    const PhotoPtr inA = album.photoList()->Item(QFileInfo(photoInA).completeBaseName());
    ASSERT_TRUE(inA);
    const QString shown = inA->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->text();
    ASSERT_FALSE(shown.isEmpty());
    album.CloseAlbum();
    for (const char* name : {"P12.JPG", "P1234567X.JPG"}) {
        SCOPED_TRACE(name);
        const QString fileName = QString::fromLatin1(name);
        const QString key = QFileInfo(fileName).completeBaseName();
        const qint32 number = PhotoNumberOf(key);
        {
            auto db = SqlDatabase::open(AlbumDatabasePath(albumFile, false), AlbumDatabasePassword(),
                                        SqlDatabase::Mode::Exclusive);
            const QVariant before = db->scalar(QStringLiteral("SELECT PhotoNo FROM PHOTOT WHERE PhotoFileName=?"),
                                               {photoInA});
            db->execute(QStringLiteral("UPDATE PHOTOT SET PhotoNo=?, PhotoFileName=? WHERE PhotoFileName=?"),
                        {number, fileName, photoInA});
            db->execute(QStringLiteral("UPDATE DRAFTT SET PhotoNo=? WHERE PhotoNo=?"), {number, before});
        }
        const QString folder = filesFolder(albumFile) + QStringLiteral("Photo/");
        ASSERT_TRUE(QFile::rename(folder + photoInA, folder + fileName));
        photoInA = fileName;
        Album again;
        ASSERT_TRUE(reopen(again, albumFile));
        const PhotoPtr photo = again.photoList()->Item(key);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->text(), shown);
        EXPECT_EQ(DraftRowsOfPhoto(*again.database(), PhotoNumberOf(photo->key())).size(), 1);
        again.CloseAlbum();
    }
}

// A photo's drawing rows are the rows of the number of its key (DrawingOwnerNumber), whatever the photo row's own
// PhotoNo holds: the open keeps and shows them, a save and a new open keep them, the import of the album takes them
// with the photo. A drawing row of a number no photo's key gives stays, named by the open.
TEST_F(RowNumberReaders, ADrawingStaysWithThePhotoItsKeyNumbers)
{
    // What the photo row's PhotoNo holds, from the number of its key.
    const std::function<QString(qint32 keyNo, qint32 otherNo)> photoNumbers[] = {
        [](qint32 keyNo, qint32) { return QString::number(keyNo); },
        [](qint32 keyNo, qint32) { return QString::number(keyNo + 4999); },
        [](qint32, qint32 otherNo) { return QString::number(otherNo); },
        [](qint32, qint32) { return QStringLiteral("'abc'"); },
        [](qint32, qint32) { return QStringLiteral("2.5"); },
        [](qint32, qint32) { return QStringLiteral("NULL"); },
    };
    int made = 0;
    for (const auto& photoNumber : photoNumbers) {
        const QString file = state.dir() + QStringLiteral("/鍵%1/Album.qma").arg(++made);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString shown;
        QString stored;
        {
            Album site;
            makeSite(site, file);
            ASSERT_FALSE(HasFatalFailure());
            const PhotoPtr inA = site.photoList()->Item(PhotoKeyOfFileName(photoInA));
            ASSERT_TRUE(inA);
            shown = inA->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->text();
            ASSERT_FALSE(shown.isEmpty());
            SqlDatabase& db = *site.database();
            const qint32 otherNo =
                db.scalar(QStringLiteral("SELECT PhotoNo FROM PHOTOT WHERE PhotoFileName<>?"), {photoInA}).toInt();
            stored = photoNumber(photoInANo, otherNo);
            SCOPED_TRACE(stored.toStdString());
            db.exec(QStringLiteral("UPDATE PHOTOT SET PhotoNo=") + stored + QStringLiteral(" WHERE PhotoFileName='")
                    + photoInA + QLatin1Char('\''));
            db.exec(QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (91, 4321, 'D0000091.pdf')"));
            site.CloseAlbum();
        }
        SCOPED_TRACE(stored.toStdString());
        const auto drawingsStay = [&](Album& album, const QString& told) {
            SqlDatabase& db = *album.database();
            QStringList drawings;
            SqlStatement st = db.prepare(QStringLiteral("SELECT DraftFileName FROM DRAFTT ORDER BY rowid"), false);
            while (st.next())
                drawings << st.text(0);
            st = SqlStatement();
            EXPECT_EQ(drawings, (QStringList{shown, QStringLiteral("D0000091.pdf")}));
            const PhotoPtr photo = album.photoList()->Item(PhotoKeyOfFileName(photoInA));
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->text(), shown);
            EXPECT_EQ(DraftRowsOfPhoto(db, PhotoNumberOf(photo->key())).size(), 1);
            EXPECT_TRUE(told.contains(QStringLiteral("D0000091.pdf（写真番号 4321）"))) << told.toStdString();
            EXPECT_FALSE(told.contains(shown)) << told.toStdString();
        };
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved ? "after a save" : "at the first open");
            Album album;
            DamagedRows damaged;
            ASSERT_TRUE(openSite(album, file, damaged));
            drawingsStay(album, DamagedRowsText(file, damaged));
            ASSERT_TRUE(savePro(album, file));
            album.CloseAlbum();
        }

        // The album taken into another: the photo comes with its drawing.
        Album target;
        const QString targetFile = QFileInfo(file).absolutePath() + QStringLiteral("/取込先/Album.qma");
        QDir().mkpath(QFileInfo(targetFile).absolutePath());
        createOnDisk(target, targetFile);
        ProgressState progress;
        const AlbumImport::Result result = AlbumImport::ImportAlbum(target, file, header(), progress, {16, {}});
        EXPECT_TRUE(result.refused.isEmpty()) << result.refused.join(QLatin1Char(',')).toStdString();
        int withDrawing = 0;
        for (const PhotoPtr& p : *target.photoList()) {
            if (p->propertyList()->Item(QStringLiteral("写真タイトル"))->text() != QLatin1String("A1"))
                continue;
            ++withDrawing;
            EXPECT_FALSE(p->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->text().isEmpty());
            EXPECT_EQ(DraftRowsOfPhoto(*target.database(), PhotoNumberOf(p->key())).size(), 1);
        }
        EXPECT_EQ(withDrawing, 1);
        target.CloseAlbum();
    }
}

// The tables above are every table of the template that has a number column.
TEST_F(RowNumberReaders, EveryTableWithANumberColumnIsChecked)
{
    QStringList tables;
    for (const NumberColumn& c : templateNumberColumns()) {
        if (!tables.contains(c.table))
            tables << c.table;
    }
    EXPECT_EQ(tables, (QStringList{"FOLDERT", "PHOTOT", "DRAFTT", "DIGESTT", "Data"}));
}

} // namespace albumimport
