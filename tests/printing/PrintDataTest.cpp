// The print photo list read from an album database: print order over the folder tree, drawings after their photo,
// flags, the selection fill and the failures of the fills.
#include "../album/AlbumDatabaseFixture.h"

#include "album/ReportStyle.h"
#include "printing/AlbumPrintDataReader.h"
#include "printing/mdl_PrintSetting.h"

namespace printing_PrintDataTest {

// Entries as "name" or "name(D)" for drawings.
QStringList names(const PrintData& data)
{
    QStringList out;
    for (const PrintPhotoRecord& e : data.PrintPhotoList)
        out << e.PhotoFileName + (e.IsDraft ? QStringLiteral("(D)") : QString());
    return out;
}

// A reader that refuses to be asked: the selection keys must be refused before any row is read.
class UnreadableReader : public PrintDataReader {
public:
    int calls = 0;
    QList<qint32> RootFolderNumbers() override { return fail<QList<qint32>>(); }
    QList<qint32> ChildFolderNumbers(qint32) override { return fail<QList<qint32>>(); }
    QList<PrintPhotoRow> FolderPhotoRows(qint32) override { return fail<QList<PrintPhotoRow>>(); }
    QList<PrintPhotoRow> PhotoRowsByNumber(const QList<qint32>&) override { return fail<QList<PrintPhotoRow>>(); }
    QHash<qint32, QStringList> DraftFileNamesByPhoto() override { return fail<QHash<qint32, QStringList>>(); }

private:
    template <typename T>
    T fail()
    {
        ++calls;
        throw DbError(3078, QStringLiteral("asked"));
    }
};

// The database reader, failing for the photos of one folder.
class FailingFolderReader : public AlbumPrintDataReader {
public:
    FailingFolderReader(SqlDatabase& db, qint32 failing) : AlbumPrintDataReader(db), m_failing(failing) {}
    QList<PrintPhotoRow> FolderPhotoRows(qint32 folderNo) override
    {
        if (folderNo == m_failing)
            throw DbError(3021, QStringLiteral("読めません"));
        return AlbumPrintDataReader::FolderPhotoRows(folderNo);
    }

private:
    qint32 m_failing;
};

class PrintDataTest : public AlbumDatabaseTest {
protected:
    // A PHOTOT row; flags -1/0, or null when `nullFlags`.
    void photo(qint32 no, qint32 folderNo, qint32 listNo, bool print = true, bool nullFlags = false)
    {
        const QVariant flag = nullFlags ? QVariant() : QVariant(print ? -1 : 0);
        const QVariant zero = nullFlags ? QVariant() : QVariant(0);
        db().execute(QStringLiteral("INSERT INTO PHOTOT (PhotoNo, FolderNo, PListNo, PhotoFileName, PrintFlg, NohinFlg, "
                                    "DigestFlg, NewPageFlg, DaihyoFlg) VALUES (?,?,?,?,?,?,?,?,?)"),
                     {no, folderNo, listNo, QStringLiteral("P%1.JPG").arg(no, 7, 10, QLatin1Char('0')), flag, flag, zero,
                      zero, zero});
    }
    void drawing(qint32 photoNo, const QString& name)
    {
        db().execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (?,?,?)"),
                     {photoNo * 10, photoNo, name});
    }

    // Roots G (POrder 1, folder 20) and F (POrder 2, folder 10); F holds photos at PListNo 2 and 1 and the
    // sub-folders 12 (POrder 2) and 11 (POrder 1); 11 holds the sub-folder 13.
    void tree()
    {
        folder(10, QStringLiteral("F"), QStringLiteral("User"), -1, 2);
        folder(20, QStringLiteral("G"), QStringLiteral("User"), -1, 1);
        folder(12, QStringLiteral("F2"), QStringLiteral("User"), 10, 2);
        folder(11, QStringLiteral("F1"), QStringLiteral("User"), 10, 1);
        folder(13, QStringLiteral("F11"), QStringLiteral("User"), 11, 1);
        photo(1, 10, 2);
        photo(2, 10, 1);
        photo(3, 11, 1);
        photo(4, 13, 1);
        photo(5, 12, 1);
        photo(6, 20, 1);
    }

