/*
 * Builds an album's index XML or transmittal XML from a template and the album's index data, then
 * saves it with its DTD in the delivery folder. Each public Make* function calls write() with a
 * Kind, which chooses the layout, folder and file name. IndexBuild then walks the template's
 * top-level elements and fills each one from IndexData before the document is written. IndexData
 * reads the data as flat items named by a komoku attribute, plus s-category groups; the last group
 * holds the boundary coordinates. Any build failure is thrown as WriterStopped and caught only in
 * write(), which turns every failure into false with a one-line reason in m_failure.
 */
#include "delivery/IndexXmlWriters.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryWriterSupport.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/TransmittalXml.h"

#include <QDir>
#include <QFileInfo>

using namespace delivery;

namespace {

// Why a writer stopped; the writer's answer is false and its failure line names the reason.
struct WriterStopped {
    // The text that follows the file and the writer's name in the failure line.
    QString reason;
};

// The attribute that names an item in the index data; kItemValue is the attribute that holds its
// value.
const QString kItemName = QStringLiteral("komoku");
const QString kItemValue = QStringLiteral("Value");
const QString kGroupName = QStringLiteral("name");
// The element name of a data group; kGroupName is the attribute that holds the group's name.
const QString kGroup = QStringLiteral("s-category");

// Template element names; the builder matches them against the template and also writes them as
// element names.
const QString kBase = QStringLiteral("基礎情報");
const QString kDiskNumber = QStringLiteral("メディア番号");
const QString kDiskCount = QStringLiteral("メディア総枚数");
const QString kWorksSection = QStringLiteral("工事件名等");
const QString kDesignSection = QStringLiteral("業務件名等");
const QString kWorkTypes = QStringLiteral("工種-工法型式");
const QString kWorkType = QStringLiteral("工種");
const QString kMethod = QStringLiteral("工法型式");
const QString kAddresses = QStringLiteral("住所情報");
const QString kAddressCode = QStringLiteral("住所コード");
const QString kAddress = QStringLiteral("住所");
// In designAddresses, this item ends the address scan and is not written.
const QString kScanEnd = QStringLiteral("履行期間-着手");
const QString kPlace = QStringLiteral("場所情報");
const QString kRoutes = QStringLiteral("水系-路線情報");
const QString kStations = QStringLiteral("測点情報");
const QString kPosts = QStringLiteral("距離標情報");
const QString kBoundary = QStringLiteral("境界座標情報");
const QString kReserve = QStringLiteral("予備");
const QString kMakerTag = QStringLiteral("ソフトメーカ用TAG");
const QString kSoftware = QStringLiteral("ソフトウェア情報");
const QString kFacilities = QStringLiteral("施設情報");
const QString kSendData = QStringLiteral("送付管理表データ");
const QString kWorkKind = QStringLiteral("工事種別");

// An element of two kinds of item: the opening item opens a new element, the member item joins the one opened last.
struct PairedItems {
    QString element;
    QString opener;
    QString member;
};
// For example, the items 工種, 工法型式, 工種 give two 工種-工法型式 elements: the first holds both items, the
// second only the second 工種.
const PairedItems kWorkTypePairs{kWorkTypes, kWorkType, kMethod};
const PairedItems kAddressPairs{kAddresses, kAddressCode, kAddress};

// The index layouts the document builder knows.
enum class Layout { Type0A, Type0B, Type0D, Other };

// What one item of a station or distance-post run does to its element.
enum class RunStep { Opens, Adds, Closes };
struct RunItem {
    QString item;
    QString element; // 測点情報 or 距離標情報
    RunStep step;
};
// route() looks items up by name in this table. A missing-opener message names entry 0 or entry 4,
// so those two must stay the opening items.
const RunItem kRunItems[] = {
    {QStringLiteral("起点側測点-n"), kStations, RunStep::Opens},
    {QStringLiteral("起点側測点-m"), kStations, RunStep::Adds},
    {QStringLiteral("終点側測点-n"), kStations, RunStep::Adds},
    {QStringLiteral("終点側測点-m"), kStations, RunStep::Closes},
    {QStringLiteral("起点側距離標-n"), kPosts, RunStep::Opens},
    {QStringLiteral("起点側距離標-m"), kPosts, RunStep::Adds},
    {QStringLiteral("終点側距離標-n"), kPosts, RunStep::Adds},
    {QStringLiteral("終点側距離標-m"), kPosts, RunStep::Closes},
};

// The message for an `item` that came before any `opener`.
QString orderText(const QString& item, const QString& opener)
{
    return QStringLiteral("「") + item + QStringLiteral("」の前に「") + opener + QStringLiteral("」がありません。");
}

// The album's index data as the writers read it.
class IndexData {
public:
    // The groups are collected once here. Null data leaves no groups, so repeatedGroups and
    // boundaryValue then give empty answers.
    explicit IndexData(const XmlNode& data) : m_data(data)
    {
        if (m_data)
            m_groups = m_data.childElements(kGroup);
    }

