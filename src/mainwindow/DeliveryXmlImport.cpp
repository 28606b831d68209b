#include "mainwindow/DeliveryXmlImport.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumImport.h"
#include "album/AlbumStore.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/XmlHelpers.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "photolist/OutsidePhoto.h"
#include "photolist/PhotoImaging.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardItem>

#include <future>
#include <memory>
#include <vector>

namespace {

const QString kPhotoElement = QStringLiteral("写真情報");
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

// An element that holds elements: a group whose children are handled one by one.
bool isGroup(const XmlNode& element)
{
    return !element.firstChildElement().isNull();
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

// One photo element read into a new photo.
class PhotoElementReader {
public:
    PhotoElementReader(const DeliveryXmlImportContext& context, const QString& folder) : m_c(context), m_folder(folder)
    {
    }

    // The photo of `element`; false with the reason in `refusal` when its names may not be followed or the album
    // does not take its file's type.
    bool read(const XmlNode& element, OutsidePhoto& outside, QString& refusal)
    {
        // The photo file first: its extension names the copy and its date may stand in for an empty one.
        const QString sourceName = photoFileName(element);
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
        for (const XmlNode& child : element.childElements()) {
            const QString name = child.name();
            if (name == kDrawingGroup) {
                if (!readDrawing(child, drawing, outside, refusal))
                    return false;
            } else if (!isGroup(child)) {
                if (name != kShootingInfo)
                    setItem(items, name, withCrLf(child.text()));
            } else {
                for (const XmlNode& g : child.childElements())
                    readGroupChild(g, outside);
            }
        }
        return true;
    }

    // The sort path's levels: for each level the texts its caption names, up to the first empty one.
    QString sortPath(const XmlNode& element, const QList<QPair<QString, int>>& levels) const
    {
        QStringList parts;
        for (const auto& level : levels) {
            const QString& caption = level.first;
            QString part;
            for (const XmlNode& child : element.childElements()) {
                if (child.name() == caption)
                    part += element.firstChildElement(caption).text();
                else if (isGroup(child)) {
                    for (const XmlNode& g : child.childElements(caption)) {
                        Q_UNUSED(g);
                        part += child.firstChildElement(caption).text();
                    }
                }
            }
            if (part.isEmpty())
                break;
            parts << part;
        }
        return parts.join(QLatin1Char('\\'));
    }

private:
    static QString photoFileName(const XmlNode& element)
    {
        for (const XmlNode& child : element.childElements()) {
            if (child.name() == kDrawingGroup || !isGroup(child))
                continue;
            const XmlNode name = child.firstChildElement(kPhotoFileName);
            if (!name.isNull())
                return name.text();
        }
        return QString();
    }

    void readGroupChild(const XmlNode& g, OutsidePhoto& outside) const
    {
        PropertyList& items = *outside.photo->propertyList();
        const QString name = g.name();
        if (name == kPhotoFileName)
            setItem(items, kPhotoFileName, outside.photo->PhotoFileName());
        else if (name == kClassSpare)
            setItem(items, kClassSpare + QStringLiteral("001"), withCrLf(g.text()));
        else if (name == kShootingDate)
            shootingDate(g.text(), outside);
        else
            setItem(items, name, withCrLf(g.text()));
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

    // A drawing group: a new drawing when it names a file; its items go to copy `drawing`.
    bool readDrawing(const XmlNode& group, int& drawing, OutsidePhoto& outside, QString& refusal)
    {
        const QString sourceName = group.firstChildElement(kDrawingFileName).text();
        if (sourceName.isEmpty())
            return true;
        const QString extension = ImportSource::ExtensionOf(sourceName);
        const QString source = OutsideDrawingSource(m_folder + QStringLiteral("DRA/"), sourceName, refusal);
        if (source.isEmpty())
            return false;
        PropertyList& items = *outside.photo->propertyList();
        // A template without drawing items records no drawing.
        if (!items.IsExists(kDrawingFileName + QStringLiteral("001")))
            return true;
        const DraftPtr draft = NewOutsideDrawing(*m_c.photos, extension);
        for (const XmlNode& g : group.childElements()) {
            const QString name = g.name();
            if (name == kDrawingFileName) {
                setDrawingItem(items, kRecordFormat, drawing, extension.toUpper());
                setDrawingItem(items, kDrawingFileName, drawing, draft->DraftFileName());
            } else {
                setDrawingItem(items, name == kDrawingMimeElement ? kDrawingMimeItem : name, drawing,
                               withCrLf(g.text()));
            }
        }
        outside.drawings.append({draft, source});
        ++drawing;
        return true;
    }

    const DeliveryXmlImportContext& m_c;
    QString m_folder;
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

QString UnsortedPhotosText(int count, const QString& folderName)
{
    return QString::number(count) + QStringLiteral("件の写真が自動振り分けできませんでした。") + folderName
        + QStringLiteral("にあります。");
}

DeliveryXmlOutcome ImportXMLPhotoData(const DeliveryXmlImportContext& context, const XmlNode& root,
                                      const QString& folder, ProgressState& progress)
{
    DeliveryXmlOutcome outcome;
    if (!context.root || !context.photos || !context.model)
        return outcome;
    // 1. The photo elements.
    const QList<XmlNode> elements = root.childElements(kPhotoElement);
    if (elements.isEmpty()) {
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
    PhotoElementReader reader(context, source);
    const int total = int(elements.size());
    progress.setMaximum(total);
    // The elements are read first; the files of the photos ahead are staged on other threads (copy, thumbnail,
    // drawings) while the rows of the photo in hand are written here, in the XML's order.
    struct Entry {
        OutsidePhoto outside;
        QString refusal;
    };
    QList<Entry> entries(total);
    for (int i = 0; i < total; ++i) {
        if (!reader.read(elements.at(i), entries[i].outside, entries[i].refusal) && entries[i].refusal.isEmpty())
            entries[i].refusal = kPhotoElement;
    }
    // The new files' names are looked up in listings made once, not by listing the growing folders per photo.
    const NativePathCache listings;
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    const int lookahead = 2 * pool.maxThreadCount();
    std::vector<std::future<StagedOutside>> staged(total);
    int nextStaged = 0;
    const auto stageAhead = [&](int upTo) {
        for (; nextStaged < total && nextStaged <= upTo; ++nextStaged) {
            if (!entries.at(nextStaged).refusal.isEmpty())
                continue;
            auto task = std::make_shared<std::packaged_task<StagedOutside()>>(
                [files = FilesOf(entries.at(nextStaged).outside)] { return StageOutsideFiles(files); });
            staged[nextStaged] = task->get_future();
            pool.start([task] { (*task)(); });
        }
    };
    // Files staged for photos that are not taken go again, whatever way the loop ends.
    const auto dropStaged = qScopeGuard([&] {
        pool.waitForDone();
        for (std::future<StagedOutside>& f : staged) {
            if (f.valid())
                f.get();
        }
    });
    bool failed = false;
    {
        FolderEventsHeld events(*context.photos);
        // A folder per photo may be made under one parent: its siblings' greatest order is read once.
        const FolderOrdersHeld orders(context.root->store());
        for (int i = 0; i < total; ++i) {
            if (StopConfirmed(progress)) {
                outcome.stopped = true;
                break;
            }
            progress.setItem(AlbumImport::PhotoText(total, i + 1));
            stageAhead(i + lookahead);
            Entry& entry = entries[i];
            if (!entry.refusal.isEmpty()) {
                outcome.refused << entry.refusal;
                progress.setValue(i + 1);
                progress.keepGoing();
                continue;
            }
            PhotoTarget target = collectingTarget;
            const QString path = levels.isEmpty() ? QString() : reader.sortPath(elements.at(i), levels);
            if (!path.isEmpty()) {
                if (QStandardItem* node = ImportFolderPath(quiet, path)) {
                    const FolderList* sorted = context.model->folderOf(node);
                    if (sorted && sorted->FolderType() == FolderType::User)
                        target = {FolderTreeModel::key(node), sorted->FolNumber()};
                }
            }
            if (!TakeStagedOutsidePhoto(*context.photos, entry.outside, staged[i].get(), target)) {
                failed = true;
                break;
            }
            ++outcome.imported;
            events.announce(target.folderKey);
            if (target.folderKey == collectingTarget.folderKey)
                ++outcome.unsorted;
            progress.setValue(i + 1);
            progress.keepGoing();
        }
    }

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

bool ImportDeliveryXmlFile(const DeliveryXmlImportContext& context, const QString& path, ProgressSink& window)
{
    XmlParseError error;
    const XmlDocument doc = ReadXMLDocument(path, &error);
    if (doc.isNull() || doc.documentElement().isNull()) {
        MsgBox(MalformedXmlText(QDir::toNativeSeparators(path)), MB::OKOnly | MB::Critical);
        return false;
    }
    // Data of the old standard's format is not taken.
    for (const XmlNode& n : doc.node().childNodes()) {
        if (n.kind() == XmlNodeKind::DocumentType
            && n.systemId().compare(QStringLiteral("PHOTO.DTD"), Qt::CaseInsensitive) == 0) {
            MsgBox(OldStandardXmlText(), MB::OKOnly | MB::Critical);
            return false;
        }
    }
    ProgressState& progress = window.begin();
    progress.setOperation(QStringLiteral("アルバム情報をインポート中･･･"));
    const DeliveryXmlOutcome outcome =
        ImportXMLPhotoData(context, doc.documentElement(), QFileInfo(path).absolutePath() + QLatin1Char('/'), progress);
    window.end();
    return outcome.completed;
}
