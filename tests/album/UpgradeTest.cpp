// Schema upgrades and the clean-up at open: version table, version 1 to 2 in one transaction, orphan rows.
#include "AlbumDatabaseFixture.h"
#include "DatabaseDump.h"

#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumLoader.h"
#include "platform/FaultPoints.h"

#include <QDir>

#include <functional>

namespace album_UpgradeTest {

class UpgradeTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString albumFile;
    QString templateFolder;
    QString dbPath;

    void SetUp() override
    {
        albumFile = state.dir() + "/Old.qma";
        templateFolder = state.dir() + "/Template";
        dbPath = AlbumDatabasePath(albumFile, false);
        testsupport::writeCp932(albumFile, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                           "<Album Version=\"16\" TemplateName=\"基準\"></Album>\r\n");
        // Two ordinary items, a drawing item, then the representative photo: its column is PCol3.
        testsupport::writeCp932(templateFolder + "/基準",
                                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate><PhotoPropertyList>"
                                "<Property Key=\"写真ファイル名\"/><Property Key=\"写真タイトル\"/>"
                                "<Property Key=\"参考図ファイル名001\"/><Property Key=\"代表写真\"/>"
                                "<Property Key=\"撮影箇所\"/></PhotoPropertyList></OrvaneTemplate>\r\n");
    }

    // A database of the version-1 layout (PHOTOT without DigestFlg and DaihyoFlg) with one photo whose attribute
    // columns hold "c1" ... "c40", PCol3 "2" (the representative-photo number) and PCol4 "X".
    std::unique_ptr<SqlDatabase> makeVersion1(bool withDataTable, bool withNewColumns = false)
    {
        QDir().mkpath(QFileInfo(dbPath).absolutePath());
        auto db = SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Create);
        QStringList cols = {"PhotoNo INTEGER", "FolderNo INTEGER", "PrintFlg INTEGER", "NohinFlg INTEGER",
                            "PListNo INTEGER"};
        if (withNewColumns)
            cols << "DigestFlg INTEGER";
        cols << "PhotoFileName TEXT";
        for (int k = 1; k <= 40; ++k)
            cols << QStringLiteral("PCol%1 TEXT").arg(k);
        cols << "NewPageFlg INTEGER" << "Work1 TEXT";
        if (withNewColumns)
            cols << "DaihyoFlg INTEGER";
        db->exec("CREATE TABLE FOLDERT (FolderNo INTEGER, FolderMei TEXT, FolderType TEXT, ParentNo INTEGER, POrder INTEGER)");
        db->exec("CREATE TABLE PHOTOT (" + cols.join(", ") + ")");
        db->exec("CREATE INDEX PHOTOT_PhotoNo ON PHOTOT (PhotoNo)");
        db->exec("CREATE TABLE DRAFTT (DraftNo INTEGER, PhotoNo INTEGER, DraftFileName TEXT, DCol1 TEXT, DCol2 TEXT, "
                 "DCol3 TEXT, DCol4 TEXT, DCol5 TEXT)");
        db->exec("CREATE TABLE DIGESTT (PhotoNo INTEGER, POrder INTEGER, Mokuji TEXT, NewPageFlg INTEGER)");
        if (withDataTable)
            db->exec("CREATE TABLE Data (Ver INTEGER, Memo TEXT); INSERT INTO Data (Ver) VALUES (1)");
        db->exec("INSERT INTO FOLDERT VALUES (1, '未整理箱', 'Temp', -1, 1)");
        QStringList names = {"PhotoNo", "FolderNo", "PListNo", "PhotoFileName", "NewPageFlg", "Work1"};
        QVariantList values = {1, 1, 1, "P0000001.JPG", -1, "w"};
        for (int k = 1; k <= 40; ++k) {
            names << QStringLiteral("PCol%1").arg(k);
            values << (k == 3 ? QStringLiteral("2") : k == 4 ? QStringLiteral("X") : QStringLiteral("c%1").arg(k));
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << "?";
        db->execute("INSERT INTO PHOTOT (" + names.join(",") + ") VALUES (" + marks.join(",") + ")", values);
        db->exec("INSERT INTO DIGESTT VALUES (1, 1, ' ', 0)");
        return db;
    }

