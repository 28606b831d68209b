// Loading an album's folders, photos and drawings from its database while it opens.
#include "AlbumFileFixture.h"
#include "DatabaseDump.h"

#include "common/ProgressState.h"

#include <QElapsedTimer>

using namespace albumfile;

namespace album_AlbumLoaderTest {

class AlbumLoader : public AlbumFileTest {
protected:
    // An album on disk whose settings file holds no folders (the silent save's form): the tree, the photos and the
    // drawings come from the rows the test writes.
    void SetUp() override
    {
        AlbumFileTest::SetUp();
        Album album;
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(savePro(album, albumFile));
        album.CloseAlbum();
        db = SqlDatabase::open(AlbumDatabasePath(albumFile, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    }

    void TearDown() override
    {
        db.reset();
        AlbumFileTest::TearDown();
    }

    void folder(qint32 no, const QString& name, qint32 parent, qint32 order)
    {
        db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,'User',?,?)"),
                    {no, name, parent, order});
    }

    // A photo row: number, folder, list number, and the attribute columns PCol1.. in order.
    void photo(qint32 no, qint32 folderNo, qint32 listNo, const QStringList& columns = {})
    {
        const QString file = QStringLiteral("P%1.JPG").arg(no, 7, 10, QLatin1Char('0'));
        QStringList names = {"PhotoNo", "FolderNo", "PListNo", "PhotoFileName"};
        QVariantList values = {no, folderNo, listNo, file};
        for (int i = 0; i < columns.size(); ++i) {
            names << QStringLiteral("PCol%1").arg(i + 1);
            values << columns[i];
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        db->execute(QStringLiteral("INSERT INTO PHOTOT (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                        + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
    }

    void drawing(qint32 draftNo, qint32 photoNo, const QStringList& columns)
    {
        db->execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo,PhotoNo,DraftFileName,DCol1,DCol2,DCol3,DCol4,DCol5) "
                                   "VALUES (?,?,?,?,?,?,?,?)"),
                    {draftNo, photoNo, columns.value(1), columns.value(0), columns.value(1), columns.value(2),
                     columns.value(3), columns.value(4)});
    }

    // Opens the album (the test's own connection closed first).
    bool open(Album& album, ProgressState* progress = nullptr)
    {
        db.reset();
        album.setTemplateFolder(templateFolder);
        album.setAlbumFolder(QFileInfo(albumFile).absolutePath() + QLatin1Char('/'));
        AlbumPersisterQma persister;
        persister.setConnectionString(albumFile);
        persister.setProgressState(progress);
        const bool opened = album.openAlbum(persister);
        damaged = persister.damagedRows();
        return opened;
    }

    QStringList tree(const Album& album)
    {
        QStringList out;
        std::function<void(const FolderList&)> walk = [&](const FolderList& n) {
            for (const FolderListPtr& c : n) {
                out << c->FullPath();
                walk(*c);
            }
        };
        walk(*album.folderList());
        return out;
    }

    std::unique_ptr<SqlDatabase> db;
    DamagedRows damaged; // what the last open met in the rows
};

TEST_F(AlbumLoader, FoldersLoadDepthFirstInTheirOrder)
{
    folder(2, QStringLiteral("B"), -1, 3);
    folder(3, QStringLiteral("A"), -1, 2);
    folder(4, QStringLiteral("A2"), 3, 2);
    folder(5, QStringLiteral("A1"), 3, 1);
    folder(6, QStringLiteral("A1a"), 5, 1);
    folder(7, QStringLiteral("B1"), 2, 1);
    Album album;
    ASSERT_TRUE(open(album));
    EXPECT_EQ(tree(album), (QStringList{"工事管理情報", "未整理箱", "A", "A\\A1", "A\\A1\\A1a", "A\\A2", "B", "B\\B1"}));
    const FolderListPtr a1a = album.folderList()->SearchFolder(QStringLiteral("A\\A1\\A1a"));
    ASSERT_TRUE(a1a);
    EXPECT_EQ(a1a->FolNumber(), 6);
    EXPECT_EQ(a1a->FolderType(), FolderType::User);
    EXPECT_EQ(a1a->Root(), album.folderList().get());
    EXPECT_EQ(a1a->Parent()->key(), QStringLiteral("A1"));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_TRUE(damaged.isEmpty());
}

// The reserved boxes are made when their rows are missing.
TEST_F(AlbumLoader, MissingReservedBoxesAreMade)
{
    db->execute(QStringLiteral("DELETE FROM FOLDERT"));
    Album album;
    ASSERT_TRUE(open(album));
    EXPECT_EQ(tree(album), (QStringList{"工事管理情報", "未整理箱"}));
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("FOLDERT")), 2);
}

