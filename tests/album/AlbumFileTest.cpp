// The album settings file: an album made through the public API is saved, closed and opened again with everything
// it held; the file's exact form; a file as another installation wrote it.
#include "AlbumFileFixture.h"
#include "DatabaseDump.h"
#include "EnvVar.h"

#include "album/AlbumSession.h"
#include "album/AlbumTemplate.h"
#include "album/ModelErrors.h"
#include "common/AlbumSettingsTree.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/SaveFile.h"

#include <QLocale>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <map>

using namespace albumfile;

namespace album_AlbumFileTest {

const QString kIndexXml = QStringLiteral(
    "<Index width=\"\" Caption=\"工事管理\" UseFrame=\"1\"><Property komoku=\"発注者\" Value=\"国土交通省\"/>"
    "<s-category name=\"場所\"><Property komoku=\"住所\" Value=\"高知市\"/></s-category></Index>");
const QString kLabelXml = QStringLiteral("<PrintLabelData><Label No=\"1\" Text=\"第1巻\"/></PrintLabelData>");

XmlNode elementOf(const QString& xml)
{
    const XmlDocument doc = XmlDocument::parseText(xml);
    return doc.documentElement();
}

// The attribute names of the first element `name` in the text, in order.
QStringList attributeOrder(const QString& text, const QString& name)
{
    const int start = text.indexOf(QLatin1Char('<') + name + QLatin1Char(' '));
    const int end = text.indexOf(QLatin1Char('>'), start);
    const QString tag = text.mid(start, end - start);
    QStringList names;
    const QRegularExpression re(QStringLiteral(" ([A-Za-z0-9_-]+)=\""));
    for (auto it = re.globalMatch(tag); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QStringList childNames(const XmlNode& root)
{
    QStringList names;
    for (const XmlNode& c : root.childElements())
        names << c.name();
    return names;
}

class AlbumRoundTrip : public AlbumFileTest {
protected:
    // The fixture album: two folders (one below the other), three photos (one in each folder, one unsorted), one
    // drawing, changed attributes, layout, sorting levels, export options, index and label data.
    void buildFixture(Album& album)
    {
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        PropertyList& attrs = *album.propertyList();
        attrs.Item(QStringLiteral("アルバム名"))->setValue(QStringLiteral("第1工区 写真帳"));
        attrs.Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("𠮷野川 護岸工事 & \"補修\" <その1>"));
        const PropertyPtr note = attrs.Item(QStringLiteral("備考"));
        note->setCaption(QStringLiteral("現場メモ"));
        note->setValue(QStringLiteral("一行目\r\n二行目"));

        FolderListPtr top;
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("基礎工"), &top));
        const FolderListPtr sub = album.folderList()->Copy(
            top.get(), *album.folderList()->newFolder(QStringLiteral("配筋"), FolderType::User), QString());
        ASSERT_TRUE(sub);

        addPhoto(album, top, {{QStringLiteral("写真区分"), QStringLiteral("施工状況写真")},
                              {QStringLiteral("工種"), QStringLiteral("基礎工")},
                              {QStringLiteral("写真タイトル"), QStringLiteral("掘削状況")},
                              {QStringLiteral("撮影年月日"), QStringLiteral("2024-05-01")}});
        const PhotoPtr withDrawing = addPhoto(
            album, sub,
            {{QStringLiteral("写真タイトル"), QStringLiteral("配筋検査")},
             {QStringLiteral("記録形式001"), QStringLiteral("JPG")},
             {QStringLiteral("参考図ファイル名001"), QStringLiteral("D0000001.JPG")},
             {QStringLiteral("参考図ファイル日本語名001"), QStringLiteral("配筋図.jpg")},
             {QStringLiteral("参考図タイトル001"), QStringLiteral("配筋図")}});
        ASSERT_TRUE(AddDraftData(*album.database(), *withDrawing));
        DraftPtr drawing = album.photoList()->draftList()->Add();
        drawing->setKey(album.photoList()->draftList()->GetNewKey());
        drawing->setDraftFileName(drawing->key() + QStringLiteral(".JPG"));
        addPhoto(album, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("未整理の写真")},
                                  {QStringLiteral("印刷対象"), QStringLiteral("しない")}});

        ReportStyle& r = *album.reportStyle();
        r.FormatName = LayoutFormat::TwoPhotos;
        r.PhotoCountVertical = 2;
        r.SeparatorTwips = 141.75f;
        r.MarginTwipsTop = 1000.25f;
        r.AMarginTwipsLeft = 800.5f;
        r.PMarginTwipsBottom = 700.75f;
        r.PageNumberEnabled = false;
        r.DigeastEnabled = true;
        r.PhotoFontName = QStringLiteral("ＭＳ 明朝");
        r.PhotoFontSize = 11;
        r.PageNFontItalic = true;
        r.PageNPrefixStr = QStringLiteral("No.");
        r.PageNPosition = QStringLiteral("右下");
        r.PageNPosition1 = 12.5f;
        r.PreviewQuality = 0.5f;
        r.PrintOnePageSpool = true;
        r.PrintJobPage = 20;
        r.PrintStyleMarginTop[1] = 1000; // the slot of the format follows the page margins, as the reader sets it
        for (const char* key : {"写真タイトル", "工種"}) {
            PropertyPtr p = r.PhotoPropertyList()->Add();
            p->setKey(QString::fromUtf8(key));
            p->setCaption(QString::fromUtf8(key));
            p->setValue(QStringLiteral("1"));
        }
        PropertyPtr listed = r.PPhotoPropertyList()->Add();
        listed->setKey(QStringLiteral("撮影年月日"));
        listed->setCaption(QStringLiteral("撮影年月日"));
        listed->setValue(QStringLiteral("1"));

        album.setFolder()->setSetFolderMoveEnabled(true);
        album.setFolder()->PhotoPropertyList()->Item(QStringLiteral("撮影年月日"))->setValue(QStringLiteral("6"));
        album.exportXML()->setDataCheckEnabled(false);
        album.exportXML()->setStyleSheetEnabled(true);

        album.setIndexData(elementOf(kIndexXml));
        album.setPrintLabelData(elementOf(kLabelXml));
    }
};

TEST_F(AlbumRoundTrip, SavedClosedAndReopenedAlbumHoldsEverything)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(album.photoList()->count(), 3);
    ASSERT_TRUE(album.IsDirty());
    ASSERT_TRUE(saveFull(album, albumFile));
    EXPECT_FALSE(album.IsNew());
    EXPECT_FALSE(album.IsDirty());
    const QStringList before = dumpAlbum(album);
    album.CloseAlbum();
    EXPECT_FALSE(album.database());
    EXPECT_TRUE(album.indexData().isNull());

    Album reopened;
    ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reopened.Enabled());
    EXPECT_FALSE(reopened.IsNew());
    EXPECT_FALSE(reopened.IsDirty());
    EXPECT_EQ(dumpAlbum(reopened), before);
    // The open and its silent save keep the index and labels' data as their text; asked for, they are the trees.
    EXPECT_TRUE(XmlIsHeld(reopened.keptIndexData()));
    EXPECT_TRUE(XmlIsHeld(reopened.keptPrintLabelData()));
    EXPECT_EQ(reopened.indexData().xml(), kIndexXml);
    EXPECT_EQ(reopened.printLabelData().xml(), kLabelXml);
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("工事名称"))->text(),
              QStringLiteral("𠮷野川 護岸工事 & \"補修\" <その1>"));
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("備考"))->text(), QStringLiteral("一行目\r\n二行目"));

    // The open rewrote the file silently (no folders or photos in it); the next open takes them from the database.
    const XmlNode rewritten = fileRoot(albumFile);
    EXPECT_FALSE(rewritten.firstChildElement(QStringLiteral("PhotoList")).hasChildNodes());
    EXPECT_FALSE(rewritten.firstChildElement(QStringLiteral("FolderList")).hasChildNodes());
    EXPECT_EQ(rewritten.firstChildElement(QStringLiteral("Index")).xml(), kIndexXml);
    EXPECT_EQ(rewritten.firstChildElement(QStringLiteral("PrintLabelData")).xml(), kLabelXml);
    reopened.CloseAlbum();
    Album third;
    ASSERT_TRUE(reopen(third, albumFile));
    EXPECT_EQ(dumpAlbum(third), before);
    EXPECT_EQ(third.indexData().xml(), kIndexXml);
    EXPECT_EQ(third.printLabelData().xml(), kLabelXml);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

// Photos load in PListNo then FolderNo order with their folder keys. The file still holds the tree of the new album
// (written before the folders were made, and never saved silently since): the database's tree is taken.
TEST_F(AlbumRoundTrip, ReopenedPhotosComeInDatabaseOrder)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    album.CloseAlbum();
    Album reopened;
    ASSERT_TRUE(reopen(reopened, albumFile));
    QStringList order;
    for (const PhotoPtr& p : *reopened.photoList())
        order << p->key() + QLatin1Char(' ') + p->FolderKey();
    QStringList expected;
    {
        SqlStatement st = reopened.database()->prepare(
            QStringLiteral("SELECT PhotoFileName FROM PHOTOT ORDER BY PListNo, FolderNo"), false);
        while (st.next())
            expected << st.text(0).left(8);
    }
    ASSERT_EQ(order.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(order[i].startsWith(expected[i])) << order.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(reopened.folderList()->SearchFolder(QStringLiteral("基礎工\\配筋")));
    EXPECT_TRUE(order.contains(QStringLiteral("P0000002 基礎工\\配筋"))) << order.join(QLatin1Char(',')).toStdString();
}

