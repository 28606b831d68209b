/*
 * Builds PHOTO.XML for three families of delivery standard and puts it, with its DTD and style
 * sheet, on every delivery disk. The public entry points go through enter, which picks the family
 * and the DTD files, and then through build, which runs one DocumentBuild. The build writes the
 * document into a marked temporary file beside the disks while DeliveryFiles copies each photo and
 * drawing, and writes the document to the disks only after every copy is finished. Failures travel
 * as exceptions inside run and become a PhotoXmlBuildResult; enter shows its text unless the user
 * stopped.
 */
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
#include "delivery/DeliveryWrites.h"
#include "delivery/DeliveryXmlStream.h"
#include "delivery/PhotoItemArray.h"
#include "platform/SaveFile.h"

#include <QScopeGuard>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

using namespace delivery;

namespace {

// Photo05 serves "CreatePXml6", Highway serves "CreatePXml5" under an expressway standard, and
// Photo0304 serves every other case; the family decides which elements are written and how.
enum class Family { Photo05, Photo0304, Highway };

const QString kRepresentative = QStringLiteral("代表写真");

// Ends a build on a step that failed: false, status 0, and why (empty when the step has said it itself).
struct BuildAborted {
    QString reason;
};

QString threeDigits(int n)
{
    // E.g. 7 gives "007", the suffix of numbered item keys; a number above 999 comes out longer
    // than three digits.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The last two characters of the DTD name's part before its first "." (PHOTO05.DTD gives "05").
QString dtdVersionOf(const QString& dtdName)
{
    const QString stem = GetFileName(dtdName).section(QLatin1Char('.'), 0, 0);
    // "PHOTO05.DTD" gives the stem "PHOTO05" and then "05"; the result becomes the DTD_version
    // attribute and decides whether 提出頻度写真 is written.
    return stem.right(2);
}

// Holds references to the caller's objects, so it lives only for the one call in build, and run is
// its only entry.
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
    QString item(const QString& name) const { return m_items.GetPhotoItemValue(name); }
    void writeBase(const AlbumTemplate& albumTemplate);
    // The software-maker elements, made by the shared routine into a document of their own and written out.
    bool writeSoftware();
    bool albumHasDrawings() const;
    // Replaces the values of the photo's items and hands its files to the copies; true when a drawing was given a
    // name.
    bool prepareItems(const Photo& photo);
    void writePhoto(bool withDrawings);
    void writeDisks(QIODevice& body);
    // Ends a build that could not write every file: the export is incomplete, the files are named.
    bool incomplete();

    Family m_family;
    Album& m_album;
    const PhotoXmlBuildFiles& m_buildFiles;
    bool m_whole;
    DeliverySettings& m_settings;
    DeliveryExportState& m_state;
    const DeliveryWriterOptions& m_options;
    DeliveryStatusSink& m_status;
    PhotoXmlBuildResult& m_result;

    // Made in run once the temporary file is open and the template is read.
    std::unique_ptr<DeliveryXmlStream> m_out;
    QString m_version;
    PhotoItemArray m_items;
    DeliveryFiles m_files;
    // Set only when the photo has a file name item, so writePhoto gives the disk DeliveryFiles
    // chose instead of the album's medium number.
    bool m_photoCopied = false;
};

bool DocumentBuild::albumHasDrawings() const
{
    // Looks at every photo of the album, not just the delivered ones: one drawing anywhere brings
    // in the drawing folder element.
    for (const PhotoPtr& photo : *m_album.photoList()) {
        if (!photo->propertyList())
            continue;
        for (const PropertyPtr& p : *photo->propertyList())
            if (p->key().startsWith(kItemDrawingFile) && !p->text().isEmpty())
                return true;
    }
    return false;
}

void DocumentBuild::writeBase(const AlbumTemplate& albumTemplate)
{
    DeliveryXmlStream& out = *m_out;
    out.open(QStringLiteral("基礎情報"));
    const bool drawings = albumHasDrawings();
    const PropertyListPtr& list = albumTemplate.BasePropertyList();
    // A template without base items still gets an empty 基礎情報.
    if (!list) {
        out.close();
        return;
    }
    // May be null; keys that take the reserve value are then left out.
    const PropertyPtr albumReserve = m_album.propertyList()->Item(kItemMediaReserve);
    bool fromReserve = false;
    for (const PropertyPtr& p : *list) {
        const QString& key = p->key();
        // Highway keeps only 写真フォルダ名, 適用要領 and, when drawings exist, 参考図フォルダ名, in template order.
        if (m_family == Family::Highway) {
            if (key == QStringLiteral("写真フォルダ名") || key == QStringLiteral("適用要領")
                || (key == QStringLiteral("参考図フォルダ名") && drawings))
                out.element(key, p->text());
            continue;
        }
        if (key != QStringLiteral("写真フォルダ名") && key != QStringLiteral("参考図フォルダ名")
            && key != QStringLiteral("適用要領基準") && key != kItemMediaReserve)
            continue;
        if (key == kItemMediaReserve)
            fromReserve = true;
        // Once the reserve key has been met, every later kept key carries the album's reserve text
        // instead of its own, and the drawings test no longer applies; a 参考図フォルダ名 after the
        // reserve key is written with that text.
        if (fromReserve) {
            // From the reserve item on, the album's own reserve value stands under each key.
            if (albumReserve)
                out.element(key, albumReserve->text());
        } else if (key == QStringLiteral("適用要領基準")) {
            // The merged standard of the export state wins over the template's text whenever it is
            // set.
            out.element(key, m_state.MergedYoryoStandard.isEmpty() ? p->text() : m_state.MergedYoryoStandard);
        } else if (key != QStringLiteral("参考図フォルダ名") || drawings) {
            out.element(key, p->text());
        }
    }
    out.close();
}

bool DocumentBuild::writeSoftware()
{
    XmlDocument doc = XmlDocument::create();
    const XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("photodata")));
    // When this returns false, run returns false with the result as it reset it at its start.
    const bool made = m_family == Family::Highway ? AddSoftNode2(doc, root, m_options.emptySoftwareTags)
                                                  : AddSoftNode(doc, root, m_options.emptySoftwareTags);
    if (!made)
        return false;
    for (const XmlNode& e : root.childElements())
        m_out->node(e);
    return true;
}

