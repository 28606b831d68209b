#include "mainwindow/AttributeCsvImport.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumStore.h"
#include "album/Draft.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/FolderTreeModel.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace AttributeCsvImport {

namespace {

const QString kDrawingFolder = QStringLiteral("DRA");
const QString kFormatStem = QStringLiteral("記録形式");
const QString kFileStem = QStringLiteral("参考図ファイル名");
const QString kMimeStem = QStringLiteral("参考図-MIME");
// The refused names listed in the report; the rest are counted.
constexpr int kListedNames = 20;

QString instanceKey(const QString& stem, int instance)
{
    return stem + QStringLiteral("%1").arg(instance, 3, 10, QLatin1Char('0'));
}

// Whether `folder` holds a file for which `test` holds.
template <typename Test>
bool holdsFile(const QString& folder, Test test)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return std::any_of(names.begin(), names.end(), test);
}

enum class LineTake { Taken, Skipped, Failed };

// One import: the box, the folders beside the CSV and what has happened so far.
class CsvRun {
public:
    CsvRun(const TreeImportContext& c, const QString& photoFolder, Outcome& outcome)
        : m_c(c),
          m_photoFolder(photoFolder + QLatin1Char('/')),
          m_drawingFolder(QDir(photoFolder).filePath(kDrawingFolder) + QLatin1Char('/')),
          m_outcome(outcome)
    {
    }

    // The photo of one line into the box `folderNo`.
    LineTake take(const AttributeCsv::ImportLine& line, qint32 folderNo, const QString& target)
    {
        if (line.photoFile.isEmpty())
            return skipped();
        const QString file = ImportSource::FileIn(m_photoFolder, line.photoFile);
        if (file.isEmpty()) {
            m_outcome.refusedNames << line.photoFile;
            return skipped();
        }
        if (!QFileInfo(file).isFile() || ImportSource::ExtensionOf(GetFileName(file)).isEmpty())
            return skipped();
        // The album kind's type test with its message, as for every file taken in.
        if (!PhotoListManager::AdmitPhotoFile(file, m_c.generalAlbum))
            return skipped();

        // The row the intake writes, the values, the folder and the drawing rows go in one transaction.
        AlbumStore* rows = m_c.photos->store();
        const bool transaction = rows && rows->BeginTrans();
        const PhotoPtr photo = m_c.intake->AddPhotoFromFile(file);
        if (!photo) {
            if (transaction)
                rows->Rollback();
            return skipped(); // the intake has said why
        }
        setValues(*photo, line.values);
        QList<DraftPtr> made;
        addDrawings(*photo, line, made);

        bool stored = !rows || rows->UpdatePhotoFolderData(*photo, folderNo);
        if (stored && rows) {
            for (const DraftRow& row : DraftRowsOf(*photo)) {
                stored = rows->InsertDraftRow(row);
                if (!stored)
                    break;
            }
        }
        if (stored && transaction)
            stored = rows->CommitTrans();
        if (!stored) {
            if (transaction)
                rows->Rollback();
            DiscardNewPhoto(*m_c.photos, photo, kUnsortedBoxKey);
            dropDrawings(made);
            MsgBox(ImportErrorText(PhotoRowFailureText(1)), MB::OKOnly | MB::Exclamation);
            return LineTake::Failed;
        }
        photo->setFolderKey(target);
        ++m_outcome.taken;
        return LineTake::Taken;
    }

private:
    LineTake skipped()
    {
        m_outcome.partial = true;
        return LineTake::Skipped;
    }

    // Every item but the third (the column of the file beside the CSV) takes its column; the photo's file name
    // keeps the name the intake gave it wherever the template has it, since its row is found by that name.
    static void setValues(Photo& photo, const QStringList& values)
    {
        const QList<PropertyPtr> items = photo.propertyList()->items();
        for (qsizetype m = 0; m < items.size() && m < values.size(); ++m) {
            if (m != 2 && items[m]->key() != kPhotoFileNameKey)
                items[m]->setValue(values[m]);
        }
    }

