#include "album/AlbumPersisterQma.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumFiles.h"
#include "album/AlbumLoader.h"
#include "album/AlbumTemplate.h"
#include "album/AlbumTrust.h"
#include "album/ModelErrors.h"
#include "album/ValueConversion.h"
#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/FaultPoints.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <iterator>
#include <functional>

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kSaveError = QStringLiteral("アルバムSAVEエラー");

// Template names of earlier versions and their successors.
const QList<QPair<QString, QString>> kTemplateSuccessors = {
    {QStringLiteral("高知県 デジタル写真管理情報基準 H16年7月版"),
     QStringLiteral("高知県 デジタル写真管理情報基準 H16年4月版")},
    {QStringLiteral("高知県 デジタル写真管理情報基準 H16年7月版（設計）"),
     QStringLiteral("高知県 デジタル写真管理情報基準 H16年4月版（設計）")},
    {QStringLiteral("国土交通省 デジタル写真管理情報基準 H18年1月版（平成18年3月以前用）"),
     QStringLiteral("国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO03.DTD）")},
};

QString boolText(bool v)
{
    return v ? kTrue : kFalse;
}

// A single-precision number as the settings file holds it: seven significant digits, a point whatever the locale.
QString singleText(float v)
{
    return QString::number(double(v), 'G', 7);
}

QString intText(qint64 v)
{
    return QString::number(v);
}

