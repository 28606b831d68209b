// Two programs of one user writing the same per-user file: the print-job list, the recent albums, the input history,
// the column widths, the window sizes' store "Form.ini", the user templates and the masters. Each row runs two
// processes of this test program, each making its own change through the program's code; one of them is stopped
// between its read and its write - after what it read at its start (its copy in memory), or inside its change,
// holding the file's lock with the file read - while the other makes its change, then goes on. Both changes are kept,
// whichever of the two is stopped; of two user templates added under one name, the first stays and the other program
// is told the name is taken; of two programs making one master, or changing one master or user template both read,
// in either order, the first's stands and the other is asked, naming it, before it writes over it.
#include "attributes/CellGrid.h"
#include "attributes/FolderEditRules.h"
#include "attributes/PropertyEditRules.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "common/ReInput.h"
#include "photolist/clsSprWidth.h"
#include "platform/FaultPoints.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"
#include "platform/OutsideFile.h"
#include "printing/Batchlist.h"
#include "startmenu/ModeOrder.h"
#include "startmenu/StandardsCatalogue.h"
#include "startmenu/RecentFiles.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mainwindow_PerUserFilesTest {

// What a child process of the table is told.
const char* const kChildFolder = "PICTORUM_TEST_USER_FILES";   // the user's folders, shared by both programs
const char* const kChildKind = "PICTORUM_TEST_USER_FILE_KIND"; // the row
const char* const kChildRole = "PICTORUM_TEST_USER_FILE_ROLE"; // "1" or "2": which program's change it makes
const char* const kChildStop = "PICTORUM_TEST_USER_FILE_STOP"; // "", "start" or "change": where it is stopped

const QString kTemplateFolder = QStringLiteral("/program/Template/");

// A shipped template the item editor starts a user template from.
QByteArray shippedTemplate(const QString& title)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneTemplate>\n"
                          "<AlbumPropertyList><Property Key=\"工事名\" Caption=\"工事名\"/></AlbumPropertyList>\n"
                          "<PhotoPropertyList><Property Key=\"%1\" Caption=\"%1\"/></PhotoPropertyList>\n"
                          "</OrvaneTemplate>\n")
        .arg(title)
        .toUtf8();
}

// The item editor open on the templates of `root`: the templates listed, the first chosen.
struct TemplateEditor {
    CellGridModel album;
    CellGridModel photo;
    PropertyEditRules rules{album, photo};
};

std::shared_ptr<TemplateEditor> openTemplateEditor(const QString& root)
{
    auto editor = std::make_shared<TemplateEditor>();
    editor->rules.setTemplateFolder(root + kTemplateFolder);
    editor->rules.Activate();
    return editor;
}

// The per-user folders of both programs in `root`, as a program's start sets them.
void useFolders(const QString& root)
{
    Glob().DataFolder = root + QStringLiteral("/data");
    platform::SettingsStore::setBaseFolder(root + QStringLiteral("/config"));
}

// One per-user file: what stands there before the programs start, what a program reads at its start, the change
// each of the two programs makes (`role` 1 or 2), and what must be there once both have made theirs.
struct Kind {
    const char* name;
    std::function<void(const QString& root)> before;
    // Returns the change, made later with what was read now.
    std::function<std::function<void(ScriptedMessageSeam&)>(const QString& root, int role)> start;
    std::function<void(const QString& root)> check;
    // How many per-user files a change changes (a master: its file, then the list of masters).
    int changes = 1;
};

QString roleName(int role)
{
    return role == 1 ? QStringLiteral("一") : QStringLiteral("二");
}

QStringList dataLines(const QString& name)
{
    return platform::readLinesCp932(Glob().DataFolder + QLatin1Char('/') + name);
}

