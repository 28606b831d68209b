// Small album helpers: the attribute column of a key, the drawing grid copied into attributes, and the database
// path of an album file.
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/Draft.h"
#include "album/PropertyList.h"

#include "TestSupport.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace album_HelpersTest {

// Drawing items have no column of their own.
TEST(AlbumHelpers, GetPropertyColumnKeySkipsDrawingItems)
{
    PropertyList list;
    for (const char* k : {"写真ファイル名", "参考図ファイル名001", "写真タイトル", "記録形式001", "付加情報予備001", "工種"})
        list.Add()->setKey(QString::fromUtf8(k));
    EXPECT_EQ(GetPropertyColumnKey(list, "写真ファイル名"), "PCol1");
    EXPECT_EQ(GetPropertyColumnKey(list, "写真タイトル"), "PCol2");
    EXPECT_EQ(GetPropertyColumnKey(list, "工種"), "PCol3");
    EXPECT_EQ(GetPropertyColumnKey(list, "参考図ファイル名001"), "");
    EXPECT_EQ(GetPropertyColumnKey(list, "missing"), "");
}

class AlbumDbPath : public ::testing::Test {
protected:
    testsupport::CleanState state;
};

// The one rule: "<name>.db" in the files folder of the album's kind; only the album's own extension is replaced.
TEST_F(AlbumDbPath, TheDatabaseIsNamedAfterTheAlbumInItsFilesFolder)
{
    // The album lies in a folder whose own name contains ".accdb".
    const QString folder = state.dir() + "/old.accdb";
    const QString album = folder + "/B.qma";
    EXPECT_EQ(GetAlbumDbPath(album, false), folder + "/B.Files/B.db");

    testsupport::writeFile(folder + "/B.Files/B.db", "x");
    EXPECT_EQ(GetAlbumDbPath(album, false), folder + "/B.Files/B.db");

    testsupport::writeFile(folder + "/BI.Files/B.db", "x");
    EXPECT_EQ(GetAlbumDbPath(folder + "/B.qmb", true), folder + "/BI.Files/B.db");
    EXPECT_EQ(GetAlbumDbPath("", false), "");
    EXPECT_EQ(GetAlbumDbPath("  ", true), "");
}

// An album written on Windows: a stored path with "\" and a database whose name differs in case.
TEST_F(AlbumDbPath, FindsTheFileWhateverItsCase)
{
    testsupport::writeFile(state.dir() + "/B.Files/b.DB", "x");
    QString stored = state.dir() + "\\B.qma";
    EXPECT_EQ(GetAlbumDbPath(stored, false), state.dir() + "/B.Files/b.DB");
}

// Each column goes to the attribute named by the prefix and the last three characters of its row-6 text.
TEST(AlbumHelpers, ReadDraftPropertiesCopiesOneGridRow)
{
    QStandardItemModel grid(6, 2);
    grid.setItem(5, 0, new QStandardItem("copy 001"));
    grid.setItem(5, 1, new QStandardItem("copy 002"));
    grid.setItem(1, 0, new QStandardItem("JPG"));
    grid.setItem(1, 1, new QStandardItem("PDF"));
    PropertyList list;
    list.Add()->setKey("記録形式001");
    list.Add()->setKey("記録形式002");
    EXPECT_TRUE(ReadDraftProperties(grid, list, "記録形式", 2));
    EXPECT_EQ(list.Item("記録形式001")->text(), "JPG");
    EXPECT_EQ(list.Item("記録形式002")->text(), "PDF");
    grid.item(5, 1)->setText("copy 003");
    EXPECT_FALSE(ReadDraftProperties(grid, list, "記録形式", 2));
}

} // namespace album_HelpersTest
using namespace album_HelpersTest;
