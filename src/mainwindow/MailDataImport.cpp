#include "mainwindow/MailDataImport.h"

#include "album/Album.h"
#include "album/AlbumImport.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "common/FileBatches.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "delivery/AlbumPersisterHtml.h"
#include "mainwindow/AlbumImportCommand.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "photolist/OutsidePhoto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

const QString kMailDrawingFileName = QStringLiteral("参考図ファイル名");
// The items of one drawing, each repeated with a three-digit copy number.
const QStringList kDrawingStems = {kMailDrawingFileName,
                                   QStringLiteral("記録形式"),
                                   QStringLiteral("参考図ファイル日本語名"),
                                   QStringLiteral("参考図タイトル"),
                                   QStringLiteral("参考図-MIME"),
                                   QStringLiteral("付加情報予備")};

// The copy number of a repeated item's key (its last three characters, digits); -1 for any other key.
int copyNumber(const QString& key)
{
    if (key.size() < 4)
        return -1;
    for (const QChar c : key.right(3)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return key.right(3).toInt();
}

// One photo of the listing read into a new photo of the album.
class MailPhotoReader {
public:
    MailPhotoReader(const TreeImportContext& context, const QString& folder)
        : m_c(context), m_folder(folder), m_customer(context.editionCode.startsWith(QLatin1Char('1')))
    {
    }

    // Photo `photo` of `mail`; false with the entry to report in `refusal` when its names may not be followed, its
    // file is missing (outside the customer edition, which ends the import instead) or the album does not take its
    // type.
    bool read(const AlbumListing& mail, int photo, OutsidePhoto& outside, QString& refusal) const
    {
        const QString name = mail.text(photo, kPhotoFileNameKey);
        const QString source = OutsidePhotoSource(m_folder, name, m_c.generalAlbum, refusal);
        if (source.isEmpty())
            return false;
        if (!m_customer && !QFileInfo(source).isFile()) {
            refusal = VisibleName(name) + QStringLiteral("（ファイルがありません）");
            return false;
        }
        outside = OutsidePhoto{};
        outside.photo = NewOutsidePhoto(*m_c.photos, ImportSource::ExtensionOf(name));
        outside.sourceFile = source;
        PropertyList& items = *outside.photo->propertyList();
        for (qsizetype i = 0; i < mail.attributeCount(photo); ++i) {
            const QString key = mail.key(photo, i).toString();
            if (key == kPhotoFileNameKey)
                continue; // the copy's own name stays
            const int n = copyNumber(key);
            const QString head = key.left(key.size() - 3);
            if (m_customer && n >= 0 && kDrawingStems.contains(head)) {
                if (!readDrawingItem(key, mail.value(photo, i).toString(), head, n, outside, refusal))
                    return false;
            } else if (const PropertyPtr item = items.Item(key)) {
                item->setValue(mail.value(photo, i).toString());
            }
        }
        return true;
    }

private:
    // A drawing item of the customer edition: copy n of the item `head`, made after the copy before it when the
    // photo has the item's first copy but not this one. A drawing file name becomes a new drawing of the album.
    bool readDrawingItem(const QString& key, QString text, const QString& head, int n, OutsidePhoto& outside,
                         QString& refusal) const
    {
        PropertyList& items = *outside.photo->propertyList();
        if (!items.IsExists(head + QStringLiteral("001")))
            return true;
        PropertyPtr item = items.Item(key);
        if (!item) {
            const PropertyPtr copy = std::make_shared<Property>();
            copy->setKey(key);
            const PropertyPtr previous = items.SearchMulti(copy);
            if (!previous)
                return true;
            item = previous->Clone();
            items.AddAfter(previous, item);
            item->setKey(key);
            item->setCaption(head + QString::number(n));
        }
        if (head == kMailDrawingFileName && !text.isEmpty()) {
            const QString source = OutsideDrawingSource(m_folder, text, refusal);
            if (source.isEmpty())
                return false;
            const DraftPtr draft = NewOutsideDrawing(*m_c.photos, ImportSource::ExtensionOf(text));
            outside.drawings.append({draft, source});
            text = draft->DraftFileName();
        }
        item->setValue(text);
        return true;
    }

    const TreeImportContext& m_c;
    QString m_folder;
    bool m_customer;
};

// The first of the photo's files that is missing; "" when all are there.
QString firstMissingFile(const OutsidePhoto& outside)
{
    if (!QFileInfo(outside.sourceFile).isFile())
        return outside.sourceFile;
    for (const OutsideDrawing& d : outside.drawings) {
        if (!QFileInfo(d.sourceFile).isFile())
            return d.sourceFile;
    }
    return QString();
}

} // namespace

QString MailImportFolderName(int n)
{
    return QStringLiteral("インポートHTMLフォルダ") + (n == 0 ? QString() : QString::number(n));
}

