// Every value the program cuts to a length is cut between two characters: a surrogate pair across the limit is left
// out whole, so that no half of one reaches the album. Each way a value is cut, on an album made, saved ("FileSave")
// and opened again through the album session; and what is typed or pasted with half of a pair is named and taken as
// U+FFFD.
#include "../album/AlbumFileFixture.h"

#include "album/AlbumSession.h"
#include "album/AlbumStore.h"
#include "attributes/AlbumPropertyRules.h"
#include "attributes/MultiLineTextBox.h"
#include "attributes/PhotoPropertyUI.h"
#include "attributes/PhotoPropertyVisit.h"
#include "common/StringFunctions.h"
#include "ui/FormHelpers.h"

#include <QImage>
#include <QLineEdit>

#include <functional>

namespace {

using albumfile::AlbumFileTest;
using albumfile::kTemplateName;
using Result = AlbumSession::Result;

const QString kPair = QStringLiteral("𠮷");

QString times(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

class CutsKeepPairs : public AlbumFileTest {
public:
    // The rows of the table below reach the album through these.
    AlbumSession session;
    PhotoPtr photo;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        session.setTemplateFolder(templateFolder);
        session.setAlbumFilePath(albumFile);
        session.setOpenMode(OpenMode::NewAlbum);
        ASSERT_EQ(session.newAlbum(kTemplateName), Result::Done);
        Album& album = *session.album();
        photo = addPhoto(album, nullptr, {});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(photo->PhotoFullPath(), "JPEG"));
        ASSERT_TRUE(picture.save(photo->StampFullPath(), "JPEG"));
        // An album attribute that the template does not define, as an import adds it.
        PropertyPtr year = album.propertyList()->Add();
        year->setKey(QStringLiteral("発注年度"));
        seam.clear();
    }

    QString dir() const { return state.dir(); }