bool DocumentBuild::prepareItems(const Photo& photo)
{
    bool drawing = false;
    // Cleared for each photo so one without a file name item does not report the previous photo's
    // disk.
    m_photoCopied = false;
    for (PhotoItem& i : m_items.items()) {
        if (i.name == kItemSerialNumber) {
            // Photos are renumbered in the order they are delivered.
            i.value = m_files.nextSerialNumber();
        } else if (i.name == kItemPhotoFileName) {
            // The copy's delivery file name replaces the album's.
            i.value = m_files.copyPhoto(photo);
            m_photoCopied = true;
        } else if (i.name == kItemShootingDate) {
            i.value = DeliveryShootingDate(i.value, m_album);
        } else if (i.multiValue && i.name.startsWith(kItemDrawingFile) && !i.value.isEmpty()) {
            i.value = m_files.copyDrawing(i.value, DeliveryFiles::DrawingForm::AsDrawing);
            drawing = true;
        } else if (i.name == kRepresentative) {
            // Only "1" after trimming counts as set; anything else becomes "0" for Photo05 and
            // empty for the other families.
            const bool set = i.value.trimmed() == QLatin1String("1");
            i.value = set ? QStringLiteral("1") : (m_family == Family::Photo05 ? QStringLiteral("0") : QString());
        }
    }
    return drawing;
}