// Folder for a stored path: an existing folder whatever its case, with a trailing "/".
QString folderWithSeparator(const QString& path)
{
    QString p = NativePath(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

bool isTrueText(const QString& text)
{
    return text == kTrue;
}

// A value of the settings file that is not of its attribute's type (a number, a flag): the open is refused, naming the
// file, the attribute (its element's path and its name) and the value.
struct NotOfItsType {
    QString attribute;
    QString value;
    bool flag = false; // "True", "False" or a number was wanted; otherwise a number
};

qint16 int16Of(const QString& text, const QString& attribute)
{
    bool ok = false;
    const qint16 v = ToInt16Value(text, &ok);
    if (!ok)
        throw NotOfItsType{attribute, text};
    return v;
}

// The outcome of reading a number of the print layout: a text that is no number fails the open; a number out of
// range has left the layout's value as it was and is named in `outOfRange`.
void checkLayoutNumber(NumberConversion conversion, const QString& name, const QString& value, QStringList& outOfRange)
{
    if (conversion == NumberConversion::NotANumber)
        throw NotOfItsType{QStringLiteral("ReportStyle/") + name, value};
    if (conversion == NumberConversion::OutOfRange)
        outOfRange << name;
}

bool booleanOf(const QString& text, const QString& attribute)
{
    bool ok = false;
    const bool v = ToBooleanValue(text, &ok);
    if (!ok)
        throw NotOfItsType{attribute, text, true};
    return v;
}

// The refusal of a value not of its type, as the refusals at a bound say it (AlbumBeyondBoundText).
QString notOfItsTypeText(const QString& file, const NotOfItsType& refusal)
{
    return AlbumBeyondBoundText(file, AlbumPersisterQma::ValueNotOfItsTypeText(refusal.attribute, refusal.value,
                                                                                refusal.flag));
}

// Where the lists of folders, photos and drawings go: into the tree of the file, or straight into the file as they
// are made (SaveXML2Stream), so that the photos of a large album are never held as a tree. The same text either way.
class ElementSink {
public:
    virtual ~ElementSink() = default;
    // An element, the last child of the element open last.
    virtual void open(const QString& name) = 0;
    // An attribute of the element opened last, before anything is put into it.
    virtual void attribute(const QString& name, const QString& value) = 0;
    virtual void close() = 0;
    // The contents of the list opened last begin (after its start tag) or end (before its end tag).
    virtual void listContent(bool begins) { Q_UNUSED(begins); }
};

class TreeSink : public ElementSink {
public:
    explicit TreeSink(const XmlNode& parent) : m_open{parent} {}
    void open(const QString& name) override { m_open.append(m_open.last().appendElement(name)); }
    void attribute(const QString& name, const QString& value) override { m_open.last().setAttribute(name, value); }
    void close() override { m_open.removeLast(); }

private:
    QList<XmlNode> m_open;
};

class StreamSink : public ElementSink {
public:
    // `lists`, when given, gathers where in the file the contents of the photo and drawing lists lie; `check`, when
    // given, is told as they begin and end.
    StreamSink(SaveXML2Stream& stream, QList<QPair<qint64, qint64>>* lists, AlbumSettingsCheck* check = nullptr)
        : m_stream(stream), m_lists(lists), m_check(check)
    {
    }
    void open(const QString& name) override { m_stream.startElement(name); }
    void attribute(const QString& name, const QString& value) override { m_stream.attribute(name, value); }
    void close() override { m_stream.endElement(); }
    void listContent(bool begins) override
    {
        if (!m_lists && !m_check)
            return;
        const qint64 at = m_stream.contentMark();
        if (begins) {
            m_begins = at;
            if (m_check)
                m_check->passFrom(at);
            return;
        }
        if (m_check)
            m_check->passTo(at);
        if (m_lists && m_begins >= 0 && at > m_begins)
            m_lists->append({m_begins, at});
    }

private:
    SaveXML2Stream& m_stream;
    QList<QPair<qint64, qint64>>* m_lists;
    AlbumSettingsCheck* m_check;
    qint64 m_begins = -1;
};

// A save's settings file that the open's own reader refuses (AlbumSettingsCheck): nothing is placed, and the save
// says which bound.
struct NotPlaced {
    QString refusal;
};

// One attribute element ("Property"): key and value, and the whole definition for a customisable attribute, in a
// general album, and for the second and later copies of a repeatable item.
void writeProperty(ElementSink& out, const Property& p, const QVariant& value, bool general)
{
    out.open(QStringLiteral("Property"));
    out.attribute(QStringLiteral("Key"), p.key());
    // Half of a surrogate pair alone cannot be written to XML at all (it would be left out without a word): it is
    // written as U+FFFD, the replacement character, as the album database stores it.
    out.attribute(QStringLiteral("Value"), ReplaceLoneSurrogates(value.toString()));
    const bool full = p.AllowCustomize() || general || (p.MultiValue() && !p.key().endsWith(QLatin1String("001")));
    if (full) {
        out.attribute(QStringLiteral("AllowCustomize"), boolText(p.AllowCustomize()));
        out.attribute(QStringLiteral("Caption"), p.Caption());
        out.attribute(QStringLiteral("Description"), p.Description());
        out.attribute(QStringLiteral("Essential"), boolText(p.Essential()));
        out.attribute(QStringLiteral("ExportXML"), boolText(p.ExportXML()));
        out.attribute(QStringLiteral("Length"), intText(p.length()));
        out.attribute(QStringLiteral("Locked"), boolText(p.Locked()));
        out.attribute(QStringLiteral("PropertyType"), p.PropertyType());
        out.attribute(QStringLiteral("SelectItems"), p.SelectItems());
        out.attribute(QStringLiteral("Visible"), boolText(p.Visible()));
        out.attribute(QStringLiteral("DataType"), p.DataType());
        out.attribute(QStringLiteral("Sample"), p.Sample());
        out.attribute(QStringLiteral("MultiValue"), boolText(p.MultiValue()));
    }
    out.close();
}

// Every attribute of a list as its element, read as the list holds it (the photos' lists are not made whole).
void writeProperties(ElementSink& out, const PropertyList& list, bool general)
{
    list.forEachValue([&](const Property& p, const QVariant& value) { writeProperty(out, p, value, general); });
}

// Key, caption and value of every entry of a list (print selections, sorting levels, photo field names).
void writeShortProperties(XmlNode& parent, const PropertyList* list)
{
    if (!list)
        return;
    for (const PropertyPtr& p : *list) {
        XmlNode e = parent.appendElement(QStringLiteral("Property"));
        e.setAttribute(QStringLiteral("Key"), p->key());
        e.setAttribute(QStringLiteral("Caption"), p->Caption());
        e.setAttribute(QStringLiteral("Value"), p->text());
    }
}

void writeFolders(ElementSink& out, const FolderList& node)
{
    for (const FolderListPtr& child : node) {
        out.open(QStringLiteral("Folder"));
        out.attribute(QStringLiteral("Key"), child->key());
        out.attribute(QStringLiteral("FolderType"), child->FolderType());
        out.attribute(QStringLiteral("FolderNo"), intText(child->FolNumber()));
        writeFolders(out, *child);
        out.close();
    }
}

// Whether the open could take `folders` from the file again: nested within what a reader takes (the root and the
// folder list around them) and within the bound of the folders' nodes (each folder an element and three attributes).
bool folderTreeFitsTheFile(const FolderList& folders)
{
    qint64 nodes = 0;
    const std::function<bool(const FolderList&, int)> fits = [&](const FolderList& node, int depth) {
        for (const FolderListPtr& child : node) {
            nodes += 4;
            if (depth > XmlDeepestElements() - 2 || nodes > kMostSettingsFolderNodes || !fits(*child, depth + 1))
                return false;
        }
        return true;
    };
    return fits(folders, 1);
}

// The folder, photo and drawing lists with everything in them. Folders the open could not take from the file again
// are left out of it, as the silent save leaves every folder out: the open then takes them from the database's rows.
void writeLists(ElementSink& out, const FolderList& folders, const PhotoList& photos, bool general)
{
    out.open(QStringLiteral("FolderList"));
    if (folderTreeFitsTheFile(folders))
        writeFolders(out, folders);
    out.close();
    out.open(QStringLiteral("PhotoList"));
    const bool anyPhoto = photos.count() > 0;
    if (anyPhoto)
        out.listContent(true);
    for (const PhotoPtr& photo : photos) {
        out.open(QStringLiteral("Photo"));
        out.attribute(QStringLiteral("Key"), photo->key());
        out.attribute(QStringLiteral("FolderKey"), photo->FolderKey());
        out.attribute(QStringLiteral("PhotoFileName"), photo->PhotoFileName());
        out.attribute(QStringLiteral("StampFileName"), photo->StampFileName());
        out.open(QStringLiteral("PropertyList"));
        if (photo->propertyList())
            writeProperties(out, *photo->propertyList(), general);
        out.close();
        out.close();
    }
    if (anyPhoto)
        out.listContent(false);
    out.close();
    out.open(QStringLiteral("DraftList"));
    const bool anyDrawing = photos.draftList()->count() > 0;
    if (anyDrawing)
        out.listContent(true);
    for (const DraftPtr& d : *photos.draftList()) {
        out.open(QStringLiteral("Draft"));
        out.attribute(QStringLiteral("Key"), d->key());
        out.attribute(QStringLiteral("DraftFileName"), d->DraftFileName());
        out.close();
    }
    if (anyDrawing)
        out.listContent(false);
    out.close();
}

void writeMargins(XmlNode& e, float top, float left, float bottom, float right)
{
    e.setAttribute(QStringLiteral("MarginTwipsTop"), singleText(top));
    e.setAttribute(QStringLiteral("MarginTwipsLeft"), singleText(left));
    e.setAttribute(QStringLiteral("MarginTwipsBottom"), singleText(bottom));
    e.setAttribute(QStringLiteral("MarginTwipsRight"), singleText(right));
}

void writeReportStyle(XmlNode& parent, ReportStyle& r, bool digestFlag = true)
{
    XmlNode e = parent.appendElement(QStringLiteral("ReportStyle"));
    e.setAttribute(QStringLiteral("FormatName"), r.FormatName);
    e.setAttribute(QStringLiteral("PhotoCountHorizontal"), intText(r.PhotoCountHorizontal));
    e.setAttribute(QStringLiteral("PhotoCountVertical"), intText(r.PhotoCountVertical));
    e.setAttribute(QStringLiteral("SeparatorTwips"), singleText(r.SeparatorTwips));
    writeMargins(e, r.MarginTwipsTop, r.MarginTwipsLeft, r.MarginTwipsBottom, r.MarginTwipsRight);
    e.setAttribute(QStringLiteral("PageNumberEnabled"), boolText(r.PageNumberEnabled));
    e.setAttribute(QStringLiteral("PageNumberStart"), intText(r.PageNumberStart));
    e.setAttribute(QStringLiteral("DraftEnabled"), boolText(r.DraftEnabled));
    e.setAttribute(QStringLiteral("DraftLarge"), boolText(r.DraftLarge));
    if (digestFlag)
        e.setAttribute(QStringLiteral("DigeastEnabled"), boolText(r.DigeastEnabled));
    e.setAttribute(QStringLiteral("BoardEnabled"), boolText(r.BoardEnabled));
    e.setAttribute(QStringLiteral("PhotoPropertyListEnabled"), boolText(r.PhotoPropertyListEnabled));
    e.setAttribute(QStringLiteral("PhotoPropertyNameEnabled"), boolText(r.PhotoPropertyNameEnabled));
    e.setAttribute(QStringLiteral("PreviewQuality"), singleText(r.PreviewQuality));
    e.setAttribute(QStringLiteral("PhotoFontName"), r.PhotoFontName);
    e.setAttribute(QStringLiteral("PhotoFontSize"), intText(r.PhotoFontSize));
    e.setAttribute(QStringLiteral("PhotoFontBold"), boolText(r.PhotoFontBold));
    e.setAttribute(QStringLiteral("PhotoFontItalic"), boolText(r.PhotoFontItalic));
    e.setAttribute(QStringLiteral("PageNFontName"), r.PageNFontName);
    e.setAttribute(QStringLiteral("PageNFontSize"), intText(r.PageNFontSize));
    e.setAttribute(QStringLiteral("PageNFontBold"), boolText(r.PageNFontBold));
    e.setAttribute(QStringLiteral("PageNFontItalic"), boolText(r.PageNFontItalic));
    e.setAttribute(QStringLiteral("PageNPrefixStr"), r.PageNPrefixStr);
    e.setAttribute(QStringLiteral("StartPage"), intText(r.StartPage));
    e.setAttribute(QStringLiteral("EndPage"), intText(r.EndPage));
    e.setAttribute(QStringLiteral("PageNPosition"), r.PageNPosition);
    e.setAttribute(QStringLiteral("PageNPosition1"), singleText(r.PageNPosition1));
    e.setAttribute(QStringLiteral("NextPageFolder"), boolText(r.NextPageFolder));
    e.setAttribute(QStringLiteral("NextPageNumberFolder"), boolText(r.NextPageNumberFolder));
    e.setAttribute(QStringLiteral("PrintQuality"), boolText(r.PrintQuality));
    e.setAttribute(QStringLiteral("PrintOnePageSpool"), boolText(r.PrintOnePageSpool));
    e.setAttribute(QStringLiteral("PrintJobPage"), intText(r.PrintJobPage));

    XmlNode list = e.appendElement(QStringLiteral("PhotoPropertyList"));
    writeShortProperties(list, r.PhotoPropertyList().get());
    XmlNode albumInfo = e.appendElement(QStringLiteral("ReportStyleAlbumInfo"));
    writeMargins(albumInfo, r.AMarginTwipsTop, r.AMarginTwipsLeft, r.AMarginTwipsBottom, r.AMarginTwipsRight);
    XmlNode photoInfo = e.appendElement(QStringLiteral("ReportStylePhotoInfo"));
    writeMargins(photoInfo, r.PMarginTwipsTop, r.PMarginTwipsLeft, r.PMarginTwipsBottom, r.PMarginTwipsRight);
    XmlNode photoInfoList = photoInfo.appendElement(QStringLiteral("PhotoPropertyList"));
    writeShortProperties(photoInfoList, r.PPhotoPropertyList().get());
}

// Copies `source` (attributes and all child nodes, in order) into the empty element `target`: its attributes under the
// names the reader took ("ｶ" among them), so that what was read is written back.
void copyElementContent(XmlNode& target, const XmlNode& source)
{
    for (const auto& [name, value] : source.attributes())
        target.setParsedAttribute(name, value);
    for (XmlNode c = source.firstChild(); c; c = c.nextSibling())
        target.appendChild(c);
}

// The sections below the settings file's root, as the reader takes them: each from the first element of its name (in
// any case) and once, in this order - the folder tree before the photos, which are filed by it. A repeat is never
// read: the open names it, and its rewrite of the file leaves one of each. The folders, photos and drawings come from
// the database whether or not the file holds their sections (the silent save writes them empty); every other section
// is read only from the file. The writers write each of these once (buildTree), and nothing else below the root
// but "PhotoFieldName", which no reader takes.
enum class Section { AlbumPropertyList, FolderList, PhotoList, DraftList, ReportStyle, SetFolder, ExportXML, Index, PrintLabelData };
struct SectionRule {
    Section section;
    const char* name;
    bool fromDatabase; // read from the database, the file's element or none
};
constexpr SectionRule kSections[] = {
    {Section::AlbumPropertyList, "AlbumPropertyList", false},
    {Section::FolderList, "FolderList", true},
    {Section::PhotoList, "PhotoList", true},
    {Section::DraftList, "DraftList", true},
    {Section::ReportStyle, "ReportStyle", false},
    {Section::SetFolder, "SetFolder", false},
    {Section::ExportXML, "ExportXML", false},
    {Section::Index, "Index", false},
    {Section::PrintLabelData, "PrintLabelData", false},
};

// The place in kSections of the section an element of the root named `name` is; nothing for another element.
std::optional<size_t> sectionOf(const QString& name)
{
    for (size_t i = 0; i < std::size(kSections); ++i) {
        if (name.compare(QLatin1String(kSections[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

// The element each section of the settings file's root `root` is read from (the first of its name; null for one the
// file lacks), in kSections' order; `found` (when given): how many elements of each there are.
std::array<XmlNode, std::size(kSections)> sectionElements(const XmlNode& root,
                                                         std::array<int, std::size(kSections)>* found = nullptr)
{
    std::array<XmlNode, std::size(kSections)> elements;
    std::array<int, std::size(kSections)> counts{};
    for (const XmlNode& child : root.childElements()) {
        if (const std::optional<size_t> at = sectionOf(child.name())) {
            if (counts[*at]++ == 0)
                elements[*at] = child;
        }
    }
    if (found)
        *found = counts;
    return elements;
}

// The album database the loaders read; error 91 when none is open.
SqlDatabase& albumDatabase(const DbHandle& db)
{
    if (!db)
        throw AppError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"),
                       QStringLiteral("AlbumPersisterQma"));
    return *db;
}

// Fills a fresh "Index" element from the works definition of the chosen standard ("Yoryo" of the program folder):
// the attribute width, the caption and frame flag of its explanation, one Property per visible item and one
// s-category per visible group. False (the element keeps only width) when there is no definition to read.
bool fillIndexFromDefinition(XmlNode& index)
{
    index.setAttribute(QStringLiteral("width"), QString());
    const QString standard = Glob().KensaWorkStandard;
    if (standard.isEmpty())
        return false;
    const QString path = NativePath(QDir(platform::programFolder()).filePath(QStringLiteral("Yoryo/") + standard));
    if (!FileExists(path))
        return false;
    const XmlNode definition = LoadXML(path);
    if (!definition)
        return false;
    const XmlNode explanation = definition.selectSingleNode(QStringLiteral("descendant-or-self::explanation"));
    index.setAttribute(QStringLiteral("Caption"), GetNodeAttribute(explanation, QStringLiteral("Caption")));
    index.setAttribute(QStringLiteral("UseFrame"), GetNodeAttribute(explanation, QStringLiteral("UseFrame")));

    XmlNode frame = definition.selectSingleNode(QStringLiteral("Detail/Frame"));
    if (!frame)
        frame = definition.selectSingleNode(QStringLiteral("//Detail/Frame"));
    auto item = [](XmlNode& parent, const XmlNode& from) {
        XmlNode p = parent.appendElement(QStringLiteral("Property"));
        p.setAttribute(QStringLiteral("komoku"), from.attribute(QStringLiteral("komoku")));
        p.setAttribute(QStringLiteral("Value"), QString());
    };
    for (const XmlNode& a : frame.childElements()) {
        if (!IsVisibleNode(a))
            continue;
        for (const XmlNode& b : a.childElements()) {
            if (!IsVisibleNode(b))
                continue;
            if (HasChildElement(b)) {
                XmlNode category = index.appendElement(QStringLiteral("s-category"));
                category.setAttribute(QStringLiteral("name"), b.attribute(QStringLiteral("name")));
                for (const XmlNode& c : b.childElements()) {
                    if (IsVisibleNode(c))
                        item(category, c);
                }
            } else {
                item(index, b);
            }
        }
    }
    return true;
}

// A list of the settings file gives its reader more entries than it takes (kMostSettingsEntries): the open is refused,
// naming the file, the list and the bound.
struct ListTooLong {
    QString list;
};

using ListEntry = SettingsListEntry;

// Hands each child element of the list `list` to `take`, as ForEachSettingsListEntry does.
void forEachEntry(const XmlNode& list, const std::function<bool(const ListEntry&)>& take)
{
    ForEachSettingsListEntry(list, take);
}

// The entries of a list of key, caption and value (the sorting levels, a print selection), as its reader takes them:
// the first entry of each key, at most kMostSettingsEntries of them (ListTooLong past them, naming `name`).
QList<ListEntry> keyedEntries(const XmlNode& list, const QString& name)
{
    std::optional<QList<ListEntry>> taken = SettingsKeyedEntries(list);
    if (!taken)
        throw ListTooLong{name};
    return *std::move(taken);
}

} // namespace

AlbumPersisterQma::AlbumPersisterQma() = default;

AlbumPersisterQma::~AlbumPersisterQma()
{
    endProgress();
}

void AlbumPersisterQma::WriteReportStyle(XmlNode& parent, ReportStyle& layout, bool digestFlag)
{
    writeReportStyle(parent, layout, digestFlag);
}

QString AlbumPersisterQma::BrokenAlbumMessage(int number, const QString& description)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("アルバムの仕分け箱情報が壊れています｡") + crlf
        + QStringLiteral("バックアップから復旧するか､サポートに連絡してください。") + crlf + QStringLiteral("（")
        + QString::number(number) + QStringLiteral("：") + description + QStringLiteral("）");
}

QString AlbumPersisterQma::RepeatedSectionsText(const QString& albumFile, const RepeatedSections& repeats)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("アルバムファイル") + crlf + crlf + QStringLiteral("『") + QDir::toNativeSeparators(albumFile)
        + QStringLiteral("』") + crlf + crlf
        + QStringLiteral("には、一つだけのはずの要素が重ねてありました。それぞれ最初のものだけを読み、重なった分は読まずに"
                         "ファイルを書き直しました。");
    for (const auto& [name, count] : repeats)
        text += crlf + QStringLiteral("　") + name + QStringLiteral("（") + QString::number(count) + QStringLiteral("個）");
    return text;
}

QString AlbumPersisterQma::ValueNotOfItsTypeText(const QString& attribute, const QString& value, bool flag)
{
    constexpr qsizetype kShown = 40; // a value of the file may be as long as a value may be
    const QString shown = VisibleName(value.left(kShown)) + (value.size() > kShown ? QStringLiteral("…") : QString());
    return attribute + QStringLiteral(" の値「") + shown
        + (flag ? QStringLiteral("」は True、False または数値として読めません。")
                : QStringLiteral("」は数値として読めません。"));
}

QStringList AlbumPersisterQma::SectionNames()
{
    QStringList names;
    for (const SectionRule& rule : kSections)
        names << QLatin1String(rule.name);
    return names;
}

// ---- Writers ---------------------------------------------------------------------------------------------------

void AlbumPersisterQma::refuseUnwritable(const XmlNode& part)
{
    // Before anything of it is moved into the new tree: the album keeps it as it was.
    if (const QString reason = UnwritableSettingsPartReason(part); !reason.isEmpty())
        throw AppError(0, SettingsNotPlacedText(reason), QStringLiteral("AlbumPersisterQma"));
}

bool AlbumPersisterQma::InitSave(Album& album)
{
    return write(album, Writer::Init);
}

bool AlbumPersisterQma::SavePro(Album& album, qint16 saveType)
{
    Q_UNUSED(saveType);
    return write(album, Writer::Pro);
}

bool AlbumPersisterQma::saveAlbum(Album& album)
{
    // In place only: the target's files folder must be the one that holds the album's photos. Writing the file
    // elsewhere would leave a settings file without its database and photos, or overwrite another album's.
    const QString target = NativePath(m_path);
    const QString targetFiles = NativePath(AlbumFilesFolder(target, album.isGeneralAlbum()));
    const QString photoFolder = album.photoList() ? album.photoList()->PhotoFolder() : QString();
    const QString filesCanonical = QFileInfo(targetFiles).canonicalFilePath();
    const QString photoCanonical =
        photoFolder.isEmpty() ? QString() : QFileInfo(NativePath(photoFolder)).canonicalFilePath();
    if (m_path.trimmed().isEmpty() || filesCanonical.isEmpty() || photoCanonical.isEmpty()
        || !photoCanonical.startsWith(filesCanonical + QLatin1Char('/'))) {
        // A photo folder that does not lie in its own files folder (a link out, nothing there) is named.
        const QString photoPath = QDir::cleanPath(NativePath(photoFolder));
        const QString photoFiles = QFileInfo(QFileInfo(photoPath).absolutePath()).canonicalFilePath();
        const bool photoOutside = !photoFolder.isEmpty()
            && (photoCanonical.isEmpty() || photoFiles.isEmpty()
                || !photoCanonical.startsWith(photoFiles + QLatin1Char('/')));
        MsgBox(photoOutside ? kSaveError + QStringLiteral("\r\n") + QDir::toNativeSeparators(photoPath) : kSaveError,
               MB::OKOnly | MB::Exclamation);
        return false;
    }
    return write(album, Writer::Full);
}

bool AlbumPersisterQma::write(Album& album, Writer writer)
{
    const QString file = NativePath(m_path);
    QString why;
    if (WriteSettingsFile(album, writer, file, &why))
        return true;
    // Naming the file and why it could not be written: kept for the caller, or said in one box.
    const QString failure = why.isEmpty() ? QDir::toNativeSeparators(file) : platform::failureNamingFile(file, why);
    if (m_keptFailure) {
        *m_keptFailure = failure;
        return false;
    }
    MsgBox(kSaveError + QLatin1Char('\r') + failure, MB::OKOnly | MB::Exclamation);
    return false;
}

bool AlbumPersisterQma::WriteSettingsFile(Album& album, Writer writer, const QString& file, QString* why)
{
    QString reason;
    try {
        // What a save killed in the middle left beside the file goes; the file is replaced only once the whole new
        // text is on disk. The text is written as it is made, and read as it is made by the open's own reader: a text
        // that reader refuses is never placed.
        SweepAlbumFileTemporaries(file);
        const bool written = platform::writeFileAtomic(
            file,
            [&](QIODevice& device) {
                SaveXML2Stream stream(device);
                // The note is written only with this user's key, which the digest is made with.
                const std::optional<AlbumSettingsDigest::Key> key = AlbumSettingsNoteKey();
                AlbumSettingsDigest digest(key.value_or(AlbumSettingsDigest::Key{}));
                AlbumSettingsCheck check;
                stream.watch([&](QByteArrayView bytes) {
                    if (key)
                        digest.add(bytes);
                    check.add(bytes);
                });
                QList<QPair<qint64, qint64>> lists;
                streamText(album, writer, stream, &lists, &check);
                if (!stream.finish()) {
                    errno = stream.writeError();
                    return false;
                }
                if (const QString refusal = check.refusal(); !refusal.isEmpty())
                    throw NotPlaced{refusal};
                ReachFaultPoint("save.text-written");
                // After the root's end, where the lists' contents lie in what was written: the next read of the
                // file passes over them while its bytes are these (ReadAlbumSettingsTree).
                if (!key || lists.isEmpty())
                    return true;
                const QByteArray note = AlbumSettingsListsNote(lists, digest.size(), digest.value());
                errno = 0;
                return device.write(note) == note.size();
            },
            &reason);
        if (written)
            return true;
    } catch (const NotPlaced& refused) {
        reason = SettingsNotPlacedText(refused.refusal);
    } catch (const AppError& e) {
        reason = e.description(); // a name the file cannot hold, among others
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    if (why)
        *why = reason;
    return false;
}

QByteArray AlbumPersisterQma::SettingsText(Album& album, Writer writer, bool wholeTree)
{
    if (wholeTree)
        return SaveXML2Bytes(buildTree(album, writer, true).documentElement());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveXML2Stream stream(buffer);
    streamText(album, writer, stream);
    stream.finish();
    return bytes;
}

void AlbumPersisterQma::streamText(Album& album, Writer writer, SaveXML2Stream& stream,
                                   QList<QPair<qint64, qint64>>* listContents, AlbumSettingsCheck* check)
{
    // Everything but what the folder, photo and drawing lists hold is small: it is built as a tree and written as
    // every tree is written. The lists' contents are written in their place as they are read from the album.
    const QByteArray text = SaveXML2Bytes(buildTree(album, writer, false).documentElement());
    if (writer == Writer::Pro) {
        stream.put(text);
        return;
    }
    // Nothing before the lists holds a "<" of its own (it is in attribute values, written as "&lt;").
    const QByteArray lists = "<FolderList/>\r\n<PhotoList/>\r\n<DraftList/>";
    const qsizetype at = text.indexOf(lists);
    if (at < 0)
        throw InvalidStateError(kTextNotOpen, QStringLiteral("AlbumPersisterQma"));
    stream.put(QByteArrayView(text).first(at));
    StreamSink sink(stream, listContents, check);
    writeLists(sink, *album.folderList(), *album.photoList(), album.isGeneralAlbum());
    stream.put(QByteArrayView(text).sliced(at + lists.size()));
}

XmlDocument AlbumPersisterQma::buildTree(Album& album, Writer writer, bool listContents)
{
    const AppState& g = Glob();
    const bool general = album.isGeneralAlbum();
    const PropertyListPtr attributes = album.propertyList();
    const FolderListPtr folders = album.folderList();
    const std::shared_ptr<PhotoList> photos = album.photoList();
    const std::shared_ptr<ReportStyle> layout = album.reportStyle();
    const std::shared_ptr<SetFolder> sorting = album.setFolder();
    const std::shared_ptr<ExportXML> exportOptions = album.exportXML();
    if (!attributes || !folders || !photos || !layout || !sorting || !exportOptions)
        throw InvalidStateError(kTextNotOpen, QStringLiteral("AlbumPersisterQma"));

    XmlDocument doc = XmlDocument::create();
    XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("OrvaneAlbum")));
    if (!album.Version().isEmpty())
        root.setAttribute(QStringLiteral("Version"), album.Version());
    root.setAttribute(QStringLiteral("Key"), album.getName());
    root.setAttribute(QStringLiteral("TemplateName"), album.TemplateName());
    root.setAttribute(QStringLiteral("KENSAMODE"), g.KensaModeFile);
    root.setAttribute(QStringLiteral("AlbumMode"), g.KensaKind);

    XmlNode albumList = root.appendElement(QStringLiteral("AlbumPropertyList"));
    TreeSink albumTree(albumList);
    writeProperties(albumTree, *attributes, general);

    if (writer != Writer::Pro && listContents) {
        TreeSink tree(root);
        writeLists(tree, *folders, *photos, general);
    } else {
        for (const char* list : {"FolderList", "PhotoList", "DraftList"})
            root.appendElement(QString::fromLatin1(list));
    }

    writeReportStyle(root, *layout);

    XmlNode setFolder = root.appendElement(QStringLiteral("SetFolder"));
    setFolder.setAttribute(QStringLiteral("SetFolderMoveEnabled"), boolText(sorting->SetFolderMoveEnabled()));
    writeShortProperties(setFolder, sorting->PhotoPropertyList().get());

    XmlNode exportXml = root.appendElement(QStringLiteral("ExportXML"));
    exportXml.setAttribute(QStringLiteral("DataCheckEnabled"), boolText(exportOptions->DataCheckEnabled()));
    exportXml.setAttribute(QStringLiteral("StyleSheetEnabled"), boolText(exportOptions->StyleSheetEnabled()));

    if (writer == Writer::Pro) {
        XmlNode fieldNames = root.appendElement(QStringLiteral("PhotoFieldName"));
        writeShortProperties(fieldNames, photos->PhotoPropertyList().get());
    }

    writeIndex(album, root, writer);
    writeLabelData(album, root, writer);
    return doc;
}

void AlbumPersisterQma::writeIndex(Album& album, XmlNode& root, Writer writer)
{
    // As the album keeps it: index data held as its text since the open is written back as it stands.
    const XmlNode current = album.keptIndexData();
    const bool loaded = !current.isNull() && writer != Writer::Init;
    if (loaded)
        refuseUnwritable(current);
    // The silent save writes index data for a standard with a works definition, and always keeps what was loaded.
    if (writer == Writer::Pro && Glob().KensaWorkStandard.isEmpty() && !loaded)
        return;
    XmlNode index = root.appendElement(QStringLiteral("Index"));
    if (loaded && XmlHasChildElements(current)) {
        // Carried over unchanged, whether or not the works definition is installed here.
        copyElementContent(index, current);
        album.setIndexData(index);
        return;
    }
    if (fillIndexFromDefinition(index)) {
        album.setIndexData(index);
        return;
    }
    if (loaded) {
        // No definition to build from: keep what the album had.
        index.removeAttribute(QStringLiteral("width"));
        copyElementContent(index, current);
        album.setIndexData(index);
    }
}

void AlbumPersisterQma::writeLabelData(Album& album, XmlNode& root, Writer writer)
{
    const XmlNode current = album.keptPrintLabelData();
    if (writer == Writer::Init || (writer == Writer::Pro && current.isNull()))
        return;
    XmlNode labels = root.appendElement(QStringLiteral("PrintLabelData"));
    if (!current.isNull()) {
        refuseUnwritable(current);
        copyElementContent(labels, current);
        album.setPrintLabelData(labels);
    }
}

// ---- Reader ----------------------------------------------------------------------------------------------------

bool AlbumPersisterQma::openAlbum(Album& album)
{
    struct ProgressGuard {
        AlbumPersisterQma& p;
        ~ProgressGuard() { p.endProgress(); }
    } guard{*this};
    try {
        if (!readFile(album))
            return false;
    } catch (const ListTooLong& refusal) {
        endProgress();
        MsgBox(AlbumBeyondBoundText(NativePath(m_path), SettingsListTooLongText(refusal.list)),
               MB::OKOnly | MB::Exclamation);
        return false;
    } catch (const NotOfItsType& refusal) {
        endProgress();
        MsgBox(notOfItsTypeText(NativePath(m_path), refusal), MB::OKOnly | MB::Exclamation);
        return false;
    } catch (const AppError& e) {
        endProgress();
        MsgBox(BrokenAlbumMessage(e.number(), DbErrorDescription(e)), MB::OKOnly | MB::Exclamation);
        return false;
    } catch (const std::exception& e) {
        endProgress();
        MsgBox(BrokenAlbumMessage(0, QString::fromLocal8Bit(e.what())), MB::OKOnly | MB::Exclamation);
        return false;
    }
    endProgress();

    // The file is rewritten at once in the current form (through the album, which is enabled for it).
    AlbumPersisterQma rewrite;
    rewrite.setConnectionString(m_path);
    album.SavePro(rewrite, 1);
    return true;
}

std::optional<AlbumPersisterQma::SettingsHead> AlbumPersisterQma::ReadSettingsHead(const QString& albumFile,
                                                                                   const QString& templateFolder,
                                                                                   bool generalAlbum,
                                                                                   const QString& editionCode)
{
    const QString file = NativePath(albumFile);
    const auto broken = [](int number, const QString& description) {
        MsgBox(BrokenAlbumMessage(number, description), MB::OKOnly | MB::Exclamation);
        return std::nullopt;
    };
    // Read as a stream into a tree of what is read from it: the photos and drawings come from the database, so the
    // photo and drawing lists a full save holds (most of such a file) are passed over, not built; and the probes
    // before it have parsed the same bytes already.
    bool tooLarge = false;
    QString bound;
    const XmlDocument doc = ReadAlbumSettingsTree(file, &tooLarge, &bound);
    SettingsHead head;
    head.root = doc ? doc.documentElement() : XmlNode();
    const XmlNode& root = head.root;
    // A file that does not load (entity declarations included), or whose root is not an album's, is not an album; one
    // past a bound of what the readers keep is named with that bound.
    if (!root || root.name() != kAlbumRootName) {
        MsgBox(tooLarge ? AlbumBeyondBoundText(file, bound) : UnreadableAlbumText(file), MB::OKOnly | MB::Exclamation);
        return std::nullopt;
    }

    // An album a newer program wrote is neither read nor rewritten in this program's form.
    if (IsNewerThanProgram(root.attribute(QStringLiteral("Version")))) {
        MsgBox(NewerAlbumText(file, root.attribute(QStringLiteral("Version"))), MB::OKOnly | MB::Exclamation);
        return std::nullopt;
    }
    // The index data and the labels' data are written back as they came: names the file cannot hold (a received file
    // in another encoding) could never be written, and are refused here, before anything is taken.
    std::array<bool, std::size(kSections)> met{};
    for (const XmlNode& child : root.childElements()) {
        const std::optional<size_t> at = sectionOf(child.name());
        if (!at || met[*at])
            continue;
        met[*at] = true;
        const Section section = kSections[*at].section;
        if (section != Section::Index && section != Section::PrintLabelData)
            continue;
        if (const QString unwritable = UnwritableSettingsPart(child); !unwritable.isEmpty()) {
            MsgBox(AlbumBeyondBoundText(file, unwritable), MB::OKOnly | MB::Exclamation);
            return std::nullopt;
        }
    }
    if (!root.hasAttribute(QStringLiteral("TemplateName")))
        return broken(94, QStringLiteral("Null の使い方が不正です。"));
    head.templateName = root.attribute(QStringLiteral("TemplateName"));
    // The template is a file of the template folder (or of the album's files folder): a name that leads elsewhere
    // is refused however the album is opened.
    if (!CheckBareFileName(head.templateName, QStringLiteral("TemplateName")))
        return std::nullopt;
    for (const auto& [old, successor] : kTemplateSuccessors) {
        if (head.templateName == old)
            head.templateName = successor;
    }

    // The template: a general album may carry its own copy in its files folder.
    const QString filesFolder = folderWithSeparator(AlbumFilesFolder(file, generalAlbum));
    QString templatePath = templateFolder + head.templateName;
    if (generalAlbum && FileExists(filesFolder + head.templateName))
        templatePath = filesFolder + head.templateName;
    head.albumTemplate.setAllowMissing(AlbumTemplate::MayDoWithout(generalAlbum, editionCode));
    if (!head.albumTemplate.ReadTemplate(templatePath))
        return std::nullopt;
    if (!head.albumTemplate.AlbumPropertyList() || !head.albumTemplate.PhotoPropertyList())
        return broken(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
    return head;
}

bool AlbumPersisterQma::RefuseListsBeyondBound(const QString& albumFile, const SettingsHead& head, bool generalAlbum)
{
    // The lists' readers, each on an album that holds what the open gives it before them: the template's lists.
    Album album;
    album.setGeneralAlbum(generalAlbum);
    album.startTrialRead();
    album.setPropertyList(head.albumTemplate.AlbumPropertyList()->Clone());
    album.photoList()->setPhotoPropertyList(head.albumTemplate.PhotoPropertyList()->Clone());
    const std::array<XmlNode, std::size(kSections)> elements = sectionElements(head.root);
    AlbumPersisterQma reader;
    try {
        for (size_t i = 0; i < std::size(kSections); ++i) {
            const XmlNode& element = elements[i];
            if (element.isNull())
                continue;
            if (kSections[i].section == Section::AlbumPropertyList)
                reader.mergeAlbumProperties(album, element);
            else if (kSections[i].section == Section::ReportStyle)
                reader.readReportStyle(album, element);
            else if (kSections[i].section == Section::SetFolder)
                reader.readSetFolder(album, element);
        }
    } catch (const ListTooLong& refusal) {
        MsgBox(AlbumBeyondBoundText(NativePath(albumFile), SettingsListTooLongText(refusal.list)),
               MB::OKOnly | MB::Exclamation);
        return true;
    } catch (const NotOfItsType& refusal) {
        MsgBox(notOfItsTypeText(NativePath(albumFile), refusal), MB::OKOnly | MB::Exclamation);
        return true;
    }
    return false;
}

bool AlbumPersisterQma::readFile(Album& album)
{
    m_damagedRows = {};
    m_repeatedSections = {};
    AppState& g = Glob();
    const QString file = NativePath(m_path);
    const bool general = album.isGeneralAlbum();
    const std::optional<SettingsHead> head =
        ReadSettingsHead(file, album.TemplateFolder(), general, album.editionCode());
    if (!head)
        return false;
    const XmlNode& root = head->root;
    album.setVersion(root.attribute(QStringLiteral("Version")));
    album.setTemplateName(head->templateName);
    const AlbumTemplate& albumTemplate = head->albumTemplate;
    albumTemplate.ApplyToProgram();
    album.setPropertyList(albumTemplate.AlbumPropertyList()->Clone());
    PhotoList& photos = *album.photoList();
    photos.setPhotoPropertyList(albumTemplate.PhotoPropertyList()->Clone());

    const QString filesFolder = folderWithSeparator(AlbumFilesFolder(file, general));
    album.setAlbumFolder(folderWithSeparator(QFileInfo(file).absolutePath()));
    photos.setPhotoFolder(folderWithSeparator(filesFolder + QStringLiteral("Photo")));
    photos.setStampFolder(folderWithSeparator(filesFolder + QStringLiteral("Stamp")));
    photos.setDraftFolder(folderWithSeparator(filesFolder + QStringLiteral("Draft")));

    // Each section from its first element, in the table's order; the repeats are counted, to be named.
    std::array<int, std::size(kSections)> found{};
    const std::array<XmlNode, std::size(kSections)> elements = sectionElements(root, &found);
    for (size_t i = 0; i < std::size(kSections); ++i) {
        if (found[i] > 1)
            m_repeatedSections.append({QLatin1String(kSections[i].name), found[i]});
    }

    AlbumLoader loader(albumDatabase(album.database()), g.KensaKind);
    loader.setMasterFolderLoader(m_masterLoader);
    for (size_t i = 0; i < std::size(kSections); ++i) {
        const XmlNode& element = elements[i];
        if (element.isNull() && !kSections[i].fromDatabase)
            continue;
        switch (kSections[i].section) {
        case Section::AlbumPropertyList:
            mergeAlbumProperties(album, element);
            break;
        case Section::FolderList:
            loader.loadFolderTree(element, *album.folderList(), beginProgress());
            break;
        case Section::PhotoList:
            loader.loadPhotos(photos, album.folderList().get(), beginProgress());
            break;
        case Section::DraftList:
            loader.loadDrafts(*photos.draftList());
            break;
        case Section::ReportStyle:
            readReportStyle(album, element);
            break;
        case Section::SetFolder:
            readSetFolder(album, element);
            break;
        case Section::ExportXML: {
            ExportXML& options = *album.exportXML();
            for (const auto& [attribute, value] : element.attributes()) {
                if (attribute == QLatin1String("DataCheckEnabled"))
                    options.setDataCheckEnabled(isTrueText(value));
                else if (attribute == QLatin1String("StyleSheetEnabled"))
                    options.setStyleSheetEnabled(isTrueText(value));
            }
            break;
        }
        case Section::Index:
            album.setIndexData(element);
            break;
        case Section::PrintLabelData:
            album.setPrintLabelData(element);
            break;
        }
    }
    m_damagedRows = loader.damagedRows();
    return true;
}

void AlbumPersisterQma::mergeAlbumProperties(Album& album, const XmlNode& element)
{
    PropertyList& list = *album.GetPropertyList();
    // The attributes by key (the first of a key, as PropertyList::Item finds it), so that each entry is found at once.
    QHash<QString, PropertyPtr> byKey;
    for (const PropertyPtr& p : list) {
        if (!byKey.contains(p->key()))
            byKey.insert(p->key(), p);
    }
    const QString listName = QStringLiteral("AlbumPropertyList");
    if (list.count() > kMostSettingsEntries)
        throw ListTooLong{listName};
    QString printedAlbumFlag; // the old "写真整理フラグ(工事写真帳)"
    QSet<QString> met; // the keys of the file's entries taken: the first entry of each key, as every list is read
    forEachEntry(element, [&](const ListEntry& child) {
        // Each text taken as the writers write it (XmlSafeText: a DEL of a received file left out), so that what is
        // taken is what its save writes and the next open takes again.
        const QString key = XmlSafeText(child.value(QStringLiteral("Key")));
        if (met.contains(key))
            return true;
        met.insert(key);
        PropertyPtr p = byKey.value(key);
        bool added = false;
        if (!p) {
            if (key == QStringLiteral("写真整理フラグ(工事写真帳)")) {
                printedAlbumFlag = child.value(QStringLiteral("Value"));
                return true;
            }
            if (key == QStringLiteral("写真整理フラグ(原本)")) {
                const QString original = child.value(QStringLiteral("Value"));
                QString arrangement = QStringLiteral("工事写真帳として提出");
                QString delivery = QStringLiteral("しない");
                if (printedAlbumFlag == QStringLiteral("する")) {
                    delivery = QStringLiteral("する");
                } else if (original == QStringLiteral("する")) {
                    arrangement = QStringLiteral("原本としてのみ提出");
                    delivery = QStringLiteral("する");
                }
                if (const PropertyPtr a = byKey.value(QStringLiteral("写真整理フラグ")))
                    a->setValue(arrangement);
                if (const PropertyPtr d = byKey.value(QStringLiteral("電子納品対象")))
                    d->setValue(delivery);
                return true;
            }
            // One attribute more than the list may hold is refused before it is made.
            if (list.count() >= kMostSettingsEntries)
                throw ListTooLong{listName};
            p = std::make_shared<Property>();
            p->setKey(key);
            p->setValue(QLatin1String("")); // as its save writes it when the entry gives no value
            added = true;
        }
        for (const auto& [name, text] : child.attributes) {
            const QString value = XmlSafeText(text);
            if (name == QLatin1String("Value"))
                p->setValue(value);
            else if (name == QLatin1String("Caption"))
                p->setCaption(value);
            else if (name == QLatin1String("Description"))
                p->setDescription(value);
            else if (name == QLatin1String("PropertyType"))
                p->setPropertyType(value);
            else if (name == QLatin1String("SelectItems"))
                p->setSelectItems(value);
            else if (name == QLatin1String("DataType"))
                p->setDataType(value);
            else if (name == QLatin1String("Sample"))
                p->setSample(value);
            else if (name == QLatin1String("Length"))
                p->setLength(int16Of(value, QStringLiteral("AlbumPropertyList/Length")));
            else if (name == QLatin1String("AllowCustomize"))
                p->setAllowCustomize(isTrueText(value));
            else if (name == QLatin1String("Essential"))
                p->setEssential(isTrueText(value));
            else if (name == QLatin1String("ExportXML"))
                p->setExportXML(isTrueText(value));
            else if (name == QLatin1String("Locked"))
                p->setLocked(isTrueText(value));
            else if (name == QLatin1String("Visible"))
                p->setVisible(isTrueText(value));
            else if (name == QLatin1String("MultiValue"))
                p->setMultiValue(isTrueText(value));
        }
        if (!added)
            return true;
        PropertyPtr previous;
        if (p->MultiValue()) {
            try {
                previous = list.SearchMulti(p);
            } catch (const AppError&) {
                previous.reset(); // a key without a copy number: kept at the end
            }
        }
        if (previous)
            list.AddAfter(previous, p);
        else
            list.Add(p);
        byKey.insert(key, p); // no attribute of the key was there
        return true;
    });
}

void AlbumPersisterQma::readSetFolder(Album& album, const XmlNode& element)
{
    SetFolder& settings = *album.setFolder();
    settings.setSetFolderMoveEnabled(isTrueText(element.attribute(QStringLiteral("SetFolderMoveEnabled"))));

    struct Entry {
        QString key;
        QString caption;
        QString value;
    };
    // The first entry of each key (a level binds one attribute, and an attribute one level), at most
    // kMostSettingsEntries of them: what the writer writes back is what this reader takes again.
    const QString listName = QStringLiteral("SetFolder");
    QList<Entry> entries;
    bool hasTitle = false;
    for (const ListEntry& c : keyedEntries(element, listName)) {
        entries.append({c.value(QStringLiteral("Key")), c.value(QStringLiteral("Caption")),
                        c.value(QStringLiteral("Value"))});
        hasTitle = hasTitle || entries.last().key == QStringLiteral("写真タイトル");
    }
    if (!entries.isEmpty() && !hasTitle) {
        // Files of earlier versions had no title level: it follows "細別".
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).key == QStringLiteral("細別")) {
                if (entries.size() >= kMostSettingsEntries)
                    throw ListTooLong{listName};
                entries.insert(i + 1,
                               {QStringLiteral("写真タイトル"), QStringLiteral("写真タイトル"), QStringLiteral("0")});
                break;
            }
        }
    }

    PropertyList& levels = *settings.PhotoPropertyList();
    auto add = [&levels](const QString& key, const QString& caption, const QString& value) {
        PropertyPtr p = levels.Add();
        p->setKey(key);
        p->setCaption(caption);
        p->setValue(value);
    };
    if (!album.isGeneralAlbum()) {
        for (const Entry& e : entries)
            add(e.key, e.caption, e.value);
        return;
    }
    QHash<QString, QString> stored; // the value of the first entry of each key
    for (const Entry& e : entries) {
        if (!stored.contains(e.key))
            stored.insert(e.key, e.value);
    }
    for (const PropertyPtr& a : *album.photoList()->PhotoPropertyList()) {
        const QString& k = a->key();
        if (!a->Visible() || k == QStringLiteral("印刷対象") || k == kPhotoFileNameKey
            || k == QStringLiteral("写真タイトル"))
            continue;
        if (levels.count() >= kMostSettingsEntries)
            throw ListTooLong{listName};
        add(k, a->Caption(), stored.value(k, QStringLiteral("0")));
    }
}

void AlbumPersisterQma::readReportStyle(Album& album, const XmlNode& element)
{
    ReportStyle& r = *album.reportStyle();
    const QHash<QString, QString*> texts = {
        {QStringLiteral("FormatName"), &r.FormatName},       {QStringLiteral("PhotoFontName"), &r.PhotoFontName},
        {QStringLiteral("PageNFontName"), &r.PageNFontName}, {QStringLiteral("PageNPrefixStr"), &r.PageNPrefixStr},
        {QStringLiteral("PageNPosition"), &r.PageNPosition},
    };
    const QHash<QString, qint16*> integers = {
        {QStringLiteral("PhotoCountHorizontal"), &r.PhotoCountHorizontal},
        {QStringLiteral("PhotoCountVertical"), &r.PhotoCountVertical},
        {QStringLiteral("PageNumberStart"), &r.PageNumberStart},
        {QStringLiteral("PhotoFontSize"), &r.PhotoFontSize},
        {QStringLiteral("PageNFontSize"), &r.PageNFontSize},
        {QStringLiteral("StartPage"), &r.StartPage},
        {QStringLiteral("EndPage"), &r.EndPage},
        {QStringLiteral("PrintJobPage"), &r.PrintJobPage},
    };
    const QHash<QString, float*> singles = {
        {QStringLiteral("SeparatorTwips"), &r.SeparatorTwips},
        {QStringLiteral("MarginTwipsTop"), &r.MarginTwipsTop},
        {QStringLiteral("MarginTwipsLeft"), &r.MarginTwipsLeft},
        {QStringLiteral("MarginTwipsBottom"), &r.MarginTwipsBottom},
        {QStringLiteral("MarginTwipsRight"), &r.MarginTwipsRight},
        {QStringLiteral("PreviewQuality"), &r.PreviewQuality},
        {QStringLiteral("PageNPosition1"), &r.PageNPosition1},
    };
    // Flags that are set exactly by the text "True".
    const QHash<QString, bool*> exactFlags = {
        {QStringLiteral("PageNumberEnabled"), &r.PageNumberEnabled},
        {QStringLiteral("DraftEnabled"), &r.DraftEnabled},
        {QStringLiteral("DraftLarge"), &r.DraftLarge},
        {QStringLiteral("BoardEnabled"), &r.BoardEnabled},
        {QStringLiteral("DigeastEnabled"), &r.DigeastEnabled},
        {QStringLiteral("PhotoPropertyListEnabled"), &r.PhotoPropertyListEnabled},
        {QStringLiteral("NextPageFolder"), &r.NextPageFolder},
        {QStringLiteral("NextPageNumberFolder"), &r.NextPageNumberFolder},
        {QStringLiteral("DaihyoEnabled"), &r.DaihyoEnabled},
        {QStringLiteral("FilterPrint"), &r.FilterPrint},
    };
    // Flags read by the general conversion ("True", "False" or a number); anything else fails the open.
    const QHash<QString, bool*> convertedFlags = {
        {QStringLiteral("PhotoPropertyNameEnabled"), &r.PhotoPropertyNameEnabled},
        {QStringLiteral("PhotoFontBold"), &r.PhotoFontBold},
        {QStringLiteral("PhotoFontItalic"), &r.PhotoFontItalic},
        {QStringLiteral("PageNFontBold"), &r.PageNFontBold},
        {QStringLiteral("PageNFontItalic"), &r.PageNFontItalic},
        {QStringLiteral("PrintQuality"), &r.PrintQuality},
        {QStringLiteral("PrintOnePageSpool"), &r.PrintOnePageSpool},
    };
    QStringList outOfRange; // numbers the layout cannot hold keep their defaults
    for (const auto& [name, value] : element.attributes()) {
        if (QString* t = texts.value(name))
            *t = value;
        else if (qint16* i = integers.value(name))
            checkLayoutNumber(ConvertInt16(value, *i), name, value, outOfRange);
        else if (float* s = singles.value(name))
            checkLayoutNumber(ConvertLayoutNumber(value, *s), name, value, outOfRange);
        else if (bool* b = exactFlags.value(name))
            *b = isTrueText(value);
        else if (bool* c = convertedFlags.value(name))
            *c = booleanOf(value, QStringLiteral("ReportStyle/") + name);
    }

    for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
        if (r.PrintStyleName[i] == r.FormatName) {
            r.PrintStyleMarginTop[i] = WholeTwips(r.MarginTwipsTop);
            r.PrintStyleMarginLeft[i] = WholeTwips(r.MarginTwipsLeft);
            r.PrintStyleMarginBottom[i] = WholeTwips(r.MarginTwipsBottom);
            r.PrintStyleMarginRight[i] = WholeTwips(r.MarginTwipsRight);
            break;
        }
    }

    // A selection of printed attributes: entries with values, or (older files) the keys of the printed ones.
    // The first entry of each key, at most kMostSettingsEntries of them (as the sorting levels are taken).
    auto readSelection = [&album](const XmlNode& list, PropertyList& target, const QString& listName) {
        const QList<ListEntry> children = keyedEntries(list, listName);
        if (children.isEmpty())
            return;
        auto add = [&target](const QString& key, const QString& caption, const QString& value) {
            PropertyPtr p = target.Add();
            p->setKey(key);
            p->setCaption(caption);
            p->setValue(value);
        };
        if (children.first().has(QStringLiteral("Value"))) {
            for (const ListEntry& c : children)
                add(c.value(QStringLiteral("Key")), c.value(QStringLiteral("Caption")),
                    c.value(QStringLiteral("Value")));
            return;
        }
        QSet<QString> listed;
        for (const ListEntry& c : children)
            listed.insert(c.value(QStringLiteral("Key")));
        for (const PropertyPtr& a : *album.photoList()->PhotoPropertyList()) {
            const QString& caption = a->Caption();
            if (!a->Visible() || caption == QStringLiteral("印刷") || caption == QStringLiteral("電子納品")
                || caption == QStringLiteral("写真ファイル名"))
                continue;
            if (target.count() >= kMostSettingsEntries)
                throw ListTooLong{listName};
            add(a->key(), caption, listed.contains(a->key()) ? QStringLiteral("1") : QStringLiteral("0"));
        }
    };
    auto readMargins = [&outOfRange](const XmlNode& e, float& top, float& left, float& bottom, float& right) {
        const QList<QPair<QString, float*>> margins = {{QStringLiteral("MarginTwipsTop"), &top},
                                                       {QStringLiteral("MarginTwipsLeft"), &left},
                                                       {QStringLiteral("MarginTwipsBottom"), &bottom},
                                                       {QStringLiteral("MarginTwipsRight"), &right}};
        for (const auto& [name, field] : margins) {
            if (e.hasAttribute(name)) {
                const QString value = e.attribute(name);
                checkLayoutNumber(ConvertLayoutNumber(value, *field), e.name() + QLatin1Char('/') + name, value,
                                  outOfRange);
            }
        }
    };
    // Each of the layout's parts from the first element of its name, as the sections are (AlbumSettingsPruning keeps
    // a repeat bare): a repeat is named with them, and the rewrite leaves one.
    const auto firstOf = [this](const XmlNode& parent, const QString& name, const QString& path) {
        const QList<XmlNode> all = parent.childElements(name);
        if (all.size() > 1)
            m_repeatedSections.append({path, int(all.size())});
        return all.isEmpty() ? XmlNode() : all.first();
    };
    const QString selection = QStringLiteral("PhotoPropertyList");
    if (const XmlNode list = firstOf(element, selection, QStringLiteral("ReportStyle/PhotoPropertyList")))
        readSelection(list, *r.PhotoPropertyList(), QStringLiteral("ReportStyle/PhotoPropertyList"));
    if (const XmlNode info =
            firstOf(element, QStringLiteral("ReportStyleAlbumInfo"), QStringLiteral("ReportStyle/ReportStyleAlbumInfo")))
        readMargins(info, r.AMarginTwipsTop, r.AMarginTwipsLeft, r.AMarginTwipsBottom, r.AMarginTwipsRight);
    if (const XmlNode info =
            firstOf(element, QStringLiteral("ReportStylePhotoInfo"), QStringLiteral("ReportStyle/ReportStylePhotoInfo"))) {
        readMargins(info, r.PMarginTwipsTop, r.PMarginTwipsLeft, r.PMarginTwipsBottom, r.PMarginTwipsRight);
        const QString path = QStringLiteral("ReportStyle/ReportStylePhotoInfo/PhotoPropertyList");
        if (const XmlNode list = firstOf(info, selection, path))
            readSelection(list, *r.PPhotoPropertyList(), path);
    }
    if (!outOfRange.isEmpty())
        ReportStyle::WarnDefaultsUsed(NativePath(m_path), outOfRange);
}