    // A drawing file of that name to take in.
    QString drawingFile(const QString& name) const
    {
        const QString path = state.dir() + QStringLiteral("/図面/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        EXPECT_TRUE(picture.save(path, "JPEG"));
        return path;
    }

    // The value after "FileSave", a close and a new open.
    QString reopenedPhotoValue(const QString& key)
    {
        const PhotoPtr again = session.album()->photoList()->Item(photo->key());
        const PropertyPtr p = again ? again->propertyList()->Item(key) : nullptr;
        return p ? p->text() : QStringLiteral("<none>");
    }
};

// One way a value is cut: what puts it into the album (with the photo information window open on the photo, or
// after it has committed when `apply` takes none), where it is read back, what it must read.
struct Cut {
    const char* name;
    std::function<void(CutsKeepPairs&, PhotoPropertyUI*)> apply;
    bool inWindow;
    bool albumAttribute; // else a photo attribute
    QString key;
    QString expected;
};

TEST_F(CutsKeepPairs, EveryCutValueReadsBackCutBetweenCharacters)
{
    const QString iniFolder = state.dir() + QStringLiteral("/IniFiles/");
    testsupport::writeCp932(iniFolder + QStringLiteral("corins.ini"), QStringLiteral("発注年度,2,年度\r\n"));

    const QList<Cut> cuts = {
        {"drawing file name taken in (127)",
         [](CutsKeepPairs& t, PhotoPropertyUI* w) {
             ASSERT_TRUE(w->AddDraft(t.drawingFile(times('a', 126) + kPair + QStringLiteral(".jpg"))));
         },
         true, false, QStringLiteral("参考図ファイル日本語名001"), times('a', 126)},
        {"drawing title taken from the file name (80)",
         [](CutsKeepPairs& t, PhotoPropertyUI* w) {
             ASSERT_TRUE(w->AddDraft(t.drawingFile(times('t', 79) + kPair + QStringLiteral(".jpg"))));
         },
         true, false, QStringLiteral("参考図タイトル002"), times('t', 79)},
        {"drawing title typed (80)",
         [](CutsKeepPairs&, PhotoPropertyUI* w) {
             w->visit().setCell(0, PhotoPropertyVisit::TitleCol, times('b', 79) + kPair);
         },
         true, false, QStringLiteral("参考図タイトル001"), times('b', 79)},
        {"drawing additional information typed (127)",
         [](CutsKeepPairs&, PhotoPropertyUI* w) {
             w->visit().setCell(0, PhotoPropertyVisit::InfoCol, times('c', 126) + kPair + QStringLiteral("x"));
         },
         true, false, QStringLiteral("付加情報予備001"), times('c', 126)},
        {"drawing file name typed, a pair ending at the limit stays (127)",
         [](CutsKeepPairs&, PhotoPropertyUI* w) {
             w->visit().setCell(1, PhotoPropertyVisit::SourceNameCol, times('d', 125) + kPair + kPair);
         },
         true, false, QStringLiteral("参考図ファイル日本語名002"), times('d', 125) + kPair},
        {"grid cell typed or pasted over its length",
         [](CutsKeepPairs& t, PhotoPropertyUI*) {
             QLineEdit cell;
             SetTextLimit(&cell, 127);
             cell.insert(times('f', 126) + kPair);
             t.photo->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(cell.text());
             ASSERT_TRUE(t.session.store()->UpdatePhotoData(*t.photo));
         },
         false, false, QStringLiteral("写真タイトル"), times('f', 126)},
        {"attribute text box typed or pasted over its length",
         [](CutsKeepPairs& t, PhotoPropertyUI*) {
             MultiLineTextBox box;
             box.setMaxLength(127);
             box.insertPlainText(times('e', 126) + kPair);
             t.session.album()->propertyList()->Item(QStringLiteral("備考"))->setValue(box.Text());
         },
         false, true, QStringLiteral("備考"), times('e', 126)},
        {"order year of a CORINS file (4)",
         [iniFolder](CutsKeepPairs& t, PhotoPropertyUI*) {
             const QString xml = t.dir() + QStringLiteral("/corins.xml");
             QFile file(xml);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><コリンズ><工事><年度>202").toUtf8()
                        + kPair.toUtf8() + QStringLiteral("</年度></工事></コリンズ>").toUtf8());
             file.close();
             ASSERT_TRUE(AlbumPropertyRules::ImportRecordFile(QStringLiteral("corins"),
                                                              *t.session.album()->propertyList(), xml, iniFolder));
         },
         false, true, QStringLiteral("発注年度"), QStringLiteral("202")},
    };

    {
        PhotoPropertyUI w({});
        w.setAlbumKind(true, false, "0");
        w.setPhoto(photo);
        for (const Cut& c : cuts) {
            if (c.inWindow) {
                c.apply(*this, &w);
                ASSERT_FALSE(HasFatalFailure()) << c.name;
            }
        }
        ASSERT_TRUE(w.SubOK());
    }
    for (const Cut& c : cuts) {
        if (!c.inWindow) {
            c.apply(*this, nullptr);
            ASSERT_FALSE(HasFatalFailure()) << c.name;
        }
    }
    ASSERT_EQ(session.save(), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
    session.closeSilently();
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(albumFile), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();

    for (const Cut& c : cuts) {
        const QString value =
            c.albumAttribute ? session.album()->propertyList()->Item(c.key)->text() : reopenedPhotoValue(c.key);
        EXPECT_EQ(value, c.expected) << c.name;
        EXPECT_FALSE(HasLoneSurrogate(value)) << c.name;
    }
    EXPECT_TRUE(seam.texts().filter(QStringLiteral("サロゲート")).isEmpty())
        << seam.texts().join(QLatin1Char('|')).toStdString();
}

// Half of a pair that is pasted or typed is named in one message and taken as U+FFFD, never as a silent "?".
TEST_F(CutsKeepPairs, AHalfPastedIntoADrawingCellIsNamedAndTakenAsTheReplacementCharacter)
{
    {
        PhotoPropertyUI w({});
        w.setAlbumKind(true, false, "0");
        w.setPhoto(photo);
        ASSERT_TRUE(w.AddDraft(drawingFile(QStringLiteral("位置図.jpg"))));
        seam.clear();
        w.visit().setCell(0, PhotoPropertyVisit::TitleCol, QStringLiteral("位置") + QChar(0xD842));
        ASSERT_EQ(seam.texts().size(), 1);
        EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("参考図タイトル")))
            << seam.texts().first().toStdString();
        EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("U+D842"))) << seam.texts().first().toStdString();
        ASSERT_TRUE(w.SubOK());
    }
    ASSERT_EQ(session.save(), Result::Done);
    session.closeSilently();
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(albumFile), Result::Done);
    EXPECT_EQ(reopenedPhotoValue(QStringLiteral("参考図タイトル001")), QStringLiteral("位置\uFFFD"));
}

