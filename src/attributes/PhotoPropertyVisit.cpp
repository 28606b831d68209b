/*
 * Keeps one photo's visit of the photo information window. On load the photo's property list is
 * cloned, and its reference drawings are read into rows along with a snapshot of their stored
 * names; edits then go only to the clone and the rows until SubOK or Cancel. Adding a drawing
 * copies its file into the draft folder, makes its item group in the clone and inserts its
 * database row at once. Deleting a drawing that was in the snapshot waits for the commit. SubOK
 * merges the clone into the photo and the list's template and writes the store in one transaction,
 * restoring both if any step fails; Cancel removes only the drawings added since the last load or
 * commit.
 */
#include "attributes/PhotoPropertyVisit.h"

#include "attributes/PhotoPropertyRules.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumStore.h"
#include "album/Draft.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/LoneSurrogates.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "platform/SaveFile.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {

const QString kFormat = QStringLiteral("記録形式");
const QString kFileName = QStringLiteral("参考図ファイル名");
const QString kSourceName = QStringLiteral("参考図ファイル日本語名");
const QString kTitle = QStringLiteral("参考図タイトル");
const QString kInfo = QStringLiteral("付加情報予備");
const QString kOldDrawing = QStringLiteral("参考図");
const QString kRegisterTitle = QStringLiteral("参考図の取込み");
// Old-version albums hold drawings in the fixed items 参考図1 to 参考図3 instead of numbered groups, so
// they can hold no more than three drawings.
constexpr int kOldDrawingSlots = 3;

// The three-digit suffix of a versioned drawing group, zero padded: 7 gives "007", 12 gives "012".
QString number(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Returns an empty text when the list has no item of that key.
QString valueOf(const PropertyList& list, const QString& key)
{
    const PropertyPtr p = list.Item(key);
    return p ? p->text() : QString();
}

// Silently does nothing when the item is absent, so groups lacking an item (such as the MIME item
// of some albums) are simply skipped.
void setValueOf(PropertyList& list, const QString& key, const QString& value)
{
    if (const PropertyPtr p = list.Item(key))
        p->setValue(value);
}

// A drawing's key in the draft list is its stored file name without the extension, so "K.JPG" is
// looked up as "K".
QString keyOfFileName(const QString& storedName)
{
    return StripExtension(storedName);
}

// The hourglass while a drawing is made.
struct BusyPointer {
    // The cursor is changed only under a GUI application, so code running under a plain core
    // application skips it; the destructor restores it on every return path of the scope.
    BusyPointer()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

// Six names in all: the MIME stem goes in at index 4, between the fourth and the fifth stored
// stem.
QStringList DrawingItemNames()
{
    QStringList names = DrawingItemStems(); // the five the drawing rows store, the MIME item before the last
    names.insert(4, kDrawingMimeStem);
    return names;
}

PhotoList* PhotoPropertyVisit::photos() const
{
    return m_photo ? m_photo->Parent() : nullptr;
}

// Resets every piece of visit state, so calling it again for the next photo starts fresh; a photo
// without a property list gets an empty clone.
void PhotoPropertyVisit::load(const PhotoPtr& photo, bool versioned)
{
    m_photo = photo;
    m_versioned = versioned;
    // The clone is what the window edits; the photo's own list changes only in
    // mergeCloneIntoPhoto.
    m_clone = photo && photo->propertyList() ? photo->propertyList()->Clone() : std::make_shared<PropertyList>();
    m_existDraft = false;
    m_rows.clear();
    m_snapshot.clear();
    m_japaneseName.clear();
    m_title.clear();

    // m_existDraft is set even when every drawing item is empty, because it records that the album
    // has drawing items, not that drawings are registered.
    QList<QPair<QString, QString>> found; // key, value
    for (const PropertyPtr& p : *m_clone) {
        if (p->key().startsWith(kFileName) && p->MultiValue()) {
            m_existDraft = true;
            if (!p->text().isEmpty())
                found.append({p->key(), p->text()});
        } else if (p->Caption() == QLatin1String("写真ファイル日本語名")) {
            m_japaneseName = p->text();
        } else if (p->Caption() == QLatin1String("写真タイトル")) {
            m_title = p->text();
        }
    }
    // Old-version slots are looked up by fixed key and count toward m_existDraft when present;
    // only filled slots become rows.
    if (!m_versioned) {
        for (int n = 1; n <= kOldDrawingSlots; ++n) {
            const PropertyPtr p = m_clone->Item(kOldDrawing + QString::number(n));
            if (!p)
                continue;
            m_existDraft = true;
            if (!p->text().isEmpty())
                found.append({p->key(), p->text()});
        }
    }
    // Rows keep the order in which the items appear in the clone, and the snapshot holds the
    // stored names present at load, which later decides which drawings a cancel or a commit
    // removes.
    for (const auto& [key, value] : std::as_const(found)) {
        DrawingRow row;
        row.storedName = GetFileName(value);
        row.itemKey = key;
        if (m_versioned) {
            // The last three characters of the file-name key give the group suffix: the key
            // 参考図ファイル名002 reads 記録形式002, 参考図タイトル002 and so on.
            const QString n = key.right(3);
            row.format = valueOf(*m_clone, kFormat + n);
            row.sourceName = LeftCharacters(valueOf(*m_clone, kSourceName + n), maxLength(SourceNameCol));
            row.title = LeftCharacters(valueOf(*m_clone, kTitle + n), maxLength(TitleCol));
            row.info = LeftCharacters(valueOf(*m_clone, kInfo + n), maxLength(InfoCol));
        } else {
            row.format = GetFileExtension(row.storedName).toUpper();
        }
        m_rows.append(row);
        m_snapshot.append(row.storedName);
    }
}

// Only the three editable columns are taken; a row or a column out of range is ignored without a
// message.
void PhotoPropertyVisit::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || col < SourceNameCol || col > InfoCol)
        return;
    DrawingRow& r = m_rows[row];
    // Half of a surrogate pair alone (typed or pasted) is no character: it is taken as U+FFFD and named.
    LoneSurrogates halves;
    const QString item = col == SourceNameCol ? kSourceName : col == TitleCol ? kTitle : kInfo;
    // The text is cut to the column's length before lone halves are looked for; the label naming
    // the place in the message is the stored name and the item name.
    const QString cut = halves.take(r.storedName + QLatin1Char(' ') + item, LeftCharacters(text, maxLength(col)));
    if (!halves.isEmpty())
        MsgBox(halves.text(), MB::OKOnly | MB::Exclamation);
    switch (col) {
    case SourceNameCol: r.sourceName = cut; break;
    case TitleCol: r.title = cut; break;
    case InfoCol: r.info = cut; break;
    default: break;
    }
}

