// Photo rows: the one attribute-to-column mapping, the flag and digest rules, list numbers, and reading photos back.
#include "AlbumDatabaseFixture.h"

#include "album/AlbumConnectionStore.h"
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
    // The unsorted box holds 5 rows: the next photo is number 6 there.
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(6, {"しない"})));
    EXPECT_EQ(row("PhotoNo || ' ' || FolderNo || ' ' || PrintFlg || ' ' || NohinFlg || ' ' || PListNo || ' ' || "
                  "DigestFlg || ' ' || DaihyoFlg",
                  "P0000006.JPG"),
              "6 1 -1 -1 6 0 0");
    // With a 7 taken (a list with gaps: 1, 2, 7, 4, 5, 6), the next goes after it, the last of the box.
    db().exec("UPDATE PHOTOT SET PListNo=7 WHERE PhotoNo=3");
    ASSERT_TRUE(AddPhotoData(db(), *newPhoto(8)));
    EXPECT_EQ(row("PListNo", "P0000008.JPG"), "8");

    folder(2, "A", "User", -1, 2);
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000001"), 2));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000001.JPG"), "2 1");
    ASSERT_TRUE(UpdatePhotoFolderData(db(), *photos.Item("P0000002"), 2));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000002.JPG"), "2 2");
    ASSERT_TRUE(AddPhotoDataToFolder(db(), *newPhoto(7), 2, 9));
    EXPECT_EQ(row("FolderNo || ' ' || PListNo", "P0000007.JPG"), "2 9");
}

