/*
 * Supplies the unsent-photo list: its fixed headers, the rows of photos waiting to be sent, and
 * the send itself. Send first checks its inputs and writes every chosen photo into one
 * MailDataWriter. It then creates the data file and hands it to the sender. Only when the sender
 * took the file does each photo's send state move on, through GetSendState with afterSend true.
 */
#include "exchange/UnsentMail.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailDataWriter.h"
#include "exchange/MailSendState.h"
#include "exchange/PhotoMail.h"
#include "platform/OutsidePrograms.h"

namespace UnsentMail {

const QStringList& Headers()
{
    // A function-local static, built on the first call and shared afterwards.
    static const QStringList headers = {
        QStringLiteral("送信"),     QStringLiteral("写真タイトル"), QStringLiteral("撮影年月日"),
        QStringLiteral("撮影者"),   QStringLiteral("鉄塔№（自）"), QStringLiteral("至"),
        QStringLiteral("工種"),     QStringLiteral("作業内容"),     QStringLiteral("撮影箇所"),
        QStringLiteral("回線別"),   QStringLiteral("撮影位置"),     QStringLiteral("撮影状態"),
        QStringLiteral("撮影位置２"), QStringLiteral("撮影位置３"), QStringLiteral("備考"),
        QStringLiteral("key"),
    };
    return headers;
}

QString GetSendState(Photo& photo, bool afterSend, const QString& editionCode, AlbumStore* store)
{
    // The before-send and after-send calls both go through the same unsent-list table.
    return MailSendState::SetTransmissionState(MailSendState::UnsentListTable(), editionCode, photo, afterSend, store);
}

QList<QStringList> UnsentRows(const PhotoList& photos)
{
    QList<QStringList> rows;
    const QStringList& headers = Headers();
    for (const PhotoPtr& photo : photos) {
        const QString state = photo->AttributeText(kSendStateKey);
        // Only these two state texts are listed; any other state, empty included, is skipped.
        if (state != QStringLiteral("未送信") && state != QStringLiteral("再送信"))
            continue;
        // Column 1 starts empty (not chosen), columns 2 to 15 read the attribute named by their
        // header, and the key closes the row: 16 texts for kKeyColumn 16.
        QStringList row{QString()};
        for (int column = 2; column < kKeyColumn; ++column)
            row << photo->AttributeText(headers.at(column - 1));
        row << photo->key();
        rows << row;
    }
    return rows;
}

Outcome Send(const SendContext& context, const QStringList& keys)
{
    // When a send function is given, the sender-program check is skipped.
    if (!context.send && !MailProgramReady(platform::kMailSender))
        return Outcome::Refused;
    if (context.subject.isEmpty()) {
        MsgBox(QStringLiteral("アルバム情報の工事件名及び請負者名が登録されていません。\r\n登録後再度メール送信して下さい。"),
               MB::OKOnly | MB::Exclamation);
        return Outcome::Refused;
    }
    if (keys.isEmpty() || !context.photos) {
        MsgBox(kNoPhotoToSendText, MB::OKOnly | MB::Information, kNoPhotoToSendTitle);
        return Outcome::Refused;
    }
    QList<PhotoPtr> chosen;
    MailDataWriter writer(MailDataForm::Customer, context.subject);
    for (const QString& key : keys) {
        const PhotoPtr photo = context.photos->Item(key);
        // Keys with no photo in the list are skipped without a message.
        if (!photo)
            continue;
        // The mail sender reads the files as they are: one it must not take is named with why.
        if (const QString unusable = MailDataWriter::UnusableFileText(*photo, context.photos->draftList(), MailDataForm::Customer);
            !unusable.isEmpty()) {
            MsgBox(unusable, MB::OKOnly | MB::Exclamation);
            return Outcome::Refused;
        }
        QString missing;
        // The state written here is the before-send one; `missing` receives the name of the absent
        // drawing file.
        if (!writer.addPhoto(*photo, context.photos->draftList(),
                             GetSendState(*photo, false, context.editionCode, nullptr), &missing)) {
            MsgBox(QStringLiteral("参考図ファイルが存在しません。") + missing, MB::OKOnly | MB::Exclamation);
            return Outcome::Refused;
        }
        chosen << photo;
    }
    MailDataFile file;
    if (!file.create(writer, context.mailFolder)) {
        MsgBox(QStringLiteral("cmdSend_Click") + file.errorText(), MB::OKOnly | MB::Exclamation);
        return Outcome::Refused;
    }
    const QString partner = PartnerAddress(context.filesFolder);
    const bool sent = context.send ? context.send(file, partner)
                                   : SendMailData(file, partner, context.editionCode, context.parent, true);
    // A file still on disk after the sender returns counts as not sent even when the sender
    // reported success, and keep() leaves it there.
    if (!sent || file.exists()) {
        file.keep();
        return Outcome::NotSent;
    }
    // Send states move on only here, after a send that took the file.
    for (const PhotoPtr& photo : chosen)
        GetSendState(*photo, true, context.editionCode, context.store);
    if (context.refreshList)
        context.refreshList();
    return Outcome::Sent;
}

} // namespace UnsentMail
