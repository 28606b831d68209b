// The disk allocator of the export state: which disk folder a file goes to, what each disk is charged, the
// folders it makes and its trace lines.
#include "delivery/DeliveryExportState.h"

#include "DeliveryFixture.h"

namespace delivery_DiskAllocatorTest {

using deliverytest::DeliveryTest;

class DiskAllocator : public DeliveryTest {
protected:
    DeliveryExportState s;

    void SetUp() override
    {
        DeliveryTest::SetUp();
        s.setDeliveryBaseFolder(out);
    }

    QStringList traceLines() const
    {
        QStringList lines = platform::readLinesCp932(Glob().DataFolder + QStringLiteral("/OVDOLOG.LOG"));
        for (QString& l : lines)
            l = l.section(QLatin1Char(':'), 3); // after the time "yyyy/MM/dd H:mm:ss"
        return lines;
    }
};

// The worked case: disk 1 is full with its reserve and its PHOTO folder, so the first photo opens disk 2.
TEST_F(DiskAllocator, AFileThatDoesNotFitOpensTheNextDisk)
{
    s.setMediaCapacity(1000000);
    EXPECT_EQ(s.GetDiskFolder(QString(), QString(), 0), out + QStringLiteral("/disk1/"));
    EXPECT_EQ(s.DiskUsedBytes(1), 500000);
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QString(), 0), out + QStringLiteral("/disk1/PHOTO"));
    EXPECT_EQ(s.DiskUsedBytes(1), 1000000);
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 10),
              out + QStringLiteral("/disk2/PHOTO/PIC"));
    EXPECT_EQ(s.CurrentDiskNo(), 2);
    EXPECT_EQ(s.DiskUsedBytes(2), 1500010);
    EXPECT_EQ(s.DiskUsedBytes(1), 1000000);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/disk1/PHOTO/PIC")));
    // Never back to an earlier disk, even for an empty file that would fit there; disk 2 is beyond the capacity
    // already, so it moves on.
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 0),
              out + QStringLiteral("/disk3/PHOTO/PIC"));

    const QStringList lines = traceLines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], out + QStringLiteral("/disk1 , ファイルサイズ : 0"));
    EXPECT_EQ(lines[1], QStringLiteral("ディスク番号: 1 , ディスク合計: 0 , 上限値: 1000000"));
    EXPECT_EQ(lines[3], QStringLiteral("ディスク番号: 1 , ディスク合計: 500000 , 上限値: 1000000"));
    EXPECT_EQ(lines[4], out + QStringLiteral("/disk2 , ファイルサイズ : 10"));
    EXPECT_EQ(lines[5], QStringLiteral("ディスク番号: 2 , ディスク合計: 0 , 上限値: 1000000"));
    EXPECT_EQ(lines[6], out + QStringLiteral("/disk3 , ファイルサイズ : 0"));
}

TEST_F(DiskAllocator, CapacityOneKeepsEverythingOnDiskOne)
{
    s.setMediaCapacity(DeliveryExportState::kNoSplit);
    s.GetDiskFolder(QString(), QString(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 4000000000LL),
                  out + QStringLiteral("/disk1/PHOTO/PIC"));
    EXPECT_EQ(s.CurrentDiskNo(), 1);
    EXPECT_EQ(s.DiskUsedBytes(1), 500000 + 500000 + 500000 + 5 * 4000000000LL);
    EXPECT_EQ(traceLines().value(1), QStringLiteral("ディスク番号: 1 , ディスク合計: 0 , 上限値: 1"));
}

TEST_F(DiskAllocator, EqualityFitsAndALargeFileSitsAlone)
{
    s.setMediaCapacity(3000000);
    s.GetDiskFolder(QString(), QString(), 0);                           // disk1: 500,000
    s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 0); // PHOTO and PIC: 1,500,000
    // Used bytes plus size equal to the capacity stay on the disk.
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 1500000),
              out + QStringLiteral("/disk1/PHOTO/PIC"));
    EXPECT_EQ(s.DiskUsedBytes(1), 3000000);
    // A file above the capacity goes alone onto a new disk; the next one moves on.
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 5000000),
              out + QStringLiteral("/disk2/PHOTO/PIC"));
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("PHOTO"), QStringLiteral("PIC"), 1),
              out + QStringLiteral("/disk3/PHOTO/PIC"));
    EXPECT_EQ(s.CurrentDiskNo(), 3);
}

TEST_F(DiskAllocator, HighwayGenresLieBelowJhAndSubPathsAreMadeAndCharged)
{
    s.GetDiskFolder(QString(), QString(), 0);
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("JHREF"), QStringLiteral("a\\b\\c"), 7),
              out + QStringLiteral("/disk1/JH/JHREF/a/b/c"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/disk1/JH/JHREF/a/b/c")).isDir());
    // The disk, then JHREF, a, b and c; the JH folder costs nothing.
    EXPECT_EQ(s.DiskUsedBytes(1), 500000 + 7 + 4 * 500000);
    EXPECT_EQ(s.GetDiskFolder(QStringLiteral("JHREF"), QStringLiteral("a/b/d"), 0),
              out + QStringLiteral("/disk1/JH/JHREF/a/b/d"));
    EXPECT_EQ(s.DiskUsedBytes(1), 500000 + 7 + 5 * 500000);
}

TEST_F(DiskAllocator, TheCapacityIsWrittenAsItsRealNumber)
{
    s.setMediaCapacity(4.6 * 1024 * 1024);
    s.GetDiskFolder(QString(), QString(), 0);
    EXPECT_EQ(traceLines().value(1), QStringLiteral("ディスク番号: 1 , ディスク合計: 0 , 上限値: 4823449.6"));
    EXPECT_EQ(PlainNumber(4.7e9), "4700000000");
}

TEST_F(DiskAllocator, AFolderThatCannotBeMadeIsAnError)
{
    testsupport::writeFile(out + QStringLiteral("/disk1"), "a file where the folder should be");
    EXPECT_THROW(s.GetDiskFolder(QString(), QString(), 0), AppError);
}

} // namespace delivery_DiskAllocatorTest
using namespace delivery_DiskAllocatorTest;
