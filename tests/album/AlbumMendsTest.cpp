// What the album file does more safely than a plain reading of its description would: whole-file replacement,
// index and label data that belong to one album, a database closed after a failed open, no foreign folder deleted,
// an honest full save.
#include "AlbumFileFixture.h"

#include "common/StandardDefinition.h"
#include "platform/SaveFile.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace albumfile;

namespace album_AlbumMendsTest {

// The silent save's failure, in the words of every writer's (no routine named).
const QString kSaveProError = QStringLiteral("アルバムSAVEエラー");

class AlbumMends : public AlbumFileTest {
protected:
    XmlNode element(const QString& xml) { return XmlDocument::parseText(xml).documentElement(); }

    QStringList filesIn(const QString& folder)
    {
        QStringList names;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();)
            names << QFileInfo(it.next()).fileName();
        return names;
    }
};

// A save that cannot be completed (the disk is full) leaves the previous file byte for byte and says so.
TEST_F(AlbumMends, AFailedWriteLeavesThePreviousFile)
{
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = testsupport::readFile(albumFile);
    ASSERT_GT(before.size(), 512);
    album.propertyList()->Item(QStringLiteral("工事名称"))->setValue(QString(2000, QChar(u'工')));
    testsupport::withFileSizeLimit(512, [&] {
        EXPECT_FALSE(savePro(album, albumFile));
        EXPECT_FALSE(saveFull(album, albumFile));
    });
    EXPECT_EQ(testsupport::readFile(albumFile), before);
    // Each names the file and says why: it grew beyond what it may.
    const QString why = QStringLiteral("\r") + platform::writeFailureMessage(albumFile, EFBIG);
    EXPECT_EQ(seam.texts(), (QStringList{kSaveProError + why, QStringLiteral("アルバムSAVEエラー") + why}));
    EXPECT_EQ(filesIn(QFileInfo(albumFile).absolutePath()), QStringList{QStringLiteral("Album.qma")});
    EXPECT_TRUE(album.IsDirty());
    EXPECT_TRUE(savePro(album, albumFile));
    EXPECT_NE(testsupport::readFile(albumFile), before);
}

// A failure while the text is built leaves the file untouched as well, and says why after the file's name.
TEST_F(AlbumMends, AFailureBeforeTheTextIsCompleteLeavesTheFile)
{
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = testsupport::readFile(albumFile);
    album.setReportStyle(nullptr);
    EXPECT_FALSE(savePro(album, albumFile));
    EXPECT_EQ(testsupport::readFile(albumFile), before);
    const QString named = kSaveProError + QStringLiteral("\r") + QDir::toNativeSeparators(albumFile) + QStringLiteral(" : ");
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(named)) << seam.texts().first().toStdString();
    EXPECT_GT(seam.texts().first().size(), named.size()) << "no reason given";
}

// Index and label data belong to one album: a close, an open and a new album each start without the last album's.
TEST_F(AlbumMends, IndexAndLabelDataBelongToOneAlbum)
{
    auto setBoth = [this](Album& album) {
        album.setIndexData(element(QStringLiteral("<Index><Property komoku=\"前の\" Value=\"値\"/></Index>")));
        album.setPrintLabelData(element(QStringLiteral("<PrintLabelData><Label/></PrintLabelData>")));
    };
    Album album;
    setBoth(album);
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    // A new album's index data is built afresh; without a works definition there is none to keep.
    EXPECT_TRUE(album.printLabelData().isNull());
    EXPECT_TRUE(album.indexData().isNull());
    ASSERT_TRUE(savePro(album, albumFile));

    setBoth(album);
    album.CloseAlbum();
    EXPECT_TRUE(album.indexData().isNull());
    EXPECT_TRUE(album.printLabelData().isNull());

    // The album's file has no index or label data; an open must not keep another album's (the album object that
    // held them opens this one).
    EXPECT_TRUE(fileRoot(albumFile).firstChildElement(QStringLiteral("Index")).isNull());
    setBoth(album);
    Album& reopened = album;
    ASSERT_TRUE(reopen(reopened, albumFile));
    EXPECT_TRUE(reopened.indexData().isNull());
    EXPECT_TRUE(reopened.printLabelData().isNull());
    const XmlNode root = fileRoot(albumFile);
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("Index")).isNull());
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("PrintLabelData")).isNull());
    EXPECT_FALSE(fileText(albumFile).contains(QStringLiteral("前の")));
}

