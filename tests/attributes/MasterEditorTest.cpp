// Master files and the master editor: the user master file byte for byte, stored enciphered and read back, the
// name rules, new folders, renames, drops from the browser and within the editor, "MasterRow.ini", and the CSV
// folder list's conversion.
#include "../album/FakeAlbumStore.h"

#include "attributes/FolderEdit.h"
#include "attributes/FolderEditRules.h"
#include "attributes/FolderNodeTree.h"
#include "attributes/MasterFolderFile.h"
#include "attributes/MasterFolderTree.h"
#include "common/MessageSeam.h"
#include "common/XmlDocument.h"
#include "platform/FileCipher.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include "FullMedium.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace attributes_MasterEditorTest {

// The folders of a tree as "path" lines, depth first.
QStringList paths(const FolderList& node)
{
    QStringList out;
    for (const FolderListPtr& child : node) {
        out << child->FullPath();
        out << paths(*child);
    }
    return out;
}

FolderListPtr folder(FolderList& container, FolderList* parent, const QString& name)
{
    FolderListPtr f = container.Add(parent);
    f->setKey(name);
    f->setFolderType(FolderType::User);
    return f;
}

class MasterEditorTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString masters;
    FolderEditRules editor;

    void SetUp() override
    {
        masters = state.dir() + QStringLiteral("/Masters/");
        QDir().mkpath(masters);
        editor.setFolderPath(masters);
    }
    // Builds A{B{C},D} as a new master in the editor.
    void buildABCD()
    {
        editor.SetFolderList();
        editor.setNameText(QStringLiteral("A"));
        ASSERT_EQ(editor.AddNewFolder(QString()), QStringLiteral("A"));
        const QString b = editor.AddNewFolder(QStringLiteral("A"));
        ASSERT_TRUE(editor.RenameFolder(b, QStringLiteral("B")));
        const QString c = editor.AddNewFolder(QStringLiteral("A\\B"));
        ASSERT_TRUE(editor.RenameFolder(c, QStringLiteral("C")));
        const QString d = editor.AddNewFolder(QStringLiteral("A"));
        ASSERT_TRUE(editor.RenameFolder(d, QStringLiteral("D")));
    }
};

TEST_F(MasterEditorTest, ASavedMasterIsSevenLinesEncipheredAndLoadsBackTheSameTree)
{
    buildABCD();
    EXPECT_EQ(MasterFolderFile::Text(*editor.top()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                             "<MasterUser Name=\"A\">\r\n"
                             "\t<f Name=\"B\">\r\n"
                             "\t\t<f Name=\"C\"/>\r\n"
                             "\t</f>\r\n"
                             "\t<f Name=\"D\"/>\r\n"
                             "</MasterUser>\r\n"));
    editor.SaveMaster();
    EXPECT_EQ(seam.texts(), QStringList{"マスタを追加しました。"});
    const QByteArray stored = testsupport::readFile(masters + QStringLiteral("A"));
    EXPECT_TRUE(platform::FileCipher::isEnciphered(stored)) << "stored enciphered";
    EXPECT_EQ(QDir(masters).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"A"})
        << "no plain copy anywhere";

    FolderEditRules again;
    again.setFolderPath(masters);
    again.SetFolderList();
    EXPECT_EQ(again.masterList(), QStringList{"A"});
    ASSERT_TRUE(again.LoadMaster(QStringLiteral("A")));
    EXPECT_EQ(paths(again.container()), (QStringList{"A", "A\\B", "A\\B\\C", "A\\D"}));
    EXPECT_EQ(again.top()->FolderType(), QStringLiteral("MasterUser"));
}

TEST_F(MasterEditorTest, AFailedSaveKeepsTheOldMasterAndIsReported)
{
    buildABCD();
    editor.SaveMaster();
    const QByteArray before = testsupport::readFile(masters + QStringLiteral("A"));
    editor.AddNewFolder(QStringLiteral("A"));
    seam.clear();
    seam.answer(MsgResult::Yes); // マスタを更新します
    // The disk is full: the new file cannot be completed.
    testsupport::withFileSizeLimit(64, [&] { editor.SaveMaster(); });
    ASSERT_EQ(seam.texts().size(), 2);
    EXPECT_TRUE(seam.texts().last().startsWith(QStringLiteral("マスタの登録に失敗しました。 ")));
    EXPECT_EQ(testsupport::readFile(masters + QStringLiteral("A")), before);
    EXPECT_TRUE(editor.unsaved());
}

