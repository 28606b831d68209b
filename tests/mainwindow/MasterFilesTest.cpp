// The master files of the folder tree: the master written from the estimation program's folder hierarchy (byte for
// byte), read back into a sub-tree in memory, the names from outside kept inside their bounds, a failed write that
// leaves the old master, and the tree's "ReadEX" against a stand-in provider.
#include "../exchange/EstimationStandIn.h"
#include "FolderTreeFixture.h"

#include "attributes/MasterFolderFile.h"
#include "common/XmlDocument.h"
#include "mainwindow/MasterFiles.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "HostileFiles.h"

#include <QAction>
#include <QDir>

#include <functional>

namespace mainwindow_MasterFilesTest {

// The hierarchy as the estimation link returns it.
const char* const kHierarchy = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<EQ><基本情報 Name=\"道路&amp;橋\"/><body>"
                               "<f Name=\"土工\"><f Name=\"掘削\"/><f Name=\"盛土\"><f Name=\"路体\"/></f></f>"
                               "<f Name=\"土工\"><f Name=\"重複\"/></f>"
                               "<f Name=\"A&lt;B&quot;C\"/>"
                               "<f Name=\"舗装工\"><f Name=\"掘削\"/></f>"
                               "</body></EQ>";

class MasterFilesTest : public FolderTreeTest {
protected:
    QString masters() const { return state.dir() + "/data/Master"; }
    static XmlNode hierarchy(const QByteArray& xml = kHierarchy)
    {
        static QList<XmlDocument> kept;
        kept << XmlDocument::parse(xml);
        return kept.last().documentElement();
    }
    // Folder paths of a tree below `folder`, depth first, with their types.
    static QStringList paths(const FolderList& folder)
    {
        QStringList out;
        for (const FolderListPtr& c : folder) {
            out << c->FullPath() + " " + c->FolderType();
            out << paths(*c);
        }
        return out;
    }
};

TEST_F(MasterFilesTest, TheMasterIsWrittenByteForByte)
{
    testsupport::writeCp932(masters() + "/MasterRow.ini", QStringLiteral("古い;1\r\n別\r\n"));
    ASSERT_TRUE(MakeMaster(hierarchy(), masters()));
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                            "<MasterUser Name=\"道路&amp;橋\">\r\n"
                                            "\t<f Name=\"土工\">\r\n"
                                            "\t\t<f Name=\"掘削\"/>\r\n"
                                            "\t\t<f Name=\"盛土\">\r\n"
                                            "\t\t\t<f Name=\"路体\"/>\r\n"
                                            "\t\t</f>\r\n"
                                            "\t</f>\r\n"
                                            "\t<f Name=\"A&lt;B&quot;C\"/>\r\n"
                                            "\t<f Name=\"舗装工\">\r\n"
                                            "\t\t<f Name=\"掘削\"/>\r\n"
                                            "\t</f>\r\n"
                                            "</MasterUser>\r\n");
    EXPECT_EQ(testsupport::readFile(masters() + "/道路&橋"), platform::toCp932(expected));
    // The new master heads the master list.
    EXPECT_EQ(platform::readLinesCp932(masters() + "/MasterRow.ini"),
              (QStringList{"道路&橋", "古い;1", "別"}));
    EXPECT_TRUE(seam.texts().isEmpty());

    // Read back: the names come back unchanged, the repeated folder is not there.
    FolderList tree;
    LoadMasterFolderList(tree, "道路&橋", masters());
    EXPECT_EQ(paths(tree), (QStringList{"道路&橋 User", "道路&橋\\土工 User", "道路&橋\\土工\\掘削 User",
                                        "道路&橋\\土工\\盛土 User", "道路&橋\\土工\\盛土\\路体 User",
                                        "道路&橋\\舗装工 User", "道路&橋\\舗装工\\掘削 User"}));
    // "A<B"C" is no folder name: it is left out.
    for (const FolderListPtr& top : tree)
        EXPECT_EQ(top->Root(), &tree);
}

