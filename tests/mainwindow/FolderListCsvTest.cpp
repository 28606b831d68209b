// The sorting-box list CSV: box lines of the tree walk, photo lines per mode and the file's encoding.
#include "mainwindow/FolderListCsv.h"

#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "album/PropertyList.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mainwindow_FolderListCsvTest {

using FolderListCsv::Mode;

// Fixture holding one box tree under `root` and one photo list; the helpers below fill them, and
// each test passes them to the FolderListCsv functions.
class FolderListCsvTest : public ::testing::Test {
protected:
    FolderList root;
    PhotoList photos;

    // Makes a box with the given name and number and attaches it under `parent`, or at the top
    // level when `parent` is null. The returned raw pointer is the node as attached, which `root`
    // keeps.
    FolderList* folder(const QString& name, qint32 no, FolderList* parent)
    {
        FolderListPtr node = root.newFolder(name, QStringLiteral("User"));
        node->setFolNumber(no);
        return root.Add(parent, node).get();
    }

    // A photo in `folderKey` whose attributes are (caption, value) pairs in list order.
    PhotoPtr photo(const QString& folderKey, const QList<QPair<QString, QString>>& values)
    {
        // Attribute keys are numbered K1, K2, … within each photo, so every attribute of a photo
        // gets its own key even when two captions repeat.
        PhotoPtr p = photos.Add();
        auto list = std::make_shared<PropertyList>();
        int n = 0;
        for (const auto& [caption, value] : values) {
            PropertyPtr item = list->Add();
            item->setKey(QStringLiteral("K%1").arg(++n));
            item->setCaption(caption);
            item->setValue(value);
        }
        p->setPropertyList(list);
        p->setFolderKey(folderKey);
        return p;
    }

    // Gathers every photo in list order; `IndexItem` is called with 1-based positions, so index i
    // reads item i + 1.
    QList<PhotoPtr> all() const
    {
        QList<PhotoPtr> out;
        for (int i = 0; i < photos.count(); ++i)
            out << photos.IndexItem(i + 1);
        return out;
    }
};

// Builds the expected box part of a line: each level in double quotes, filled out with empty ""
// fields up to ten. A box deeper than ten levels keeps all its fields. For example, {"A"} gives
// "A" followed by nine "".
QString padded(const QStringList& levels)
{
    QStringList fields;
    for (const QString& l : levels)
        fields << '"' + l + '"';
    while (fields.size() < 10)
        fields << "\"\"";
    return fields.join(',');
}

TEST_F(FolderListCsvTest, BoxesComeBeforeTheirChildrenPaddedToTenLevels)
{
    // The expected fourteen lines are A, A\B and C, then the eleven boxes L1 to L11, each listed
    // before the boxes under it.
    FolderList* a = folder("A", 2, nullptr);
    folder("B", 3, a);
    folder("C", 4, nullptr);
    // An eleven-level box keeps all its levels.
    FolderList* deep = folder("L1", 5, nullptr);
    QStringList deepLevels{"L1"};
    // Nests ten more boxes, numbered 6 to 15, under L1, so the last line is eleven levels deep.
    for (int i = 2; i <= 11; ++i) {
        deep = folder(QStringLiteral("L%1").arg(i), 4 + i, deep);
        deepLevels << QStringLiteral("L%1").arg(i);
    }

    const auto boxes = FolderListCsv::CollectFolderLines(root);
    ASSERT_EQ(boxes.size(), 14);
    EXPECT_EQ(boxes[0].line, padded({"A"}));
    EXPECT_EQ(boxes[1].path, "A\\B");
    EXPECT_EQ(boxes[1].folderNo, 3);
    EXPECT_EQ(boxes[1].line, padded({"A", "B"}));
    EXPECT_EQ(boxes[2].line, padded({"C"}));
    EXPECT_EQ(boxes.last().line, padded(deepLevels));
    EXPECT_EQ(boxes.last().line.count(','), 10); // 11 quoted fields
}

TEST_F(FolderListCsvTest, NamesAndValuesWithCommasAndQuotesKeepTheirColumns)
{
    // The box name has a comma and quotes. The expected start shows inner quotes doubled
    // ("a,""b""") so the comma stays inside the first field.
    folder("a,\"b\"", 2, nullptr);
    photo("a,\"b\"", {{"写真ファイル名", "P1.JPG"}, {"写真タイトル", "x,y"}});
    const QStringList lines
        = FolderListCsv::FolderListCsvLines(FolderListCsv::CollectFolderLines(root), all(), Mode::AllPhotos);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("\"a,\"\"b\"\"\","));
    // Only the file name and the title columns are written, each quoted, and "x,y" stays one
    // field.
    EXPECT_TRUE(lines[0].endsWith(",\"P1.JPG\",\"x,y\""));
}

