/*
 * Sends the photos of one folder and of everything below it through the photo-mail routine. It
 * picks the album's photos by folder key, then passes them to SendPhotoMail with the folder-mail
 * state table and a callback that selects the photos going. The mail outcome maps one to one onto
 * FolderMailOutcome.
 */
#include "mainwindow/FolderMail.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "exchange/MailSendState.h"
#include "exchange/PhotoMail.h"

#include <QSet>

namespace {

// A key matches when it equals the folder's or continues it after a backslash, so for A\B the key
// A\B\C is in scope but A\BC is not.
bool photoInFolder(const Photo& photo, const QString& folderKey)
{
    const QString& key = photo.FolderKey();
    return key == folderKey || key.startsWith(folderKey + QLatin1Char('\\'));
}

} // namespace

FolderMailOutcome Command_Postwick(const FolderMailContext& context)
{
    if (!context.photos)
        return FolderMailOutcome::Refused;
    PhotoList& photos = *context.photos;
    QList<PhotoPtr> inScope;
    for (const PhotoPtr& photo : photos)
        if (photoInFolder(*photo, context.folderKey))
            inScope << photo;
    PhotoMailContext mail = context;
    mail.routine = QStringLiteral("Command_Postwick");
    // The photos that go are the selected ones; every other photo of the album is not selected.
    const auto select = [&photos](const QList<PhotoPtr>& going) {
        QSet<const Photo*> sent;
        for (const PhotoPtr& photo : going)
            sent.insert(photo.get());
        for (const PhotoPtr& photo : photos)
            photo->setIsSelected(sent.contains(photo.get()));
    };
    switch (SendPhotoMail(mail, inScope, MailSendState::FolderMailTable(), select)) {
    case PhotoMailOutcome::Refused:
        return FolderMailOutcome::Refused;
    case PhotoMailOutcome::NotSent:
        return FolderMailOutcome::NotSent;
    case PhotoMailOutcome::Sent:
        break;
    }
    return FolderMailOutcome::Sent;
}