// Returns an empty path when the photo has no list, the row is out of range, or the draft list has
// no entry for the stored name.
QString PhotoPropertyVisit::drawingPath(int row) const
{
    PhotoList* list = photos();
    if (!list || row < 0 || row >= m_rows.size())
        return QString();
    // The draft key is the stored name without its extension, as keyOfFileName derives it.
    const DraftPtr draft = list->draftList()->Item(keyOfFileName(m_rows.at(row).storedName));
    return draft ? draft->DraftFullPath() : QString();
}

bool PhotoPropertyVisit::snapshotHas(const QString& storedName) const
{
    return m_snapshot.contains(storedName, Qt::CaseInsensitive);
}

// The checks run in order and each refusal shows its own message and changes nothing: a path that
// is too long, a file that is missing, a format that cannot be converted, the filter mode, and the
// old-version limit of three. Only after all of them is the file probed, copied and registered.
bool PhotoPropertyVisit::AddDraft(const QString& path, const QString& mode)
{
    using namespace PhotoProperty;
    PhotoList* list = photos();
    if (!list || !m_photo)
        return false;
    if (PathTooLong(path)) {
        MsgBox(PathTooLongMessage(path), MB::Critical, QStringLiteral("確認"));
        return false;
    }
    if (!FileExists(path)) {
        MsgBox(QStringLiteral("該当ファイルが存在しません。"), MB::Exclamation);
        return false;
    }
    const QString ext = GetFileExtension(path);
    // A drawing of a type the export writes anew as JPEG (a vector drawing, a raster type other than JPEG and TIFF)
    // must be a picture the reader decodes: one that no reader here knows could never be delivered, and is refused
    // before anything is asked.
    if (!IsDraftExt(ext) && IsImageOrVectorExt(ext)) {
        PictureReader drawing = PictureReader::ofOutsideFile(path);
        if (drawing.format().isEmpty() && drawing.outcome() != PictureOutcome::NotRead) {
            MsgBox(GetFileName(path) + QStringLiteral(" は電子納品で画像(JPEG)に変換できない形式のため取り込めません"),
                   MB::Exclamation, kRegisterTitle);
            return false;
        }
    }
    // The mode decides what is accepted: kFilterDrawings takes only drawing extensions; kFilterAll
    // takes anything, but asks for approval when the extension is not a drawing one; any other
    // mode takes image and vector extensions.
    bool accepted = false;
    if (mode == kFilterDrawings) {
        accepted = IsDraftExt(ext);
    } else if (mode == kFilterAll) {
        if (!IsDraftExt(ext)) {
            const QString question = QStringLiteral("[参考図記録形式：JPEG,TIFF]\r\r") + ext.toUpper()
                + QStringLiteral("形式のファイルの登録には監督職員の承認が必要です。そのまま登録されますか？");
            if (MsgBox(question, MB::YesNo | MB::Exclamation, kRegisterTitle) != MsgResult::Yes)
                return false;
        }
        accepted = true;
    } else {
        accepted = IsImageOrVectorExt(ext);
    }
    if (!accepted) {
        MsgBox(GetFileName(path) + QStringLiteral(" はファイル形式が対応していないため取り込めません"), MB::Exclamation,
               kRegisterTitle);
        return false;
    }
    // Counts rows, not filled slots, since each row of an old-version album holds one of the three
    // slots.
    if (!m_versioned && m_rows.size() >= kOldDrawingSlots) {
        MsgBox(QStringLiteral("旧バージョンのデータのため3件までしか登録できません"), MB::OKOnly, kRegisterTitle);
        return false;
    }

    // Lives until the function returns, so the wait cursor is shown across the probe, the copy and
    // the database insert.
    BusyPointer busy;
    const QString format = RecordFormat(path);
    // A drawing that is not a JPEG file must be readable as an image before it is taken in (types the program
    // cannot decode, such as vector drawings, are taken as they are).
    if (format != QLatin1String("JPG")) {
        // Through the image files' gate: a FIFO or a device chosen is refused at once, not waited on. Judged before it
        // is decoded, by the one reader.
        // Decoded to its end at a small size: a band at a time where its decoder can, the drawing never held whole.
        PictureReader probe = PictureReader::ofOutsideFile(path);
        const bool known = !probe.format().isEmpty();
        if (probe.outcome() == PictureOutcome::NotRead
            || ((IsDraftExt(ext) || known) && probe.read(SizeToJudge).isNull())) {
            QString text = GetFileName(path) + QStringLiteral(" を画像として読み込めません。");
            if (!probe.problem().isEmpty())
                text += QStringLiteral("\r\n") + DrawingReason(probe.problem());
            MsgBox(text, MB::Critical, QStringLiteral("AddDraft"));
            return false;
        }
    }

    // GetNewKey may throw, for example when no key is left; nothing has been made yet, so only the
    // message is needed.
    DraftList* drafts = list->draftList();
    QString key;
    try {
        key = drafts->GetNewKey();
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
        return false;
    }
    DrawingRow row;
    row.format = format;
    row.storedName = key + QLatin1Char('.') + format;
    row.sourceName = LeftCharacters(GetFileName(path), maxLength(SourceNameCol));
    row.title = LeftCharacters(StripExtension(GetFileName(path)), maxLength(TitleCol));

    const DraftPtr draft = drafts->Add();
    draft->setKey(key);
    draft->setDraftFileName(row.storedName);
    bool itemsMade = false;
    // Undoes in reverse order of making: the item group if fillGroup made it, then the draft
    // entry; a failing draft removal is ignored so that the caller's message still shows.
    auto undo = [&] {
        if (itemsMade)
            removeGroup(row.itemKey);
        try {
            drafts->Remove(key);
        } catch (const AppError&) {
        }
    };

    // readError names a failure to read the chosen file, and error a failure to write the copy;
    // these two are told apart in the message below.
    int error = 0;
    int readError = 0;
    if (!CopyFileSilent(nullptr, path, NativePath(draft->DraftFullPath()), CopyDurability::Durable, &error,
                        &readError)) {
        undo();
        QString text = GetFileName(path) + QStringLiteral(" を参考図フォルダにコピーできません。");
        if (readError != 0) // the drawing's own file, not the album's folder
            text += QStringLiteral("\r\n") + ReadFailureReason(readError);
        else if (error != 0)
            text += QStringLiteral("\r\n") + platform::writeFailureText(NativePath(draft->DraftFullPath()), error);
        MsgBox(text, MB::Critical, QStringLiteral("AddDraft"));
        return false;
    }
    // The item group is made only after the copy succeeded, so a failed copy leaves the clone
    // untouched.
    itemsMade = fillGroup(row);
    if (!itemsMade) {
        undo();
        MsgBox(QStringLiteral("参考図の項目を追加できません。"), MB::Critical, QStringLiteral("AddDraft"));
        return false;
    }
    // Without a store, the drawing lives only in the draft list and the clone until the commit.
    if (AlbumStore* store = list->store()) {
        DraftRow dbRow;
        // The database numbers are the last seven characters of the draft key and of the photo
        // key, read as integers.
        dbRow.DraftNo = key.right(7).toInt();
        dbRow.PhotoNo = m_photo->key().right(7).toInt();
        dbRow.DraftFileName = row.storedName;
        dbRow.DCol = rowColumns(row);
        if (!store->InsertDraftRow(dbRow)) { // the store has told why
            undo();
            return false;
        }
    }
    // The new row is not put in the snapshot, so Cancel and DeleteDraft treat it as added in this
    // visit and remove its file and database row.
    m_rows.append(row);
    return true;
}

