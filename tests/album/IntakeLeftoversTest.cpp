// The sweep of what a photo intake killed in the middle leaves in an album's photo, thumbnail and drawing folders:
// the files of committed rows are put in their place, the staged copies are removed, photo files no row claims are
// moved into the holding folder, nothing else is touched.
#include "album/IntakeLeftovers.h"

#include "album/Draft.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace album_IntakeLeftoversTest {

class IntakeLeftoversTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    PhotoList photos;
    QString photoFolder;
    QString stampFolder;
    QString draftFolder;
    QString holding;

    void SetUp() override
    {
        photoFolder = state.dir() + QStringLiteral("/Album.Files/Photo/");
        stampFolder = state.dir() + QStringLiteral("/Album.Files/Stamp/");
        draftFolder = state.dir() + QStringLiteral("/Album.Files/Draft/");
        holding = state.dir() + QStringLiteral("/Album.Files/") + kUnclaimedFolderName + QLatin1Char('/');
        QDir().mkpath(photoFolder);
        QDir().mkpath(stampFolder);
        QDir().mkpath(draftFolder);
        auto model = std::make_shared<PropertyList>();
        model->Add()->setKey(kPhotoFileNameKey);
        photos.setPhotoPropertyList(model);
        photos.setPhotoFolder(photoFolder);
        photos.setStampFolder(stampFolder);
        photos.setDraftFolder(draftFolder);
    }

    // A photo as the loader makes it from its row.
    void row(const QString& key, const QString& extension)
    {
        PhotoPtr p = photos.Add();
        p->setKey(key);
        p->setPhotoFileName(key + QLatin1Char('.') + extension);
        p->setStampFileName(key + QStringLiteral(".BMP"));
    }

    // A drawing as the loader makes it from its row.
    void drawing(const QString& key, const QString& extension)
    {
        DraftPtr d = photos.draftList()->Add();
        d->setKey(key);
        d->setDraftFileName(key + QLatin1Char('.') + extension);
    }

    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(IntakeLeftoversTest, CommittedRowsGetTheirFilesTheRestGoes)
{
    row(QStringLiteral("P0000001"), QStringLiteral("JPG"));
    row(QStringLiteral("P0000002"), QStringLiteral("JPG"));  // killed after its row: both files still staged
    row(QStringLiteral("P0000003"), QStringLiteral("JPEG")); // killed after its photo was placed
    row(QStringLiteral("P0000005"), QStringLiteral("JPG"));  // an empty thumbnail: made again where it is read
    row(QStringLiteral("P0000006"), QStringLiteral("JPG"));  // neither file there
    row(QStringLiteral("P0000008"), QStringLiteral("JPG"));  // its photo a link, its thumbnail missing
    const struct {
        const char* folder; // "Photo" or "Stamp"
        const char* name;
        const char* content;
    } present[] = {
        {"Photo", "P0000001.JPG", "photo 1"},
        {"Stamp", "P0000001.BMP", "stamp 1"},
        {"Photo", ".intake-P0000002.JPG.tmp", "photo 2"},
        {"Stamp", ".intake-P0000002.BMP.tmp", "stamp 2"},
        {"Photo", "P0000003.JPEG", "photo 3"},
        {"Stamp", ".intake-P0000003.BMP.tmp", "stamp 3"},
        // Killed before its row: no photo claims P0000004.
        {"Photo", ".intake-P0000004.JPG.tmp", "photo 4"},
        {"Stamp", ".intake-P0000004.BMP.tmp", "stamp 4"},
        // An older intake's placed files without row, a copy the thread pool had staged, a half-written thumbnail
        // (and the file QSaveFile wrote it through).
        {"Photo", "P0000009.JPG", "photo 9"},
        {"Stamp", "p0000009.bmp", "stamp 9"},
        {"Photo", ".intake-a1b2c3.tmp", "pool copy"},
        {"Stamp", ".pictorum-P0000001.BMP.ab12cd", "half"},
        {"Stamp", ".pictorum-P0000001.BMP.ab12cd.Xy12Zw", "half"},
        // Written whole beside their places, killed before they took their names: a staged thumbnail, a copy.
        {"Stamp", ".pictorum-.intake-P0000002.BMP.tmp.k3x9a1", "whole but unplaced"},
        {"Photo", ".pictorum-P0000001.JPG.q1", "a copy unplaced"},
        // Names of those shapes without the program's mark: the user's, or what earlier versions left - no one can
        // tell them apart, so they stay.
        {"Stamp", "P0000001.BMP.Ab12Cd", "the user's"},
        {"Stamp", ".P0000002.BMP.k3x9a1", "the user's"},
        {"Photo", ".P0000001.JPG.q1", "the user's"},
        {"Photo", "P0000001.JPG.backup", "the user's"},
        {"Photo", ".memo.txt.k3x9a1", "the user's"},
        {"Photo", "P0000005.JPG", "photo 5"},
        {"Stamp", "P0000005.BMP", ""},
        // A staged file whose photo is in place already, and files the intake never makes.
        {"Photo", ".intake-P0000001.JPG.tmp", "stale copy"},
        {"Photo", "memo.txt", "the user's"},
        {"Photo", "P0000001 copy.JPG", "the user's"},
    };
    for (const auto& f : present)
        testsupport::writeFile((QLatin1String(f.folder) == QLatin1String("Photo") ? photoFolder : stampFolder)
                                   + QString::fromUtf8(f.name),
                               f.content);
    const QString outside = state.dir() + QStringLiteral("/outside.JPG");
    testsupport::writeFile(outside, "not the album's");
    ASSERT_TRUE(QFile::link(outside, photoFolder + QStringLiteral("P0000008.JPG")));

    const IntakeSweep sweep = SweepIntakeLeftovers(photos);
    EXPECT_EQ(sweep.placed, 3);
    EXPECT_EQ(sweep.removed, 9);
    EXPECT_EQ(sweep.held, 1);
    const auto asSet = [](const QStringList& names) { return QSet<QString>(names.cbegin(), names.cend()); };
    EXPECT_EQ(
        asSet(files(photoFolder)),
        (QSet<QString>{QStringLiteral(".memo.txt.k3x9a1"), QStringLiteral(".P0000001.JPG.q1"),
                       QStringLiteral("P0000001.JPG.backup"), QStringLiteral("P0000001 copy.JPG"),
                       QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG"), QStringLiteral("P0000003.JPEG"),
                       QStringLiteral("P0000005.JPG"), QStringLiteral("P0000008.JPG"), QStringLiteral("memo.txt")}));
    EXPECT_EQ(asSet(files(stampFolder)),
              (QSet<QString>{QStringLiteral(".P0000002.BMP.k3x9a1"), QStringLiteral("P0000001.BMP.Ab12Cd"),
                             QStringLiteral("P0000001.BMP"), QStringLiteral("P0000002.BMP"),
                             QStringLiteral("P0000003.BMP"), QStringLiteral("P0000005.BMP")}));
    for (const auto& f : present) {
        if (QByteArray(f.content) == "the user's")
            EXPECT_EQ(
                testsupport::readFile((QLatin1String(f.folder) == QLatin1String("Photo") ? photoFolder : stampFolder)
                                      + QString::fromUtf8(f.name)),
                f.content)
                << f.name;
    }
    EXPECT_EQ(QFileInfo(stampFolder + QStringLiteral("P0000005.BMP")).size(), 0); // no file is looked into
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000002.JPG")), "photo 2");
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000001.JPG")), "photo 1");
    EXPECT_EQ(testsupport::readFile(stampFolder + QStringLiteral("P0000003.BMP")), "stamp 3");
    // The photo no row claims is kept aside, its thumbnail is gone.
    EXPECT_EQ(files(holding), QStringList{QStringLiteral("P0000009.JPG")});
    EXPECT_EQ(testsupport::readFile(holding + QStringLiteral("P0000009.JPG")), "photo 9");
    EXPECT_EQ(testsupport::readFile(outside), "not the album's"); // a link is left alone, and what it leads to
    EXPECT_TRUE(QFileInfo(photoFolder + QStringLiteral("P0000008.JPG")).isSymLink());
    // What the open learns from the sweep: whether each photo's file and thumbnail are there (a link to a file
    // counts), and the links among them.
    EXPECT_EQ(sweep.links, QStringList{QStringLiteral("Photo/P0000008.JPG")});
    EXPECT_EQ(sweep.photoFileThere, (QList<bool>{true, true, true, true, false, true}));
    EXPECT_EQ(sweep.stampFileThere, (QList<bool>{true, true, true, true, false, false}));

    // A second sweep finds nothing to do.
    const IntakeSweep again = SweepIntakeLeftovers(photos);
    EXPECT_EQ(again.placed + again.removed + again.held, 0);
}