// Index data read from the file is written back as it was, whether or not its works definition is installed here.
TEST_F(AlbumMends, LoadedIndexDataIsCarriedOverUnchanged)
{
    const QString index = QStringLiteral("<Index width=\"120\" Caption=\"工事\" UseFrame=\"0\"><Property komoku=\"発注者\" Value=\"高知県\"/>"
                                         "<s-category name=\"場所\"><Property komoku=\"住所\" Value=\"\"/></s-category></Index>");
    const struct {
        const char* workStandard;
    } cases[] = {{""}, {"YORYO_KOJI_MLIT_H2803.xml"}};
    for (const auto& c : cases) {
        Album album;
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        album.setIndexData(element(index));
        ASSERT_TRUE(savePro(album, albumFile));
        album.CloseAlbum();

        Glob().KensaWorkStandard = QString::fromLatin1(c.workStandard);
        Album reopened;
        ASSERT_TRUE(reopen(reopened, albumFile));
        EXPECT_EQ(reopened.indexData().xml(), index) << c.workStandard;
        EXPECT_EQ(fileRoot(albumFile).firstChildElement(QStringLiteral("Index")).xml(), index) << c.workStandard;
        ASSERT_TRUE(saveFull(reopened, albumFile));
        EXPECT_EQ(fileRoot(albumFile).firstChildElement(QStringLiteral("Index")).xml(), index) << c.workStandard;
        reopened.CloseAlbum();
        Glob().KensaWorkStandard.clear();
        QDir(filesFolder(albumFile)).removeRecursively();
    }
}

// A new album's index data comes from the works definition: visible items and groups, comments left out.
TEST_F(AlbumMends, ANewAlbumsIndexDataIsBuiltFromTheWorksDefinition)
{
    const QString program = state.dir() + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/DBT"));
    ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), program + QStringLiteral("/DBT/") + kTemplateDatabaseName));
    testsupport::writeCp932(
        program + QStringLiteral("/Yoryo/YORYO_TEST.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n"
                       "<explanation Caption=\"工事管理ファイル\" UseFrame=\"1\"/>\r\n<Detail>\r\n<Frame>\r\n"
                       "<Kihon>\r\n<Item komoku=\"発注者\"/>\r\n<!-- 注 -->\r\n<Item komoku=\"非表示\" visible=\"0;理由\"/>\r\n"
                       "<Group name=\"場所\">\r\n<Item komoku=\"住所\"/>\r\n<Item komoku=\"隠す\" visible=\"0\"/>\r\n</Group>\r\n"
                       "</Kihon>\r\n<Hidden visible=\"0\">\r\n<Item komoku=\"見えない\"/>\r\n</Hidden>\r\n"
                       "</Frame>\r\n</Detail>\r\n</Yoryo>\r\n"));
    platform::setProgramFolder(program);
    Glob().KensaWorkStandard = QStringLiteral("YORYO_TEST.xml");
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    const QString expected = QStringLiteral(
        "<Index width=\"\" Caption=\"工事管理ファイル\" UseFrame=\"1\"><Property komoku=\"発注者\" Value=\"\"/>"
        "<s-category name=\"場所\"><Property komoku=\"住所\" Value=\"\"/></s-category></Index>");
    EXPECT_EQ(fileRoot(albumFile).firstChildElement(QStringLiteral("Index")).xml(), expected);
    EXPECT_EQ(album.indexData().xml(), expected);
}

