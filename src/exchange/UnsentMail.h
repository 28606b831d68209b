#pragma once
// The rules of the customer edition's list of unsent photos (fHalMisousin): its columns, the photos it lists, the
// send state and the send of the chosen photos through the shared data-file writer and sender.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AlbumStore;
class MailDataFile;
class Photo;
class PhotoList;
class QWidget;

namespace UnsentMail {

// Column 1 "送信" ("1" chosen), 2 to 15 attribute values, 16 the hidden photo key.
constexpr int kColumns = 16;
constexpr int kChosenColumn = 1;
constexpr int kKeyColumn = 16;
// The headers of columns 1 to 16; columns 2 to 15 show the attribute of their header.
const QStringList& Headers();

// The photo's send state by the edition and its inspection result. Before the send only given; after it
// "伝送状態" takes the state, "伝送処理" becomes "しない", the row is written through `store` and "" is given.
QString GetSendState(Photo& photo, bool afterSend, const QString& editionCode, AlbumStore* store);

// The rows "表示" lists: every photo whose "伝送状態" is "未送信" or "再送信", in album order; 16 texts each,
// column 1 empty.
QList<QStringList> UnsentRows(const PhotoList& photos);

struct SendContext {
    PhotoList* photos = nullptr;
    QString subject;     // the album's proposed file name
    QString editionCode;
    QString filesFolder; // the album's files folder (the partner address)
    AlbumStore* store = nullptr;
    std::function<void()> refreshList; // the list pane, without resizing
    QString mailFolder;                // where the data file goes ("" the temporary folder)
    // Runs the sender on the file (SendMailData when empty, leaving a file the sender did not take).
    std::function<bool(MailDataFile& file, const QString& partner)> send;
    QWidget* parent = nullptr;
};

enum class Outcome { Refused, NotSent, Sent };

// Sends the photos of `keys` (in that order). Refused after its message: no subject, no key, a drawing that is
// not there (no data file stays then). NotSent: the sender left the file; nothing changes and the file stays.
// Sent: every photo's state moves on and its row is written, then the list pane is refreshed.
Outcome Send(const SendContext& context, const QStringList& keys);

} // namespace UnsentMail
