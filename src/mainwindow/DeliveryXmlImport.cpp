#include "mainwindow/DeliveryXmlImport.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumImport.h"
#include "album/AlbumStore.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/PackedStrings.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "common/XmlStream.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "photolist/OutsidePhoto.h"
#include "photolist/PhotoImaging.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardItem>
#include <QThread>
#include <QThreadPool>

#include <deque>
#include <future>
#include <memory>

namespace {

const QString kPhotoElement = QStringLiteral("写真情報");
// How long the rows of a batch of photos wait for their commit at most.
constexpr qint64 kBatchMilliseconds = 1000;
const QString kDrawingGroup = QStringLiteral("付加情報");
const QString kShootingInfo = QStringLiteral("撮影情報");
const QString kPhotoFileName = QStringLiteral("写真ファイル名");
const QString kShootingDate = QStringLiteral("撮影年月日");
const QString kClassSpare = QStringLiteral("工種区分予備");
const QString kDrawingFileName = QStringLiteral("参考図ファイル名");
const QString kRecordFormat = QStringLiteral("記録形式");
const QString kDrawingMimeElement = QStringLiteral("参考図MIME");
const QString kDrawingMimeItem = QStringLiteral("参考図-MIME");

// Every line feed without a carriage return before it becomes CR LF.
QString withCrLf(const QString& text)
{
    static const QRegularExpression loneLf(QStringLiteral("(?<!\\r)\\n"));
    QString t = text;
    return t.replace(loneLf, QStringLiteral("\r\n"));
}

void setItem(PropertyList& items, const QString& key, const QString& value)
{
    if (const PropertyPtr p = items.Item(key))
        p->setValue(value);
}

// Copy n of a drawing item: the item itself for an existing copy, else a new copy after copy n-1.
void setDrawingItem(PropertyList& items, const QString& stem, int n, const QString& value)
{
    const QString key = stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    if (const PropertyPtr p = items.Item(key))
        p->setValue(value);
    else if (n > 1)
        AddMultiProperty(items, stem, n, value);
}

// The item a child of a group sets (写真ファイル名, 工種区分予備 and 撮影年月日 are read their own way).
QString groupItemKey(const QString& name)
{
    return name == kClassSpare ? kClassSpare + QStringLiteral("001") : name;
}

// The drawing item a child of a drawing group sets, without its copy number.
QString drawingStem(const QString& name)
{
    return name == kDrawingMimeElement ? kDrawingMimeItem : name;
}

// The names of the album's photo items, to tell which elements of a photo the import takes: an element that names
// no item sets nothing, and is not kept.
class ItemNames {
public:
    explicit ItemNames(const PropertyList* items)
    {
        if (!items)
            return;
        for (const PropertyPtr& p : items->items()) {
            const QString& key = p->key();
            m_keys.insert(key);
            if (isCopyKey(key))
                m_stems.insert(key.chopped(3));
        }
    }
    // An item of the photo: one of the album's, or a further copy of a drawing item.
    bool isKey(const QString& name) const
    {
        return m_keys.contains(name) || (isCopyKey(name) && m_stems.contains(name.chopped(3)));
    }
    // A drawing item that has copies among the album's items.
    bool isStem(const QString& stem) const { return m_stems.contains(stem); }

    // The number of a name kept; the name of a number.
    qint32 idOf(const QString& name)
    {
        const auto it = m_ids.constFind(name);
        if (it != m_ids.cend())
            return *it;
        m_names.append(name);
        return m_ids.insert(name, qint32(m_names.size() - 1)).value();
    }
    const QString& name(qint32 id) const { return m_names.at(id); }

private:
    // A key that ends in a copy number of three digits.
    static bool isCopyKey(const QString& key)
    {
        if (key.size() < 4)
            return false;
        for (qsizetype i = key.size() - 3; i < key.size(); ++i) {
            if (!key.at(i).isDigit() || key.at(i).unicode() > 0x7F)
                return false;
        }
        return true;
    }