    const XmlNode& node() const { return m_data; }
    // The value of the first direct item named `item`; "" when there is none.
    QString value(const QString& item) const { return GetChildAttribute(m_data, kItemName, kItemValue, item); }
    // The same among the items of the transmittal sheet.
    QString transmittalValue(const QString& item) const
    {
        return GetChildAttributeJS(m_data, kItemName, kItemValue, item);
    }
    // Every direct item named `item`, in data order.
    QList<XmlNode> items(const QString& item) const
    {
        QList<XmlNode> out;
        if (!m_data)
            return out;
        // Only direct child elements are tested, in document order.
        for (const XmlNode& child : m_data.childElements())
            if (child.attribute(kItemName) == item)
                out << child;
        return out;
    }
    // The groups named `name`, the last group excepted.
    QList<XmlNode> repeatedGroups(const QString& name) const
    {
        QList<XmlNode> out;
        // The bound i + 1 < size skips the last group: with 3 groups only indices 0 and 1 are
        // tested, and with 0 or 1 group none are.
        for (qsizetype i = 0; i + 1 < m_groups.size(); ++i)
            if (m_groups[i].attribute(kGroupName) == name)
                out << m_groups[i];
        return out;
    }
    // The value of the first item named `item` of the last group (the boundary coordinates).
    QString boundaryValue(const QString& item) const
    {
        // "" when there is no group at all.
        return m_groups.isEmpty() ? QString() : GetChildAttribute(m_groups.last(), kItemName, kItemValue, item);
    }

private:
    XmlNode m_data;
    QList<XmlNode> m_groups;
};

// One index or transmittal document being built.
class IndexBuild {
public:
    // Keeps references to job and options, so both must outlive the build.
    IndexBuild(Layout layout, const DeliveryIndexJob& job, const DeliveryWriterOptions& options)
        : m_layout(layout), m_job(job), m_options(options), m_data(job.indexData)
    {
    }

    // The index document: the root, then the template's top-level elements in order.
    XmlDocument buildIndex(const QString& root, const QString& version, const QString& targetDtd);
    // The transmittal document; 工事種別 is its own element only with `workKind`.
    XmlDocument buildTransmittal(const QString& root, const QString& version, bool workKind);

private:
    void append(const XmlNode& parent, const QString& name, const QString& text)
    {
        // A failed append stops the whole build through WriterStopped and is reported by write().
        if (!AppendNode(m_doc, parent, name, text))
            throw WriterStopped{QStringLiteral("要素「") + name + QStringLiteral("」を追加できません。")};
    }
    XmlNode appendGroup(const XmlNode& parent, const QString& name)
    {
        XmlNode element;
        // The group is created with kEmptyElementText, and the new node comes back through
        // `element`.
        if (!AppendNode2(m_doc, parent, element, name, kEmptyElementText))
            throw WriterStopped{QStringLiteral("要素「") + name + QStringLiteral("」を追加できません。")};
        return element;
    }
    void start(const QString& root, const QString& version);
    // 基礎情報 element by element (all layouts but a whole copy of MakeIndexXml).
    void baseInformation(const XmlNode& templ);
    // 基礎情報 as MakeIndexXml copies it: the template's element with the disk number and count set.
    void baseCopy(const XmlNode& templ);
    void worksSection(const XmlNode& templ);
    // One item of a paired run: the opening item opens a new element in `section` and is written into it, the
    // member item goes into the element opened last (`open`); other items are passed over.
    void takePaired(const XmlNode& section, const PairedItems& pairs, const XmlNode& item, XmlNode& open);
    // The groups of the pair's element name (the last group excepted), item by item.
    void pairedGroups(const XmlNode& section, const PairedItems& pairs);
    // The design layout's addresses: the index data's children in order up to 履行期間-着手, address groups item
    // by item.
    void designAddresses(const XmlNode& section);
    void place(const XmlNode& templ);
    void route(const XmlNode& place, const XmlNode& group);
    void reserves();
    // An element X with one element Y per direct item named Y, for every child Y of the template's X.
    void itemsPerName(const XmlNode& templ);
    // An element X with exactly one element Y (the item's value, "" when none) for every child Y.
    void oneEachFromValue(const XmlNode& templ);