// Rows of an album written on Windows name their files in another case: the files are theirs.
TEST_F(IntakeLeftoversTest, FilesOfRowsInAnotherCaseAreKept)
{
    row(QStringLiteral("P0000001"), QStringLiteral("JPG"));
    testsupport::writeFile(photoFolder + QStringLiteral("p0000001.jpg"), "photo");
    testsupport::writeFile(stampFolder + QStringLiteral("p0000001.bmp"), "stamp");
    testsupport::writeFile(photoFolder + QStringLiteral(".intake-p0000001.jpg.tmp"), "stale");
    const IntakeSweep sweep = SweepIntakeLeftovers(photos);
    EXPECT_EQ(sweep.placed, 0);
    EXPECT_EQ(sweep.removed, 1);
    EXPECT_EQ(files(photoFolder), QStringList{QStringLiteral("p0000001.jpg")});
    EXPECT_EQ(files(stampFolder), QStringList{QStringLiteral("p0000001.bmp")});
}

// Names beyond ASCII are matched by their upper case too, and many rows are found each by its own name: a staged
// file of a row takes the name the row gives, whatever its case; a staged file no row claims goes.
TEST_F(IntakeLeftoversTest, StagedFilesFindTheirRowsByNameInAnyCase)
{
    for (int n = 1; n <= 300; ++n)
        row(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("jpg"));
    PhotoPtr named = photos.Add();
    named->setKey(QStringLiteral("P0000301"));
    named->setPhotoFileName(QStringLiteral("現場ａ.jpg")); // a full-width small a
    named->setStampFileName(QStringLiteral("P0000301.BMP"));
    for (int n = 1; n <= 300; n += 2)
        testsupport::writeFile(photoFolder + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0')), "photo");
    testsupport::writeFile(photoFolder + QStringLiteral(".intake-P0000002.JPG.tmp"), "photo 2");
    testsupport::writeFile(photoFolder + QStringLiteral(".intake-現場Ａ.JPG.tmp"), "named");
    testsupport::writeFile(photoFolder + QStringLiteral(".intake-現場Ｂ.JPG.tmp"), "no row's");
    const IntakeSweep sweep = SweepIntakeLeftovers(photos);
    EXPECT_EQ(sweep.placed, 2);
    EXPECT_EQ(sweep.removed, 1);
    EXPECT_EQ(sweep.held, 0);
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000002.jpg")), "photo 2");
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("現場ａ.jpg")), "named");
    EXPECT_FALSE(QFileInfo::exists(photoFolder + QStringLiteral(".intake-現場Ｂ.JPG.tmp")));
    EXPECT_EQ(sweep.photoFileThere.count(true), 152);
    EXPECT_TRUE(sweep.photoFileThere.value(298)); // P0000299
    EXPECT_TRUE(sweep.photoFileThere.value(1));   // P0000002, placed
    EXPECT_FALSE(sweep.photoFileThere.value(3));  // P0000004
    EXPECT_TRUE(sweep.photoFileThere.value(300)); // 現場ａ, placed
}

