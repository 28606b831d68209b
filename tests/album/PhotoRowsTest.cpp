// Photo rows: the one attribute-to-column mapping, the flag and digest rules, list numbers, and reading photos back.
#include "AlbumDatabaseFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseStore.h"
#include "common/DiagnosticLog.h"

namespace album_PhotoRowsTest {

const QStringList kKeys = {"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象", "記録形式001",
                           "参考図ファイル名001", "写真タイトル"};

class PhotoRowsTest : public AlbumDatabaseTest {
protected:
    PhotoList photos;

    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        MiseiriFolAddDB(db(), "koji");
        photos.setPhotoPropertyList(attributeList(kKeys));
    }

    PhotoPtr newPhoto(int number, const QStringList& values = {})
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        for (int i = 0; i < values.size(); ++i) {
            if (!values[i].isNull())
                p->propertyList()->items()[i + 1]->setValue(values[i]);
        }
        return p;
    }

    QString row(const QString& columns, const QString& fileName)
    {
        return column("SELECT " + columns + " FROM PHOTOT WHERE PhotoFileName=?", {fileName}).value(0);
    }
};

} // namespace album_PhotoRowsTest
using namespace album_PhotoRowsTest;

TEST_F(PhotoRowsTest, AttributesMapOntoColumnsLeavingDrawingItemsOut)
{
    const PropertyListPtr list = attributeList(kKeys);
    EXPECT_EQ(AttributeColumnNumbers(*list), QList<int>({1, 2, 3, 4, 0, 0, 5}));
    PhotoPtr p = newPhoto(1, {"する", "する", "しない", "PDF", "D0000001.PDF", "橋脚"});
    ASSERT_TRUE(AddPhotoData(db(), *p));
    EXPECT_EQ(row("PCol1 || '|' || PCol2 || '|' || PCol3 || '|' || PCol4 || '|' || PCol5 || '|' || COALESCE(PCol6, '')", "P0000001.JPG"),
              "P0000001.JPG|する|する|しない|橋脚|");

    // Reading goes by the same mapping: a drawing item that the older readers did not leave out ("参考図1") no
    // longer shifts the values by a column.
    auto odd = attributeList({"写真ファイル名", "参考図1", "写真タイトル"});
    EXPECT_EQ(AttributeColumnNumbers(*odd), QList<int>({1, 0, 2}));
    PhotoPtr q = photos.Add();
    q->setPropertyList(odd);
    odd->Item("参考図1")->setValue("x");
    SqlStatement st = db().prepare("SELECT * FROM PHOTOT WHERE PhotoNo=1", false);
    ASSERT_TRUE(st.next());
    LoadPhotoAttributesFromRow(db(), st, *q);
    EXPECT_EQ(odd->Item("写真ファイル名")->text(), "P0000001.JPG");
    EXPECT_EQ(odd->Item("参考図1")->text(), "");
    EXPECT_EQ(odd->Item("写真タイトル")->text(), "する");
}

TEST_F(PhotoRowsTest, NewPhotoRowAndListNumbers)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(AddPhotoData(db(), *newPhoto(i)));
    db().exec("UPDATE PHOTOT SET PListNo=6 WHERE PhotoNo=3");
    // The unsorted box holds 5 rows: the next photo is number 6 there, even with a 6 taken.
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(6, {"しない"})));
    EXPECT_EQ(row("PhotoNo || ' ' || FolderNo || ' ' || PrintFlg || ' ' || NohinFlg || ' ' || PListNo || ' ' || "
                  "DigestFlg || ' ' || DaihyoFlg",
                  "P0000006.JPG"),
              "6 1 -1 -1 6 0 0");

    folder(2, "A", "User", -1, 2);
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000001"), 2));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000001.JPG"), "2 1");
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000002"), 2));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000002.JPG"), "2 2");
    ASSERT_TRUE(AddPhotoDataToFolder(db(), *newPhoto(7), 2, 9));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000007.JPG"), "2 9");
}

// A caller that carries the folder's last list number: unknown (0) the database gives it, known it is followed
// without asking, and it receives each number given; a row that cannot be written leaves it as it was.
TEST_F(PhotoRowsTest, FolderEndNumbersCarriedByTheCaller)
{
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(AddPhotoData(db(), *newPhoto(i)));
    folder(2, "A", "User", -1, 2);
    ASSERT_TRUE(AddPhotoDataToFolder(db(), *newPhoto(5), 2, 7));
    qint32 last = 0;
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000001"), 2, {}, &last));
    EXPECT_EQ(last, 8);
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000002"), 2, {}, &last));
    EXPECT_EQ(last, 9);
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000002.JPG"), "2 9");
    // The number carried is taken as it is, without a look at the folder.
    last = 20;
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000003"), 2, {}, &last));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000003.JPG"), "2 21");
    EXPECT_EQ(last, 21);

    const PhotoPtr stray = newPhoto(9); // no row of its name
    EXPECT_FALSE(UpdatePhotoFolderData(db(), *stray, 2, {}, &last));
    EXPECT_EQ(last, 21);
}

