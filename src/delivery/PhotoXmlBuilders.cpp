#include "delivery/PhotoXmlBuilders.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "delivery/DeliveryAddition.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryFiles.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/DeliveryWriterSupport.h"
#include "delivery/PhotoItemArray.h"

using namespace delivery;

namespace {

enum class Family { Photo05, Photo0304, Highway };

const QString kRepresentative = QStringLiteral("代表写真");

// Ends a build whose step has shown its own message (or needs none): false, status 0, empty text.
struct BuildAborted {};

QString threeDigits(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The last two characters of the DTD name's part before its first "." (PHOTO05.DTD gives "05").
QString dtdVersionOf(const QString& dtdName)
{
    const QString stem = GetFileName(dtdName).section(QLatin1Char('.'), 0, 0);
    return stem.right(2);
}

class DocumentBuild {
public:
    DocumentBuild(Family family, Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum,
                  DeliverySettings& settings, DeliveryExportState& state, const DeliveryWriterOptions& options,
                  DeliveryStatusSink& status, PhotoXmlBuildResult& result)
        : m_family(family),
          m_album(album),
          m_buildFiles(files),
          m_whole(wholeAlbum),
          m_settings(settings),
          m_state(state),
          m_options(options),
          m_status(status),
          m_result(result),
          m_files(album, state, settings.genre)
    {
    }

    bool run();

private:
    XmlNode group(const XmlNode& parent, const QString& name);
    void add(const XmlNode& parent, const QString& name, const QString& text);
    QString item(const QString& name) const { return m_items.GetPhotoItemValue(name); }
    void appendBase(const XmlNode& root);
    bool albumHasDrawings() const;
    // Replaces the values of the photo's items and copies its files; true when a drawing was given a name.
    bool prepareItems(const Photo& photo);
    void appendPhoto(const XmlNode& root, bool withDrawings);
    void writeDisks();

    Family m_family;
    Album& m_album;
    const PhotoXmlBuildFiles& m_buildFiles;
    bool m_whole;
    DeliverySettings& m_settings;
    DeliveryExportState& m_state;
    const DeliveryWriterOptions& m_options;
    DeliveryStatusSink& m_status;
    PhotoXmlBuildResult& m_result;

    XmlDocument m_doc;
    QString m_version;
    PhotoItemArray m_items;
    DeliveryFiles m_files;
};

XmlNode DocumentBuild::group(const XmlNode& parent, const QString& name)
{
    XmlNode element;
    if (!AppendNode2(m_doc, parent, element, name, kEmptyElementText))
        throw BuildAborted{};
    return element;
}

void DocumentBuild::add(const XmlNode& parent, const QString& name, const QString& text)
{
    if (!AppendNode(m_doc, parent, name, text))
        throw BuildAborted{};
}

bool DocumentBuild::albumHasDrawings() const
{
    for (const PhotoPtr& photo : *m_album.photoList()) {
        if (!photo->propertyList())
            continue;
        for (const PropertyPtr& p : *photo->propertyList())
            if (p->key().startsWith(kItemDrawingFile) && !p->text().isEmpty())
                return true;
    }
    return false;
}

void DocumentBuild::appendBase(const XmlNode& root)
{
    const XmlNode base = group(root, QStringLiteral("基礎情報"));
    AlbumTemplate albumTemplate;
    if (!albumTemplate.OpenTemplate(m_album.TemplateFolder() + m_album.TemplateName()))
        throw BuildAborted{};
    const bool drawings = albumHasDrawings();
    const PropertyListPtr& list = albumTemplate.BasePropertyList();
    if (!list)
        return;
    const PropertyPtr albumReserve = m_album.propertyList()->Item(kItemMediaReserve);
    bool fromReserve = false;
    for (const PropertyPtr& p : *list) {
        const QString& key = p->key();
        if (m_family == Family::Highway) {
            if (key == QStringLiteral("写真フォルダ名") || key == QStringLiteral("適用要領")
                || (key == QStringLiteral("参考図フォルダ名") && drawings))
                add(base, key, p->text());
            continue;
        }
        if (key != QStringLiteral("写真フォルダ名") && key != QStringLiteral("参考図フォルダ名")
            && key != QStringLiteral("適用要領基準") && key != kItemMediaReserve)
            continue;
        if (key == kItemMediaReserve)
            fromReserve = true;
        if (fromReserve) {
            // From the reserve item on, the album's own reserve value stands under each key.
            if (albumReserve)
                add(base, key, albumReserve->text());
        } else if (key == QStringLiteral("適用要領基準")) {
            add(base, key, m_state.MergedYoryoStandard.isEmpty() ? p->text() : m_state.MergedYoryoStandard);
        } else if (key != QStringLiteral("参考図フォルダ名") || drawings) {
            add(base, key, p->text());
        }
    }
}

bool DocumentBuild::prepareItems(const Photo& photo)
{
    bool drawing = false;
    for (PhotoItem& i : m_items.items()) {
        if (i.name == kItemSerialNumber) {
            i.value = m_files.nextSerialNumber();
        } else if (i.name == kItemPhotoFileName) {
            i.value = m_files.copyPhoto(photo);
        } else if (i.name == kItemShootingDate) {
            i.value = DeliveryShootingDate(i.value, m_album);
        } else if (i.multiValue && i.name.startsWith(kItemDrawingFile) && !i.value.isEmpty()) {
            i.value = m_files.copyDrawing(i.value, DeliveryFiles::DrawingForm::AsDrawing);
            drawing = true;
        } else if (i.name == kRepresentative) {
            const bool set = i.value.trimmed() == QLatin1String("1");
            i.value = set ? QStringLiteral("1") : (m_family == Family::Photo05 ? QStringLiteral("0") : QString());
        }
    }
    return drawing;
}

void DocumentBuild::appendPhoto(const XmlNode& root, bool withDrawings)
{
    const bool highway = m_family == Family::Highway;
    const XmlNode info = group(root, QStringLiteral("写真情報"));

    const XmlNode file = group(info, QStringLiteral("写真ファイル情報"));
    add(file, kItemSerialNumber, item(kItemSerialNumber));
    add(file, kItemPhotoFileName, item(kItemPhotoFileName));
    if (!highway)
        add(file, QStringLiteral("写真ファイル日本語名"), item(QStringLiteral("写真ファイル日本語名")));
    add(file, QStringLiteral("メディア番号"), item(QStringLiteral("メディア番号")));

    const XmlNode kind = group(info, QStringLiteral("撮影工種区分"));
    for (const char16_t* name : {u"写真-大分類", u"写真区分", u"工種", u"種別", u"細別", u"写真タイトル"})
        add(kind, QString::fromUtf16(name), item(QString::fromUtf16(name)));
    const QString kindReserve = QStringLiteral("工種区分予備");
    const int kindReserves = m_items.CountPhotoItems(kindReserve);
    for (int k = 1; k <= kindReserves; ++k)
        add(kind, kindReserve, item(kindReserve + threeDigits(k)));

    if (withDrawings) {
        const QString reserve = QStringLiteral("付加情報予備");
        const int drawings = m_items.CountPhotoItems(kItemDrawingFile);
        const int reserves = m_items.CountPhotoItems(reserve);
        for (int k = 1; k <= drawings; ++k) {
            const XmlNode extra = group(info, QStringLiteral("付加情報"));
            add(extra, kItemDrawingFile, item(kItemDrawingFile + threeDigits(k)));
            if (!highway)
                add(extra, QStringLiteral("参考図ファイル日本語名"),
                    item(QStringLiteral("参考図ファイル日本語名") + threeDigits(k)));
            add(extra, QStringLiteral("参考図タイトル"), item(QStringLiteral("参考図タイトル") + threeDigits(k)));
            for (int l = 1; l <= reserves; ++l) {
                const QString value = item(reserve + threeDigits(l));
                if (!value.isEmpty())
                    add(extra, reserve, value);
            }
        }
    }

    const XmlNode shot = group(info, QStringLiteral("撮影情報"));
    add(shot, QStringLiteral("撮影箇所"), item(QStringLiteral("撮影箇所")));
    add(shot, kItemShootingDate, item(kItemShootingDate));

    if (highway) {
        const XmlNode control = group(info, QStringLiteral("施工管理値情報"));
        add(control, QStringLiteral("施工管理値"), item(QStringLiteral("施工管理値")));
        const XmlNode other = group(info, QStringLiteral("その他"));
        add(other, QStringLiteral("受注者説明文"), item(QStringLiteral("受注者説明文")));
        return;
    }
    add(info, kRepresentative, item(kRepresentative));
    if (m_version == QLatin1String("05"))
        add(info, QStringLiteral("提出頻度写真"), item(QStringLiteral("提出頻度写真")));
    add(info, QStringLiteral("施工管理値"), item(QStringLiteral("施工管理値")));
    add(info, QStringLiteral("請負者説明文"), item(QStringLiteral("請負者説明文")));
}

void DocumentBuild::writeDisks()
{
    const NohinSaveSettings save = DeliverySaveSettings(m_options, m_state);
    const bool styleSheet = m_album.exportXML()->StyleSheetEnabled();
    for (qint32 disk = 1; disk <= m_state.CurrentDiskNo(); ++disk) {
        const QString folder = m_state.GenreFolder(disk, m_settings.genre);
        try {
            CopyDtdAndStyleSheet(folder, m_buildFiles.dtdSource, m_buildFiles.dtdName, m_buildFiles.styleSheet,
                                 styleSheet);
        } catch (const AppError&) {
            throw BuildAborted{};
        }
        if (!SaveNohinXML(folder + QStringLiteral("/PHOTO.XML"), m_doc, QStringLiteral("photodata"),
                          m_buildFiles.dtdName, m_buildFiles.styleSheet, save))
            throw BuildAborted{};
    }
}

bool DocumentBuild::run()
{
    m_result = PhotoXmlBuildResult();
    try {
        const QList<PhotoPtr> photos = DeliveryPhotos(m_album, m_whole, m_options.allPhotosOfScope);
        if (photos.isEmpty()) {
            m_result.status = PhotoXmlBuildResult::NoPhotos;
            m_result.failureText = kNoDeliveryPhotosText;
            return false;
        }
        m_status.show(StartStatusText(int(photos.size())));

        m_doc = XmlDocument::create();
        XmlNode root = m_doc.setDocumentElement(m_doc.createElement(QStringLiteral("photodata")));
        m_version = dtdVersionOf(m_buildFiles.dtdName);
        root.setAttribute(QStringLiteral("DTD_version"), m_version);
        appendBase(root);
        if (m_family == Family::Highway && !AddSoftNode2(m_doc, root, m_options.emptySoftwareTags))
            return false;

        for (qsizetype c = 0; c < photos.size(); ++c) {
            const Photo& photo = *photos[c];
            m_status.progress(PhotoStatusText(int(c + 1), int(photos.size()), photo));
            if (!photo.propertyList() || !photo.propertyList()->IsExists(kItemSerialNumber)) {
                m_result.status = PhotoXmlBuildResult::NoSerialNumber;
                m_result.failureText = kNoSerialNumberText;
                return false;
            }
            m_items.fill(photo);
            const bool drawings = prepareItems(photo);
            appendPhoto(root, drawings);
        }
        if (m_family != Family::Highway && !AddSoftNode(m_doc, root, m_options.emptySoftwareTags))
            return false;
        writeDisks();
        if (m_files.hasFailures()) {
            m_result.failureText = m_files.failureText();
            return false;
        }
        return true;
    } catch (const BuildAborted&) {
    } catch (const std::exception&) {
    }
    m_result = PhotoXmlBuildResult();
    return false;
}

bool build(Family family, Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
           DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
           PhotoXmlBuildResult& result)
{
    return DocumentBuild(family, album, files, wholeAlbum, settings, state, options, status, result).run();
}

// The entry points' shared steps.
bool enter(const QString& writer, bool wholeAlbum, Album& album, DeliverySettings& settings, DeliveryExportState& state,
           const DeliveryWriterOptions& options, const DeliveryStatusCallback& callback)
{
    DeliveryStatusSink status(callback);
    try {
        const DeliveryStandard* standard = nullptr;
        if (writer == QLatin1String("CreatePXml5"))
            standard = FindDeliveryStandard(GetBaseYoryoName(album.TemplateName()));
        const bool highway = standard && standard->isExpressway();

        PhotoXmlBuildFiles files;
        files.photoXmlFolder = state.GetDiskFolder(settings.genre, QString(), 0) + QLatin1Char('/');
        files.styleSheet = state.XslFileName();
        DtdFileSetting dtd = DtdFileSetting::parse(settings.DTDFile);
        if (highway && dtd.subFolder.isEmpty())
            dtd.subFolder = standard->dtdSubFolder;
        files.dtdName = dtd.name;
        files.dtdSource = dtd.sourcePath();

        PhotoXmlBuildResult result;
        bool ok = false;
        if (highway)
            ok = BuildPhotoXmlHighway(album, files, wholeAlbum, settings, state, options, status, result);
        else if (writer == QLatin1String("CreatePXml6"))
            ok = BuildPhotoXml05(album, files, wholeAlbum, settings, state, options, status, result);
        else
            ok = BuildPhotoXml(album, files, wholeAlbum, settings, state, options, status, result);
        if (!ok)
            ShowWriterError(writer, result.failureText);
        status.clear();
        return ok;
    } catch (const AppError& e) {
        ShowWriterError(writer, e.description());
    } catch (const std::exception& e) {
        ShowWriterError(writer, QString::fromStdString(e.what()));
    }
    status.clear();
    return false;
}

} // namespace

bool BuildPhotoXml05(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                     DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                     PhotoXmlBuildResult& result)
{
    return build(Family::Photo05, album, files, wholeAlbum, settings, state, options, status, result);
}

bool BuildPhotoXml(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                   DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                   PhotoXmlBuildResult& result)
{
    return build(Family::Photo0304, album, files, wholeAlbum, settings, state, options, status, result);
}

bool BuildPhotoXmlHighway(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                          DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                          PhotoXmlBuildResult& result)
{
    return build(Family::Highway, album, files, wholeAlbum, settings, state, options, status, result);
}

bool CreatePXml4(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return enter(QStringLiteral("CreatePXml4"), wholeAlbum, album, settings, state, options, status);
}

bool CreatePXml5(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return enter(QStringLiteral("CreatePXml5"), wholeAlbum, album, settings, state, options, status);
}

bool CreatePXml6(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return enter(QStringLiteral("CreatePXml6"), wholeAlbum, album, settings, state, options, status);
}