void DocumentBuild::writePhoto(bool withDrawings)
{
    DeliveryXmlStream& out = *m_out;
    const bool highway = m_family == Family::Highway;
    out.open(QStringLiteral("写真情報"));

    out.open(QStringLiteral("写真ファイル情報"));
    // Elements follow a fixed order whatever the order of the items; an item the photo lacks is
    // written with the empty value.
    out.element(kItemSerialNumber, item(kItemSerialNumber));
    out.element(kItemPhotoFileName, item(kItemPhotoFileName));
    if (!highway)
        out.element(QStringLiteral("写真ファイル日本語名"), item(QStringLiteral("写真ファイル日本語名")));
    // The disk that holds the photo's file; the album's own value stays as it is.
    out.element(kItemMediaNumber, m_photoCopied ? QString::number(m_files.photoDisk()) : item(kItemMediaNumber));
    out.close();

    out.open(QStringLiteral("撮影工種区分"));
    for (const char16_t* name : {u"写真-大分類", u"写真区分", u"工種", u"種別", u"細別", u"写真タイトル"})
        out.element(QString::fromUtf16(name), item(QString::fromUtf16(name)));
    const QString kindReserve = QStringLiteral("工種区分予備");
    const int kindReserves = m_items.CountPhotoItems(kindReserve);
    // Each numbered reserve is written under the unnumbered name; items 001 and 002 give two
    // 工種区分予備 elements.
    for (int k = 1; k <= kindReserves; ++k)
        out.element(kindReserve, item(kindReserve + threeDigits(k)));
    out.close();

    // Only when prepareItems copied a drawing: each drawing gets its own 付加情報, and every one
    // repeats all non-empty 付加情報予備 items of the photo.
    if (withDrawings) {
        const QString reserve = QStringLiteral("付加情報予備");
        const int drawings = m_items.CountPhotoItems(kItemDrawingFile);
        const int reserves = m_items.CountPhotoItems(reserve);
        for (int k = 1; k <= drawings; ++k) {
            out.open(QStringLiteral("付加情報"));
            out.element(kItemDrawingFile, item(kItemDrawingFile + threeDigits(k)));
            if (!highway)
                out.element(QStringLiteral("参考図ファイル日本語名"),
                            item(QStringLiteral("参考図ファイル日本語名") + threeDigits(k)));
            out.element(QStringLiteral("参考図タイトル"), item(QStringLiteral("参考図タイトル") + threeDigits(k)));
            for (int l = 1; l <= reserves; ++l) {
                const QString value = item(reserve + threeDigits(l));
                if (!value.isEmpty())
                    out.element(reserve, value);
            }
            out.close();
        }
    }

    out.open(QStringLiteral("撮影情報"));
    out.element(QStringLiteral("撮影箇所"), item(QStringLiteral("撮影箇所")));
    out.element(kItemShootingDate, item(kItemShootingDate));
    out.close();

    // Highway puts 施工管理値 and 受注者説明文 into groups of their own; the other families write 施工管理値 and
    // 請負者説明文 directly.
    if (highway) {
        out.open(QStringLiteral("施工管理値情報"));
        out.element(QStringLiteral("施工管理値"), item(QStringLiteral("施工管理値")));
        out.close();
        out.open(QStringLiteral("その他"));
        out.element(QStringLiteral("受注者説明文"), item(QStringLiteral("受注者説明文")));
        out.close();
    } else {
        out.element(kRepresentative, item(kRepresentative));
        // Decided by the DTD name's version, not by the family.
        if (m_version == QLatin1String("05"))
            out.element(QStringLiteral("提出頻度写真"), item(QStringLiteral("提出頻度写真")));
        out.element(QStringLiteral("施工管理値"), item(QStringLiteral("施工管理値")));
        out.element(QStringLiteral("請負者説明文"), item(QStringLiteral("請負者説明文")));
    }
    // Closes 写真情報.
    out.close();
}

// The document written beside the disks could not be made or finished; `error` is errno right after.
[[noreturn]] void streamFailed(const QFileDevice& body, const QString& name, int error)
{
    // The reason is built from the errno the caller cleared beforehand and read right after the
    // failing call, and names the PHOTO.XML the file stands for.
    throw DeliveryWriteError(name, FileWriteFailureOf(body, error).reason(name));
}

// Every disk gets the DTD, the style sheet when used, and last PHOTO.XML: its lines before the document, then the
// document written while the photos were copied. A file that cannot be written ends the export (a
// DeliveryWriteError); a DTD or style sheet that is missing ends the build as a failure of its own.
void DocumentBuild::writeDisks(QIODevice& body)
{
    const NohinSaveSettings save = DeliverySaveSettings(m_options, m_state);
    const bool styleSheet = m_album.exportXML()->StyleSheetEnabled();
    // Disks 1 up to the current disk, that is every disk the copies used.
    for (qint32 disk = 1; disk <= m_state.CurrentDiskNo(); ++disk) {
        const QString folder = m_state.GenreFolder(disk, m_settings.genre);
        try {
            CopyDtdAndStyleSheet(folder, m_buildFiles.dtdSource, m_buildFiles.dtdName, m_buildFiles.styleSheet,
                                 styleSheet);
            SaveNohinStream(folder + QStringLiteral("/PHOTO.XML"), body, QStringLiteral("photodata"),
                            m_buildFiles.dtdName, m_buildFiles.styleSheet, save);
        } catch (const DeliveryWriteError&) {
            // Write errors pass through unchanged so that run ends the export as incomplete; any
            // other AppError, such as a missing DTD, becomes a plain failure.
            throw;
        } catch (const AppError& e) {
            throw BuildAborted{e.description()};
        }
    }
}

