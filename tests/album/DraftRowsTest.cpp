// Drawing and digest rows: the rows of a photo's drawings, reading them back as repeatable items, deleting them
// with their files, and the positions of the digest.
#include "AlbumDatabaseFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"

#include <QDir>
#include <QFile>

namespace album_DraftRowsTest {

// The six item stems of one drawing copy, in the order photoWithDrawings fills them. Copy n of
// each item is the stem plus a three-digit suffix, so "001" is the first copy.
const QStringList kStems = {"記録形式", "参考図ファイル名", "参考図ファイル日本語名", "参考図タイトル", "参考図-MIME", "付加情報予備"};

class DraftRowsTest : public AlbumDatabaseTest {
protected:
    // Every helper photo is added here. Its draftList is also the list that the deletion and grid
    // tests fill and hand to the routines under test.
    PhotoList photos;
    // The folder tree passed to LoadPhotoFromRow. Its single unsorted folder is the one a loaded
    // photo is expected to end up in.
    FolderList root;

    void SetUp() override
    {
        // The property list built below is shared by all photos. The copy-001 item of each drawing
        // stem is marked multi-valued so that AddMultiProperty can append copies 002, 003 and so
        // on after it. 写真タイトル comes last.
        AlbumDatabaseTest::SetUp();
        MiseiriFolAddDB(db(), "koji");
        QStringList keys = {"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象"};
        for (const QString& stem : kStems)
            keys << stem + "001";
        keys << "写真タイトル";
        auto list = attributeList(keys);
        for (const QString& stem : kStems)
            list->Item(stem + "001")->setMultiValue(true);
        photos.setPhotoPropertyList(list);
        const QString files = state.dir() + "/Album.Files/";
        photos.setPhotoFolder(files + "Photo/");
        photos.setDraftFolder(files + "Draft/");
        FolderListPtr unsorted = root.Add();
        unsorted->setKey(kUnsortedBoxName);
        unsorted->setFolNumber(1);
    }

    // A photo with drawing copies: each entry is {記録形式, file name, Japanese name, title, spare}.
    PhotoPtr photoWithDrawings(int number, const QList<QStringList>& drawings)
    {
        PhotoPtr p = photos.Add();
        // The key is "P" followed by the number padded to seven digits: 12 gives "P0000012". The
        // file name is that key plus ".JPG".
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->propertyList()->Item("写真タイトル")->setValue("題" + QString::number(number));
        for (int n = 1; n <= drawings.size(); ++n) {
            const QStringList& d = drawings[n - 1];
            // Maps a five-element test entry onto the six stems. The 参考図-MIME slot always gets an
            // empty string, so d[4] lands in 付加情報予備. Each entry must have at least five elements.
            const QStringList values = {d[0], d[1], d[2], d[3], QString(), d[4]};
            for (int s = 0; s < kStems.size(); ++s) {
                // The first drawing fills the existing "001" items. Later drawings are appended as
                // copy n, and each append is expected to succeed.
                if (n == 1)
                    p->propertyList()->Item(kStems[s] + "001")->setValue(values[s]);
                else
                    EXPECT_TRUE(AddMultiProperty(*p->propertyList(), kStems[s], n, values[s]));
            }
        }
        return p;
    }
};

} // namespace album_DraftRowsTest
using namespace album_DraftRowsTest;