    std::unique_ptr<SqlDatabase> reopen()
    {
        return SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    }

    static QString text(SqlDatabase& db, const QString& sql) { return db.scalar(sql).toString(); }
};

} // namespace album_UpgradeTest
using namespace album_UpgradeTest;

TEST_F(UpgradeTest, DatabaseWithoutVersionTableEndsAtVersionTwo)
{
    makeVersion1(false).reset();
    ASSERT_TRUE(UpgradeAlbumDatabase(templateFolder, albumFile, dbPath));
    EXPECT_TRUE(seam.messages().isEmpty());

    auto db = reopen();
    EXPECT_EQ(AlbumSchemaVersion(*db), 2);
    const QList<SqlColumnInfo> cols = db->columns("PHOTOT");
    ASSERT_GE(cols.size(), 49);
    EXPECT_EQ(cols[5].name, "DigestFlg");
    EXPECT_EQ(cols[6].name, "PhotoFileName");
    EXPECT_EQ(cols[7].name, "PCol1");
    EXPECT_EQ(cols[46].name, "PCol40");
    EXPECT_EQ(cols[47].name, "NewPageFlg");
    EXPECT_EQ(cols[48].name, "Work1");
    EXPECT_EQ(cols[49].name, "DaihyoFlg");
    EXPECT_EQ(cols[50].name, "PCol41");
    // The attribute columns moved up by one from PCol4; nothing is lost at the top.
    EXPECT_EQ(text(*db, "SELECT PCol3 || '|' || PCol4 || '|' || PCol5 || '|' || PCol40 || '|' || PCol41 FROM PHOTOT"),
              "2|しない|X|c39|c40");
    EXPECT_EQ(text(*db, "SELECT PhotoFileName || '|' || NewPageFlg || '|' || Work1 || '|' || DaihyoFlg || '|' || "
                        "COALESCE(DigestFlg, 'null') FROM PHOTOT"),
              "P0000001.JPG|-1|w|2|null");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM DIGESTT"), "0");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM sqlite_master WHERE type='index'"), "8");

    // Running the steps again on version 2 changes nothing.
    db.reset();
    ASSERT_TRUE(UpgradeAlbumDatabase(templateFolder, albumFile, dbPath));
    db = reopen();
    EXPECT_EQ(text(*db, "SELECT PCol4 || PCol5 FROM PHOTOT"), "しないX");
}

TEST_F(UpgradeTest, VersionOneWithBothColumnsGetsOnlyIndexesAndVersion)
{
    makeVersion1(true, true).reset();
    ASSERT_TRUE(ConvForData(templateFolder, albumFile, dbPath));
    ASSERT_TRUE(ConvData12(templateFolder, albumFile, dbPath));
    auto db = reopen();
    EXPECT_EQ(AlbumSchemaVersion(*db), 2);
    EXPECT_EQ(text(*db, "SELECT PCol4 || PCol5 FROM PHOTOT"), "Xc5");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM DIGESTT"), "1");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM sqlite_master WHERE type='index'"), "8");
}

TEST_F(UpgradeTest, InterruptedUpgradeLeavesVersionOneIntact)
{
    {
        auto db = makeVersion1(true);
        // Something in the way of one of the indexes: the upgrade fails after it has moved the columns.
        db->exec("CREATE TABLE FOLDERT_FolderMei (x)");
    }
    EXPECT_FALSE(ConvData12(templateFolder, albumFile, dbPath));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "ConvData12");
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);

    auto db = reopen();
    EXPECT_EQ(AlbumSchemaVersion(*db), 1);
    EXPECT_FALSE(db->hasColumn("PHOTOT", "DigestFlg"));
    EXPECT_FALSE(db->hasColumn("PHOTOT", "DaihyoFlg"));
    EXPECT_EQ(text(*db, "SELECT PCol4 || PCol40 FROM PHOTOT"), "Xc40");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM DIGESTT"), "1");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM sqlite_master WHERE type='index'"), "1");
}

