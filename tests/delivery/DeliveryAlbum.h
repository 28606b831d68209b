#pragma once
// Albums the delivery export is run on in the tests, made in memory: an album of a template of the test's template
// folder, its photos and drawings (their files written where asked), and the whole-delivery album - four photos of
// 6,000 bytes and a drawing, spread by kWholeDeliveryCapacity over two disks - that the tests of the delivery as one
// replacement (tests/delivery/DeliveryStandsWholeTest.cpp) and its rows of the table of every command that writes
// (tests/exchange/ReplacementsKeepTheOldTest.cpp) export through the export dialog's OK.
#include "album/Album.h"
#include "album/AlbumDatabasePhotos.h"
#include "common/StringFunctions.h"
#include "delivery/DeliveryExport.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace deliverytest {

inline QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

inline QImage colourImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 7 ? colour : qRgb(255, 255, 255));
    return image;
}

// A new album of the template `name` in the template folder `templates`, with its files folders, in `folder`, its
// album items filled as a site's are.
inline std::unique_ptr<Album> newDeliveryAlbum(const QString& templates, const QString& name, const QString& folder)
{
    auto album = std::make_unique<Album>();
    album->setTemplateFolder(templates);
    album->setAlbumFolder(folder + QLatin1Char('/'));
    EXPECT_TRUE(album->CreateAlbum(name)) << name.toStdString();
    PhotoList& photos = *album->photoList();
    photos.setPhotoFolder(folder + QStringLiteral("/Album.Files/Photo/"));
    photos.setStampFolder(folder + QStringLiteral("/Album.Files/Stamp/"));
    photos.setDraftFolder(folder + QStringLiteral("/Album.Files/Draft/"));
    QDir().mkpath(photos.PhotoFolder());
    QDir().mkpath(photos.DraftFolder());
    const QList<QPair<QString, QString>> values = {{QStringLiteral("工事名称"), QStringLiteral("市道1号線改良工事")},
                                                   {QStringLiteral("工事番号"), QStringLiteral("R2-001")},
                                                   {QStringLiteral("案件番号"), QStringLiteral("A-77")},
                                                   {QStringLiteral("発注年度"), QStringLiteral("2020")},
                                                   {QStringLiteral("請負者名"), QStringLiteral("山川建設")},
                                                   {QStringLiteral("河川路線名等"), QStringLiteral("市道1号線")}};
    for (const auto& [key, value] : values)
        if (const PropertyPtr p = album->propertyList()->Item(key))
            p->setValue(value);
    return album;
}

// A photo of `album` in the box `folderKey`, its file `bytes` (written unless `bytes` is null: a file standing there
// already) under the key's name and `extension`.
inline PhotoPtr addDeliveryPhoto(Album& album, const QString& folderKey, const QString& extension,
                                 const QByteArray& bytes, const QList<QPair<QString, QString>>& values)
{
    PhotoList& photos = *album.photoList();
    const PhotoPtr p = photos.Add();
    const QString key = photos.GetNewKey();
    p->setKey(key);
    p->setPhotoFileName(key + QLatin1Char('.') + extension);
    if (!bytes.isNull())
        testsupport::writeFile(p->PhotoFullPath(), bytes);
    for (const auto& [k, v] : values)
        if (const PropertyPtr prop = p->propertyList()->Item(k))
            prop->setValue(v);
    p->setFolderKey(folderKey);
    return p;
}

// Gives `photo` of `album` drawing n (1-based) of the file `fileName` already in the drawing folder.
inline void addDeliveryDrawing(Album& album, const PhotoPtr& photo, int n, const QString& fileName,
                               const QString& title)
{
    DraftList& drafts = *album.photoList()->draftList();
    const DraftPtr d = drafts.Add();
    d->setKey(StripExtension(fileName));
    d->setDraftFileName(fileName);
    PropertyList& list = *photo->propertyList();
    const QString number = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("記録形式"), QString()},
        {QStringLiteral("参考図ファイル名"), fileName},
        {QStringLiteral("参考図ファイル日本語名"), title},
        {QStringLiteral("参考図タイトル"), title},
        {QStringLiteral("参考図-MIME"), QString()},
        {QStringLiteral("付加情報予備"), n == 1 ? QStringLiteral("予備A") : QString()},
    };
    for (const auto& [stem, value] : values) {
        if (n == 1) {
            if (const PropertyPtr p = list.Item(stem + number))
                p->setValue(value);
        } else {
            AddMultiProperty(list, stem, n, value);
        }
    }
}