// The list numbers the album's store keeps (PhotoListNumbers) are those the rows give: at every step of each case
// the number a photo gets is checked against the database asked at that moment (the unsorted box: its rows + 1, or
// its greatest number + 1 when a row holds that already; a folder's end: its greatest number + 1), and the rows at the
// end against the numbers written out. Steps: "add N"
// (a new photo's row), "place N F" (to the end of folder F), "unsorted N", "delete N", "values N", "drawing N",
// "folder F", "renumber N ...", "begin" / "commit" / "rollback", "row N F L" (a row written by another writer on the
// connection), "sql ..." (any other write on it), "reopen N F L" (the album closed, a row written by another
// connection, the album opened again); "!" before a step: it must fail.
TEST_F(PhotoRowsTest, KeptListNumbersAreThoseTheRowsGive)
{
    struct Case {
        const char* name;
        QStringList steps;
        QStringList rows; // "PhotoNo FolderNo PListNo" by PhotoNo
        bool reopens = false;
    };
    const QList<Case> cases = {
        {"next after the folder's largest",
         {"row 8 2 7", "add 1", "add 2", "place 1 2", "place 2 2", "add 3", "place 3 2"},
         {"1 2 8", "2 2 9", "3 2 10", "8 2 7"}},
        {"the unsorted box counts its rows, or goes after its greatest where that number is taken",
         {"add 1", "add 2", "add 3", "place 1 2", "add 4", "add 5", "unsorted 1", "add 6"},
         {"1 1 1", "2 1 2", "3 1 3", "4 1 4", "5 1 5", "6 1 6"}},
        {"two folders interleaved",
         {"add 1", "add 2", "add 3", "add 4", "place 1 2", "place 2 3", "place 3 2", "place 4 3", "place 1 3",
          "place 3 3", "add 5", "place 5 2"},
         {"1 3 3", "2 3 1", "3 3 4", "4 3 2", "5 2 1"}},
        {"a photo placed again at the end of its own folder",
         {"add 1", "add 2", "place 1 2", "place 2 2", "place 2 2", "place 1 2", "add 3", "place 3 2"},
         {"1 2 4", "2 2 3", "3 2 5"}},
        {"after a delete of the folder's last photo",
         {"add 1", "add 2", "add 3", "place 1 2", "place 2 2", "place 3 2", "delete 3", "add 4", "place 4 2",
          "delete 1", "add 5"},
         {"2 2 2", "4 2 3", "5 1 1"}},
        {"after a move into the folder by another writer",
         {"add 1", "add 2", "place 1 2", "sql UPDATE PHOTOT SET FolderNo=2, PListNo=40 WHERE PhotoNo=2", "add 3",
          "place 3 2", "sql UPDATE PHOTOT SET FolderNo=1 WHERE PhotoNo=1", "add 4"},
         {"1 1 1", "2 2 40", "3 2 41", "4 1 2"}},
        {"after a move out of the folder",
         {"add 1", "add 2", "add 3", "place 1 2", "place 2 2", "place 2 3", "place 3 2"},
         {"1 2 1", "2 3 1", "3 2 2"}},
        {"after a row written by another writer",
         {"add 1", "place 1 2", "row 7 2 30", "add 2", "place 2 2", "row 9 1 4", "add 3"},
         {"1 2 1", "2 2 31", "3 1 5", "7 2 30", "9 1 4"}},
        {"after the undo of a batch",
         {"begin", "add 1", "place 1 2", "add 2", "place 2 2", "rollback", "add 3", "place 3 2", "add 4"},
         {"3 2 1", "4 1 1"}},
        {"after the undo of one photo inside a batch",
         {"begin", "add 1", "place 1 2", "begin", "add 2", "place 2 2", "rollback", "add 3", "place 3 2", "commit",
          "add 4"},
         {"1 2 1", "3 2 2", "4 1 1"}},
        {"after a row that failed",
         {"begin", "add 1", "place 1 2", "!add 50", "add 2", "place 2 2", "add 60", "!place 60 2", "commit", "add 3"},
         {"1 2 1", "2 2 2", "3 1 2", "60 1 1"}},
        {"after a reorder of the folder",
         {"add 1", "add 2", "add 3", "place 1 2", "place 2 2", "place 3 2", "renumber 3", "add 4", "place 4 2"},
         {"1 2 1", "2 2 2", "3 2 1", "4 2 3"}},
        {"values, drawings and folders written in between",
         {"add 1", "place 1 2", "values 1", "drawing 1", "folder 5", "add 2", "place 2 2", "add 3"},
         {"1 2 1", "2 2 2", "3 1 1"}},
        {"a folder whose greatest number is no number",
         {"add 1", "add 2", "add 3", "place 1 2", "sql UPDATE PHOTOT SET PListNo='x' WHERE PhotoNo=1", "place 2 2",
          "place 3 2"},
         {"1 2 x", "2 2 1", "3 2 2"}},
        {"the album opened again after another program wrote to it",
         {"add 1", "place 1 2", "reopen 7 2 20", "add 2", "place 2 2", "reopen 8 1 9", "add 3"},
         {"1 2 1", "2 2 21", "3 1 10", "7 2 20", "8 1 9"},
         true},
    };
    // Hundreds of small commits: none of them waits for the disk (what the cases look at is the same).
    db().exec("PRAGMA synchronous=OFF");
    folder(2, "A", "User", -1, 2);
    folder(3, "B", "User", -1, 3);
    // A row of photo 50 cannot be written, nor can photo 60's row be moved.
    db().exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON PHOTOT WHEN NEW.PhotoNo = 50 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    db().exec("CREATE TRIGGER refuseMove BEFORE UPDATE OF FolderNo ON PHOTOT WHEN NEW.PhotoNo = 60 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const bool generalAlbum = false;
    for (const bool throughAlbum : {true, false}) {
        for (const Case& c : cases) {
            if (c.reopens && !throughAlbum)
                continue; // a store of its own holds its connection open
            const std::string name = std::string(c.name) + (throughAlbum ? " (the album's store)" : " (a store)");
            db().exec("DELETE FROM PHOTOT; DELETE FROM DRAFTT; DELETE FROM FOLDERT WHERE FolderNo > 3");
            seam.clear();
            auto store = throughAlbum ? std::unique_ptr<AlbumStore>(new AlbumConnectionStore(connection, generalAlbum))
                                      : std::unique_ptr<AlbumStore>(new AlbumDatabaseStore(connection));
            const auto photo = [&](int n) {
                const PhotoPtr p = photos.Item(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
                return p ? p : newPhoto(n);
            };
            const auto place = [&](int n) { return row("FolderNo || ' ' || PListNo", photo(n)->PhotoFileName()); };
            for (QString step : c.steps) {
                const bool fails = step.startsWith(QLatin1Char('!'));
                if (fails)
                    step.remove(0, 1);
                const QStringList w = step.split(QLatin1Char(' '));
                const QString& op = w.at(0);
                const auto n = [&](int i) { return w.at(i).toInt(); };
                bool done = true;
                QString expected;
                if (op == "add") {
                    const qint32 rows = GetRecordCount(db(), "PHOTOT", {DbEq("FolderNo", 1)});
                    const qint32 greatest = GetMaxValue(db(), "PHOTOT", {DbEq("FolderNo", 1)}, "PListNo");
                    expected = "1 " + QString::number(std::max(rows, greatest) + 1);
                    done = store->AddPhotoData(*photo(n(1)));
                } else if (op == "place") {
                    expected = w.at(2) + QLatin1Char(' ')
                        + QString::number(GetMaxValue(db(), "PHOTOT", {DbEq("FolderNo", n(2))}, "PListNo") + 1);
                    done = store->UpdatePhotoFolderData(*photo(n(1)), n(2));
                } else if (op == "unsorted") {
                    done = store->MovePhotoToUnsorted(*photo(n(1)));
                } else if (op == "delete") {
                    qint32 number = 0;
                    done = store->DeletePhotoData(photo(n(1))->PhotoFileName(), &number);
                } else if (op == "values") {
                    done = store->UpdatePhotoData(*photo(n(1)));
                } else if (op == "drawing") {
                    DraftRow drawing;
                    drawing.DraftNo = n(1);
                    drawing.PhotoNo = n(1);
                    drawing.DraftFileName = QStringLiteral("D%1.PDF").arg(n(1), 7, 10, QLatin1Char('0'));
                    done = store->InsertDraftRow(drawing);
                } else if (op == "folder") {
                    done = store->InsertFolderData({n(1), "F" + w.at(1), "User", -1, n(1)});
                } else if (op == "renumber") {
                    QStringList names;
                    for (int i = 1; i < w.size(); ++i)
                        names << photo(n(i))->PhotoFileName();
                    done = store->SetPhotoListNumbers(names);
                } else if (op == "begin") {
                    done = store->BeginTrans();
                } else if (op == "commit") {
                    done = store->CommitTrans();
                } else if (op == "rollback") {
                    store->Rollback();
                } else if (op == "row") {
                    done = AddPhotoDataToFolder(db(), *photo(n(1)), n(2), n(3));
                } else if (op == "sql") {
                    db().exec(step.mid(4));
                } else if (op == "reopen") {
                    connection.reset();
                    DbHandle other;
                    ASSERT_TRUE(ConnectDB(dbPath, other, albumFile)) << name;
                    done = AddPhotoDataToFolder(*other, *photo(n(1)), n(2), n(3));
                    other.reset();
                    ASSERT_TRUE(ConnectDB(dbPath, connection, albumFile)) << name;
                } else {
                    FAIL() << "unknown step " << step.toStdString();
                }
                EXPECT_EQ(done, !fails) << name << ": " << step.toStdString();
                if (!expected.isEmpty() && !fails)
                    EXPECT_EQ(place(n(1)), expected) << name << ": " << step.toStdString();
            }
            EXPECT_EQ(column("SELECT PhotoNo || ' ' || FolderNo || ' ' || PListNo FROM PHOTOT ORDER BY PhotoNo"),
                      c.rows)
                << name;
            EXPECT_EQ(db().transactionDepth(), 0) << name;
        }
    }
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