// A save that fails before the master file is written (its folder cannot be made) is a failed update.
TEST_F(MasterEditorTest, ASaveThatFailsBeforeTheFileIsWrittenSaysTheUpdateFailed)
{
    testsupport::writeFile(state.dir() + QStringLiteral("/blocked"), "a file where the folder would be");
    editor.setFolderPath(state.dir() + QStringLiteral("/blocked/Masters/"));
    buildABCD();
    editor.SaveMaster();
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("マスタの更新に失敗しました。 ")))
        << seam.texts().first().toStdString();
    EXPECT_TRUE(editor.unsaved());
    EXPECT_TRUE(editor.masterList().isEmpty());
}

TEST_F(MasterEditorTest, ANameBeginningWithADigitIsRefusedAndTheSaveThenToo)
{
    buildABCD();
    editor.setNameText(QStringLiteral("1番"));
    EXPECT_EQ(seam.texts(), QStringList{"トップフォルダの先頭には英数字を指定してください。"});
    EXPECT_EQ(editor.top()->key(), QStringLiteral("A"));
    editor.SaveMaster();
    EXPECT_EQ(seam.texts().last(), QStringLiteral("登録するマスタ名は、階層のトップと同じ名前にしてください。"));
    EXPECT_FALSE(QFile::exists(masters + QStringLiteral("1番")));
}

TEST_F(MasterEditorTest, TypingAListedNameLoadsItAfterTheQuestion)
{
    buildABCD();
    editor.SaveMaster();
    editor.NewMaster();
    EXPECT_EQ(editor.top()->key(), QStringLiteral("新しいマスタ"));
    editor.AddNewFolder(QStringLiteral("新しいマスタ"));
    seam.clear();
    seam.answer(MsgResult::Yes);
    editor.setNameText(QStringLiteral("A"));
    EXPECT_EQ(seam.texts(), QStringList{"マスタの変更が無効になります。よろしいですか？"});
    EXPECT_EQ(paths(editor.container()), (QStringList{"A", "A\\B", "A\\B\\C", "A\\D"}));
    EXPECT_FALSE(editor.unsaved());
}