TEST_F(DraftRowsTest, TwoDrawingRowsAndTheirReading)
{
    PhotoPtr p = photoWithDrawings(12, {{"PDF", "D0000003.PDF", "位置図.pdf", "位置図", "予備1"},
                                        {"DWG", "D0000004.DWG", "平面図.dwg", "平面図", ""}});
    ASSERT_TRUE(AddPhotoData(db(), *p));
    ASSERT_TRUE(AddDraftData(db(), *p));
    // DCol1 to DCol5 hold 記録形式, the file name again, the Japanese name, the title and the spare
    // value. The empty MIME value gets no column. DraftNo matches the file name's digits here:
    // D0000003 gives 3.
    EXPECT_EQ(column("SELECT DraftNo || '|' || PhotoNo || '|' || DraftFileName || '|' || DCol1 || '|' || DCol2 || '|' || "
                     "DCol3 || '|' || DCol4 || '|' || DCol5 FROM DRAFTT ORDER BY rowid"),
              QStringList({"3|12|D0000003.PDF|PDF|D0000003.PDF|位置図.pdf|位置図|予備1",
                           "4|12|D0000004.DWG|DWG|D0000004.DWG|平面図.dwg|平面図|"}));

    // A fresh photo object, holding a stale third copy, loads the row: "001" items from the first drawing row, copy
    // 002 of each item from the second, nothing of copy 003.
    PhotoPtr fresh = photoWithDrawings(99, {{"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}});
    SqlStatement st = db().prepare("SELECT * FROM PHOTOT WHERE PhotoNo=12", false);
    ASSERT_TRUE(st.next());
    // Loading overwrites the key, stamp name, folder and property values of `fresh`. The stale
    // third copy held by the helper photo must not survive the load.
    LoadPhotoFromRow(db(), st, *fresh, root);
    EXPECT_EQ(fresh->key(), "P0000012");
    EXPECT_EQ(fresh->StampFileName(), "P0000012.BMP");
    EXPECT_EQ(fresh->FolderKey(), kUnsortedBoxName);
    const PropertyList& list = *fresh->propertyList();
    EXPECT_EQ(list.Item("記録形式001")->text(), "PDF");
    EXPECT_EQ(list.Item("参考図タイトル001")->text(), "位置図");
    EXPECT_EQ(list.Item("参考図-MIME001")->text(), "");
    EXPECT_EQ(list.Item("記録形式002")->text(), "DWG");
    EXPECT_EQ(list.Item("参考図ファイル名002")->text(), "D0000004.DWG");
    // A copy's caption is the stem plus its number, with no padding: copy 002 gives "参考図ファイル名2".
    EXPECT_EQ(list.Item("参考図ファイル名002")->Caption(), "参考図ファイル名2");
    EXPECT_EQ(list.Item("付加情報予備002")->text(), "");
    EXPECT_FALSE(list.IsExists("記録形式003"));
    EXPECT_EQ(list.Item("写真タイトル")->text(), "題12");
    // Each copy 002 stands right after its copy 001.
    EXPECT_EQ(list.GetIndex(list.Item("記録形式002")), list.GetIndex(list.Item("記録形式001")) + 1);
}

TEST_F(DraftRowsTest, BlankRecordFormatWritesNoRowAndFailuresLeaveNone)
{
    // The second drawing's 記録形式 is a single space. The count of 1 shows that a blank format writes
    // no row.
    PhotoPtr p = photoWithDrawings(1, {{"PDF", "D0000001.PDF", "", "", ""}, {" ", "D0000002.PDF", "", "", ""}});
    ASSERT_TRUE(AddDraftData(db(), *p));
    EXPECT_EQ(GetRecordCount(db(), "DRAFTT"), 1);
    PhotoPtr none = photoWithDrawings(2, {});
    EXPECT_TRUE(AddDraftData(db(), *none));

    // When the second row cannot be written, the first one of the same photo is not left behind.
    db().exec("CREATE TRIGGER refuse BEFORE INSERT ON DRAFTT WHEN NEW.DraftNo=4 BEGIN SELECT RAISE(ABORT, 'no'); END");
    PhotoPtr q = photoWithDrawings(3, {{"PDF", "D0000003.PDF", "", "", ""}, {"PDF", "D0000004.PDF", "", "", ""}});
    EXPECT_FALSE(AddDraftData(db(), *q));
    EXPECT_EQ(GetRecordCount(db(), "DRAFTT", {DbEq("PhotoNo", 3)}), 0);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "DBInsertData");
}

TEST_F(DraftRowsTest, DeletingAPhotosDrawings)
{
    // Photo 5 has three drawings, one of them with a lower-case ".pdf" extension. Photo 6 has one
    // drawing, which must survive the delete.
    PhotoPtr p = photoWithDrawings(5, {{"PDF", "D0000001.PDF", "", "", ""}, {"PDF", "D0000002.pdf", "", "", ""},
                                       {"PDF", "D0000003.PDF", "", "", ""}});
    PhotoPtr other = photoWithDrawings(6, {{"PDF", "D0000009.PDF", "", "", ""}});
    ASSERT_TRUE(AddDraftData(db(), *p));
    ASSERT_TRUE(AddDraftData(db(), *other));
    DraftList& drafts = *photos.draftList();
    const QString files = state.dir() + "/Album.Files/";
    // Each draft list entry is keyed by the first eight characters of its name ("D0000001"), and
    // each has a file in the Draft folder.
    for (const QString& name : {"D0000001.PDF", "D0000002.pdf", "D0000003.PDF", "D0000009.PDF"}) {
        DraftPtr d = drafts.Add();
        d->setKey(name.left(8));
        d->setDraftFileName(name);
        testsupport::writeFile(files + "Draft/" + name, "drawing");
    }
    testsupport::writeFile(files + "Board/P0000005.bmp", "board"); // written on Windows in another case

    // Afterwards only photo 6's row, list entry and file remain, including after the lower-case
    // ".pdf" name is removed. Photo 5's board image is gone too.
    ASSERT_TRUE(DeleteDraftFromPhoto(db(), *p, drafts));
    EXPECT_EQ(column("SELECT DraftFileName FROM DRAFTT"), QStringList({"D0000009.PDF"}));
    EXPECT_EQ(drafts.count(), 1);
    EXPECT_EQ(QDir(files + "Draft").entryList(QDir::Files), QStringList({"D0000009.PDF"}));
    EXPECT_FALSE(QFile::exists(files + "Board/P0000005.bmp"));
    // A photo without drawings and without a blackboard image.
    EXPECT_TRUE(DeleteDraftFromPhoto(db(), *photoWithDrawings(7, {}), drafts));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(DraftRowsTest, DrawingEditsFromTheGrid)
{
    PhotoPtr p = photoWithDrawings(5, {{"PDF", "D0000001.PDF", "", "", ""}});
    ASSERT_TRUE(AddDraftData(db(), *p));
    DraftPtr d = photos.draftList()->Add();
    d->setKey("D0000001");
    d->setDraftFileName("D0000001.PDF");

    // With version "16", each inner list is {DCol1, file name, DCol3, DCol4, DCol5}. The row is
    // found by the file name, and its four other columns become JPG, 日本語, 題 and 備.
    EXPECT_TRUE(UpdateDraftData(db(), {{"JPG", "D0000001.PDF", "日本語", "題", "備"}}, *photos.draftList(), "16"));
    EXPECT_EQ(column("SELECT DCol1 || DCol3 || DCol4 || DCol5 FROM DRAFTT"), QStringList({"JPG日本語題備"}));
    // A sixth column names no column of the table.
    EXPECT_FALSE(UpdateDraftData(db(), {{"A", "D0000001.PDF", "B", "C", "D", "E"}}, *photos.draftList(), "16"));
    EXPECT_EQ(column("SELECT DCol1 FROM DRAFTT"), QStringList({"JPG"}));
    // An album without a version changes nothing.
    EXPECT_TRUE(UpdateDraftData(db(), {{"X", "D0000001.PDF"}}, *photos.draftList(), ""));
    EXPECT_EQ(column("SELECT DCol1 FROM DRAFTT"), QStringList({"JPG"}));

    // The lower-case name still matches the row stored as "D0000001.PDF".
    EXPECT_TRUE(DeleteDraftData(db(), "d0000001.pdf"));
    EXPECT_EQ(GetRecordCount(db(), "DRAFTT"), 0);
}

TEST_F(DraftRowsTest, DigestPositions)
{
    // Positions are handed out in call order, and the new-page flag starts at 0.
    for (int photo : {1, 2, 3})
        ASSERT_TRUE(AddDigestData(db(), photo));
    EXPECT_EQ(column("SELECT PhotoNo || ':' || POrder || ':' || NewPageFlg FROM DIGESTT ORDER BY POrder"),
              QStringList({"1:1:0", "2:2:0", "3:3:0"}));
    ASSERT_TRUE(DeleteDigestData(db(), 2));
    // The others keep their numbers, and a new entry comes after the last one (not onto position 3 again).
    ASSERT_TRUE(AddDigestData(db(), 4));
    EXPECT_EQ(column("SELECT PhotoNo || ':' || POrder FROM DIGESTT ORDER BY POrder"), QStringList({"1:1", "3:3", "4:4"}));

    // The empty 目次 reads back as " ", and flag 1 reads back as -1. DigestRows comes back in
    // position order, so photo 3, now at position 2, is rows[1].
    EXPECT_TRUE(UpdateDigestData(db(), "3", 2, "", 1));
    EXPECT_TRUE(UpdateDigestData(db(), "4", 3, "目次", 0));
    const QList<DigestRow> rows = DigestRows(db());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].PhotoNo, 3);
    EXPECT_EQ(rows[1].Mokuji, " ");
    EXPECT_EQ(rows[1].NewPageFlg, -1);
    EXPECT_EQ(rows[2].Mokuji, "目次");
    EXPECT_EQ(rows[2].NewPageFlg, 0);

    EXPECT_TRUE(DeleteDigestData(db(), 42)); // no entry: nothing to do
    EXPECT_TRUE(seam.messages().isEmpty());
    // Unlike the delete, a change to a photo without an entry fails, raises one message and leaves
    // the count at 3.
    EXPECT_FALSE(ChangeDigestData(db(), "42", {{"Mokuji", "x"}}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "ChangeDigestData");
    EXPECT_EQ(GetRecordCount(db(), "DIGESTT"), 3);
}