// Folder names that the tree cannot hold are repaired, in memory and in FOLDERT: forbidden characters become "@"
// after a message, a name a sibling already bears gets a number.
TEST_F(AlbumLoader, FolderNamesAreRepairedAndWrittenBack)
{
    folder(2, QStringLiteral("基礎:工"), -1, 2);
    folder(3, QStringLiteral("同名"), 2, 1);
    folder(4, QStringLiteral("同名"), 2, 2);
    folder(5, QStringLiteral("同名"), 2, 3);
    folder(6, QStringLiteral("同名(2)"), 2, 4);
    photo(1, 4, 1);
    photo(2, 6, 2);
    Album album;
    ASSERT_TRUE(open(album));
    EXPECT_EQ(tree(album), (QStringList{"工事管理情報", "未整理箱", "基礎@工", "基礎@工\\同名", "基礎@工\\同名(2)",
                                        "基礎@工\\同名(3)", "基礎@工\\同名(2)(2)"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("フォルダ名の変更のエラー"));
    EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Critical);
    QStringList names;
    {
        SqlStatement st = album.database()->prepare(
            QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo>=2 ORDER BY FolderNo"), false);
        while (st.next())
            names << st.text(0);
    }
    EXPECT_EQ(names, (QStringList{"基礎@工", "同名", "同名(2)", "同名(3)", "同名(2)(2)"}));
    // Photos of the renamed folders keep apart.
    EXPECT_EQ(album.photoList()->Item(QStringLiteral("P0000001"))->FolderKey(), QStringLiteral("基礎@工\\同名(2)"));
    EXPECT_EQ(album.photoList()->Item(QStringLiteral("P0000002"))->FolderKey(), QStringLiteral("基礎@工\\同名(2)(2)"));
    EXPECT_TRUE(damaged.isEmpty()); // siblings of one name are no damage: each is shown, under a name of its own

    // The repaired names are what the next open finds.
    const QStringList repaired = tree(album);
    album.CloseAlbum();
    seam.clear();
    Album again;
    ASSERT_TRUE(open(again)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tree(again), repaired);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A repaired name is stored over the one row it was made from: a second row of the folder's number (not shown, its
// own name) keeps its name, at this open and the next.
TEST_F(AlbumLoader, ARepairedNameIsStoredOverItsOwnRowOnly)
{
    folder(2, QStringLiteral("同名"), -1, 2);
    folder(3, QStringLiteral("同名"), -1, 3);
    folder(3, QStringLiteral("別の行"), -1, 4);
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        Album album;
        ASSERT_TRUE(this->open(album));
        EXPECT_EQ(tree(album), (QStringList{"工事管理情報", "未整理箱", "同名", "同名(2)"}));
        QStringList names;
        {
            SqlStatement st = album.database()->prepare(
                QStringLiteral("SELECT FolderNo, FolderMei FROM FOLDERT WHERE FolderNo>=2 ORDER BY rowid"), false);
            while (st.next())
                names << st.text(0) + QLatin1Char(' ') + st.text(1);
        }
        EXPECT_EQ(names, (QStringList{"2 同名", "3 同名(2)", "3 別の行"}));
        album.CloseAlbum();
    }
}

// Thousands of siblings of one name are told apart in one pass: each gets the first number no sibling bears (a
// sibling already named so keeps its name), in memory and in FOLDERT. A walk over the siblings for every number
// tried made 2,000 of them take seconds and 5,000 a minute; the limit is generous so that a slow machine passes.
TEST_F(AlbumLoader, ThousandsOfSameNamedSiblingsAreNumberedInOnePass)
{
    constexpr int kCount = 2000;
    {
        SqlTransaction transaction(*db);
        folder(2, QStringLiteral("親"), -1, 2);
        folder(3, QStringLiteral("同名"), 2, 1);
        folder(4, QStringLiteral("同名(3)"), 2, 2);
        for (int i = 0; i < kCount - 1; ++i)
            folder(5 + i, QStringLiteral("同名"), 2, 3 + i);
        transaction.commit();
    }
    QElapsedTimer timer;
    timer.start();
    Album album;
    ASSERT_TRUE(open(album));
    EXPECT_LT(timer.elapsed(), 20000);

    QStringList expected = {QStringLiteral("同名"), QStringLiteral("同名(3)"), QStringLiteral("同名(2)")};
    for (int n = 4; n <= kCount + 1; ++n)
        expected << QStringLiteral("同名(%1)").arg(n);
    const FolderListPtr parent = album.folderList()->SearchFolder(QStringLiteral("親"));
    ASSERT_TRUE(parent);
    QStringList names;
    for (const FolderListPtr& c : *parent)
        names << c->key();
    EXPECT_EQ(names, expected);
    QStringList stored;
    {
        SqlStatement st = album.database()->prepare(
            QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE ParentNo=2 ORDER BY POrder"), false);
        while (st.next())
            stored << st.text(0);
    }
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Folders whose names hold forbidden characters are repaired and reported together: one message naming the first
// twenty with their new names and counting the rest, not one box per folder.
TEST_F(AlbumLoader, BadFolderNamesAreReportedInOneMessage)
{
    constexpr int kBad = 50;
    {
        SqlTransaction transaction(*db);
        for (int i = 1; i <= kBad; ++i)
            folder(1 + i, QStringLiteral("棚:%1").arg(i, 2, 10, QLatin1Char('0')), -1, 1 + i);
        folder(2 + kBad, QStringLiteral("棚@01"), -1, 2 + kBad); // a good name the repair of another one takes
        transaction.commit();
    }
    Album album;
    ASSERT_TRUE(open(album));
    ASSERT_EQ(seam.messages().size(), 1);
    const MessageRequest& m = seam.messages().first();
    EXPECT_EQ(m.title, QStringLiteral("フォルダ名の変更のエラー"));
    EXPECT_EQ(m.style, MB::OKOnly | MB::Critical);
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("フォルダ名に使用禁止の文字(\\ / : , ; * ? \" < > |)が\r"
                                                 "使用されていた為、'@' に変換して続けます。\r\r棚:01 → 棚@01\r棚:02 → 棚@02\r")))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("\r棚:20 → 棚@20\r")));
    EXPECT_FALSE(m.text.contains(QStringLiteral("棚:21")));
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("\r… ほか 30 件"))) << m.text.toStdString();

    // Every one is repaired, in memory and in FOLDERT; the good name loaded later makes room with a number.
    const QStringList names = tree(album);
    EXPECT_EQ(names.size(), 2 + kBad + 1);
    EXPECT_EQ(names.mid(2, 2), (QStringList{"棚@01", "棚@02"}));
    EXPECT_EQ(names.last(), QStringLiteral("棚@01(2)"));
    EXPECT_EQ(album.database()->scalar(QStringLiteral("SELECT COUNT(*) FROM FOLDERT WHERE FolderMei LIKE '%:%'")).toInt(), 0);
    EXPECT_EQ(album.database()->scalar(QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo=?"), {2 + kBad}).toString(),
              QStringLiteral("棚@01(2)"));
}