    QSet<QString> m_keys;
    QSet<QString> m_stems;
    QHash<QString, qint32> m_ids;
    QStringList m_names;
};

// One photo element as the import keeps it until the photo is taken: the texts its children give the photo's items
// in document order (each with the name of its element and how it is read), its photo file's name and the folder
// path its texts name on the sorting levels. An element that names no item is not kept, so that a photo keeps at
// most what its element holds.
struct PhotoRecord {
    enum class Kind : quint8 {
        Item,        // a child without children of its own: the item of its name
        GroupItem,   // a child of a group
        DrawingItem, // a child of a drawing group
        DrawingEnd,  // the end of a drawing group that names its file (its text the name)
    };
    struct Op {
        qint32 name;
        Kind kind;
    };
    QList<Op> ops;
    PackedStrings texts; // text i is that of op i
    QString photoFile;   // the first group's 写真ファイル名 ("" when none names a file)
    QString sortPath;    // "" when the levels name no folder

    void add(Kind kind, qint32 name, QStringView text)
    {
        ops.append({name, kind});
        texts.append(text);
    }
};

// The photo elements of PHOTO.XML as its stream comes: checked (the first pass) or kept one photo at a time (the
// second pass). Elements: the root (depth 0), its photo elements "写真情報" (1), their children (2: a value, a group
// or a drawing group) and the children of those (3); deeper elements give their text to the elements above them.
class PhotoElements : public XmlStreamHandler {
public:
    // A first pass: counts the photo elements, notes the old standard's document type and stops at a value longer
    // than any item holds.
    PhotoElements() = default;
    // A second pass: keeps each photo in `records` as its element ends.
    PhotoElements(ItemNames& names, const QList<QPair<QString, int>>& levels, std::deque<PhotoRecord>& records)
        : m_names(&names), m_records(&records)
    {
        for (qsizetype i = 0; i < levels.size(); ++i)
            m_levels[levels.at(i).first].append(int(i));
        m_parts.resize(levels.size());
    }

    int photos = 0;
    bool oldStandard = false;
    bool valueTooLong = false;
    bool tooManyPhotos = false;

    bool documentType(const QString&, const QString& systemId) override
    {
        if (systemId.compare(QStringLiteral("PHOTO.DTD"), Qt::CaseInsensitive) == 0)
            oldStandard = true;
        return true;
    }

    bool startElement(const QString& name, const XmlStreamAttributes&) override
    {
        const int depth = m_depth++;
        if (depth == 1) {
            m_inPhoto = name == kPhotoElement;
            return !m_inPhoto || startPhoto();
        }
        if (!m_inPhoto || depth < 2)
            return true;
        if (depth == 2) {
            m_name2 = name;
            m_length2 = 0;
            m_group2 = false;
            m_leafText.clear();
            m_opsAtGroup = m_record.ops.size();
            m_sourceName.clear();
            m_sourceNamed = false;
            m_groupTexts.first.clear();
            if (m_records)
                captionStart(m_photoTexts, name);
            return true;
        }
        if (depth == 3) {
            m_group2 = true;
            m_leafText.clear();
            m_name3 = name;
            m_length3 = 0;
            m_text3.clear();
            // A group named like the caption adds its own first text only.
            if (m_records && name != m_name2)
                captionStart(m_groupTexts, name);
        }
        return true;
    }

    bool endElement() override
    {
        const int depth = --m_depth;
        if (!m_inPhoto)
            return true;
        if (depth == 1) {
            m_inPhoto = false;
            return endPhoto();
        }
        if (depth == 3)
            return endGroupChild();
        if (depth == 2)
            return endChild();
        return true;
    }

    bool text(QStringView part) override
    {
        if (!m_inPhoto || m_depth < 3)
            return true;
        m_length2 += part.size();
        if (m_depth >= 4) {
            m_length3 += part.size();
            if (!m_records && m_length3 > kLongestValue)
                return tooLong();
        }
        if (!m_records)
            return true;
        if (!m_group2 && m_leafText.size() <= kLongestValue)
            m_leafText += part;
        if (m_depth >= 4)
            m_text3 += part;
        if (!m_photoTexts.capturing.isEmpty())
            appendCapped(m_photoTexts.text, part);
        if (m_depth >= 4 && !m_groupTexts.capturing.isEmpty())
            appendCapped(m_groupTexts.text, part);
        return true;
    }

private:
    bool tooLong()
    {
        valueTooLong = true;
        return false;
    }

    static void appendCapped(QString& text, QStringView part)
    {
        if (text.size() <= kLongestValue)
            text += part.first(qMin(part.size(), kLongestValue + 1 - text.size()));
    }

