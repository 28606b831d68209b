#pragma once
// The transmission state of a photo of the customer edition: the state a photo is sent with ("伝送状態" in the
// mail data) and the state it keeps once the mail has gone, by the edition ("11", "12") and the photo's
// inspection result ("検査結果"). The commands that send mail do not agree on every case, so each passes its own
// table; the tables stand side by side here.
#include "album/Photo.h"

#include <QList>
#include <QString>

#include <optional>

class AlbumStore;

// Attribute keys of the customer edition's sending.
inline const QString kSendToDoKey = QStringLiteral("伝送処理");   // "する" / "しない"
inline const QString kSendStateKey = QStringLiteral("伝送状態");  // the transmission state
inline const QString kInspectionKey = QStringLiteral("検査結果"); // "○：合格", "×：再検査", "－：対象外"
inline const QString kSendYes = QStringLiteral("する");
inline const QString kSendNo = QStringLiteral("しない");
inline const QString kInspectedState = QStringLiteral("検査済");

// One row of a state table: for `edition` and the inspection result `result` (none: any other result), the state
// written into the mail data and the state kept after a successful send.
struct SendStateRow {
    QString edition;
    std::optional<QString> result;
    QString beforeSend;
    QString afterSend;
};
using SendStateTable = QList<SendStateRow>;

namespace MailSendState {

// The folder tree's folder mail.
const SendStateTable& FolderMailTable();
// The customer edition's list of unsent photos.
const SendStateTable& UnsentListTable();
// The photo list's mail and the photo list's transmission state (edition "11" sends a passed photo "未送信").
const SendStateTable& PhotoListTable();

// The state of a photo of `edition` with inspection result `result`, before or after the send; "" for an edition
// the table does not name.
QString StateFor(const SendStateTable& table, const QString& edition, const QString& result, bool afterSend);

// SetTransmissionState: before the send, the state the photo is sent with (the photo does not change). After the
// send, "伝送状態" takes the state when it differs, "伝送処理" becomes "しない", the photo's row is written through
// `store` (when given) and "" is returned; false in `written` when that write failed.
QString SetTransmissionState(const SendStateTable& table, const QString& edition, Photo& photo, bool afterSend,
                             AlbumStore* store, bool* written = nullptr);

} // namespace MailSendState