    Layout m_layout;
    const DeliveryIndexJob& m_job;
    const DeliveryWriterOptions& m_options;
    IndexData m_data;
    // Replaced by start() at the beginning of each build.
    XmlDocument m_doc;
    XmlNode m_root;
};

void IndexBuild::start(const QString& root, const QString& version)
{
    // A new document is made for each build, and its root carries the DTD_version attribute.
    m_doc = XmlDocument::create();
    m_root = m_doc.setDocumentElement(m_doc.createElement(root));
    m_root.setAttribute(QStringLiteral("DTD_version"), version);
}

XmlDocument IndexBuild::buildIndex(const QString& root, const QString& version, const QString& targetDtd)
{
    start(root, version);
    // Whole-copy mode is used only for Layout::Other with a DTD other than IND_MD01.DTD or
    // IND_MC01.DTD; those two DTDs still get 基礎情報 element by element.
    const bool copyBase = m_layout == Layout::Other && targetDtd != QLatin1String("IND_MD01.DTD")
        && targetDtd != QLatin1String("IND_MC01.DTD");
    // Layout 0A names its section 業務件名等, the others 工事件名等. A section whose name does not match
    // falls through to itemsPerName.
    const QString section = m_layout == Layout::Type0A ? kDesignSection : kWorksSection;
    // Output follows the template's top-level order. 基礎情報 and 予備 are handled the same way in every
    // layout; the rest depends on whether the layout is Other or one of the fixed layouts.
    for (const XmlNode& x : m_job.indexTemplate.childElements()) {
        const QString name = x.name();
        if (name == kBase) {
            if (copyBase)
                baseCopy(x);
            else
                baseInformation(x);
        } else if (name == kReserve) {
            reserves();
        } else if (m_layout == Layout::Other) {
            if (name == kSoftware) {
                // In Layout::Other, ソフトウェア情報 adds the maker tags through AddSoftNode, so the
                // template's own ソフトメーカ用TAG element is passed over.
                if (!AddSoftNode(m_doc, m_root, m_options.emptySoftwareTags))
                    throw WriterStopped{QStringLiteral("ソフトメーカ用TAGを追加できません。")};
            } else if (name == kMakerTag) {
                // written by the software element above
            } else if (name == kFacilities) {
                itemsPerName(x);
            } else {
                oneEachFromValue(x);
            }
        } else if (name == section) {
            worksSection(x);
        } else if (name == kPlace) {
            place(x);
        } else if (name == kMakerTag) {
            if (!AddSoftNodeIni(m_doc, m_root, m_options.emptySoftwareTags))
                throw WriterStopped{QStringLiteral("ソフトメーカ用TAGを追加できません。")};
        } else {
            itemsPerName(x);
        }
    }
    return m_doc;
}

void IndexBuild::baseInformation(const XmlNode& templ)
{
    static const QStringList kOtherOriginal = {QStringLiteral("その他オリジナルフォルダ情報")};
    static const QStringList kLedger = {QStringLiteral("その他オリジナルファイルフォルダ情報"),
                                        QStringLiteral("台帳オリジナルファイルフォルダ情報"),
                                        QStringLiteral("台帳オリジナルフォルダ情報")};
    const XmlNode base = appendGroup(m_root, kBase);
    for (const XmlNode& y : templ.childElements()) {
        const QString name = y.name();
        // The number is the job's disk and the count is the state's CurrentDiskNo(). Elements
        // whose name contains フォルダ名 are left out in every layout.
        if (name == kDiskNumber)
            append(base, name, QString::number(m_job.disk));
        else if (name == kDiskCount)
            append(base, name, QString::number(m_job.state.CurrentDiskNo()));
        else if (name.contains(QStringLiteral("フォルダ名")))
            continue;
        else if ((m_layout == Layout::Type0B || m_layout == Layout::Type0D) && kOtherOriginal.contains(name))
            continue;
        else if (m_layout == Layout::Type0D && kLedger.contains(name))
            continue;
        else
            append(base, name, y.text());
    }
}

void IndexBuild::baseCopy(const XmlNode& templ)
{
    // The template's element is appended as it stands; both the number and the count must be
    // present in it, or the build stops.
    const XmlNode copy = m_root.appendChild(templ);
    XmlNode number = copy.firstChildElement(kDiskNumber);
    XmlNode count = copy.firstChildElement(kDiskCount);
    // When the number is missing the message names the number, even if the count is missing too;
    // otherwise it names the count.
    if (!number || !count)
        throw WriterStopped{QStringLiteral("基礎情報に「") + (number ? kDiskCount : kDiskNumber)
                            + QStringLiteral("」がありません。")};
    number.setText(QString::number(m_job.disk));
    count.setText(QString::number(m_job.state.CurrentDiskNo()));
}

void IndexBuild::worksSection(const XmlNode& templ)
{
    const XmlNode section = appendGroup(m_root, templ.name());
    for (const XmlNode& y : templ.childElements()) {
        const QString name = y.name();
        // 工種-工法型式 pairs are built in every layout except 0A; in 0A the element falls through to a
        // plain item value.
        if (name == kWorkTypes && m_layout != Layout::Type0A)
            pairedGroups(section, kWorkTypePairs);
        else if (name == kAddresses && m_layout == Layout::Type0A)
            designAddresses(section);
        else if (name == kAddresses)
            pairedGroups(section, kAddressPairs);
        else
            append(section, name, m_data.value(name));
    }
}

void IndexBuild::takePaired(const XmlNode& section, const PairedItems& pairs, const XmlNode& item, XmlNode& open)
{
    const QString name = item.attribute(kItemName);
    // Every opener starts a new pair element. A member that comes before any opener stops the
    // build.
    if (name == pairs.opener)
        open = appendGroup(section, pairs.element);
    else if (name != pairs.member)
        return;
    else if (!open)
        throw WriterStopped{orderText(pairs.member, pairs.opener)};
    // The opener and the member are both written into the open element under their item name.
    append(open, name, item.attribute(kItemValue));
}

void IndexBuild::pairedGroups(const XmlNode& section, const PairedItems& pairs)
{
    // open is kept across groups, so a member in a later group still joins the element opened in
    // an earlier group.
    XmlNode open;
    for (const XmlNode& group : m_data.repeatedGroups(pairs.element))
        for (const XmlNode& item : group.childElements())
            takePaired(section, pairs, item, open);
}

void IndexBuild::designAddresses(const XmlNode& section)
{
    // Without index data no addresses are written.
    if (!m_data.node())
        return;
    XmlNode open;
    for (const XmlNode& child : m_data.node().childElements()) {
        // The group test runs before the 履行期間-着手 test. An address group is walked item by item;
        // any other child is read as an item itself.
        if (child.attribute(kGroupName) == kAddresses) {
            for (const XmlNode& item : child.childElements())
                takePaired(section, kAddressPairs, item, open);
            continue;
        }
        if (child.attribute(kItemName) == kScanEnd)
            return;
        takePaired(section, kAddressPairs, child, open);
    }
}

void IndexBuild::place(const XmlNode& templ)
{
    const XmlNode place = appendGroup(m_root, kPlace);
    for (const XmlNode& y : templ.childElements()) {
        const QString name = y.name();
        // One 水系-路線情報 element per routes group, the last group excepted.
        if (name == kRoutes) {
            for (const XmlNode& group : m_data.repeatedGroups(kRoutes))
                route(place, group);
        } else if (name == kBoundary) {
            const XmlNode boundary = appendGroup(place, kBoundary);
            for (const XmlNode& z : y.childElements())
                append(boundary, z.name(), m_data.boundaryValue(z.name()));
        } else {
            append(place, name, m_data.value(name));
        }
    }
}

void IndexBuild::route(const XmlNode& place, const XmlNode& group)
{
    const XmlNode route = appendGroup(place, kRoutes);
    XmlNode stations;
    XmlNode posts;
    for (const XmlNode& item : group.childElements()) {
        const QString name = item.attribute(kItemName);
        const QString value = item.attribute(kItemValue);
        const RunItem* run = nullptr;
        // Each name in the table is unique, so at most one entry matches.
        for (const RunItem& r : kRunItems)
            if (r.item == name)
                run = &r;
        if (!run) {
            append(route, name, value);
            continue;
        }
        // A reference to stations or posts, so assigning to open updates the run it belongs to.
        XmlNode& open = run->element == kStations ? stations : posts;
        if (run->step == RunStep::Opens)
            open = appendGroup(route, run->element);
        else if (!open)
            throw WriterStopped{orderText(name, run->element == kStations ? kRunItems[0].item : kRunItems[4].item)};
        append(open, name, value);
        // After the closing item the run is over, so a later member needs a new opener. An opener
        // that comes before the close simply starts a new element.
        if (run->step == RunStep::Closes)
            open = XmlNode();
    }
}

void IndexBuild::reserves()
{
    // One 予備 element directly under the root per 予備 item; none when the data has none.
    for (const XmlNode& item : m_data.items(kReserve))
        append(m_root, kReserve, item.attribute(kItemValue));
}

void IndexBuild::itemsPerName(const XmlNode& templ)
{
    const XmlNode element = appendGroup(m_root, templ.name());
    // Output is grouped by template child, then in data order. A template child with no matching
    // item writes nothing.
    for (const XmlNode& y : templ.childElements())
        for (const XmlNode& item : m_data.items(y.name()))
            append(element, y.name(), item.attribute(kItemValue));
}

void IndexBuild::oneEachFromValue(const XmlNode& templ)
{
    const XmlNode element = appendGroup(m_root, templ.name());
    // Unlike itemsPerName, this writes exactly one child per template child, with "" when the item
    // is missing.
    for (const XmlNode& y : templ.childElements())
        append(element, y.name(), m_data.value(y.name()));
}

XmlDocument IndexBuild::buildTransmittal(const QString& root, const QString& version, bool workKind)
{
    start(root, version);
    for (const XmlNode& x : m_job.indexTemplate.childElements()) {
        const QString name = x.name();
        // Without workKind, 工事種別 falls through to itemsPerName like any other element.
        if (name == kWorkKind && workKind) {
            if (!AddSoftNodeJS_C(m_doc, m_root, kWorkKind, m_data.transmittalValue(kWorkKind)))
                throw WriterStopped{QStringLiteral("要素「") + kWorkKind + QStringLiteral("」を追加できません。")};
        } else if (name == kSendData) {
            const XmlNode data = appendGroup(m_root, kSendData);
            for (const XmlNode& y : x.childElements())
                append(data, y.name(), m_data.transmittalValue(y.name()));
        } else if (name == kMakerTag) {
            if (!AddSoftNodeIni(m_doc, m_root, m_options.emptySoftwareTags))
                throw WriterStopped{QStringLiteral("ソフトメーカ用TAGを追加できません。")};
        } else {
            itemsPerName(x);
        }
    }
    return m_doc;
}

QString nativeFile(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

} // namespace

// The options are kept by value and shared by every build.
IndexXmlWriters::IndexXmlWriters(DeliveryWriterOptions options) : m_options(options) {}

bool IndexXmlWriters::write(Kind kind, const QString& writer, const DeliveryIndexJob& job)
{
    // Cleared so that a success leaves no earlier reason behind.
    m_failure.clear();
    const bool transmittal = kind == Kind::Send0A || kind == Kind::Send;
    // Transmittals and the Other index go in the delivery base folder; the other indexes go in the
    // disk's genre folder.
    const bool atTop = transmittal || kind == Kind::IndexOther;
    const QString folder = atTop ? job.state.DeliveryBaseFolder() : job.state.GenreFolder(job.disk, QString());
    const QString fileName = transmittal ? job.transmittal.XMLName : job.settings.XMLName;
    const QString file = nativeFile(folder, fileName);
    try {
        // The document is built in full before this function makes the folder or writes any file.
        if (!job.indexTemplate)
            throw WriterStopped{QStringLiteral("出力設定ファイルに様式がありません。")};
        const DtdFileSetting dtd = DtdFileSetting::parse(transmittal ? job.transmittal.DTDFile : job.settings.DTDFile);
        Layout layout = Layout::Other;
        // Index0A and Send0A use 0A, Index0B and Send use 0B, Index0D uses 0D, and IndexOther uses
        // Other.
        if (kind == Kind::Index0A || kind == Kind::Send0A)
            layout = Layout::Type0A;
        else if (kind == Kind::Index0B || kind == Kind::Send)
            layout = Layout::Type0B;
        else if (kind == Kind::Index0D)
            layout = Layout::Type0D;
        IndexBuild build(layout, job, m_options);
        const XmlDocument doc = transmittal
            ? build.buildTransmittal(job.transmittal.XMLRoot, job.transmittal.XMLVersion, kind == Kind::Send)
            : build.buildIndex(job.settings.XMLRoot, job.settings.XMLVersion, dtd.name);

        MakeDeliveryFolder(folder);
        if (atTop) {
            // Top-level files are noted in the state: the DTD's name in upper case and the XML's
            // file name.
            job.state.noteTopFile(GetFileName(dtd.name).toUpper());
            job.state.noteTopFile(QFileInfo(file).fileName());
        }
        // Only Send0A asks sourcePath for its alternate DTD source.
        CopyDtd(folder, dtd.sourcePath(kind == Kind::Send0A), dtd.name);
        const QString root = transmittal ? job.transmittal.XMLRoot : job.settings.XMLRoot;
        // Send is written as JS_NohinXmlBytes. Every other kind goes through SaveDeliveryXml with
        // the stylesheet name and the save settings.
        if (kind == Kind::Send)
            WriteDeliveryFile(file, JS_NohinXmlBytes(doc, root, dtd.name));
        else
            SaveDeliveryXml(file, doc, root, dtd.name, job.state.XslFileName(),
                            DeliverySaveSettings(m_options, job.state));
        return true;
    } catch (const WriterStopped& stop) {
        m_failure = stop.reason;
    } catch (const DeliveryWriteError& e) {
        // A file of the delivery that cannot be written ends the export: no disk is left without its index file.
        job.state.setIncomplete();
        // When the failing file is this XML file, only the reason is kept, because the line
        // already starts with the file.
        m_failure = e.file() == file ? e.reason() : e.description();
    } catch (const AppError& e) {
        m_failure = e.description();
    }
    m_failure = file + QStringLiteral(" (ディスク") + QString::number(job.disk) + QStringLiteral(", ") + writer
        + QStringLiteral("): ") + m_failure;
    return false;
}

bool IndexXmlWriters::MakeIndexXml0A(const DeliveryIndexJob& job)
{
    return write(Kind::Index0A, QStringLiteral("MakeIndexXml0A"), job);
}

bool IndexXmlWriters::MakeIndexXml0B(const DeliveryIndexJob& job)
{
    return write(Kind::Index0B, QStringLiteral("MakeIndexXml0B"), job);
}

bool IndexXmlWriters::MakeIndexXml0C(const DeliveryIndexJob& job)
{
    // 0C uses the 0B layout and differs only in the writer name shown in the failure line.
    return write(Kind::Index0B, QStringLiteral("MakeIndexXml0C"), job);
}

bool IndexXmlWriters::MakeIndexXml0D(const DeliveryIndexJob& job)
{
    return write(Kind::Index0D, QStringLiteral("MakeIndexXml0D"), job);
}

bool IndexXmlWriters::MakeIndexXml(const DeliveryIndexJob& job)
{
    return write(Kind::IndexOther, QStringLiteral("MakeIndexXml"), job);
}

bool IndexXmlWriters::MakeSendXml0A(const DeliveryIndexJob& job)
{
    return write(Kind::Send0A, QStringLiteral("MakeSendXml0A"), job);
}

bool IndexXmlWriters::MakeSendXml(const DeliveryIndexJob& job)
{
    return write(Kind::Send, QStringLiteral("MakeSendXml"), job);
}
