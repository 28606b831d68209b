#pragma once
// The rules of the receive window: which mails are listed, the grids' sort by a header, the photo columns and
// rows of a mail, the photos a drag carries and what a drag or a delete leaves of a mail.
#include <QList>
#include <QString>
#include <QStringList>

class PropertyList;
class RecMail;
class RecMailList;

namespace ReceiveMailRules {

// The rows of the mail grid: sender, date, subject and key of every listed mail, in list order; with a partner
// address only the mails whose sender is exactly that address.
QList<QStringList> MailRows(const RecMailList& list, const QString& partnerAddress);

// A grid's sort by a header: ascending, or descending when the same column was sorted last (which is then
// forgotten). Fewer than two rows: nothing. Columns from 1.
class GridSort {
public:
    void sort(QList<QStringList>& rows, int column);
    void sortAscending(QList<QStringList>& rows, int column) const;
    void forget() { m_lastColumn = 0; }
    int lastColumn() const { return m_lastColumn; }

private:
    int m_lastColumn = 0;
};

// The attribute keys of the photo grid's columns, from the photo attribute template: "写真タイトル" first, then
// every other visible attribute except the inspection and sending ones.
QStringList PhotoColumnKeys(const PropertyList* photoTemplate);
// One row per photo of the mail's listing, in listing order, each column the photo's value of its key.
QList<QStringList> PhotoRows(const RecMail& mail, const QStringList& columnKeys);

// The "@3," entries of a drag of the photos named `fileNames`: per bare name whose photo is in the mail's listing,
// its key; the photo's selection flag is cleared so that the drop can mark it taken. `dragged` gets the names.
QStringList DragEntries(RecMail& mail, const QStringList& fileNames, QStringList* dragged);
// After the drag: every dragged photo now selected was taken (its flag goes False). True when the mail still has
// photos to take; otherwise it is no longer listed.
bool EndDrag(RecMail& mail, const QStringList& dragged);

// Takes every mail whose folder is no longer in the store (another program of the user finished with it) off the
// list; their keys.
QStringList DropGoneMails(RecMailList& list);

enum class AfterDelete { PhotosLeft, Unlisted, Removed };
// Deletes the photo files named from the mail's folder. Photos left to take: PhotosLeft. Otherwise Unlisted when
// a photo file of the mail is still in its folder (taken ones), else the mail is removed with its folder. False
// with the reason in `error` when a file or the folder cannot be deleted.
bool DeletePhotos(RecMailList& list, RecMail& mail, const QStringList& fileNames, AfterDelete* after,
                  QString* error);

} // namespace ReceiveMailRules