// A full save whose medium is full once the text is written, as the note after the root's end goes: the save says so
// in one box naming the file, the file stays as the save before wrote it (its own note included), no work file is
// left beside it, and the open after it reads that file with every photo.
TEST_F(AlbumRoundTrip, AFullMediumAtTheListsNoteLeavesTheFileAsItWas)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    const QByteArray before = testsupport::readFile(albumFile);
    ASSERT_TRUE(before.contains("\r\n<!--lists "));
    QStringList keys;
    for (const PhotoPtr& p : *album.photoList())
        keys << p->key();
    album.propertyList()->Item(QStringLiteral("アルバム名"))->setValue(QStringLiteral("第2工区 写真帳"));
    // The new text without its note: it fits, the note does not.
    const qint64 text = AlbumPersisterQma::SettingsText(album, AlbumPersisterQma::Writer::Full).size();
    ASSERT_GT(text, 1000);
    bool saved = true;
    seam.clear();
    testsupport::withFileSizeLimit(text + 10, [&] { saved = saveFull(album, albumFile); });
    EXPECT_FALSE(saved);
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(albumFile)))
        << seam.texts().first().toStdString();
    EXPECT_TRUE(testsupport::readFile(albumFile) == before);
    EXPECT_EQ(QDir(QFileInfo(albumFile).absolutePath())
                  .entryList({QStringLiteral(".pictorum-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    album.CloseAlbum();

    Album reopened;
    seam.clear();
    ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    QStringList reopenedKeys;
    for (const PhotoPtr& p : *reopened.photoList())
        reopenedKeys << p->key();
    std::sort(keys.begin(), keys.end());
    std::sort(reopenedKeys.begin(), reopenedKeys.end());
    EXPECT_EQ(reopenedKeys, keys);
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("アルバム名"))->text(), QStringLiteral("第1工区 写真帳"));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

// The folder, photo and drawing rows of the album `file`, each row as text.
QStringList albumRows(const QString& file)
{
    auto db = SqlDatabase::open(AlbumDatabasePath(file, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    QStringList rows;
    for (const char* table : {"FOLDERT", "PHOTOT", "DRAFTT"})
        rows << testsupport::tableRows(*db, QLatin1String(table));
    return rows;
}

// A received settings file holding a section twice (in another case too, the second empty or both), or naming a folder
// the rows lack: each section is read once, from its first element, the repeats named in one box; the album opens as
// the file the full save wrote opens, with every folder, photo and drawing once and the first index data; a folder the
// rows lack is not shown. Closed and opened again, it opens so without a word, and the rows are as they were.
TEST_F(AlbumRoundTrip, AReceivedFileOpensEachSectionOnceAndTheRowsTree)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    const QStringList expected = dumpAlbum(album);
    album.CloseAlbum();
    const QString saved = fileText(albumFile);
    const QStringList rows = albumRows(albumFile);
    // The element `name` of the saved file, its tags and all between.
    const auto section = [&saved](const QString& name) {
        const QRegularExpression start(QLatin1Char('<') + name + QStringLiteral("[ >]"));
        const qsizetype from = saved.indexOf(start);
        const QString end = QStringLiteral("</") + name + QLatin1Char('>');
        const qsizetype to = saved.indexOf(end, from);
        EXPECT_GE(from, 0) << name.toStdString();
        EXPECT_GT(to, from) << name.toStdString();
        return saved.mid(from, to + end.size() - from);
    };
    const QString folders = section(QStringLiteral("FolderList"));
    const QString photos = section(QStringLiteral("PhotoList"));
    const QString drafts = section(QStringLiteral("DraftList"));
    const QString index = section(QStringLiteral("Index"));
    const QString otherIndex = QStringLiteral("<Index><Property komoku=\"発注者\" Value=\"別の値\"/></Index>");
    const struct {
        const char* name;
        QString text;
        QString repeats; // what the box names; "" no box
    } cases[] = {
        {"FolderList twice", QString(saved).replace(folders, folders + "\r\n" + folders), "FolderList（2個）"},
        {"FolderList twice, both empty", QString(saved).replace(folders, "<FolderList/>\r\n<folderlist></folderlist>"),
         "FolderList（2個）"},
        {"FolderList, then an empty one in another case",
         QString(saved).replace(folders, folders + "\r\n<FOLDERLIST/>"), "FolderList（2個）"},
        {"PhotoList three times", QString(saved).replace(photos, photos + "\r\n" + photos + "\r\n" + photos),
         "PhotoList（3個）"},
        {"DraftList twice", QString(saved).replace(drafts, drafts + "\r\n" + drafts), "DraftList（2個）"},
        {"Index twice", QString(saved).replace(index, index + "\r\n" + otherIndex), "Index（2個）"},
        {"a folder the rows lack",
         QString(saved).replace("</FolderList>",
                                "<Folder Key=\"消したフォルダ\" FolderType=\"User\" FolderNo=\"99\"/>\r\n</FolderList>"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.text, saved);
        testsupport::writeCp932(albumFile, c.text);
        for (int open = 0; open < 2; ++open) { // the file as received, then as the close left it
            SCOPED_TRACE(open);
            seam.clear();
            seam.answer(MsgResult::Ok);
            AlbumSession session;
            session.setTemplateFolder(templateFolder);
            session.setOpenMode(OpenMode::OpenAlbum);
            ASSERT_EQ(session.openFile(albumFile), AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
            EXPECT_EQ(dumpAlbum(*session.album()), expected);
            EXPECT_EQ(session.album()->indexData().xml(), kIndexXml);
            // The one box naming the repeats, at the first open only; never one of damaged rows.
            QStringList told;
            for (const QString& text : seam.texts()) {
                EXPECT_FALSE(text.contains(QStringLiteral("正しくない行"))) << text.toStdString();
                if (text.contains(QStringLiteral("重ねてありました")))
                    told << text;
            }
            if (open == 0 && !c.repeats.isEmpty()) {
                ASSERT_EQ(told.size(), 1);
                EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(albumFile)));
                EXPECT_TRUE(told.first().contains(c.repeats)) << told.first().toStdString();
            } else {
                EXPECT_EQ(told, QStringList());
            }
            session.closeSilently();
            EXPECT_EQ(albumRows(albumFile), rows);
        }
    }
}

// The folder the child of the kill at a full save makes its album in.
const char* const kKilledSaveRoot = "PICTORUM_TEST_KILLED_SAVE_ROOT";

// A full save killed once its text is written, before the note after the root's end: the file stays as the save
// before wrote it, whatever the killed save left beside it (where the system gives no unnamed file) goes with the next
// save, and the open in between reads the file with every photo.
TEST_F(AlbumRoundTrip, AFullSaveKilledBeforeItsListsNoteLeavesTheFileAsItWas)
{
    const QString root = state.dir() + QStringLiteral("/killed");
    ASSERT_EQ(testsupport::runChildProcess(QStringLiteral("AlbumRoundTrip.KilledSaveChild"),
                                           {{QString::fromLatin1(kKilledSaveRoot), root}}),
              QStringLiteral("killed"));
    const QString file = root + QStringLiteral("/現場/Album.qma");
    const QByteArray before = testsupport::readFile(root + QStringLiteral("/before.qma"));
    ASSERT_TRUE(before.contains("\r\n<!--lists "));
    EXPECT_TRUE(testsupport::readFile(file) == before);
    const auto leftBeside = [&] {
        return QDir(QFileInfo(file).absolutePath())
            .entryList({QStringLiteral(".pictorum-*")}, QDir::Files | QDir::Hidden);
    };

    Album reopened;
    ASSERT_TRUE(reopen(reopened, file)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reopened.photoList()->count(), 3);
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("アルバム名"))->text(), QStringLiteral("第1工区 写真帳"));
    ASSERT_TRUE(saveFull(reopened, file));
    EXPECT_EQ(leftBeside(), QStringList());
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

// The child of the kill: saves the fixture album, keeps a copy of the file, and is killed in the next full save.
TEST_F(AlbumRoundTrip, KilledSaveChild)
{
    const QString root = qEnvironmentVariable(kKilledSaveRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "run by the kill at a full save only";
    albumFile = root + QStringLiteral("/現場/Album.qma");
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    testsupport::writeFile(root + QStringLiteral("/before.qma"), testsupport::readFile(albumFile));
    album.propertyList()->Item(QStringLiteral("アルバム名"))->setValue(QStringLiteral("第2工区 写真帳"));
    testsupport::killAtFaultPoint(QStringLiteral("save.text-written"));
    saveFull(album, albumFile);
    ADD_FAILURE() << "not killed";
}

// A received file whose index and labels' data hold comments: the open keeps them with the data, its rewrite writes
// them back where they stood, and the data asked for as a tree holds them; so at every open after.
TEST_F(AlbumRoundTrip, HeldIndexAndLabelsDataKeepTheirComments)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    album.CloseAlbum();
    const QString indexWithComment = QStringLiteral(
        "<Index width=\"\" Caption=\"工事管理\" UseFrame=\"1\"><!-- 発注者の欄 --><Property komoku=\"発注者\" "
        "Value=\"国土交通省\"/><s-category name=\"場所\"><Property komoku=\"住所\" Value=\"高知市\"/><!--末尾--></s-category>"
        "</Index>");
    const QString labelsWithComment =
        QStringLiteral("<PrintLabelData><!-- 第1巻 --><Label No=\"1\" Text=\"第1巻\"/></PrintLabelData>");
    QString text = fileText(albumFile);
    ASSERT_TRUE(text.contains(QStringLiteral("<Property komoku=\"発注者\"")));
    const qsizetype index = text.indexOf(QStringLiteral("<Index "));
    text.replace(index, text.indexOf(QStringLiteral("</Index>")) + 8 - index, indexWithComment);
    const qsizetype labels = text.indexOf(QStringLiteral("<PrintLabelData>"));
    text.replace(labels, text.indexOf(QStringLiteral("</PrintLabelData>")) + 17 - labels, labelsWithComment);
    testsupport::writeCp932(albumFile, text);
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        Album reopened;
        ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join('|').toStdString();
        const QString rewritten = fileText(albumFile).remove(QStringLiteral("\r\n"));
        EXPECT_TRUE(rewritten.contains(indexWithComment)) << rewritten.toStdString();
        EXPECT_TRUE(rewritten.contains(labelsWithComment)) << rewritten.toStdString();
        EXPECT_EQ(reopened.indexData().xml(), indexWithComment);
        EXPECT_EQ(reopened.printLabelData().xml(), labelsWithComment);
        reopened.CloseAlbum();
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
}

// The folder the child of the kills before the close makes its album in, and what it does after its "保存".
const char* const kKilledBeforeCloseRoot = "PICTORUM_TEST_KILLED_BEFORE_CLOSE_ROOT";
const char* const kKilledBeforeCloseCase = "PICTORUM_TEST_KILLED_BEFORE_CLOSE_CASE";

// The program ended before the close of an album (a kill, a crash, a power cut), after a "保存" and a change of the
// folders that writes the rows at once: the next open shows the rows' folders - a folder deleted after the save is
// not shown again from the file - and a photo sorted then into a folder it shows keeps its folder at the open after
// that, without a word of damaged rows.
TEST_F(AlbumRoundTrip, AFolderChangeAfterASaveThenAKillOpensAsTheRowsHoldIt)
{
    const struct {
        const char* name;
        const char* change; // what the child does after its save
        const char* gone;   // the folder the open does not show
        const char* sortInto;
    } cases[] = {
        {"a folder deleted after 保存, killed before the close", "delete", "消すフォルダ", "基礎工"},
        {"a folder made after 保存, killed before the close", "make", "", "後で作ったフォルダ"},
        {"a folder renamed after 保存, killed before the close", "rename", "基礎工", "改名後"},
        {"a folder moved after 保存, killed before the close", "move", "基礎工\\配筋", "配筋"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = state.dir() + QStringLiteral("/killed-") + QLatin1String(c.change);
        ASSERT_EQ(testsupport::runChildProcess(QStringLiteral("AlbumRoundTrip.KilledBeforeCloseChild"),
                                               {{QString::fromLatin1(kKilledBeforeCloseRoot), root},
                                                {QString::fromLatin1(kKilledBeforeCloseCase), QLatin1String(c.change)}}),
                  QStringLiteral("killed"));
        const QString file = root + QStringLiteral("/現場/Album.qma");
        for (int open = 0; open < 2; ++open) {
            SCOPED_TRACE(open);
            seam.clear();
            seam.answer(MsgResult::Ok);
            AlbumSession session;
            session.setTemplateFolder(templateFolder);
            session.setOpenMode(OpenMode::OpenAlbum);
            ASSERT_EQ(session.openFile(file), AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
            for (const QString& text : seam.texts())
                EXPECT_FALSE(text.contains(QStringLiteral("正しくない行"))) << text.toStdString();
            Album& album = *session.album();
            if (*c.gone)
                EXPECT_FALSE(album.folderList()->SearchFolder(QString::fromUtf8(c.gone)));
            const FolderListPtr into = album.folderList()->SearchFolder(QString::fromUtf8(c.sortInto));
            ASSERT_TRUE(into);
            PhotoPtr unsorted;
            for (const PhotoPtr& p : *album.photoList()) {
                if (p->propertyList()->Item(QStringLiteral("写真タイトル"))->text() == QStringLiteral("未整理の写真"))
                    unsorted = p;
            }
            ASSERT_TRUE(unsorted);
            if (open == 0) {
                // Sorted into a folder the open shows, as the tree's drop sorts a photo.
                EXPECT_EQ(unsorted->FolderKey(), kUnsortedBoxKey);
                ASSERT_TRUE(UpdatePhotoFolderData(*album.database(), *unsorted, into->FolNumber(), {false}));
                unsorted->setFolderKey(into->FullPath());
            } else {
                EXPECT_EQ(unsorted->FolderKey(), into->FullPath());
                // The folder as shown is its row: a rename in the tree finds the row by its parent and shown name.
                RenameFolderData(*album.database(), *into, into->key(), QStringLiteral("再改名"));
                EXPECT_EQ(album.database()
                              ->scalar(QStringLiteral("SELECT count(*) FROM FOLDERT WHERE FolderMei = '再改名' AND FolderNo = ")
                                       + QString::number(into->FolNumber()))
                              .toInt(),
                          1);
            }
            session.closeSilently();
        }
    }
}

// The child of the kills before the close: saves the fixture album, changes its folders as its case says, and is
// killed before any close.
TEST_F(AlbumRoundTrip, KilledBeforeCloseChild)
{
    const QString root = qEnvironmentVariable(kKilledBeforeCloseRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "run by the kills before the close only";
    const QString change = qEnvironmentVariable(kKilledBeforeCloseCase);
    albumFile = root + QStringLiteral("/現場/Album.qma");
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    FolderListPtr made;
    if (change == QLatin1String("delete"))
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("消すフォルダ"), &made));
    ASSERT_TRUE(saveFull(album, albumFile));
    const FolderListPtr sub = album.folderList()->SearchFolder(QStringLiteral("基礎工\\配筋"));
    ASSERT_TRUE(sub);
    if (change == QLatin1String("delete"))
        ASSERT_TRUE(DeleteFolderData(*album.database(), made->FolNumber()));
    else if (change == QLatin1String("rename"))
        RenameFolderData(*album.database(), *sub->Parent(), QStringLiteral("基礎工"), QStringLiteral("改名後"));
    else if (change == QLatin1String("move"))
        MoveFolderData(*album.database(), sub->FolNumber(), -1, album.folderList()->ChildsCount());
    else
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("後で作ったフォルダ")));
    std::raise(SIGKILL);
    ADD_FAILURE() << "not killed";
}

// A received album whose note has the right digest for the bytes before it but was made without this user's key, and
// whose ranges are no list's contents: read without them, the file would show another root (the declaration, a comment
// holding that root, the file's own root: the ranges take the comment's marks and the own root), one naming a template
// outside the template folder or none. The note is not taken: the open reads the file's own root, as a whole parse
// does, and opens the album with its own template.
TEST_F(AlbumRoundTrip, AReceivedNoteShowsTheOpenNoOtherRoot)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    album.CloseAlbum();
    const QByteArray saved = testsupport::readFile(albumFile);
    const QByteArray body = saved.left(saved.lastIndexOf("<!--lists "));
    const qint64 rootAt = body.indexOf("<OrvaneAlbum ");
    ASSERT_GT(rootAt, 0);
    ASSERT_FALSE(body.mid(rootAt).contains("--"));
    const QByteArray ownName = platform::toCp932(QStringLiteral(" TemplateName=\"") + kTemplateName + QLatin1Char('"'));
    ASSERT_TRUE(body.contains(ownName));
    testsupport::writeCp932(state.dir() + QStringLiteral("/外.tpl"), QStringLiteral("<OrvaneTemplate/>"));
    for (const QByteArray& shownName :
         {platform::toCp932(QStringLiteral(" TemplateName=\"../外.tpl\"")), QByteArray()}) {
        SCOPED_TRACE(shownName.toStdString());
        const QByteArray shown = QByteArray(body.mid(rootAt)).replace(ownName, shownName);
        const QByteArray crafted = body.left(rootAt) + "<!--" + shown + "-->" + body.mid(rootAt);
        AlbumSettingsDigest digest; // without a key, as anyone can make it
        digest.add(crafted);
        testsupport::writeFile(
            albumFile,
            crafted
                + AlbumSettingsListsNote({{rootAt, rootAt + 4}, {rootAt + 4 + shown.size(), crafted.size()}},
                                         crafted.size(), digest.value()));
        seam.clear();
        Album received;
        EXPECT_TRUE(reopen(received, albumFile)) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(received.TemplateName(), kTemplateName);
        EXPECT_EQ(received.photoList()->count(), 3);
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
        received.CloseAlbum();
    }
}

