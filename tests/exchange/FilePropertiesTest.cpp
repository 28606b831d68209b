// The file-properties window of a photo file: the size, type, dates and Exif date it shows for files made here, and
// the blackboard data ("スキーマ情報") of JPEGs with and without the photo-information XMP.
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "exchange/FileProperties.h"
#include "exchange/frm_FileProperty.h"

#include "../photolist/ImageFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>

#include <gtest/gtest.h>

namespace exchange_FilePropertiesTest {

// A photo-information packet with a remark list of `remarks` and a measurement list of `measurements`.
QString boardPacket(const QString& ns, const QStringList& remarks, const QStringList& measurements)
{
    // Wraps each entry in rdf:li inside one rdf:Seq. An empty list gives an empty Seq.
    auto seq = [](const QStringList& items) {
        QString out = "<rdf:Seq>";
        for (const QString& i : items)
            out += "<rdf:li>" + i + "</rdf:li>";
        return out + "</rdf:Seq>";
    };
    // `ns` is bound to the photo prefix, so passing a namespace other than kPhotoInfoNamespace
    // gives a packet that holds the same data under a foreign schema. The two lists are the only
    // other parts that vary.
    return "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:photo=\"" + ns + "\" "
           "xmlns:measurement=\"http://dcpadv.org/schema/3.0/measurement\">"
           "<photo:ConstructionName>道路改良工事</photo:ConstructionName><photo:Contructor>髙橋建設</photo:Contructor>"
           "<photo:LargeClassification>工事</photo:LargeClassification>"
           "<photo:PhotoClassification>施工状況写真</photo:PhotoClassification>"
           "<photo:ConstructionType>舗装工</photo:ConstructionType>"
           "<photo:MiddleClassification>舗装準備工</photo:MiddleClassification>"
           "<photo:SmallClassification>不陸整正</photo:SmallClassification><photo:Title>路盤工</photo:Title>"
           "<photo:ClassificationRemarks>" + seq(remarks) + "</photo:ClassificationRemarks>"
           "<photo:ShootingSpot>No.12+5</photo:ShootingSpot><photo:IsRepresentative>True</photo:IsRepresentative>"
           "<photo:IsFrequencyOfSubmission>False</photo:IsFrequencyOfSubmission>"
           "<photo:ContractorRemarks>説明</photo:ContractorRemarks>"
           "<photo:Measurements rdf:parseType=\"Resource\"><measurement:MeasurementItems>" + seq(measurements)
           + "</measurement:MeasurementItems></photo:Measurements>"
           "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// Each test gets its own clean folder. image() writes a 32×24 two-colour picture in the given
// format and returns its path.
class FilePropertiesTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;

    QString path(const QString& name) const { return state.dir() + "/" + name; }
    QString image(const QString& name, const char* format)
    {
        fixtures::writeImage(path(name), fixtures::twoColourImage(32, 24), format);
        return path(name);
    }
};

// Expected: bytes/1024 to one decimal, halves to even, with ".0" dropped and at least "1 KB". For
// example 0 and 500 give 1 KB, 1280/1024 = 1.25 gives 1.2, 1331/1024 ≈ 1.2998 gives 1.3, 2406/1024
// ≈ 2.3496 gives 2.3, and 3000000/1024 = 2929.6875 gives 2929.7. 5368709120 exceeds 32 bits and
// gives exactly 5242880.
TEST_F(FilePropertiesTest, SizesAreShownInKilobytesHalvesToEven)
{
    struct Case {
        qint64 bytes;
        const char* shown;
    };
    const Case cases[] = {
        {0, "1 KB"},       {500, "1 KB"},        {1024, "1 KB"},         {1280, "1.2 KB"}, // 1.25: halves to even
        {1331, "1.3 KB"},  {1536, "1.5 KB"},     {2048, "2 KB"},         {2406, "2.3 KB"}, // 2.349...
        {3000000, "2929.7 KB"}, {5368709120LL, "5242880 KB"},                              // above 4 GiB
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileProperties::SizeText(c.bytes), QLatin1String(c.shown)) << c.bytes;
}

// Read fills every field from the file. The kind is the MIME type's comment, and the update time
// is the file's modification time. The Exif fields are shown only for a JPEG that loads, with a
// fixed text when it carries no date.
TEST_F(FilePropertiesTest, TheFieldsOfAFile)
{
    const QString jpeg = image("写真.JPG", "JPG");
    // The Exif date in its colon-separated stored form, which Read turns into slashes and a short
    // dashed form.
    fixtures::setExif(jpeg, "Exif.Photo.DateTimeOriginal", "2020:04:30 12:34:56");
    const QString noDate = image("nodate.jpg", "JPG");
    const QString png = image("図.png", "PNG");
    const QString broken = path("broken.jpg");
    // A .jpg holding plain text: the size and kind still come out, but no Exif field is shown.
    fixtures::write(broken, "not a picture");
    struct Case {
        const char* name;
        QString file;
        bool exifShown;
        QString exif;
        QString exifShort;
    };
    const Case cases[] = {
        {"a JPEG with an Exif date", jpeg, true, "2020/04/30 12:34:56", "( 2020-04-30 )"},
        {"a JPEG without one", noDate, true, "[写真の撮影日] がありません", ""},
        {"a PNG", png, false, "", ""},
        {"a JPEG that cannot be loaded", broken, false, "", ""},
    };
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // setFileTime needs an open file, so each fixture is opened read-write just to set one
        // known modification time.
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        f.close();
        // The opener hands the path as the album stores it.
        QString stored = c.file;
        // Backslash separators as the album stores them. The expected file name comes from the
        // forward-slash path, so Read must still find the file.
        stored.replace('/', '\\');
        const FileProperties p = FileProperties::Read(stored, "日本語名.jpg", "題名");
        EXPECT_EQ(p.fileName, QFileInfo(c.file).fileName());
        EXPECT_EQ(p.japaneseName, "日本語名.jpg");
        EXPECT_EQ(p.title, "題名");
        EXPECT_EQ(p.size, FileProperties::SizeText(QFileInfo(c.file).size()));
        EXPECT_EQ(p.kind, QMimeDatabase().mimeTypeForFile(c.file).comment());
        EXPECT_FALSE(p.kind.isEmpty());
        // The hour has no leading zero, unlike month, day, minutes and seconds.
        EXPECT_EQ(p.updated, "2021/03/04 5:06:07");
        EXPECT_EQ(p.updatedShort, "( 2021-03-04 )");
        EXPECT_EQ(p.exifShown, c.exifShown);
        EXPECT_EQ(p.exif, c.exif);
        EXPECT_EQ(p.exifShort, c.exifShort);
    }
    // Forward slashes and empty names work too. The kind matches image/jpeg's comment.
    EXPECT_EQ(FileProperties::Read(jpeg, "", "").kind, QMimeDatabase().mimeTypeForName("image/jpeg").comment());
}

