#pragma once
// "ToolPostwick" of the folder tree: the photos of the selected folder and its sub-folders go to the mail sender.
// In the customer edition only photos marked "伝送処理" "する" go, after the subject and the inspected photos were
// checked, each with the transmission state it is sent with; once the sender has taken the data file their states
// move on. The other editions send every photo of the folder with its visible essential or locked attributes.
// The photos sent are the selected ones; every other photo of the album is not selected.
#include <QString>

#include <functional>

class AlbumStore;
class MailDataFile;
class PhotoList;
class QWidget;

struct FolderMailContext {
    PhotoList* photos = nullptr; // the album's photos (with its drawings)
    QString folderKey;           // the selected folder's full path
    QString editionCode;         // "0", "11", "12" ...
    // SetSubject: the customer edition's subject as the main window proposes it.
    std::function<QString()> subject;
    QString filesFolder;         // the album's files folder (its "MailInfo.ini")
    AlbumStore* store = nullptr; // where the photos' rows are written
    // ListPhotoFolderRefreshView after the states changed.
    std::function<void()> refreshList;
    QString mailFolder; // where the data file's private folder is made; "" the temporary folder
    // Runs the sender on the data file and answers whether the mail was sent; by default SendMailData.
    std::function<bool(MailDataFile& file, const QString& partnerAddress)> send;
    QWidget* parent = nullptr;
};

enum class FolderMailOutcome {
    Refused, // a message said why; nothing was written
    NotSent, // the sender left the data file: no photo changed, the file is deleted
    Sent,
};

FolderMailOutcome Command_Postwick(const FolderMailContext& context);
