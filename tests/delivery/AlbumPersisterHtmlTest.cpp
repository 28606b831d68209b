// The album listing reader on small pages: the title, the blocks, the key and value pairing, CP932 text.
#include "album/Album.h"
#include "album/AlbumLimits.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "delivery/AlbumPersisterHtml.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ListingCase {
    const char* name;
    const char* page; // lines joined by "|"
    bool result;
    // Every photo's attributes as "key=value" joined by ";", photos joined by "/".
    const char* photos;
    // Why a page that is no listing is refused: no title line, or the photo (from 1) whose image line is missing.
    int imageMissingIn = 0; // 0: the title
};

class ListingReader : public ::testing::TestWithParam<ListingCase> {};

QString describe(const Album& album)
{
    QStringList photos;
    for (const PhotoPtr& photo : *album.photoList()) {
        QStringList attributes;
        for (const PropertyPtr& p : *photo->propertyList())
            attributes << p->key() + QLatin1Char('=') + p->text();
        photos << attributes.join(QLatin1Char(';'));
    }
    return photos.join(QLatin1Char('/'));
}

QString describe(const AlbumListing& listing)
{
    QStringList photos;
    for (int photo = 0; photo < listing.count(); ++photo) {
        QStringList attributes;
        for (qsizetype i = 0; i < listing.attributeCount(photo); ++i)
            attributes << listing.key(photo, i).toString() + QLatin1Char('=') + listing.value(photo, i).toString();
        photos << attributes.join(QLatin1Char(';'));
    }
    return photos.join(QLatin1Char('/'));
}

TEST_P(ListingReader, ReadsThePage)
{
    const ListingCase& c = GetParam();
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    const QString path = clean.dir() + QStringLiteral("/photo.html");
    testsupport::writeCp932(path, QString::fromUtf8(c.page).replace(QLatin1Char('|'), QStringLiteral("\r\n")));
    AlbumPersisterHtml reader;
    reader.setConnectionString(path);
    Album album;
    EXPECT_EQ(album.HTMLOpen(reader), c.result);
    EXPECT_EQ(describe(album), QString::fromUtf8(c.photos));
    // The listing as it is held packed for the import: the same photos, the same messages.
    const QStringList shown = seam.texts();
    seam.clear();
    AlbumListing listing;
    EXPECT_EQ(reader.ReadListing(listing), c.result);
    EXPECT_EQ(describe(listing), QString::fromUtf8(c.photos));
    EXPECT_EQ(seam.texts(), shown);
    if (c.result) {
        EXPECT_TRUE(seam.messages().isEmpty());
    } else {
        const QString reason = c.imageMissingIn == 0 ? AlbumPersisterHtml::NoTitleText()
                                                     : AlbumPersisterHtml::NoImageLineText(c.imageMissingIn);
        EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("ファイル形式が違います"),
                                             QStringLiteral("PHOTO.HTML 読込みエラー (") + reason + QLatin1Char(')')}));
        EXPECT_EQ(seam.messages().at(0).style & MB::IconMask, MB::Exclamation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ListingReader,
    ::testing::Values(
        ListingCase{"WrongTitle", "<HTML>|<TITLE>Other album|<P>|<IMG SRC=\"a.jpg\">|写真ファイル名|a.jpg|</P>", false,
                    ""},
        ListingCase{"NoTitle", "<HTML>|<P>|<IMG SRC=\"a.jpg\">|写真ファイル名|a.jpg|</P>", false, ""},
        ListingCase{"TitleNotAtFirstCharacter", " <TITLE>Orvane|<P>|<IMG SRC=a>|k|v", false, ""},
        ListingCase{"NoBlocks", "<HTML>|<TITLE>Orvane 写真一覧</TITLE>|<BODY>|</BODY>", true, ""},
        ListingCase{"TwoBlocks",
                    "<TITLE>Orvane|<P>|<B>|<IMG SRC=\"a.jpg\">|写真ファイル名|a.jpg|写真タイトル|基礎|</P>|<HR>|"
                    "<P>|  <IMG SRC=\"b.jpg\">|写真ファイル名|b.jpg|</P>",
                    true, "写真ファイル名=a.jpg;写真タイトル=基礎/写真ファイル名=b.jpg"},
        ListingCase{"LastBlockOpen", "<TITLE>Orvane|<P>|<IMG SRC=a>|写真ファイル名|a.jpg", true,
                    "写真ファイル名=a.jpg"},
        ListingCase{"BlockWithoutImage", "<TITLE>Orvane|<P>|<IMG SRC=a>|k|v|</P>|<P>|<B>|text", false, "k=v",
                    2},
        ListingCase{"TagBetweenKeyAndValue", "<TITLE>Orvane|<P>|<IMG SRC=a>|k1|<BR>|v1|k2|  <BR>|v2|</P>", true,
                    "k1=v1;k2=v2"},
        ListingCase{"KeyBeforeEnd", "<TITLE>Orvane|<P>|<IMG SRC=a>|k1|v1|k2|</P>", true, "k1=v1;k2="},
        ListingCase{"BlanksStayInTheKey", "<TITLE>Orvane|<P>|<IMG SRC=a>|  k1|v1 |</P>", true, "  k1=v1 "},
        ListingCase{"EmptyLineShifts", "<TITLE>Orvane|<P>|<IMG SRC=a>|k1||v1|k2|</P>", true, "k1=;v1=k2"},
        // Blocks of the same keys share their items: each keeps its own values, and a block of other keys between
        // them has its own.
        ListingCase{"SameKeysInTurn",
                    "<TITLE>Orvane|<P>|<IMG SRC=a>|k|1|j|a|</P>|<P>|<IMG SRC=b>|k|2|j|b|</P>|<P>|<IMG SRC=c>|k|3|j|</P>|"
                    "<P>|<IMG SRC=d>|j|4|k|d|</P>|<P>|<IMG SRC=e>|j|5|k|e|</P>",
                    true, "k=1;j=a/k=2;j=b/k=3;j=/j=4;k=d/j=5;k=e"},
        ListingCase{"Cp932Characters", "<TITLE>Orvane|<P>|<IMG SRC=a>|撮影者|髙橋①|</P>", true, "撮影者=髙橋①"}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// A listing whose lines end with LF alone would be read as one line: it is refused with that reason alone, whatever
// its first line, and no photo is made.
TEST(ListingReaderFile, LinesEndingWithLineFeedAloneAreRefusedWithTheirReason)
{
    const char* const pages[] = {
        "<TITLE>Orvane\n<P>\n<IMG SRC=a>\nk\nv\n</P>\n",         // read as a listing without photos before
        "<HTML>\n<TITLE>Orvane\n<P>\n<IMG SRC=a>\nk\nv\n</P>\n", // refused without a reason before
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        testsupport::CleanState clean;
        ScriptedMessageSeam seam;
        const QString path = clean.dir() + QStringLiteral("/photo.html");
        testsupport::writeFile(path, page);
        AlbumPersisterHtml reader;
        reader.setConnectionString(path);
        Album album;
        EXPECT_FALSE(album.HTMLOpen(reader));
        EXPECT_EQ(album.photoList()->count(), 0);
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("PHOTO.HTML 読込みエラー (")
                                            + AlbumPersisterHtml::LoneLineFeedText() + QLatin1Char(')')});
    }
}