// What a program of a row was told, for the check.
QString saidFile(const QString& root, int role)
{
    return root + QStringLiteral("/said-%1").arg(role);
}
void saySaid(const QString& root, int role, const ScriptedMessageSeam& seam)
{
    testsupport::writeFile(saidFile(root, role), seam.texts().join(QLatin1Char('|')).toUtf8());
}
QStringList said(const QString& root, int role)
{
    const QString text = QString::fromUtf8(testsupport::readFile(saidFile(root, role)));
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

// Of two programs writing over one file, the change of one stands (`stands`), and it was told `done`; the other was
// asked `conflict` (its last box) and wrote nothing. Or the second read the first's file, and both changes stand.
void checkOneStands(const QString& root, const std::function<bool(int role)>& stands, const QStringList& done,
                    const QString& conflict)
{
    if (stands(1) && stands(2)) {
        // The one stopped inside its change was let go before the other had read the file (a slow start): the other
        // read what it wrote and changed that, as one program after the other; neither was asked.
        for (const int role : {1, 2}) {
            const QStringList told = said(root, role);
            EXPECT_FALSE(told.contains(conflict)) << told.join(QLatin1Char('|')).toStdString();
            for (const QString& text : done)
                EXPECT_TRUE(told.contains(text)) << told.join(QLatin1Char('|')).toStdString();
        }
        return;
    }
    ASSERT_NE(stands(1), stands(2)) << "one program's change stands";
    const int kept = stands(1) ? 1 : 2;
    const int other = 3 - kept;
    const QStringList keptSaid = said(root, kept);
    const QStringList otherSaid = said(root, other);
    EXPECT_FALSE(keptSaid.isEmpty());
    EXPECT_FALSE(keptSaid.contains(conflict)) << keptSaid.join(QLatin1Char('|')).toStdString();
    for (const QString& text : done)
        EXPECT_TRUE(keptSaid.contains(text)) << keptSaid.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(otherSaid.isEmpty());
    EXPECT_EQ(otherSaid.last(), conflict) << otherSaid.join(QLatin1Char('|')).toStdString();
}

// The master "共通" of one program stands, told `done`; the other was asked before writing over it.
void checkOneMasterStands(const QString& root, const QString& done)
{
    FolderEditRules reader;
    reader.setFolderPath(Glob().DataFolder + QStringLiteral("/Masters/"));
    reader.SetFolderList();
    ASSERT_TRUE(reader.LoadMaster(QStringLiteral("共通")));
    checkOneStands(root,
                   [&reader](int role) {
                       return bool(reader.container().SearchFolder(QStringLiteral("共通\\") + roleName(role)
                                                                   + QStringLiteral("の棚")));
                   },
                   {done},
                   QStringLiteral("マスタ「共通」は、この画面で読み込んだ後にほかで登録または変更されています。"
                                  "上書きしますか？"));
}

// A program's answers: yes to the question before an update of what it read, the default to every other.
class UpdatingSeam : public ScriptedMessageSeam {
public:
    MsgResult message(const MessageRequest& request) override
    {
        const MsgResult answer = ScriptedMessageSeam::message(request);
        return request.text.endsWith(QStringLiteral("を更新します。よろしいですか？")) ? MsgResult::Yes : answer;
    }
};

Batchlist* jobList()
{
    static Batchlist list;
    list.setBatchFolder(Glob().DataFolder + QStringLiteral("/Batch/"));
    list.setBatchFileName(QStringLiteral("BatchList.xml"));
    return &list;
}

const QList<Kind>& kinds()
{
    static const QList<Kind> all = {
        {"print_job_list",
         [](const QString&) {
             Batchlist earlier;
             earlier.setBatchFolder(Glob().DataFolder + QStringLiteral("/Batch/"));
             earlier.setBatchFileName(QStringLiteral("BatchList.xml"));
             QDir().mkpath(earlier.BatchFolder());
             const QString file = earlier.ReserveJobFile();
             testsupport::writeFile(earlier.BatchFolder() + file, "前からの印刷");
             ASSERT_TRUE(earlier.Register(QStringLiteral("前からの写真帳"), file));
         },
         [](const QString&, int role) {
             // The list the main window loads when it prepares itself.
             Batchlist* list = jobList();
             list->Load();
             return std::function<void(ScriptedMessageSeam&)>([list, role](ScriptedMessageSeam&) {
                 // A registration as the print dialog makes it: the job file made and written, then the job added
                 // to the list.
                 JobRegistration registration(*list);
                 ASSERT_FALSE(registration.filePath().isEmpty()) << registration.failure().toStdString();
                 testsupport::writeFile(registration.filePath(), roleName(role).toUtf8() + "の印刷");
                 QString why;
                 ASSERT_TRUE(registration.registerAs(roleName(role) + QStringLiteral("の写真帳"), &why))
                     << why.toStdString();
             });
         },
         [](const QString&) {
             Batchlist list;
             list.setBatchFolder(Glob().DataFolder + QStringLiteral("/Batch/"));
             list.setBatchFileName(QStringLiteral("BatchList.xml"));
             ASSERT_TRUE(list.Load());
             // And another registration's sweep takes none of their files.
             list.RemoveDeadJobFiles();
             QStringList jobs;
             for (const BatchPtr& job : list.items())
                 jobs << job->BatchName() + QLatin1Char('=')
                         + QString::fromUtf8(testsupport::readFile(job->BatchFullPath()));
             jobs.sort();
             EXPECT_EQ(jobs,
                       (QStringList{QStringLiteral("一の写真帳=一の印刷"), QStringLiteral("二の写真帳=二の印刷"),
                                    QStringLiteral("前からの写真帳=前からの印刷")}));
         }},
        {"recent_albums",
         [](const QString&) {
             testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/usedfile.ini"),
                                     "/albums/a.qma\t2024/01/01\r\n/albums/b.qma\t2024/01/02\r\n");
         },
         [](const QString&, int role) {
             // The start menu's list.
             GetUsedFileInfo();
             return std::function<void(ScriptedMessageSeam&)>(
                 [role](ScriptedMessageSeam&) { SetUsedFileInfo(QStringLiteral("/albums/%1.qma").arg(role)); });
         },
         [](const QString&) {
             QStringList albums;
             for (const QString& line : dataLines(QStringLiteral("usedfile.ini")))
                 albums << line.section(QLatin1Char('\t'), 0, 0);
             albums.sort();
             EXPECT_EQ(albums,
                       (QStringList{QStringLiteral("/albums/1.qma"), QStringLiteral("/albums/2.qma"),
                                    QStringLiteral("/albums/a.qma"), QStringLiteral("/albums/b.qma")}));
         }},
        {"input_history",
         [](const QString&) {
             testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/usedData.dat"),
                                     QStringLiteral("前からの記録\r\n"));
         },
         [](const QString&, int role) {
             LoadReInput();
             return std::function<void(ScriptedMessageSeam&)>([role](ScriptedMessageSeam&) {
                 // A text committed in a cell, then the main window's close.
                 Glob().InputHistory->Record(roleName(role) + QStringLiteral("の記録"));
                 ASSERT_TRUE(SaveReInput());
             });
         },
         [](const QString&) {
             QStringList texts = dataLines(QStringLiteral("usedData.dat"));
             texts.sort();
             EXPECT_EQ(
                 texts,
                 (QStringList{QStringLiteral("一の記録"), QStringLiteral("二の記録"), QStringLiteral("前からの記録")}));
         }},
        {"column_widths",
         [](const QString&) {
             testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/CSprWth.ini"),
                                     QStringLiteral("工種\t10\r\n種別\t10\r\n細別\t10\r\n別の列\t12\r\n"));
         },
         [](const QString&, int role) {
             // The photo list's grid as the pane builds it, the widths loaded and shown.
             auto grid = std::make_shared<CellGrid>();
             const QStringList headers = {QStringLiteral("  "), QStringLiteral("工種"), QStringLiteral("種別"),
                                          QStringLiteral("細別")};
             grid->setMaxCols(int(headers.size()));
             grid->setMaxRows(1);
             for (int c = 1; c <= headers.size(); ++c)
                 grid->setText(c, 0, headers[c - 1]);
             clsSprWidth widths;
             EXPECT_EQ(widths.LoadWidth(*grid, SprWidthFilePath()), 0);
             const QHash<QString, QString> shown = clsSprWidth::Widths(*grid);
             return std::function<void(ScriptedMessageSeam&)>([grid, shown, role](ScriptedMessageSeam&) {
                 // The user widens one column; the pane saves the widths when it goes.
                 grid->setColWidth(role + 1, role == 1 ? 30 : 40);
                 clsSprWidth widths;
                 EXPECT_EQ(widths.SaveWidth(*grid, SprWidthFilePath(), shown), 0) << widths.ErrDesc().toStdString();
             });
         },
         [](const QString&) {
             EXPECT_EQ(dataLines(QStringLiteral("CSprWth.ini")),
                       (QStringList{QStringLiteral("工種\t30"), QStringLiteral("種別\t40"), QStringLiteral("細別\t10"),
                                    QStringLiteral("別の列\t12")}));
         }},
        {"form_ini",
         [](const QString&) {
             ASSERT_TRUE(platform::SettingsStore(QStringLiteral("orv16\\Form"))
                             .write(QStringLiteral("前"), QStringLiteral("Width"), QStringLiteral("100")));
         },
         [](const QString&, int role) {
             return std::function<void(ScriptedMessageSeam&)>([role](ScriptedMessageSeam&) {
                 // A window's size as it is unloaded, in one change.
                 platform::SettingsStore store(QStringLiteral("orv16\\Form"));
                 ASSERT_TRUE(store.write({{roleName(role), QStringLiteral("Height"), QString::number(role * 10)},
                                          {roleName(role), QStringLiteral("Width"), QString::number(role * 20)}}));
             });
         },
         [](const QString&) {
             const platform::SettingsStore store(QStringLiteral("orv16\\Form"));
             EXPECT_EQ(store.read(QStringLiteral("前"), QStringLiteral("Width")), QStringLiteral("100"));
             for (int role : {1, 2}) {
                 EXPECT_EQ(store.read(roleName(role), QStringLiteral("Height")), QString::number(role * 10));
                 EXPECT_EQ(store.read(roleName(role), QStringLiteral("Width")), QString::number(role * 20));
             }
         }},
        {"user_templates",
         [](const QString& root) {
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("DefaultTemplate"),
                                    shippedTemplate(QStringLiteral("写真")));
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("標準"),
                                    shippedTemplate(QStringLiteral("写真")));
         },
         [](const QString& root, int role) {
             const auto editor = openTemplateEditor(root);
             return std::function<void(ScriptedMessageSeam&)>([editor, role](ScriptedMessageSeam& seam) {
                 editor->rules.setNameText(roleName(role) + QStringLiteral("の項目"));
                 editor->rules.cmdAdd();
                 EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
             });
         },
         [](const QString& root) {
             EXPECT_EQ(openTemplateEditor(root)->rules.templateList(),
                       (QStringList{QStringLiteral("標準"), QStringLiteral("一の項目"), QStringLiteral("二の項目")}));
         }},
        {"user_templates_one_name",
         [](const QString& root) {
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("DefaultTemplate"),
                                    shippedTemplate(QStringLiteral("写真")));
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("一"),
                                    shippedTemplate(QStringLiteral("一の写真")));
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("二"),
                                    shippedTemplate(QStringLiteral("二の写真")));
         },
         [](const QString& root, int role) {
             // Each program's editor on a template of its own, both adding a user template of one name.
             const auto editor = openTemplateEditor(root);
             editor->rules.chooseEntry(int(editor->rules.templateList().indexOf(roleName(role))));
             return std::function<void(ScriptedMessageSeam&)>([editor, root, role](ScriptedMessageSeam& seam) {
                 editor->rules.setNameText(QStringLiteral("同じ名前"));
                 editor->rules.cmdAdd();
                 testsupport::writeFile(root + QStringLiteral("/said-%1").arg(role),
                                        seam.texts().join(QLatin1Char('|')).toUtf8());
             });
         },
         [](const QString& root) {
             // One of the two added it; the other was told the name is taken, and wrote nothing over it.
             const QString said1 = QString::fromUtf8(testsupport::readFile(root + QStringLiteral("/said-1")));
             const QString said2 = QString::fromUtf8(testsupport::readFile(root + QStringLiteral("/said-2")));
             const QString taken =
                 QStringLiteral("指定されたテンプレート名は既に存在します。別の名前を指定してください。");
             ASSERT_TRUE((said1.isEmpty() && said2 == taken) || (said2.isEmpty() && said1 == taken))
                 << said1.toStdString() << " / " << said2.toStdString();
             const QString added = said1.isEmpty() ? QStringLiteral("一の写真") : QStringLiteral("二の写真");
             const QString text = platform::fromCp932(
                 testsupport::readFile(Glob().DataFolder + QStringLiteral("/Templates/Template/同じ名前")));
             EXPECT_TRUE(text.contains(added)) << text.toStdString();
         }},
        {"masters",
         [](const QString&) {
             testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/Masters/MasterRow.ini"),
                                     QStringLiteral("前からのマスタ\r\n"));
         },
         [](const QString&, int role) {
             // The master editor opened on the user's masters.
             auto editor = std::make_shared<FolderEditRules>();
             editor->setFolderPath(Glob().DataFolder + QStringLiteral("/Masters/"));
             editor->SetFolderList();
             return std::function<void(ScriptedMessageSeam&)>([editor, role](ScriptedMessageSeam& seam) {
                 const QString name = roleName(role) + QStringLiteral("のマスタ");
                 editor->setNameText(name);
                 ASSERT_EQ(editor->AddNewFolder(QString()), name);
                 editor->SaveMaster();
                 EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("マスタを追加しました。")});
             });
         },
         [](const QString&) {
             QStringList names = dataLines(QStringLiteral("Masters/MasterRow.ini"));
             names.sort();
             EXPECT_EQ(names,
                       (QStringList{QStringLiteral("一のマスタ"), QStringLiteral("二のマスタ"),
                                    QStringLiteral("前からのマスタ")}));
             for (int role : {1, 2})
                 EXPECT_TRUE(QFileInfo(Glob().DataFolder + QStringLiteral("/Masters/") + roleName(role)
                                       + QStringLiteral("のマスタ"))
                                 .isFile());
         },
         2},
        // Both programs make a new master of one name: the first adds it; the other is told that a master of that
        // name was made elsewhere and asked, and keeping it (the question's default) writes nothing over it.
        {"masters_one_name",
         [](const QString&) {},
         [](const QString& root, int role) {
             auto editor = std::make_shared<FolderEditRules>();
             editor->setFolderPath(Glob().DataFolder + QStringLiteral("/Masters/"));
             editor->SetFolderList();
             editor->NewMaster();
             return std::function<void(ScriptedMessageSeam&)>([editor, root, role](ScriptedMessageSeam& seam) {
                 editor->setNameText(QStringLiteral("共通"));
                 ASSERT_EQ(editor->top()->key(), QStringLiteral("共通"));
                 const QString folder = editor->AddNewFolder(QStringLiteral("共通"));
                 ASSERT_TRUE(editor->RenameFolder(folder, roleName(role) + QStringLiteral("の棚")));
                 editor->SaveMaster();
                 saySaid(root, role, seam);
             });
         },
         [](const QString& root) { checkOneMasterStands(root, QStringLiteral("マスタを追加しました。")); }},
        // Both programs add a folder to the master both read: the first's update stands; the other is told the
        // master changed since it read it and asked, and keeping it writes nothing over it.
        {"masters_one_master",
         [](const QString&) {
             testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/Masters/共通"),
                                     QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                                    "<MasterUser Name=\"共通\">\r\n\t<f Name=\"前から\"/>\r\n"
                                                    "</MasterUser>\r\n"));
         },
         [](const QString& root, int role) {
             auto editor = std::make_shared<FolderEditRules>();
             editor->setFolderPath(Glob().DataFolder + QStringLiteral("/Masters/"));
             editor->SetFolderList();
             EXPECT_TRUE(editor->LoadMaster(QStringLiteral("共通")));
             return std::function<void(ScriptedMessageSeam&)>([editor, root, role](ScriptedMessageSeam& seam) {
                 const QString folder = editor->AddNewFolder(QStringLiteral("共通"));
                 ASSERT_TRUE(editor->RenameFolder(folder, roleName(role) + QStringLiteral("の棚")));
                 editor->SaveMaster();
                 saySaid(root, role, seam);
             });
         },
         [](const QString& root) { checkOneMasterStands(root, QStringLiteral("マスタを更新しました。")); }},
        // Both programs update the user template both read: the same.
        {"user_templates_one_template",
         [](const QString& root) {
             testsupport::writeFile(root + kTemplateFolder + QStringLiteral("DefaultTemplate"),
                                    shippedTemplate(QStringLiteral("写真")));
             ScriptedMessageSeam quiet;
             const auto editor = openTemplateEditor(root);
             editor->rules.setNameText(QStringLiteral("共通"));
             editor->rules.cmdAdd();
             ASSERT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join(QLatin1Char('|')).toStdString();
         },
         [](const QString& root, int role) {
             const auto editor = openTemplateEditor(root);
             editor->rules.chooseEntry(int(editor->rules.templateList().indexOf(QStringLiteral("共通"))));
             return std::function<void(ScriptedMessageSeam&)>([editor, root, role](ScriptedMessageSeam& seam) {
                 // Each its own cell of the first item (its description, its sample).
                 editor->photo.setText(role == 1 ? 2 : 13, 1, roleName(role) + QStringLiteral("の説明"));
                 editor->rules.gridChanged(true, 1);
                 editor->rules.cmdUpdate();
                 saySaid(root, role, seam);
             });
         },
         [](const QString& root) {
             const QString text = platform::fromCp932(
                 testsupport::readFile(Glob().DataFolder + QStringLiteral("/Templates/Template/共通")));
             checkOneStands(root, [&text](int role) { return text.contains(roleName(role) + QStringLiteral("の説明")); },
                            {QStringLiteral("共通を更新します。よろしいですか？")},
                            QStringLiteral("テンプレート「共通」は、この画面で読み込んだ後にほかで変更されています。"
                                           "上書きしますか？"));
         }},
    };
    return all;
}

