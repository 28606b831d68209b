#include "attributes/CellGrid.h"
#include "platform/TextCodec.h"
#include "startmenu/ModeOrder.h"
#include "startmenu/StandardsCatalogue.h"
#include "startmenu/StartMenu.h"
#include "startmenu/frm_ModeOrder.h"

#include "StartMenuFixture.h"

#include <QFile>
#include <QPushButton>

namespace startmenu_ModeOrderTest {

using startmenu_test::StartMenuFixture;
using ModeOrder::Row;

class ModeOrderTest : public StartMenuFixture {
protected:
    QString statusFile() const { return data + "/Env/Ystatus.ini"; }
    QString envFolder() const { return prog + "/Env"; }
    QList<Row> rows(const QString& edition) const { return ModeOrder::LoadRows(statusFile(), envFolder(), edition); }
    QStringList names(const QList<Row>& rows) const
    {
        QStringList r;
        for (const Row& row : rows)
            r << row.file + ":" + row.flag;
        return r;
    }
};

TEST_F(ModeOrderTest, RowsFollowTheStatusFileThenTheUnnamedFiles)
{
    // A line whose environment file is gone gives no row; the following lines keep theirs. "Orvane1.env" is named
    // last and stays hidden; "OrvaneN.env" is not named and shows.
    QFile::remove(prog + "/Env/OrvaneA.env");
    env("OrvaneN.env", QStringLiteral("新 基準"), "工事");
    const QList<Row> customer = rows("11");
    EXPECT_EQ(names(customer), QStringList({"Orvane2.env:1", "OrvaneB.env:1", "OrvaneI.env:1", "OrvaneC.env:1",
                                            "Orvane1.env:0", "OrvaneN.env:1"}));
    EXPECT_EQ(customer[1].name, QStringLiteral("農水 H31"));
    // Edition "0" never lists the customer environment.
    EXPECT_FALSE(names(rows("0")).contains("OrvaneC.env:1"));
    // No status file: every file of the folder, shown.
    QFile::remove(statusFile());
    EXPECT_EQ(rows("0").size(), 5);
}

TEST_F(ModeOrderTest, MovesStopAtTheEnds)
{
    QList<Row> all = rows("0");
    const QList<Row> before = all;
    EXPECT_EQ(ModeOrder::MoveRow(all, 0, 0), -1);
    EXPECT_EQ(ModeOrder::MoveRow(all, int(all.size()) - 1, 1), -1);
    EXPECT_EQ(all, before);
    EXPECT_EQ(ModeOrder::MoveRow(all, 2, 0), 1);
    EXPECT_EQ(all[1], before[2]);
    EXPECT_EQ(all[2], before[1]);
}

TEST_F(ModeOrderTest, SaveWritesTheGridOrderKeepingEveryThirdField)
{
    // OrvaneC.env is not listed in edition "0": its line keeps its text and its place. An unnamed file is not
    // written.
    env("OrvaneN.env", QStringLiteral("新 基準"), "工事");
    QList<Row> all = rows("0");
    ASSERT_EQ(names(all), QStringList({"Orvane2.env:1", "OrvaneA.env:1", "OrvaneB.env:1", "OrvaneI.env:1",
                                       "Orvane1.env:0", "OrvaneN.env:1"}));
    ModeOrder::MoveRow(all, 4, 0); // Orvane1 above OrvaneI
    ModeOrder::MoveRow(all, 3, 0); // and above OrvaneB
    all[0].flag = "0";
    all[2].flag = "1";
    all[3].file = all[3].file.toLower(); // matched without regard to case; the line keeps its own spelling
    ASSERT_EQ(ModeOrder::Save(statusFile(), all), ModeOrder::SaveResult::Written);
    EXPECT_EQ(testsupport::readFile(statusFile()),
              platform::toCp932("Orvane2.env,0,0\r\nOrvaneA.env,1,0\r\nOrvane1.env,1,0\r\n"
                                "OrvaneB.env,1,2\r\nOrvaneC.env,1,4\r\nOrvaneI.env,1,4\r\n"));
    // The start menu follows the new order.
    EXPECT_EQ(SetYoryo(), QStringList({"OrvaneA.env,0", "Orvane1.env,0", "OrvaneB.env,2", "OrvaneC.env,4",
                                       "OrvaneI.env,4"}));
}

TEST_F(ModeOrderTest, WindowRefusesAllHiddenAndBackWritesNothing)
{
    const QByteArray original = testsupport::readFile(statusFile());
    frm_ModeOrder window(statusFile(), envFolder(), "0");
    CellGrid& grid = *window.spr_ModeOrder;
    ASSERT_EQ(grid.MaxRows(), 5);
    EXPECT_FALSE(grid.cells()->isWritable(1, 1));
    for (int row = 1; row <= grid.MaxRows(); ++row)
        grid.setText(2, row, "0");
    window.cmdSettei->click();
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("全ての項目を非表示には設定できません")}));
    EXPECT_EQ(testsupport::readFile(statusFile()), original);

    // "↓" on the first row moves it; "設定" writes it and says so; the window stays.
    seam.clear();
    grid.setText(2, 1, "1");
    grid.setActiveCell(2, 1);
    window.cmd_Down->click();
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_EQ(grid.text(3, 2), QStringLiteral("Orvane2.env"));
    window.cmdSettei->click();
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("設定しました")}));
    EXPECT_TRUE(testsupport::readFile(statusFile()).startsWith("OrvaneA.env,0,0\r\nOrvane2.env,1,0\r\n"));
    window.cmd_Back->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

} // namespace startmenu_ModeOrderTest
using namespace startmenu_ModeOrderTest;
