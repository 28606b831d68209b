#pragma once
// One received mail of the mail store: its folder (named by the mail's uid), what is shown of it, its photos read
// from its listing, and per photo file whether it is still to be taken. The received-mail window keeps a list of
// them; the photo intake reads the mail whose photos are being dragged (PhotoListManager::AddPhotoFromMail).
#include <QBitArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class AlbumListing;

class RecMail {
public:
    // `storeFolder`: the mail store the mail's folder lies in.
    explicit RecMail(const QString& storeFolder);
    ~RecMail();
    RecMail(const RecMail&) = delete;
    RecMail& operator=(const RecMail&) = delete;

    // Per photo file name: the photo is still to be taken. False for a name never set.
    bool ExistPhotoFile(const QString& fileName) const;
    // Stores the flag; the names keep the order they were first set in.
    void setExistPhotoFile(const QString& fileName, bool exists);
    // The photo file names with a flag, in that order.
    QStringList photoFileNames() const;

    // The mail's photos as read from its listing, held packed; nullptr until read or after a failed read.
    const AlbumListing* listing() const { return m_listing.get(); }
    // Takes the photos read. A photo's key is its file name without the extension when that is a bare file name; a
    // photo of any other name has the key "". Every photo's selection mark is cleared.
    void setListing(std::shared_ptr<const AlbumListing> listing);
    // The first photo (from 0) with the key `key`; -1 when none has it.
    int PhotoOfKey(const QString& key) const;
    // A photo's selection mark: cleared when a drag of it starts, set when the drop took it.
    bool IsPhotoSelected(int photo) const { return m_selected.testBit(photo); }
    void setPhotoSelected(int photo, bool selected) { m_selected.setBit(photo, selected); }

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    const QString& FromName() const { return m_fromName; }
    void setFromName(const QString& v) { m_fromName = v; }
    const QString& DateValue() const { return m_dateValue; }
    void setDateValue(const QString& v) { m_dateValue = v; }
    const QString& Subject() const { return m_subject; }
    void setSubject(const QString& v) { m_subject = v; }
    // The mail is listed; false once nothing is left to take.
    bool Loading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }

    // The mail's folder in the store, with a trailing separator; "" when the key is not a uid (no folder of the
    // store can be meant then).
    QString PhotoDir() const;
    // Deletes the photo file of that name from the mail's folder when it is there, then clears its flag. False with
    // the reason in `error` when the file cannot be deleted or the name is not a bare file name (the flag stays).
    bool Remove(const QString& fileName, QString* error = nullptr);
    // Whether a photo is still to be taken.
    bool CheckPhotoFile() const;

    // Whether the mail's folder still stands in the store: another program of the user removes a mail's folder, or
    // a taken photo's file, after its save as this one does, while this list still shows the mail.
    bool IsStored() const;
    // The mail as a message names it: its subject, sender and date.
    QString Title() const;
    // What is said of a listed mail whose folder is no longer in the store (it is then taken off the list).
    QString GoneText() const;
    // What is said of a photo of the mail whose file is not in the mail's folder (it cannot be taken).
    QString PhotoGoneText(const QString& fileName) const;
    // The mail can no longer be taken from: every photo's flag goes and the mail is no longer listed.
    void Unlist();

    // A uid, the name of a mail's folder: 1 to 70 characters of A-Z, a-z, 0-9 and ". _ + = @ -", not beginning
    // with ".".
    static bool IsUid(const QString& text);

private:
    QString m_storeFolder;
    QList<QPair<QString, bool>> m_flags;      // in the order the names were first flagged
    QHash<QString, qsizetype> m_flagOfName;   // the place of each name in m_flags
    std::shared_ptr<const AlbumListing> m_listing;
    QHash<QString, int> m_photoOfKey; // the first photo of each key
    QBitArray m_selected;             // per photo
    QString m_key;
    QString m_fromName;
    QString m_dateValue;
    QString m_subject;
    bool m_loading = true;
};