    PrintData data;
};

TEST_F(PrintDataTest, FolderTreeInPrintOrder)
{
    tree();
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
    EXPECT_EQ(names(data), QStringList({"P0000006.JPG", "P0000002.JPG", "P0000001.JPG", "P0000003.JPG",
                                        "P0000004.JPG", "P0000005.JPG"}));
    // One folder: its own photos first, then the whole tree of the POrder-1 sub-folder, then the other. A fill
    // replaces the list.
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, 10));
    EXPECT_EQ(names(data), QStringList({"P0000002.JPG", "P0000001.JPG", "P0000003.JPG", "P0000004.JPG", "P0000005.JPG"}));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A photo with two drawings gives three entries; the drawings carry the photo's four flags, DaihyoFlg false and
// IsDraft true. Null flags read false.
TEST_F(PrintDataTest, DrawingsFollowTheirPhotoWithItsFlags)
{
    folder(10, QStringLiteral("F"), QStringLiteral("User"), -1, 1);
    db().execute(QStringLiteral("INSERT INTO PHOTOT (PhotoNo, FolderNo, PListNo, PhotoFileName, PrintFlg, NohinFlg, "
                                "DigestFlg, NewPageFlg, DaihyoFlg) VALUES (3, 10, 1, 'P0000003.JPG', -1, 0, -1, -1, -1)"));
    photo(7, 10, 2, true, true);
    drawing(3, QStringLiteral("D0000002.JPG"));
    drawing(7, QStringLiteral("D0000009.JPG"));
    drawing(3, QStringLiteral("D0000001.PDF"));
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
    ASSERT_EQ(names(data), QStringList({"P0000003.JPG", "D0000002.JPG(D)", "D0000001.PDF(D)", "P0000007.JPG",
                                        "D0000009.JPG(D)"}));
    const PrintPhotoRecord& photo = data.PrintPhotoList[0];
    EXPECT_TRUE(photo.PrintFlg && !photo.NohinFlg && photo.DigestFlg && photo.NewPageFlg && photo.DaihyoFlg && !photo.IsDraft);
    for (size_t i : {1u, 2u}) {
        const PrintPhotoRecord& d = data.PrintPhotoList[i];
        EXPECT_EQ(d.FolderNo, 10);
        EXPECT_TRUE(d.PrintFlg && !d.NohinFlg && d.DigestFlg && d.NewPageFlg) << i;
        EXPECT_FALSE(d.DaihyoFlg);
        EXPECT_TRUE(d.IsDraft);
    }
    const PrintPhotoRecord& nulls = data.PrintPhotoList[3];
    EXPECT_FALSE(nulls.PrintFlg || nulls.NohinFlg || nulls.DigestFlg || nulls.NewPageFlg || nulls.DaihyoFlg);
}

TEST_F(PrintDataTest, SelectionByListNumber)
{
    tree();
    drawing(3, QStringLiteral("D0000001.JPG"));
    AlbumPrintDataReader reader(db());
    // P0000001 lies at PListNo 2, P0000003 at 1; a key given twice gives its photo once.
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintDataKobetu(
        reader, data, {QStringLiteral("P0000001"), QStringLiteral("P0000003"), QStringLiteral("P0000001")}));
    EXPECT_EQ(names(data), QStringList({"P0000003.JPG", "D0000001.JPG(D)", "P0000001.JPG"}));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// More numbers than one statement binds: every chunk is read and the whole selection comes in one order.