TEST_F(PhotoRowsTest, FlagAndDigestRules)
{
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(1)));
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(2)));
    ASSERT_TRUE(ChangePhotoData(db(), "P0000002.JPG", {{"PCol4", "する"}}));

    struct Case {
        const char* column;
        const char* value;
        const char* flags; // PrintFlg NohinFlg DigestFlg
        int digestRows;
    };
    const Case firstKind[] = {
        {"PCol2", "しない", "0 -1 0", 1},  {"PCol2", "する", "-1 -1 0", 1}, {"PCol2", "", "0 -1 0", 1},
        {"PCol3", "しない", "0 0 0", 1},   {"PCol4", "する", "0 0 -1", 2},  {"PCol4", "する", "0 0 -1", 2},
        {"PCol4", "しない", "0 0 0", 1},
    };
    for (const Case& c : firstKind) {
        ASSERT_TRUE(ChangePhotoData(db(), "p0000001.jpg", {{c.column, c.value}})) << c.column; // any case
        EXPECT_EQ(row("PrintFlg || ' ' || NohinFlg || ' ' || DigestFlg", "P0000001.JPG"), c.flags) << c.column << c.value;
        EXPECT_EQ(GetRecordCount(db(), "DIGESTT"), c.digestRows) << c.column << c.value;
    }
    ASSERT_TRUE(ChangePhotoData(db(), "P0000001.JPG", {{"PCol4", "する"}}));
    // The new entry comes last in the digest.
    EXPECT_EQ(column("SELECT PhotoNo || ':' || POrder FROM DIGESTT ORDER BY POrder"), QStringList({"2:1", "1:2"}));

    // In an album of the second kind PCol3 and PCol4 are ordinary attributes.
    PhotoRowOptions general;
    general.generalAlbum = true;
    ASSERT_TRUE(ChangePhotoData(db(), "P0000001.JPG", {{"PCol4", "しない"}, {"PCol3", "する"}, {"PCol2", "する"}}, general));
    EXPECT_EQ(row("PrintFlg || ' ' || NohinFlg || ' ' || DigestFlg || ' ' || PCol4", "P0000001.JPG"), "-1 0 -1 しない");
    EXPECT_EQ(GetRecordCount(db(), "DIGESTT"), 2);
}

TEST_F(PhotoRowsTest, ChangeReportsMissingRowsAndHonoursTheDropFlag)
{
    EXPECT_FALSE(ChangePhotoData(db(), "P0000009.JPG", {{"PCol5", "x"}}));
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(1)));
    PhotoRowOptions dropped;
    dropped.folderSetByDrop = true;
    ASSERT_TRUE(ChangePhotoData(db(), "P0000001.JPG", {{"FolderNo", "7"}, {"PListNo", "3"}}, dropped));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000001.JPG"), "1 3");
    // A write that fails changes nothing of the row.
    EXPECT_FALSE(ChangePhotoData(db(), "P0000001.JPG", {{"PCol5", "y"}, {"PListNo", "abc"}}));
    EXPECT_EQ(row("COALESCE(PCol5, '') || ' ' || PListNo", "P0000001.JPG"), " 3");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(PhotoRowsTest, RepresentativeFlagAndDigestReset)
{
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(1)));
    const struct {
        const char* value;
        bool ok;
        const char* stored;
    } cases[] = {{"3", true, "3"}, {"", true, "0"}, {" 12 ", true, "12"}, {"x", false, "12"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetDaihyoFlg(db(), "P0000001.JPG", QString::fromUtf8(c.value)), c.ok) << c.value;
        EXPECT_EQ(row("DaihyoFlg", "P0000001.JPG"), c.stored) << c.value;
    }
    ASSERT_TRUE(ChangePhotoData(db(), "P0000001.JPG", {{"PCol4", "する"}}));
    bool ok = false;
    DeletePhotoDigest(db(), 1, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(row("DigestFlg || ' ' || PCol4", "P0000001.JPG"), "0 しない");
}

