/*
 * Holds the window-free decisions of the receive window, working on RecMailList, RecMail and grid
 * rows as string lists with columns counted from 1. A drag takes two calls: DragEntries clears the
 * selection flag of each photo it carries. After the drop, EndDrag treats a photo whose flag is
 * set again as taken. After a delete or a drag, CheckPhotoFile decides whether the mail stays
 * listed.
 */
#include "exchange/ReceiveMailRules.h"

#include "album/AlbumListing.h"
#include "album/ImportSource.h"
#include "album/Photo.h"
#include "album/PropertyList.h"
#include "album/RecMailList.h"
#include "common/DragEntries.h"
#include "common/StringFunctions.h"
#include "exchange/MailSendState.h"
#include "exchange/MailStore.h"

#include <QFileInfo>

#include <algorithm>

namespace ReceiveMailRules {

namespace {

// The photo of the mail's listing named `fileName`, from 0; -1 when none is.
int photoOf(const RecMail& mail, const QString& fileName)
{
    // Mails without a loaded listing, and names that ImportSource::IsSafeFileName rejects, match
    // no photo; the lookup uses the name without its extension.
    if (!mail.listing() || !ImportSource::IsSafeFileName(fileName))
        return -1;
    return mail.PhotoOfKey(StripExtension(fileName));
}

} // namespace

QList<QStringList> MailRows(const RecMailList& list, const QString& partnerAddress)
{
    QList<QStringList> rows;
    for (const auto& mail : list) {
        // Mails not marked Loading are skipped; an empty partner address admits every sender.
        if (!mail->Loading() || (!partnerAddress.isEmpty() && mail->FromName() != partnerAddress))
            continue;
        rows << QStringList{mail->FromName(), mail->DateValue(), mail->Subject(), mail->key()};
    }
    return rows;
}

void GridSort::sortAscending(QList<QStringList>& rows, int column) const
{
    // stable_sort keeps equal rows in their previous order; value() gives empty text for a short
    // row, so such rows sort first.
    std::stable_sort(rows.begin(), rows.end(),
                     [column](const QStringList& a, const QStringList& b) { return a.value(column - 1) < b.value(column - 1); });
}

void GridSort::sort(QList<QStringList>& rows, int column)
{
    if (rows.size() < 2)
        return;
    sortAscending(rows, column);
    // A second click on the same column reverses the ascending order and forgets the column; e.g.
    // clicks on 2, 2, 2 give ascending, descending, ascending.
    if (column == m_lastColumn) {
        std::reverse(rows.begin(), rows.end());
        m_lastColumn = 0;
    } else {
        m_lastColumn = column;
    }
}

QStringList PhotoColumnKeys(const PropertyList* photoTemplate)
{
    if (!photoTemplate)
        return {};
    static const QStringList left = {QStringLiteral("検査年月日"), QStringLiteral("検査者"), kInspectionKey,
                                     kSendToDoKey, kSendStateKey};
    // The title column always comes first, whether or not its attribute is visible.
    QStringList keys{kPhotoTitleKey};
    for (const PropertyPtr& p : *photoTemplate) {
        if (p->Visible() && p->key() != kPhotoTitleKey && !left.contains(p->key()))
            keys << p->key();
    }
    return keys;
}

QList<QStringList> PhotoRows(const RecMail& mail, const QStringList& columnKeys)
{
    QList<QStringList> rows;
    const AlbumListing* photos = mail.listing();
    if (!photos)
        return rows;
    rows.reserve(photos->count());
    for (int i = 0; i < photos->count(); ++i) {
        QStringList row;
        row.reserve(columnKeys.size());
        for (const QString& key : columnKeys)
            row << photos->text(i, key);
        rows << row;
    }
    return rows;
}

QStringList DragEntries(RecMail& mail, const QStringList& fileNames, QStringList* dragged)
{
    QStringList entries;
    for (const QString& name : fileNames) {
        const int photo = photoOf(mail, name);
        if (photo < 0)
            continue;
        // Each entry is the mail-photo prefix followed by the file name without its extension.
        entries << DragEntry::prefix(DragEntryKind::MailPhoto) + StripExtension(name);
        mail.setPhotoSelected(photo, false);
        if (dragged)
            *dragged << name;
    }
    return entries;
}

bool EndDrag(RecMail& mail, const QStringList& dragged)
{
    for (const QString& name : dragged) {
        const int photo = photoOf(mail, name);
        // Only photos whose flag was set again after DragEntries cleared it have their file marked
        // absent.
        if (photo >= 0 && mail.IsPhotoSelected(photo))
            mail.setExistPhotoFile(name, false);
    }
    if (mail.CheckPhotoFile())
        return true;
    // With no photos left, the mail stops being listed but stays in the list.
    mail.setLoading(false);
    return false;
}

QStringList DropGoneMails(RecMailList& list)
{
    QStringList gone;
    for (const auto& mail : list)
        if (!mail->IsStored())
            gone << mail->key();
    // Keys are gathered first and removed afterwards, so the list is not changed while it is
    // iterated.
    for (const QString& key : std::as_const(gone))
        list.Remove(key); // no folder to remove: only the list changes
    return gone;
}

bool DeletePhotos(RecMailList& list, RecMail& mail, const QStringList& fileNames, AfterDelete* after, QString* error)
{
    // Stops at the first file that cannot be deleted, leaving `after` as it was; files deleted
    // before it stay deleted.
    for (const QString& name : fileNames) {
        if (!mail.Remove(name, error))
            return false;
    }
    if (mail.CheckPhotoFile()) {
        *after = AfterDelete::PhotosLeft;
        return true;
    }
    const QString folder = mail.PhotoDir();
    bool fileLeft = false;
    // An empty PhotoDir counts as no file left; otherwise any of the mail's photo files still in
    // the folder keeps the mail, unlisted, instead of removed.
    for (const QString& name : mail.photoFileNames())
        fileLeft = fileLeft || (!folder.isEmpty() && QFileInfo(folder + name).isFile());
    if (fileLeft) {
        mail.setLoading(false);
        *after = AfterDelete::Unlisted;
        return true;
    }
    *after = AfterDelete::Removed;
    return list.Remove(mail.key(), error);
}

} // namespace ReceiveMailRules