    bool startPhoto()
    {
        ++photos;
        // The first pass stops at the first photo element over the limit: the file is refused as it stands.
        if (!m_records && photos > kMaxDeliveryXmlPhotos) {
            tooManyPhotos = true;
            return false;
        }
        m_record = PhotoRecord{};
        m_photoFileFound = false;
        std::fill(m_parts.begin(), m_parts.end(), QString());
        m_photoTexts = CaptionTexts{};
        return true;
    }

    bool endPhoto()
    {
        if (!m_records)
            return true;
        QStringList parts;
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            if (m_parts.at(i).isEmpty())
                break;
            // A level whose text is longer than any value an item holds names no folder: the photo is collected.
            if (m_parts.at(i).size() > kLongestValue) {
                parts.clear();
                break;
            }
            parts << m_parts.at(i);
        }
        m_record.sortPath = parts.join(QLatin1Char('\\'));
        m_record.ops.squeeze();
        m_record.texts.squeeze();
        m_records->push_back(std::move(m_record));
        m_record = PhotoRecord{};
        return true;
    }

    // A child of a group or of a drawing group.
    bool endGroupChild()
    {
        if (!m_records) {
            if (m_length3 > kLongestValue)
                return tooLong();
            return true;
        }
        captionEnd(m_groupTexts);
        const QString& name = m_name3;
        if (m_name2 == kDrawingGroup) {
            if (name == kDrawingFileName && !m_sourceNamed) {
                m_sourceName = m_text3;
                m_sourceNamed = true;
            }
            if (name == kDrawingFileName || m_names->isStem(drawingStem(name)))
                m_record.add(PhotoRecord::Kind::DrawingItem, m_names->idOf(name), m_text3);
        } else {
            if (name == kPhotoFileName && !m_photoFileFound) {
                m_record.photoFile = m_text3;
                m_photoFileFound = true;
            }
            if (m_names->isKey(groupItemKey(name)))
                m_record.add(PhotoRecord::Kind::GroupItem, m_names->idOf(name), m_text3);
        }
        m_text3.clear();
        return true;
    }

    // A child of the photo element.
    bool endChild()
    {
        if (!m_records) {
            if (!m_group2 && m_length2 > kLongestValue)
                return tooLong();
            return true;
        }
        captionEnd(m_photoTexts);
        if (m_name2 == kDrawingGroup) {
            // A drawing group that names no file sets nothing.
            if (m_sourceName.isEmpty()) {
                m_record.ops.resize(m_opsAtGroup);
                m_record.texts.truncate(m_opsAtGroup);
            } else {
                m_record.add(PhotoRecord::Kind::DrawingEnd, m_names->idOf(kDrawingGroup), m_sourceName);
            }
        } else if (!m_group2 && m_name2 != kShootingInfo && m_names->isKey(m_name2)) {
            m_record.add(PhotoRecord::Kind::Item, m_names->idOf(m_name2), m_leafText);
        }
        m_leafText.clear();
        return true;
    }

    // The sort path: a child named like a level's caption adds the text of the photo's first child of that name; a
    // group of another name adds, for each of its children of that name, the text of its first such child. The
    // first child of a caption's name among its siblings is captured; each later one adds the captured text again.
    struct CaptionTexts {
        QHash<QString, QString> first; // caption → the text of the first child of that name
        QString capturing;             // the caption of the child being captured ("" none)
        QString text;
    };
    void captionStart(CaptionTexts& texts, const QString& name)
    {
        const auto it = m_levels.constFind(name);
        if (it == m_levels.cend())
            return;
        const auto first = texts.first.constFind(name);
        if (first != texts.first.cend()) {
            addToParts(*it, *first);
            return;
        }
        texts.capturing = name;
        texts.text.clear();
    }
    void captionEnd(CaptionTexts& texts)
    {
        if (texts.capturing.isEmpty())
            return;
        texts.first.insert(texts.capturing, texts.text);
        addToParts(m_levels.value(texts.capturing), texts.text);
        texts.capturing.clear();
        texts.text.clear();
    }
    void addToParts(const QList<int>& entries, const QString& text)
    {
        for (const int i : entries)
            appendCapped(m_parts[i], text);
    }