bool DocumentBuild::incomplete()
{
    m_result.filesFailed = true;
    m_state.setIncomplete();
    m_result.failureText = m_files.failureText();
    return false;
}

bool DocumentBuild::run()
{
    // Cleared first so that no earlier build's status or text is left behind.
    m_result = PhotoXmlBuildResult();
    try {
        const QList<PhotoPtr> photos = DeliveryPhotos(m_album, m_whole, m_options.allPhotosOfScope);
        // Nothing to deliver: the state records it, and enter shows kNoDeliveryPhotosText.
        if (photos.isEmpty()) {
            m_state.setNothingToDeliver();
            m_result.status = PhotoXmlBuildResult::NoPhotos;
            m_result.failureText = kNoDeliveryPhotosText;
            return false;
        }
        m_status.show(StartStatusText(int(photos.size())));

        // The document goes to a file of its own beside the disks while the photos are copied, under the program's
        // mark: what a killed export left there goes first, and the folder is held while this one is there.
        const QString bodyOf = m_state.DeliveryBaseFolder() + QStringLiteral("/PHOTO.XML");
        platform::SweepDeadTemporaries(m_state.DeliveryBaseFolder(), QStringLiteral("PHOTO.XML"));
        const int hold = platform::holdFolder(m_state.DeliveryBaseFolder());
        // These guards are declared before body, so they run after the temporary file is destroyed
        // and removed: the mark is dropped and the folder let go only once the file is gone.
        const auto letGo = qScopeGuard([hold] { platform::releaseFolder(hold); });
        const QString marked = platform::markedNameBeside(bodyOf);
        // Marked before it is made: what a killed export leaves is proven the program's own.
        platform::markOwnTemporary(marked);
        const auto unmark = qScopeGuard([marked] { platform::unmarkOwnTemporary(marked); });
        // QTemporaryFile puts a unique suffix in place of the six X characters.
        QTemporaryFile body(marked + QStringLiteral(".XXXXXX"));
        // Its failures are told of the PHOTO.XML it becomes.
        const QString photoXml = m_buildFiles.photoXmlFolder + QStringLiteral("PHOTO.XML");
        // Cleared so that a stale errno does not become the reason.
        errno = 0;
        if (!body.open())
            streamFailed(body, photoXml, errno);
        // The album's template before the first byte: it gives the base items and the delivery encoding the whole
        // document is written in (OpenTemplate hands it to the program), as its declaration then says.
        AlbumTemplate albumTemplate;
        // A template that cannot be read ends the build before any photo is copied.
        if (!albumTemplate.OpenTemplate(m_album.TemplateFolder() + m_album.TemplateName()))
            throw BuildAborted{QStringLiteral("テンプレートを読み込めません。")};
        const NohinSaveSettings save = DeliverySaveSettings(m_options, m_state);
        m_out = std::make_unique<DeliveryXmlStream>(body, save.indent, save.utf8);
        m_version = dtdVersionOf(m_buildFiles.dtdName);
        m_out->open(QStringLiteral("photodata"), {{QStringLiteral("DTD_version"), m_version}});
        writeBase(albumTemplate);
        if (m_family == Family::Highway && !writeSoftware())
            return false;

        for (qsizetype c = 0; c < photos.size(); ++c) {
            const Photo& photo = *photos[c];
            // A stop asked for by the user: the copies are cancelled and the status is Stopped,
            // for which enter shows no message.
            if (!m_state.stepPhoto(int(c + 1), int(photos.size()))) {
                m_files.cancel();
                m_result.status = PhotoXmlBuildResult::Stopped;
                return false;
            }
            // The remaining photos are left out, and m_files.finish below decides how the build
            // ends.
            if (m_files.mediumFull())
                break;
            m_status.progress(PhotoStatusText(int(c + 1), int(photos.size()), photo));
            // One photo without a serial number item ends the whole build.
            if (!photo.propertyList() || !photo.propertyList()->IsExists(kItemSerialNumber)) {
                m_result.status = PhotoXmlBuildResult::NoSerialNumber;
                m_result.failureText = kNoSerialNumberText;
                return false;
            }
            // Order matters: fill reads the album's values, prepareItems overwrites some of them,
            // and writePhoto writes the overwritten ones.
            m_items.fill(photo);
            const bool drawings = prepareItems(photo);
            writePhoto(drawings);
        }
        if (m_family != Family::Highway && !writeSoftware())
            return false;
        m_out->close();
        errno = 0;
        // Both the stream and the file are flushed before errno is read.
        if (!m_out->finish() || !body.flush())
            streamFailed(body, photoXml, errno);
        // A fault reported for the temporary file counts as a failed write of PHOTO.XML.
        if (const int error = DeliveryFaultFor(body.fileName(), DeliveryAccess::Write))
            throw DeliveryWriteError(photoXml, platform::writeFailureText(photoXml, error));
        // PHOTO.XML only once every file is on its disk: a delivery that lacks a file does not look complete.
        if (!m_files.finish())
            return incomplete();
        writeDisks(body);
        return true;
    } catch (const DeliveryWriteError& e) {
        // Whatever file it is, the delivery cannot be completed: it ends as one whose photo could not be copied.
        m_files.cancel();
        m_files.writeFailed(e.file(), e.reason());
        return incomplete();
    } catch (const BuildAborted& e) {
        // Other failures reset the result, so it carries no status and no failed files, only the
        // text enter shows.
        m_files.cancel();
        m_result = PhotoXmlBuildResult();
        m_result.failureText = e.reason;
    } catch (const AppError& e) {
        m_files.cancel();
        m_result = PhotoXmlBuildResult();
        m_result.failureText = e.description();
    } catch (const std::exception& e) {
        m_files.cancel();
        m_result = PhotoXmlBuildResult();
        m_result.failureText = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool build(Family family, Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
           DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
           PhotoXmlBuildResult& result)
{
    // A fresh DocumentBuild for each call, so nothing is carried between builds.
    return DocumentBuild(family, album, files, wholeAlbum, settings, state, options, status, result).run();
}

// The entry points' shared steps.
bool enter(const QString& writer, bool wholeAlbum, Album& album, DeliverySettings& settings, DeliveryExportState& state,
           const DeliveryWriterOptions& options, const DeliveryStatusCallback& callback)
{
    DeliveryStatusSink status(callback);
    try {
        const DeliveryStandard* standard = nullptr;
        // The standard is looked up only for "CreatePXml5", so only that entry can turn into
        // Highway.
        if (writer == QLatin1String("CreatePXml5"))
            standard = FindDeliveryStandard(GetBaseYoryoName(album.TemplateName()));
        const bool highway = standard && standard->isExpressway();

        PhotoXmlBuildFiles files;
        // Disk 0's folder serves only to name PHOTO.XML in messages; the slash lets run append the
        // file name.
        files.photoXmlFolder = state.GetDiskFolder(settings.genre, QString(), 0) + QLatin1Char('/');
        files.styleSheet = state.XslFileName();
        DtdFileSetting dtd = DtdFileSetting::parse(settings.DTDFile);
        // For Highway, a DTD setting without a sub folder takes the standard's own.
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
        // A stop by the user ends without a message; any other failure shows its text.
        if (!ok && result.status != PhotoXmlBuildResult::Stopped)
            ShowWriterError(state, result.failureText);
        status.clear();
        return ok;
    } catch (const DeliveryWriteError& e) {
        // The genre folder could not be made: the delivery cannot be completed.
        state.setIncomplete();
        ShowWriterError(state, e.description());
    } catch (const AppError& e) {
        ShowWriterError(state, e.description());
    } catch (const std::exception& e) {
        ShowWriterError(state, QString::fromLocal8Bit(e.what()));
    }
    // The status sink is cleared on every way out.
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
    // The folders come from the export state, so the folder passed in is not needed.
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
