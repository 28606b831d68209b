#pragma once
// Delivery exports made in the tests: a program folder holding the installation's delivery data (and whatever a
// test adds), templates written by the test or taken from the installation, an album in memory with photos and
// drawings made in the set-up, and the export run through Album::saveAlbum with the delivery persister.
#include "album/Album.h"
#include "album/AlbumDatabasePhotos.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "delivery/AlbumPersisterXml.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryIndexWriters.h"
#include "delivery/DeliverySettings.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "AlbumFileFixture.h"
#include "DeliveryAlbum.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace deliverytest {

inline const QString kH28 = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");
inline const QString kH14 = QStringLiteral("国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版");
inline const QString kH16 = QStringLiteral("国土交通省 デジタル写真管理情報基準 H16年6月版");
inline const QString kH18Photo04 = QStringLiteral("国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO04.DTD）");
inline const QString kExpressway = QStringLiteral("日本高速道路 工事記録写真等撮影要領 H24年7月版");
inline const QString kWater = QStringLiteral("水資源開発公団 デジタル写真管理情報基準 Ｈ１２年１２月版");
inline const QString kMaff02 = QStringLiteral("農林水産省 電子化写真データの作成要領 Ｈ１５年４月版");
inline const QString kJhH14 = QStringLiteral("日本道路公団 工事記録写真等撮影要領 Ｈ１４年１２月版");
inline const QString kJhH18 = QStringLiteral("日本高速道路 工事記録写真等撮影要領 H18年7月版");

// One template item.
struct Item {
    QString key;
    QString value;
    bool exported = true;
    bool multi = false;
};
inline Item local(const QString& key, const QString& value = QString())
{
    return {key, value, false, false};
}
inline Item drawing(const QString& key, bool exported = true)
{
    return {key, QString(), exported, true};
}

inline QString listXml(const QString& name, const QList<Item>& items)
{
    QList<albumfile::Item> attributes;
    for (const Item& i : items)
        attributes << albumfile::item(
            i.key, i.key, i.value,
            {{QStringLiteral("ExportXML"), i.exported ? QStringLiteral("True") : QStringLiteral("False")},
             {QStringLiteral("MultiValue"), i.multi ? QStringLiteral("True") : QStringLiteral("False")}});
    return albumfile::listXml(name, attributes);
}

// A template file in the installation's form.
inline void writeTemplate(const QString& path, const QList<Item>& base, const QList<Item>& album,
                          const QList<Item>& photo)
{
    testsupport::writeCp932(
        path,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate>\r\n")
            + QStringLiteral("\t<Nohin encoding=\"shift_jis\"/>\r\n")
            + listXml(QStringLiteral("BasePropertyList"), base) + listXml(QStringLiteral("AlbumPropertyList"), album)
            + listXml(QStringLiteral("PhotoPropertyList"), photo) + QStringLiteral("</OrvaneTemplate>\r\n"));
}

// The photo items every generated template starts with (not delivered) and the drawing group.
inline QList<Item> flagItems()
{
    return {local(QStringLiteral("印刷対象"), QStringLiteral("する")),
            local(QStringLiteral("電子納品対象"), QStringLiteral("する")),
            local(QStringLiteral("ダイジェスト対象"), QStringLiteral("しない"))};
}
inline QList<Item> drawingItems(bool mime)
{
    return {drawing(QStringLiteral("記録形式001"), false),        drawing(QStringLiteral("参考図ファイル名001")),
            drawing(QStringLiteral("参考図ファイル日本語名001")), drawing(QStringLiteral("参考図タイトル001")),
            drawing(QStringLiteral("参考図-MIME001"), mime),      drawing(QStringLiteral("付加情報予備001"))};
}
inline QList<Item> kindItems()
{
    return {{QStringLiteral("写真-大分類"), QStringLiteral("工事")},
            {QStringLiteral("写真区分")},
            {QStringLiteral("工種")},
            {QStringLiteral("種別")},
            {QStringLiteral("細別")},
            {QStringLiteral("写真タイトル")},
            {QStringLiteral("工種区分予備001"), QString(), true, true}};
}

// The two base folder items.
inline QList<Item> folderItems()
{
    return {{QStringLiteral("写真フォルダ名"), QStringLiteral("PHOTO/PIC")},
            {QStringLiteral("参考図フォルダ名"), QStringLiteral("PHOTO/DRA")}};
}

