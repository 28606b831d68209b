#include "mainwindow/FolderMail.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailDataWriter.h"
#include "exchange/MailSendState.h"

namespace {

QString valueOf(const Photo& photo, const QString& key)
{
    const PropertyPtr p = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    return p ? p->text() : QString();
}

bool inFolder(const Photo& photo, const QString& folderKey)
{
    const QString& key = photo.FolderKey();
    return key == folderKey || key.startsWith(folderKey + QLatin1Char('\\'));
}

void failed(const QString& description)
{
    MsgBox(description + QStringLiteral(" Command_Postwick"), MB::OKOnly | MB::Exclamation);
}

} // namespace

FolderMailOutcome Command_Postwick(const FolderMailContext& context)
{
    if (!context.photos)
        return FolderMailOutcome::Refused;
    PhotoList& photos = *context.photos;
    const bool customer = context.editionCode.startsWith(QLatin1Char('1'));
    QString subject;
    if (customer) {
        subject = context.subject ? context.subject() : QString();
        if (subject.isEmpty()) {
            MsgBox(QStringLiteral(
                       "アルバム情報の工事件名及び請負者名が登録されていません。\r登録後再度メール送信して下さい。"),
                   MB::OKOnly | MB::Exclamation);
            return FolderMailOutcome::Refused;
        }
        for (const PhotoPtr& photo : photos) {
            if (inFolder(*photo, context.folderKey) && valueOf(*photo, kSendToDoKey) == kSendYes
                && valueOf(*photo, kSendStateKey) == kInspectedState) {
                MsgBox(QStringLiteral("検査済みの写真を送信しようとしています - [") + valueOf(*photo, kPhotoTitleKey)
                           + QLatin1Char(']'),
                       MB::OKOnly);
                return FolderMailOutcome::Refused;
            }
        }
    }

    // The whole content is made first; the file is created only with all of it.
    MailDataWriter writer(customer ? MailDataForm::Customer : MailDataForm::Standard, subject);
    const SendStateTable& table = MailSendState::FolderMailTable();
    for (const PhotoPtr& photo : photos) {
        const bool send =
            inFolder(*photo, context.folderKey) && (!customer || valueOf(*photo, kSendToDoKey) == kSendYes);
        photo->setIsSelected(send);
        if (!send)
            continue;
        const QString state = customer
            ? MailSendState::SetTransmissionState(table, context.editionCode, *photo, false, nullptr)
            : QString();
        QString missing;
        if (!writer.addPhoto(*photo, photos.draftList(), state, &missing)) {
            MsgBox(QStringLiteral("参考図ファイルが存在しません。") + missing, MB::OKOnly | MB::Exclamation);
            return FolderMailOutcome::Refused;
        }
    }
    MailDataFile file;
    if (!file.create(writer.bytes(), context.mailFolder)) {
        failed(file.errorText());
        return FolderMailOutcome::Refused;
    }

    const QString partner = customer ? PartnerAddress(context.filesFolder) : QString();
    const bool sent =
        context.send ? context.send(file, partner) : SendMailData(file, partner, context.editionCode, context.parent);
    if (!sent || file.exists()) {
        file.remove();
        return FolderMailOutcome::NotSent;
    }
    if (customer) {
        for (const PhotoPtr& photo : photos) {
            if (photo->IsSelected())
                MailSendState::SetTransmissionState(table, context.editionCode, *photo, true, context.store);
        }
        if (context.refreshList)
            context.refreshList();
    }
    return FolderMailOutcome::Sent;
}