    // The caption of a drawing item's instance: that of the album's "001" item, followed by the instance from 2.
    QString caption(const QString& stem, int instance) const
    {
        const PropertyListPtr& album = m_c.photos->PhotoPropertyList();
        const PropertyPtr first = album ? album->Item(instanceKey(stem, 1)) : nullptr;
        const QString base = first ? first->Caption() : stem;
        return instance > 1 ? base + QString::number(instance) : base;
    }

    // The drawing file of a group, copied as a new drawing of the album; nullptr when it cannot be taken.
    DraftPtr copyDrawing(const QStringList& group)
    {
        const QString& name = group[1];
        const QString file = ImportSource::FileIn(m_drawingFolder, name);
        if (file.isEmpty()) {
            m_outcome.refusedNames << name;
            return nullptr;
        }
        const QString extension = ImportSource::ExtensionOf(name);
        // A drawing without a 記録形式 would get no row; a file that is not there or of no raster type is not taken.
        if (!QFileInfo(file).isFile() || extension.isEmpty() || !PhotoListManager::IsSupportedExtention(extension)
            || group[0].trimmed().isEmpty())
            return nullptr;
        DraftList& drafts = *m_c.photos->draftList();
        QString key;
        try {
            key = drafts.GetNewKey();
        } catch (const AppError& e) {
            // No drawing number is left: said once, and no drawing is taken from then on.
            if (!std::exchange(m_drawingNumbersUsedUp, true))
                MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
            return nullptr;
        }
        const DraftPtr drawing = drafts.Add();
        drawing->setKey(key);
        drawing->setDraftFileName(drawing->key() + QLatin1Char('.') + extension.toUpper());
        if (!CopyFileSilent(nullptr, file, NativePath(drawing->DraftFullPath()), CopyDurability::Cached)) {
            dropDrawings({drawing});
            return nullptr;
        }
        return drawing;
    }

    // The drawing groups of a line: each named file becomes the photo's next drawing, its six items the next
    // instance (made right after the instance before it).
    void addDrawings(Photo& photo, const AttributeCsv::ImportLine& line, QList<DraftPtr>& made)
    {
        PropertyList& items = *photo.propertyList();
        const bool takesDrawings = items.IsExists(instanceKey(kFileStem, 1));
        int next = 1;
        for (qsizetype g = 0; g < line.groupCount(); ++g) {
            const QStringList group = line.group(g);
            if (group.value(1).isEmpty())
                continue;
            const DraftPtr drawing = takesDrawings ? copyDrawing(group) : nullptr;
            if (!drawing) {
                m_outcome.partial = true;
                // The first drawing's items name no drawing of the album then (its MIME type stays).
                if (next == 1) {
                    for (const QString& stem : AttributeCsv::DrawingGroupStems()) {
                        if (stem != kMimeStem)
                            if (const PropertyPtr item = items.Item(instanceKey(stem, 1)))
                                item->setValue(QString());
                    }
                }
                continue;
            }
            made << drawing;
            const QStringList& stems = AttributeCsv::DrawingGroupStems();
            for (qsizetype k = 0; k < stems.size(); ++k) {
                const QString key = instanceKey(stems[k], next);
                if (!items.IsExists(key))
                    AddMultiProperty(items, stems[k], next, QString());
                const PropertyPtr item = items.Item(key);
                if (!item)
                    continue;
                item->setValue(stems[k] == kFileStem ? drawing->DraftFileName() : group.value(k));
                item->setCaption(caption(stems[k], next));
            }
            ++next;
        }
    }

    void dropDrawings(const QList<DraftPtr>& drawings)
    {
        for (const DraftPtr& d : drawings) {
            try {
                m_c.photos->draftList()->Remove(d->key());
            } catch (const AppError&) {
                // The file stays behind; the drawing has no row.
            }
        }
    }

