#include "photolist/PhotoCopy.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumStore.h"
#include "album/Draft.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoListManager.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace {

const QString kInspectionKey = QStringLiteral("検査結果");
const QString kCopyPassed = QStringLiteral("○：合格");
const QString kFirstDrawingFileKey = QStringLiteral("参考図ファイル名001");

QString drawingKey(const QString& stem, int n)
{
    return stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Whether an attribute is one of the drawing items of the DRAFTT family (any copy number).
bool isDrawingItem(const QString& key)
{
    for (const QString& stem : DrawingItemStems() + QStringList{kDrawingMimeStem}) {
        if (key.startsWith(stem))
            return true;
    }
    return false;
}

// The drawing file name of a drawing number with the extension of `like`: "D", seven digits, "." and the
// extension.
QString drawingFileName(qint32 number, const QString& extension)
{
    return QStringLiteral("D%1.").arg(number, 7, 10, QLatin1Char('0')) + extension;
}

// A value of the source's drawing row that names its file ("D", the old number, "." and any extension) becomes the
// copy's file name.
QString renamedValue(const QString& value, qint32 oldNumber, const QString& newFileName)
{
    if (value.compare(drawingFileName(oldNumber, GetFileExtension(value)), Qt::CaseInsensitive) == 0)
        return newFileName;
    return value;
}

class Copier {
public:
    Copier(PhotoListManager& intake, const Photo& source, const PhotoCopyTarget& target, const QString& editionCode,
           PhotoCopyRun& run)
        : m_intake(intake),
          m_source(source),
          m_target(target),
          m_edition(editionCode),
          m_run(run),
          m_photos(intake.photoList()),
          m_store(m_photos ? m_photos->store() : nullptr)
    {
    }

    PhotoCopyOutcome run(PhotoPtr* made)
    {
        if (!m_photos)
            return fail();
        try {
            // 1. The source's row, found by its own file name.
            if (m_store && !m_store->PhotoRowExists(m_source.PhotoFileName()))
                return fail();
            // 2. A new photo from the source's file: a file of the album, of which a link leading out is not taken
            //    (refused with why, as the intake refuses a file it cannot take).
            if (const PictureFile file(m_source.PhotoFullPath()); file.error() == ELOOP) {
                MsgBox(QDir::toNativeSeparators(file.path()) + QStringLiteral(" : ") + file.reason(),
                       MB::OKOnly | MB::Exclamation);
                return PhotoCopyOutcome::NotTaken;
            }
            m_copy = m_intake.AddPhotoFromFile(m_source.PhotoFullPath());
            if (!m_copy)
                return PhotoCopyOutcome::NotTaken;
            if (made)
                *made = m_copy;
            // 3. The source's values.
            copyValues();
            // 4. The values of the folder, then the row at the end of the folder.
            if (m_target.fill)
                m_target.fill(*m_copy);
            if (m_store && !m_store->UpdatePhotoFolderData(*m_copy, m_target.folderNo))
                return fail();
            m_rowPlaced = true;
            // 5. The question, once per run.
            if (m_run.hasDrawings && !m_run.asked) {
                m_run.asked = true;
                m_run.agreed = MsgBox(PasteDrawingsQuestion(), MB::OKCancel | MB::Exclamation, QStringLiteral("確認"))
                    == MsgResult::Ok;
            }
            // 6, 7. The drawings, when agreed.
            std::optional<QList<DraftRow>> sourceDrawings;
            if (m_store) {
                sourceDrawings = m_store->DraftRowsOfPhoto(PhotoNumberOf(m_source.key()));
                if (!sourceDrawings)
                    return fail();
            }
            bool itemsShown = true;
            if (m_run.asked && m_run.agreed && sourceDrawings && !sourceDrawings->isEmpty()) {
                for (const DraftRow& row : std::as_const(*sourceDrawings)) {
                    if (!copyDrawing(row))
                        return fail();
                }
                itemsShown = showDrawingItems();
            } else {
                // 8. No drawings: the copy names none. (The drawing items have no column of their own, so its
                // row stays as written.)
                for (const PropertyPtr& p : *m_copy->propertyList()) {
                    if (isDrawingItem(p->key()))
                        p->setValue(QString());
                }
            }
            m_copy->setFolderKey(m_target.folderKey);
            return itemsShown ? PhotoCopyOutcome::Copied : PhotoCopyOutcome::RunEnded;
        } catch (const AppError&) {
            return fail();
        } catch (const std::exception&) {
            return fail();
        }
    }

private:
    void copyValues()
    {
        const PropertyListPtr& to = m_copy->propertyList();
        for (const PropertyPtr& p : *m_source.propertyList()) {
            if (p->key() == kPhotoFileNameKey)
                continue;
            if (const PropertyPtr mine = to->Item(p->key()))
                mine->setValue(p->value());
            if (p->key() == kFirstDrawingFileKey && !p->text().isEmpty())
                m_run.hasDrawings = true;
            if (m_edition == kPassingEditionCode && p->key() == kInspectionKey) {
                if (const PropertyPtr mine = to->Item(kInspectionKey))
                    mine->setValue(kCopyPassed);
            }
        }
    }

    // One drawing of the source: a new drawing with its file copied and its row.
    bool copyDrawing(const DraftRow& row)
    {
        DraftList* drafts = m_photos->draftList();
        const DraftPtr original = drafts->Item(row.DraftFileName.left(8));
        if (!original)
            return false;
        const QString key = drafts->GetNewKey();
        const qint32 number = key.mid(1).toInt();
        // The name on the disk and in the row alike: the key and the source's extension in upper case.
        const QString fileName = key + QLatin1Char('.') + GetFileExtension(original->DraftFileName()).toUpper();
        const DraftPtr drawing = drafts->Add();
        drawing->setKey(key);
        drawing->setDraftFileName(fileName);

        const QString from = NativePath(original->DraftFullPath());
        const QString to = NativePath(drawing->DraftFullPath());
        if (!CopyAlbumFileSilent(from, to)) { // nothing a link out of the album leads to is copied
            dropDrawing(key);
            return false;
        }
        DraftRow copy;
        copy.DraftNo = number;
        copy.PhotoNo = PhotoNumberOf(m_copy->key());
        copy.DraftFileName = renamedValue(row.DraftFileName, row.DraftNo, fileName);
        for (int c = 0; c < copy.DCol.size(); ++c)
            copy.DCol[c] = renamedValue(row.DCol.value(c), row.DraftNo, fileName);
        if (m_store && !m_store->InsertDraftRow(copy)) {
            dropDrawing(key); // its file goes with it
            return false;
        }
        return true;
    }

    void dropDrawing(const QString& key)
    {
        try {
            m_photos->draftList()->Remove(key);
        } catch (const AppError&) {
        }
    }

    // The copy's drawing items from its drawing rows: the first row fills the "001" items, each further row m adds
    // copy m of every item. False when a copy could not be added (the template has no drawing items); an AppError
    // when the rows cannot be read.
    bool showDrawingItems()
    {
        QList<DraftRow> rows;
        if (m_store) {
            const auto found = m_store->DraftRowsOfPhoto(PhotoNumberOf(m_copy->key()));
            if (!found)
                throw AppError(3021, QStringLiteral("DRAFTT"));
            rows = *found;
        }
        PropertyList& list = *m_copy->propertyList();
        const QStringList stems = DrawingItemStems();
        int m = 0;
        for (const DraftRow& row : std::as_const(rows)) {
            ++m;
            if (m == 1) {
                for (int c = 0; c < stems.size(); ++c) {
                    if (const PropertyPtr p = list.Item(drawingKey(stems.at(c), 1)))
                        p->setValue(row.DCol.value(c));
                }
                continue;
            }
            for (int c = 0; c < stems.size(); ++c) {
                if (!AddMultiProperty(list, stems.at(c), m, row.DCol.value(c)))
                    return false;
                // The MIME item stands between the title and the spare information.
                if (c == 3 && !AddMultiProperty(list, kDrawingMimeStem, m, QString()))
                    return false;
            }
        }
        return true;
    }

    PhotoCopyOutcome fail()
    {
        discardCopy();
        MsgBox(PhotoPasteFailedText(), MB::OKOnly | MB::Exclamation);
        return PhotoCopyOutcome::Failed;
    }

    // Removes what was made for the copy: its rows, files and drawings. When its rows cannot be removed, the copy
    // stays where its row is.
    void discardCopy()
    {
        if (m_copy && m_photos)
            DiscardNewPhoto(*m_photos, m_copy, m_rowPlaced ? m_target.folderKey : kUnsortedBoxKey);
    }

    PhotoListManager& m_intake;
    const Photo& m_source;
    const PhotoCopyTarget& m_target;
    const QString& m_edition;
    PhotoCopyRun& m_run;
    PhotoList* m_photos;
    AlbumStore* m_store;
    PhotoPtr m_copy;
    bool m_rowPlaced = false;
};

} // namespace

PhotoCopyOutcome CopyPhoto(PhotoListManager& intake, const Photo& source, const PhotoCopyTarget& target,
                           const QString& editionCode, PhotoCopyRun& run, PhotoPtr* copy)
{
    return Copier(intake, source, target, editionCode, run).run(copy);
}

void DiscardNewPhoto(PhotoList& photos, const PhotoPtr& photo, const QString& keptFolderKey)
{
    if (!photo || photos.Remove(photo))
        return;
    photo->setFolderKey(keptFolderKey);
}

QString PhotoPasteFailedText()
{
    return QStringLiteral("写真の貼り付けに失敗しました。 ") + QStringLiteral("Command_PhotoPaste");
}

QString PasteDrawingsQuestion()
{
    return QStringLiteral("参考図も貼り付けますか？");
}