// The expressway standards' template (H24年7月 on).
inline void writeExpresswayTemplate(const QString& path)
{
    QList<Item> photo = {{QStringLiteral("写真ファイル名")}};
    photo += flagItems();
    photo += {{QStringLiteral("シリアル番号")}, {QStringLiteral("メディア番号"), QStringLiteral("1")}};
    photo += kindItems();
    photo += drawingItems(false);
    photo += {{QStringLiteral("撮影箇所")},
              {QStringLiteral("撮影年月日")},
              {QStringLiteral("施工管理値")},
              {QStringLiteral("受注者説明文")}};
    writeTemplate(
        path, folderItems() + QList<Item>{{QStringLiteral("適用要領"), QStringLiteral("工事記録写真等撮影要領 H24.7")}},
        {local(QStringLiteral("アルバム名")), {QStringLiteral("工事名称")}}, photo);
}

// The photo items of the text formats' templates, シリアル番号 first, then `more` after the shooting date.
inline QList<Item> textPhotoItems(bool deliveredMime, const QList<Item>& more)
{
    QList<Item> photo = {{QStringLiteral("シリアル番号")}};
    photo += flagItems();
    photo += {{QStringLiteral("写真ファイル名")},
              {QStringLiteral("写真ファイル日本語名")},
              {QStringLiteral("メディア番号"), QStringLiteral("1")}};
    photo += kindItems();
    photo += drawingItems(deliveredMime);
    photo += QList<Item>{{QStringLiteral("撮影箇所")}, {QStringLiteral("撮影年月日")}};
    return photo + more;
}

// The DTD version 01 template.
inline void writeWaterTemplate(const QString& path)
{
    QList<Item> album = {local(QStringLiteral("アルバム名"))};
    for (const char16_t* k : {u"工事番号", u"工事名称", u"工事箇所", u"工期開始日", u"工期終了日", u"請負者名"})
        album += Item{QString::fromUtf16(k)};
    writeTemplate(path, folderItems(), album,
                  textPhotoItems(false,
                                 {{QStringLiteral("写真整理フラグ"), QStringLiteral("工事写真帳として提出")},
                                  {QStringLiteral("施工管理値")},
                                  {QStringLiteral("請負者説明文")}}));
}

// The DTD version 02_200304 template.
inline void writeMaffTemplate(const QString& path)
{
    QList<Item> album = {local(QStringLiteral("アルバム名"))};
    for (const char16_t* k : {u"発注年度", u"案件番号", u"工事名称", u"工事箇所", u"工期開始日", u"工期終了日",
                              u"路線水系名等", u"発注者-大分類", u"発注者-中分類", u"発注者-小分類", u"発注者コード",
                              u"請負者名", u"請負者コード", u"請負者備考"})
        album += Item{QString::fromUtf16(k)};
    QList<Item> base = folderItems();
    base += {{QStringLiteral("ソフトウェア名"), QStringLiteral("写真管理")},
             {QStringLiteral("バージョン情報")},
             {QStringLiteral("メーカ名"), QStringLiteral("製作者")},
             {QStringLiteral("メーカ連絡先")},
             {QStringLiteral("ソフトメーカ用TAG")}};
    writeTemplate(path, base, album,
                  textPhotoItems(true, {{QStringLiteral("施工管理値")}, {QStringLiteral("請負者説明文")}}));
}

// ---- Files -------------------------------------------------------------------------------------------------------

// A one-bit TIFF (a diagonal cross on white) with the given libtiff compression.
inline void writeBitTiff(const QString& path, quint16 compression, quint32 width = 64, quint32 height = 40)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, quint16(1));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, quint16(1));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, quint16(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<quint8> row((width + 7) / 8);
    for (quint32 y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (quint32 x = 0; x < width; ++x)
            if (x == y || x == width - 1 - y)
                row[x / 8] |= quint8(0x80 >> (x % 8));
        ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
    }
    TIFFClose(t);
}

// The compression code of a TIFF file, 0 when it does not open.
inline quint16 tiffCompression(const QString& path)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return 0;
    quint16 c = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &c);
    TIFFClose(t);
    return c;
}

// Every file below `folder`, as paths relative to it, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// ---- Index writers stand-in ----------------------------------------------------------------------------------------