TEST_F(MasterFilesTest, LoadingWhatIsNoMaster)
{
    QDir().mkpath(masters());
    testsupport::writeFile(masters() + "/壊れ", "<MasterUser Name=\"x\"><f Name=\"a\">");
    testsupport::writeFile(masters() + "/実体", "<!DOCTYPE MasterUser [<!ENTITY e \"x\">]><MasterUser><f Name=\"&e;\"/></MasterUser>");
    testsupport::writeFile(masters() + "/名前",
                           "<MasterUser><f Name=\"ok\"><f Name=\"a\\b\"><f Name=\"below\"/></f><f/><f Name=\" \"/></f>"
                           "<!-- a comment --></MasterUser>");
    testsupport::writeFile(masters() + "/二重", "<MasterUser><f Name=\"a\"><f Name=\"b\"/></f><f Name=\"a\"><f Name=\"c\"/></f>"
                                               "</MasterUser>");
    // A master of several pieces of the streamed read with one byte that is no character of code page 932 in its
    // first piece, and a master with a NUL after its root: neither is taken in part.
    QString many = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<MasterUser Name=\"x\">\r\n");
    for (int i = 0; i < 20000; ++i)
        many += QStringLiteral("\t<f Name=\"道路土工%1\"/>\r\n").arg(i);
    QByteArray damaged = platform::toCp932(many + QStringLiteral("</MasterUser>\r\n"));
    ASSERT_GT(damaged.size(), 2 * 256 * 1024);
    damaged[damaged.indexOf(platform::toCp932(QStringLiteral("道")), 30000)] = '\xA0';
    testsupport::writeFile(masters() + "/欠損", damaged);
    // Folders each inside the one before: as deep as a tree takes, and 200,000 deep.
    const auto nested = [](int levels) {
        return "<MasterUser Name=\"x\">" + QByteArray("<f Name=\"a\">").repeated(levels)
            + QByteArray("</f>").repeated(levels) + "</MasterUser>";
    };
    testsupport::writeFile(masters() + "/深め", nested(256));
    testsupport::writeFile(masters() + "/深過ぎ", nested(200000));
    QStringList deepPaths{"深め User"};
    for (QString at = "深め"; deepPaths.size() <= 256;) {
        at += "\\a";
        deepPaths << at + " User";
    }
    testsupport::writeFile(masters() + "/後続",
                           "<MasterUser><f Name=\"a\"/></MasterUser>\r\n" + QByteArray(1, '\0') + "<f Name=\"b\"/>");
    struct Case {
        const char* key;
        QStringList paths;
        bool said; // a master that does not load is said; one that is not there is not
    };
    const Case cases[] = {
        {"(マスタなし)", {}, false},
        {"ない", {"ない User"}, false},
        {"壊れ", {"壊れ User"}, true},
        {"実体", {"実体 User"}, true},
        {"欠損", {"欠損 User"}, true},
        {"後続", {"後続 User"}, true},
        {"深め", deepPaths, false},
        {"深過ぎ", {"深過ぎ User"}, true},
        {"名前", {"名前 User", "名前\\ok User"}, false},
        {"二重", {"二重 User", "二重\\a User", "二重\\a\\b User"}, false}, // a repeated sibling is left out
        {"..", {".. User"}, false},       // no file of the master folder can be named so
        {"a\\b", {}, false},              // no folder can be named so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        seam.clear();
        FolderList tree;
        LoadMasterFolderList(tree, QString::fromUtf8(c.key), masters());
        EXPECT_EQ(paths(tree), c.paths);
        ASSERT_EQ(seam.texts().size(), c.said ? 1 : 0);
        if (c.said)
            EXPECT_TRUE(seam.texts().first().startsWith(masters() + "/" + QString::fromUtf8(c.key) + "の読み込みに失敗しました。"));
    }
}

