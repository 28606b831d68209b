#pragma once

#include <QHash>
#include <QString>

// The keys the items of a list hold, counted, so that handing out many new keys does not walk the list for each:
// gathered from the items at the first question, kept through the list's own adds and removals (keep), gathered
// again once an item held by any list of its kind took another key (that kind's count of such changes differs
// from the one seen at the last gathering).
class HeldKeys {
public:
    // Whether an item of `items` (each with key()) holds `key`; `changes` the kind's count of key changes.
    template <typename Items>
    bool contains(const QString& key, const Items& items, quint64 changes)
    {
        if (!m_kept || m_changesSeen != changes) {
            m_counts.clear();
            for (const auto& item : items)
                ++m_counts[item->key()];
            m_kept = true;
            m_changesSeen = changes;
        }
        return m_counts.contains(key);
    }

    // An item holding `key` joined the list (change 1) or left it (change -1).
    void keep(const QString& key, int change)
    {
        if (!m_kept)
            return;
        auto it = m_counts.find(key);
        if (it == m_counts.end())
            it = m_counts.insert(key, 0);
        *it += change;
        if (*it <= 0)
            m_counts.erase(it);
    }

private:
    QHash<QString, int> m_counts; // how many items of the list hold each key
    bool m_kept = false;
    quint64 m_changesSeen = 0;
};