TEST_F(UpgradeTest, MissingTemplateStopsBeforeAnyChange)
{
    makeVersion1(true).reset();
    QFile::remove(templateFolder + "/基準");
    EXPECT_FALSE(UpgradeAlbumDatabase(templateFolder, albumFile, dbPath));
    // One message naming the album and the template it cannot read.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "アルバムOPENエラー");
    EXPECT_EQ(
        seam.texts()[0],
        UpgradeRefusalText(albumFile, "テンプレートファイルを読み込めません。" + NativePath(templateFolder + "/基準")));
    auto db = reopen();
    EXPECT_EQ(AlbumSchemaVersion(*db), 1);
    EXPECT_FALSE(db->hasColumn("PHOTOT", "DigestFlg"));
}

TEST_F(UpgradeTest, TemplateWithoutRepresentativePhotoGivesZero)
{
    testsupport::writeCp932(templateFolder + "/基準",
                            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate><PhotoPropertyList>"
                            "<Property Key=\"写真ファイル名\"/><Property Key=\"写真タイトル\"/></PhotoPropertyList>"
                            "</OrvaneTemplate>\r\n");
    int column = -1;
    QString error;
    ASSERT_TRUE(RepresentativeColumnOfAlbum(templateFolder, albumFile, &column, &error));
    EXPECT_EQ(column, 0);
    makeVersion1(true).reset();
    ASSERT_TRUE(ConvData12(templateFolder, albumFile, dbPath));
    EXPECT_EQ(text(*reopen(), "SELECT DaihyoFlg FROM PHOTOT"), "0");
}

TEST_F(UpgradeTest, CleanUpMovesOrphanPhotosToTheUnsortedBox)
{
    platform::setProgramFolder(testsupport::builtProgramFolder());
    ASSERT_TRUE(CreateAlbumDatabase(dbPath));
    {
        auto db = reopen();
        db->exec("INSERT INTO FOLDERT VALUES (1, '未整理箱', 'Temp', -1, 1); INSERT INTO FOLDERT VALUES (2, 'A', 'User', -1, 2)");
        db->exec("INSERT INTO PHOTOT (PhotoNo, FolderNo, PListNo, PhotoFileName) VALUES "
                 "(1, 1, 1, 'P0000001.JPG'), (2, 1, 2, 'P0000002.JPG'), (3, 7, 1, 'P0000003.JPG'), "
                 "(4, 2, 1, 'P0000004.JPG'), (5, 7, 2, 'P0000005.JPG')");
        db->exec("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 3, 'D0000001.PDF'), (2, 9, 'D0000002.PDF')");
    }
    ASSERT_TRUE(UpgradeAlbumDatabase(templateFolder, albumFile, dbPath));
    auto db = reopen();
    QStringList rows;
    SqlStatement st = db->prepare("SELECT PhotoNo || ':' || FolderNo || ':' || PListNo FROM PHOTOT ORDER BY PhotoNo");
    while (st.next())
        rows << st.text(0);
    EXPECT_EQ(rows, QStringList({"1:1:1", "2:1:2", "3:1:3", "4:2:1", "5:1:4"}));
    // The drawing of a photo number no photo's key gives stays, named.
    EXPECT_EQ(text(*db, "SELECT group_concat(DraftFileName) FROM DRAFTT"), "D0000001.PDF,D0000002.PDF");
    EXPECT_EQ(AlbumSchemaVersion(*db), 2);
}

TEST_F(UpgradeTest, StepsRefuseADatabaseInUse)
{
    makeVersion1(true).reset();
    auto holder = reopen();
    EXPECT_FALSE(UpgradeAlbumDatabase(templateFolder, albumFile, dbPath));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "アルバムOPENエラー");
}