// The drawing folder follows the same rule for staged files; its other files are the user's, claimed or not.
TEST_F(IntakeLeftoversTest, StagedDrawingsArePlacedOrRemoved)
{
    row(QStringLiteral("P0000001"), QStringLiteral("JPG"));
    drawing(QStringLiteral("D0000001"), QStringLiteral("JPG")); // killed after its row: still staged
    drawing(QStringLiteral("D0000002"), QStringLiteral("PDF")); // placed already
    const struct {
        const char* name;
        const char* content;
        const char* after; // its name afterwards; "" = removed
    } cases[] = {
        {".intake-D0000001.JPG.tmp", "drawing 1", "D0000001.JPG"},
        {"D0000002.PDF", "drawing 2", "D0000002.PDF"},
        {".intake-D0000002.PDF.tmp", "stale copy", ""},
        {".intake-D0000005.JPG.tmp", "killed before its row", ""},
        {".pictorum-D0000002.PDF.xy12zw", "half", ""},
        {"D0000002.PDF.Xy12Zw", "the user's", "D0000002.PDF.Xy12Zw"},
        {"D0000007.JPG", "no drawing claims it", "D0000007.JPG"},
        {"P0000009.JPG", "the user's", "P0000009.JPG"},
        {"plan.pdf", "the user's", "plan.pdf"},
    };
    QStringList expected;
    for (const auto& c : cases) {
        testsupport::writeFile(draftFolder + QString::fromUtf8(c.name), c.content);
        if (*c.after)
            expected << QString::fromUtf8(c.after);
    }
    expected.sort();

    const IntakeSweep sweep = SweepIntakeLeftovers(photos);
    EXPECT_EQ(sweep.placed, 1);
    EXPECT_EQ(sweep.removed, 3);
    EXPECT_EQ(sweep.held, 0);
    EXPECT_EQ(files(draftFolder), expected);
    for (const auto& c : cases) {
        if (*c.after)
            EXPECT_EQ(testsupport::readFile(draftFolder + QString::fromUtf8(c.after)), c.content) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(holding)); // made only when a photo goes there

    const IntakeSweep again = SweepIntakeLeftovers(photos);
    EXPECT_EQ(again.placed + again.removed + again.held, 0);
    EXPECT_EQ(files(draftFolder), expected);
}

