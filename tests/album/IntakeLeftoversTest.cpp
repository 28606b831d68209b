// The sweep of what a photo intake killed in the middle leaves in an album's photo and thumbnail folders: the files
// of committed rows are put in their place, everything else the intake made is removed, nothing else is touched.
#include "album/IntakeLeftovers.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class IntakeLeftoversTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    PhotoList photos;
    QString photoFolder;
    QString stampFolder;

    void SetUp() override
    {
        photoFolder = state.dir() + QStringLiteral("/Album.Files/Photo/");
        stampFolder = state.dir() + QStringLiteral("/Album.Files/Stamp/");
        QDir().mkpath(photoFolder);
        QDir().mkpath(stampFolder);
        auto model = std::make_shared<PropertyList>();
        model->Add()->setKey(kPhotoFileNameKey);
        photos.setPhotoPropertyList(model);
        photos.setPhotoFolder(photoFolder);
        photos.setStampFolder(stampFolder);
    }

    // A photo as the loader makes it from its row.
    void row(const QString& key, const QString& extension)
    {
        PhotoPtr p = photos.Add();
        p->setKey(key);
        p->setPhotoFileName(key + QLatin1Char('.') + extension);
        p->setStampFileName(key + QStringLiteral(".BMP"));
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
        // An older intake's placed files without row, a copy the thread pool had staged, a half-written thumbnail.
        {"Photo", "P0000009.JPG", "photo 9"},
        {"Stamp", "p0000009.bmp", "stamp 9"},
        {"Photo", ".intake-a1b2c3.tmp", "pool copy"},
        {"Stamp", "P0000001.BMP.Ab12Cd", "half"},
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
    EXPECT_EQ(sweep.removed, 7);
    EXPECT_EQ(files(photoFolder), (QStringList{QStringLiteral("P0000001 copy.JPG"), QStringLiteral("P0000001.JPG"),
                                              QStringLiteral("P0000002.JPG"), QStringLiteral("P0000003.JPEG"),
                                              QStringLiteral("P0000008.JPG"), QStringLiteral("memo.txt")}));
    EXPECT_EQ(files(stampFolder), (QStringList{QStringLiteral("P0000001.BMP"), QStringLiteral("P0000002.BMP"),
                                              QStringLiteral("P0000003.BMP")}));
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000002.JPG")), "photo 2");
    EXPECT_EQ(testsupport::readFile(photoFolder + QStringLiteral("P0000001.JPG")), "photo 1");
    EXPECT_EQ(testsupport::readFile(stampFolder + QStringLiteral("P0000003.BMP")), "stamp 3");
    EXPECT_EQ(testsupport::readFile(outside), "not the album's"); // a link is left alone, and what it leads to
    EXPECT_TRUE(QFileInfo(photoFolder + QStringLiteral("P0000008.JPG")).isSymLink());
    // What the open learns from the sweep: the files there (upper case) and the links among them.
    EXPECT_EQ(sweep.links, QStringList{QStringLiteral("Photo/P0000008.JPG")});
    for (const char* name : {"P0000001.JPG", "P0000002.JPG", "P0000003.JPEG", "P0000008.JPG", "MEMO.TXT"})
        EXPECT_TRUE(sweep.photoFiles.contains(QLatin1String(name))) << name;
    EXPECT_EQ(sweep.photoFiles.size(), 6);
    EXPECT_EQ(sweep.stampFiles, (QSet<QString>{QStringLiteral("P0000001.BMP"), QStringLiteral("P0000002.BMP"),
                                               QStringLiteral("P0000003.BMP")}));

    // A second sweep finds nothing to do.
    const IntakeSweep again = SweepIntakeLeftovers(photos);
    EXPECT_EQ(again.placed + again.removed, 0);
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

} // namespace
