#pragma once
// One received mail of the customer edition: its key (the name of its folder in the mail store), the album of its
// photos read from its listing, and its folder. The received-mail window keeps the list of them; the photo intake
// reads the mail whose photos are being dragged (PhotoListManager::AddPhotoFromMail).
#include <QString>

#include <memory>

class Album;

class RecMail {
public:
    RecMail() = default;

    // The mail's uid, the name of its folder in the mail store.
    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // The photos of the mail; null until loaded or after a failed load.
    const std::shared_ptr<::Album>& Album() const { return m_album; }
    void setAlbum(std::shared_ptr<::Album> album) { m_album = std::move(album); }
    // The mail's folder with a trailing separator: the mail store "Maildata" of the per-user data folder, then the
    // key. Everything the mail names is looked for inside it.
    QString PhotoDir() const;
    // The mail store itself.
    static QString MailStore();

private:
    QString m_key;
    std::shared_ptr<::Album> m_album;
};
