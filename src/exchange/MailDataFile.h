#pragma once
// The mail sender's data file and the send: the file is made whole in a folder of its own that only this user can
// enter, inside the first temporary folder of the environment; the sender is started on it in the wait window and
// a file that is gone afterwards means the mail was sent.
#include <QByteArray>
#include <QString>

#include <memory>

class MailDataWriter;
class QWidget;

// The folder the mail data goes into: the first folder (the text before the first ";", trimmed) of TEMP, else of
// TMP; the program's own folder in the user's temporary location when both are empty (platform::privateTempFolder).
QString MailFolder();

// Whether the outside mail program `name` (platform::kMailSender or kMailReceiver) is installed; when it is not,
// says "<name> が存在しません。" and gives false. Asked before a send or receive writes anything.
bool MailProgramReady(const QString& name);

// Whether `text` has the form of one mail address (name, "@", a domain with a dot; no blanks, no option sign first).
bool IsMailAddress(const QString& text);
// The partner address of the customer edition: "OtherMail" of the section "ReceiveMail" of "MailInfo.ini" in the
// album's files folder `filesFolder` (at most 1024 characters); "" when missing or not a mail address (the file
// travels with the album).
QString PartnerAddress(const QString& filesFolder);

// A folder of its own inside the temporary folder `parent` for the files handed to the mail programs: a name no one
// can guess ("pictorum-mail-" and six characters), for its owner only, removed with its contents when the object
// goes unless it is kept. Check isValid(); failureText() says why it could not be made.
class PrivateMailFolder {
public:
    explicit PrivateMailFolder(const QString& parent);
    ~PrivateMailFolder();
    PrivateMailFolder(const PrivateMailFolder&) = delete;
    PrivateMailFolder& operator=(const PrivateMailFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // The temporary folder it was made in.
    const QString& parent() const { return m_parent; }
    QString filePath(const QString& name) const;
    // Why the folder could not be made, in the program's words naming the temporary folder
    // (platform::temporaryFolderFailureMessage); "" when it was made.
    QString failureText() const;
    // Whether the folder goes with the object (it does unless told otherwise).
    void setAutoRemove(bool remove) { m_autoRemove = remove; }

private:
    QString m_parent;
    QString m_path;
    int m_error = 0;
    bool m_autoRemove = true;
};

std::unique_ptr<PrivateMailFolder> MakePrivateMailFolder(const QString& parent);
// Creates the file `path` exclusively, readable and writable by its owner only, with `content`. False with the
// reason, naming the file, in `error` (a temporary folder `temporaryFolder` without room named as such); no file is
// left then.
bool WriteNewMailFile(const QString& path, const QByteArray& content, QString* error,
                      const QString& temporaryFolder = QString());

class MailDataFile {
public:
    MailDataFile();
    // Removes the private folder with whatever is left in it.
    ~MailDataFile();
    MailDataFile(const MailDataFile&) = delete;
    MailDataFile& operator=(const MailDataFile&) = delete;

    // Makes the private folder (owner only) inside `folder` (MailFolder() when empty) and creates "PostwickData.dat"
    // in it, exclusively, with `content`. False with the reason in errorText(); no file is left then.
    bool create(const QByteArray& content, const QString& folder = QString());
    // The same with the lines of `writer`; once the file is there, the lines it holds with a "?" are named in one
    // message.
    bool create(const MailDataWriter& writer, const QString& folder = QString());
    QString errorText() const { return m_error; }
    // The data file's path ("" before create).
    const QString& path() const { return m_path; }
    bool exists() const;
    // Deletes the data file when it is there.
    void remove();
    // Leaves the private folder and the data file in place when this object goes.
    void keep();

private:
    std::unique_ptr<PrivateMailFolder> m_folder;
    QString m_path;
    QString m_error;
};

// Runs the mail sender on `file` in the wait window (modal; the customer edition cannot close it) with the partner
// address, and waits until it has ended. True when the data file is gone afterwards: the mail was sent. A file the
// sender left (not sent, or the sender could not be started) is deleted, unless `keepLeftFile`.
bool SendMailData(MailDataFile& file, const QString& partnerAddress, const QString& editionCode, QWidget* parent,
                  bool keepLeftFile = false);
