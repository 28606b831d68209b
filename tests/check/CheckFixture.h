#pragma once
// A data check on a small album in memory: a program folder with fixture character tables (or the shipped ones),
// a data folder with a replacement table, an album made from a template written by the test, photos with chosen
// attribute values, and a scripted message seam. Saves after a replacement are recorded, not written.
#include "album/Album.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/Property.h"
#include "check/DataCheck.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"

#include "../photolist/ImageFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace checkfixture {

// The content of the fixture's photo files: a small whole JPEG.
inline const QByteArray& photoJpeg()
{
    static const QByteArray jpeg = fixtures::encode(fixtures::twoColourImage(16, 12), "JPEG");
    return jpeg;
}

inline const QString kTemplateName = QStringLiteral("試験用 写真管理基準");

// The fixture "xml.cod": NEC special characters, half-width katakana and full-width digits are forbidden.
inline const QString kFixtureProhibitCodes = QStringLiteral("# fixture\r\n"
                                                            "8740,879C,NEC特殊文字\r\n"
                                                            "A1,DF,半角カタカナ\r\n"
                                                            "\r\n"
                                                            "824F,8258,全角数字\r\n");
// The fixture "cod.xml": digits and the point for type 1, the printable JIS X 0201 Latin for the others.
inline const QString kFixtureCharTypes =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<CharTypeRanges>\r\n"
                   "\t<半角数字>30-39;2E-2E</半角数字>\r\n\t<半角英数字>20-7E</半角英数字>\r\n</CharTypeRanges>\r\n");

// A photo attribute of the fixture template: Key, Caption and the attributes that matter to the check.
struct Item {
    QString key;
    QString caption;
    QString propertyType = QStringLiteral("Text");
    QString dataType = QStringLiteral("3;");
    int length = 0;
    bool essential = false;
    bool exportXml = true;
    QString value;
    bool multiValue = false; // an item of a numbered group ("参考図ファイル名001")
};

inline QString escapeAttribute(QString v)
{
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return v;
}

inline QString itemXml(const Item& i)
{
    const auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringLiteral("\t\t<Property Key=\"%1\" Caption=\"%2\" Value=\"%3\" PropertyType=\"%4\" DataType=\"%5\" "
                          "Length=\"%6\" Essential=\"%7\" ExportXML=\"%8\"%9/>\r\n")
        .arg(escapeAttribute(i.key), escapeAttribute(i.caption), escapeAttribute(i.value), i.propertyType,
             escapeAttribute(i.dataType), QString::number(i.length), b(i.essential), b(i.exportXml),
             i.multiValue ? QStringLiteral(" MultiValue=\"True\"") : QString());
}

// The photo items every fixture album has.
inline QList<Item> standardPhotoItems()
{
    return {
        Item{QStringLiteral("写真ファイル名"), QStringLiteral("写真ファイル名"), QStringLiteral("Text"),
             QStringLiteral("4;"), 12, true},
        Item{QStringLiteral("電子納品対象"), QStringLiteral("電子納品"), QStringLiteral("ComboList"), QString(), 0,
             false, false, QStringLiteral("する")},
        Item{QStringLiteral("写真タイトル"), QStringLiteral("写真タイトル"), QStringLiteral("Text"),
             QStringLiteral("3;"), 127},
        Item{QStringLiteral("工種"), QStringLiteral("工種"), QStringLiteral("Text"), QStringLiteral("3;"), 127},
        Item{QStringLiteral("撮影年月日"), QStringLiteral("撮影年月日"), QStringLiteral("Date"), QStringLiteral("3;"),
             10},
    };
}

// The rows a case expects: none for an empty message, else the one row `prefix` + `message`.
inline QStringList expectedRows(const QString& prefix, const QString& message)
{
    return message.isEmpty() ? QStringList() : QStringList{prefix + message};
}

class CheckFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        programFolder = state.dir() + QStringLiteral("/program");
        dataFolder = state.dir() + QStringLiteral("/data");
        photoFolder = state.dir() + QStringLiteral("/album/Photo/");
        QDir().mkpath(photoFolder);
        writeTables(kFixtureProhibitCodes, kFixtureCharTypes);
        writeReplacementTable(QStringLiteral("、;,\r\n①;(1)\r\n"));
        writeTemplate(standardPhotoItems());
    }
    void TearDown() override
    {
        check.reset();
        album.reset();
    }

    void writeTables(const QString& prohibitCodes, const QString& charTypes)
    {
        testsupport::writeCp932(programFolder + QStringLiteral("/xml.cod"), prohibitCodes);
        testsupport::writeCp932(programFolder + QStringLiteral("/cod.xml"), charTypes);
    }
    // The installation's "xml.cod", "cod.xml" and "SConvert.ini" in place of the fixture's.
    void useShippedTables()
    {
        const QString shipped = QStringLiteral(PICTORUM_TEST_PROGRAM_DIR);
        const auto copy = [](const QString& from, const QString& to) {
            QFile::remove(to);
            ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        };
        copy(shipped + QStringLiteral("/xml.cod"), programFolder + QStringLiteral("/xml.cod"));
        copy(shipped + QStringLiteral("/cod.xml"), programFolder + QStringLiteral("/cod.xml"));
        copy(shipped + QStringLiteral("/IniFiles/SConvert.ini"), dataFolder + QStringLiteral("/IniFiles/SConvert.ini"));
    }
    void writeReplacementTable(const QString& text)
    {
        testsupport::writeCp932(dataFolder + QStringLiteral("/IniFiles/SConvert.ini"), text);
    }
    // The template with these photo items (and the album name) and its "Check" element (an empty one by default:
    // the check refuses a template without).
    void writeTemplate(const QList<Item>& photoItems, const QString& check = QStringLiteral("\t<Check/>\r\n"))
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate>\r\n"
                                      "\t<BasePropertyList/>\r\n\t<AlbumPropertyList>\r\n"
                                      "\t\t<Property Key=\"アルバム名\" Caption=\"アルバム名\" Value=\"\"/>\r\n"
                                      "\t</AlbumPropertyList>\r\n\t<PhotoPropertyList>\r\n");
        for (const Item& i : photoItems)
            text += itemXml(i);
        text += QStringLiteral("\t</PhotoPropertyList>\r\n") + check + QStringLiteral("</OrvaneTemplate>\r\n");
        testsupport::writeCp932(programFolder + QStringLiteral("/Template/") + kTemplateName, text);
    }

    CheckEnvironment environment() const
    {
        CheckEnvironment env;
        env.programFolder = programFolder;
        env.dataFolder = dataFolder;
        env.workStandard = workStandard;
        env.standardKind = QStringLiteral("koji");
        env.standardDefinition = standardDefinition;
        env.standardFile = standardFile;
        env.programNo = programNo;
        env.deliveryFolder = deliveryFolder;
        return env;
    }
    CheckHooks hooks()
    {
        CheckHooks h;
        h.savePhoto = [this](const Photo& photo) {
            saved << photo.key();
            return saveSucceeds;
        };
        h.mainStatus = [this](const QString& text) {
            statusTexts << text;
            if (onStatus)
                onStatus(text);
        };
        h.activePhotoProperty = [this](const QString& photoKey, const QString& attributeKey) {
            jumps << photoKey + QLatin1Char('|') + attributeKey;
        };
        return h;
    }

    // The album from the fixture template, in memory.
    Album& makeAlbum()
    {
        album = std::make_unique<Album>();
        album->setTemplateFolder(programFolder + QStringLiteral("/Template/"));
        EXPECT_TRUE(album->CreateAlbum(kTemplateName));
        album->photoList()->setPhotoFolder(photoFolder);
        return *album;
    }
    // A photo of the album with these values, in that folder; its file exists unless `withFile` is false.
    PhotoPtr addPhoto(const QString& key, const QString& folderKey, const QList<QPair<QString, QString>>& values = {},
                      bool withFile = true)
    {
        const PhotoPtr photo = album->photoList()->Add();
        photo->setKey(key);
        photo->setPhotoFolder(photoFolder);
        photo->propertyList()->Item(QStringLiteral("写真ファイル名"))->setValue(key + QStringLiteral(".JPG"));
        photo->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("題") + key);
        for (const auto& [k, v] : values)
            photo->propertyList()->Item(k)->setValue(v);
        photo->setFolderKey(folderKey);
        if (withFile)
            testsupport::writeFile(photoFolder + key + QStringLiteral(".JPG"), photoJpeg());
        return photo;
    }
    // A prepared check of the album.
    DataCheck& makeCheck(std::unique_ptr<CheckRuleSet> rules = {})
    {
        check = std::make_unique<DataCheck>(environment(), hooks(), std::move(rules));
        check->setAlbum(album.get());
        check->setIsAllAlbum(true);
        EXPECT_TRUE(check->Prepare());
        seam.clear();
        return *check;
    }
    // The messages (column 7) of the rows, in order.
    QStringList rowMessages() const
    {
        QStringList out;
        for (const CheckResultRow& row : check->results().rows())
            out << row.cell(7);
        return out;
    }

    // The messages of the seam other than the run's end message.
    QStringList otherMessages() const
    {
        QStringList out;
        for (const QString& text : seam.texts())
            if (!text.startsWith(QStringLiteral("納品データチェック")))
                out << text;
        return out;
    }

    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString programFolder;
    QString dataFolder;
    QString photoFolder;
    QString workStandard;
    XmlNode standardDefinition;
    QString standardFile;
    int programNo = 0;
    QString deliveryFolder;
    std::unique_ptr<Album> album;
    std::unique_ptr<DataCheck> check;
    QStringList saved;
    bool saveSucceeds = true;
    QStringList statusTexts;
    std::function<void(const QString&)> onStatus;
    QStringList jumps;
};

} // namespace checkfixture