const Kind* kindNamed(const QString& name)
{
    for (const Kind& k : kinds())
        if (QLatin1String(k.name) == name)
            return &k;
    return nullptr;
}

QString pausedFile(const QString& root, int role)
{
    return root + QStringLiteral("/stopped-%1").arg(role);
}
QString goFile(const QString& root, int role)
{
    return root + QStringLiteral("/go-%1").arg(role);
}

// Stops this process until the test lets it go on.
void stopHere(const QString& root, int role)
{
    testsupport::writeFile(pausedFile(root, role), "stopped");
    ASSERT_TRUE(testsupport::waitForFile(goFile(root, role), 60000));
}

// The program of one side of a row: it reads what it reads at its start, may be stopped, and makes its change.
TEST(PerUserFilesChild, MakesItsChange)
{
    const QString root = qEnvironmentVariable(kChildFolder);
    if (root.isEmpty())
        GTEST_SKIP() << "run by the table of two programs only";
    const Kind* kind = kindNamed(qEnvironmentVariable(kChildKind));
    ASSERT_NE(kind, nullptr);
    const int role = qEnvironmentVariableIntValue(kChildRole);
    const QString stop = qEnvironmentVariable(kChildStop);
    testsupport::CleanState state;
    UpdatingSeam seam;
    useFolders(root);
    const auto change = kind->start(root, role);
    if (stop == QLatin1String("start"))
        stopHere(root, role);
    if (stop == QLatin1String("change")) {
        // Stopped in its last change of a per-user file, holding that file's lock with the file read.
        auto reached = std::make_shared<int>(0);
        setFaultPointHook([&, reached](const char* point) {
            if (QLatin1String(point) == QLatin1String(platform::kUserFileReadPoint) && ++*reached == kind->changes)
                stopHere(root, role);
        });
    }
    change(seam);
    setFaultPointHook({});
}

