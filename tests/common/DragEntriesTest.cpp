// The program's one drag format: what its sources put in and its targets read back, and what it takes from
// outside (only local files, never an "@" entry).
#include "common/DragEntries.h"

#include "TestSupport.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DragEntries, TextsAndParsing)
{
    struct Case {
        const char* text;
        DragEntryKind kind;
        const char* value;
    };
    const Case cases[] = {
        {"@,P0000001", DragEntryKind::Photo, "P0000001"},
        {"@a,A\\B", DragEntryKind::AlbumFolder, "A\\B"},
        {"@@,土木\\基礎工", DragEntryKind::MasterFolder, "土木\\基礎工"},
        {"@2,M\\N", DragEntryKind::MasterEditorFolder, "M\\N"},
        {"@3,P0000009", DragEntryKind::MailPhoto, "P0000009"},
        {"@4,事業\\工事", DragEntryKind::CsvFolder, "事業\\工事"},
        // Any other "@" entry is a photo keyed by the text after its first comma.
        {"@x,P0000002", DragEntryKind::Photo, "P0000002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = DragEntry::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->value, QString::fromUtf8(c.value));
        if (c.text[1] != 'x')
            EXPECT_EQ(entry->text(), QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(DragEntry::parse("/home/site/a.jpg").has_value());
    EXPECT_EQ(DragEntry::file("/home/site/a.jpg").text(), "/home/site/a.jpg");
}

TEST(DragEntries, OwnEntriesAndFilesTravelTogetherInOrder)
{
    const QList<DragEntry> entries = {DragEntry::photo("P0000001"),
                                      DragEntry::file("/tmp/x/@,P0000002.jpg"),
                                      DragEntry::albumFolder("A\\B"),
                                      {DragEntryKind::CsvFolder, "事業"}};
    std::unique_ptr<QMimeData> data(DragData::Make(entries));
    EXPECT_TRUE(data->hasFormat(DragData::kMimeType));
    ASSERT_TRUE(data->hasUrls());
    EXPECT_EQ(data->urls().first(), QUrl::fromLocalFile("/tmp/x/@,P0000002.jpg"));
    // The program's entries first, then the files; a file whose name begins with "@" stays a file.
    const QList<DragEntry> read = DragData::Read(data.get());
    const QList<DragEntry> expected = {DragEntry::photo("P0000001"),
                                       DragEntry::albumFolder("A\\B"),
                                       {DragEntryKind::CsvFolder, "事業"},
                                       DragEntry::file("/tmp/x/@,P0000002.jpg")};
    EXPECT_EQ(read, expected);

    std::unique_ptr<QMimeData> photos(DragData::ForPhotos({"P0000003", "P0000004"}));
    EXPECT_EQ(DragData::Read(photos.get()),
              (QList<DragEntry>{DragEntry::photo("P0000003"), DragEntry::photo("P0000004")}));
    EXPECT_FALSE(photos->hasUrls());
}

TEST(DragEntries, FromOutsideOnlyLocalFilesAreTaken)
{
    QMimeData data;
    // "@" entries as text or as URLs of another program are no entries of the program.
    data.setText("@a,A\n@,P0000001");
    data.setUrls({QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile("/home/site/写真.JPG"), QUrl("@,P0000001")});
    EXPECT_EQ(DragData::Read(&data), QList<DragEntry>{DragEntry::file("/home/site/写真.JPG")});

    // A damaged or foreign body of the program's own type gives nothing.
    QMimeData broken;
    broken.setData(DragData::kMimeType, QByteArray("@a,A"));
    EXPECT_TRUE(DragData::Read(&broken).isEmpty());
    EXPECT_TRUE(DragData::Read(nullptr).isEmpty());
}

} // namespace