// ---- The whole delivery ------------------------------------------------------------------------------------------

// The installed template the whole-delivery album is of, and the capacity that spreads it over two disks (the first
// three photos on the first, charged its folders' 1.5 MB), each with its index file.
inline const QString kWholeDeliveryTemplate = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");
constexpr double kWholeDeliveryCapacity = 1520000;

// The installed template copied into `templates` (a folder ending with "/") when it is not there yet.
inline void installWholeDeliveryTemplate(const QString& templates)
{
    if (QFileInfo::exists(templates + kWholeDeliveryTemplate))
        return;
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(testsupport::builtProgramFolder() + QStringLiteral("/Template/") + kWholeDeliveryTemplate,
                            templates + kWholeDeliveryTemplate));
}

// The whole-delivery album below `folder`, its photos of `colour`: their files written (the same bytes each time) when
// `writeFiles`, else taken as they stand there.
inline std::unique_ptr<Album> wholeDeliveryAlbum(const QString& templates, const QString& folder, QRgb colour,
                                                 bool writeFiles = true)
{
    std::unique_ptr<Album> album = newDeliveryAlbum(templates, kWholeDeliveryTemplate, folder);
    PhotoPtr last;
    for (int n = 1; n <= 4; ++n) {
        QByteArray jpeg;
        if (writeFiles) {
            jpeg = encodeImage(colourImage(24, 16, qRgb(qRed(colour), qGreen(colour), n * 40)), "JPG");
            jpeg += QByteArray(6000 - jpeg.size(), char(n)); // after the picture's end: 6,000 bytes each
        }
        last = addDeliveryPhoto(*album, QStringLiteral("施工状況写真"), QStringLiteral("JPG"), jpeg,
                                {{QStringLiteral("写真タイトル"), QStringLiteral("写真%1").arg(n)},
                                 {QStringLiteral("撮影年月日"), QStringLiteral("2020-05-0%1").arg(n)}});
    }
    if (writeFiles)
        testsupport::writeFile(album->photoList()->DraftFolder() + QStringLiteral("D0000001.jpg"),
                               encodeImage(colourImage(30, 20, colour), "JPG"));
    addDeliveryDrawing(*album, last, 1, QStringLiteral("D0000001.jpg"), QStringLiteral("平面図"));
    return album;
}

// The choices of an export of the whole delivery into "納品" below `parent`: by "フォルダ作成", or into that folder
// chosen itself.
inline DeliveryExportChoices wholeDeliveryChoices(bool newFolder, const QString& parent)
{
    DeliveryExportChoices c;
    c.folder = newFolder ? parent : parent + QStringLiteral("/納品");
    c.newFolderTicked = newFolder;
    c.newFolderName = newFolder ? QStringLiteral("納品") : QString();
    c.split = 0;
    c.mediaCapacity = kWholeDeliveryCapacity;
    c.dataCheck = false;
    return c;
}

// The export dialog's OK on `album` (its settings file `albumFile`) with `choices`, the whole album its scope.
inline DeliveryExport::Outcome exportWholeDelivery(Album& album, const QString& albumFile,
                                                   const DeliveryExportChoices& choices)
{
    AlbumExportContext context;
    context.albumFilePath = albumFile;
    context.workStandard = QStringLiteral("YORYO_KOJI_MLIT_H2803.xml");
    context.saveSettings = [](Album&) { return true; };
    context.openFolder = [](const QString&) {};
    return DeliveryExport::Run(album, context.withDefaults(), true, choices);
}

} // namespace deliverytest
