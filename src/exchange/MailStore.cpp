/*
 * Works on the mail store folder. It locates the store, reads a mail folder's uid, turns a date
 * header into sortable text, lists the mail folders into a RecMailList, loads one mail's photo
 * listing, and deletes taken photo files and unlisted mails. LoadRecMailList adds each mail it
 * finds with the Loading mark set; LoadPhoto later attaches an album to a mail.
 * RemoveTakenMailPhotos depends on both marks: mails without Loading are removed, and only mails
 * that have an album get photo files deleted. Every folder name and photo name is checked with
 * RecMail::IsUid or ImportSource::IsSafeFileName before it is used to build a path.
 */
#include "exchange/MailStore.h"

#include "album/Album.h"
#include "album/ImportSource.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "album/RecMail.h"
#include "album/RecMailList.h"
#include "common/StringFunctions.h"
#include "delivery/AlbumPersisterHtml.h"
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMailStore, "pictorum.mail")

namespace MailStore {

QString Folder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(kStoreName);
}

QString ReadUid(const QString& folder, bool* ok)
{
    // The first line only, and only of a regular file: a FIFO or a device in its place is not waited on.
    QFile file;
    const bool opened = platform::openOutsideFile(QDir(folder).filePath(QStringLiteral("uid.txt")), file);
    if (ok)
        *ok = opened;
    if (!opened)
        return QString();
    // The read is bounded at 4096 bytes and decoded from CP932. Only the text before the first
    // newline is kept, and trimming drops the "\r" of a CRLF line, so "abc\r\n" gives "abc".
    return platform::fromCp932(file.readLine(4096)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString ShowDate(const QString& header)
{
    // The header is trimmed before parsing so that surrounding blanks do not make it invalid; an
    // unparsable header is returned unchanged.
    const QDateTime time = QDateTime::fromString(header.trimmed(), Qt::RFC2822Date);
    if (!time.isValid())
        return header;
    // Fixed-width digits in year-to-second order make string order equal to time order.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void LoadRecMailList(RecMailList& list)
{
    const QDir store(list.storeFolder());
    // When there is no store folder, the list is left untouched.
    if (!store.exists())
        return;
    // Only real subfolders are listed, in name order; symbolic links are skipped.
    const QFileInfoList folders = store.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QString key = folder.fileName();
        // Folder names that are not uids are logged and never listed.
        if (!RecMail::IsUid(key)) {
            qCWarning(lcMailStore) << "mail store folder skipped, not a uid:" << key;
            continue;
        }
        // Mails already listed are kept as they are, so repeated calls add only new folders.
        if (list.IsExists(key))
            continue;
        RecMail* mail = list.Add();
        mail->setKey(key);
        // The Loading mark tells RemoveTakenMailPhotos that this mail's folder was found in the
        // store.
        mail->setLoading(true);
        bool read = false;
        const QStringList lines = platform::readLinesCp932(folder.filePath() + QStringLiteral("/mailinfo.txt"), &read);
        // Without "mailinfo.txt" the date comes from the folder's modification time, in the same
        // format ShowDate gives, so the mail still sorts among the others.
        if (!read) {
            mail->setDateValue(folder.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            continue;
        }
        for (const QString& line : lines) {
            // The name is the text before the first comma and the value is everything after it, so
            // commas inside a subject are kept. Unknown names are ignored, and a repeated name
            // overwrites the earlier value.
            const QString name = line.section(QLatin1Char(','), 0, 0);
            const QString value = line.section(QLatin1Char(','), 1);
            if (name == QStringLiteral("From"))
                mail->setFromName(value);
            else if (name == QStringLiteral("Date"))
                mail->setDateValue(ShowDate(value));
            else if (name == QStringLiteral("Subject"))
                mail->setSubject(value);
        }
    }
}

bool LoadPhoto(RecMail& mail)
{
    // A mail that already has its album is not read again.
    if (mail.album())
        return true;
    const QString folder = mail.PhotoDir();
    if (folder.isEmpty())
        return false;
    AlbumPersisterHtml reader;
    reader.setConnectionString(folder + QStringLiteral("photo.html"));
    auto album = std::make_shared<Album>();
    if (!album->HTMLOpen(reader))
        return false;
    for (const PhotoPtr& photo : *album->photoList()) {
        const QString name = photo->AttributeText(kPhotoFileNameKey);
        // Unsafe names get no key and no existence flag.
        if (!ImportSource::IsSafeFileName(name)) {
            // Not a file of the mail's folder: shown, but it cannot be taken.
            qCWarning(lcMailStore) << "listing names a photo outside its mail:" << mail.key() << name;
            continue;
        }
        // The photo's key is its file name without the extension.
        photo->setKey(StripExtension(name));
        const QString file = ImportSource::FileIn(folder, name);
        // The flag is true only when the name resolves to a path and that path is a regular file.
        mail.setExistPhotoFile(name, !file.isEmpty() && QFileInfo(file).isFile());
    }
    // The album is attached only after a successful open, so a failed open leaves the mail without
    // an album and a later call tries again.
    mail.setAlbum(std::move(album));
    return true;
}

bool RemoveTakenMailPhotos(RecMailList& list, QString* error)
{
    bool ok = true;
    // Only the first reason reaches `error`; later failures only clear `ok`.
    const auto failed = [&](const QString& why) {
        if (ok && error)
            *error = why;
        ok = false;
    };
    QStringList unlisted;
    for (const auto& mail : list) {
        // Unlisted mails are collected here and removed after the loop, so the list is not changed
        // while it is being iterated.
        if (!mail->Loading()) {
            unlisted << mail->key();
            continue;
        }
        // Mails whose listing was never loaded have no photos to check.
        if (!mail->album())
            continue;
        for (const PhotoPtr& photo : *mail->album()->photoList()) {
            const QString name = photo->AttributeText(kPhotoFileNameKey);
            QString why;
            // A safe name whose existence flag is false has its file removed through the mail; a
            // failure is recorded and the loop goes on.
            if (ImportSource::IsSafeFileName(name) && !mail->ExistPhotoFile(name) && !mail->Remove(name, &why))
                failed(why);
        }
    }
    for (const QString& key : unlisted) {
        QString why;
        if (!list.Remove(key, &why))
            failed(why);
    }
    return ok;
}

} // namespace MailStore