// Photo files that lost their rows (an older database put back by hand) go into the holding folder whole; a name
// already there is never replaced.
TEST_F(IntakeLeftoversTest, UnclaimedPhotosAreHeldNeverReplaced)
{
    row(QStringLiteral("P0000001"), QStringLiteral("JPG"));
    testsupport::writeFile(photoFolder + QStringLiteral("P0000001.JPG"), "photo 1");
    testsupport::writeFile(stampFolder + QStringLiteral("P0000001.BMP"), "stamp 1");
    const struct {
        const char* photo;     // the file no row claims, written before each sweep
        const char* content;
        const char* heldAs;    // its name in the holding folder
    } rounds[] = {
        {"P0000012.JPG", "first 12", "P0000012.JPG"},
        {"P0000012.JPG", "second 12", "P0000012 (2).JPG"},
        {"p0000012.jpg", "third 12", "p0000012 (3).jpg"}, // names told apart only by case clash too
        {"P0000012.JPG", "fourth 12", "P0000012 (4).JPG"},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.heldAs);
        testsupport::writeFile(photoFolder + QString::fromUtf8(r.photo), r.content);
        testsupport::writeFile(stampFolder + QStringLiteral("P0000012.BMP"), "its thumbnail");
        const IntakeSweep sweep = SweepIntakeLeftovers(photos);
        EXPECT_EQ(sweep.held, 1);
        EXPECT_EQ(sweep.removed, 1);
        EXPECT_EQ(testsupport::readFile(holding + QString::fromUtf8(r.heldAs)), r.content);
        EXPECT_EQ(files(photoFolder), QStringList{QStringLiteral("P0000001.JPG")});
        EXPECT_EQ(files(stampFolder), QStringList{QStringLiteral("P0000001.BMP")});
        EXPECT_EQ(sweep.photoFileThere, QList<bool>{true}); // P0000001 only: the file held is no photo's
    }
    // Every file held keeps its bytes.
    for (const auto& r : rounds)
        EXPECT_EQ(testsupport::readFile(holding + QString::fromUtf8(r.heldAs)), r.content) << r.heldAs;

    const IntakeSweep again = SweepIntakeLeftovers(photos);
    EXPECT_EQ(again.placed + again.removed + again.held, 0);
    EXPECT_EQ(files(holding).size(), 4);
}