// A master that is a link to /dev/zero, a FIFO, a folder or larger than a master file's limit leaves the master's
// folder empty at once, and says why.
TEST_F(MasterFilesTest, AHostileMasterIsRefusedAndSaid)
{
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        const QString key = QString::fromLatin1(testsupport::hostileFileName(kind)).remove('/');
        SCOPED_TRACE(key.toStdString());
        const QString path = masters() + "/" + key;
        testsupport::makeHostileFile(path, kind, MasterFolderFile::kMaxFileBytes);
        seam.clear();
        FolderList tree;
        testsupport::expectReturnsPromptly(path, [&] { LoadMasterFolderList(tree, key, masters()); });
        EXPECT_EQ(paths(tree), QStringList{key + " User"});
        ASSERT_EQ(seam.texts().size(), 1);
        EXPECT_TRUE(seam.texts().first().startsWith(path + "の読み込みに失敗しました。"));
        EXPECT_TRUE(
            seam.texts().first().endsWith(QStringLiteral("エラー内容：") + testsupport::hostileFileReason(kind)));
    }
}

// A master gives at most as many folders as the largest album holds photos: one of more is refused whole, and said,
// by each reader of master files (the tree's master list, the master editor and browser, the CSV folder tree).
TEST_F(MasterFilesTest, AMasterOfMoreFoldersThanAnAlbumSortsIsRefused)
{
    QDir().mkpath(masters());
    const QString path = masters() + "/多数";
    const struct {
        const char* reader;
        std::function<int(FolderList& tree)> read; // the folders below the master's top; -1 when no top was made
        int refused;                               // what it gives for a master of too many
        bool says;
    } readers[] = {
        {"master list",
         [&](FolderList& tree) {
             LoadMasterFolderList(tree, QStringLiteral("多数"), masters());
             return tree.ChildsCount() == 1 ? tree.children().first()->ChildsCount() : -1;
         },
         0, true},
        {"master editor",
         [&](FolderList& tree) {
             const FolderListPtr top = MasterFolderFile::Load(tree, path);
             return top ? top->ChildsCount() : -1;
         },
         -1, true},
        {"CSV folder tree",
         [&](FolderList& tree) {
             const FolderListPtr top = MasterFolderFile::LoadPlain(tree, path);
             return top ? top->ChildsCount() : -1;
         },
         -1, false},
    };
    for (const int folders : {MasterFolderFile::kLargestMasterFolders, MasterFolderFile::kLargestMasterFolders + 1}) {
        QByteArray xml = "<MasterUser Name=\"M\"><f Name=\"\"/>"; // a name no folder takes does not count
        for (int i = 0; i < folders; ++i)
            xml += "<f Name=\"" + QByteArray::number(i) + "\"/>";
        testsupport::writeFile(path, xml + "</MasterUser>");
        const bool taken = folders <= MasterFolderFile::kLargestMasterFolders;
        for (const auto& r : readers) {
            if (taken && &r != &readers[0])
                continue; // the readers share the count: one of them reads the largest master
            SCOPED_TRACE(std::string(r.reader) + " " + std::to_string(folders));
            seam.clear();
            FolderList tree;
            const int made = r.read(tree);
            EXPECT_EQ(made, taken ? folders : r.refused);
            if (!taken && r.says) {
                ASSERT_EQ(seam.texts().size(), 1);
                EXPECT_TRUE(seam.texts().first().endsWith(QStringLiteral("エラー内容：")
                                                          + MasterFolderFile::TooManyFoldersText()));
            } else {
                EXPECT_TRUE(seam.texts().isEmpty());
            }
        }
    }
}