TEST_F(AlbumLoader, PhotosLoadInListOrderWithTheirKeysAndValues)
{
    folder(2, QStringLiteral("A"), -1, 2);
    photo(12, 2, 2, {"P0000012.JPG", "する", "しない", "しない", "", "施工状況写真", "基礎工"});
    photo(3, 1, 1, {"P0000003.JPG"});
    photo(7, 2, 1, {"P0000007.JPG"});
    photo(9, 99, 3); // a folder that does not exist: shown in the unsorted box
    Album album;
    ASSERT_TRUE(open(album));
    QStringList order;
    for (const PhotoPtr& p : *album.photoList())
        order << p->key() + QLatin1Char(' ') + p->FolderKey();
    EXPECT_EQ(order, (QStringList{"P0000003 未整理箱", "P0000007 A", "P0000012 A", "P0000009 未整理箱"}));
    const PhotoPtr p12 = album.photoList()->Item(QStringLiteral("P0000012"));
    EXPECT_EQ(p12->StampFileName(), QStringLiteral("P0000012.BMP"));
    EXPECT_EQ(p12->PhotoFileName(), QStringLiteral("P0000012.JPG"));
    EXPECT_EQ(p12->PhotoFullPath(), filesFolder(albumFile) + QStringLiteral("Photo/P0000012.JPG"));
    EXPECT_EQ(p12->Parent(), album.photoList().get());
    const PropertyList& values = *p12->propertyList();
    EXPECT_EQ(values.Item(QStringLiteral("印刷対象"))->text(), QStringLiteral("する"));
    EXPECT_EQ(values.Item(QStringLiteral("電子納品対象"))->text(), QStringLiteral("しない"));
    EXPECT_EQ(values.Item(QStringLiteral("写真区分"))->text(), QStringLiteral("施工状況写真"));
    EXPECT_EQ(values.Item(QStringLiteral("工種"))->text(), QStringLiteral("基礎工"));
    EXPECT_TRUE(values.Item(QStringLiteral("写真タイトル"))->value().isNull()); // NULL as stored
    EXPECT_TRUE(album.photoList()->draftList()->items().isEmpty());
    EXPECT_FALSE(album.IsDirty());
}