// ---- Loaders ---------------------------------------------------------------------------------------------------

void AlbumPersisterQma::openFolderList(const XmlNode& node, FolderList& root)
{
    Q_UNUSED(node);
    const bool ownProgress = !m_path.isEmpty() && !m_progress;
    ProgressState* progress = m_progress ? m_progress : (ownProgress ? beginProgress() : nullptr);
    struct End {
        AlbumPersisterQma* p;
        ~End()
        {
            if (p)
                p->endProgress();
        }
    } end{ownProgress ? this : nullptr};
    const DbHandle db = m_database.lock();
    AlbumLoader loader(albumDatabase(db), Glob().KensaKind);
    loader.loadFolderRows(root, progress);
}

void AlbumPersisterQma::openDraftList(const XmlNode& node, DraftList& drafts)
{
    Q_UNUSED(node);
    const DbHandle db = m_database.lock();
    AlbumLoader(albumDatabase(db), Glob().KensaKind).loadDrafts(drafts);
}

bool AlbumPersisterQma::CheckFolderKey(const FolderList& parent, const QString& name)
{
    return AlbumLoader::CheckFolderKey(parent, name);
}

bool AlbumPersisterQma::CheckFolderKeyHenkan(const FolderList& parent, QString& name)
{
    return AlbumLoader::CheckFolderKeyHenkan(parent, name);
}

// ---- Progress --------------------------------------------------------------------------------------------------

ProgressState* AlbumPersisterQma::beginProgress()
{
    if (m_progress)
        return m_progress;
    if (m_externalProgress) {
        m_progress = m_externalProgress;
    } else if (m_progressSink) {
        m_progress = &m_progressSink->begin();
        m_sinkBegun = true;
    } else {
        m_plainState = std::make_unique<ProgressState>();
        m_progress = m_plainState.get();
    }
    m_progress->setMaximum(100);
    m_progress->setValue(0);
    return m_progress;
}

void AlbumPersisterQma::endProgress()
{
    if (!m_progress)
        return;
    m_progress = nullptr;
    if (m_sinkBegun) {
        m_sinkBegun = false;
        m_progressSink->end();
    }
    m_plainState.reset();
}