    const TreeImportContext& m_c;
    const QString m_photoFolder;
    const QString m_drawingFolder;
    Outcome& m_outcome;
    bool m_drawingNumbersUsedUp = false;
};

// The box's folder, made to exist when it is missing; nullptr when it cannot be had.
FolderList* targetFolder(const TreeImportContext& c, const QString& target)
{
    if (const FolderListPtr there = c.root->SearchFolder(target))
        return there.get();
    QStandardItem* node = ImportFolderPath(c, target);
    FolderList* made = node ? c.model->folderOf(node) : nullptr;
    return made && made->FullPath() == target ? made : nullptr;
}

void reportRefusedNames(const QStringList& names)
{
    if (names.isEmpty())
        return;
    QStringList listed;
    for (const QString& name : names.mid(0, kListedNames))
        listed << VisibleName(name);
    if (names.size() > kListedNames)
        listed << QStringLiteral("ほか %1 件").arg(names.size() - kListedNames);
    MsgBox(QStringLiteral("次の名前はフォルダ内のファイル名ではないため、取り込みませんでした。")
               + QStringLiteral("\r\n") + listed.join(QStringLiteral("\r\n")),
           MB::OKOnly | MB::Exclamation);
}

} // namespace

QString PhotoFolderOf(const QString& csvPath)
{
    const QFileInfo csv(csvPath);
    return csv.absolutePath() + QLatin1Char('/') + csv.completeBaseName() + QStringLiteral("_JPG");
}

QString AskImportCsvPath()
{
    FileDialogRequest dialog;
    dialog.title = QStringLiteral("CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ");
    dialog.filter = QStringLiteral("CSVﾃﾞｰﾀ (*.csv)");
    const QStringList chosen = messageSeam().openFiles(dialog);
    return chosen.isEmpty() ? QString() : chosen.first().trimmed();
}

QString ImportErrorText(const QString& reason)
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（") + reason + QStringLiteral("）");
}