// Gives the row its item key and returns false when no group could be made. Old-version albums
// take the first empty slot of the three. Versioned albums reuse group 001 while its file name is
// empty; otherwise they clone the last group forward.
bool PhotoPropertyVisit::fillGroup(DrawingRow& row)
{
    if (!m_versioned) {
        for (int n = 1; n <= kOldDrawingSlots; ++n) {
            const PropertyPtr p = m_clone->Item(kOldDrawing + QString::number(n));
            if (p && p->text().isEmpty()) {
                p->setValue(row.storedName);
                row.itemKey = p->key();
                return true;
            }
        }
        return false;
    }
    // A versioned album without group 001 has no pattern to copy, so no drawing can be added.
    const PropertyPtr first = m_clone->Item(kFileName + number(1));
    if (!first)
        return false;
    int n = 1;
    if (!first->text().isEmpty()) {
        // The search starts at the last row's group and moves forward past existing groups. If the
        // last row is 002 and group 003 already exists, n becomes 4 and group 003 is cloned as
        // 004. Group 999 is the highest allowed.
        n = m_rows.isEmpty() ? 1 : qMax(1, m_rows.last().itemKey.right(3).toInt());
        while (n < 1000 && m_clone->IsExists(kFileName + number(n)))
            ++n;
        if (n >= 1000)
            return false;
        try {
            for (const QString& name : DrawingItemNames()) {
                const PropertyPtr previous = m_clone->Item(name + number(n - 1));
                if (!previous)
                    continue;
                const PropertyPtr copy = previous->Clone();
                copy->setKey(name + number(n));
                // The caption takes the plain number without padding, so group 004 gets the
                // caption name + "4" while the key ends in "004".
                copy->setCaption(name + QString::number(n));
                m_clone->AddAfter(previous, copy);
            }
        } catch (const AppError&) {
            row.itemKey = kFileName + number(n);
            removeGroup(row.itemKey);
            return false;
        }
    }
    const QString nnn = number(n);
    setValueOf(*m_clone, kFormat + nnn, row.format);
    setValueOf(*m_clone, kFileName + nnn, row.storedName);
    setValueOf(*m_clone, kSourceName + nnn, row.sourceName);
    setValueOf(*m_clone, kTitle + nnn, row.title);
    setValueOf(*m_clone, kDrawingMimeStem + nnn, row.sourceName);
    setValueOf(*m_clone, kInfo + nnn, QString());
    row.itemKey = kFileName + nnn;
    return true;
}