    ItemNames* m_names = nullptr;
    std::deque<PhotoRecord>* m_records = nullptr;
    QHash<QString, QList<int>> m_levels; // caption → its entries of the level list
    int m_depth = 0;
    bool m_inPhoto = false;
    PhotoRecord m_record;
    bool m_photoFileFound = false;
    // The child of the photo element in hand.
    QString m_name2;
    qint64 m_length2 = 0;
    bool m_group2 = false;
    QString m_leafText;
    qsizetype m_opsAtGroup = 0;
    QString m_sourceName; // of a drawing group: its first 参考図ファイル名
    bool m_sourceNamed = false;
    // The child of a group in hand.
    QString m_name3;
    qint64 m_length3 = 0;
    QString m_text3;
    // The sort path's parts, and the texts they repeat.
    QList<QString> m_parts;
    CaptionTexts m_photoTexts; // of the photo's children
    CaptionTexts m_groupTexts; // of the children of the group in hand
};

// One photo record read into a new photo.
class PhotoElementReader {
public:
    PhotoElementReader(const DeliveryXmlImportContext& context, const QString& folder, const ItemNames& names)
        : m_c(context), m_folder(folder), m_names(names)
    {
    }

    // The photo of `record`; false with the reason in `refusal` when its names may not be followed or the album
    // does not take its file's type.
    bool read(const PhotoRecord& record, OutsidePhoto& outside, QString& refusal)
    {
        // The photo file first: its extension names the copy and its date may stand in for an empty one.
        const QString& sourceName = record.photoFile;
        QString extension = QStringLiteral("JPG");
        QString source;
        if (!sourceName.isEmpty()) {
            source = OutsidePhotoSource(m_folder + QStringLiteral("PIC/"), sourceName, m_c.generalAlbum, refusal);
            if (source.isEmpty())
                return false;
            extension = ImportSource::ExtensionOf(sourceName);
        }
        outside = OutsidePhoto{};
        outside.photo = NewOutsidePhoto(*m_c.photos, extension);
        outside.sourceFile = source;
        PropertyList& items = *outside.photo->propertyList();
        int drawing = 1;
        for (qsizetype i = 0; i < record.ops.size(); ++i) {
            const PhotoRecord::Op& op = record.ops.at(i);
            const QString& name = m_names.name(op.name);
            switch (op.kind) {
            case PhotoRecord::Kind::Item: setItem(items, name, withCrLf(record.texts.value(i))); break;
            case PhotoRecord::Kind::GroupItem: readGroupChild(name, record.texts.value(i), outside); break;
            case PhotoRecord::Kind::DrawingItem:
            case PhotoRecord::Kind::DrawingEnd: {
                qsizetype end = i;
                while (record.ops.at(end).kind != PhotoRecord::Kind::DrawingEnd)
                    ++end;
                if (!readDrawing(record, i, end, drawing, outside, refusal))
                    return false;
                i = end;
                break;
            }
            }
        }
        return true;
    }

private:
    void readGroupChild(const QString& name, const QString& text, OutsidePhoto& outside) const
    {
        PropertyList& items = *outside.photo->propertyList();
        if (name == kPhotoFileName)
            setItem(items, kPhotoFileName, outside.photo->PhotoFileName());
        else if (name == kShootingDate)
            shootingDate(text, outside);
        else
            setItem(items, groupItemKey(name), withCrLf(text));
    }

    // The element's date; when empty, the source file's Exif date, else its file date.
    void shootingDate(const QString& text, OutsidePhoto& outside) const
    {
        const PropertyPtr item = outside.photo->propertyList()->Item(kShootingDate);
        if (!item)
            return; // a template without a date takes the photo without one
        if (!text.isEmpty()) {
            item->setValue(text);
            return;
        }
        if (outside.sourceFile.isEmpty() || !QFileInfo(outside.sourceFile).isFile())
            return;
        QString value = PhotoImaging::ShootingDateFromExif(ReadExifDateText(outside.sourceFile));
        if (value.isEmpty()) {
            const bool dashed = !m_c.albumVersion.isEmpty() && item->length() == 10;
            value = PhotoImaging::ShootingDateFromFileTime(QFileInfo(outside.sourceFile).lastModified(), dashed);
        }
        item->setValue(value);
    }