// What stops the upgrades of an open, each said in the program's words (none of the engine's English), with the
// database left as it was: all three steps are one transaction, so what an earlier step did is undone too (here the
// version table ConvForData makes, and the photo the clean-up moves). Tried and undone (the check before the open
// album closes), the same reason comes and nothing changes either.
TEST_F(UpgradeTest, AFailedUpgradeIsToldInOurWordsAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(SqlDatabase& db)> spoil;
        QString reason; // the start of the reason given
    };
    const Case cases[] = {
        {"half-upgraded", [](SqlDatabase& db) { db.exec("CREATE TABLE PHOTOT_v2 (PhotoNo INTEGER)"); },
         "データベースに、形式の更新で作る表（PHOTOT_v2）が既にあります。更新が途中で止まったデータベースです。"},
        {"index name taken", [](SqlDatabase& db) { db.exec("CREATE VIEW FOLDERT_FolderMei AS SELECT 1"); },
         "データベースに、形式の更新で作る索引と同じ名前（FOLDERT_FolderMei）のものがあります。"},
        {"template missing", [this](SqlDatabase&) { QFile::remove(templateFolder + "/基準"); },
         "テンプレートファイルを読み込めません。"},
        {"clean-up refused",
         [](SqlDatabase& db) {
             // Columns of version 2 already, so that the photo table stands as it is until the clean-up moves
             // the photo whose folder is gone.
             db.exec("ALTER TABLE PHOTOT ADD COLUMN DigestFlg INTEGER; ALTER TABLE PHOTOT ADD COLUMN DaihyoFlg INTEGER");
             db.exec("CREATE TRIGGER keep BEFORE UPDATE ON PHOTOT BEGIN SELECT RAISE(ABORT, 'kept'); END");
         },
         "データベースの内容が、この形式の更新で扱える形ではありません。"},
    };
    for (const Case& c : cases) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keep ? " (kept)" : " (tried)"));
            QFile::remove(dbPath);
            testsupport::writeCp932(templateFolder + "/基準",
                                    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                    "<OrvaneTemplate><PhotoPropertyList><Property Key=\"代表写真\"/>"
                                    "</PhotoPropertyList></OrvaneTemplate>\r\n");
            auto db = makeVersion1(false);
            db->exec("UPDATE PHOTOT SET FolderNo=7"); // a photo whose folder is gone
            c.spoil(*db);
            const QStringList before = testsupport::databaseDump(*db);
            DamagedRows damaged;
            seam.clear();
            const QString reason = RunAlbumUpgrades(*db, templateFolder, albumFile, keep, &damaged);
            EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
            for (const char* english : {"table", "exists", "trigger", "kept", "no such", "constraint"})
                EXPECT_FALSE(reason.contains(QLatin1String(english), Qt::CaseInsensitive)) << english;
            EXPECT_TRUE(seam.messages().isEmpty());
            EXPECT_EQ(testsupport::databaseDump(*db), before);
            EXPECT_TRUE(damaged.isEmpty());
        }
    }
}

// The steps tried and undone leave a sound old database as it was; run for real they bring it to version 2 and say
// which photo the clean-up moved to the unsorted box. A failure after all three steps (the last moment before the
// commit) undoes all three.
TEST_F(UpgradeTest, TriedStepsChangeNothingAndKeptStepsAllOrNone)
{
    auto db = makeVersion1(false);
    db->exec("UPDATE PHOTOT SET FolderNo=7");
    const QStringList before = testsupport::databaseDump(*db);
    EXPECT_EQ(RunAlbumUpgrades(*db, templateFolder, albumFile, false), QString());
    EXPECT_EQ(testsupport::databaseDump(*db), before);

    setFaultPointHook([](const char* point) {
        if (QByteArray(point) == "upgrade.done")
            throw AppError(0, "止めました。");
    });
    DamagedRows damaged;
    EXPECT_EQ(RunAlbumUpgrades(*db, templateFolder, albumFile, true, &damaged), "止めました。");
    setFaultPointHook({});
    EXPECT_EQ(testsupport::databaseDump(*db), before);
    EXPECT_TRUE(damaged.isEmpty());

    EXPECT_TRUE(UpgradeAlbumDatabase(*db, templateFolder, albumFile, &damaged));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(AlbumSchemaVersion(*db), 2);
    EXPECT_EQ(text(*db, "SELECT FolderNo FROM PHOTOT"), "1");
    ASSERT_EQ(damaged.items.size(), 1);
    EXPECT_EQ(damaged.items[0].kind, DamagedRows::Kind::PhotoMoved);
    EXPECT_EQ(damaged.items[0].name, "P0000001.JPG");
    EXPECT_EQ(damaged.items[0].detail, "7");
}