// Versioned group 001 is kept as the pattern for later groups, so its values are cleared, except
// the MIME item, which keeps its value; any other group's items are removed. An old-version slot
// is just emptied.
void PhotoPropertyVisit::removeGroup(const QString& itemKey)
{
    if (!m_versioned) {
        setValueOf(*m_clone, itemKey, QString());
        return;
    }
    const QString nnn = itemKey.right(3);
    for (const QString& name : DrawingItemNames()) {
        if (nnn == QLatin1String("001")) {
            if (name != kDrawingMimeStem)
                setValueOf(*m_clone, name + nnn, QString());
        } else {
            m_clone->Remove(name + nnn);
        }
    }
}

// Removes a drawing's database row and its draft entry at once. A failure to remove the draft
// entry is swallowed.
void PhotoPropertyVisit::removeDrawingNow(const QString& storedName)
{
    PhotoList* list = photos();
    if (!list)
        return;
    if (AlbumStore* store = list->store())
        store->DeleteDraftData(storedName);
    try {
        list->draftList()->Remove(keyOfFileName(storedName));
    } catch (const AppError&) {
        // the file stays behind; no row and no item names it
    }
}

// The No button is the default, so pressing Enter keeps the drawing.
bool PhotoPropertyVisit::DeleteDraft(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const DrawingRow r = m_rows.at(row);
    const QString question = QStringLiteral("参考図 '") + r.sourceName + QStringLiteral("' を削除してもよろしいですか？");
    if (MsgBox(question, MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("確認")) != MsgResult::Yes)
        return false;
    removeGroup(r.itemKey);
    // A drawing that was in the snapshot keeps its file and database row until the commit, so that
    // a cancel can still restore it; one added in this visit goes now.
    if (!snapshotHas(r.storedName))
        removeDrawingNow(r.storedName);
    m_rows.removeAt(row);
    return true;
}