    // A drawing group that names its file (ops `first` to `end`, the end holding the name): a new drawing whose
    // items go to copy `drawing`.
    bool readDrawing(const PhotoRecord& record, qsizetype first, qsizetype end, int& drawing, OutsidePhoto& outside,
                     QString& refusal)
    {
        const QString sourceName = record.texts.value(end);
        const QString extension = ImportSource::ExtensionOf(sourceName);
        const QString source = OutsideDrawingSource(m_folder + QStringLiteral("DRA/"), sourceName, refusal);
        if (source.isEmpty())
            return false;
        PropertyList& items = *outside.photo->propertyList();
        // A template without drawing items records no drawing.
        if (!items.IsExists(kDrawingFileName + QStringLiteral("001")))
            return true;
        const DraftPtr draft = NewOutsideDrawing(*m_c.photos, extension);
        for (qsizetype i = first; i < end; ++i) {
            const QString& name = m_names.name(record.ops.at(i).name);
            if (name == kDrawingFileName) {
                setDrawingItem(items, kRecordFormat, drawing, extension.toUpper());
                setDrawingItem(items, kDrawingFileName, drawing, draft->DraftFileName());
            } else {
                setDrawingItem(items, drawingStem(name), drawing, withCrLf(record.texts.value(i)));
            }
        }
        outside.drawings.append({draft, source});
        ++drawing;
        return true;
    }

    const DeliveryXmlImportContext& m_c;
    QString m_folder;
    const ItemNames& m_names;
};

// The second pass over PHOTO.XML: its photo records read as the import asks for them, a piece of the file at a
// time.
class PhotoRecords {
public:
    PhotoRecords(const DeliveryXml& xml, ItemNames& names, const QList<QPair<QString, int>>& levels)
        : m_elements(names, levels, m_records), m_stream(xml.bytes, m_elements, xml.path)
    {
    }
    // The next photo's record; false when there is none (or the stream failed).
    bool next(PhotoRecord& record)
    {
        while (m_records.empty() && m_stream.readMore()) {
        }
        if (m_records.empty())
            return false;
        record = std::move(m_records.front());
        m_records.pop_front();
        return true;
    }

private:
    std::deque<PhotoRecord> m_records;
    PhotoElements m_elements;
    XmlStream m_stream;
};

} // namespace

QList<QPair<QString, int>> SortLevelList(const PropertyList* sortLevels)
{
    QList<QPair<QString, int>> levels;
    if (!sortLevels)
        return levels;
    for (int k = 1; k <= 10; ++k) {
        for (const PropertyPtr& p : sortLevels->items()) {
            if (p->text().trimmed().toInt() == k)
                levels.append({p->Caption(), k});
        }
    }
    return levels;
}

QString CollectingFolderName(int n)
{
    return QStringLiteral("未自動振分XMLフォルダ") + (n == 0 ? QString() : QString::number(n));
}

QString NoPhotoElementsText()
{
    return QStringLiteral("XML内に写真情報がありません。");
}

QString OldStandardXmlText()
{
    return QStringLiteral("指定されたPHOTO.XMLは旧要領形式で作成されています。") + QLatin1Char('\r')
        + QStringLiteral("旧要領形式のXMLは本システムでは取り込めません。");
}

QString MalformedXmlText(const QString& path)
{
    return QStringLiteral("指定された") + path + QStringLiteral("の形式が不正なため取り込めません。");
}

QString UnreadableXmlText(const QString& path, const QString& reason)
{
    return QStringLiteral("指定された") + VisibleName(QDir::toNativeSeparators(path))
        + QStringLiteral("を読み込めません。(") + reason + QLatin1Char(')');
}

QString TooManyPhotosText()
{
    return QStringLiteral("写真情報が %L1 件を超えています。一度に取り込める写真は %L1 枚までです")
        .arg(kMaxDeliveryXmlPhotos);
}

QString UnsortedPhotosText(int count, const QString& folderName)
{
    return QString::number(count) + QStringLiteral("件の写真が自動振り分けできませんでした。") + folderName
        + QStringLiteral("にあります。");
}