TEST_F(MasterEditorTest, NewFoldersAreNumbered)
{
    editor.SetFolderList();
    editor.NewMaster();
    EXPECT_EQ(editor.AddNewFolder(QStringLiteral("新しいマスタ")), QStringLiteral("新しいマスタ\\新しいフォルダ"));
    EXPECT_EQ(editor.AddNewFolder(QStringLiteral("新しいマスタ")), QStringLiteral("新しいマスタ\\新しいフォルダ(1)"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Each rename of a new master "新しいマスタ" {新しいフォルダ, 新しいフォルダ(1)}: the boxes it shows and what it gives.
// A folder keeping its own name is no rename (the tree's editor ends that way whenever the user leaves it alone).
TEST_F(MasterEditorTest, EachRenameShowsAtMostOneBox)
{
    const QString exists =
        "新しいフォルダの名前を変更できません。指定されたフォルダ名は既に存在します。別の名前を指定してください。";
    const QString empty = "新しいフォルダの名前を変更できません。指定されたフォルダ名が空白です。";
    const QString forbidden = "フォルダ名に次の文字は使えません。\r\\ / : , ; * ? \" < > |";
    const QString digit = "トップフォルダの先頭には英数字を指定してください。";
    const QString top = "新しいマスタ";
    const QString child = "新しいマスタ\\新しいフォルダ";
    struct Case {
        QString path;
        QString text;
        QString box;                   // "" for none
        int icon;
        std::optional<QString> result; // nullopt: refused
    } cases[] = {
        {child, "新しいフォルダ", "", 0, child},
        {top, "新しいマスタ", "", 0, top},
        {child, "新しいフォルダ(1)", exists, MB::Critical, std::nullopt},
        {child, "", empty, MB::Critical, std::nullopt},
        {child, " ", empty, MB::Critical, std::nullopt},
        {child, "a\\b", forbidden, MB::Exclamation, std::nullopt},
        {top, "1工事", digit, MB::Exclamation, std::nullopt},
        {child, "1工事", "", 0, "新しいマスタ\\1工事"},
        {top, "工事", "", 0, "工事"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " -> " + c.text.toStdString());
        seam.clear();
        FolderEditRules rules;
        rules.setFolderPath(masters);
        rules.SetFolderList();
        rules.NewMaster();
        rules.AddNewFolder(top);
        rules.AddNewFolder(top);
        const QStringList before = paths(rules.container());
        const bool unsavedBefore = rules.unsaved();

        EXPECT_EQ(rules.RenameFolder(c.path, c.text), c.result);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(seam.messages().isEmpty());
        } else {
            ASSERT_EQ(seam.messages().size(), 1);
            EXPECT_EQ(seam.messages().at(0).text, c.box);
            EXPECT_EQ(seam.messages().at(0).title, "フォルダ名の変更のエラー");
            EXPECT_EQ(seam.messages().at(0).style & MB::IconMask, c.icon);
        }
        if (!c.result || *c.result == c.path) {
            // Refused, or its own name kept: the tree and its flags as they were.
            EXPECT_EQ(paths(rules.container()), before);
            EXPECT_EQ(rules.unsaved(), unsavedBefore);
            EXPECT_EQ(rules.topPath(), top);
        } else {
            EXPECT_TRUE(rules.container().SearchFolder(*c.result));
            EXPECT_FALSE(rules.container().SearchFolder(c.path));
            EXPECT_TRUE(rules.unsaved());
        }
    }
}

namespace {

// The label editor open in the master editor's tree, if any.
QLineEdit* labelEditor(FolderEdit& window)
{
    if (!window.tree()->isEditing())
        return nullptr;
    for (QLineEdit* line : window.tree()->viewport()->findChildren<QLineEdit*>()) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

// Lets deferred work and focus events run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace attributes_MasterEditorTest
using namespace attributes_MasterEditorTest;

// Through the window: "新規作成" opens the new top's label; leaving it as it is, by Enter or by a focus change,
// shows nothing. A sibling's name shows its box once and opens the edit once more, and leaving that edit ends it.
TEST_F(MasterEditorTest, TheEditorsLabelEditShowsABoxOnceAndNeverLoops)
{
    FolderEdit window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setFolderPath(masters);
    window.SetFolderList();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* newFolder = window.findChild<QAction*>("EditFolderNew");
    ASSERT_NE(newFolder, nullptr);

    QTest::mouseClick(window.findChild<QPushButton*>("CmdClear"), Qt::LeftButton);
    settle();
    QLineEdit* line = labelEditor(window);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "新しいマスタ");
    QTest::keyClick(line, Qt::Key_Return);
    settle();
    window.MasterCombo()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_FALSE(window.tree()->isEditing());

    // The same by a focus change alone, on a new folder below the top.
    window.tree()->setFocus(Qt::MouseFocusReason);
    window.tree()->selectPath("新しいマスタ");
    newFolder->trigger();
    settle();
    line = labelEditor(window);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "新しいフォルダ");
    window.MasterCombo()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_FALSE(window.tree()->isEditing());

    // A second folder given the first one's name.
    window.tree()->setFocus(Qt::MouseFocusReason);
    window.tree()->selectPath("新しいマスタ");
    newFolder->trigger();
    settle();
    line = labelEditor(window);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "新しいフォルダ(1)");
    line->setText("新しいフォルダ");
    QTest::keyClick(line, Qt::Key_Return);
    settle();
    ASSERT_EQ(seam.texts(),
              QStringList{"新しいフォルダの名前を変更できません。指定されたフォルダ名は既に存在します。別の名前を指定して"
                          "ください。"});
    line = labelEditor(window);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "新しいフォルダ(1)");
    window.MasterCombo()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(window.tree()->isEditing());
    EXPECT_EQ(paths(window.rules().container()),
              (QStringList{"新しいマスタ", "新しいマスタ\\新しいフォルダ", "新しいマスタ\\新しいフォルダ(1)"}));
    seam.answer(MsgResult::Yes);
    window.close();
}