// A received file (UTF-8) whose index or labels' data names an element or an attribute that Shift_JIS lacks, or holds
// a comment of such characters: the writers could never write it back as it came, so the open refuses it before it
// takes anything, in one box naming the file and the name, and leaves the file as it came; so at every open.
TEST_F(AlbumRoundTrip, AReceivedNameShiftJisLacksInHeldDataLeavesTheFileAsItCame)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    album.CloseAlbum();
    const QString saved = fileText(albumFile);
    const struct {
        const char* what;
        QString from;
        QString to;
        QString named; // in the box
    } cases[] = {
        {"an element of the index data", QStringLiteral("<Property komoku=\"住所\""), QStringLiteral("<Ā komoku=\"住所\""),
         QStringLiteral("Ā")},
        {"an attribute of the index data", QStringLiteral("komoku=\"発注者\""), QStringLiteral("Ā=\"発注者\""),
         QStringLiteral("Ā")},
        {"an attribute of the index data's own element", QStringLiteral("<Index "), QStringLiteral("<Index é=\"1\" "),
         QStringLiteral("é")},
        {"an element of the labels' data", QStringLiteral("<Label No=\"1\""), QStringLiteral("<Ā No=\"1\""),
         QStringLiteral("Ā")},
        {"a comment of the labels' data", QStringLiteral("<Label No=\"1\""),
         QStringLiteral("<!-- é --><Label No=\"1\""), QStringLiteral("<!-- é -->")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = saved;
        ASSERT_EQ(text.count(c.from), 1);
        text.replace(c.from, c.to);
        text.replace(QStringLiteral("encoding=\"Shift_JIS\""), QStringLiteral("encoding=\"UTF-8\""), Qt::CaseInsensitive);
        ASSERT_TRUE(text.contains(QStringLiteral("encoding=\"UTF-8\"")));
        const QByteArray received = text.toUtf8();
        testsupport::writeFile(albumFile, received);
        for (int open = 0; open < 2; ++open) {
            SCOPED_TRACE(open);
            seam.clear();
            Album reopened;
            EXPECT_FALSE(reopen(reopened, albumFile));
            ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(albumFile)));
            EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("「") + c.named + QStringLiteral("」")))
                << seam.texts().first().toStdString();
            EXPECT_EQ(testsupport::readFile(albumFile), received);
        }
    }
}

// The held index and labels' data are written back as they came by every save after a command only read them (the data
// check, the export, the label print ask for them as trees): no line break is added between their tags. A command that
// changes them (setIndexData) has the saves write what it gave.
TEST_F(AlbumRoundTrip, HeldDataOnlyReadStayAsTheyCameUntilACommandChangesThem)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    album.CloseAlbum();
    const QString index = QStringLiteral("<Index width=\"\"><P>一</P><P>二</P><!--注--><s-category name=\"場所\">"
                                         "<Property komoku=\"住所\" Value=\"高知市\"/></s-category></Index>");
    const QString labels = QStringLiteral("<PrintLabelData><Label No=\"1\"/><Label No=\"2\"/></PrintLabelData>");
    QString text = fileText(albumFile);
    const qsizetype from = text.indexOf(QStringLiteral("<Index "));
    text.replace(from, text.indexOf(QStringLiteral("</Index>")) + 8 - from, index);
    const qsizetype at = text.indexOf(QStringLiteral("<PrintLabelData>"));
    text.replace(at, text.indexOf(QStringLiteral("</PrintLabelData>")) + 17 - at, labels);
    testsupport::writeCp932(albumFile, text);

    Album opened;
    ASSERT_TRUE(reopen(opened, albumFile)) << seam.texts().join('|').toStdString();
    // Read as trees, as the commands read them.
    EXPECT_EQ(opened.indexData().firstChildElement(QStringLiteral("P")).text(), QStringLiteral("一"));
    EXPECT_EQ(opened.printLabelData().childElements().size(), 2);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "保存" : "the silent save");
        ASSERT_TRUE(full ? saveFull(opened, albumFile) : savePro(opened, albumFile));
        const QByteArray written = testsupport::readFile(albumFile);
        EXPECT_TRUE(written.contains(platform::toCp932(index))) << fileText(albumFile).toStdString();
        EXPECT_TRUE(written.contains(platform::toCp932(labels)));
        EXPECT_TRUE(XmlIsHeld(opened.keptIndexData()));
        EXPECT_EQ(opened.indexData().firstChildElement(QStringLiteral("P")).text(), QStringLiteral("一"));
    }
    // Changed by a command: written as the tree it gave.
    XmlNode changed = opened.indexData();
    changed.firstChildElement(QStringLiteral("P")).setText(QStringLiteral("三"));
    opened.setIndexData(changed);
    ASSERT_TRUE(savePro(opened, albumFile));
    opened.CloseAlbum();
    Album again;
    ASSERT_TRUE(reopen(again, albumFile));
    EXPECT_EQ(again.indexData().firstChildElement(QStringLiteral("P")).text(), QStringLiteral("三"));
}

// An album attribute listed twice in a received file is taken from its first entry, as every list of the file is
// read (the entries counted against the list's bound are the first of each key): the value, the caption and the
// flags of the second are not taken, and the save writes the attribute once.
TEST_F(AlbumRoundTrip, AnAlbumAttributeListedTwiceIsTakenFromItsFirstEntry)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    album.CloseAlbum();
    QString text = fileText(albumFile);
    const qsizetype end = text.indexOf(QStringLiteral("</AlbumPropertyList>"));
    ASSERT_GT(end, 0);
    text.insert(end, QStringLiteral("<Property Key=\"アルバム名\" Value=\"二番目\"/>"
                                    "<Property Key=\"新項目\" Value=\"一番目\" Caption=\"一\" AllowCustomize=\"True\"/>"
                                    "<Property Key=\"新項目\" Value=\"二番目\" Caption=\"二\" AllowCustomize=\"False\"/>"));
    testsupport::writeCp932(albumFile, text);
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        Album opened;
        ASSERT_TRUE(reopen(opened, albumFile)) << seam.texts().join('|').toStdString();
        EXPECT_EQ(opened.propertyList()->Item(QStringLiteral("アルバム名"))->text(), QStringLiteral("第1工区 写真帳"));
        const PropertyPtr added = opened.propertyList()->Item(QStringLiteral("新項目"));
        ASSERT_TRUE(added);
        EXPECT_EQ(added->text(), QStringLiteral("一番目"));
        EXPECT_EQ(added->Caption(), QStringLiteral("一"));
        EXPECT_TRUE(added->AllowCustomize());
        ASSERT_TRUE(saveFull(opened, albumFile));
        opened.CloseAlbum();
        EXPECT_EQ(fileText(albumFile).count(QStringLiteral("Key=\"新項目\"")), 1);
        EXPECT_EQ(fileText(albumFile).count(QStringLiteral("Key=\"アルバム名\"")), 1);
    }
}

// Index data a command hands the album with a name the settings file's writer cannot write as it is (made by a
// command, not read from a file, which the open and the grid editor's hand-back refuse): every save leaves the file as
// the last save wrote it and says why, naming the part and the name in Japanese; the album keeps the data.
TEST_F(AlbumRoundTrip, ASaveOfAPartTheWriterCannotWriteNamesThePartAndTheName)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    const QByteArray before = testsupport::readFile(albumFile);
    album.setIndexData(elementOf(QStringLiteral("<Index><P〜/></Index>")));
    seam.clear();
    EXPECT_FALSE(savePro(album, albumFile));
    EXPECT_FALSE(saveFull(album, albumFile));
    EXPECT_EQ(testsupport::readFile(albumFile), before);
    const QString why =
        QStringLiteral("\r")
        + platform::failureNamingFile(NativePath(albumFile),
                                      SettingsNotPlacedText(SettingsPartUnwritableReason(QStringLiteral("Index"),
                                                                                         QStringLiteral("P〜"))));
    EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("アルバムSAVEエラー") + why,
                                         QStringLiteral("アルバムSAVEエラー") + why}));
    EXPECT_EQ(album.keptIndexData().xml(), QStringLiteral("<Index><P〜/></Index>"));
}