struct Row {
    const char* kind;
    const char* stop; // where the stopped program stops
    int stopped;      // which program is stopped
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.kind << ", program " << row.stopped << " stopped at its " << row.stop;
}

class PerUserFiles : public ::testing::TestWithParam<Row> {};

QProcess* startProgram(const QString& root, const Row& row, int role, QObject* owner)
{
    auto* child = new QProcess(owner);
    QProcessEnvironment env = testsupport::childEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), root);
    env.insert(QString::fromLatin1(kChildKind), QString::fromLatin1(row.kind));
    env.insert(QString::fromLatin1(kChildRole), QString::number(role));
    env.insert(QString::fromLatin1(kChildStop), role == row.stopped ? QString::fromLatin1(row.stop) : QString());
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PerUserFilesChild.MakesItsChange")});
    return child;
}

void expectPassed(QProcess* child, const char* which)
{
    if (child->property("checked").toBool())
        return;
    child->setProperty("checked", true);
    ASSERT_TRUE(child->state() == QProcess::NotRunning || child->waitForFinished(60000)) << which;
    const QString output = QString::fromUtf8(child->readAll());
    EXPECT_EQ(child->exitCode(), 0) << which << ": " << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << which << ": " << output.toStdString();
}

TEST_P(PerUserFiles, BothProgramsChangesAreKept)
{
    const Row row = GetParam();
    const Kind* kind = kindNamed(QString::fromLatin1(row.kind));
    ASSERT_NE(kind, nullptr);
    testsupport::CleanState state;
    const QString root = state.dir() + QStringLiteral("/user");
    useFolders(root);
    kind->before(root);

    QObject owner;
    const int other = row.stopped == 1 ? 2 : 1;
    QProcess* stopped = startProgram(root, row, row.stopped, &owner);
    ASSERT_TRUE(testsupport::waitForFile(pausedFile(root, row.stopped), 60000))
        << QString::fromUtf8(stopped->readAll()).toStdString();
    QProcess* going = startProgram(root, row, other, &owner);
    // Stopped after its start, the first program lets the other make its whole change. Stopped inside its change, it
    // holds the file's lock: the other waits for it (a moment is given for it to reach the lock).
    if (QByteArray(row.stop) == "start")
        expectPassed(going, "the other program");
    else
        going->waitForFinished(500);
    testsupport::writeFile(goFile(root, row.stopped), "go");
    expectPassed(stopped, "the stopped program");
    expectPassed(going, "the other program");
    kind->check(root);
}