// The photos come in the order the engine gives the rows by list number, then folder number, whatever the order
// of the table: no number first, rows of equal numbers in the order of the table, and numbers stored as text or
// real in the engine's own order of such values.
TEST_F(AlbumLoader, PhotosComeInTheEnginesListOrderWhateverTheTableOrder)
{
    struct Row {
        qint32 no;
        QVariant folderNo;
        QVariant listNo;
    };
    struct Case {
        const char* name;
        QList<Row> rows;
    };
    const Case cases[] = {
        {"numbers", {{5, 2, 3}, {4, 1, 2}, {8, 2, 2}, {1, 2, QVariant()}, {6, 1, 2}, {2, 1, QVariant()}, {3, 1, 1}}},
        {"numbers as text", {{5, 2, QStringLiteral("10")}, {4, 1, 9}, {8, 2, 2.5}, {1, 2, QStringLiteral("x")},
                             {6, 1, 2}, {2, 2, QVariant()}}},
    };
    folder(2, QStringLiteral("A"), -1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!db)
            db = SqlDatabase::open(AlbumDatabasePath(albumFile, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        db->exec(QStringLiteral("DELETE FROM PHOTOT"));
        for (const Row& r : c.rows) {
            db->execute(QStringLiteral("INSERT INTO PHOTOT (PhotoNo,FolderNo,PListNo,PhotoFileName) VALUES (?,?,?,?)"),
                        {r.no, r.folderNo, r.listNo, QStringLiteral("P%1.JPG").arg(r.no, 7, 10, QLatin1Char('0'))});
        }
        QStringList expected;
        SqlStatement st = db->prepare(QStringLiteral("SELECT PhotoFileName FROM PHOTOT ORDER BY PListNo ASC,FolderNo ASC"), false);
        while (st.next())
            expected << st.text(0).chopped(4);
        st = SqlStatement();
        Album album;
        ASSERT_TRUE(open(album));
        QStringList keys;
        for (const PhotoPtr& p : *album.photoList())
            keys << p->key();
        EXPECT_EQ(keys, expected);
        album.CloseAlbum();
    }
}

// Equal values of many photos are shared in memory and still each photo's own; a column of many different values
// (more than the loader keeps alike) loads as well.
TEST_F(AlbumLoader, RepeatedAndDistinctValuesLoadAlike)
{
    {
        SqlTransaction transaction(*db);
        for (int i = 1; i <= 700; ++i)
            photo(i, 1, i, {QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0')), "する", "する", "しない", "",
                            "施工状況写真", i % 2 ? "基礎工" : "護岸工", "", "", QStringLiteral("題%1").arg(i)});
        transaction.commit();
    }
    Album album;
    ASSERT_TRUE(open(album));
    ASSERT_EQ(album.photoList()->count(), 700);
    for (const PhotoPtr& p : *album.photoList()) {
        const int n = p->key().mid(1).toInt();
        ASSERT_EQ(p->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), QStringLiteral("題%1").arg(n));
        ASSERT_EQ(p->propertyList()->Item(QStringLiteral("工種"))->text(),
                  n % 2 ? QStringLiteral("基礎工") : QStringLiteral("護岸工"));
    }
    const PhotoPtr first = album.photoList()->Item(QStringLiteral("P0000001"));
    first->propertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("変更"));
    EXPECT_EQ(album.photoList()->Item(QStringLiteral("P0000003"))->propertyList()->Item(QStringLiteral("工種"))->text(),
              QStringLiteral("基礎工"));
}