// A half that reaches the album all the same is stored as U+FFFD, in the database and in the settings file alike.
TEST_F(CutsKeepPairs, AHalfThatReachesTheAlbumIsStoredAsTheReplacementCharacter)
{
    photo->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("護岸") + QChar(0xDFB7));
    ASSERT_TRUE(session.store()->UpdatePhotoData(*photo));
    session.album()->propertyList()->Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("工事") + QChar(0xD842));
    ASSERT_EQ(session.save(), Result::Done);
    session.closeSilently();
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(albumFile), Result::Done);
    EXPECT_EQ(reopenedPhotoValue(QStringLiteral("写真タイトル")), QStringLiteral("護岸\uFFFD"));
    EXPECT_EQ(session.album()->propertyList()->Item(QStringLiteral("工事名称"))->text(), QStringLiteral("工事\uFFFD"));
}

// The limit of a one-line editor (grid cells, mail settings): of what is typed or pasted only what fits is kept,
// between characters.
TEST(TextLimit, KeepsWhatFitsBetweenCharacters)
{
    const struct {
        const char* name;
        QString before;
        int caret;
        QString inserted;
        QString after;
    } cases[] = {
        {"a pair across the limit at the end", QStringLiteral("abc"), 3, kPair, QStringLiteral("abc")},
        {"a pair that fits", QStringLiteral("ab"), 2, kPair, QStringLiteral("ab") + kPair},
        {"pasted in the middle: its end goes", QStringLiteral("ab"), 1, QStringLiteral("x") + kPair,
         QStringLiteral("axb")},
        {"pasted in the middle: a pair before the cut stays", QStringLiteral("a"), 0, kPair + QStringLiteral("yz"),
         kPair + QStringLiteral("ya")},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        SetTextLimit(&edit, 4);
        edit.setText(c.before);
        edit.setCursorPosition(c.caret);
        edit.insert(c.inserted);
        EXPECT_EQ(edit.text(), c.after) << c.name;
    }
    // A text set by the program is cut at its end.
    QLineEdit edit;
    SetTextLimit(&edit, 4);
    edit.setText(QStringLiteral("abc") + kPair);
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    // The character set of a cell still applies after the cut.
    SetTextLimit(&edit, 3, QStringLiteral("[0-9]*"));
    edit.clear();
    edit.insert(QStringLiteral("12a"));
    EXPECT_EQ(edit.text(), QString());
    edit.insert(QStringLiteral("1234"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
}

TEST(TextLimit, AMultiLineBoxDropsAPairWhole)
{
    MultiLineTextBox box;
    box.setMaxLength(4);
    box.insertPlainText(QStringLiteral("abc") + kPair);
    EXPECT_EQ(box.Text(), QStringLiteral("abc"));
    box.clear();
    box.insertPlainText(QStringLiteral("ab") + kPair + kPair);
    EXPECT_EQ(box.Text(), QStringLiteral("ab") + kPair);
}

} // namespace
