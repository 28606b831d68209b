/*
 * Implements CustomerColumns. locate caches the column numbers, the visible template locks, the
 * combo lists and each column's key from PhotoListColumns; the other methods read only these
 * caches, the work list and the mode. Until locate runs, every column number is 0 and the key map
 * is empty. FormatRow sets the locks and combo lists of one row. AfterCommit returns the changes
 * that follow a stored cell without storing them, so the pane stores each step and asks again. The
 * static methods use only a Photo and the MailSendState photo-list table.
 */
#include "photolist/CustomerColumns.h"

#include "album/AlbumStore.h"
#include "album/Photo.h"
#include "album/Property.h"
#include "album/PropertyList.h"
#include "common/StringFunctions.h"
#include "exchange/MailSendState.h"

namespace {

// kPassed is the result text that locks a contractor row; kUnsent is the state text that still
// counts as not sent.
const QString kWorkType = QStringLiteral("工種");
const QString kInterim = QStringLiteral("中間検査");
const QString kResult = QStringLiteral("検査結果");
const QString kPassed = QStringLiteral("○：合格");
const QString kInspected = QStringLiteral("検査済");
const QString kUnsent = QStringLiteral("未送信");
const QString kRefusal = QStringLiteral("一度送信したものは変更できません。");

QString columnValueOf(const Photo& photo, const QString& key)
{
    // The value is empty when the photo has no property list or no item for the key.
    const PropertyPtr p = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    return p ? p->text() : QString();
}

} // namespace

void CustomerColumns::locate(const PhotoListColumns& columns)
{
    // Every later check uses `> 0`, so a column number of 0 means that item is absent from the
    // grid.
    m_workTypeCol = columns.ColumnOfKey(kWorkType);
    m_interimCol = columns.ColumnOfKey(kInterim);
    m_resultCol = columns.ColumnOfKey(kResult);
    m_lastCol = columns.LastCol();
    m_fileNameCol = columns.FileNameCol();
    m_templateLockedCols.clear();
    m_selectItems.clear();
    for (const PhotoListColumn& c : columns.columns()) {
        if (!c.item)
            continue;
        // Only locked items that are visible count as template locks.
        if (c.item->Locked() && !c.hidden)
            m_templateLockedCols << c.col;
        const QString type = c.item->PropertyType();
        // Each combo item's list is split on ';'. For "A;B;C", value(2) is "C", the third choice
        // that the result rules below fall back to.
        if (type == QLatin1String("ComboText") || type == QLatin1String("ComboList"))
            m_selectItems.insert(c.col, c.item->SelectItems().split(QLatin1Char(';')));
    }
    m_keyOfCol.clear();
    // Every column gets its key, including columns without an item, so FormatRow sets a lock on
    // each of them.
    for (const PhotoListColumn& c : columns.columns())
        m_keyOfCol.insert(c.col, c.key);
}

int CustomerColumns::workTypeIndex(const QString& name) const
{
    // First match wins when names repeat; -1 when the name is absent.
    for (int i = 0; i < m_workList.size(); ++i)
        if (m_workList[i].Name == name)
            return i;
    return -1;
}

QStringList CustomerColumns::workContents(int workType) const
{
    QStringList names;
    // An index out of range, including -1 from workTypeIndex, gives an empty list here and an
    // empty check in checkOf.
    if (workType >= 0 && workType < m_workList.size())
        for (const CustomerComboItem& item : m_workList[workType].items)
            names << item.Name;
    return names;
}

QString CustomerColumns::checkOf(int workType, const QString& content) const
{
    if (workType >= 0 && workType < m_workList.size())
        for (const CustomerComboItem& item : m_workList[workType].items)
            if (item.Name == content)
                return item.Check;
    return QString();
}

void CustomerColumns::FormatRow(CellGridModel& cells, int row) const
{
    if (!active())
        return;
    const bool contractor = m_mode == QLatin1String("12");
    // The locks start from the columns': mode "12" keeps the template's locks, mode "11" edits what the template
    // locks; the file-name column stays locked. A passed row's locks are not left on a row that no longer is one.
    for (auto it = m_keyOfCol.cbegin(); it != m_keyOfCol.cend(); ++it) {
        const int col = it.key();
        const QString& key = it.value();
        // In mode "11", contractor is false, so every mapped column but the file-name column ends
        // up unlocked.
        bool locked = col == m_fileNameCol || (contractor && m_templateLockedCols.contains(col));
        if (contractor && (key == QStringLiteral("検査年月日") || key == QStringLiteral("検査者")))
            locked = true;
        cells.setLocked(col, row, locked);
    }
    // The picture and draft columns are unlocked after the loop, whatever the loop set.
    for (int col : {PhotoListColumns::kPictureCol, PhotoListColumns::kDraftCol})
        cells.setLocked(col, row, false);
    if (m_workTypeCol > 0) {
        QStringList types;
        for (const CustomerComboEntry& e : m_workList)
            types << e.Name;
        cells.setComboItems(m_workTypeCol, row, types);
        // The work-content column is the one right after the work type; its list follows the row's
        // current work-type text, and an unknown type gives an empty list.
        cells.setComboItems(m_workTypeCol + 1, row, workContents(workTypeIndex(cells.text(m_workTypeCol, row))));
    }
    if (m_resultCol > 0 && contractor) {
        cells.setLocked(m_resultCol, row, true);
        if (cells.text(m_resultCol, row) == kPassed) {
            // A passed row locks columns 1 up to but not including m_lastCol, except the title.
            for (int col = 1; col < m_lastCol; ++col)
                if (col != PhotoListColumns::kTitleCol)
                    cells.setLocked(col, row, true);
        }
    }
}