TEST_F(MasterFilesTest, TheMasterNameIsABareFileNameInsideTheMasterFolder)
{
    struct Case {
        const char* name;
        const char* file; // "" refused
    };
    const Case cases[] = {
        {"../../evil", "..@..@evil"}, {"a/b\\c:d", "a@b@c@d"}, {"..", ""}, {".", ""}, {"", ""}, {"ok.xml", "ok.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MasterFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file));
        seam.clear();
        const QByteArray xml = QByteArray("<EQ><基本情報 Name=\"") + c.name + "\"/><body><f Name=\"x\"/></body></EQ>";
        const bool written = MakeMaster(hierarchy(xml), masters());
        EXPECT_EQ(written, *c.file != 0);
        if (*c.file)
            EXPECT_TRUE(QFileInfo(masters() + "/" + QString::fromUtf8(c.file)).isFile());
        else
            EXPECT_TRUE(seam.texts().value(0).startsWith(QStringLiteral("マスタの登録に失敗しました。 ")));
    }
    // Nothing was written outside the master folder.
    EXPECT_FALSE(QFileInfo::exists(state.dir() + "/evil"));
    EXPECT_EQ(QDir(state.dir() + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Master"});
}

TEST_F(MasterFilesTest, AFailedWriteLeavesTheOldMaster)
{
    ASSERT_TRUE(MakeMaster(hierarchy(), masters()));
    const QByteArray before = testsupport::readFile(masters() + "/道路&橋");
    testsupport::writeCp932(masters() + "/MasterRow.ini", QStringLiteral("別\r\n"));
    bool written = true;
    // The master of that name is there: written over only after the question naming it.
    seam.answer(MsgResult::No);
    EXPECT_FALSE(MakeMaster(hierarchy(), masters()));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("マスタ「道路&橋」は既にあります。上書きしますか？")});
    EXPECT_EQ(testsupport::readFile(masters() + "/道路&橋"), before);
    seam.clear();
    seam.answer(MsgResult::Yes);
    testsupport::withFileSizeLimit(64, [&] { written = MakeMaster(hierarchy(), masters()); });
    EXPECT_FALSE(written);
    ASSERT_EQ(seam.texts().size(), 2);
    EXPECT_TRUE(seam.texts().last().startsWith(QStringLiteral("マスタの登録に失敗しました。 ")));
    EXPECT_EQ(testsupport::readFile(masters() + "/道路&橋"), before);
    EXPECT_EQ(QDir(masters()).entryList(QDir::Files | QDir::Hidden), (QStringList{"MasterRow.ini", "道路&橋"}));
    EXPECT_EQ(platform::readLinesCp932(masters() + "/MasterRow.ini"), QStringList{"別"});
}

TEST_F(MasterFilesTest, ReadEXWritesTheMasterAndAsksForTheMasterBrowser)
{
    platform::setProgramFolder(state.dir() + "/prog");
    Glob().DataFolder = state.dir() + "/data";
    attach();
    pane->setMasterFolder(masters());
    QAction* button = pane->toolButton("ReadEX");
    ASSERT_NE(button, nullptr);
    // Without the estimation program's provider the command is not offered.
    EXPECT_FALSE(button->isEnabled());

    standin::installProvider(platform::kEstimationProviderFirst, state.dir(), 0, kHierarchy);
    pane->setPaneEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    QSignalSpy browser(pane.get(), &SortPhotoFolderCtl::ShowFolderEditTree);
    button->trigger();
    EXPECT_EQ(browser.count(), 1);
    EXPECT_TRUE(QFileInfo(masters() + "/道路&橋").isFile());
    EXPECT_TRUE(pane->masterNames().contains("道路&橋"));
    EXPECT_TRUE(seam.texts().isEmpty());

    // Nothing delivered: no master, no browser.
    QFile::remove(masters() + "/道路&橋");
    standin::installProvider(platform::kEstimationProviderFirst, state.dir(), 1, QByteArray());
    button->trigger();
    EXPECT_EQ(browser.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(masters() + "/道路&橋"));

    // Without an album the command is not offered.
    pane->setPaneEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}

} // namespace mainwindow_MasterFilesTest
using namespace mainwindow_MasterFilesTest;