// Three photos whose values differ from the template's and one whose values are the template's, one with two
// drawings: opened and saved, then opened and saved again, the album file and every row are byte for byte what the
// first save left; each photo has its own values, and changing one reaches no other photo nor the template.
TEST_F(AlbumLoader, ReopenedAndSavedAgainTheFileAndRowsStayByteForByte)
{
    folder(2, QStringLiteral("A"), -1, 2);
    photo(1, 2, 1, {"P0000001.JPG", "しない", "しない", "する", "", "施工状況写真", "基礎工", "", "", "題1"});
    photo(2, 2, 2, {"P0000002.JPG", "する", "しない", "しない", "x", "品質管理写真", "護岸工", "種別2"});
    photo(3, 1, 3, {"P0000003.JPG", "しない", "する", "しない", "", "", "", "", "細別3", "題3"});
    photo(4, 1, 4, {"P0000004.JPG", "する", "する", "しない"}); // the template's values
    drawing(1, 1, {"JPG", "D0000001.JPG", "図1", "図面1", "image/jpeg"});
    drawing(2, 1, {"JPG", "D0000002.JPG", "図2", "図面2", "image/jpeg"});
    const QString database = AlbumDatabasePath(albumFile, false);
    auto stored = [&] {
        QStringList out{QString::fromLatin1(testsupport::readFile(albumFile).toHex())};
        auto rows = SqlDatabase::open(database, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        for (const char* table : {"PHOTOT", "DRAFTT", "FOLDERT"})
            out << testsupport::tableRows(*rows, QLatin1String(table));
        return out;
    };
    auto openAndSave = [&] {
        Album album;
        ASSERT_TRUE(open(album));
        ASSERT_TRUE(saveFull(album, albumFile));
        album.CloseAlbum();
    };
    openAndSave();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList first = stored();
    openAndSave();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(stored(), first);

    Album album;
    ASSERT_TRUE(open(album));
    const PropertyList& model = *album.photoList()->PhotoPropertyList();
    auto value = [&](int no, const char* key) {
        const PhotoPtr p = album.photoList()->Item(QStringLiteral("P%1").arg(no, 7, 10, QLatin1Char('0')));
        return p ? p->propertyList()->Item(QString::fromUtf8(key))->text() : QStringLiteral("<no photo>");
    };
    EXPECT_EQ(value(1, "印刷対象"), "しない");
    EXPECT_EQ(value(1, "写真タイトル"), "題1");
    EXPECT_EQ(value(1, "参考図タイトル002"), "図面2");
    EXPECT_EQ(value(2, "シリアル番号"), "x");
    EXPECT_EQ(value(2, "種別"), "種別2");
    EXPECT_EQ(value(3, "細別"), "細別3");
    for (const char* key : {"印刷対象", "電子納品対象", "ダイジェスト対象"})
        EXPECT_EQ(value(4, key), model.Item(QString::fromUtf8(key))->text()) << key;

    const PhotoPtr fourth = album.photoList()->Item(QStringLiteral("P0000004"));
    fourth->propertyList()->Item(QStringLiteral("印刷対象"))->setValue(QStringLiteral("しない"));
    fourth->propertyList()->Item(QStringLiteral("工種"))->setCaption(QStringLiteral("別の見出し"));
    EXPECT_EQ(value(2, "印刷対象"), "する");
    EXPECT_EQ(model.Item(QStringLiteral("印刷対象"))->text(), "する");
    EXPECT_EQ(album.photoList()->Item(QStringLiteral("P0000002"))->propertyList()->Item(QStringLiteral("工種"))->Caption(),
              "工種");
    EXPECT_EQ(model.Item(QStringLiteral("工種"))->Caption(), "工種");
}

// An open album's photos hold their values only (a few hundred bytes each instead of a set of Property objects);
// reading a value keeps them so, and the properties made when a caller asks for them hold exactly those values.
TEST_F(AlbumLoader, PhotosHoldOnlyTheirValuesUntilAPropertyIsAskedFor)
{
    photo(1, 1, 1, {"P0000001.JPG", "しない", "しない", "する", "", "施工状況写真", "基礎工", "", "", "題1"});
    photo(2, 1, 2, {"P0000002.JPG", "する"});
    photo(3, 1, 3, {"P0000003.JPG"});
    drawing(1, 1, {"JPG", "D0000001.JPG", "図1", "図面1", "image/jpeg"});
    drawing(2, 3, {"JPG", "D0000002.JPG", "図2", "図面2", ""});
    drawing(3, 3, {"PDF", "D0000003.PDF", "図3", "図面3", ""});
    Album album;
    ASSERT_TRUE(open(album));
    const PropertyList& model = *album.photoList()->PhotoPropertyList();
    const QString drawingTitle = QStringLiteral("参考図タイトル001");
    ASSERT_TRUE(model.IsExists(drawingTitle));
    struct Case {
        const char* key;
        bool compact; // a second drawing row adds items: that photo makes its properties while it loads
        QVariant drawingTitle;
    };
    const Case cases[] = {{"P0000001", true, QStringLiteral("図面1")},
                          {"P0000002", true, model.Item(drawingTitle)->value()},
                          {"P0000003", false, QStringLiteral("図面2")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PhotoPtr photo = album.photoList()->Item(QString::fromLatin1(c.key));
        ASSERT_TRUE(photo);
        const PropertyList& list = *photo->propertyList();
        EXPECT_EQ(list.IsCompact(), c.compact);
        EXPECT_EQ(photo->PhotoFileName(), QString::fromLatin1(c.key) + QStringLiteral(".JPG"));
        photo->PhotoTitleNameHalven();
        EXPECT_EQ(list.IsCompact(), c.compact);
        QVariant title;
        ASSERT_TRUE(list.ValueOf(drawingTitle, title));
        EXPECT_EQ(title, c.drawingTitle);
        QList<QVariant> before;
        for (const PropertyPtr& m : model) {
            QVariant v;
            list.ValueOf(m->key(), v);
            before << v;
        }
        for (qsizetype i = 0; i < model.count(); ++i) {
            const QVariant after = list.Item(model.items().at(i)->key())->value();
            EXPECT_EQ(after.isValid(), before.at(i).isValid()) << model.items().at(i)->key().toStdString();
            EXPECT_EQ(after.metaType(), before.at(i).metaType()) << model.items().at(i)->key().toStdString();
            EXPECT_EQ(after, before.at(i)) << model.items().at(i)->key().toStdString();
        }
        EXPECT_FALSE(list.IsCompact());
    }
    QVariant second;
    EXPECT_TRUE(album.photoList()->Item(QStringLiteral("P0000003"))->propertyList()->ValueOf(
        QStringLiteral("参考図タイトル002"), second));
    EXPECT_EQ(second, QStringLiteral("図面3"));
}

// With drawing items first in the template, the first other attribute still takes the first attribute column.
TEST_F(AlbumLoader, DrawingItemsTakeNoAttributeColumn)
{
    QList<Item> items = fixturePhotoItems();
    QList<Item> reordered = items.mid(10, 6) + items.mid(0, 10) + items.mid(16);
    writeTemplate(templateFolder + kTemplateName, fixtureAlbumItems(), reordered);
    photo(1, 1, 1, {"P0000001.JPG", "する"});
    Album album;
    ASSERT_TRUE(open(album));
    const PropertyList& values = *album.photoList()->Item(QStringLiteral("P0000001"))->propertyList();
    EXPECT_EQ(values.items().first()->key(), QStringLiteral("記録形式001"));
    EXPECT_EQ(values.Item(QStringLiteral("写真ファイル名"))->text(), QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(values.Item(QStringLiteral("印刷対象"))->text(), QStringLiteral("する"));
}

TEST_F(AlbumLoader, EachDrawingRowGivesACopyOfTheDrawingItems)
{
    photo(4, 1, 1, {"P0000004.JPG"});
    photo(5, 1, 2, {"P0000005.JPG"});
    drawing(1, 4, {"JPG", "D0000001.JPG", "平面図.jpg", "平面図", ""});
    drawing(2, 5, {"TIF", "D0000002.TIF", "他の写真.tif", "他", ""});
    drawing(3, 4, {"PDF", "D0000003.PDF", "断面図.pdf", "断面図", "予備"});
    drawing(4, 4, {"JPG", "D0000004.JPG", "詳細図.jpg", "詳細図", ""});
    Album album;
    ASSERT_TRUE(open(album));
    const PropertyList& values = *album.photoList()->Item(QStringLiteral("P0000004"))->propertyList();
    QStringList drawingItems;
    for (const PropertyPtr& p : values) {
        if (IsDrawingItemKey(p->key()))
            drawingItems << p->key() + QLatin1Char('=') + p->text() + QLatin1Char('|') + p->Caption();
    }
    EXPECT_EQ(drawingItems,
              (QStringList{"記録形式001=JPG|記録形式1", "記録形式002=PDF|記録形式2", "記録形式003=JPG|記録形式3",
                           "参考図ファイル名001=D0000001.JPG|参考図ファイル名1", "参考図ファイル名002=D0000003.PDF|参考図ファイル名2",
                           "参考図ファイル名003=D0000004.JPG|参考図ファイル名3",
                           "参考図ファイル日本語名001=平面図.jpg|参考図ファイル日本語名1",
                           "参考図ファイル日本語名002=断面図.pdf|参考図ファイル日本語名2",
                           "参考図ファイル日本語名003=詳細図.jpg|参考図ファイル日本語名3", "参考図タイトル001=平面図|参考図タイトル1",
                           "参考図タイトル002=断面図|参考図タイトル2", "参考図タイトル003=詳細図|参考図タイトル3",
                           "参考図-MIME001=|参考図-MIME1", "参考図-MIME002=|参考図-MIME2", "参考図-MIME003=|参考図-MIME3",
                           "付加情報予備001=|付加情報予備1", "付加情報予備002=予備|付加情報予備2", "付加情報予備003=|付加情報予備3"}));
    const PropertyList& other = *album.photoList()->Item(QStringLiteral("P0000005"))->propertyList();
    EXPECT_EQ(other.Item(QStringLiteral("参考図ファイル名001"))->text(), QStringLiteral("D0000002.TIF"));
    EXPECT_FALSE(other.IsExists(QStringLiteral("参考図ファイル名002")));

    QStringList drafts;
    for (const DraftPtr& d : *album.photoList()->draftList())
        drafts << d->key() + QLatin1Char(' ') + d->DraftFileName();
    EXPECT_EQ(drafts, (QStringList{"D0000001 D0000001.JPG", "D0000002 D0000002.TIF", "D0000003 D0000003.PDF",
                                   "D0000004 D0000004.JPG"}));
    EXPECT_EQ(album.photoList()->draftList()->items().first()->DraftFullPath(),
              filesFolder(albumFile) + QStringLiteral("Draft/D0000001.JPG"));
}

// The progress: folders, then photos with their titles and the count over the total (rows plus one).
TEST_F(AlbumLoader, ProgressShowsFoldersThenEachPhoto)
{
    for (int i = 1; i <= 30; ++i)
        photo(i, 1, i, {QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0')), "", "", "", QStringLiteral("題%1").arg(i)});
    ProgressState progress;
    QStringList operations;
    QStringList items;
    QList<int> values;
    QObject::connect(&progress, &ProgressState::changed, [&] {
        if (operations.isEmpty() || operations.last() != progress.operation())
            operations << progress.operation();
        if (items.isEmpty() || items.last() != progress.item())
            items << progress.item();
        if (values.isEmpty() || values.last() != progress.value())
            values << progress.value();
    });
    Album album;
    ASSERT_TRUE(open(album, &progress));
    ASSERT_GE(operations.size(), 31);
    EXPECT_EQ(operations.first(), QStringLiteral("フォルダー情報を取得中です"));
    EXPECT_TRUE(operations.contains(QStringLiteral("写真情報を取得中です")));
    EXPECT_TRUE(operations.contains(QStringLiteral("(12/31)")));
    EXPECT_EQ(operations.last(), QStringLiteral("(30/31)"));
    EXPECT_TRUE(items.contains(QStringLiteral("題12を処理しています。")));
    EXPECT_TRUE(values.contains(50));
    EXPECT_EQ(values.last(), 100);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// Rows no sound album holds. Every numbered folder is shown once, and every photo in the tree or the unsorted box:
// a loop (reached from below, and a folder that is its own parent) from its first folder at the top, a folder whose
// parent is missing or is the unsorted box at the top, a top-level folder of an unknown kind as the user's; a second
// row of a number and a row without one are not shown (the children of the number once, under the first). A photo
// in the management box or in no folder of the tree is in the unsorted box; of two rows of one photo the first is
// shown. Each is noted, and the rows stay as they were - but for the folders of the loops, written at the top, and
// the forbidden characters of a folder shown at the top, written back as for any folder (not the number that sets
// its name apart there). The folder-order window's reload shows the same tree.
TEST_F(AlbumLoader, DamagedRowsAreShownOnceEachAndLeftAsTheyAre)
{
    folder(2, QStringLiteral("A"), -1, 2);
    folder(3, QStringLiteral("A1"), 2, 1);
    folder(2, QStringLiteral("A別"), -1, 3);
    db->execute(QStringLiteral("INSERT INTO FOLDERT VALUES (50, 'K', 'Other', -1, 4)"));
    db->execute(QStringLiteral("INSERT INTO FOLDERT VALUES (NULL, 'N', 'User', -1, 5)"));
    folder(10, QStringLiteral("L1"), 12, 6);
    folder(11, QStringLiteral("L2"), 10, 1);
    folder(12, QStringLiteral("L3"), 11, 1);
    folder(13, QStringLiteral("D"), 11, 2);
    folder(20, QStringLiteral("S"), 20, 7);
    folder(21, QStringLiteral("S1"), 20, 1);
    folder(30, QStringLiteral("A"), 99, 8);
    folder(31, QStringLiteral("M:1"), 98, 9);
    folder(40, QStringLiteral("U"), 1, 10);
    const QList<std::pair<qint32, qint32>> photos = {{12, 1}, {13, 2}, {21, 3}, {30, 4}, {2, 5},
                                                     {3, 6},  {40, 7}, {50, 8}, {0, 9},  {77, 10}};
    for (const auto& [folderNo, no] : photos)
        photo(no, folderNo, no);
    db->execute(QStringLiteral(
        "INSERT INTO PHOTOT (PhotoNo, FolderNo, PListNo, PhotoFileName) VALUES (5, 40, 11, 'p0000005.jpg')"));
    QStringList folderRows = testsupport::tableRows(*db, QStringLiteral("FOLDERT"));
    const QStringList photoRows = testsupport::tableRows(*db, QStringLiteral("PHOTOT"));

    Album album;
    ASSERT_TRUE(open(album));
    const QStringList shown = {"工事管理情報", "未整理箱",  "A", "A\\A1", "K",    "L1",  "L1\\L2",
                               "L1\\L2\\L3",   "L1\\L2\\D", "S", "S\\S1", "A(2)", "M@1", "U"};
    EXPECT_EQ(tree(album), shown);
    EXPECT_EQ(album.folderList()->SearchFolder(QStringLiteral("K"))->FolderType(), FolderType::User);
    QStringList folderKeys;
    for (const PhotoPtr& p : *album.photoList())
        folderKeys << p->key() + QLatin1Char(':') + p->FolderKey();
    EXPECT_EQ(folderKeys,
              (QStringList{"P0000001:L1\\L2\\L3", "P0000002:L1\\L2\\D", "P0000003:S\\S1", "P0000004:A(2)", "P0000005:A",
                           "P0000006:A\\A1", "P0000007:U", "P0000008:K", "P0000009:未整理箱", "P0000010:未整理箱"}));

    using Kind = DamagedRows::Kind;
    QStringList noted;
    for (const DamagedRows::Item& i : damaged.items)
        noted << QString::number(int(i.kind)) + QLatin1Char(':') + i.name + QLatin1Char(':') + i.detail;
    const auto note = [](Kind kind, const QString& name, const QString& detail) {
        return QString::number(int(kind)) + QLatin1Char(':') + name + QLatin1Char(':') + detail;
    };
    EXPECT_EQ(noted,
              (QStringList{note(Kind::DuplicateFolder, "A別", "A"), note(Kind::UnshownFolderKind, "K", "Other"),
                           note(Kind::FolderWithoutNumber, "N", ""), note(Kind::FolderLoop, "L1", "L1 → L3 → L2 → L1"),
                           note(Kind::FolderLoop, "S", "S → S"), note(Kind::MissingParent, "A(2)", "99"),
                           note(Kind::MissingParent, "M@1", "98"), note(Kind::FolderInBox, "U", "未整理箱"),
                           note(Kind::PhotoInBox, "P0000009.JPG", "工事管理情報"),
                           note(Kind::PhotoOutsideTree, "P0000010.JPG", "77"),
                           note(Kind::DuplicatePhoto, "p0000005.jpg", "A")}));
    // Only the forbidden characters were said at once (the open tells the rest in its own message).
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("フォルダ名の変更のエラー"));

    // The folders of the loops shown at the top are written there (what stays under the old parent of S is numbered
    // again, as after a move).
    folderRows.replaceInStrings(QStringLiteral("10|L1|User|12|6"), QStringLiteral("10|L1|User|-1|6"));
    folderRows.replaceInStrings(QStringLiteral("20|S|User|20|7"), QStringLiteral("20|S|User|-1|7"));
    folderRows.replaceInStrings(QStringLiteral("21|S1|User|20|1"), QStringLiteral("21|S1|User|20|2"));
    folderRows.replaceInStrings(QStringLiteral("31|M:1|"), QStringLiteral("31|M@1|"));
    EXPECT_EQ(testsupport::tableRows(*album.database(), QStringLiteral("FOLDERT")), folderRows);
    EXPECT_EQ(testsupport::tableRows(*album.database(), QStringLiteral("PHOTOT")), photoRows);

    seam.clear();
    AlbumPersisterQma reloader;
    reloader.setDatabase(album.database());
    auto root = std::make_shared<FolderList>();
    reloader.openFolderList(XmlNode(), *root);
    QStringList again;
    std::function<void(const FolderList&)> walk = [&](const FolderList& n) {
        for (const FolderListPtr& c : n) {
            again << c->FullPath();
            walk(*c);
        }
    };
    walk(*root);
    EXPECT_EQ(again, shown);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The folder-order window reloads the tree through the loader without a path: no progress, same tree.
TEST_F(AlbumLoader, ReloadingTheTreeWithoutAPathShowsNoProgress)
{
    folder(2, QStringLiteral("A"), -1, 2);
    folder(3, QStringLiteral("A1"), 2, 1);
    Album album;
    ASSERT_TRUE(open(album));
    ProgressState progress;
    int changes = 0;
    QObject::connect(&progress, &ProgressState::changed, [&] { ++changes; });
    AlbumPersisterQma reloader;
    reloader.setDatabase(album.database());
    reloader.setProgressState(&progress);
    auto root = std::make_shared<FolderList>();
    reloader.openFolderList(XmlNode(), *root);
    QStringList paths;
    for (const FolderListPtr& c : *root)
        paths << c->key();
    EXPECT_EQ(paths, (QStringList{"工事管理情報", "未整理箱", "A"}));
    EXPECT_EQ(root->SearchFolder(QStringLiteral("A\\A1"))->FolNumber(), 3);
    EXPECT_EQ(changes, 0);
}

// The reader rewrites the file at once: the tree and the photos are in the database, not in the file.
TEST_F(AlbumLoader, TheOpenRewritesTheFileWithoutFoldersOrPhotos)
{
    folder(2, QStringLiteral("A"), -1, 2);
    photo(1, 2, 1, {"P0000001.JPG"});
    Album first;
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(saveFull(first, albumFile));
    EXPECT_EQ(fileRoot(albumFile).firstChildElement(QStringLiteral("PhotoList")).childElements().size(), 1);
    first.CloseAlbum();
    Album album;
    ASSERT_TRUE(open(album));
    const XmlNode root = fileRoot(albumFile);
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("FolderList")).childElements().isEmpty());
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("PhotoList")).childElements().isEmpty());
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PhotoFieldName")).childElements().size(),
              album.photoList()->PhotoPropertyList()->count());
    EXPECT_EQ(album.photoList()->count(), 1);
}

} // namespace album_AlbumLoaderTest
using namespace album_AlbumLoaderTest;
