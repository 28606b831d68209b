// The index-data exchange without a window: the order of disabling, running and enabling, what the editor is
// handed, and the refusal of a works definition that is not a file of the installation.
#include "exchange/IndexDataExchange.h"
#include "album/Album.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "platform/OutsidePrograms.h"

#include "TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace exchange_IndexDataExchangeTest {

class IndexExchange : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    Album album;
    QStringList steps;
    IndexDataEditor editor;

    void SetUp() override
    {
        testsupport::writeFile(state.dir() + QStringLiteral("/prog/Yoryo/WORKS.xml"), "<Works/>");
        XmlDocument doc =
            XmlDocument::parseText(QStringLiteral("<Index><Item komoku=\"工事名称\" Value=\"橋梁\"/></Index>"));
        album.setIndexData(doc.documentElement());
        editor.dataFolder = state.dir() + QStringLiteral("/data");
        editor.programFolder = state.dir() + QStringLiteral("/prog");
        editor.worksDefinition = QStringLiteral("WORKS.xml");
        editor.majorVersion = 16;
        editor.disableWindows = [this] { steps << QStringLiteral("disable"); };
        editor.enableWindows = [this] { steps << QStringLiteral("enable"); };
    }
};

// The windows are disabled while the editor runs on the written file; what it leaves is read back.
TEST_F(IndexExchange, DisabledWhileTheEditorRunsOnTheWrittenFile)
{
    editor.run = [this](const platform::OutsideLaunch& launch) {
        steps << QStringLiteral("run");
        EXPECT_EQ(launch.program, platform::outsideProgramPath(platform::kGridEditor));
        EXPECT_EQ(launch.arguments,
                  (QStringList{QStringLiteral("/YKF=WORKS.xml"), QStringLiteral("/DATA=IndexData.xml"),
                               QStringLiteral("/orv=orvane"), QStringLiteral("/ver=16")}));
        EXPECT_EQ(launch.workingFolder, IndexDataExchangeFolder(editor.dataFolder));
        const XmlNode handed = LoadXML(IndexDataExchangePath(editor.dataFolder));
        EXPECT_EQ(GetKomokuValue(handed, QStringLiteral("工事名称")), QStringLiteral("橋梁"));
        SaveXML2(IndexDataExchangePath(editor.dataFolder),
                 XmlDocument::parseText(QStringLiteral("<Index><Item komoku=\"工事名称\" Value=\"高架橋\"/></Index>"))
                     .documentElement());
    };
    EXPECT_EQ(EditIndexData(album, editor), IndexDataEdit::ReadBack);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("disable"), QStringLiteral("run"), QStringLiteral("enable")}));
    EXPECT_EQ(GetKomokuValue(album.indexData(), QStringLiteral("工事名称")), QStringLiteral("高架橋"));
    EXPECT_TRUE(seam.texts().isEmpty());
}

// A works definition that is no file of the installation's "Yoryo" folder starts nothing and writes nothing.
TEST_F(IndexExchange, ForeignWorksDefinitionIsRefused)
{
    editor.run = [this](const platform::OutsideLaunch&) { steps << QStringLiteral("run"); };
    for (const char* name : {"../prog/Yoryo/WORKS.xml", "/etc/hosts", "MISSING.xml", ""}) {
        seam.clear();
        editor.worksDefinition = QString::fromUtf8(name);
        EXPECT_EQ(EditIndexData(album, editor), IndexDataEdit::Refused) << name;
        EXPECT_EQ(seam.texts().size(), 1) << name;
    }
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(IndexDataExchangePath(editor.dataFolder)));
}

// What the editor leaves is kept by the album and written back whole: index data of more elements than index data
// holds (many small ones, counted as the settings file's reader counts those it holds) is not read; the album keeps
// what it had, and the user is told why, the file named.
TEST_F(IndexExchange, IndexDataOfTooManyElementsIsNotReadBack)
{
    editor.run = [this](const platform::OutsideLaunch&) {
        testsupport::writeFile(IndexDataExchangePath(editor.dataFolder),
                               "<Index>" + QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes + 1) + "</Index>");
    };
    EXPECT_EQ(EditIndexData(album, editor), IndexDataEdit::Kept);
    EXPECT_EQ(GetKomokuValue(album.indexData(), QStringLiteral("工事名称")), QStringLiteral("橋梁"));
    ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seam.texts().at(0).contains(XmlTooManyNodesText(XmlDocument::kMostKeptNodes)));
    EXPECT_TRUE(seam.texts().at(0).contains(IndexDataExchangePath(editor.dataFolder)));
    EXPECT_EQ(seam.texts().at(1), QStringLiteral("管理情報を読み込めませんでした。編集前の管理情報をそのまま使います。"));
}

} // namespace exchange_IndexDataExchangeTest
using namespace exchange_IndexDataExchangeTest;
