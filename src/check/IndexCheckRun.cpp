/*
 * Forwards the run's state to the owning check and writes each finding as one result row with
 * jname, an empty second column and kIndexRowKind.
 */
#include "check/IndexCheckRun.h"

#include "check/DataCheck.h"

IndexCheckRun::IndexCheckRun(DataCheck& check, CheckFiles& files) : m_check(check), m_files(files) {}

const CheckState& IndexCheckRun::state() const
{
    return m_check.state();
}

void IndexCheckRun::notRun(const IndexItem& item, const QString& check) const
{
    // The row is written only when noteCheckNotRun returns true.
    if (m_check.noteCheckNotRun(check))
        finding(item,
                check + QStringLiteral("のチェックは、コードリストがインストールされていないため実行できませんでした"));
}

void IndexCheckRun::finding(const QString& itemName, int ordinal, const QString& message) const
{
    m_check.results().FillCheckSpr(jname, QString(), itemName, ordinal, kIndexRowKind, message);
}