// A photo is made for every block of a listing: one of more blocks than the largest album holds is refused before a
// photo is made; one of as many is read.
TEST(ListingReaderFile, MoreBlocksThanTheLargestAlbumHoldsAreRefused)
{
    for (const int blocks : {kLargestAlbumPhotos, kLargestAlbumPhotos + 1}) {
        testsupport::CleanState clean;
        ScriptedMessageSeam seam;
        const QString path = clean.dir() + QStringLiteral("/photo.html");
        testsupport::writeFile(path, "<TITLE>Orvane\r\n" + QByteArray("<P>\r\n<IMG SRC=a>\r\nk\r\nv\r\n</P>\r\n").repeated(blocks));
        AlbumPersisterHtml reader;
        reader.setConnectionString(path);
        Album album;
        const bool taken = blocks <= kLargestAlbumPhotos;
        EXPECT_EQ(album.HTMLOpen(reader), taken);
        EXPECT_EQ(album.photoList()->count(), taken ? blocks : 0);
        EXPECT_EQ(seam.texts(), taken ? QStringList() : QStringList{QStringLiteral("PHOTO.HTML 読込みエラー (")
                                                                       + AlbumPersisterHtml::TooManyPhotosText() + ')'});
    }
}

// A listing that cannot be read says so with the reason alone.
TEST(ListingReaderFile, MissingFileGivesTheReadError)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    AlbumPersisterHtml reader;
    reader.setConnectionString(clean.dir() + QStringLiteral("/none.html"));
    Album album;
    EXPECT_FALSE(album.HTMLOpen(reader));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("PHOTO.HTML 読込みエラー (")));
    EXPECT_GT(seam.texts().first().size(), QStringLiteral("PHOTO.HTML 読込みエラー ()").size());
    EXPECT_FALSE(reader.saveAlbum(album));
}

} // namespace