QStringList PhotoPropertyVisit::rowColumns(const DrawingRow& row) const
{
    return {row.format, row.storedName, row.sourceName, row.title, row.info};
}

// Copies the clone onto the photo's list. Existing items take the value and the caption, and a
// changed caption goes to the template too. New multi-value items are placed next to their kin via
// SearchMulti. New items go to the template without their value. Items gone from the clone are
// dropped from both. m_dirtyTemplate is set whenever the template may differ.
void PhotoPropertyVisit::mergeCloneIntoPhoto()
{
    PhotoList* list = photos();
    const PropertyListPtr& target = m_photo->propertyList();
    const PropertyListPtr templ = list ? list->PhotoPropertyList() : nullptr;
    for (const PropertyPtr& item : *m_clone) {
        if (const PropertyPtr own = target->Item(item->key())) {
            own->setValue(item->value());
            if (own->Caption() != item->Caption()) {
                own->setCaption(item->Caption());
                if (templ) {
                    if (const PropertyPtr t = templ->Item(item->key()))
                        t->setCaption(item->Caption());
                }
                m_dirtyTemplate = true;
            }
            continue;
        }
        // A multi-value item goes into the template only when it is visible and the template lacks
        // it; a plain new item is added there whenever the template lacks it.
        if (item->MultiValue()) {
            const PropertyPtr before = target->SearchMulti(item);
            if (before)
                target->AddAfter(before, item->Clone());
            else
                target->Add(item->Clone());
            if (item->Visible() && templ && !templ->IsExists(item->key())) {
                const PropertyPtr empty = item->Clone();
                empty->setValue(QString());
                if (const PropertyPtr tBefore = templ->SearchMulti(item))
                    templ->AddAfter(tBefore, empty);
                else
                    templ->Add(empty);
                m_dirtyTemplate = true;
            }
        } else {
            target->Add(item->Clone());
            if (templ && !templ->IsExists(item->key())) {
                const PropertyPtr empty = item->Clone();
                empty->setValue(QString());
                templ->Add(empty);
            }
            m_dirtyTemplate = true;
        }
    }
    // Keys are gathered first and removed afterwards, so the loop over target does not remove
    // items from the list it is walking.
    QStringList gone;
    for (const PropertyPtr& own : *target) {
        if (!m_clone->IsExists(own->key()))
            gone << own->key();
    }
    for (const QString& key : std::as_const(gone)) {
        target->Remove(key);
        if (templ && templ->IsExists(key)) {
            templ->Remove(key);
            m_dirtyTemplate = true;
        }
    }
    if (!gone.isEmpty())
        m_dirtyTemplate = true;
}