Outcome ImportCsv(const TreeImportContext& context, const QString& csvPath, const QString& target,
                  ProgressState& progress)
{
    Outcome outcome;
    const auto refuse = [&outcome](const QString& reason) {
        MsgBox(ImportErrorText(reason), MB::OKOnly | MB::Exclamation);
        outcome.refused = true;
        return outcome;
    };
    if (!context.root || !context.photos || !context.intake || !context.model || target.isEmpty())
        return outcome;
    // Never the unsorted box; a management box takes no imported photos.
    if (target == kUnsortedBoxKey) {
        MsgBox(QStringLiteral("作成する対象フォルダが指定されていません。"), MB::Information, QStringLiteral("確認"));
        outcome.refused = true;
        return outcome;
    }
    if (const FolderListPtr there = context.root->SearchFolder(target); there && !TakesImportedPhotos(there.get())) {
        MsgBox(FolderImportRefusedText(), MB::OKOnly | MB::Information, QStringLiteral("確認"));
        outcome.refused = true;
        return outcome;
    }

    // The photo files beside the CSV: at least one the album takes.
    const QString photoFolder = PhotoFolderOf(csvPath);
    const bool general = context.generalAlbum;
    if (!QFileInfo(photoFolder).isDir() || !holdsFile(photoFolder, [general](const QString& n) {
            return PhotoListManager::IsSupportedFile(n, general);
        }))
        return refuse(QStringLiteral("写真ファイルが存在しません"));

    // The CSV is held as it is on disk and read a record at a time, twice: once to check it whole before anything
    // is taken, once to take its lines.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(csvPath, &refusal, platform::OutsideFileLimits{kMaxCsvBytes});
    const auto unreadable = [&](const QString& reason) {
        return refuse(VisibleName(QDir::toNativeSeparators(csvPath)) + QStringLiteral(" を読み込めません。(") + reason
                      + QLatin1Char(')'));
    };
    if (!bytes)
        return unreadable(platform::outsideFileRefusalText(refusal));
    const auto recordsOf = [&bytes] {
        return CsvRecordReader(
            [pieces = std::make_shared<platform::Cp932Pieces>(*bytes)](QString& piece) { return pieces->next(piece); });
    };
    PackedStrings header;
    qsizetype records = 0;
    bool drawingsExpected = false;
    {
        CsvRecordReader reader = recordsOf();
        for (PackedStrings record; reader.next(record); ++records) {
            for (qsizetype f = 0; f < record.size(); ++f) {
                if (record.at(f).size() > kLongestValue)
                    return unreadable(kValueTooLongText);
                // A drawing group's file name (its second column) asks for the drawings' folder.
                const qsizetype column = f - AttributeCsv::kFirstGroupColumn;
                if (records > 0 && column >= 0 && column % AttributeCsv::kGroupColumns == 1 && !record.at(f).isEmpty())
                    drawingsExpected = true;
            }
            if (records == 0)
                header = record;
        }
    }
    if (records == 0)
        return refuse(QStringLiteral("CSVにﾃﾞｰﾀがありません"));
    QStringList captions;
    if (const PropertyListPtr& items = context.photos->PhotoPropertyList()) {
        for (const PropertyPtr& p : items->items())
            captions << p->Caption();
    }
    if (!AttributeCsv::IsImportHeader(header.toList(), captions))
        return refuse(QStringLiteral("CSVﾃﾞｰﾀの形式が不正です"));
    const QString drawingFolder = QDir(photoFolder).filePath(kDrawingFolder);
    if (drawingsExpected && !holdsFile(drawingFolder, [](const QString&) { return true; }))
        MsgBox(ImportErrorText(QStringLiteral("参考図ファイルが存在しません")), MB::OKOnly | MB::Exclamation);
    if (records == 1)
        return refuse(QStringLiteral("CSVに写真ﾃﾞｰﾀがありません"));

    FolderList* folder = targetFolder(context, target);
    if (!folder) {
        outcome.failed = true;
        return outcome;
    }
    const qint32 folderNo = folder->FolNumber();

    // The panes hear of the box once, at the end, whatever way the import ends.
    PhotoList& photos = *context.photos;
    const bool eventsWere = photos.EnableEvent();
    photos.setEnableEvent(false);
    const auto announce = qScopeGuard([&] {
        photos.setEnableEvent(eventsWere);
        if (outcome.taken > 0)
            photos.changeFolderKey(target);
    });

    CsvRun run(context, photoFolder, outcome);
    const int n = int(records - 1);
    progress.setMaximum(n);
    CsvRecordReader reader = recordsOf();
    PackedStrings record;
    reader.next(record); // the header
    for (int i = 0; i < n && reader.next(record); ++i) {
        if (StopConfirmed(progress)) {
            outcome.stopped = true;
            break;
        }
        const AttributeCsv::ImportLine line = AttributeCsv::ReadImportLine(std::move(record));
        record = PackedStrings();
        progress.setOperation(QStringLiteral("写真ファイル取得中") + QStringLiteral("   ") + QString::number(i + 1)
                              + QLatin1Char('/') + QString::number(n));
        progress.setItem(line.photoFile + QStringLiteral("を取り込み中"));
        if (run.take(line, folderNo, target) == LineTake::Failed) {
            outcome.failed = true;
            break;
        }
        progress.setValue(i + 1);
        progress.keepGoing();
    }

    reportRefusedNames(outcome.refusedNames);
    if (outcome.stopped || outcome.failed)
        return outcome;
    if (outcome.taken == 0)
        MsgBox(QStringLiteral("写真ファイルの取り込みに失敗しました"), MB::OKOnly | MB::Exclamation);
    else if (outcome.partial)
        MsgBox(QStringLiteral("一部取り込めなかったファイルがあります"), MB::OKOnly | MB::Exclamation);
    else
        MsgBox(QStringLiteral("正常に入力しました"), MB::OKOnly);
    return outcome;
}

} // namespace AttributeCsvImport