DeliveryXmlOutcome ImportXMLPhotoData(const DeliveryXmlImportContext& context, const DeliveryXml& xml,
                                      const QString& folder, ProgressState& progress)
{
    DeliveryXmlOutcome outcome;
    if (!context.root || !context.photos || !context.model)
        return outcome;
    // 1. The photo elements.
    const int total = xml.photos;
    if (total == 0) {
        MsgBox(NoPhotoElementsText(), MB::OKOnly | MB::Critical);
        return outcome;
    }
    // 2. The collecting folder: the first free name, a new top-level folder.
    const QString name =
        FreeNumberedName(&CollectingFolderName, [&](const QString& c) { return context.root->IsExists(c); });
    if (name.isEmpty())
        return outcome;
    const FolderListPtr collecting = AddFolder(*context.root, name, FolderType::User);
    if (!collecting)
        return outcome;
    outcome.collectingFolder = collecting->key();
    QStandardItem* collectingNode = context.model->appendFolderNode(nullptr, *collecting);
    const PhotoTarget collectingTarget{collecting->FullPath(), collecting->FolNumber()};

    // 3. The levels; the folders they name are made without changing the tree's selection.
    const QList<QPair<QString, int>> levels = SortLevelList(context.sortLevels.get());
    DeliveryXmlImportContext quiet = context;
    quiet.makeCurrent = {};

    // 4. The photos.
    QString source = folder;
    if (!source.endsWith(QLatin1Char('/')) && !source.endsWith(QLatin1Char('\\')))
        source += QLatin1Char('/');
    ItemNames names(context.photos->PhotoPropertyList().get());
    PhotoElementReader reader(context, source, names);
    PhotoRecords records(xml, names, levels);
    progress.setMaximum(total);
    // The photos are read from the file as the import reaches them; the files of the photos ahead are staged on
    // other threads (copy, thumbnail, drawings) while the rows of the photo in hand are written here, in the XML's
    // order. Only the photos ahead are held.
    struct Entry {
        PhotoRecord record;
        OutsidePhoto outside;
        QString refusal;
        std::future<StagedOutside> staged;
    };
    std::deque<Entry> ahead; // the photos from `taken` on
    int readCount = 0;
    int taken = 0;
    QString numbersUsedUp; // no photo or drawing number is left (why): nothing more is read
    const auto readUpTo = [&](int upTo) {
        for (; numbersUsedUp.isEmpty() && readCount < total && readCount <= upTo; ++readCount) {
            Entry entry;
            if (!records.next(entry.record))
                break;
            try {
                if (!reader.read(entry.record, entry.outside, entry.refusal) && entry.refusal.isEmpty())
                    entry.refusal = kPhotoElement;
            } catch (const AppError& e) {
                // The import ends with the photos before it; said once their rows are committed.
                numbersUsedUp = e.description();
                break;
            }
            ahead.push_back(std::move(entry));
        }
    };
    // The new files' names are looked up in listings made once, not by listing the growing folders per photo.
    const NativePathCache listings;
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    const int lookahead = 2 * pool.maxThreadCount();
    int nextStaged = 0;
    const auto stageAhead = [&](int upTo) {
        readUpTo(upTo);
        for (; nextStaged < readCount && nextStaged <= upTo; ++nextStaged) {
            Entry& entry = ahead.at(std::size_t(nextStaged - taken));
            if (!entry.refusal.isEmpty())
                continue;
            auto task = std::make_shared<std::packaged_task<StagedOutside()>>(
                [files = FilesOf(entry.outside)] { return StageOutsideFiles(files); });
            entry.staged = task->get_future();
            pool.start([task] { (*task)(); });
        }
    };
    // Files staged for photos that are not taken go again, whatever way the loop ends.
    const auto dropStaged = qScopeGuard([&] {
        pool.waitForDone();
        for (Entry& entry : ahead) {
            if (entry.staged.valid())
                entry.staged.get();
        }
    });
    bool failed = false;
    {
        FolderEventsHeld events(*context.photos);
        // A folder per photo may be made under one parent: its siblings' greatest order is read once.
        const FolderOrdersHeld orders(context.root->store());
        // The rows of the photos are committed together, a batch at a time (a second of work, or before anything
        // that must not be undone with them: a folder made, a question asked, the end).
        OutsidePhotoBatch batch(*context.photos);
        QElapsedTimer batchClock;
        batchClock.start();
        const auto commit = [&] {
            QStringList joined;
            const bool committed = batch.Commit(&joined);
            for (const QString& key : std::as_const(joined)) {
                ++outcome.imported;
                events.announce(key);
                if (key == collectingTarget.folderKey)
                    ++outcome.unsorted;
            }
            batchClock.start();
            return committed;
        };
        QSet<QString> pathsMade; // sort paths whose folders are there: no folder row is written for them
        for (int i = 0; i < total; ++i) {
            if (const ImportStopStep step = CommitAndConfirmStop(progress, commit); step != ImportStopStep::GoOn) {
                (step == ImportStopStep::Stop ? outcome.stopped : failed) = true;
                break;
            }
            progress.setItem(AlbumImport::PhotoText(total, i + 1));
            stageAhead(i + lookahead);
            if (ahead.empty()) {
                failed = true; // the file read no further (it was read whole once already)
                break;
            }
            Entry entry = std::move(ahead.front());
            ahead.pop_front();
            ++taken;
            if (!entry.refusal.isEmpty()) {
                outcome.refused << entry.refusal;
                progress.setValue(i + 1);
                progress.keepGoing();
                continue;
            }
            PhotoTarget target = collectingTarget;
            const QString& path = entry.record.sortPath;
            if (!levels.isEmpty() && !path.isEmpty()) {
                // A folder made is not undone with a batch that fails: the photos before it are committed first.
                if (!pathsMade.contains(path) && batch.size() > 0 && !commit()) {
                    failed = true;
                    break;
                }
                if (QStandardItem* node = ImportFolderPath(quiet, path)) {
                    pathsMade.insert(path);
                    const FolderList* sorted = context.model->folderOf(node);
                    if (sorted && sorted->FolderType() == FolderType::User)
                        target = {FolderTreeModel::key(node), sorted->FolNumber()};
                }
            }
            if (!batch.Add(entry.outside, entry.staged.get(), target)) {
                commit(); // the photos before it stay
                failed = true;
                break;
            }
            if (batchClock.elapsed() >= kBatchMilliseconds && !commit()) {
                failed = true;
                break;
            }
            progress.setValue(i + 1);
            progress.keepGoing();
        }
        if (!commit())
            failed = true;
    }
    if (!numbersUsedUp.isEmpty())
        MsgBox(numbersUsedUp, MB::OKOnly | MB::Exclamation);

    // 5. The unsorted photos are told where they are; an empty collecting folder goes again.
    if (outcome.unsorted > 0) {
        MsgBox(UnsortedPhotosText(outcome.unsorted, outcome.collectingFolder), MB::OKOnly);
    } else if (context.root->searchRemove(outcome.collectingFolder)) {
        if (collectingNode)
            context.model->removeNode(collectingNode);
    }
    if (!outcome.refused.isEmpty())
        MsgBox(RefusedOutsidePhotosText(outcome.refused), MB::OKOnly | MB::Exclamation);
    outcome.completed = !failed && !outcome.stopped;
    return outcome;
}