TEST_F(FolderListCsvTest, PhotoLinesPerMode)
{
    folder("A", 2, nullptr);
    folder("B", 3, nullptr);
    const QString a = padded({"A"});
    const QString b = padded({"B"});
    // Only the listed captions, in attribute order; "電子納品" says which photos mode 1 lists.
    auto attrs = [](const QString& title, const QString& delivery) {
        return QList<QPair<QString, QString>>{
            {"写真タイトル", title}, {"作業内容", "skip"}, {"工種", "K"}, {"電子納品", delivery}};
    };
    photo("A", attrs("t1", "する"));
    photo("B", attrs("t2", "しない"));
    // t3 is added after B's photo but is expected second in mode AllPhotos: photo lines are
    // grouped under their box in tree order.
    photo("A", attrs("t3", "しない"));

    struct Case {
        Mode mode;
        QStringList expected;
    } cases[] = {
        {Mode::AllPhotos, {a + ",\"t1\",\"K\"", a + ",\"t3\",\"K\"", b + ",\"t2\",\"K\""}},
        // B's photos are all left out: B is written once, empty.
        {Mode::DeliveryOnly, {a + ",\"t1\",\"K\"", b + ",\"\",\"\""}},
    };
    // The mode is printed on failure so a mismatch shows which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(FolderListCsv::FolderListCsvLines(FolderListCsv::CollectFolderLines(root), all(), c.mode),
                  c.expected)
            << static_cast<int>(c.mode);
    }
}

// With no photos, each box still gets a line, ending in one comma before its empty photo part.
TEST_F(FolderListCsvTest, AlbumWithoutPhotosWritesEveryBoxWithOneComma)
{
    FolderList* a = folder("A", 2, nullptr);
    folder("B", 3, a);
    EXPECT_EQ(FolderListCsv::FolderListCsvLines(FolderListCsv::CollectFolderLines(root), {}, Mode::AllPhotos),
              (QStringList{padded({"A"}) + ",", padded({"A", "B"}) + ","}));
}

TEST_F(FolderListCsvTest, FileIsCp932WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    // The lines are joined with CR LF after every line, the last one included, and the bytes must
    // equal the CP932 encoding of that text.
    ASSERT_TRUE(FolderListCsv::WriteFolderListCsv(path, {"\"工種\"", "\"B\""}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), platform::toCp932("\"工種\"\r\n\"B\"\r\n"));
}

// The command: a cancelled dialog writes nothing and says nothing; a chosen file is written and confirmed; a
// file that cannot be written is reported and nothing is claimed.
TEST_F(FolderListCsvTest, CommandWritesTheChosenFileOrReportsTheFailure)
{
    folder("A", 2, nullptr);
    QTemporaryDir dir;
    // Dialogs go through this scripted seam. Until `answerSave` gives a path, the save dialog acts
    // as cancelled, so the first export returns false with no message.
    ScriptedMessageSeam seam;
    setMessageSeam(&seam);

    EXPECT_FALSE(FolderListCsv::ExportFolderListCsv(root, photos, Mode::AllPhotos));
    EXPECT_TRUE(seam.messages().isEmpty());

    const QString path = dir.filePath("boxes.csv");
    seam.answerSave(path);
    EXPECT_TRUE(FolderListCsv::ExportFolderListCsv(root, photos, Mode::AllPhotos));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, "正常に出力しました");
    EXPECT_EQ(platform::readTextCp932(path), padded({"A"}) + ",\r\n");

    // An empty plain file named "file" is created, so "file/boxes.csv" has a file where its parent
    // folder would be and cannot be opened for writing.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    seam.answerSave(dir.filePath("file/boxes.csv")); // a file stands where the folder would be
    EXPECT_FALSE(FolderListCsv::ExportFolderListCsv(root, photos, Mode::AllPhotos));
    ASSERT_EQ(seam.messages().size(), 2);
    // Only the ends of the error text are checked, because the detail between the full-width
    // parentheses comes from the failed write.
    EXPECT_TRUE(seam.messages()[1].text.startsWith("CSVﾃﾞｰﾀExportエラー（"));
    EXPECT_TRUE(seam.messages()[1].text.endsWith("）")) << seam.messages()[1].text.toStdString();
    // The seam is unset before the local `seam` is destroyed, so no later message reaches it.
    setMessageSeam(nullptr);
}

} // namespace mainwindow_FolderListCsvTest
using namespace mainwindow_FolderListCsvTest;