// Expected: a date needs a blank before its time part and must be a valid calendar date.
// Otherwise, as with the all-blank fields, both texts are empty.
TEST_F(FilePropertiesTest, ExifTextsThatAreNoDateShowNothing)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* shortForm;
    };
    const Case cases[] = {
        {"2020:04:30 12:34:56", "2020/04/30 12:34:56", "( 2020-04-30 )"},
        {"2020:04:30", "", ""},            // no blank
        {"2020:13:40 12:00:00", "", ""},  // no valid date
        {"    :  :     :  :  ", "", ""},
    };
    for (const Case& c : cases) {
        QString shown, shortForm;
        FileProperties::ExifDateTexts(QString::fromUtf8(c.stored), shown, shortForm);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.stored;
        EXPECT_EQ(shortForm, QString::fromUtf8(c.shortForm)) << c.stored;
    }
}

// Each file gives exactly one OK/Information message. It is either fourteen labelled,
// tab-separated lines joined with CR LF, or the missing-schema text. True/False show as 1/0, and
// list entries are joined with a blank.
TEST_F(FilePropertiesTest, TheSchemaButtonShowsTheBlackboardData)
{
    const QString one = image("one.jpg", "JPG");
    fixtures::setXmpPacket(one, boardPacket(kPhotoInfoNamespace, {"備考1"}, {"幅 3.5"}));
    const QString two = image("two.jpg", "JPG");
    fixtures::setXmpPacket(two, boardPacket(kPhotoInfoNamespace, {"備考1", "備考2"}, {"幅 3.5", "厚 0.15"}));
    const QString other = image("other.jpg", "JPG");
    // The same content under another photo namespace counts as no schema.
    fixtures::setXmpPacket(other, boardPacket("http://dcpadv.org/schema/2.0/photoinfo", {"x"}, {"y"}));
    const QString none = image("none.jpg", "JPG");
    const QString png = image("none.png", "PNG");

    auto lines = [](const QString& remarks, const QString& measurements) {
        return QStringList{"【工事件名】\t道路改良工事", "【受注者名】\t髙橋建設", "【大 分 類】\t工事",
                           "【写真区分】\t施工状況写真", "【工　　 種】\t舗装工", "【種　 　別】\t舗装準備工",
                           "【細　 　別】\t不陸整正", "【写真ﾀｲﾄﾙ】\t路盤工", "【工種区分予備】\t" + remarks,
                           "【撮影箇所】\tNo.12+5", "【代表写真】\t1", "【提出頻度】\t0",
                           "【測定項目】\t" + measurements, "【受注者説明文】\t説明"}
            .join("\r\n");
    };
    const QString missing = "スキーマ情報がありません。";
    struct Case {
        const char* name;
        QString file;
        QString text;
    };
    const Case cases[] = {
        {"one-entry lists are shown", one, lines("備考1", "幅 3.5")},
        {"two entries joined with a blank", two, lines("備考1 備考2", "幅 3.5 厚 0.15")},
        {"another schema", other, missing},
        {"no XMP", none, missing},
        {"a PNG", png, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        // Preset so the check below can tell that the record is cleared before reading and filled
        // only on success.
        Glob().BoardPhotoInfo.Title = "前の写真";
        ShowBoardSchemaInfo(c.file);
        ASSERT_EQ(seam.texts(), QStringList{c.text});
        EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Information);
        // The record is emptied first and stays filled afterwards.
        EXPECT_EQ(Glob().BoardPhotoInfo.Title, c.text == missing ? "" : "路盤工");
    }
}