std::optional<DeliveryXml> ReadDeliveryXml(const QString& path, QString* refusalText)
{
    const auto refuse = [&](const QString& text) {
        if (refusalText)
            *refusalText = text;
        return std::nullopt;
    };
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{kMaxDeliveryXmlBytes});
    if (!bytes)
        return refuse(UnreadableXmlText(path, platform::outsideFileRefusalText(refusal)));
    // The whole file is read once before anything is taken: a file that is not well-formed, holds a value longer
    // than any item, or is of the old standard is refused here.
    PhotoElements check;
    XmlStream stream(*bytes, check, path);
    stream.readAll();
    if (check.valueTooLong)
        return refuse(UnreadableXmlText(path, kValueTooLongText));
    if (check.tooManyPhotos)
        return refuse(UnreadableXmlText(path, TooManyPhotosText()));
    if (!stream.finished())
        return refuse(MalformedXmlText(QDir::toNativeSeparators(path)));
    if (check.oldStandard)
        return refuse(OldStandardXmlText());
    return DeliveryXml{path, std::move(*bytes), check.photos};
}

bool ImportDeliveryXmlFile(const DeliveryXmlImportContext& context, const QString& path, ProgressSink& window)
{
    QString refusal;
    const std::optional<DeliveryXml> xml = ReadDeliveryXml(path, &refusal);
    if (!xml) {
        MsgBox(refusal, MB::OKOnly | MB::Critical);
        return false;
    }
    ProgressState& progress = window.begin();
    progress.setOperation(QStringLiteral("アルバム情報をインポート中･･･"));
    const DeliveryXmlOutcome outcome =
        ImportXMLPhotoData(context, *xml, QFileInfo(path).absolutePath() + QLatin1Char('/'), progress);
    window.end();
    return outcome.completed;
}