TEST_F(PhotoRowsTest, DeletingAPhotosRows)
{
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(1)));
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(2)));
    qint32 number = -1;
    bool ok = false;
    DeletePhotoData(db(), "P0000002.JPG", number, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(number, 2);
    DeletePhotoData(db(), "P0000002.JPG", number, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(number, 0);

    // The model brackets a photo's row deletions in one transaction; a rollback brings everything back.
    ASSERT_TRUE(ChangePhotoData(db(), "P0000001.JPG", {{"PCol4", "する"}}));
    AlbumDatabaseStore store(connection);
    ASSERT_TRUE(store.BeginTrans());
    ASSERT_TRUE(store.DeletePhotoData("P0000001.JPG", &number));
    ASSERT_TRUE(store.DeleteDigestData(number));
    EXPECT_EQ(GetRecordCount(db(), "PHOTOT"), 0);
    store.Rollback();
    EXPECT_EQ(GetRecordCount(db(), "PHOTOT"), 1);
    EXPECT_EQ(GetRecordCount(db(), "DIGESTT"), 1);
}

TEST_F(PhotoRowsTest, ListIsOrderedAsTheDatabase)
{
    // Tree: unsorted box (1), A (2) with child A1 (4), B (3). Photos in list order 1..5.
    folder(2, "A", "User", -1, 2);
    folder(3, "B", "User", -1, 3);
    folder(4, "A1", "User", 2, 1);
    const struct {
        int number;
        int folderNo;
        int listNo;
    } rows[] = {{1, 3, 1}, {2, 4, 1}, {3, 2, 2}, {4, 1, 1}, {5, 2, 1}};
    for (const auto& r : rows)
        ASSERT_TRUE(AddPhotoDataToFolder(db(), *newPhoto(r.number), r.folderNo, r.listNo));
    newPhoto(6); // no row: stays after the others
    const PhotoPtr third = photos.Item("P0000003");
    third->setIsSelected(true);

    SortPhotoListByDB(db(), photos);
    QStringList order;
    for (const PhotoPtr& p : photos)
        order << p->key();
    EXPECT_EQ(order, QStringList({"P0000004", "P0000005", "P0000003", "P0000002", "P0000001", "P0000006"}));
    EXPECT_TRUE(third->IsSelected()); // the same object, moved
    EXPECT_EQ(photos.IndexItem(3).get(), third.get());

    // A second call before the flag is cleared changes nothing.
    photos.Move("P0000001", 1);
    SortPhotoListByDB(db(), photos);
    EXPECT_EQ(photos.IndexItem(1)->key(), "P0000001");
}

// The data check's replacement writes a photo's values through the store: its attribute columns, with the flags
// they drive, on the row of its file name; a photo without a row is no success.
TEST_F(PhotoRowsTest, TheStoreRewritesAPhotosValues)
{
    PhotoPtr p = newPhoto(1, {"する", "する", "しない", QString(), QString(), "橋脚"});
    ASSERT_TRUE(AddPhotoData(db(), *p));
    p->propertyList()->Item("写真タイトル")->setValue("橋台");
    p->propertyList()->Item("印刷対象")->setValue("しない");
    AlbumDatabaseStore store(connection);
    ASSERT_TRUE(store.UpdatePhotoData(*p));
    EXPECT_EQ(row("PCol5 || ' ' || PCol2 || ' ' || PrintFlg", "P0000001.JPG"), "橋台 しない 0");
    EXPECT_FALSE(store.UpdatePhotoData(*newPhoto(2)));
}

// The order of a folder's photos: every row numbered in one transaction, and a row refused half way leaves every
// number as it was.
TEST_F(PhotoRowsTest, ListNumbersAreWrittenWholeOrNotAtAll)
{
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(AddPhotoData(db(), *newPhoto(n)));
    AlbumDatabaseStore store(connection);
    ASSERT_TRUE(store.SetPhotoListNumbers({"P0000003.JPG", "p0000001.jpg", "P0000004.JPG", "P0000002.JPG"}));
    EXPECT_EQ(column("SELECT PhotoFileName FROM PHOTOT ORDER BY PListNo"),
              QStringList({"P0000003.JPG", "P0000001.JPG", "P0000004.JPG", "P0000002.JPG"}));

    db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF PListNo ON PHOTOT WHEN NEW.PListNo = 3 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(store.SetPhotoListNumbers({"P0000001.JPG", "P0000002.JPG", "P0000003.JPG", "P0000004.JPG"}));
    EXPECT_EQ(column("SELECT PhotoFileName FROM PHOTOT ORDER BY PListNo"),
              QStringList({"P0000003.JPG", "P0000001.JPG", "P0000004.JPG", "P0000002.JPG"}));
    EXPECT_FALSE(db().inTransaction());

    // The representative flag through the store: the value's number.
    ASSERT_TRUE(store.SetDaihyoFlg(*photos.Item("P0000002"), "1"));
    EXPECT_EQ(row("DaihyoFlg", "P0000002.JPG"), "1");
    EXPECT_FALSE(store.SetDaihyoFlg(*photos.Item("P0000002"), "x"));
}