QString MissingMailFileText(const QString& path)
{
    return QStringLiteral("アルバムIMPORTエラー（ファイルが存在しません。）") + QLatin1Char('\r')
        + VisibleName(QDir::toNativeSeparators(path));
}

MailImportOutcome ImportMailPhotos(const TreeImportContext& context, const AlbumListing& mail, const QString& folder,
                                   ProgressState& progress)
{
    MailImportOutcome outcome;
    if (!context.root || !context.photos || !context.model)
        return outcome;
    QString source = folder;
    if (!source.endsWith(QLatin1Char('/')) && !source.endsWith(QLatin1Char('\\')))
        source += QLatin1Char('/');

    // 1. Every photo of the listing read ahead; the customer edition needs every file before anything is made.
    struct Entry {
        OutsidePhoto outside;
        QString refusal;
    };
    const MailPhotoReader reader(context, source);
    QList<Entry> entries;
    for (int photo = 0; photo < mail.count(); ++photo) {
        Entry entry;
        try {
            if (!reader.read(mail, photo, entry.outside, entry.refusal) && entry.refusal.isEmpty())
                entry.refusal = QStringLiteral("写真") + QString::number(entries.size() + 1);
        } catch (const AppError& e) {
            // No photo or drawing number is left: nothing of the mail is taken.
            MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
            return outcome;
        }
        entries.append(entry);
    }
    if (context.editionCode.startsWith(QLatin1Char('1'))) {
        for (const Entry& entry : std::as_const(entries)) {
            const QString missing = entry.refusal.isEmpty() ? firstMissingFile(entry.outside) : QString();
            if (!missing.isEmpty()) {
                MsgBox(MissingMailFileText(missing), MB::OKOnly | MB::Exclamation);
                return outcome;
            }
        }
    }

    // 2. The new box: the first free name, a top-level user box.
    const QString name =
        FreeNumberedName(&MailImportFolderName, [&](const QString& c) { return context.root->IsExists(c); });
    if (name.isEmpty()) {
        MsgBox(AlbumImportTexts::FailureText(QStringLiteral("フォルダを作成できません。")),
               MB::OKOnly | MB::Exclamation);
        return outcome;
    }
    const FolderListPtr box = AddFolder(*context.root, name, FolderType::User);
    if (!box)
        return outcome; // the store has said why
    outcome.folder = box->key();
    context.model->appendFolderNode(nullptr, *box);
    const PhotoTarget target{box->FullPath(), box->FolNumber()};

    // 3. The photos in the listing's order, each at the end of the box.
    const int total = int(entries.size());
    progress.setMaximum(total);
    bool failed = false;
    {
        // The new files' names are looked up in listings made once, not by listing the growing folders per photo.
        const NativePathCache listings;
        FolderEventsHeld events(*context.photos);
        // The rows are committed together, a second of work at a time and before the stop is asked about.
        OutsidePhotoBatch batch(*context.photos);
        QElapsedTimer batchClock;
        batchClock.start();
        const auto commit = [&] {
            QStringList joined;
            const bool committed = batch.Commit(&joined);
            outcome.imported += int(joined.size());
            if (!joined.isEmpty())
                events.announce(target.folderKey);
            batchClock.start();
            return committed;
        };
        for (int i = 0; i < total; ++i) {
            if (const ImportStopStep step = CommitAndConfirmStop(progress, commit); step != ImportStopStep::GoOn) {
                (step == ImportStopStep::Stop ? outcome.stopped : failed) = true;
                break;
            }
            progress.setItem(AlbumImport::PhotoText(total, i + 1));
            const Entry& entry = entries.at(i);
            if (!entry.refusal.isEmpty()) {
                outcome.refused << entry.refusal;
            } else if (!batch.Add(entry.outside, StageOutsideFiles(FilesOf(entry.outside)), target)
                       || (batchClock.elapsed() >= 1000 && !commit())) {
                commit(); // the photos before it stay; the batch has shown why
                failed = true;
                break;
            }
            progress.setValue(i + 1);
            progress.keepGoing();
        }
        if (!commit())
            failed = true;
    }
    if (!outcome.refused.isEmpty())
        MsgBox(RefusedOutsidePhotosText(outcome.refused), MB::OKOnly | MB::Exclamation);
    outcome.completed = !failed && !outcome.stopped;
    return outcome;
}

MailImportOutcome ImportMailDataFile(const TreeImportContext& context, const QString& path, ProgressSink& window)
{
    // The listing is read as its reader holds it (packed); the reader shows why it refuses one.
    AlbumListing mail;
    AlbumPersisterHtml reader;
    reader.setConnectionString(path);
    if (!reader.ReadListing(mail))
        return {};
    ProgressState& progress = window.begin();
    progress.setOperation(QStringLiteral("写真情報をインポート中･･･"));
    const MailImportOutcome outcome =
        ImportMailPhotos(context, mail, QFileInfo(path).absolutePath() + QLatin1Char('/'), progress);
    window.end();
    return outcome;
}