// Two editors on one masters folder, as two programs of the user: each makes a new master of one name and saves.
// The first adds it; the second is told that a master of that name was made elsewhere since and asked, naming it:
// No keeps the first's master whole (and the editor's work unsaved), Yes writes over it and says so. Then the first,
// which read only its own, saves again: asked the same, naming it.
TEST_F(MasterEditorTest, TwoEditorsNeverWriteOverEachOthersMasterUnasked)
{
    const QString conflict =
        QStringLiteral("マスタ「新しいマスタ」は、この画面で読み込んだ後にほかで登録または変更されています。上書きしますか？");
    std::unique_ptr<FolderEdit> windows[2];
    for (auto& window : windows) {
        window = std::make_unique<FolderEdit>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setFolderPath(masters);
        window->SetFolderList();
        window->show();
        QTest::mouseClick(window->findChild<QPushButton*>("CmdClear"), Qt::LeftButton);
        settle();
        if (QLineEdit* line = labelEditor(*window))
            QTest::keyClick(line, Qt::Key_Return);
        settle();
    }
    // The second program's master has one more folder.
    windows[1]->tree()->selectPath("新しいマスタ");
    windows[1]->findChild<QAction*>("EditFolderNew")->trigger();
    settle();
    if (QLineEdit* line = labelEditor(*windows[1]))
        QTest::keyClick(line, Qt::Key_Return);
    settle();
    ASSERT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
    const auto save = [&](int which, MsgResult answer = MsgResult::No) {
        seam.clear();
        seam.answer(answer);
        QTest::mouseClick(windows[which]->findChild<QPushButton*>("CmdUpdate"), Qt::LeftButton);
        settle();
    };
    const auto stored = [&] {
        FolderEditRules reader;
        reader.setFolderPath(masters);
        reader.LoadMaster(QStringLiteral("新しいマスタ"));
        return paths(reader.container());
    };

    save(0);
    EXPECT_EQ(seam.texts(), QStringList{"マスタを追加しました。"});
    const QByteArray first = testsupport::readFile(masters + QStringLiteral("新しいマスタ"));
    save(1); // answered No: the default
    EXPECT_EQ(seam.texts(), QStringList{conflict});
    EXPECT_EQ(testsupport::readFile(masters + QStringLiteral("新しいマスタ")), first);
    EXPECT_TRUE(windows[1]->rules().unsaved());
    save(1, MsgResult::Yes);
    EXPECT_EQ(seam.texts(), (QStringList{conflict, "マスタを更新しました。"}));
    EXPECT_EQ(stored(), (QStringList{"新しいマスタ", "新しいマスタ\\新しいフォルダ"}));
    EXPECT_FALSE(windows[1]->rules().unsaved());

    // The first saves again over a master it did not write last: asked, kept.
    windows[0]->tree()->selectPath("新しいマスタ");
    windows[0]->findChild<QAction*>("EditFolderNew")->trigger();
    settle();
    if (QLineEdit* line = labelEditor(*windows[0]))
        QTest::keyClick(line, Qt::Key_Return);
    settle();
    save(0);
    EXPECT_EQ(seam.texts(), QStringList{conflict});
    EXPECT_EQ(stored(), (QStringList{"新しいマスタ", "新しいマスタ\\新しいフォルダ"}));
    seam.clear();
    for (auto& window : windows) {
        seam.answer(MsgResult::Yes); // マスタの変更が無効になります
        window->close();
    }
}

TEST_F(MasterEditorTest, DropsWithinTheEditorNeverGoBelowThemselvesMoveOrCopy)
{
    buildABCD();
    EXPECT_FALSE(editor.acceptsEditorFolder(QStringLiteral("A\\B"), QStringLiteral("A\\B\\C"))) << "own sub-folder";
    EXPECT_FALSE(editor.acceptsEditorFolder(QStringLiteral("A\\B"), QStringLiteral("A\\B")));
    EXPECT_FALSE(editor.mayDrag(QStringLiteral("A"))) << "the top";
    // A sibling whose name begins like the dragged folder is not below it.
    const QString bb = editor.AddNewFolder(QStringLiteral("A"));
    ASSERT_TRUE(editor.RenameFolder(bb, QStringLiteral("BB")));
    EXPECT_TRUE(editor.acceptsEditorFolder(QStringLiteral("A\\B"), QStringLiteral("A\\BB")));

    EXPECT_EQ(editor.dropEditorFolder(QStringLiteral("A\\B"), QStringLiteral("A\\D"), false),
              QStringLiteral("A\\D\\B"));
    EXPECT_EQ(paths(editor.container()), (QStringList{"A", "A\\D", "A\\D\\B", "A\\D\\B\\C", "A\\BB"}));
    EXPECT_EQ(editor.dropEditorFolder(QStringLiteral("A\\D\\B"), QStringLiteral("A\\BB"), true),
              QStringLiteral("A\\BB\\B"));
    EXPECT_TRUE(editor.container().SearchFolder(QStringLiteral("A\\D\\B\\C"))) << "a copy leaves the source";
    EXPECT_TRUE(editor.container().SearchFolder(QStringLiteral("A\\BB\\B\\C")));
}

TEST_F(MasterEditorTest, ABrowserFolderDroppedInAndDeletedLeavesTheAlbumAlone)
{
    // The dragged folder is a folder of a tree with rows (as the album's is).
    FakeAlbumStore store;
    FolderList album(&store);
    FolderList* k = store.addFolderNode(album, QStringLiteral("工種"), FolderType::User, 2, nullptr, 2);
    store.addFolderNode(album, QStringLiteral("種別"), FolderType::User, 3, k, 1);
    store.log.clear();
    buildABCD();
    EXPECT_EQ(editor.dropBrowserFolder(*k, QStringLiteral("A\\D")), QStringLiteral("A\\D\\工種"));
    EXPECT_EQ(editor.dropBrowserFolder(*k, QStringLiteral("A\\D")), QString());
    EXPECT_EQ(seam.texts(), QStringList{"同名のフォルダが存在します。"});
    EXPECT_FALSE(editor.acceptsBrowserFolder(QString())) << "empty space only while the editor has no folder";
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(editor.RemoveFolder(QStringLiteral("A\\D\\工種")));
    EXPECT_EQ(paths(album), (QStringList{"工種", "工種\\種別"}));
    EXPECT_EQ(store.rows.folders.size(), 2);
    EXPECT_TRUE(store.log.isEmpty()) << store.log.join(' ').toStdString();
}

