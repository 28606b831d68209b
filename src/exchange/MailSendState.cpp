/*
 * Holds tables that map an edition and an inspection result to the send state a photo shows before
 * and after a mail send; each command that sends has its own table. StateFor looks a state up in a
 * table. SetTransmissionState uses that lookup and, after a send, writes the result into the
 * photo's attributes and its store.
 */
#include "exchange/MailSendState.h"

#include "album/AlbumStore.h"
#include "album/Photo.h"
#include "album/PropertyList.h"

namespace MailSendState {

namespace {
const QString kPassed = QStringLiteral("○：合格");
const QString kRetest = QStringLiteral("×：再検査");
const QString kNotConcerned = QStringLiteral("－：対象外");
} // namespace

// Edition "11" is the same in both tables; they differ in edition "12".
static SendStateTable withEleven(const SendStateTable& twelve)
{
    // Inside one edition, a row without a result is the fallback for any result that has no row of
    // its own.
    SendStateTable table = {
        {QStringLiteral("11"), kPassed, kInspectedState, kInspectedState},
        {QStringLiteral("11"), kRetest, QStringLiteral("再送信"), QStringLiteral("送信中")},
        {QStringLiteral("11"), kNotConcerned, QStringLiteral("送信済"), QString()},
        {QStringLiteral("11"), std::nullopt, QString(), QString()},
    };
    // StateFor skips rows of other editions, so the order of the two edition blocks does not
    // affect a lookup.
    return table + twelve;
}

const SendStateTable& FolderMailTable()
{
    // This table has no retest row for edition "12". A retest therefore falls back: nothing before
    // the send, "送信中" after it.
    static const SendStateTable table = withEleven({
        {QStringLiteral("12"), kPassed, kInspectedState, kInspectedState},
        {QStringLiteral("12"), kNotConcerned, QStringLiteral("未送信"), QStringLiteral("送信済")},
        {QStringLiteral("12"), std::nullopt, QString(), QStringLiteral("送信中")},
    });
    return table;
}

const SendStateTable& UnsentListTable()
{
    // Unlike the folder table, "対象外" here is "送信済" before the send as well.
    static const SendStateTable table = withEleven({
        {QStringLiteral("12"), kPassed, kInspectedState, kInspectedState},
        {QStringLiteral("12"), kRetest, QString(), QStringLiteral("送信中")},
        {QStringLiteral("12"), kNotConcerned, QStringLiteral("送信済"), QStringLiteral("送信済")},
        {QStringLiteral("12"), std::nullopt, QString(), QStringLiteral("送信中")},
    });
    return table;
}

const SendStateTable& PhotoListTable()
{
    // This table writes its edition "11" rows out itself because its passed row differs: "未送信"
    // before the send.
    static const SendStateTable table = {
        {QStringLiteral("11"), kPassed, QStringLiteral("未送信"), kInspectedState},
        {QStringLiteral("11"), kRetest, QStringLiteral("再送信"), QStringLiteral("送信中")},
        {QStringLiteral("11"), kNotConcerned, QStringLiteral("送信済"), QString()},
        {QStringLiteral("11"), std::nullopt, QString(), QString()},
        {QStringLiteral("12"), kPassed, kInspectedState, kInspectedState},
        {QStringLiteral("12"), kNotConcerned, QStringLiteral("未送信"), QStringLiteral("送信済")},
        {QStringLiteral("12"), std::nullopt, QString(), QStringLiteral("送信中")},
    };
    return table;
}

QString StateFor(const SendStateTable& table, const QString& edition, const QString& result, bool afterSend)
{
    // An exact match returns at once. Otherwise the edition's result-less row is used, and "" is
    // returned when the edition has no rows at all.
    const SendStateRow* other = nullptr;
    for (const SendStateRow& row : table) {
        if (row.edition != edition)
            continue;
        if (!row.result) {
            other = &row;
            continue;
        }
        if (*row.result == result)
            return afterSend ? row.afterSend : row.beforeSend;
    }
    if (!other)
        return QString();
    return afterSend ? other->afterSend : other->beforeSend;
}

QString SetTransmissionState(const SendStateTable& table, const QString& edition, Photo& photo, bool afterSend,
                             AlbumStore* store, bool* written)
{
    // `written` starts true; only a failed store update sets it to false.
    if (written)
        *written = true;
    const QString state = StateFor(table, edition, photo.AttributeText(kInspectionKey), afterSend);
    // Before a send, the state is only computed and returned; the photo is left unchanged.
    if (!afterSend)
        return state;
    if (const PropertyListPtr& list = photo.propertyList()) {
        // After a send, the state attribute is written only when it differs, the to-do attribute
        // becomes kSendNo, and "" is returned.
        if (const PropertyPtr p = list->Item(kSendStateKey); p && p->text() != state)
            p->setValue(state);
        if (const PropertyPtr p = list->Item(kSendToDoKey))
            p->setValue(kSendNo);
    }
    // With a null store, the changes stay in the photo in memory only.
    if (store) {
        const bool ok = store->UpdatePhotoData(photo);
        if (written)
            *written = ok;
    }
    return QString();
}

} // namespace MailSendState
