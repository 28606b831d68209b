/*
 * Sends a set of photos through the mail sender and returns whether the send was refused, not
 * sent, or sent. Every check runs first, and the whole content is gathered in a MailDataWriter;
 * the data file is created only after all of that passes. The file is then handed to the sender,
 * either the caller's `send` or SendMailData. Only in the customer edition, and only after a
 * successful send, SetTransmissionState is called again with afterSend true, which moves each
 * photo's state and writes its row through the store. The earlier call with afterSend false
 * supplies the state written into the mail data and leaves the photo unchanged.
 */
#include "exchange/PhotoMail.h"

#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailDataWriter.h"
#include "platform/OutsidePrograms.h"

#include <QFileInfo>

PhotoMailOutcome SendPhotoMail(const PhotoMailContext& context, const QList<PhotoPtr>& candidates,
                               const SendStateTable& table,
                               const std::function<void(const QList<PhotoPtr>& chosen)>& chosen)
{
    // Without a photo list the send is refused at once, with no message.
    if (!context.photos)
        return PhotoMailOutcome::Refused;
    // Without the sender nothing is chosen or written (a stand-in sender replaces it).
    if (!context.send && !MailProgramReady(platform::kMailSender))
        return PhotoMailOutcome::Refused;
    // Editions whose code starts with '1' ("11", "12") take the customer path; any other code
    // takes the standard path.
    const bool customer = context.editionCode.startsWith(QLatin1Char('1'));
    QString subject;
    QList<PhotoPtr> going;
    if (customer) {
        // When no subject function is given, the subject counts as empty and the send is refused.
        subject = context.subject ? context.subject() : QString();
        if (subject.isEmpty()) {
            MsgBox(QStringLiteral(
                       "アルバム情報の工事件名及び請負者名が登録されていません。\r登録後再度メール送信して下さい。"),
                   MB::OKOnly | MB::Exclamation);
            return PhotoMailOutcome::Refused;
        }
        for (const PhotoPtr& photo : candidates) {
            // Photos not marked "する" are skipped without a message.
            if (photo->AttributeText(kSendToDoKey) != kSendYes)
                continue;
            // A single inspected photo among the marked ones refuses the whole send, and the
            // message names its title.
            if (photo->AttributeText(kSendStateKey) == kInspectedState) {
                MsgBox(QStringLiteral("検査済みの写真を送信しようとしています - [") + photo->AttributeText(kPhotoTitleKey)
                           + QLatin1Char(']'),
                       MB::OKOnly);
                return PhotoMailOutcome::Refused;
            }
            going << photo;
        }
    } else {
        going = candidates;
    }
    // `chosen` is called before the empty check, so it also hears an empty list.
    if (chosen)
        chosen(going);
    if (going.isEmpty()) {
        MsgBox(kNoPhotoToSendText, MB::OKOnly | MB::Information, kNoPhotoToSendTitle);
        return PhotoMailOutcome::Refused;
    }

    // The whole content is made first; the file is created only with all of it.
    MailDataWriter writer(customer ? MailDataForm::Customer : MailDataForm::Standard, subject);
    for (const PhotoPtr& photo : std::as_const(going)) {
        // This state is only read here and the photo does not change; the standard path sends no
        // state.
        const QString state = customer
            ? MailSendState::SetTransmissionState(table, context.editionCode, *photo, false, nullptr)
            : QString();
        // The file check runs only in the customer edition and only when the caller asks for it.
        if (customer && context.checkPhotoFiles && !QFileInfo::exists(photo->PhotoFullPath())) {
            MsgBox(QStringLiteral("写真ファイルが存在しないデータがあります。"), MB::OKOnly | MB::Exclamation);
            return PhotoMailOutcome::Refused;
        }
        // The mail sender reads the files as they are: one it must not take is named with why.
        if (const QString unusable = MailDataWriter::UnusableFileText(*photo, context.photos->draftList(), customer ? MailDataForm::Customer : MailDataForm::Standard);
            !unusable.isEmpty()) {
            MsgBox(unusable, MB::OKOnly | MB::Exclamation);
            return PhotoMailOutcome::Refused;
        }
        QString missing;
        // Each refusal inside this loop returns before the data file exists, so nothing is
        // written.
        if (!writer.addPhoto(*photo, context.photos->draftList(), state, &missing)) {
            MsgBox(QStringLiteral("参考図ファイルが存在しません。") + missing, MB::OKOnly | MB::Exclamation);
            return PhotoMailOutcome::Refused;
        }
    }
    MailDataFile file;
    // A failure to make the file is reported together with the caller's routine name.
    if (!file.create(writer, context.mailFolder)) {
        MsgBox(file.errorText() + QLatin1Char(' ') + context.routine, MB::OKOnly | MB::Exclamation);
        return PhotoMailOutcome::Refused;
    }

    // Only the customer edition passes a partner address, read from the album's files folder.
    const QString partner = customer ? PartnerAddress(context.filesFolder) : QString();
    const bool sent =
        context.send ? context.send(file, partner) : SendMailData(file, partner, context.editionCode, context.parent);
    // A data file still present after the send means the sender did not take it; this counts as
    // not sent, the file is deleted and no state changes.
    if (!sent || file.exists()) {
        file.remove();
        return PhotoMailOutcome::NotSent;
    }
    if (customer) {
        // With afterSend true, each photo's state moves on and its row is written through
        // context.store.
        for (const PhotoPtr& photo : std::as_const(going))
            MailSendState::SetTransmissionState(table, context.editionCode, *photo, true, context.store);
        if (context.refreshList)
            context.refreshList();
    }
    return PhotoMailOutcome::Sent;
}