TEST_F(MasterEditorTest, MasterRowIniGetsANewMasterFirstAndLosesExactlyItsLines)
{
    platform::writeTextCp932(masters + QStringLiteral("MasterRow.ini"), QStringLiteral("Y;x\r\nXX\r\nX\r\n"));
    testsupport::writeFile(masters + QStringLiteral("Y"), "<MasterUser Name=\"Y\"/>");
    testsupport::writeFile(masters + QStringLiteral("XX"), "<Master Name=\"XX\"/>");
    editor.SetFolderList();
    EXPECT_EQ(editor.masterList(), (QStringList{"Y", "XX", "X"}));
    editor.setNameText(QStringLiteral("W"));
    editor.AddNewFolder(QString());
    editor.SaveMaster();
    EXPECT_EQ(platform::readLinesCp932(masters + QStringLiteral("MasterRow.ini")).first(), QStringLiteral("W"));
    EXPECT_EQ(editor.masterList().last(), QStringLiteral("W")) << "the editor's own list shows it at its end";

    // A system master cannot be deleted; the new one can, and only its lines go.
    ASSERT_TRUE(editor.LoadMaster(QStringLiteral("XX")));
    seam.clear();
    editor.DeleteMaster();
    EXPECT_EQ(seam.texts(), QStringList{"指定されたマスタはシステムの規定値ため削除できません。"});
    ASSERT_TRUE(editor.LoadMaster(QStringLiteral("W")));
    seam.answer(MsgResult::Yes);
    editor.DeleteMaster();
    EXPECT_FALSE(QFile::exists(masters + QStringLiteral("W")));
    EXPECT_EQ(platform::readLinesCp932(masters + QStringLiteral("MasterRow.ini")), (QStringList{"Y;x", "XX", "X"}));
}