// Records every call as "<writer> <disk>".
class RecordingIndexWriters : public DeliveryIndexWriters {
public:
    QStringList calls;
    bool MakeIndexXml0A(const DeliveryIndexJob& j) override { return record("MakeIndexXml0A", j); }
    bool MakeIndexXml0B(const DeliveryIndexJob& j) override { return record("MakeIndexXml0B", j); }
    bool MakeIndexXml0C(const DeliveryIndexJob& j) override { return record("MakeIndexXml0C", j); }
    bool MakeIndexXml0D(const DeliveryIndexJob& j) override { return record("MakeIndexXml0D", j); }
    bool MakeIndexXml(const DeliveryIndexJob& j) override { return record("MakeIndexXml", j); }
    bool MakeSendXml0A(const DeliveryIndexJob& j) override { return record("MakeSendXml0A", j); }
    bool MakeSendXml(const DeliveryIndexJob& j) override { return record("MakeSendXml", j); }

private:
    bool record(const char* name, const DeliveryIndexJob& j)
    {
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(j.disk).arg(j.indexTemplate.name());
        return true;
    }
};

// ---- Fixture ---------------------------------------------------------------------------------------------------

class DeliveryTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString root;      // the test's folder
    QString program;   // the program folder of the test
    QString templates; // the test's template folder, ending with "/"
    QString out;       // the export's output folder
    QStringList statusTexts;
    std::unique_ptr<Album> album;

    void SetUp() override
    {
        root = state.dir();
        program = root + QStringLiteral("/program");
        templates = root + QStringLiteral("/Template/");
        out = root + QStringLiteral("/out");
        QDir().mkpath(out);
        QDir().mkpath(templates);
        const QString built = testsupport::builtProgramFolder();
        for (const char* folder : {"DTDFiles", "Yoryo", "IniFiles"})
            copyTree(built + QLatin1Char('/') + QLatin1String(folder),
                     program + QLatin1Char('/') + QLatin1String(folder));
        platform::setProgramFolder(program);
        Glob().DataFolder = root + QStringLiteral("/data");
        QDir().mkpath(Glob().DataFolder);
    }

    void TearDown() override { album.reset(); }

    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        for (const QFileInfo& e : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (e.isDir())
                copyTree(e.filePath(), to + QLatin1Char('/') + e.fileName());
            else
                ASSERT_TRUE(QFile::copy(e.filePath(), to + QLatin1Char('/') + e.fileName()));
        }
    }

    // A template of the installation copied into the test's template folder under `name`.
    void installTemplate(const QString& shipped, const QString& name)
    {
        ASSERT_TRUE(
            QFile::copy(testsupport::builtProgramFolder() + QStringLiteral("/Template/") + shipped, templates + name));
    }

    // A new album of the template `name` in the test's template folder, with its files folders, in `folder` (the
    // test's folder when empty).
    Album& newAlbum(const QString& name, const QString& folder = QString())
    {
        album = newDeliveryAlbum(templates, name, folder.isEmpty() ? root : folder);
        return *album;
    }

    void setAlbumValue(const QString& key, const QString& value)
    {
        if (const PropertyPtr p = album->propertyList()->Item(key))
            p->setValue(value);
    }

    // A photo of the album with its file written (`bytes`) under the key's name and `extension`.
    PhotoPtr addPhoto(const QString& folderKey, const QString& extension, const QByteArray& bytes,
                      const QList<QPair<QString, QString>>& values)
    {
        // (An empty picture is written all the same.)
        return addDeliveryPhoto(*album, folderKey, extension, bytes.isNull() ? QByteArray("") : bytes, values);
    }

    // Gives the photo drawing n (1-based) of the file `fileName` already in the drawing folder.
    void addDrawing(const PhotoPtr& photo, int n, const QString& fileName, const QString& title)
    {
        addDeliveryDrawing(*album, photo, n, fileName, title);
    }

    // The album of the writer tests: a photo in the unsorted box, a BMP, a ".jpeg" and a JPG with two drawings,
    // the second a one-bit TIFF without compression.
    void addFixturePhotos()
    {
        const QString folder = QStringLiteral("施工状況写真");
        addPhoto(QStringLiteral("未整理箱"), QStringLiteral("JPG"),
                 encodeImage(colourImage(32, 24, qRgb(90, 90, 90)), "JPG"),
                 {{QStringLiteral("写真タイトル"), QStringLiteral("未整理の写真")}});
        addPhoto(folder, QStringLiteral("bmp"), encodeImage(colourImage(40, 30, qRgb(200, 30, 30)), "BMP"),
                 {{QStringLiteral("写真ファイル日本語名"), QStringLiteral("IMG_0002")},
                  {QStringLiteral("写真区分"), QStringLiteral("施工状況写真")},
                  {QStringLiteral("工種"), QStringLiteral("道路土工")},
                  {QStringLiteral("種別"), QStringLiteral("掘削工")},
                  {QStringLiteral("写真タイトル"), QStringLiteral("掘削状況 & 確認")},
                  {QStringLiteral("撮影箇所"), QStringLiteral("No.1")},
                  {QStringLiteral("撮影年月日"), QStringLiteral("20200430")},
                  {QStringLiteral("代表写真"), QStringLiteral("1")},
                  {QStringLiteral("施工管理値"), QStringLiteral("幅 3.0m")}});
        addPhoto(folder, QStringLiteral("jpeg"), encodeImage(colourImage(40, 30, qRgb(30, 160, 30)), "JPG"),
                 {{QStringLiteral("写真ファイル日本語名"), QStringLiteral("IMG_0003")},
                  {QStringLiteral("工種"), QStringLiteral("舗装工")},
                  {QStringLiteral("写真タイトル"), QStringLiteral("舗装状況")},
                  {QStringLiteral("撮影箇所"), QStringLiteral("No.3")},
                  {QStringLiteral("撮影年月日"), QStringLiteral("2020-05-01")}});
        const PhotoPtr withDrawings =
            addPhoto(folder, QStringLiteral("JPG"), encodeImage(colourImage(40, 30, qRgb(30, 30, 200)), "JPG"),
                     {{QStringLiteral("写真ファイル日本語名"), QStringLiteral("IMG_0004")},
                      {QStringLiteral("写真区分"), QStringLiteral("出来形管理写真")},
                      {QStringLiteral("工種"), QStringLiteral("コンクリート工")},
                      {QStringLiteral("種別"), QStringLiteral("鉄筋工")},
                      {QStringLiteral("細別"), QStringLiteral("配筋")},
                      {QStringLiteral("写真タイトル"), QStringLiteral("配筋状況")},
                      {QStringLiteral("撮影年月日"), QStringLiteral("2020/5/1")},
                      {QStringLiteral("請負者説明文"), QStringLiteral("主筋 D19")}});
        const QString drafts = album->photoList()->DraftFolder();
        testsupport::writeFile(drafts + QStringLiteral("D0000001.jpg"),
                               encodeImage(colourImage(30, 20, qRgb(0, 0, 0)), "JPG"));
        writeBitTiff(drafts + QStringLiteral("D0000002.tif"), COMPRESSION_NONE);
        addDrawing(withDrawings, 1, QStringLiteral("D0000001.jpg"), QStringLiteral("平面図"));
        addDrawing(withDrawings, 2, QStringLiteral("D0000002.tif"), QStringLiteral("断面図"));
    }

    // The export's settings (one element per line, as the export dialog proposes).
    struct Run {
        Run() { options.indent = true; }
        double capacity = DeliveryExportState::kNoSplit;
        QString photoStandard;
        QString workStandard;
        DeliveryWriterOptions options;
        DeliveryIndexWriters* indexWriters = nullptr;
        QString xsl;
    };

    // Exports the whole album into `out` as the export dialog does; the state is handed back in `state`.
    bool exportAlbum(const Run& run, DeliveryExportState* stateOut = nullptr)
    {
        DeliveryExportState s;
        s.setMediaCapacity(run.capacity);
        s.setPhotoStandardFile(run.photoStandard);
        s.setWorkStandardFile(run.workStandard);
        s.setXslFileName(run.xsl);
        AlbumPersisterXml persister(
            s, run.options, [this](const QString& t) { statusTexts << t; }, run.indexWriters);
        persister.setConnectionString(out + QLatin1Char('/'));
        persister.setIsAllAlbum(true);
        const bool ok = album->saveAlbum(persister);
        if (stateOut)
            *stateOut = s;
        if (validateEveryPhotoXml)
            expectEveryPhotoXmlValid();
        return ok;
    }

    // Whether exportAlbum validates every PHOTO.XML it leaves against the DTD beside it.
    bool validateEveryPhotoXml = true;

    // Every PHOTO.XML below the output folder is valid against the DTD its document type names, as copied beside it.
    void expectEveryPhotoXmlValid()
    {
        for (const QString& file : filesBelow(out)) {
            if (!file.endsWith(QStringLiteral("/PHOTO.XML")))
                continue;
            SCOPED_TRACE(file.toStdString());
            const QString path = out + QLatin1Char('/') + file;
            XmlParseError error;
            const XmlDocument doc = XmlDocument::parse(testsupport::readFile(path), &error);
            ASSERT_FALSE(doc.isNull()) << error.reason.toStdString();
            QString dtd;
            for (XmlNode n = doc.node().firstChild(); n; n = n.nextSibling())
                if (n.kind() == XmlNodeKind::DocumentType)
                    dtd = n.systemId();
            ASSERT_FALSE(dtd.isEmpty());
            QString why;
            EXPECT_TRUE(doc.validateAgainstDtd(QFileInfo(path).absolutePath() + QLatin1Char('/') + dtd, &why))
                << dtd.toStdString() << ": " << why.toStdString();
        }
    }
    bool exportAlbum() { return exportAlbum(Run()); }

    QString photoXmlPath(int disk = 1) const { return out + QStringLiteral("/disk%1/PHOTO/PHOTO.XML").arg(disk); }

    // A written delivery file as text (CP932), with its CR LF line ends as LF and the program version as
    // "@VERSION@".
    static QString deliveryText(const QString& path)
    {
        const QByteArray bytes = testsupport::readFile(path);
        QString text = platform::fromCp932(bytes);
        EXPECT_FALSE(QString(text).remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n'))) << "bare LF";
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(GetAppVersionText(), QStringLiteral("@VERSION@"));
        return text;
    }
    // PHOTO.XML of `disk` as text.
    QString photoXmlText(int disk = 1) const { return deliveryText(photoXmlPath(disk)); }

    // Compares `actual` with the golden file `name` of tests/delivery/golden; with the environment variable
    // PICTORUM_UPDATE_GOLDEN set, writes the golden file instead.
    static void expectGoldenText(const QString& actual, const QString& name)
    {
        const QString path = testsupport::sourceFolder() + QStringLiteral("/tests/delivery/golden/") + name;
        if (qEnvironmentVariableIsSet("PICTORUM_UPDATE_GOLDEN")) {
            testsupport::writeFile(path, actual.toUtf8());
            return;
        }
        const QString expected = QString::fromUtf8(testsupport::readFile(path));
        ASSERT_FALSE(expected.isEmpty()) << "no golden file " << name.toStdString();
        EXPECT_EQ(actual, expected) << name.toStdString();
    }

    // Compares PHOTO.XML of disk 1 with the golden file `name` of tests/delivery/golden.
    void expectGolden(const QString& name) { expectGoldenText(photoXmlText(), name); }

    // Validates the PHOTO.XML of `disk` against the shipped DTD `dtd` (relative to "DTDFiles").
    void expectValid(const QString& dtd, int disk = 1, const QByteArray& from = {}, const QByteArray& to = {})
    {
        QByteArray bytes = testsupport::readFile(photoXmlPath(disk));
        if (!from.isEmpty())
            bytes.replace(from, to);
        XmlParseError error;
        const XmlDocument doc = XmlDocument::parse(bytes, &error);
        ASSERT_FALSE(doc.isNull()) << error.reason.toStdString();
        QString why;
        EXPECT_TRUE(doc.validateAgainstDtd(program + QStringLiteral("/DTDFiles/") + dtd, &why))
            << dtd.toStdString() << ": " << why.toStdString();
    }

    // Runs the shipped style sheet on the PHOTO.XML of disk 1 with xsltproc; the number of photo rows.
    int styleSheetRows(const QString& xsl)
    {
        const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
        EXPECT_FALSE(xsltproc.isEmpty()) << "xsltproc is not installed (tools/install-deps.sh)";
        if (xsltproc.isEmpty())
            return -1;
        QProcess p;
        p.start(xsltproc, {QStringLiteral("--nonet"), program + QStringLiteral("/DTDFiles/") + xsl, photoXmlPath()});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray html = p.readAllStandardOutput();
        return int(html.count("<tr class=\"photo\">"));
    }

    // The messages shown, joined for failure output.
    std::string messages() const { return seam.texts().join(QStringLiteral(" | ")).toStdString(); }
};

} // namespace deliverytest
