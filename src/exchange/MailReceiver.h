#pragma once
// The receive of the customer edition: the mail receiver is handed an order file (the POP account, the work
// folder and the name of its result list) and writes one folder per fetched message into the work folder and one
// line per message into the result list; each message is then stored in the mail store under its uid.
//
// The order file and the work folder lie in a private folder (owner only) inside the temporary folder; the order
// file carries the stored, enciphered password and is deleted as soon as the receiver has ended, the work folder
// right after the messages are stored. The receiver's TEMP and TMP point to the private folder.
#include "album/PartialCopies.h"
#include "platform/Process.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Cp932Losses;
class QWidget;

// The account the receiver fetches from: the POP server, the user and the password as stored (enciphered).
struct ReceiveAccount {
    QString popServer;
    QString userId;
    QString storedPassword;
};

class MailReceiver {
public:
    // Runs the receiver and waits until it has ended; false when it could not be started.
    using Runner = std::function<bool(const platform::OutsideLaunch& launch)>;

    // `dataFolder`: the per-user data folder, which holds the mail store; `mailFolder`: where the private folder
    // is made (MailFolder() when empty).
    explicit MailReceiver(const QString& dataFolder, const QString& mailFolder = QString());

    // The five lines of the order file, CP932 with CR LF; a line the code page cannot hold whole is noted in
    // `losses` (when given) under its name.
    static QByteArray OrderFile(const ReceiveAccount& account, const QString& workFolder,
                                Cp932Losses* losses = nullptr);

    // Writes the order file (a value written with a "?" is named in a message before the receiver runs), runs the
    // receiver (the wait window when `run` is empty), deletes the order file and stores every message of the
    // result list. False after "Command_ToolReceiveMail" and the reason when the private folder or the order file
    // cannot be made (the receiver is not run then), false when the receiver could not be started (its wait window
    // says why; nothing is stored), and false when the result list is there but refused (not a regular file, too
    // large).
    bool Receive(const ReceiveAccount& account, QWidget* parent, const Runner& run = {});

    // Stores the message of one result-list line (the text before the first "*" is its folder) in the mail store
    // under its uid, unless a stored mail has that uid. The mail's folder is built whole under a hidden name of the
    // store and then put in place (PutAlbumInPlace): a folder of that uid without a readable uid.txt is replaced only
    // by a complete copy, and what a killed receive left is undone by the next one (RemoveDeadPartialCopies). False
    // on failure, with "CopyMail(", the step, " -" and the reason in `failure`; the message is then moved to
    // "Maildata.failed" of the data folder, where it stays for the user. Nothing is shown: the receive says every
    // failure of its result list in one message.
    bool CopyMail(const QString& line, QString* failure = nullptr);
    // The one message for the failures of a receive: a single failure as it is; several counted, the first
    // kShownFailures of them named and the rest counted.
    static QString FailuresText(const QStringList& failures);
    static constexpr int kShownFailures = 5;
    // The message after a receive that stored a mail beside a folder set aside from its place and kept there (the
    // folders `kept`, named).
    static QString KeptMailFoldersText(const QStringList& kept);
    // What storing the mail `uid` in the mail store `store` replaces: its folder, built beside it under a hidden name
    // (".<uid>.part-…", never listed as a mail).
    static ReplacementPlan StoredMailPlan(const QString& store, const QString& uid);
    // The largest result list read: a line per fetched message (a larger file is refused as unreadable).
    static constexpr qint64 kMaxResultListBytes = 4 * 1024 * 1024;

    // The work folder of the receive under way ("" outside Receive).
    const QString& workFolder() const { return m_workFolder; }

private:
    bool copyStep(const QString& line, int* step, QString* reason);
    void keepFailed(const QString& folder, const QString& name, QString* where);

    QString m_dataFolder;
    QString m_mailFolder;
    QString m_workFolder;
    // The uids of the stored mails, read once per receive (the store changes only by the copies made here).
    QSet<QString> m_storedUids;
    bool m_storedUidsRead = false;
    // The folders set aside from the places of the mails stored by this receive that stand kept beside them.
    QStringList m_kept;
};