// An album of more folders than the settings file's other parts have room for (each folder four nodes), or of folders
// nested as deep as a file holds them: its "保存" writes them all into the file, and the file opens again with every
// folder as the rows hold it (the file's tree taken), and so after the open's silent save (the rows'). Folders the
// open could not take from a file (more than their own bound, nested deeper) are left out of it, as the silent save
// leaves them out, and come from the rows.
TEST_F(AlbumFileTest, AFullSaveOfManyOrDeepFoldersOpensAgainWithThemAll)
{
    struct Row {
        int number;
        int parent; // -1 at the top
    };
    const auto pairs = [](int count) { // a folder below each folder at the top
        QList<Row> rows;
        for (int i = 0; i < count; ++i)
            rows << Row{1000 + 2 * i, -1} << Row{1001 + 2 * i, 1000 + 2 * i};
        return rows;
    };
    const auto chain = [](int depth) {
        QList<Row> rows;
        for (int i = 0; i < depth; ++i)
            rows << Row{1000 + i, i == 0 ? -1 : 999 + i};
        return rows;
    };
    const struct {
        const char* what;
        QList<Row> rows;
        bool inTheFile;
    } cases[] = {
        {"more than the other parts have room for", pairs(int(kMostSettingsNodes / 4 / 2) + 500), true},
        {"nested as deep as a file holds", chain(XmlDeepestElements() - 2), true},
        {"nested deeper than a file holds", chain(XmlDeepestElements() - 1), false},
        {"more than the folders' own bound", pairs(int(kMostSettingsFolderNodes / 4 / 2) + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Album album;
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        {
            SqlDatabase& db = *album.database();
            SqlTransaction transaction(db);
            SqlStatement add = db.prepare(QStringLiteral("INSERT INTO main.FOLDERT (FolderNo, FolderMei, FolderType, "
                                                         "ParentNo, POrder) VALUES (?, ?, 'User', ?, ?)"));
            for (const Row& row : c.rows) {
                add.bindAll({row.number, QStringLiteral("工種%1").arg(row.number), row.parent, row.number});
                add.run();
                add.reset();
            }
            transaction.commit();
        }
        album.CloseAlbum();
        Album fromRows;
        ASSERT_TRUE(reopen(fromRows, albumFile)) << seam.texts().join(QLatin1Char('|')).toStdString();
        QStringList expected;
        dumpFolders(*fromRows.folderList(), expected);
        ASSERT_EQ(expected.size(), c.rows.size() + 2); // with the unsorted and the management box
        ASSERT_TRUE(saveFull(fromRows, albumFile));
        const QByteArray saved = testsupport::readFile(albumFile);
        EXPECT_EQ(saved.count("<Folder "), c.inTheFile ? expected.size() : 0);
        fromRows.CloseAlbum();
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(fromFile ? "from the file the full save wrote" : "after the open's silent save");
            if (fromFile)
                testsupport::writeFile(albumFile, saved);
            seam.clear();
            Album reopened;
            ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
            QStringList tree;
            dumpFolders(*reopened.folderList(), tree);
            EXPECT_EQ(tree, expected);
            reopened.CloseAlbum();
        }
        QFile::remove(albumFile);
        QDir(filesFolder(albumFile)).removeRecursively();
    }
}

// ---- The file's form --------------------------------------------------------------------------------------------

class AlbumFileForm : public AlbumRoundTrip {};

TEST_F(AlbumFileForm, BytesFollowTheFileForm)
{
    // Numbers are written with a point whatever the locale.
    const testsupport::Locale german(QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8");
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(album, albumFile));
    const QByteArray bytes = testsupport::readFile(albumFile);

    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<OrvaneAlbum "));
    // The root's end, then the line of a full save's note on where its lists' contents lie.
    const qsizetype rootEnd = bytes.lastIndexOf("</OrvaneAlbum>\r\n") + 16;
    ASSERT_GT(rootEnd, 16);
    const QByteArray listsNote = bytes.mid(rootEnd);
    EXPECT_TRUE(listsNote.startsWith("<!--lists ") && listsNote.endsWith("-->\r\n") && listsNote.count('\n') == 1)
        << listsNote.toStdString();
    EXPECT_FALSE(bytes.contains("><"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ASSERT_EQ(bytes[i - 1], '\r') << "LF without CR at " << i;
        if (bytes[i] == '<' && i > 0)
            ASSERT_TRUE(i >= 2 && bytes[i - 1] == '\n' && bytes[i - 2] == '\r') << "tag not at a line start at " << i;
    }
    // Code page 932, and the character it lacks kept as a character reference.
    EXPECT_TRUE(bytes.contains(platform::toCp932(QStringLiteral("第1工区 写真帳"))));
    EXPECT_FALSE(platform::fromCp932(bytes).contains(QChar(0xFFFD)));
    EXPECT_FALSE(bytes.contains("?野川"));
    EXPECT_TRUE(bytes.contains("&#x20BB7;") || bytes.contains("&#134071;"));
    // Line breaks inside a value stay in the value.
    EXPECT_TRUE(bytes.contains("&#13;&#10;") || bytes.contains("&#xD;&#xA;"));

    const QString text = platform::fromCp932(bytes);
    EXPECT_EQ(attributeOrder(text, QStringLiteral("OrvaneAlbum")),
              (QStringList{"Version", "Key", "TemplateName", "KENSAMODE", "AlbumMode"}));
    EXPECT_TRUE(text.contains(QStringLiteral("<OrvaneAlbum Version=\"") + GetAppVersionText() + QStringLiteral("\" Key=\"\" TemplateName=\"")
                              + kTemplateName + QStringLiteral("\" KENSAMODE=\"MLIT_KOJI_H2803.xml\" AlbumMode=\"koji\">")));
    EXPECT_EQ(attributeOrder(text, QStringLiteral("ReportStyle")),
              (QStringList{"FormatName", "PhotoCountHorizontal", "PhotoCountVertical", "SeparatorTwips", "MarginTwipsTop",
                           "MarginTwipsLeft", "MarginTwipsBottom", "MarginTwipsRight", "PageNumberEnabled",
                           "PageNumberStart", "DraftEnabled", "DraftLarge", "DigeastEnabled", "BoardEnabled",
                           "PhotoPropertyListEnabled", "PhotoPropertyNameEnabled", "PreviewQuality", "PhotoFontName",
                           "PhotoFontSize", "PhotoFontBold", "PhotoFontItalic", "PageNFontName", "PageNFontSize",
                           "PageNFontBold", "PageNFontItalic", "PageNPrefixStr", "StartPage", "EndPage",
                           "PageNPosition", "PageNPosition1", "NextPageFolder", "NextPageNumberFolder",
                           "PrintQuality", "PrintOnePageSpool", "PrintJobPage"}));
    EXPECT_TRUE(text.contains(QStringLiteral("SeparatorTwips=\"141.75\" MarginTwipsTop=\"1000.25\" MarginTwipsLeft=\"1417.5\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("PageNumberEnabled=\"False\" PageNumberStart=\"1\" DraftEnabled=\"True\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("PreviewQuality=\"0.5\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("PageNPosition1=\"12.5\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ReportStyleAlbumInfo MarginTwipsTop=\"1417.5\" MarginTwipsLeft=\"800.5\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ExportXML DataCheckEnabled=\"False\" StyleSheetEnabled=\"True\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<SetFolder SetFolderMoveEnabled=\"True\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Folder Key=\"基礎工\" FolderType=\"User\" FolderNo=\"2\">\r\n<Folder Key=\"配筋\" FolderType=\"User\" FolderNo=\"3\"/>\r\n</Folder>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Photo Key=\"P0000001\" FolderKey=\"基礎工\" PhotoFileName=\"P0000001.JPG\" StampFileName=\"P0000001.BMP\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Draft Key=\"D0000001\" DraftFileName=\"D0000001.JPG\"/>")));

    // Template-defined attributes: key and value; customisable ones: the whole definition in its order.
    EXPECT_TRUE(text.contains(QStringLiteral("<Property Key=\"アルバム名\" Value=\"第1工区 写真帳\"/>")));
    const int note = text.indexOf(QStringLiteral("<Property Key=\"備考\""));
    const QString noteTag = text.mid(note, text.indexOf(QLatin1Char('>'), note) - note);
    QStringList noteAttributes;
    const QRegularExpression re(QStringLiteral(" ([A-Za-z]+)=\""));
    for (auto it = re.globalMatch(noteTag); it.hasNext();)
        noteAttributes << it.next().captured(1);
    EXPECT_EQ(noteAttributes, (QStringList{"Key", "Value", "AllowCustomize", "Caption", "Description", "Essential",
                                           "ExportXML", "Length", "Locked", "PropertyType", "SelectItems", "Visible",
                                           "DataType", "Sample", "MultiValue"}));
    EXPECT_TRUE(noteTag.contains(QStringLiteral("Caption=\"現場メモ\"")));
    EXPECT_TRUE(noteTag.contains(QStringLiteral("Length=\"127\"")));
}

// Which sections each writer fills, in the order of the file.
TEST_F(AlbumFileForm, EachWriterWritesItsSections)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    AlbumPersisterQma persister;
    persister.setConnectionString(albumFile);

    ASSERT_TRUE(album.InitSave(persister));
    XmlNode root = fileRoot(albumFile);
    EXPECT_EQ(childNames(root), (QStringList{"AlbumPropertyList", "FolderList", "PhotoList", "DraftList", "ReportStyle",
                                             "SetFolder", "ExportXML", "Index"}));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PhotoList")).childElements().size(), 3);
    // A new album's index data is built afresh (no works definition installed: only its width).
    EXPECT_EQ(root.firstChildElement(QStringLiteral("Index")).xml(), QStringLiteral("<Index width=\"\"/>"));

    album.setIndexData(elementOf(kIndexXml));
    ASSERT_TRUE(album.SavePro(persister, 0));
    root = fileRoot(albumFile);
    EXPECT_EQ(childNames(root), (QStringList{"AlbumPropertyList", "FolderList", "PhotoList", "DraftList", "ReportStyle",
                                             "SetFolder", "ExportXML", "PhotoFieldName", "Index", "PrintLabelData"}));
    for (const char* empty : {"FolderList", "PhotoList", "DraftList"})
        EXPECT_FALSE(root.firstChildElement(QString::fromLatin1(empty)).hasChildNodes()) << empty;
    const QList<XmlNode> fields = root.firstChildElement(QStringLiteral("PhotoFieldName")).childElements();
    ASSERT_EQ(fields.size(), album.photoList()->PhotoPropertyList()->count());
    EXPECT_EQ(fields.first().xml(), QStringLiteral("<Property Key=\"写真ファイル名\" Caption=\"写真ファイル名\" Value=\"\"/>"));

    ASSERT_TRUE(album.saveAlbum(persister));
    root = fileRoot(albumFile);
    EXPECT_EQ(childNames(root), (QStringList{"AlbumPropertyList", "FolderList", "PhotoList", "DraftList", "ReportStyle",
                                             "SetFolder", "ExportXML", "Index", "PrintLabelData"}));
    // What the full save writes is what the reader takes, each once and in its order.
    EXPECT_EQ(childNames(root), AlbumPersisterQma::SectionNames());
    EXPECT_EQ(root.firstChildElement(QStringLiteral("FolderList")).childElements().size(), 3);

    // The silent save without works standard, index data or label data writes neither section.
    album.setIndexData(XmlNode());
    album.setPrintLabelData(XmlNode());
    Glob().KensaWorkStandard.clear();
    ASSERT_TRUE(album.SavePro(persister, 0));
    EXPECT_EQ(childNames(fileRoot(albumFile)).last(), QStringLiteral("PhotoFieldName"));
}

// Property elements: short for template-defined attributes and a first copy, whole for the second copy of a
// repeatable item and for every attribute of a general album.
TEST_F(AlbumFileForm, PropertyElementsAreShortOrWhole)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    const PhotoPtr photo = album.photoList()->Item(QStringLiteral("P0000002"));
    ASSERT_TRUE(AddMultiProperty(*photo->propertyList(), QStringLiteral("記録形式"), 2, QStringLiteral("PDF")));
    ASSERT_TRUE(saveFull(album, albumFile));
    XmlNode list = fileRoot(albumFile).selectSingleNode(QStringLiteral("PhotoList/Photo[@Key='P0000002']/PropertyList"));
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(FindChildByAttribute(list, QStringLiteral("Key"), QStringLiteral("記録形式001")).attributes().size(), 2);
    EXPECT_EQ(FindChildByAttribute(list, QStringLiteral("Key"), QStringLiteral("記録形式002")).attributes().size(), 15);
    EXPECT_EQ(FindChildByAttribute(list, QStringLiteral("Key"), QStringLiteral("工種")).attributes().size(), 2);

    album.setGeneralAlbum(true);
    ASSERT_TRUE(savePro(album, albumFile));
    for (const XmlNode& p : fileRoot(albumFile).firstChildElement(QStringLiteral("AlbumPropertyList")).childElements())
        EXPECT_EQ(p.attributes().size(), 15) << p.attribute(QStringLiteral("Key")).toStdString();
}