// Does nothing and returns false when the photo or its property list is missing; a failed save
// also marks the visit cancelled.
bool PhotoPropertyVisit::SubOK()
{
    PhotoList* list = photos();
    if (!m_photo || !m_photo->propertyList())
        return false;
    // The grid's texts go into the drawing items of the clone.
    if (m_versioned) {
        for (const DrawingRow& row : std::as_const(m_rows)) {
            const QString nnn = row.itemKey.right(3);
            setValueOf(*m_clone, kFormat + nnn, row.format);
            setValueOf(*m_clone, kFileName + nnn, row.storedName);
            setValueOf(*m_clone, kSourceName + nnn, row.sourceName);
            setValueOf(*m_clone, kTitle + nnn, row.title);
            setValueOf(*m_clone, kInfo + nnn, row.info);
        }
    }
    // Drawings in the snapshot but no longer among the rows are the deletions left for the commit;
    // stored names are compared ignoring case.
    QStringList deleted;
    for (const QString& name : std::as_const(m_snapshot)) {
        const bool kept = std::any_of(m_rows.cbegin(), m_rows.cend(), [&name](const DrawingRow& r) {
            return r.storedName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!kept)
            deleted << name;
    }

    // Copies taken before merging let a failed write restore the photo and the template exactly.
    const PropertyListPtr photoBefore = m_photo->propertyList()->Clone();
    const PropertyListPtr templateBefore = list ? list->PhotoPropertyList()->Clone() : nullptr;
    const bool dirtyBefore = m_dirtyTemplate;
    // Reset so that after the merge m_dirtyTemplate tells whether this commit changed the
    // template; the earlier value is joined back on success or restored on failure.
    m_dirtyTemplate = false;
    bool templateChanged = false;
    bool written = true;
    bool began = false;
    AlbumStore* store = list ? list->store() : nullptr;
    try {
        mergeCloneIntoPhoto();
        templateChanged = m_dirtyTemplate;
        if (templateChanged && list)
            list->RefrectPhotoPropertyList();
        if (store) {
            // Each step runs only while the ones before it succeeded; a begun transaction is
            // rolled back on any failure, including an AppError thrown inside it.
            written = began = store->BeginTrans();
            for (const QString& name : std::as_const(deleted)) {
                if (written)
                    written = store->DeleteDraftData(name);
            }
            if (written)
                written = store->UpdatePhotoData(*m_photo);
            for (const DrawingRow& row : std::as_const(m_rows)) {
                if (written)
                    written = store->ChangeDraftColumns(row.storedName, rowColumns(row));
            }
            if (written)
                written = store->CommitTrans();
            if (!written && began)
                store->Rollback();
        }
    } catch (const AppError&) {
        if (began)
            store->Rollback();
        written = false;
    }
    // Without a store, written stays true, so only the merge itself can fail, by throwing.
    if (!written) {
        m_photo->setPropertyList(photoBefore);
        if (list && templateBefore) {
            list->setPhotoPropertyList(templateBefore);
            if (templateChanged)
                list->RefrectPhotoPropertyList();
        }
        m_dirtyTemplate = dirtyBefore;
        m_canceled = true;
        MsgBox(QStringLiteral("写真情報をアルバムに保存できませんでした。写真の情報は変更されていません。"), MB::Exclamation);
        return false;
    }
    m_dirtyTemplate = m_dirtyTemplate || dirtyBefore;
    // Draft files are removed only after the commit succeeded, so a failed save never loses a
    // drawing the photo still names.
    for (const QString& name : std::as_const(deleted)) {
        try {
            list->draftList()->Remove(keyOfFileName(name));
        } catch (const AppError&) {
            // the file stays behind; no row and no item names it any more
        }
    }
    // The snapshot becomes the committed rows, so a later Cancel keeps them.
    m_snapshot.clear();
    for (const DrawingRow& row : std::as_const(m_rows))
        m_snapshot << row.storedName;
    m_canceled = false;
    m_committed = true;
    return true;
}

void PhotoPropertyVisit::Cancel()
{
    // Walks backwards so that removeAt does not shift rows not yet visited. Only rows missing from
    // the snapshot, which are those added since the last load or commit, are removed along with
    // their files.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (snapshotHas(m_rows.at(i).storedName))
            continue;
        removeDrawingNow(m_rows.at(i).storedName);
        m_rows.removeAt(i);
    }
    m_canceled = true;
}