bool CustomerColumns::CommitsLocked(int col) const
{
    if (!active())
        return false;
    // These are the draft column, the interim inspection, the result and the state column right
    // after it.
    return col == PhotoListColumns::kDraftCol || (m_interimCol > 0 && col == m_interimCol)
        || (m_resultCol > 0 && (col == m_resultCol || col == m_resultCol + 1));
}

bool CustomerColumns::sent(const CellGridModel& cells, int row) const
{
    if (m_mode != QLatin1String("12") || m_resultCol <= 0)
        return false;
    const QString state = cells.text(m_resultCol + 1, row);
    // Only mode "12" with a result column can count as sent: the state column holds text other
    // than 未送信.
    return !state.isEmpty() && state != kUnsent;
}

CustomerColumns::Followers CustomerColumns::AfterCommit(CellGridModel& cells, int col, int row,
                                                        const QString& before) const
{
    Followers f;
    if (!active() || col <= 0)
        return f;
    const QString text = cells.text(col, row);
    if (m_workTypeCol > 0 && (col == m_workTypeCol || col == m_workTypeCol + 1)) {
        if (sent(cells, row)) {
            // Once sent, the contractor side cannot change the work type or content.
            if (text != before) {
                f.refusal = kRefusal;
                // The refused change is put back to `before` with cascade false, and only when the
                // text actually changed.
                f.steps.append({col, before, false});
            }
            return f;
        }
        const int type = workTypeIndex(cells.text(m_workTypeCol, row));
        if (col == m_workTypeCol) {
            const QStringList contents = workContents(type);
            cells.setComboItems(m_workTypeCol + 1, row, contents);
            // A new work type refills the content list and selects its first content (empty when
            // the list is empty). The step cascades, so the content's own followers come next.
            f.steps.append({m_workTypeCol + 1, contents.value(0)});
            return f;
        }
        // A new work content sets the interim mark to the content's check. With a check the result
        // is cleared; without one the result gets its list's third choice, and that step cascades
        // into the result branch below.
        const QString check = checkOf(type, text);
        if (m_interimCol > 0)
            f.steps.append({m_interimCol, check, false});
        if (m_resultCol > 0)
            f.steps.append({m_resultCol, check.isEmpty() ? m_selectItems.value(m_resultCol).value(2) : QString()});
        return f;
    }
    if (m_resultCol > 0 && col == m_resultCol) {
        QString state;
        // With an interim mark, the state becomes 検査済 for 合格 and empty otherwise. Without a mark,
        // the result is forced back to its third choice if it differs, and the state is cleared;
        // neither step cascades.
        if (m_interimCol > 0 && !cells.text(m_interimCol, row).isEmpty()) {
            state = text == kPassed ? kInspected : QString();
        } else {
            const QString third = m_selectItems.value(m_resultCol).value(2);
            if (text != third)
                f.steps.append({m_resultCol, third, false});
        }
        f.steps.append({m_resultCol + 1, state, false});
        return f;
    }
    // Requiring m_workTypeCol > 2 keeps column m_workTypeCol - 2 at 1 or more.
    if (m_workTypeCol > 2 && (col == m_workTypeCol - 2 || col == m_workTypeCol + 2)) {
        // The photo title is composed of the items two places before and after the work type.
        const QString composed = cells.text(m_workTypeCol - 2, row) + QLatin1Char('-') + cells.text(m_workTypeCol + 2, row);
        const int title = PhotoListColumns::kTitleCol;
        // Mode "11" writes the title only while it is empty; mode "12" always overwrites it.
        if (m_mode != QLatin1String("11") || cells.text(title, row).isEmpty())
            f.steps.append({title, composed, false});
    }
    return f;
}

std::pair<QString, QString> CustomerColumns::TransmissionStates(const QString& mode, const QString& result)
{
    const SendStateTable& table = MailSendState::PhotoListTable();
    // The final argument picks the state: false gives the one before the send, true the one after
    // it.
    return {MailSendState::StateFor(table, mode, result, false), MailSendState::StateFor(table, mode, result, true)};
}

QString CustomerColumns::GetTransmissionState(Photo& photo, bool sent, const QString& mode, AlbumStore* store)
{
    // Only "11" and "12" reach the table; other modes, even ones that active() accepts, give empty
    // text and leave the photo alone.
    if (mode != QLatin1String("11") && mode != QLatin1String("12"))
        return QString();
    // Before the send the photo does not change, and its row is not written again.
    return MailSendState::SetTransmissionState(MailSendState::PhotoListTable(), mode, photo, sent, store);
}

QString CustomerColumns::GetCustomerStatusText(const Photo& photo)
{
    QStringList parts;
    // A missing item contributes an empty part, so the joined text always has four blanks.
    for (const char* key : {"鉄塔№（自）", "作業内容", "撮影箇所", "撮影位置", "撮影状態"})
        parts << LeftCharacters(columnValueOf(photo, QString::fromUtf8(key)), 5);
    return parts.join(QLatin1Char(' '));
}