TEST_F(MasterEditorTest, AMasterWhoseRootNameDiffersFromItsFileShowsNothing)
{
    testsupport::writeFile(masters + QStringLiteral("M"), "<Master Name=\"Other\"><f Name=\"a\"/></Master>");
    ASSERT_TRUE(editor.LoadMaster(QStringLiteral("M")));
    EXPECT_EQ(editor.top(), nullptr);
    EXPECT_TRUE(seam.texts().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// The CSV folder list

struct CsvCase {
    const char* name;
    const char* lines; // data lines after the header, separated by "|"
    const char* folders;
    const char* xmlBody; // the lines between the root's, separated by "|"
};

class CsvFolders : public ::testing::TestWithParam<CsvCase> {
protected:
    testsupport::CleanState state;
};

TEST_P(CsvFolders, BecomeAWellFormedMasterOfTheirLevels)
{
    const CsvCase& c = GetParam();
    const QString csv = state.dir() + QStringLiteral("/list.csv");
    const QString xml = state.dir() + QStringLiteral("/private/csvfolder.xml");
    QDir().mkpath(state.dir() + QStringLiteral("/private"));
    platform::writeTextCp932(csv,
                             QStringLiteral(" 事業区分,工事区分,工種,種別,細別 \r\n")
                                 + QString::fromUtf8(c.lines).replace(QLatin1Char('|'), QStringLiteral("\r\n")));
    ASSERT_TRUE(MasterFolderFile::IsCsvFolderFile(csv));
    ASSERT_TRUE(MasterFolderFile::Henkan(csv, xml));
    const QString text = platform::fromCp932(testsupport::readFile(xml));
    QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Master Name=\"CSVインポートデータ\">\r\n");
    for (const QString& line : QString::fromUtf8(c.xmlBody).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        expected += line + QStringLiteral("\r\n");
    expected += QStringLiteral("</Master>\r\n");
    EXPECT_EQ(text, expected) << c.name;
    FolderList container;
    const FolderListPtr top = MasterFolderFile::LoadPlain(container, xml);
    ASSERT_TRUE(top) << c.name << ": well-formed";
    EXPECT_EQ(top->FolderType(), QStringLiteral("Master"));
    EXPECT_EQ(paths(*top).join(QLatin1Char(' ')), QString::fromUtf8(c.folders)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFolders,
    ::testing::Values(
        CsvCase{
            "levels 1 2 3 2", "A,,,,|,B,,,|,,C,,|,D,,,",
            "CSVインポートデータ\\A CSVインポートデータ\\A\\B CSVインポートデータ\\A\\B\\C CSVインポートデータ\\A\\D",
            "\t<f Name=\"A\">|\t\t<f Name=\"B\">|\t\t\t<f Name=\"C\">|\t\t\t</f>|\t\t</f>|\t\t<f Name=\"D\">|\t\t</f>|"
            "\t</f>"},
        CsvCase{"a jump from 1 to 3 nests directly", "A,,,,|,,C,,|E,,,,",
                "CSVインポートデータ\\A CSVインポートデータ\\A\\C CSVインポートデータ\\E",
                "\t<f Name=\"A\">|\t\t\t<f Name=\"C\">|\t\t\t</f>|\t</f>|\t<f Name=\"E\">|\t</f>"},
        CsvCase{"nameless, forbidden and sixth-column lines", "A,,,,|,,,,|,x\\y,,,|,,,,,F|q&r,,,,",
                "CSVインポートデータ\\A CSVインポートデータ\\A\\F CSVインポートデータ\\q&r",
                "\t<f Name=\"A\">|\t\t\t\t\t\t<f Name=\"F\">|\t\t\t\t\t\t</f>|\t</f>|\t<f Name=\"q&amp;r\">|"
                "\t</f>"},
        CsvCase{"characters of the code page's extensions, markup and lone CR and LF ends",
                "①㈱髙,,,,\r,x'&y,,,\n,,～,,|,<b>,,,",
                "CSVインポートデータ\\①㈱髙 CSVインポートデータ\\①㈱髙\\x'&y CSVインポートデータ\\①㈱髙\\x'&y\\～",
                "\t<f Name=\"①㈱髙\">|\t\t<f Name=\"x'&amp;y\">|\t\t\t<f Name=\"～\">|\t\t\t</f>|\t\t</f>|"
                "\t</f>"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(MasterEditorTest, TheBrowserListsMasterRowIniAndShowsTheFirstMaster)
{
    platform::writeTextCp932(masters + QStringLiteral("MasterRow.ini"), QStringLiteral("N;x\r\nM\r\n"));
    testsupport::writeFile(masters + QStringLiteral("M"), "<Master Name=\"M\"><f Name=\"a\"/></Master>");
    testsupport::writeFile(masters + QStringLiteral("N"),
                           "<MasterUser Name=\"N\"><f Name=\"b\"><f Name=\"c\"/></f></MasterUser>");
    MasterFolderTree browser;
    browser.setFolderPath(masters);
    browser.ReSetMasterList();
    ASSERT_EQ(browser.MasterList()->count(), 2);
    EXPECT_EQ(browser.MasterList()->item(0)->text(), QStringLiteral("N"));
    EXPECT_EQ(browser.tree()->topLevelItemCount(), 1);
    ASSERT_TRUE(browser.getFolderList(QStringLiteral("N\\b\\c")));
    EXPECT_FALSE(browser.getFolderList(QStringLiteral("N\\x")));
}

// マスタ編集 as it opens shows every item of its toolbar, none behind the toolbar's overflow button.
TEST_F(MasterEditorTest, TheEditorShowsItsWholeToolbar)
{
    FolderEdit window(nullptr);
    window.setFolderPath(masters);
    window.show();
    QCoreApplication::processEvents();
    const auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("ocxToolbar"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->actions().size(), 4);
    for (QAction* action : toolbar->actions()) {
        const QWidget* button = toolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
        EXPECT_TRUE(toolbar->rect().contains(button->geometry())) << action->text().toStdString();
    }
}

TEST_F(MasterEditorTest, TheCsvFolderTreeShowsEachChosenListAndRefusesAnotherFormat)
{
    const QString first = state.dir() + QStringLiteral("/a.csv");
    const QString second = state.dir() + QStringLiteral("/b.csv");
    const QString other = state.dir() + QStringLiteral("/c.csv");
    platform::writeTextCp932(first, MasterFolderFile::kCsvHeader + QStringLiteral("\r\nA,,,,\r\n"));
    platform::writeTextCp932(second, MasterFolderFile::kCsvHeader + QStringLiteral("\r\nB,,,,\r\n,C,,,\r\n"));
    platform::writeTextCp932(other, QStringLiteral("x,y\r\n"));
    CSVFolderTree tree;
    seam.answerOpen({first});
    ASSERT_TRUE(tree.ImportCsvFile());
    EXPECT_TRUE(tree.getFolderList(QStringLiteral("CSVインポートデータ\\A")));
    EXPECT_FALSE(tree.CSVFolderPath.startsWith(state.dir())) << "a private temporary folder";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(tree.CSVFolderPath).absolutePath())) << "removed once read";
    seam.answerOpen({second});
    ASSERT_TRUE(tree.ImportCsvFile());
    EXPECT_FALSE(tree.getFolderList(QStringLiteral("CSVインポートデータ\\A")));
    EXPECT_TRUE(tree.getFolderList(QStringLiteral("CSVインポートデータ\\B\\C")));
    seam.answerOpen({other});
    EXPECT_FALSE(tree.ImportCsvFile());
    EXPECT_EQ(seam.texts(), QStringList{"CSVデータのフォーマットが違います"});
}

// A folder list of more folders than a master gives is refused with the masters' reason when the next folder line
// comes, through the command, and the tree shown before stays; one of exactly that many folders is shown whole. A
// line that makes no folder does not count.
TEST_F(MasterEditorTest, TheCsvFolderTreeRefusesMoreFoldersThanAMasterGives)
{
    const QString before = state.dir() + QStringLiteral("/before.csv");
    platform::writeTextCp932(before, MasterFolderFile::kCsvHeader + QStringLiteral("\r\n前,,,,\r\n"));
    const QString csv = state.dir() + QStringLiteral("/list.csv");
    for (const int folders : {MasterFolderFile::kLargestMasterFolders, MasterFolderFile::kLargestMasterFolders + 1}) {
        SCOPED_TRACE(folders);
        QByteArray text = platform::toCp932(MasterFolderFile::kCsvHeader) + "\r\n,,,,\r\n";
        for (int i = 0; i < folders; ++i)
            text += (i % 2 ? ",c" : "n") + QByteArray::number(i) + ",,,\r\n";
        testsupport::writeFile(csv, text);
        CSVFolderTree tree;
        seam.clear();
        seam.answerOpen({before});
        ASSERT_TRUE(tree.ImportCsvFile());
        seam.answerOpen({csv});
        const bool taken = folders <= MasterFolderFile::kLargestMasterFolders;
        EXPECT_EQ(tree.ImportCsvFile(), taken);
        EXPECT_EQ(tree.getFolderList(QStringLiteral("CSVインポートデータ\\前")) == nullptr, taken);
        const FolderList* top = tree.getFolderList(QStringLiteral("CSVインポートデータ"));
        ASSERT_TRUE(top);
        EXPECT_EQ(top->ChildsCount(), taken ? folders / 2 : 1);
        EXPECT_EQ(seam.texts(),
                  taken ? QStringList()
                        : QStringList{QStringLiteral("フォルダを読み込めませんでした。 ")
                                      + MasterFolderFile::TooManyFoldersText()});
    }
}

// The conversion written where the medium fills part-way (4 KB left, some 200 KB of master): the medium's refusal is
// the reason, and neither the master nor a part of it is left.
class CsvFoldersFullMedium : public ::testing::TestWithParam<testsupport::MediumKind> {
protected:
    testsupport::CleanState state;
};

TEST_P(CsvFoldersFullMedium, IsToldAndLeavesNothing)
{
    testsupport::FullMedium medium(GetParam(), state.dir(), 4096);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    QByteArray text = platform::toCp932(MasterFolderFile::kCsvHeader) + "\r\n";
    for (int i = 0; i < 10000; ++i)
        text += "n" + QByteArray::number(i) + ",,,,\r\n";
    const QString csv = state.dir() + QStringLiteral("/list.csv");
    testsupport::writeFile(csv, text);
    const QString xml = medium.folder() + QStringLiteral("/csvfolder.xml");
    bool converted = true;
    QString error;
    medium.run([&] { converted = MasterFolderFile::Henkan(csv, xml, &error); });
    EXPECT_FALSE(converted);
    EXPECT_EQ(error, platform::writeFailureText(xml, medium.error()));
    EXPECT_TRUE(medium.files().isEmpty()) << medium.files().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Media, CsvFoldersFullMedium, ::testing::ValuesIn(testsupport::kEveryMediumKind),
                         [](const auto& info) { return testsupport::nameOf(info.param); });

// Siblings are told apart by a set of the names taken below their parent: 5,000 of them all load in their order,
// a repeated name is left out with everything below it, and so is a name the parent held before.
TEST(MasterSiblings, ManySiblingsLoadOnceEach)
{
    constexpr int kSiblings = 5000;
    QString xml = QStringLiteral("<MasterUser Name=\"M\">");
    for (int i = 0; i < kSiblings; ++i)
        xml += QStringLiteral("<f Name=\"n%1\"/>").arg(i);
    xml += QStringLiteral("<f Name=\"n7\"><f Name=\"below\"/></f><f Name=\"old\"/><f Name=\"n4999\"/></MasterUser>");
    const XmlDocument doc = XmlDocument::parseText(xml);
    ASSERT_TRUE(doc);
    FolderList container;
    const FolderListPtr top = folder(container, nullptr, QStringLiteral("M"));
    folder(container, top.get(), QStringLiteral("old"));
    MasterFolderFile::AddFolders(container, doc.documentElement(), top.get(), FolderType::Master);
    ASSERT_EQ(top->ChildsCount(), kSiblings + 1);
    int i = -1;
    for (const FolderListPtr& child : *top) {
        EXPECT_EQ(child->key(), i < 0 ? QStringLiteral("old") : QStringLiteral("n%1").arg(i));
        EXPECT_EQ(child->ChildsCount(), 0) << child->key().toStdString();
        ++i;
    }
}

// The same through the CSV folder list: 5,000 first-level lines and their repeats become 5,000 folders.
TEST(MasterSiblings, ManyCsvLinesLoadOnceEach)
{
    testsupport::CleanState state;
    constexpr int kSiblings = 5000;
    QString text = MasterFolderFile::kCsvHeader + QStringLiteral("\r\n");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kSiblings; ++i)
            text += QStringLiteral("n%1,,,,\r\n,c%2,,,\r\n").arg(i).arg(round);
    }
    const QString csv = state.dir() + QStringLiteral("/list.csv");
    const QString xml = state.dir() + QStringLiteral("/list.xml");
    platform::writeTextCp932(csv, text);
    ASSERT_TRUE(MasterFolderFile::Henkan(csv, xml));
    FolderList container;
    const FolderListPtr top = MasterFolderFile::LoadPlain(container, xml);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->ChildsCount(), kSiblings);
    EXPECT_EQ((*top->begin())->key(), QStringLiteral("n0"));
    for (const FolderListPtr& child : *top) {
        ASSERT_EQ(child->ChildsCount(), 1) << child->key().toStdString();
        EXPECT_EQ((*child->begin())->key(), QStringLiteral("c0")); // the repeat's sub-folder goes with it
    }
}

TEST(CsvFolderFile, AnotherHeaderIsNotAFolderList)
{
    testsupport::CleanState state;
    const QString csv = state.dir() + QStringLiteral("/other.csv");
    platform::writeTextCp932(csv, QStringLiteral("事業区分,工事区分,工種,種別\r\nA,,,\r\n"));
    EXPECT_FALSE(MasterFolderFile::IsCsvFolderFile(csv));
}

// The header line of a folder list, with blanks around it, through the command: a file whose first line is the
// header is shown, any other is refused with the format message and leaves the tree as it was.
TEST_F(MasterEditorTest, TheFolderListHeaderIsTestedWithBlanksAroundIt)
{
    const struct {
        const char* line;
        bool ok;
    } cases[] = {
        {"事業区分,工事区分,工種,種別,細別", true},
        {"事業区分,工事区分,工種,種別,細別 ", true},
        {"  事業区分,工事区分,工種,種別,細別\t", true},
        {"事業区分,工事区分,工種,種別", false},
        {"事業区分,工事区分,工種,種別,細別,備考", false},
        {"事業区分, 工事区分,工種,種別,細別", false},
        {"", false},
    };
    const QString csv = state.dir() + QStringLiteral("/list.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MasterFolderFile::IsCsvFolderHeader(QString::fromUtf8(c.line)), c.ok);
        CSVFolderTree tree;
        // What an earlier list showed stays when the new one is refused.
        platform::writeTextCp932(csv, MasterFolderFile::kCsvHeader + QStringLiteral("\r\n前,,,,\r\n"));
        seam.answerOpen({csv});
        ASSERT_TRUE(tree.ImportCsvFile());
        platform::writeTextCp932(csv, QString::fromUtf8(c.line) + QStringLiteral("\r\nA,,,,\r\n"));
        seam.clear();
        seam.answerOpen({csv});
        EXPECT_EQ(tree.ImportCsvFile(), c.ok);
        EXPECT_EQ(tree.getFolderList(QStringLiteral("CSVインポートデータ\\A")) != nullptr, c.ok);
        EXPECT_EQ(tree.getFolderList(QStringLiteral("CSVインポートデータ\\前")) != nullptr, !c.ok);
        EXPECT_EQ(seam.texts(), c.ok ? QStringList() : QStringList{"CSVデータのフォーマットが違います"});
    }
}

} // namespace
