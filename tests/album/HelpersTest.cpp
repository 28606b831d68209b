#include "album/OrvaneMainHelpers.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

TEST(OrvaneMainHelpers, ToCrLfAndCountCR)
{
    EXPECT_EQ(OrvaneMain::ToCrLf("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(OrvaneMain::ToCrLf("\n"), "\r\n");
    EXPECT_EQ(OrvaneMain::ToCrLf("a\rb"), "a\rb");
    EXPECT_EQ(OrvaneMain::ToCrLf("\n\n"), "\r\n\r\n");
    EXPECT_EQ(OrvaneMain::CountCR("a\r\nb\rc"), 2);
}

// Drawing items have no column of their own.
TEST(OrvaneMainHelpers, GetPropertyColumnKeySkipsDrawingItems)
{
    PropertyList list;
    for (const char* k : {"写真ファイル名", "参考図ファイル名001", "写真タイトル", "記録形式001", "付加情報予備001", "工種"})
        list.Add()->setKey(QString::fromUtf8(k));
    EXPECT_EQ(OrvaneMain::GetPropertyColumnKey(list, "写真ファイル名"), "PCol1");
    EXPECT_EQ(OrvaneMain::GetPropertyColumnKey(list, "写真タイトル"), "PCol2");
    EXPECT_EQ(OrvaneMain::GetPropertyColumnKey(list, "工種"), "PCol3");
    EXPECT_EQ(OrvaneMain::GetPropertyColumnKey(list, "参考図ファイル名001"), "");
    EXPECT_EQ(OrvaneMain::GetPropertyColumnKey(list, "missing"), "");
}

class AlbumDbPath : public ::testing::Test {
protected:
    testsupport::CleanState state;
};

TEST_F(AlbumDbPath, AccdbThenMdbReplacingTheExtensionOnly)
{
    // The album lies in a folder whose own name contains ".accdb".
    const QString folder = state.dir() + "/old.accdb";
    const QString album = folder + "/B.qma";
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(album), folder + "/B.Files/B.mdb");

    testsupport::writeFile(folder + "/B.Files/B.mdb", "x");
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(album), folder + "/B.Files/B.mdb");

    testsupport::writeFile(folder + "/B.Files/B.accdb", "x");
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(album), folder + "/B.Files/B.accdb");

    Glob().IsGeneralAlbum = true;
    testsupport::writeFile(folder + "/BI.Files/B.accdb", "x");
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(folder + "/B.qmb"), folder + "/BI.Files/B.accdb");
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(""), "");
}

// An album written on Windows: a stored path with "\" and a database whose name differs in case.
TEST_F(AlbumDbPath, FindsTheFileWhateverItsCase)
{
    testsupport::writeFile(state.dir() + "/B.Files/b.ACCDB", "x");
    QString stored = state.dir() + "\\B.qma";
    EXPECT_EQ(OrvaneMain::GetAlbumDbPath(stored), state.dir() + "/B.Files/b.ACCDB");
}

// Each column goes to the attribute named by the prefix and the last three characters of its row-6 text.
TEST(OrvaneMainHelpers, ReadDraftPropertiesCopiesOneGridRow)
{
    QStandardItemModel grid(6, 2);
    grid.setItem(5, 0, new QStandardItem("copy 001"));
    grid.setItem(5, 1, new QStandardItem("copy 002"));
    grid.setItem(1, 0, new QStandardItem("JPG"));
    grid.setItem(1, 1, new QStandardItem("PDF"));
    PropertyList list;
    list.Add()->setKey("記録形式001");
    list.Add()->setKey("記録形式002");
    EXPECT_TRUE(OrvaneMain::ReadDraftProperties(grid, list, "記録形式", 2));
    EXPECT_EQ(list.Item("記録形式001")->text(), "JPG");
    EXPECT_EQ(list.Item("記録形式002")->text(), "PDF");
    grid.item(5, 1)->setText("copy 003");
    EXPECT_FALSE(OrvaneMain::ReadDraftProperties(grid, list, "記録形式", 2));
}

TEST_F(AlbumDbPath, LoadDocTypeGivesTheDocumentType)
{
    ScriptedMessageSeam seam;
    const QString path = state.dir() + "/d.xml";
    testsupport::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\n<photodata/>");
    const XmlNode type = OrvaneMain::LoadDocType(path); // the DTD file is not looked for
    ASSERT_FALSE(type.isNull());
    EXPECT_EQ(type.name(), "photodata");
    testsupport::writeFile(path, "<photodata>");
    EXPECT_TRUE(OrvaneMain::LoadDocType(path).isNull());
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST(OrvaneMainHelpers, AutoScrollNearTheEdges)
{
    struct Case { int y, height, lines, pause; };
    for (const Case& c : {Case{0, 200, 0, 0}, Case{10, 200, -1, 5}, Case{100, 200, 0, 0}, Case{196, 200, 1, 2},
                          Case{200, 200, 0, 0}, Case{3, 4, 0, 0}}) {
        const auto step = OrvaneMain::AutoScrollDecision(c.y, c.height);
        EXPECT_EQ(step.lines, c.lines) << c.y << "/" << c.height;
        EXPECT_EQ(step.pauseMs, c.pause) << c.y << "/" << c.height;
    }
}

} // namespace
