#pragma once

#include <QHash>
#include <QString>

// The keys the items of a list hold, counted, so that handing out many new keys does not walk the list for each:
// gathered from the items at the first question, kept through the list's own adds and removals (keep), gathered
// again once an item held by any list of its kind took another key (that kind's count of such changes differs
// from the one seen at the last gathering).
//
// New keys are handed out in rising order, above every key held: the greatest key held is kept too, and a key above it
// is known to be free without the counts, which are gathered only once a key at or below it is asked about.
class HeldKeys {
public:
    // Whether an item of `items` (each with key()) holds `key`; `changes` the kind's count of key changes.
    template <typename Items>
    bool contains(const QString& key, const Items& items, quint64 changes)
    {
        if (!m_seen || m_changesSeen != changes) {
            m_counts.clear();
            m_counted = false;
            m_greatest.clear();
            for (const auto& item : items) {
                if (item->key() > m_greatest)
                    m_greatest = item->key();
            }
            m_seen = true;
            m_changesSeen = changes;
        }
        if (key > m_greatest)
            return false;
        if (!m_counted) {
            for (const auto& item : items)
                ++m_counts[item->key()];
            m_counted = true;
        }
        return m_counts.contains(key);
    }

    // An item holding `key` joined the list (change 1) or left it (change -1).
    void keep(const QString& key, int change)
    {
        if (!m_seen)
            return;
        // The greatest stays above every key held: a key that leaves may leave it above them all.
        if (change > 0 && key > m_greatest)
            m_greatest = key;
        if (!m_counted)
            return;
        auto it = m_counts.find(key);
        if (it == m_counts.end())
            it = m_counts.insert(key, 0);
        *it += change;
        if (*it <= 0)
            m_counts.erase(it);
    }

private:
    QHash<QString, int> m_counts; // how many items of the list hold each key, once asked about one at or below:
    QString m_greatest;           // a key at least as great as every key held
    bool m_seen = false;          // the greatest gathered
    bool m_counted = false;       // the counts gathered
    quint64 m_changesSeen = 0;
};
