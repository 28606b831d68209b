/*
 * Remembers the item last released on, so each new release selects that item again and the two
 * most recent items end up selected.
 */
#include "imaging/JoinPickRule.h"

#include <algorithm>

void JoinPickRule::released(int item, QList<bool>& selected)
{
    if (item < 0 || item >= selected.size() || !selected.at(item))
        return;
    if (m_last >= 0 && m_last < selected.size())
        selected[m_last] = true;
    if (item != m_last)
        m_last = item;
}

bool JoinPickRule::okEnabled(const QList<bool>& selected)
{
    return std::count(selected.begin(), selected.end(), true) == 2;
}
