/*
 * Builds PHOTO.XML for the DTD versions 01, 02 and 02_200304 as a list of tab-indented text lines,
 * one TextWrite per call, the format chosen by CreatePXml, CreatePXml2 or CreatePXml3 through
 * write(). run() writes the XML header and the base, software (not V01) and works groups. Then,
 * for each photo in scope, it refills m_items from the photo and has prepareItems number the photo
 * and copy its photo and drawings through m_files, replacing their values with the copied names.
 * writePhoto or writePhoto01 then emits the photo's elements. The lines are joined with CR LF,
 * converted to Shift_JIS and written to the disks only after m_files.finish() succeeds, and the
 * DTD and style sheet go into each disk folder.
 */
#include "delivery/PhotoXmlTextWriters.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "delivery/DeliveryAddition.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryFileCopy.h"
#include "delivery/DeliveryFiles.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/DeliveryWriterSupport.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/PhotoItemArray.h"
#include "delivery/PhotoXmlBuilders.h"
#include "platform/TextCodec.h"

#include <QHash>

using namespace delivery;

namespace {

// The three text formats.
enum class Format { V01, V02, V02N };

// Matched against a multi-value item's name minus its three-character suffix, so an item such as
// "参考図-MIME002" is one of these MIME items.
const QString kDrawingMime = QStringLiteral("参考図-MIME");
// The two templates whose empty 工種, 種別 and 細別 produce no line.
const QStringList kOptionalKindTemplates = {QStringLiteral("日本道路公団 工事記録写真等撮影要領 Ｈ１４年１２月版"),
                                            QStringLiteral("日本道路公団 工事記録写真等撮影要領（施設編）H16年4月版")};
// The standard whose PHOTO.XML has no 工事情報.
const QString kNoWorksInfoStandard = QStringLiteral("日本高速道路 工事記録写真等撮影要領 H18年7月版");

// The name lists below are written as UTF-16 literals so the Japanese item names need no
// conversion; the order given here is not the order of output, which follows the item or property
// lists being scanned.
QStringList keys(std::initializer_list<const char16_t*> names)
{
    QStringList out;
    for (const char16_t* n : names)
        out << QString::fromUtf16(n);
    return out;
}

// One instance makes one run: m_lines, m_items and m_mimes keep state across the member calls, so
// an instance is not reused.
class TextWrite {
public:
    TextWrite(Format format, Album& album, bool wholeAlbum, DeliverySettings& settings, DeliveryExportState& state,
              const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
        : m_format(format),
          m_album(album),
          m_whole(wholeAlbum),
          m_settings(settings),
          m_state(state),
          m_options(options),
          m_status(status),
          m_files(album, state, settings.genre)
    {
    }

    // The lines accumulate from the first member call on, so run() is the only entry and is called
    // once.
    bool run();

private:
    // Ends a run that could not write every file: the export is incomplete, the files are named.
    bool incomplete();
    // Lines carry no line end here; run() adds CR LF between them when it joins the document.
    void line(int tabs, const QString& text) { m_lines << QString(tabs, QLatin1Char('\t')) + text; }
    // Only the value is escaped; the element name goes in as it stands, so every name passed here
    // must already be a valid tag name.
    void element(int tabs, const QString& name, const QString& value)
    {
        line(tabs,
             QLatin1Char('<') + name + QLatin1Char('>') + EscapeDeliveryText(value) + QStringLiteral("</") + name
                 + QLatin1Char('>'));
    }
    void open(int tabs, const QString& name) { line(tabs, QLatin1Char('<') + name + QLatin1Char('>')); }
    void close(int tabs, const QString& name) { line(tabs, QStringLiteral("</") + name + QLatin1Char('>')); }

    void writeBase(const PropertyList& base);
    void writeSoftware(const PropertyList& base);
    void writeWorks();
    void writeAlbumItems(int tabs, const QStringList& names, const QHash<QString, QString>& renamed = {});
    // A group element holding the element lines of the album's or the photo's items named `names`.
    void albumGroup(int tabs, const QString& group, const QStringList& names);
    void itemGroup(int tabs, const QString& group, const QStringList& names);
    void prepareItems(const Photo& photo);
    void writePhoto();
    void writePhoto01();
    void writeDrawingBlocks();
    void writeItems(int tabs, const QStringList& names, bool skipEmpty = false);

    Format m_format;
    Album& m_album;
    bool m_whole;
    DeliverySettings& m_settings;
    DeliveryExportState& m_state;
    const DeliveryWriterOptions& m_options;
    // Built from the status callback; cleared on every way out of run(), so the progress text does
    // not outlive the run.
    DeliveryStatusSink m_status;

    // Numbers the photos, copies photos and drawings onto the disks, tracks the current disk and
    // collects the files that failed.
    DeliveryFiles m_files;
    // The whole document, one entry per line, until run() joins and converts it.
    QStringList m_lines;
    // Refilled from each photo before prepareItems rewrites its values; the writers read only
    // this, never the photo.
    PhotoItemArray m_items;
    // The MIME of each drawing copied for the current photo, in the order the drawing file items
    // are met; cleared before each photo.
    QStringList m_mimes;
};

// V01 writes every base item of the template. V02 and V02N write only the four names below, in the
// template's order. When the album has its own reserve value, V02 writes it in place of the
// template's reserve item, and V02N writes it just before the template's item.
void TextWrite::writeBase(const PropertyList& base)
{
    // Null when the album has no reserve item; the template's value is then used (V01) or nothing
    // is added from the album (V02, V02N).
    const PropertyPtr albumReserve = m_album.propertyList()->Item(kItemMediaReserve);
    open(1, QStringLiteral("基礎情報"));
    if (m_format == Format::V01) {
        // Every base item with the template's value; the reserve item takes the album's own value when it has one.
        for (const PropertyPtr& p : base)
            element(2, p->key(), p->key() == kItemMediaReserve && albumReserve ? albumReserve->text() : p->text());
    } else {
        const QStringList four = keys({u"写真フォルダ名", u"参考図フォルダ名", u"適用基準", u"媒体情報予備"});
        bool fromReserve = false;
        for (const PropertyPtr& p : base) {
            if (!four.contains(p->key()))
                continue;
            if (p->key() == kItemMediaReserve)
                fromReserve = true;
            if (m_format == Format::V02) {
                if (!fromReserve)
                    element(2, p->key(), p->text());
                else if (albumReserve)
                    element(2, kItemMediaReserve, albumReserve->text());
            } else {
                if (fromReserve && albumReserve)
                    element(2, kItemMediaReserve, albumReserve->text());
                element(2, p->key(), p->text());
            }
        }
    }
    close(1, QStringLiteral("基礎情報"));
}

// The version element always takes the running application's version text instead of the
// template's value; the elements follow the template's order.
void TextWrite::writeSoftware(const PropertyList& base)
{
    const QStringList names =
        keys({u"ソフトウェア名", u"バージョン情報", u"メーカ名", u"メーカ連絡先", u"ソフトメーカ用TAG"});
    open(1, QStringLiteral("ソフトウェア情報"));
    for (const PropertyPtr& p : base) {
        if (!names.contains(p->key()))
            continue;
        element(2, p->key(), p->key() == QStringLiteral("バージョン情報") ? GetAppVersionText() : p->text());
    }
    close(1, QStringLiteral("ソフトウェア情報"));
}

// Only album properties marked for XML export are written, in the album's property order;
// `renamed` maps a property key to a different element name and falls back to the key itself.
void TextWrite::writeAlbumItems(int tabs, const QStringList& names, const QHash<QString, QString>& renamed)
{
    for (const PropertyPtr& p : *m_album.propertyList())
        if (p->ExportXML() && names.contains(p->key()))
            element(tabs, renamed.value(p->key(), p->key()), p->text());
}

void TextWrite::albumGroup(int tabs, const QString& group, const QStringList& names)
{
    open(tabs, group);
    writeAlbumItems(tabs + 1, names);
    close(tabs, group);
}

void TextWrite::itemGroup(int tabs, const QString& group, const QStringList& names)
{
    open(tabs, group);
    writeItems(tabs + 1, names);
    close(tabs, group);
}

// V01 writes every exported album property except the reserve item, flat under 工事情報. V02 writes
// nothing for kNoWorksInfoStandard. Otherwise the group is nested: V02 uses 工事番号 and 河川路線名等,
// written as the element "河川-路線名等", and V02N uses 案件番号 and 路線水系名等.
void TextWrite::writeWorks()
{
    if (m_format == Format::V01) {
        open(1, QStringLiteral("工事情報"));
        for (const PropertyPtr& p : *m_album.propertyList())
            if (p->ExportXML() && p->key() != kItemMediaReserve)
                element(2, p->key(), p->text());
        close(1, QStringLiteral("工事情報"));
        return;
    }
    if (m_format == Format::V02 && GetBaseYoryoName(m_album.TemplateName()) == kNoWorksInfoStandard)
        return;
    open(1, QStringLiteral("工事情報"));
    open(2, QStringLiteral("工事件名等"));
    if (m_format == Format::V02)
        writeAlbumItems(
            3,
            keys({u"発注年度", u"工事番号", u"工事名称", u"工事箇所", u"工期開始日", u"工期終了日", u"河川路線名等"}),
            {{QStringLiteral("河川路線名等"), QStringLiteral("河川-路線名等")}});
    else
        writeAlbumItems(
            3,
            keys({u"発注年度", u"案件番号", u"工事名称", u"工事箇所", u"工期開始日", u"工期終了日", u"路線水系名等"}));
    close(2, QStringLiteral("工事件名等"));
    albumGroup(2, QStringLiteral("発注者情報"),
               keys({u"発注者-大分類", u"発注者-中分類", u"発注者-小分類", u"発注者コード"}));
    albumGroup(2, QStringLiteral("請負者情報"), keys({u"請負者名", u"請負者コード"}));
    writeAlbumItems(2, keys({u"請負者備考"}));
    close(1, QStringLiteral("工事情報"));
}

// Rewrites the item values in place before any element is written. The serial number is taken from
// the allocator, and the photo and its drawings are copied, with their values replaced by the
// copied names. 写真整理フラグ becomes "1" only for "工事写真帳として提出". V02 and V02N copy drawings as drawings
// and record their MIME, while V01 copies them as photos.
void TextWrite::prepareItems(const Photo& photo)
{
    const bool text02 = m_format != Format::V01;
    const DeliveryFiles::DrawingForm form =
        text02 ? DeliveryFiles::DrawingForm::AsDrawing : DeliveryFiles::DrawingForm::AsPhoto;
    const QStringList oldDrawings = keys({u"参考図1", u"参考図2", u"参考図3"});
    QList<PhotoItem>& items = m_items.items();
    bool photoCopied = false;
    for (PhotoItem& i : items) {
        if (i.name == kItemSerialNumber) {
            i.value = m_files.nextSerialNumber();
        } else if (i.name == QStringLiteral("写真整理フラグ")) {
            i.value = i.value == QStringLiteral("工事写真帳として提出") ? QStringLiteral("1") : QStringLiteral("0");
        } else if (i.name == kItemPhotoFileName) {
            i.value = m_files.copyPhoto(photo);
            photoCopied = true;
        } else if (i.name == kItemShootingDate) {
            i.value = DeliveryShootingDate(i.value, m_album);
        } else if (i.multiValue && i.name.startsWith(kItemDrawingFile) && !i.value.isEmpty()) {
            i.value = m_files.copyDrawing(i.value, form);
            if (text02)
                m_mimes << SetDraftMime(i.value);
        } else if (text02 && i.multiValue && i.name.chopped(3) == kDrawingMime) {
            // A MIME item is filled only when drawing items met earlier in the list recorded
            // MIMEs; its three-digit suffix picks the recorded MIME, so "参考図-MIME002" takes the
            // second drawing copied for this photo, and a number outside the list ends the run
            // with an error.
            if (!m_mimes.isEmpty()) {
                const int n = i.name.right(3).toInt();
                if (n < 1 || n > m_mimes.size())
                    throw AppError(kErrPathAccess,
                                   QStringLiteral("参考図MIMEの番号が参考図の数を超えています。(") + i.name
                                       + QLatin1Char(')'));
                i.value = m_mimes[n - 1];
            }
        } else if (oldDrawings.contains(i.name)) {
            // The drawing items of older templates, each with its MIME item.
            for (PhotoItem& mime : items)
                if (mime.name == i.name + QStringLiteral("-MIME"))
                    mime.value = i.value.isEmpty() ? QString() : QStringLiteral("image/jpeg");
            if (!i.value.isEmpty())
                i.value = m_files.copyDrawing(i.value, DeliveryFiles::DrawingForm::AsPhoto);
        }
    }
    // The disk that holds the photo's file; the album's own value stays as it is.
    if (photoCopied)
        for (PhotoItem& i : items)
            if (i.name == kItemMediaNumber)
                i.value = QString::number(m_files.photoDisk());
}
// Elements come out in the item list's order, not in the order of `names`; empty values are
// written as empty elements unless `skipEmpty` is set.
void TextWrite::writeItems(int tabs, const QStringList& names, bool skipEmpty)
{
    for (const PhotoItem& i : m_items.items())
        if (names.contains(i.name) && !(skipEmpty && i.value.isEmpty()))
            element(tabs, i.name, i.value);
}

// `first` is the index of the first drawing file item and `m` the number of non-empty ones, so
// with no drawing file items m is 0 and no block is written.
void TextWrite::writeDrawingBlocks()
{
    const QList<PhotoItem>& items = m_items.items();
    int m = 0;
    qsizetype first = -1;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const PhotoItem& i = items[k];
        if (!i.multiValue || !i.name.startsWith(kItemDrawingFile))
            continue;
        if (first < 0)
            first = k;
        if (!i.value.isEmpty())
            ++m;
    }
    // The five drawing item groups stand one after another, m items each.
    const auto at = [&](qsizetype index) -> const QString& {
        if (index < 0 || index >= items.size())
            throw AppError(kErrPathAccess, QStringLiteral("参考図の項目が足りません。"));
        return items[index].value;
    };
    // Block k reads its file at first + k - 1 and its other four values at steps of m: with first
    // 10 and m 2, block 1 reads 10, 12, 14, 16, 18 and block 2 reads 11, 13, 15, 17, 19; an index
    // past the list ends the run with an error.
    for (int k = 1; k <= m; ++k) {
        const qsizetype f = first + k - 1;
        open(2, QStringLiteral("付加情報"));
        element(3, kItemDrawingFile, at(f));
        element(3, QStringLiteral("参考図ファイル日本語名"), at(f + m));
        element(3, QStringLiteral("参考図タイトル"), at(f + 2 * m));
        element(3, QStringLiteral("参考図MIME"), at(f + 3 * m));
        element(3, QStringLiteral("付加情報予備"), at(f + 4 * m));
        close(2, QStringLiteral("付加情報"));
    }
}

// The photo's groups for V02 and V02N, in the DTD's order; drawings come between 撮影工種区分 and 撮影情報.
void TextWrite::writePhoto()
{
    open(1, QStringLiteral("写真情報"));
    itemGroup(2, QStringLiteral("写真ファイル情報"),
              keys({u"シリアル番号", u"写真ファイル名", u"写真ファイル日本語名", u"メディア番号", u"写真MIME",
                    u"写真情報予備"}));

    open(2, QStringLiteral("撮影工種区分"));
    // Only for V02 and the two listed templates are empty 工種, 種別 and 細別 left out; otherwise they
    // are written even when empty.
    const bool optionalKinds = m_format == Format::V02 && kOptionalKindTemplates.contains(m_album.TemplateName());
    const QStringList always = keys({u"写真-大分類", u"写真区分", u"写真タイトル"});
    const QStringList kinds = keys({u"工種", u"種別", u"細別"});
    for (const PhotoItem& i : m_items.items()) {
        if (always.contains(i.name) || (kinds.contains(i.name) && !(optionalKinds && i.value.isEmpty())))
            element(3, i.name, i.value);
        else if (i.name.contains(QStringLiteral("工種区分予備")))
            element(3, QStringLiteral("工種区分予備"), i.value);
    }
    close(2, QStringLiteral("撮影工種区分"));

    writeDrawingBlocks();

    itemGroup(2, QStringLiteral("撮影情報"), keys({u"撮影箇所", u"撮影年月日", u"撮影情報予備"}));
    itemGroup(2, QStringLiteral("施工管理値情報"), keys({u"施工管理値", u"施工管理値予備"}));
    writeItems(2, keys({u"状況説明予備"}));
    open(2, QStringLiteral("その他"));
    for (const PhotoItem& i : m_items.items()) {
        if (i.name == QStringLiteral("請負者説明文"))
            element(3, i.name, i.value);
        else if (i.name.contains(QStringLiteral("写真情報予備")))
            element(3, QStringLiteral("写真情報予備"), i.value);
    }
    close(2, QStringLiteral("その他"));
    close(1, QStringLiteral("写真情報"));
}

// V01 writes the items flat in their list order; each multi-value item is written under its name
// without the three-digit suffix. The loop copies each item, so clearing a value here leaves
// m_items unchanged.
void TextWrite::writePhoto01()
{
    const QString title = QStringLiteral("参考図タイトル");
    const QString mime = QStringLiteral("参考図MIME");
    open(1, QStringLiteral("写真情報"));
    bool drawingSet = false;
    for (PhotoItem i : m_items.items()) {
        if (i.name.isEmpty())
            continue;
        if (!i.multiValue) {
            element(2, i.name, i.value);
            continue;
        }
        // drawingSet only turns on when a non-empty drawing file item with suffix 001 comes before
        // the title and MIME items.
        const bool first = i.name.endsWith(QLatin1String("001"));
        if (i.name.startsWith(kItemDrawingFile) && first && !i.value.isEmpty())
            drawingSet = true;
        // Without a first drawing, the first title and MIME are emptied and then left out: a
        // 参考図タイトル001 of "x" with no drawing produces no line.
        if ((i.name.startsWith(title) || i.name.startsWith(mime)) && first && !drawingSet)
            i.value.clear();
        // An empty copy is left out, except a drawing title that belongs to a drawing.
        if (i.value.isEmpty() && !(i.name.startsWith(title) && !(first && !drawingSet)))
            continue;
        element(2, i.name.chopped(3), i.value);
    }
    close(1, QStringLiteral("写真情報"));
}

// Shared by the end of a run whose files did not all reach their disks and by a write error: the
// export is marked incomplete and the failure text lists the files.
bool TextWrite::incomplete()
{
    m_state.setIncomplete();
    ShowWriterError(m_state, m_files.failureText());
    m_status.clear();
    return false;
}

bool TextWrite::run()
{
    try {
        // Read before any file is copied; the loop at the end writes the bytes again only for
        // disks after the first, so this folder takes the first copy.
        const QString photoXmlFolder = m_state.GetDiskFolder(m_settings.genre, QString(), 0);
        line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"));
        // The DOCTYPE names the same DTD file that is copied into every disk folder at the end.
        line(0, QStringLiteral("<!DOCTYPE photodata SYSTEM \"") + m_settings.DTDFile + QStringLiteral("\" >"));
        line(0, QStringLiteral("<photodata DTD_version=\"") + m_settings.XMLVersion + QStringLiteral("\">"));

        AlbumTemplate albumTemplate;
        if (!albumTemplate.OpenTemplate(m_album.TemplateFolder() + m_album.TemplateName()))
            throw AppError(kErrFileNotFound, QStringLiteral("テンプレートを読み込めません。"));
        const PropertyList empty;
        // Without a base list in the template, an empty list stands in, so the base and software
        // groups are written without elements.
        const PropertyList& base = albumTemplate.BasePropertyList() ? *albumTemplate.BasePropertyList() : empty;
        writeBase(base);
        if (m_format != Format::V01)
            writeSoftware(base);
        writeWorks();

        const QList<PhotoPtr> photos = DeliveryPhotos(m_album, m_whole, m_options.allPhotosOfScope);
        // Nothing is copied or written when the scope holds no photo; the state is marked as
        // having nothing to deliver.
        if (photos.isEmpty()) {
            m_state.setNothingToDeliver();
            ShowWriterError(m_state, kNoDeliveryPhotosText);
            m_status.clear();
            return false;
        }
        m_status.show(StartStatusText(int(photos.size())));
        for (qsizetype c = 0; c < photos.size(); ++c) {
            const Photo& photo = *photos[c];
            // A false from stepPhoto is the user's stop: the copies are cancelled and no PHOTO.XML
            // is written.
            if (!m_state.stepPhoto(int(c + 1), int(photos.size()))) {
                m_files.cancel();
                m_status.clear();
                return false;
            }
            // A full medium ends the loop; the photos not yet reached are neither copied nor
            // written, and finish() decides whether the run counts as complete.
            if (m_files.mediumFull())
                break;
            m_status.progress(PhotoStatusText(int(c + 1), int(photos.size()), photo));
            // A photo without a serial number item stops the whole run at that photo, before any
            // of its files are copied.
            if (!photo.propertyList() || !photo.propertyList()->IsExists(kItemSerialNumber)) {
                MsgBox(kNoSerialNumberText, MB::OKOnly | MB::Exclamation);
                return false;
            }
            m_items.fill(photo);
            // Cleared per photo so MIME items never take the MIMEs of an earlier photo's drawings.
            m_mimes.clear();
            prepareItems(photo);
            if (m_format == Format::V01)
                writePhoto01();
            else
                writePhoto();
        }
        line(0, QStringLiteral("</photodata>"));
        // PHOTO.XML only once every file is on its disk: a delivery that lacks a file does not look complete.
        if (!m_files.finish())
            return incomplete();

        const QByteArray bytes = platform::toShiftJisXml(platform::joinCrLf(m_lines));
        WriteDeliveryFile(photoXmlFolder + QStringLiteral("/PHOTO.XML"), bytes);
        m_status.clear();
        const QString dtdSource = NativePath(DtdFilesFolder() + QLatin1Char('/') + m_settings.DTDFile);
        const bool styleSheet = m_album.exportXML()->StyleSheetEnabled();
        // Disks are numbered from 1 to the current disk, so every disk the copies reached gets
        // PHOTO.XML, the DTD and, when enabled, the style sheet.
        for (qint32 disk = 1; disk <= m_state.CurrentDiskNo(); ++disk) {
            const QString folder = m_state.GenreFolder(disk, m_settings.genre);
            if (disk > 1)
                WriteDeliveryFile(folder + QStringLiteral("/PHOTO.XML"), bytes);
            CopyDtdAndStyleSheet(folder, dtdSource, m_settings.DTDFile, m_settings.XSLName, styleSheet);
        }
        return true;
    } catch (const DeliveryWriteError& e) {
        // Whatever file it is, the delivery cannot be completed: it ends as one whose photo could not be copied.
        m_files.cancel();
        // Recorded as a failed file so that incomplete() names it with the others.
        m_files.writeFailed(e.file(), e.reason());
        return incomplete();
    } catch (const AppError& e) {
        ShowWriterError(m_state, e.description());
    } catch (const std::exception& e) {
        ShowWriterError(m_state, QString::fromStdString(e.what()));
    }
    m_status.clear();
    return false;
}

// A fresh TextWrite per call, so no lines, items or MIMEs carry over from an earlier run.
bool write(Format format, Album& album, bool wholeAlbum, DeliverySettings& settings, DeliveryExportState& state,
           const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    return TextWrite(format, album, wholeAlbum, settings, state, options, status).run();
}

} // namespace

QString EscapeDeliveryText(const QString& value)
{
    return EscapeXmlTextCp932(value);
}

// DTD version 01: flat photo elements, drawings copied as photos.
bool CreatePXml(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return write(Format::V01, album, wholeAlbum, settings, state, options, status);
}

// DTD version 02, including the standard whose PHOTO.XML has no 工事情報.
bool CreatePXml2(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return write(Format::V02, album, wholeAlbum, settings, state, options, status);
}

// DTD version 02_200304: the V02 layout with the newer works-information names.
bool CreatePXml3(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status)
{
    Q_UNUSED(diskFolder);
    return write(Format::V02N, album, wholeAlbum, settings, state, options, status);
}