TEST_F(PrintDataTest, LargeSelectionInChunks)
{
    folder(10, QStringLiteral("F"), QStringLiteral("User"), -1, 1);
    const int count = 2 * AlbumPrintDataReader::kNumbersPerQuery + 7;
    QStringList keys;
    {
        SqlTransaction t(db());
        for (int n = 1; n <= count; ++n) {
            photo(n, 10, count + 1 - n); // list numbers run against the photo numbers
            keys << QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
        }
        t.commit();
    }
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintDataKobetu(reader, data, keys));
    ASSERT_EQ(int(data.PrintPhotoList.size()), count);
    EXPECT_EQ(data.PrintPhotoList.front().PhotoFileName, QStringLiteral("P%1.JPG").arg(count, 7, 10, QLatin1Char('0')));
    EXPECT_EQ(data.PrintPhotoList.back().PhotoFileName, QStringLiteral("P0000001.JPG"));
}

TEST_F(PrintDataTest, SelectionKeyThatIsNoPhotoKeyIsRefusedBeforeAnyQuery)
{
    const QStringList badKeys = {QStringLiteral("PABC"), QStringLiteral("X0000001"), QStringLiteral("P"),
                                 QStringLiteral("P1 OR 1=1"), QStringLiteral("P99999999999")};
    for (const QString& key : badKeys) {
        seam.clear();
        UnreadableReader reader;
        data.PrintPhotoList.push_back({});
        EXPECT_FALSE(mdl_PrintSetting::GetAlbumPrintDataKobetu(reader, data, {QStringLiteral("P0000001"), key}))
            << key.toStdString();
        EXPECT_EQ(reader.calls, 0);
        EXPECT_TRUE(data.PrintPhotoList.empty());
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("MDBデータ取得エラー（")));
        EXPECT_TRUE(seam.texts().first().endsWith(QStringLiteral("） [GetAlbumPrintDataKobetu]")));
        EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);
    }
}

// A folder table without folders fails; a folder whose parent is missing is read at the top, as the tree shows it.
TEST_F(PrintDataTest, FolderTableWithoutFoldersFails)
{
    {
        AlbumPrintDataReader reader(db());
        EXPECT_FALSE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
    }
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("MDBデータ取得エラー（")));
    EXPECT_TRUE(seam.texts().first().endsWith(QStringLiteral("） [GetAlbumPrintData]")));

    seam.clear();
    folder(10, QStringLiteral("F"), QStringLiteral("User"), 5, 1);
    photo(1, 10, 1);
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
    EXPECT_EQ(names(data), QStringList({"P0000001.JPG"}));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A folder that cannot be read is reported and its sub-folders skipped; the next folder is still read and the
// fill succeeds.
TEST_F(PrintDataTest, FailingFolderSkipsItsSubTree)
{
    tree();
    FailingFolderReader reader(db(), 11);
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, 10));
    EXPECT_EQ(names(data), QStringList({"P0000002.JPG", "P0000001.JPG", "P0000005.JPG"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.texts().first(), QStringLiteral("Err (3021:読めません) [GetAlbumPrintDataFolder]"));
}

// A damaged tree in which a folder is its own parent is read once instead of without end.
TEST_F(PrintDataTest, CircularTreeIsReadOnce)
{
    folder(40, QStringLiteral("L"), QStringLiteral("User"), 40, 1);
    photo(1, 40, 1);
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, 40));
    EXPECT_EQ(names(data), QStringList({"P0000001.JPG"}));
}

// Nothing to print: the fill of an empty folder succeeds, the pagination gives no pages and true, and the print
// windows' check says so.
TEST_F(PrintDataTest, EmptyFolderIsNothingToPrint)
{
    folder(10, QStringLiteral("F"), QStringLiteral("User"), -1, 1);
    AlbumPrintDataReader reader(db());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, 10));
    EXPECT_TRUE(data.PrintPhotoList.empty());
    ReportStyle style{QString()};
    EXPECT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, state.dir() + QStringLiteral("/Photo/")));
    EXPECT_TRUE(data.PrintPageList.empty());
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(mdl_PrintSetting::CheckSomethingToPrint(data));
    EXPECT_EQ(seam.texts(), QStringList({kNothingToPrintText}));
}

} // namespace printing_PrintDataTest
using namespace printing_PrintDataTest;