// The window copies FileProperties' fields into read-only boxes and hides the Exif boxes for a
// PNG. Its XMP button runs the schema message. For a JPEG without a date the Exif box is shown
// with the missing-date text.
TEST_F(FilePropertiesTest, TheWindowShowsTheFields)
{
    const QString png = image("図.png", "PNG");
    frm_FileProperty w(png, "日本語名.png", "題名");
    EXPECT_EQ(w.windowTitle(), "ファイルのプロパティ");
    EXPECT_EQ(w.txt_FileName->text(), "図.png");
    EXPECT_EQ(w.txt_FileTitle->text(), "題名");
    EXPECT_EQ(w.txt_FileNameJap->text(), "日本語名.png");
    EXPECT_EQ(w.txt_Filesize->text(), FileProperties::SizeText(QFileInfo(png).size()));
    EXPECT_EQ(w.txt_Kind->text(), QMimeDatabase().mimeTypeForName("image/png").comment());
    EXPECT_TRUE(w.txt_Filesize->isReadOnly());
    EXPECT_TRUE(w.txt_Exif->isHidden());
    EXPECT_TRUE(w.txt_ExifS->isHidden());
    w.cmd_XMP->click();
    EXPECT_EQ(seam.texts(), QStringList{"スキーマ情報がありません。"});

    const QString jpeg = image("写真.jpg", "JPG");
    frm_FileProperty shown(jpeg, "", "");
    EXPECT_FALSE(shown.txt_Exif->isHidden());
    EXPECT_EQ(shown.txt_Exif->text(), "[写真の撮影日] がありません");

    // A file that is gone is reported instead of a window.
    seam.clear();
    // For a file that does not exist, Show produces one message and no window.
    frm_FileProperty::Show(path("gone.jpg"), "", "");
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().contains("53")) << seam.texts().first().toStdString();
}

} // namespace exchange_FilePropertiesTest
using namespace exchange_FilePropertiesTest;