// The open lists the folders while it loads the album (IntakeFolderListings) and sweeps with those listings after
// the load: the sweep does with them what it does with its own listing - the same files placed, removed and held,
// the same found there - and a listing of another folder than the one swept is not taken.
TEST_F(IntakeLeftoversTest, ListingsReadBeforeTheLoadSweepAsTheSweepsOwn)
{
    row(QStringLiteral("P0000001"), QStringLiteral("JPG"));
    row(QStringLiteral("P0000002"), QStringLiteral("JPG"));
    row(QStringLiteral("P0000003"), QStringLiteral("JPG"));
    drawing(QStringLiteral("D0000001"), QStringLiteral("PDF"));
    const auto arrange = [&] {
        testsupport::writeFile(photoFolder + QStringLiteral("P0000001.JPG"), "photo 1");
        testsupport::writeFile(photoFolder + QStringLiteral(".intake-P0000002.JPG.tmp"), "photo 2");
        testsupport::writeFile(photoFolder + QStringLiteral("P0000009.JPG"), "photo 9");
        testsupport::writeFile(stampFolder + QStringLiteral("P0000001.BMP"), "stamp 1");
        testsupport::writeFile(stampFolder + QStringLiteral("P0000009.BMP"), "stamp 9");
        testsupport::writeFile(draftFolder + QStringLiteral(".intake-D0000001.PDF.tmp"), "drawing 1");
    };
    // What a sweep left and found, everything but the held file's place.
    const auto outcome = [&](const IntakeSweep& sweep) {
        return QStringList{QStringLiteral("%1 %2 %3").arg(sweep.placed).arg(sweep.removed).arg(sweep.held)}
            + files(photoFolder) + files(stampFolder) + files(draftFolder)
            + QStringList{QString::number(sweep.photoFileThere.count(true)),
                          QString::number(sweep.stampFileThere.count(true))};
    };
    const auto clear = [&] {
        for (const QString& folder : {photoFolder, stampFolder, draftFolder, holding})
            for (const QString& name : files(folder))
                QFile::remove(folder + name);
    };
    arrange();
    const QStringList own = outcome(SweepIntakeLeftovers(photos));
    EXPECT_EQ(own.first(), QStringLiteral("2 1 1"));
    clear();

    arrange();
    {
        IntakeFolderListings listings(photoFolder, stampFolder, draftFolder);
        EXPECT_EQ(outcome(SweepIntakeLeftovers(photos, &listings)), own);
    }
    clear();

    // Listings of other folders: the sweep lists its folders itself.
    arrange();
    {
        IntakeFolderListings elsewhere(holding, state.dir(), QString());
        EXPECT_EQ(outcome(SweepIntakeLeftovers(photos, &elsewhere)), own);
    }
}

// A holding folder that is a link or a file is not written through: the photo stays where it is.
TEST_F(IntakeLeftoversTest, PhotoStaysWhenTheHoldingFolderIsNoFolder)
{
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, QDir::cleanPath(holding)));
    testsupport::writeFile(photoFolder + QStringLiteral("P0000012.JPG"), "photo 12");
    const IntakeSweep sweep = SweepIntakeLeftovers(photos);
    EXPECT_EQ(sweep.held + sweep.removed, 0);
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000012.JPG")), "photo 12");
    EXPECT_TRUE(files(elsewhere).isEmpty());
}

} // namespace album_IntakeLeftoversTest
using namespace album_IntakeLeftoversTest;
