// "ほかのｱﾙﾊﾞﾑ..." as the user meets it: the file dialog, the edition's standard, the progress window and the one
// message each way out ends with.
#include "../album/AlbumImportFixture.h"

#include "mainwindow/AlbumImportCommand.h"

namespace mainwindow_AlbumImportCommandTest {

// Each test drives the command once through run() and counts how often each of the two callbacks
// fired, so a way out can be checked for closing the tool windows and for rebinding the photo
// list.
class AlbumImportCommand : public albumimport::AlbumImportTest {
protected:
    int toolWindowsClosed = 0;
    int rebound = 0;

    void run()
    {
        // The open album goes in first and the null second; the two lambdas only bump their
        // counters.
        ImportOtherAlbum({&open, nullptr, [this] { ++toolWindowsClosed; }, [this] { ++rebound; }});
    }
};

// One way through the command.
struct WayOut {
    // Picks the expected message in expectedMessage and, with blanks and hyphens turned into
    // underscores, names the test case.
    const char* name;
    const char* version;  // of the other album's file
    const char* edition;  // of the open album
    bool chooseFile;      // false: the dialog is cancelled
    bool databaseAway;    // the other album's database is not there
    // Also decides the rebinding: once when any photo came in, never otherwise.
    int photos;           // taken in
    bool halfWritten = false; // a killed program left the other album's database half-written
};

class AlbumImportWays : public AlbumImportCommand, public ::testing::WithParamInterface<WayOut> {};

// The one message each way ends with; "" for none.
QString expectedMessage(const WayOut& w, const QString& otherFile)
{
    using namespace AlbumImportTexts;
    // The names here must match the instantiation's exactly; any other name expects no message at
    // all.
    const QString name = QLatin1String(w.name);
    if (name == QLatin1String("taken"))
        return DoneText(QStringLiteral("他現場アルバム"));
    if (name == QLatin1String("old version"))
        return AlbumImport::OldVersionText();
    if (name == QLatin1String("customer edition"))
        return CustomerOnlyText();
    // Dropping the last character keeps only the fixed head of the failure text, so the startsWith
    // check below passes whatever description the command appends.
    if (name == QLatin1String("no database"))
        return FailureText(QString()).chopped(1); // the description follows
    if (name == QLatin1String("left half-written"))
        return AlbumImport::UnclosedAlbumText(otherFile);
    return QString();
}

TEST_P(AlbumImportWays, EndsWithItsOneMessage)
{
    const WayOut& w = GetParam();
    // Written into the other album's file; "13.0.0" is what sends the import down the old-version
    // way.
    otherVersion = QLatin1String(w.version);
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    if (w.halfWritten)
        leaveOtherHalfWritten();
    open.setEditionCode(QLatin1String(w.edition));
    // The open album is made after its edition code is set, so the code is already in the album
    // when the command reads it.
    makeOpen();
    // Removed only after both albums exist, so the other album's file is still there to choose.
    if (w.databaseAway)
        ASSERT_TRUE(QFile::remove(AlbumDatabasePath(otherFile, false)));
    // Cleared so only what the command itself shows and asks is counted.
    seam.clear();
    // The chosen path comes with blanks around it.
    seam.answerOpen(w.chooseFile ? QStringList{QStringLiteral(" ") + otherFile + QStringLiteral(" ")} : QStringList{});
    run();

    // Every way shows the dialog exactly once, the cancelled one included.
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, AlbumImportTexts::DialogTitle());
    EXPECT_EQ(seam.fileDialogs()[0].filter, QStringLiteral("Orvaneｱﾙﾊﾞﾑ (*.qma)"));
    // The tool windows close once in every way, even when nothing is chosen.
    EXPECT_EQ(toolWindowsClosed, 1);
    const QString message = expectedMessage(w, otherFile);
    if (message.isEmpty()) {
        EXPECT_TRUE(seam.texts().isEmpty());
    } else {
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(seam.texts()[0].startsWith(message)) << seam.texts()[0].toStdString();
    }
    EXPECT_EQ(open.photoList()->count(), w.photos);
    EXPECT_EQ(rebound, w.photos > 0 ? 1 : 0);
    EXPECT_FALSE(linked());
}