// The writers write the file as a stream, never as a tree: its bytes are those of the whole tree written as every
// SaveXML2 writer writes a tree. For each writer, for photos as the album made them and as an open reads them from
// the database (lists held compact), for a public-works and a general album, with values of every kind (escapes,
// line breaks and tabs, characters code page 932 lacks, half of a surrogate pair, control characters, empty
// values) and index and label data holding every kind of node.
TEST_F(AlbumFileForm, StreamedFileIsTheWholeTreesText)
{
    Album made;
    buildFixture(made);
    ASSERT_FALSE(HasFatalFailure());
    const QString odd = QStringLiteral("&<>\"' \t一行目\r\n二行目\n～〜−－¥\\①髙㈱ 😀") + QChar(0xD83D)
        + QStringLiteral("x\x01\x7F") + QChar(0xFFFE);
    const PhotoPtr oddPhoto = addPhoto(made, nullptr, {{QStringLiteral("写真タイトル"), odd}});
    made.propertyList()->Item(QStringLiteral("備考"))->setCaption(odd);
    made.propertyList()->Item(QStringLiteral("工事名称"))->setValue(QString());
    // Index and label data as the index-data editor may hand them back: every kind of node, namespaces too. The writers
    // carry them over into the album's next index and label data, so they are given afresh to each text compared.
    const auto giveIndexAndLabels = [](Album& album) {
        album.setIndexData(elementOf(QStringLiteral(
            "<Index width=\"\" xmlns:x=\"urn:x\"><!-- 注記 ><< --><x:a x:b=\"1\">一行目\n二行目 <br/>&amp; &lt;c&gt;\r</x:a>"
            "<![CDATA[ <生> ]]><?pi 指示?><s-category name=\"場所\"><Property komoku=\"住所\" Value=\"高知市\"/>"
            "</s-category><y:b xmlns:y=\"urn:y\"/></Index>")));
        album.setPrintLabelData(elementOf(QStringLiteral("<PrintLabelData><Label No=\"1\">第1巻\t<![CDATA[&]]></Label>"
                                                         "<Empty/></PrintLabelData>")));
    };
    using Writer = AlbumPersisterQma::Writer;
    const auto check = [&](Album& album, const char* name) {
        for (const bool general : {false, true}) {
            album.setGeneralAlbum(general);
            for (const Writer writer : {Writer::Init, Writer::Pro, Writer::Full}) {
                SCOPED_TRACE(std::string(name) + (general ? ", general," : ",") + " writer " + std::to_string(int(writer)));
                giveIndexAndLabels(album);
                const QByteArray tree = AlbumPersisterQma::SettingsText(album, writer, true);
                giveIndexAndLabels(album);
                const QByteArray streamed = AlbumPersisterQma::SettingsText(album, writer);
                ASSERT_FALSE(tree.isEmpty());
                const qsizetype at =
                    std::mismatch(streamed.begin(), streamed.end(), tree.begin(), tree.end()).first - streamed.begin();
                EXPECT_TRUE(streamed == tree) << "first difference at " << at << ": "
                                              << streamed.mid(at - 40, 80).toStdString() << " | "
                                              << tree.mid(at - 40, 80).toStdString();
            }
            // What the writers put into the file (the full save in place only: the album's files folder is that of
            // its own kind).
            AlbumPersisterQma persister;
            persister.setConnectionString(albumFile);
            for (const Writer writer : {Writer::Pro, Writer::Full}) {
                if (general && writer == Writer::Full)
                    continue;
                giveIndexAndLabels(album);
                ASSERT_TRUE(writer == Writer::Pro ? album.SavePro(persister, 0) : album.saveAlbum(persister));
                giveIndexAndLabels(album);
                const QByteArray text = AlbumPersisterQma::SettingsText(album, writer, true);
                const QByteArray written = testsupport::readFile(albumFile);
                // A full save of photos adds one line after the root's end: where the lists' contents lie.
                EXPECT_TRUE(written.startsWith(text));
                const QByteArray note = written.mid(text.size());
                if (writer == Writer::Full && album.photoList()->count() > 0)
                    EXPECT_TRUE(note.startsWith("<!--lists ") && note.endsWith("-->\r\n") && note.count('\n') == 1)
                        << note.toStdString();
                else
                    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            }
        }
        album.setGeneralAlbum(false);
    };
    check(made, "made");
    ASSERT_TRUE(saveFull(made, albumFile));
    made.CloseAlbum();

    Album opened; // its photos' lists as the database gives them, held compact
    ASSERT_TRUE(reopen(opened, albumFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    const PhotoPtr first = opened.photoList()->Item(oddPhoto->key());
    ASSERT_TRUE(first && first->propertyList()->IsCompact());
    ASSERT_TRUE(first->propertyList()->TextOf(kPhotoTitleKey).startsWith(QStringLiteral("&<>\"' \t一行目\r\n")));
    giveIndexAndLabels(opened);
    const QByteArray compact = AlbumPersisterQma::SettingsText(opened, Writer::Full);
    check(opened, "opened");
    // The same text once the lists are made whole.
    for (const PhotoPtr& photo : *opened.photoList())
        photo->propertyList()->items();
    ASSERT_FALSE(first->propertyList()->IsCompact());
    giveIndexAndLabels(opened);
    EXPECT_EQ(AlbumPersisterQma::SettingsText(opened, Writer::Full), compact);
    check(opened, "opened, made whole");
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AlbumFileForm, EmptyVersionIsLeftOutAndReadsBackEmpty)
{
    Album album;
    buildFixture(album);
    ASSERT_FALSE(HasFatalFailure());
    album.setVersion(QString());
    ASSERT_TRUE(savePro(album, albumFile));
    EXPECT_FALSE(fileRoot(albumFile).hasAttribute(QStringLiteral("Version")));
    album.CloseAlbum();
    Album reopened;
    ASSERT_TRUE(reopen(reopened, albumFile));
    EXPECT_EQ(reopened.Version(), QString());
}

// A general album reads the copy of its template in its files folder, and its sorting levels follow the photo
// attributes of that template, taking the levels the file stores.
TEST_F(AlbumFileForm, AGeneralAlbumUsesItsOwnTemplateCopy)
{
    generalAlbum = true;
    Glob().KensaKind.clear();
    const QString file = state.dir() + QStringLiteral("/一般/写真帳.qmb");
    QDir().mkpath(QFileInfo(file).absolutePath());
    Album album;
    createOnDisk(album, file);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(state.dir() + QStringLiteral("/一般/写真帳I.Files")).exists());
    album.setFolder()->PhotoPropertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("3"));
    ASSERT_TRUE(savePro(album, file));
    album.CloseAlbum();

    QList<Item> ownItems = fixtureAlbumItems();
    ownItems << item(QStringLiteral("発注者"), QStringLiteral("発注者"), QStringLiteral("市役所"));
    QList<Item> ownPhotoItems = fixturePhotoItems();
    ownPhotoItems << item(QStringLiteral("天候"), QStringLiteral("天候"));
    writeTemplate(state.dir() + QStringLiteral("/一般/写真帳I.Files/") + kTemplateName, ownItems, ownPhotoItems);

    Album reopened;
    ASSERT_TRUE(reopen(reopened, file));
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("発注者"))->text(), QStringLiteral("市役所"));
    QStringList levels;
    for (const PropertyPtr& p : *reopened.setFolder()->PhotoPropertyList())
        levels << p->key() + QLatin1Char('=') + p->text();
    EXPECT_EQ(levels, (QStringList{"電子納品対象=0", "ダイジェスト対象=0", "写真区分=0", "工種=3", "種別=0", "細別=0",
                                   "撮影年月日=0", "天候=0"}));
}

// ---- A file as another installation wrote it -------------------------------------------------------------------

class LegacyAlbumFile : public AlbumFileTest {
protected:
    QString legacyFile;
    QString legacyFiles; // the files folder as Windows named it

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        // The template under the successor's name of the name the file carries.
        writeTemplate(templateFolder + QStringLiteral("国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO03.DTD）"),
                      fixtureAlbumItems(), fixturePhotoItems());
        legacyFile = state.dir() + QStringLiteral("/旧現場/Legacy.qma");
        legacyFiles = state.dir() + QStringLiteral("/旧現場/LEGACY.FILES/");
        for (const char* sub : {"PHOTO", "STAMP", "DRAFT"})
            QDir().mkpath(legacyFiles + QLatin1String(sub));
        const QString db = legacyFiles + QStringLiteral("LEGACY.DB");
        ASSERT_TRUE(CreateAlbumDatabase(db));
        auto conn = SqlDatabase::open(db, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        const QString folder = QStringLiteral("INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,?,?,?)");
        conn->execute(folder, {0, QStringLiteral("工事管理情報"), QStringLiteral("INDEX_C"), -1, 0});
        conn->execute(folder, {1, QStringLiteral("未整理箱"), QStringLiteral("Temp"), -1, 1});
        conn->execute(folder, {2, QStringLiteral("基礎工:掘削"), QStringLiteral("User"), -1, 2});
        conn->execute(folder, {3, QStringLiteral("配筋"), QStringLiteral("User"), 2, 1});
        const QString photo = QStringLiteral(
            "INSERT INTO PHOTOT (PhotoNo,FolderNo,PrintFlg,NohinFlg,PListNo,DigestFlg,PhotoFileName,PCol1,PCol2,PCol3,"
            "PCol4,PCol5,PCol6,PCol7,PCol8,PCol9,PCol10,PCol11,NewPageFlg,DaihyoFlg) VALUES "
            "(?,?,-1,-1,?,0,?,?,'する','する','しない',NULL,?,?,'','',?,'2003-03-01',0,0)");
        conn->execute(photo, {1, 3, 1, QStringLiteral("P0000001.JPG"), QStringLiteral("P0000001.JPG"),
                              QStringLiteral("施工状況写真"), QStringLiteral("基礎工"), QStringLiteral("鉄筋")});
        conn->execute(photo, {2, 1, 2, QStringLiteral("P0000002.JPG"), QStringLiteral("P0000002.JPG"),
                              QStringLiteral("着手前及び完成写真"), QStringLiteral(""), QStringLiteral("着手前")});
        conn->execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo,PhotoNo,DraftFileName,DCol1,DCol2,DCol3,DCol4,DCol5) "
                                     "VALUES (5,2,'D0000005.TIF','TIF','D0000005.TIF','位置図.tif','位置図',NULL)"));
        conn.reset();

        const QString crlf = QStringLiteral("\r\n");
        const QStringList lines = {
            QStringLiteral("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>"),
            QStringLiteral("<OrvaneAlbum Version=\"16.0.1\" Key=\"\" TemplateName=\"国土交通省 デジタル写真管理情報基準 H18年1月版（平成18年3月以前用）\" KENSAMODE=\"MLIT_KOJI_H2803.xml\" AlbumMode=\"koji\">"),
            QStringLiteral("<AlbumPropertyList>"),
            QStringLiteral("<Property Key=\"アルバム名\" Value=\"旧アルバム\"/>"),
            QStringLiteral("<Property Key=\"写真整理フラグ(工事写真帳)\" Value=\"する\"/>"),
            QStringLiteral("<Property Key=\"写真整理フラグ(原本)\" Value=\"しない\"/>"),
            QStringLiteral("<Property Key=\"追加項目\" Value=\"追加値\" AllowCustomize=\"True\" Caption=\"追加\" Description=\"\" Essential=\"False\" ExportXML=\"False\" Length=\"20\" Locked=\"False\" PropertyType=\"Text\" SelectItems=\"\" Visible=\"True\" DataType=\"3\" Sample=\"\" MultiValue=\"False\"/>"),
            QStringLiteral("</AlbumPropertyList>"),
            QStringLiteral("<FolderList>"),
            QStringLiteral("<Folder Key=\"工事管理情報\" FolderType=\"INDEX_C\" FolderNo=\"0\"/>"),
            QStringLiteral("<Folder Key=\"未整理箱\" FolderType=\"Temp\" FolderNo=\"1\"/>"),
            QStringLiteral("<Folder Key=\"基礎工:掘削\" FolderType=\"User\" FolderNo=\"2\">"),
            QStringLiteral("<Folder Key=\"配筋\" FolderType=\"User\" FolderNo=\"3\"/>"),
            QStringLiteral("</Folder>"),
            QStringLiteral("</FolderList>"),
            QStringLiteral("<photolist>"),
            QStringLiteral("<Photo Key=\"P0000001\" FolderKey=\"古いキー\" PhotoFileName=\"P0000001.JPG\" StampFileName=\"P0000001.bmp\">"),
            QStringLiteral("<PropertyList>"),
            QStringLiteral("<Property Key=\"写真タイトル\" Value=\"ファイルの値は読まない\"/>"),
            QStringLiteral("</PropertyList>"),
            QStringLiteral("</Photo>"),
            QStringLiteral("</photolist>"),
            QStringLiteral("<DraftList>"),
            QStringLiteral("</DraftList>"),
            QStringLiteral("<ReportStyle FormatName=\"2Photos\" PhotoCountHorizontal=\"1\" PhotoCountVertical=\"2\" SeparatorTwips=\"283.5\" MarginTwipsTop=\"1134\" MarginTwipsLeft=\"1417.5\" MarginTwipsBottom=\"1134\" MarginTwipsRight=\"850.5\" PageNumberEnabled=\"True\" PhotoFontBold=\"0\" PrintQuality=\"-1\" DaihyoEnabled=\"True\" UnknownSetting=\"x\">"),
            QStringLiteral("<PhotoPropertyList>"),
            QStringLiteral("<Property Key=\"写真タイトル\"/>"),
            QStringLiteral("<Property Key=\"工種\"/>"),
            QStringLiteral("</PhotoPropertyList>"),
            QStringLiteral("<ReportStyleAlbumInfo MarginTwipsTop=\"500\" MarginTwipsLeft=\"600\" MarginTwipsBottom=\"700\" MarginTwipsRight=\"800\"/>"),
            QStringLiteral("</ReportStyle>"),
            QStringLiteral("<SetFolder SetFolderMoveEnabled=\"True\">"),
            QStringLiteral("<Property Key=\"写真区分\" Caption=\"写真区分\" Value=\"1\"/>"),
            QStringLiteral("<Property Key=\"工種\" Caption=\"工種\" Value=\"2\"/>"),
            QStringLiteral("<Property Key=\"種別\" Caption=\"種別\" Value=\"3\"/>"),
            QStringLiteral("<Property Key=\"細別\" Caption=\"細別\" Value=\"4\"/>"),
            QStringLiteral("<Property Key=\"撮影年月日\" Caption=\"撮影年月日\" Value=\"0\"/>"),
            QStringLiteral("</SetFolder>"),
            QStringLiteral("<ExportXML DataCheckEnabled=\"False\" StyleSheetEnabled=\"True\"/>"),
            QStringLiteral("<Index Caption=\"旧様式\">"),
            QStringLiteral("<Property komoku=\"発注者\" Value=\"高知県\"/>"),
            QStringLiteral("</Index>"),
            QStringLiteral("<PrintLabelData>"),
            QStringLiteral("<Label No=\"1\"/>"),
            QStringLiteral("</PrintLabelData>"),
            QStringLiteral("</OrvaneAlbum>"),
        };
        testsupport::writeCp932(legacyFile, lines.join(crlf) + crlf);
    }
};