// A failed open closes the database again, so that the next attempt is not refused as "in use" by our own lock.
TEST_F(AlbumMends, AFailedOpenClosesTheDatabase)
{
    Album made;
    createOnDisk(made, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    made.CloseAlbum();
    const QByteArray good = testsupport::readFile(albumFile);

    testsupport::writeFile(albumFile, QByteArray("<?xml version=\"1.0\"?>\r\n<OrvaneAlbum><Broken"));
    Album broken;
    EXPECT_FALSE(reopen(broken, albumFile));
    EXPECT_FALSE(broken.database());
    // The one message that names the file it cannot read.
    EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(albumFile)});
    EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Exclamation);

    // A template that cannot be opened: false, no message of the reader's own (the template reader shows its own).
    seam.clear();
    testsupport::writeFile(albumFile, good);
    QFile::rename(templateFolder + kTemplateName, templateFolder + QStringLiteral("moved"));
    Album noTemplate;
    EXPECT_FALSE(reopen(noTemplate, albumFile));
    EXPECT_FALSE(noTemplate.database());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(QStringLiteral("テンプレート読込みエラー")));

    // A file without template name fails with the reader's message.
    seam.clear();
    QFile::rename(templateFolder + QStringLiteral("moved"), templateFolder + kTemplateName);
    QString withoutName = fileText(albumFile);
    withoutName.replace(QStringLiteral("TemplateName="), QStringLiteral("Template="));
    testsupport::writeCp932(albumFile, withoutName);
    Album nameless;
    EXPECT_FALSE(reopen(nameless, albumFile));
    EXPECT_FALSE(nameless.database());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(QStringLiteral("アルバムの仕分け箱情報が壊れています｡\r\n")));
    EXPECT_TRUE(seam.messages().first().text.endsWith(QStringLiteral("（94：Null の使い方が不正です。）")));

    // Repaired, the album opens at once.
    seam.clear();
    testsupport::writeFile(albumFile, good);
    Album repaired;
    EXPECT_TRUE(reopen(repaired, albumFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A file of the open that declares entities (the album file, its template) is refused with that file's usual
// message, at once, and the album file is left as it was: expanded on every read, a few nested entities that an
// attribute repeats made a 28 KB album take seconds and a 67 KB one more than a minute to open, and the rewrite at
// open wrote the references without their declaration, so that the album no longer opened.
struct EntityFileCase {
    const char* name;
    bool albumFile;       // else the template
    const char* message;  // the start of the one message
};

void PrintTo(const EntityFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntityFiles : public AlbumMends, public ::testing::WithParamInterface<EntityFileCase> {
protected:
    // `text` with a DOCTYPE after its first line declaring `e` (ten characters) and `f` (a hundred references to
    // `e`), and an attribute of the element `root` holding `times` references to `f`.
    static QString withRepeatedEntity(QString text, const QString& root, int times)
    {
        QString references;
        for (int i = 0; i < 100; ++i)
            references += QStringLiteral("&e;");
        text.insert(text.indexOf(QLatin1Char('\n')) + 1,
                    QStringLiteral("<!DOCTYPE ") + root + QStringLiteral(" [<!ENTITY e \"0123456789\"><!ENTITY f \"")
                        + references + QStringLiteral("\">]>\r\n"));
        QString attribute = QStringLiteral(" Crafted=\"");
        for (int i = 0; i < times; ++i)
            attribute += QStringLiteral("&f;");
        text.insert(text.indexOf(QLatin1Char('<') + root) + root.size() + 1, attribute + QLatin1Char('"'));
        return text;
    }
};

TEST_P(EntityFiles, AreRefusedAtOnceWithTheirMessage)
{
    Album made;
    createOnDisk(made, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    made.CloseAlbum();
    const QString crafted = GetParam().albumFile ? albumFile : templateFolder + kTemplateName;
    const QString root = GetParam().albumFile ? QStringLiteral("OrvaneAlbum") : QStringLiteral("OrvaneTemplate");
    testsupport::writeCp932(crafted, withRepeatedEntity(fileText(crafted), root, 20000));
    ASSERT_GT(QFileInfo(crafted).size(), 60000);
    const QByteArray before = testsupport::readFile(albumFile);

    QElapsedTimer timer;
    timer.start();
    Album album;
    EXPECT_FALSE(reopen(album, albumFile));
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(album.database());
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seam.texts().first().startsWith(QString::fromUtf8(GetParam().message))) << seam.texts().first().toStdString();
    EXPECT_EQ(testsupport::readFile(albumFile), before);
}

INSTANTIATE_TEST_SUITE_P(
    AlbumMends, EntityFiles,
    ::testing::Values(EntityFileCase{"AlbumFile", true, "アルバムファイル『"},
                      EntityFileCase{"Template", false, "テンプレート読込みエラー"}),
    [](const ::testing::TestParamInfo<EntityFileCase>& info) { return std::string(info.param.name); });

// Closing deletes no folder: "<album folder>.Files" is nothing the program makes and may be the user's.
TEST_F(AlbumMends, CloseDeletesNoFolderItDidNotMake)
{
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    const QString foreign = album.AlbumFolder() + QStringLiteral(".Files");
    testsupport::writeFile(foreign + QStringLiteral("/大事な.txt"), QByteArray("keep"));
    album.CloseAlbum();
    EXPECT_TRUE(QFileInfo::exists(foreign + QStringLiteral("/大事な.txt")));
    EXPECT_TRUE(QFileInfo::exists(albumFile));
    EXPECT_TRUE(QFileInfo::exists(AlbumDatabasePath(albumFile, false)));
}

// The full save writes the whole file in place; a target that is not the album's own file is refused honestly
// instead of leaving a settings file without its database and photos.
TEST_F(AlbumMends, TheFullSaveWritesInPlaceOnly)
{
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    FolderListPtr folder;
    ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("基礎工"), &folder));
    addPhoto(album, folder, {});
    ASSERT_TRUE(saveFull(album, albumFile));
    const XmlNode root = fileRoot(albumFile);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PhotoList")).childElements().size(), 1);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("FolderList")).childElements().size(), 3);

    album.Dirty(true);
    const QString elsewhere = state.dir() + QStringLiteral("/別の場所/Copy.qma");
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    EXPECT_FALSE(saveFull(album, elsewhere));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("アルバムSAVEエラー")});
    EXPECT_TRUE(album.IsDirty());

    // Another album's file (with its own files folder) is not overwritten either.
    Album other;
    const QString otherFile = state.dir() + QStringLiteral("/別の場所/Other.qma");
    const QByteArray albumBytes = testsupport::readFile(albumFile);
    album.CloseAlbum();
    createOnDisk(other, otherFile);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray otherBytes = testsupport::readFile(otherFile);
    Album first;
    ASSERT_TRUE(reopen(first, albumFile));
    EXPECT_FALSE(saveFull(first, otherFile));
    EXPECT_EQ(testsupport::readFile(otherFile), otherBytes);
    Q_UNUSED(albumBytes);
}

} // namespace album_AlbumMendsTest
using namespace album_AlbumMendsTest;