INSTANTIATE_TEST_SUITE_P(Ways, AlbumImportWays,
                         ::testing::Values(WayOut{"cancelled", "15.0.0", "0", false, false, 0},
                                           WayOut{"taken", "15.0.0", "0", true, false, 1},
                                           WayOut{"old version", "13.0.0", "0", true, false, 0},
                                           WayOut{"customer edition", "15.0.0", "11", true, false, 0},
                                           WayOut{"no database", "15.0.0", "0", true, true, 0},
                                           WayOut{"left half-written", "15.0.0", "0", true, false, 0, true}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                             // Test names may hold only letters, digits and underscores, so "left
                             // half-written" becomes "left_half_written".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(AlbumImportCommand, RefusedNamesAreReportedBeforeTheEnd)
{
    makeOther([this](Album& other) {
        addPhotoWithFiles(other, nullptr, {});
        addPhotoWithFiles(other, nullptr, {});
        // The second photo's file name now climbs out of its folder, so only the first photo comes
        // in and the refusal is shown before the done message.
        other.database()->execute(QStringLiteral("UPDATE PHOTOT SET PhotoFileName='..\\x.JPG' WHERE PhotoNo=2"));
    });
    makeOpen();
    seam.answerOpen({otherFile});
    run();
    EXPECT_EQ(seam.texts(), (QStringList{AlbumImportTexts::RefusedNamesText({QStringLiteral("..\\x.JPG")}),
                                         AlbumImportTexts::DoneText(QStringLiteral("他現場アルバム"))}));
    EXPECT_EQ(open.photoList()->count(), 1);
}

// A file that cannot be copied ends the import: the one message names the file and says how many photos came in.
TEST_F(AlbumImportCommand, AFailedCopyIsNamedWithThePhotosTakenIn)
{
    makeOther([this](Album& other) {
        // Eight photos, the fifth with a drawing; the four before it are taken in before its
        // drawing copy fails.
        for (int i = 1; i <= 8; ++i) {
            PhotoPtr p = addPhotoWithFiles(other, nullptr, {});
            if (i == 5)
                addDrawings(other, p, {QStringLiteral("D0000001.pdf")});
        }
    });
    makeOpen();
    const QString draft = filesFolderOf(albumFile) + QStringLiteral("Draft");
    QDir(draft).removeRecursively();
    // A plain file in the drawing folder's place makes the fifth photo's drawing copy fail.
    testsupport::writeFile(draft, QByteArray()); // a file where the drawing folder should be
    seam.answerOpen({otherFile});
    run();
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.messages()[0].text;
    EXPECT_TRUE(text.startsWith(AlbumImportTexts::FailureText(QString()).chopped(1))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("D0000001.pdf"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r4枚の写真を取り込みました。"))) << text.toStdString();
    EXPECT_EQ(open.photoList()->count(), 4);
    // The photo list is rebound even though the import failed, because four photos did come in.
    EXPECT_EQ(rebound, 1);
}

TEST(AlbumImportTextsTest, RefusedNamesShowTheFirstTen)
{
    QStringList names;
    // Twelve names: the text lists ten and counts the 2 beyond them at its end.
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("n%1").arg(i);
    const QString text = AlbumImportTexts::RefusedNamesText(names);
    // Framed by the line breaks on both sides, so "n10" must stand as a whole line of its own.
    EXPECT_TRUE(text.contains(QStringLiteral("\rn10\r")));
    EXPECT_FALSE(text.contains(QStringLiteral("n11")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\rほか2件")));
}

} // namespace mainwindow_AlbumImportCommandTest
using namespace mainwindow_AlbumImportCommandTest;