INSTANTIATE_TEST_SUITE_P(Table, PerUserFiles, ::testing::ValuesIn([] {
                             std::vector<Row> rows;
                             for (const Kind& k : kinds())
                                 for (const char* stop : {"start", "change"})
                                     for (int stopped : {1, 2})
                                         rows.push_back({k.name, stop, stopped});
                             return rows;
                         }()),
                         [](const auto& info) {
                             return std::string(info.param.kind) + "_stopped_" + std::to_string(info.param.stopped)
                                 + "_at_" + info.param.stop;
                         });

// The lock a change of a per-user file takes beside it ("<file>.lock") is no entry of the file's folder: the item
// editor lists no user template and the master editor (its folder without "MasterRow.ini") no master by its name,
// whether another program holds it now (adding a template or a master of that name) or a program killed while it
// held it left it there. A template the user named "….lock" is listed still.
TEST(PerUserFileFolders, ALockBesideAFileIsNoEntryOfItsFolder)
{
    testsupport::CleanState state;
    const QString root = state.dir() + QStringLiteral("/user");
    useFolders(root);
    testsupport::writeFile(root + kTemplateFolder + QStringLiteral("DefaultTemplate"), shippedTemplate(QStringLiteral("写真")));
    testsupport::writeFile(root + kTemplateFolder + QStringLiteral("標準"), shippedTemplate(QStringLiteral("写真")));
    const QString templates = Glob().DataFolder + QStringLiteral("/Templates/Template/");
    testsupport::writeFile(templates + QStringLiteral("自分の項目"), shippedTemplate(QStringLiteral("自分の写真")));
    // A template the user named so stays one.
    testsupport::writeFile(templates + QStringLiteral("控え.lock"), shippedTemplate(QStringLiteral("控えの写真")));
    const QString masters = Glob().DataFolder + QStringLiteral("/Masters/");
    testsupport::writeFile(masters + QStringLiteral("自分のマスタ"), "マスタ");

    struct Row {
        const char* name;
        std::function<std::shared_ptr<void>(const QString& file)> lockBeside;
    };
    const Row rows[] = {
        {"held by another program's change",
         [](const QString& file) {
             auto lock = std::make_shared<platform::UserFileLock>(file);
             EXPECT_TRUE(lock->take());
             return std::shared_ptr<void>(lock);
         }},
        {"left by a program killed in its change",
         [](const QString& file) {
             testsupport::writeFile(file + QStringLiteral(".lock"), "999999\norvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
             return std::shared_ptr<void>();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto templateLock = row.lockBeside(templates + QStringLiteral("二の項目"));
        const auto masterLock = row.lockBeside(masters + QStringLiteral("二のマスタ"));

        EXPECT_EQ(openTemplateEditor(root)->rules.templateList(),
                  (QStringList{QStringLiteral("標準"), QStringLiteral("控え.lock"), QStringLiteral("自分の項目")}));

        FolderEditRules editor;
        editor.setFolderPath(masters);
        editor.SetFolderList();
        EXPECT_EQ(editor.masterList(), QStringList{QStringLiteral("自分のマスタ")});
        QFile::remove(templates + QStringLiteral("二の項目.lock"));
        QFile::remove(masters + QStringLiteral("二のマスタ.lock"));
    }
}

// A per-user file that is there but cannot be read (far too large, made sparse) is named with its reason by each of
// its readers: the input history and the product settings at the start, the recent albums, the column widths, the
// window sizes' store, the standards' status at the start and in its window.
TEST(PerUserFileReaders, AFileThatCannotBeReadIsNamed)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    useFolders(state.dir() + QStringLiteral("/user"));
    QDir().mkpath(Glob().DataFolder + QStringLiteral("/Env"));
    struct Case {
        const char* what;
        QString file;
        qint64 limit; // the largest file the reader takes
        // Reads it; what the reader said (its message, or the text it gives its caller).
        std::function<QString()> read;
    };
    const auto lastBox = [&seam] { return seam.texts().isEmpty() ? QString() : seam.texts().last(); };
    const Case cases[] = {
        {"input history", ReInputFilePath(), platform::kMaxOutsideFileBytes,
         [&] {
             LoadReInput();
             return lastBox();
         }},
        {"product settings", OrvaneIniPath(), platform::kMaxOutsideFileBytes,
         [&] {
             LoadIniSettings();
             return lastBox();
         }},
        {"recent albums", UsedFilePath(), platform::kMaxOutsideFileBytes,
         [&] {
             GetUsedFileInfo();
             return lastBox();
         }},
        {"column widths", SprWidthFilePath(), platform::kMaxOutsideFileBytes,
         [] {
             CellGrid grid;
             grid.setMaxCols(2);
             clsSprWidth widths;
             EXPECT_EQ(widths.LoadWidth(grid, SprWidthFilePath()), clsSprWidth::kErrFileAccess);
             return widths.ErrDesc();
         }},
        {"window sizes", platform::SettingsStore(QStringLiteral("orv16\\Form")).fileName(), 4 * 1024 * 1024,
         [] {
             QString why;
             platform::SettingsStore(QStringLiteral("orv16\\Form")).read(QStringLiteral("a"), QStringLiteral("b"),
                                                                           QString(), nullptr, &why);
             return why;
         }},
        {"standards status", Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"), platform::kMaxOutsideFileBytes,
         [] {
             QString why;
             EXPECT_FALSE(LoadModeOrder(Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"), &why));
             QString rows;
             ModeOrder::LoadRows(Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"), Glob().DataFolder,
                                 QStringLiteral("0"), &rows);
             EXPECT_EQ(rows, why);
             return why;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(c.file).absolutePath());
        QFile big(c.file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(c.limit + 1024 * 1024)); // sparse
        big.close();
        seam.clear();
        EXPECT_EQ(c.read(), QDir::toNativeSeparators(c.file) + QStringLiteral(" を読み込めません。")
                                + platform::outsideFileRefusalText(platform::OutsideFileRefusal::TooLarge));
        QFile::remove(c.file);
    }
}

} // namespace mainwindow_PerUserFilesTest
