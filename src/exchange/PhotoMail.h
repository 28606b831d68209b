#pragma once
// The send of photos through the mail sender, shared by the folder tree's and the photo list's mail commands. In
// the customer edition only photos marked "伝送処理" "する" go, after the subject and the inspected photos were
// checked, each with the transmission state of the caller's table; once the sender has taken the data file their
// states move on and their rows are written. The other editions send every photo given with its visible essential
// or locked attributes.
#include "album/Photo.h"
#include "exchange/MailSendState.h"

#include <QList>
#include <QString>

#include <functional>

class AlbumStore;
class MailDataFile;
class PhotoList;
class QWidget;

struct PhotoMailContext {
    PhotoList* photos = nullptr; // the album's photos (with its drawings)
    QString editionCode;         // "0", "11", "12" ...
    // SetSubject: the customer edition's subject as the main window proposes it.
    std::function<QString()> subject;
    QString filesFolder;         // the album's files folder (its "MailInfo.ini")
    AlbumStore* store = nullptr; // where the photos' rows are written
    // The photo list redrawn after the states changed.
    std::function<void()> refreshList;
    QString mailFolder; // where the data file's private folder is made; "" the temporary folder
    // Runs the sender on the data file and answers whether the mail was sent; by default SendMailData.
    std::function<bool(MailDataFile& file, const QString& partnerAddress)> send;
    QWidget* parent = nullptr;
    // The routine named when the data file cannot be made.
    QString routine;
    // The customer edition refuses a photo whose file is missing (the photo list's mail).
    bool checkPhotoFiles = false;
};

enum class PhotoMailOutcome {
    Refused, // a message said why; nothing was written (also when no photo goes)
    NotSent, // the sender left the data file: no photo changed, the file is deleted
    Sent,
};

// The message of a send with no photo to go (information icon, titled kNoPhotoToSendTitle).
inline const QString kNoPhotoToSendText = QStringLiteral("送信する写真が選ばれていません");
inline const QString kNoPhotoToSendTitle = QStringLiteral("メール選択確認");

// Sends the photos of `candidates` (in that order) that go. `chosen` hears which photos go once the checks have
// passed, before anything is written.
PhotoMailOutcome SendPhotoMail(const PhotoMailContext& context, const QList<PhotoPtr>& candidates,
                               const SendStateTable& table,
                               const std::function<void(const QList<PhotoPtr>& chosen)>& chosen = {});