TEST_F(LegacyAlbumFile, OpensWithItsLegacyFormsMapped)
{
    seam.answer(MsgResult::Ok);
    Album album;
    ASSERT_TRUE(reopen(album, legacyFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(album.Version(), QStringLiteral("16.0.1"));
    EXPECT_EQ(album.TemplateName(), QStringLiteral("国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO03.DTD）"));
    const PropertyList& attrs = *album.propertyList();
    EXPECT_EQ(attrs.Item(QStringLiteral("アルバム名"))->text(), QStringLiteral("旧アルバム"));
    EXPECT_EQ(attrs.Item(QStringLiteral("写真整理フラグ"))->text(), QStringLiteral("工事写真帳として提出"));
    EXPECT_EQ(attrs.Item(QStringLiteral("電子納品対象"))->text(), QStringLiteral("する"));
    EXPECT_FALSE(attrs.IsExists(QStringLiteral("写真整理フラグ(工事写真帳)")));
    EXPECT_FALSE(attrs.IsExists(QStringLiteral("写真整理フラグ(原本)")));
    const PropertyPtr added = attrs.items().last();
    EXPECT_EQ(added->key(), QStringLiteral("追加項目"));
    EXPECT_EQ(added->Caption(), QStringLiteral("追加"));
    EXPECT_EQ(added->length(), 20);
    EXPECT_TRUE(added->AllowCustomize());
    EXPECT_FALSE(added->ExportXML());

    // The tree of the file, with the forbidden colon replaced after the message, and written back to the database.
    QStringList tree;
    dumpFolders(*album.folderList(), tree);
    EXPECT_EQ(tree, (QStringList{"folder 工事管理情報|INDEX_C|0|1", "folder 未整理箱|Temp|1|1", "folder 基礎工@掘削|User|2|1",
                                 "folder 基礎工@掘削\\配筋|User|3|1"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("フォルダ名の変更のエラー"));
    EXPECT_EQ(seam.messages().first().text,
              QStringLiteral("フォルダ名に使用禁止の文字(\\ / : , ; * ? \" < > |)が\r使用されていた為、'@' に変換して続けます。\r\r"
                             "基礎工:掘削 → 基礎工@掘削"));
    EXPECT_EQ(album.database()->scalar(QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo=2")).toString(),
              QStringLiteral("基礎工@掘削"));

    // Photos and drawings come from the database, found in the files folder whatever its case.
    const PhotoList& photos = *album.photoList();
    EXPECT_EQ(photos.PhotoFolder(), legacyFiles + QStringLiteral("PHOTO/"));
    EXPECT_EQ(photos.DraftFolder(), legacyFiles + QStringLiteral("DRAFT/"));
    ASSERT_EQ(photos.count(), 2);
    const PhotoPtr first = photos.IndexItem(1);
    EXPECT_EQ(first->key(), QStringLiteral("P0000001"));
    EXPECT_EQ(first->FolderKey(), QStringLiteral("基礎工@掘削\\配筋"));
    EXPECT_EQ(first->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), QStringLiteral("鉄筋"));
    EXPECT_TRUE(first->propertyList()->Item(QStringLiteral("シリアル番号"))->value().isNull());
    const PhotoPtr second = photos.IndexItem(2);
    EXPECT_EQ(second->FolderKey(), kUnsortedBoxKey);
    EXPECT_EQ(second->propertyList()->Item(QStringLiteral("参考図タイトル001"))->text(), QStringLiteral("位置図"));
    ASSERT_EQ(photos.draftList()->count(), 1);
    EXPECT_EQ(photos.draftList()->items().first()->key(), QStringLiteral("D0000005"));
    EXPECT_EQ(photos.draftList()->items().first()->DraftFileName(), QStringLiteral("D0000005.TIF"));

    // Old layout forms: printed attributes listed by key, numeric Booleans.
    ReportStyle& r = *album.reportStyle();
    EXPECT_EQ(r.FormatName, LayoutFormat::TwoPhotos);
    EXPECT_FLOAT_EQ(r.MarginTwipsRight, 850.5f);
    EXPECT_FALSE(r.PhotoFontBold);
    EXPECT_TRUE(r.PrintQuality);
    EXPECT_TRUE(r.DaihyoEnabled);
    EXPECT_EQ(r.PrintStyleMarginTop[1], 1134);
    EXPECT_EQ(r.PrintStyleMarginRight[1], 850); // half to even
    EXPECT_EQ(r.PrintStyleMarginTop[0], 1418);
    EXPECT_FLOAT_EQ(r.AMarginTwipsRight, 800.0f);
    QStringList printed;
    for (const PropertyPtr& p : *r.PhotoPropertyList())
        printed << p->key() + QLatin1Char('=') + p->text();
    EXPECT_EQ(printed, (QStringList{"ダイジェスト対象=0", "写真区分=0", "工種=1", "種別=0", "細別=0", "写真タイトル=1", "撮影年月日=0"}));

    // Sorting levels of an earlier version gain the title level after "細別".
    QStringList levels;
    for (const PropertyPtr& p : *album.setFolder()->PhotoPropertyList())
        levels << p->key() + QLatin1Char('=') + p->text();
    EXPECT_EQ(levels, (QStringList{"写真区分=1", "工種=2", "種別=3", "細別=4", "写真タイトル=0", "撮影年月日=0"}));
    EXPECT_TRUE(album.setFolder()->SetFolderMoveEnabled());
    EXPECT_FALSE(album.exportXML()->DataCheckEnabled());
    EXPECT_TRUE(album.exportXML()->StyleSheetEnabled());

    // Rewritten at once: the old entries are gone, index and label data carried over unchanged.
    const XmlNode root = fileRoot(legacyFile);
    const QString text = fileText(legacyFile);
    EXPECT_FALSE(text.contains(QStringLiteral("写真整理フラグ(")));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("Index")).xml(),
              QStringLiteral("<Index Caption=\"旧様式\"><Property komoku=\"発注者\" Value=\"高知県\"/></Index>"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PrintLabelData")).xml(),
              QStringLiteral("<PrintLabelData><Label No=\"1\"/></PrintLabelData>"));
    EXPECT_EQ(root.attribute(QStringLiteral("TemplateName")), album.TemplateName());
}

// Numbers of the print layout that no layout can hold (a margin of 1e10 twips) keep their defaults and are named
// in one message; the album opens and is rewritten with the defaults. A text that is no number still fails the open.
TEST_F(LegacyAlbumFile, OutOfRangeLayoutNumbersKeepTheirDefaults)
{
    QString text = fileText(legacyFile);
    text.replace(QStringLiteral("MarginTwipsTop=\"1134\""), QStringLiteral("MarginTwipsTop=\"1e10\""));
    text.replace(QStringLiteral("PhotoCountVertical=\"2\""), QStringLiteral("PhotoCountVertical=\"99999\""));
    text.replace(QStringLiteral("<ReportStyleAlbumInfo MarginTwipsTop=\"500\" MarginTwipsLeft=\"600\""),
                 QStringLiteral("<ReportStyleAlbumInfo MarginTwipsTop=\"500\" MarginTwipsLeft=\"-1e39\""));
    testsupport::writeCp932(legacyFile, text);
    seam.answer(MsgResult::Ok);
    Album album;
    ASSERT_TRUE(reopen(album, legacyFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    const ReportStyle defaults{QString()};
    ReportStyle& r = *album.reportStyle();
    EXPECT_FLOAT_EQ(r.MarginTwipsTop, defaults.MarginTwipsTop);
    EXPECT_FLOAT_EQ(r.MarginTwipsBottom, 1134.0f);
    EXPECT_EQ(r.PhotoCountVertical, defaults.PhotoCountVertical);
    EXPECT_FLOAT_EQ(r.AMarginTwipsLeft, defaults.AMarginTwipsLeft);
    EXPECT_FLOAT_EQ(r.AMarginTwipsTop, 500.0f);
    EXPECT_EQ(r.PrintStyleMarginTop[1], 1418); // the default margin, whole
    EXPECT_EQ(r.PrintStyleMarginBottom[1], 1134);
    ASSERT_EQ(seam.messages().size(), 2); // the forbidden folder name, then the layout
    const QString message = seam.texts().last();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(legacyFile))) << message.toStdString();
    for (const char* name : {"MarginTwipsTop", "PhotoCountVertical", "ReportStyleAlbumInfo/MarginTwipsLeft"})
        EXPECT_TRUE(message.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(message.contains(QStringLiteral("MarginTwipsBottom")));
    EXPECT_TRUE(fileText(legacyFile).contains(QStringLiteral("MarginTwipsTop=\"1417.5\"")));
    album.CloseAlbum();

    // A number that is no number refuses the open, naming the file, the attribute and the value.
    seam.clear();
    text.replace(QStringLiteral("MarginTwipsTop=\"1e10\""), QStringLiteral("MarginTwipsTop=\"広い\""));
    testsupport::writeCp932(legacyFile, text);
    Album notANumber;
    EXPECT_FALSE(reopen(notANumber, legacyFile));
    EXPECT_EQ(seam.texts(), QStringList{AlbumBeyondBoundText(
                                NativePath(legacyFile),
                                AlbumPersisterQma::ValueNotOfItsTypeText(QStringLiteral("ReportStyle/MarginTwipsTop"),
                                                                         QStringLiteral("広い")))});
}

// The file tree is used only when it holds the unsorted box among two or more folders; otherwise the database.
TEST_F(LegacyAlbumFile, FolderSectionWithoutUnsortedBoxFallsBackToTheDatabase)
{
    QString text = fileText(legacyFile);
    text.replace(QStringLiteral("<Folder Key=\"未整理箱\" FolderType=\"Temp\" FolderNo=\"1\"/>\r\n"), QString());
    text.replace(QStringLiteral("<Folder Key=\"配筋\" FolderType=\"User\" FolderNo=\"3\"/>"),
                 QStringLiteral("<Folder Key=\"ファイルだけの子\" FolderType=\"User\" FolderNo=\"9\"/>"));
    testsupport::writeCp932(legacyFile, text);
    Album album;
    ASSERT_TRUE(reopen(album, legacyFile));
    QStringList tree;
    dumpFolders(*album.folderList(), tree);
    EXPECT_EQ(tree, (QStringList{"folder 工事管理情報|INDEX_C|0|1", "folder 未整理箱|Temp|1|1", "folder 基礎工@掘削|User|2|1",
                                 "folder 基礎工@掘削\\配筋|User|3|1"}));
}

// The legacy file and its database with `tops` more folders at the top after its own, each with `below` children, the
// children of every fifth with two of their own: names with the characters a file escapes, rows in the order of the
// file. The lines dumpFolders gives for the whole tree.
QStringList addManyFolders(const QString& file, const QString& database, int tops, int below)
{
    QStringList dump = {"folder 工事管理情報|INDEX_C|0|1", "folder 未整理箱|Temp|1|1", "folder 基礎工@掘削|User|2|1",
                        "folder 基礎工@掘削\\配筋|User|3|1"};
    QString section;
    auto conn = SqlDatabase::open(database, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    const QString insert =
        QStringLiteral("INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,?,?,?)");
    int number = 10;
    conn->exec(QStringLiteral("BEGIN"));
    const auto add = [&](const QString& name, const QString& type, int parent, int order, const QString& path) {
        const int n = number++;
        conn->execute(insert, {n, name, type, parent, order});
        const QString full = path.isEmpty() ? name : path + QLatin1Char('\\') + name;
        dump << QStringLiteral("folder %1|%2|%3|1").arg(full, type).arg(n);
        QString escaped = name;
        escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('\''), QStringLiteral("&apos;"));
        section += QStringLiteral("<Folder Key=\"%1\" FolderType=\"%2\" FolderNo=\"%3\"").arg(escaped, type).arg(n);
        return std::pair{n, full};
    };
    for (int t = 0; t < tops; ++t) {
        const auto [top, topPath] =
            add(QStringLiteral("工種%1 & 'その%1'").arg(t), FolderType::User, -1, t + 3, QString());
        section += QStringLiteral(">\r\n");
        for (int c = 0; c < below; ++c) {
            const auto [child, childPath] =
                add(QStringLiteral("細別 %1-%2").arg(t).arg(c, 3, 10, QLatin1Char('0')), FolderType::User, top, c + 1, topPath);
            if (c % 5 != 0) {
                section += QStringLiteral("/>\r\n");
                continue;
            }
            section += QStringLiteral(">");
            add(QStringLiteral("測点No.%1").arg(c), FolderType::User, child, 1, childPath);
            section += QStringLiteral("/>");
            add(QStringLiteral("測点No.%1+20").arg(c), FolderType::User, child, 2, childPath);
            section += QStringLiteral("/></Folder>\r\n");
        }
        section += QStringLiteral("</Folder>\r\n");
    }
    conn->exec(QStringLiteral("COMMIT"));
    conn.reset();
    QString text = platform::fromCp932(testsupport::readFile(file));
    text.replace(QStringLiteral("</Folder>\r\n</FolderList>"), QStringLiteral("</Folder>\r\n") + section + QStringLiteral("</FolderList>"));
    testsupport::writeCp932(file, text);
    return dump;
}

// A file tree of many folders (3,684) opens with every folder of the file in its place, with its key, type and number;
// saved whole it opens so again from the file, and opened from the rows (after the open's silent save) the same.
TEST_F(LegacyAlbumFile, AFileTreeOfManyFoldersOpensAsTheFileHoldsIt)
{
    const QStringList expected = addManyFolders(legacyFile, legacyFiles + QStringLiteral("LEGACY.DB"), 40, 65);
    ASSERT_EQ(expected.size(), 4 + 40 * (1 + 65 + 13 * 2));
    seam.answer(MsgResult::Ok);
    Album album;
    ASSERT_TRUE(reopen(album, legacyFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    QStringList tree;
    dumpFolders(*album.folderList(), tree);
    EXPECT_EQ(tree, expected);
    ASSERT_TRUE(saveFull(album, legacyFile));
    const QByteArray saved = testsupport::readFile(legacyFile);
    ASSERT_EQ(platform::fromCp932(saved).count(QStringLiteral("<Folder ")), expected.size());
    album.CloseAlbum();
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from the file a full save wrote" : "from the rows, the open's silent save after it");
        if (fromFile)
            testsupport::writeFile(legacyFile, saved);
        else
            ASSERT_EQ(fileText(legacyFile).count(QStringLiteral("<Folder ")), 0);
        Album reopened;
        ASSERT_TRUE(reopen(reopened, legacyFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
        tree.clear();
        dumpFolders(*reopened.folderList(), tree);
        EXPECT_EQ(tree, expected);
    }
}

// A received file whose folder list holds a folder's number twice (a second folder at the top, or below another): the
// rows hold one folder of that number, and the open takes their tree, the folder shown once with its photo; the
// other is not shown, so that no command on it (a delete of it, empty as it looks) takes the folder of the rows.
TEST_F(AlbumFileTest, AFolderListRepeatingANumberOpensAsTheRowsHoldIt)
{
    for (const bool below : {false, true}) {
        SCOPED_TRACE(below ? "below another folder" : "at the top");
        Album album;
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        FolderListPtr shot;
        FolderListPtr other;
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("撮影"), &shot));
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("他"), &other));
        addPhoto(album, shot, {{QStringLiteral("写真タイトル"), QStringLiteral("掘削")}});
        ASSERT_TRUE(saveFull(album, albumFile));
        QStringList expected;
        dumpFolders(*album.folderList(), expected);
        album.CloseAlbum();
        QString text = fileText(albumFile);
        const QString number = QString::number(shot->FolNumber());
        const QString repeated = QStringLiteral("<Folder Key=\"空\" FolderType=\"User\" FolderNo=\"") + number + "\"/>";
        const QString otherFolder =
            QStringLiteral("<Folder Key=\"他\" FolderType=\"User\" FolderNo=\"%1\"/>").arg(other->FolNumber());
        ASSERT_EQ(text.count(otherFolder), 1);
        text.replace(otherFolder, below ? QString(otherFolder).replace(QStringLiteral("/>"), QStringLiteral(">"))
                                              + repeated + QStringLiteral("</Folder>")
                                        : otherFolder + repeated);
        testsupport::writeCp932(albumFile, text);
        for (int open = 0; open < 2; ++open) { // the file as received, then as the open's silent save left it
            SCOPED_TRACE(open);
            Album reopened;
            ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join(QLatin1Char('|')).toStdString();
            QStringList tree;
            dumpFolders(*reopened.folderList(), tree);
            EXPECT_EQ(tree, expected);
            ASSERT_EQ(reopened.photoList()->count(), 1);
            EXPECT_EQ(reopened.photoList()->items().first()->FolderKey(), QStringLiteral("撮影"));
            reopened.CloseAlbum();
        }
        QFile::remove(albumFile);
        QDir(filesFolder(albumFile)).removeRecursively();
    }
}

// `inner` put at the start of the element `path` of a settings file's text (the names from a child of the root down,
// "ReportStyle/PhotoPropertyList"; the first element of each name after the one before), made whole when it is empty.
void putIntoList(QString& text, const QString& path, const QString& inner)
{
    qsizetype at = 0;
    QString name;
    for (const QString& n : path.split(QLatin1Char('/'))) {
        name = n;
        at = text.indexOf(QRegularExpression(QStringLiteral("<") + name + QStringLiteral("[\\s/>]")), at);
        ASSERT_GE(at, 0) << path.toStdString();
    }
    const qsizetype end = text.indexOf(QLatin1Char('>'), at);
    if (text.at(end - 1) == QLatin1Char('/'))
        text.replace(end - 1, 2, QLatin1Char('>') + inner + QStringLiteral("</") + name + QLatin1Char('>'));
    else
        text.insert(end + 1, inner);
}

// A received file whose lists (the album's attributes, the sorting levels, the print layout's two selections) hold
// many small elements (65,000 in each, 240,000 in one, up to 1 MB): it opens, its silent save writes what the open took,
// and it opens again as it was; the open takes at most 8 × the file more than the open of the album as it was made
// (its template, its database). A list of more keys than its reader takes (kMostSettingsEntries) is refused at the
// open, naming the file, the list and the bound; lists at the bound, all four at once, are written by the silent save
// as what the open takes again.
TEST_F(AlbumFileTest, ListsOfManyEntriesOpenAgainAsTheyWereOrAreRefusedNamingTheirBound)
{
    const QStringList lists = {QStringLiteral("AlbumPropertyList"), QStringLiteral("SetFolder"),
                               QStringLiteral("ReportStyle/PhotoPropertyList"),
                               QStringLiteral("ReportStyle/ReportStylePhotoInfo/PhotoPropertyList")};
    {
        Album made;
        createOnDisk(made, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(savePro(made, albumFile));
        made.CloseAlbum();
    }
    const QString text = fileText(albumFile);
    // Opens the album file as it stands: whether it opened, and what it holds.
    const auto open = [&](QStringList& dump) {
        Album album;
        const bool opened = reopen(album, albumFile);
        dump = opened ? dumpAlbum(album) : QStringList();
        if (opened)
            album.CloseAlbum();
        return opened;
    };
    // The entries the open takes of each list, and what the open of the album as it was made takes.
    std::map<QString, qsizetype> taken;
    const qint64 plainPeak = testsupport::peakBytesOf([&] {
        Album album;
        ASSERT_TRUE(reopen(album, albumFile));
        taken[lists.at(0)] = album.propertyList()->count();
        taken[lists.at(1)] = album.setFolder()->PhotoPropertyList()->count();
        taken[lists.at(2)] = album.reportStyle()->PhotoPropertyList()->count();
        taken[lists.at(3)] = album.reportStyle()->PPhotoPropertyList()->count();
        album.CloseAlbum();
    });
    ASSERT_FALSE(HasFatalFailure());
    // `n` entries of keys of their own ("k0" ...), each as the writer writes an entry of the list at its largest.
    const auto keyed = [](const QString& list, qsizetype n) {
        QString entries;
        for (qsizetype i = 0; i < n; ++i) {
            entries += list == QLatin1String("AlbumPropertyList")
                ? QStringLiteral("<Property Key=\"k%1\" Value=\"v\" AllowCustomize=\"True\" Caption=\"k%1\"/>").arg(i)
                : QStringLiteral("<Property Key=\"k%1\" Caption=\"k%1\" Value=\"0\"/>").arg(i);
        }
        return entries;
    };
    // 65,000 in each list, then 240,000 in the sorting levels (whose reader once made a level of each).
    for (const int n : {65000, 240000}) {
        SCOPED_TRACE(n);
        QString many = text;
        for (const QString& list : n == 65000 ? lists : QStringList{lists.at(1)})
            putIntoList(many, list, QStringLiteral("<x/>").repeated(n));
        ASSERT_FALSE(HasFatalFailure());
        testsupport::writeCp932(albumFile, many);
        const qint64 bytes = QFileInfo(albumFile).size();
        seam.clear();
        QStringList first;
        bool opened = false;
        const qint64 peak = testsupport::peakBytesOf([&] { opened = open(first); });
        ASSERT_TRUE(opened) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_LE(peak - plainPeak, 8 * bytes)
            << peak << " bytes (" << plainPeak << " without the entries) for a file of " << bytes;
        QStringList again;
        ASSERT_TRUE(open(again)) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(again, first);
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    }
    for (const QString& list : lists) {
        SCOPED_TRACE(list.toStdString() + " past the bound");
        QString past = text;
        putIntoList(past, list, keyed(list, kMostSettingsEntries + 1));
        testsupport::writeCp932(albumFile, past);
        seam.clear();
        QStringList dump;
        EXPECT_FALSE(open(dump));
        EXPECT_EQ(seam.texts(),
                  QStringList{AlbumBeyondBoundText(NativePath(albumFile), SettingsListTooLongText(list))});
        EXPECT_EQ(testsupport::readFile(albumFile), platform::toCp932(past)); // left as it came
    }
    // Every list at the bound: the most the writers write of them.
    QString full = text;
    for (const QString& list : lists)
        putIntoList(full, list, keyed(list, kMostSettingsEntries - taken[list]));
    ASSERT_FALSE(HasFatalFailure());
    testsupport::writeCp932(albumFile, full);
    seam.clear();
    QStringList first;
    ASSERT_TRUE(open(first)) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(first.filter(QRegularExpression(QStringLiteral("^album k\\d+\\|"))).size(),
              kMostSettingsEntries - taken[lists.at(0)]);
    QStringList again;
    ASSERT_TRUE(open(again)) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(again, first);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
}

// Received files of large shapes the lists' and the held parts' bounds meet: a print layout of two selections (2,600
// entries each), of two lists of the attributes printed with the photos, or of 5,000 entries and a second selection of
// one; index and labels' data under xml:space="preserve" of many elements without blanks between them; an attribute
// of the index data's and the labels' data's own elements named with a half-width katakana. Each opens, is closed
// (its silent save) and opens again as it was: the first selection of each kind, its repeats named once at the first
// open; the held parts written byte for byte as they came. One past the held parts' bound is refused at the first
// open, naming the file and the bound, and the file is left as it came.
TEST_F(AlbumFileTest, ReceivedLargeShapesOpenAgainAsTheyWereOrAreRefusedAtTheFirstOpen)
{
    {
        Album made;
        createOnDisk(made, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(savePro(made, albumFile));
        made.CloseAlbum();
    }
    const QString text = fileText(albumFile);
    const qsizetype layoutFrom = text.indexOf(QStringLiteral("<ReportStyle "));
    const qsizetype layoutInner = text.indexOf(QLatin1Char('>'), layoutFrom) + 1;
    const qsizetype layoutEnd = text.indexOf(QStringLiteral("</ReportStyle>"));
    ASSERT_GT(layoutFrom, 0);
    ASSERT_GT(layoutEnd, layoutInner);
    ASSERT_FALSE(text.contains(QStringLiteral("<Index")));
    // `n` entries of a selection, their keys `prefix` and a number.
    const auto entries = [](const char* prefix, int n) {
        QString out;
        for (int i = 0; i < n; ++i)
            out += QStringLiteral("<Property Key=\"%1%2\" Caption=\"%1%2\" Value=\"1\"/>").arg(QLatin1String(prefix)).arg(i);
        return out;
    };
    const auto selection = [&](const char* prefix, int n) {
        return QStringLiteral("<PhotoPropertyList>") + entries(prefix, n) + QStringLiteral("</PhotoPropertyList>");
    };
    const auto photoInfo = [&](const char* prefix, int n) {
        return QStringLiteral("<ReportStylePhotoInfo MarginTwipsTop=\"100\">") + selection(prefix, n)
            + QStringLiteral("</ReportStylePhotoInfo>");
    };
    const QString albumInfo = QStringLiteral("<ReportStyleAlbumInfo MarginTwipsTop=\"200\"/>");
    // Held data under xml:space="preserve", `n` elements without a blank between them.
    const auto preserved = [](const QString& name, const QString& element, int n) {
        return QLatin1Char('<') + name + QStringLiteral(" xml:space=\"preserve\">") + element.repeated(n)
            + QStringLiteral("</") + name + QLatin1Char('>');
    };
    const QString katakanaIndex = QStringLiteral(
        "<Index ｶ=\"ｶﾅ\" width=\"\"><Property komoku=\"発注者\" Value=\"国土交通省\"/><!--a><b--></Index>");
    const QString katakanaLabels =
        QStringLiteral("<PrintLabelData ｶ=\"1\"><Label No=\"1\" Text=\"第1巻\"/></PrintLabelData>");
    struct Row {
        const char* name;
        QString layout;  // the print layout's contents; "" as made
        QString index;   // the index data; "" none
        QString labels;  // the labels' data; "" none
        QStringList print; // the first and last keys of each selection taken, and their number: "p0 p2599 2600"
        QString repeats;   // named at the first open; "" no box
        QString refusal;   // the bound named at the first open; "" it opens
    };
    const Row rows[] = {
        {"two print selections of 2,600 each",
         selection("p", 2600) + selection("q", 2600) + albumInfo + photoInfo("r", 1), QString(), QString(),
         {QStringLiteral("p0 p2599 2600"), QStringLiteral("r0 r0 1")}, QStringLiteral("ReportStyle/PhotoPropertyList（2個）"),
         QString()},
        {"two lists of the attributes printed with the photos, 2,600 each",
         selection("p", 1) + albumInfo + photoInfo("r", 2600) + photoInfo("s", 2600), QString(), QString(),
         {QStringLiteral("p0 p0 1"), QStringLiteral("r0 r2599 2600")},
         QStringLiteral("ReportStyle/ReportStylePhotoInfo（2個）"), QString()},
        {"a selection of 5,000 and a second of one",
         selection("p", 5000) + selection("q", 1) + albumInfo + photoInfo("r", 1), QString(), QString(),
         {QStringLiteral("p0 p4999 5000"), QStringLiteral("r0 r0 1")}, QStringLiteral("ReportStyle/PhotoPropertyList（2個）"),
         QString()},
        {"preserved index and labels' data of 1,000 elements", QString(),
         preserved(QStringLiteral("Index"), QStringLiteral("<Property komoku=\"k\" Value=\"v\"/>"), 1000),
         preserved(QStringLiteral("PrintLabelData"), QStringLiteral("<Label/>"), 1000), {}, QString(), QString()},
        {"preserved index and labels' data of 25,001 elements", QString(),
         preserved(QStringLiteral("Index"), QStringLiteral("<a/>"), 25001),
         preserved(QStringLiteral("PrintLabelData"), QStringLiteral("<b/>"), 25001), {}, QString(), QString()},
        {"preserved index and labels' data of 49,000 elements", QString(),
         preserved(QStringLiteral("Index"), QStringLiteral("<a/>"), 49000),
         preserved(QStringLiteral("PrintLabelData"), QStringLiteral("<b/>"), 49000), {}, QString(), QString()},
        {"preserved index data one element past the bound", QString(),
         preserved(QStringLiteral("Index"), QStringLiteral("<a/>"), int(XmlDocument::kMostKeptNodes) + 1), QString(), {},
         QString(), XmlTooManyNodesText(XmlDocument::kMostKeptNodes)},
        {"an attribute named in half-width katakana in the index and labels' data", QString(), katakanaIndex,
         katakanaLabels, {}, QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString received = text;
        if (!row.layout.isEmpty())
            received.replace(layoutInner, layoutEnd - layoutInner, row.layout);
        received.replace(QStringLiteral("</OrvaneAlbum>"), row.index + row.labels + QStringLiteral("</OrvaneAlbum>"));
        testsupport::writeCp932(albumFile, received);
        const QByteArray receivedBytes = testsupport::readFile(albumFile);
        QStringList first;
        for (int open = 0; open < 2; ++open) { // the file as received, then as the close left it
            SCOPED_TRACE(open);
            seam.clear();
            seam.answer(MsgResult::Ok);
            AlbumSession session;
            session.setTemplateFolder(templateFolder);
            session.setOpenMode(OpenMode::OpenAlbum);
            const AlbumSession::Result opened = session.openFile(albumFile);
            if (!row.refusal.isEmpty()) {
                EXPECT_NE(opened, AlbumSession::Result::Done);
                ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('|').toStdString();
                EXPECT_EQ(seam.texts().first(), AlbumBeyondBoundText(NativePath(albumFile), row.refusal));
                EXPECT_EQ(testsupport::readFile(albumFile), receivedBytes);
                break;
            }
            ASSERT_EQ(opened, AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
            Album& album = *session.album();
            if (open == 0 && !row.repeats.isEmpty()) {
                ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('|').toStdString();
                EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(albumFile)));
                EXPECT_TRUE(seam.texts().first().contains(row.repeats)) << seam.texts().first().toStdString();
            } else {
                EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
            }
            const auto taken = [](const PropertyList& list) {
                QStringList keys;
                for (const PropertyPtr& p : list)
                    keys << p->key();
                return keys.isEmpty() ? QString()
                                      : keys.first() + QLatin1Char(' ') + keys.last() + QLatin1Char(' ')
                        + QString::number(keys.size());
            };
            if (!row.print.isEmpty()) {
                EXPECT_EQ(taken(*album.reportStyle()->PhotoPropertyList()), row.print.at(0));
                EXPECT_EQ(taken(*album.reportStyle()->PPhotoPropertyList()), row.print.at(1));
                EXPECT_EQ(album.reportStyle()->PMarginTwipsTop, 100.0f);
                EXPECT_EQ(album.reportStyle()->AMarginTwipsTop, 200.0f);
            }
            const QStringList dump = dumpAlbum(album);
            if (open == 0) {
                // Held as they came, they are written by the close byte for byte.
                first = dump;
                session.closeSilently();
                const QByteArray written = testsupport::readFile(albumFile);
                for (const QString& held : {row.index, row.labels}) {
                    if (!held.isEmpty())
                        EXPECT_TRUE(written.contains(platform::toCp932(held))) << held.left(200).toStdString();
                }
                continue;
            }
            EXPECT_EQ(dump, first);
            if (!row.index.isEmpty())
                EXPECT_EQ(album.indexData().xml(), XmlDocument::parseText(row.index).documentElement().xml());
            if (!row.labels.isEmpty())
                EXPECT_EQ(album.printLabelData().xml(), XmlDocument::parseText(row.labels).documentElement().xml());
            // Made trees by those asks, they are written as trees are, and read again as they were.
            session.closeSilently();
            const XmlDocument written = ReadAlbumSettingsTree(albumFile);
            ASSERT_TRUE(written);
            for (const QString& held : {row.index, row.labels}) {
                if (held.isEmpty())
                    continue;
                const XmlNode root = XmlDocument::parseText(held).documentElement();
                EXPECT_EQ(XmlHeldElement(written.documentElement().firstChildElement(root.name())).xml(), root.xml());
            }
        }
    }
}

// An album whose settings file, as its saves would write it, the open's own reader refuses (a list of more entries
// than its reader takes, index data of more nodes than a held part keeps): neither "保存" nor the silent save places
// it; the file stays as the save before wrote it, and each says which list or bound, naming the file. The album
// opens again from that file.
TEST_F(AlbumFileTest, ASaveTheOpenWouldRefuseLeavesTheFileAndNamesTheBound)
{
    const auto entries = [](PropertyList& list, int n) {
        for (int i = 0; i < n; ++i) {
            PropertyPtr p = list.Add();
            p->setKey(QStringLiteral("k%1").arg(i));
            p->setCaption(p->key());
            p->setValue(QStringLiteral("1"));
        }
    };
    const int past = int(kMostSettingsEntries) + 1;
    const struct {
        const char* name;
        std::function<void(Album&)> change;
        QString bound;
    } rows[] = {
        {"a print selection past its bound", [&](Album& a) { entries(*a.reportStyle()->PhotoPropertyList(), past); },
         SettingsListTooLongText(QStringLiteral("ReportStyle/PhotoPropertyList"))},
        {"the attributes printed with the photos past their bound",
         [&](Album& a) { entries(*a.reportStyle()->PPhotoPropertyList(), past); },
         SettingsListTooLongText(QStringLiteral("ReportStyle/ReportStylePhotoInfo/PhotoPropertyList"))},
        {"sorting levels past their bound", [&](Album& a) { entries(*a.setFolder()->PhotoPropertyList(), past); },
         SettingsListTooLongText(QStringLiteral("SetFolder"))},
        {"index data past the nodes a held part keeps",
         [](Album& a) {
             a.setIndexData(XmlDocument::parseText(QStringLiteral("<Index>")
                                                   + QStringLiteral("<a/>").repeated(XmlDocument::kMostKeptNodes + 1)
                                                   + QStringLiteral("</Index>"))
                                .documentElement());
         },
         XmlTooManyNodesText(XmlDocument::kMostKeptNodes)},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = state.dir() + QStringLiteral("/refused%1/Album.qma").arg(++n);
        QDir().mkpath(QFileInfo(file).absolutePath());
        Album album;
        createOnDisk(album, file);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(saveFull(album, file));
        const QByteArray before = testsupport::readFile(file);
        row.change(album);
        seam.clear();
        EXPECT_FALSE(savePro(album, file));
        EXPECT_FALSE(saveFull(album, file));
        EXPECT_EQ(testsupport::readFile(file), before);
        const QString why =
            QStringLiteral("\r") + platform::failureNamingFile(NativePath(file), SettingsNotPlacedText(row.bound));
        // Every writer says it in the same words, naming no routine.
        EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("アルバムSAVEエラー") + why,
                                             QStringLiteral("アルバムSAVEエラー") + why}));
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Album.qma")});
        album.CloseAlbum();
        seam.clear();
        Album again;
        EXPECT_TRUE(reopen(again, file)) << seam.texts().join('|').toStdString();
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
        again.CloseAlbum();
    }
}

// A folder of the file tree whose number is no number is no folder of the rows: the open takes the rows' tree, every
// folder of the rows in its place and the file's own not shown, wherever it lies in a tree of many, without a box of
// a damaged album.
TEST_F(LegacyAlbumFile, AFileTreeFolderNumberThatIsNoNumberOpensTheRowsTree)
{
    const QStringList expected = addManyFolders(legacyFile, legacyFiles + QStringLiteral("LEGACY.DB"), 20, 30);
    const QString whole = fileText(legacyFile);
    const QString damaged = QStringLiteral("<Folder Key=\"番号なし\" FolderType=\"User\" FolderNo=\"二\"/>");
    const struct {
        const char* where;
        QString after; // the text the folder is put after
    } cases[] = {
        {"first in a folder at the top", QStringLiteral("FolderNo=\"10\">\r\n")},
        {"in a folder's folder", QStringLiteral("FolderNo=\"12\"/>")},
        {"the last of many, at the top", QStringLiteral("FolderNo=\"%1\"/>\r\n</Folder>\r\n").arg(10 + 20 * 43 - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const qsizetype at = whole.lastIndexOf(c.after);
        ASSERT_GE(at, 0);
        testsupport::writeCp932(legacyFile, QString(whole).insert(at + c.after.size(), damaged));
        seam.clear();
        seam.answer(MsgResult::Ok);
        Album album;
        ASSERT_TRUE(reopen(album, legacyFile)) << seam.texts().join('|').toStdString();
        QStringList tree;
        dumpFolders(*album.folderList(), tree);
        EXPECT_EQ(tree, expected);
        for (const QString& text : seam.texts())
            EXPECT_FALSE(text.startsWith(QStringLiteral("アルバムの仕分け箱情報が壊れています"))) << text.toStdString();
    }
}

// The legacy file with a "Master" folder (with a child of its own) after the user folders.
void addMasterFolder(const QString& file)
{
    QString text = platform::fromCp932(testsupport::readFile(file));
    text.replace(QStringLiteral("<Folder Key=\"配筋\" FolderType=\"User\" FolderNo=\"3\"/>\r\n</Folder>"),
                 QStringLiteral("<Folder Key=\"配筋\" FolderType=\"User\" FolderNo=\"3\"/>\r\n</Folder>\r\n"
                                "<Folder Key=\"標準\" FolderType=\"Master\" FolderNo=\"7\">\r\n"
                                "<Folder Key=\"無視\" FolderType=\"Master\" FolderNo=\"8\"/>\r\n</Folder>"));
    testsupport::writeCp932(file, text);
}

// A "Master" folder of a file tree is replaced by the tree of its master file; its own children are not taken.
TEST_F(LegacyAlbumFile, MasterFoldersOfTheFileTreeComeFromTheirMasterFile)
{
    addMasterFolder(legacyFile);
    QStringList asked;
    AlbumPersisterQma persister;
    persister.setConnectionString(legacyFile);
    persister.setMasterFolderLoader([&asked](FolderList& root, const QString& master) {
        asked << master;
        FolderListPtr n = root.Add();
        n->setKey(QStringLiteral("マスタから"));
    });
    Album album;
    album.setTemplateFolder(templateFolder);
    ASSERT_TRUE(album.openAlbum(persister));
    EXPECT_EQ(asked, QStringList{QStringLiteral("標準")});
    QStringList tree;
    dumpFolders(*album.folderList(), tree);
    EXPECT_EQ(tree.last(), QStringLiteral("folder マスタから||0|1"));
    EXPECT_FALSE(tree.join(QLatin1Char(',')).contains(QStringLiteral("無視")));
}

// An album session hands the master reader it was given to the open.
TEST_F(LegacyAlbumFile, TheSessionOpensMasterFoldersWithItsMasterReader)
{
    addMasterFolder(legacyFile);
    QStringList asked;
    AlbumSession session;
    session.setTemplateFolder(templateFolder);
    session.setMasterFolderLoader([&asked](FolderList& root, const QString& master) {
        asked << master;
        root.Add()->setKey(QStringLiteral("マスタから"));
    });
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(legacyFile), AlbumSession::Result::Done) << seam.texts().join('\n').toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("標準")});
    EXPECT_TRUE(session.album()->folderList()->SearchFolder(QStringLiteral("マスタから")));
    session.closeSilently();
}

} // namespace album_AlbumFileTest
using namespace album_AlbumFileTest;
