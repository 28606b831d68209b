#pragma once
// The mail store: the folder "Maildata" of the per-user data folder with one folder per received mail, named by
// its uid and holding "uid.txt" (first line: the uid), "mailinfo.txt" (sender, date and subject written by the
// receiver), the listing "photo.html" and the photo files. Everything here takes only uids (RecMail::IsUid) and bare
// photo names (ImportSource::IsSafeFileName), and touches only paths that resolve inside the store
// (ImportSource::LiesInside), so a received mail cannot name a file elsewhere.
#include <QDateTime>
#include <QString>
#include <QStringList>

class RecMail;
class RecMailList;

namespace MailStore {

inline const QString kStoreName = QStringLiteral("Maildata");
inline const QString kFailedName = QStringLiteral("Maildata.failed");

// The mail store of the data folder.
QString Folder(const QString& dataFolder);

// The first line of "uid.txt" in `folder`, trimmed; false in `ok` when the file cannot be read.
QString ReadUid(const QString& folder, bool* ok = nullptr);

// A date header as shown and sorted: an RFC 5322 date becomes "YYYY-MM-DD HH:MM:SS" in local time; other text is
// kept as it is.
QString ShowDate(const QString& header);

// Adds every folder of the store that is not listed yet, named by a uid, as a listed mail with its sender, date
// and subject from "mailinfo.txt" (empty sender and subject and the folder's time when the file is missing).
void LoadRecMailList(RecMailList& list);

// Reads a mail's listing into the mail (its photos held packed, RecMail::setListing) and flags its photos by
// whether their files are in its folder. A mail whose listing was read is left. False when the listing could not be
// read (the reader has said why; the mail has no photos then).
bool LoadPhoto(RecMail& mail);

// What the main window does after a save and when the album closes: mails no longer listed are removed with
// their folders; of the listed mails with photos, the files of taken photos are deleted. The first failure is
// given in `error`, the rest is still done.
bool RemoveTakenMailPhotos(RecMailList& list, QString* error = nullptr);

} // namespace MailStore
