#pragma once

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>

// The lists that hold an item (a photo, a drawing), so that the item tells each of them when it takes another key:
// a list keeps what it knows of its items' keys through that news instead of gathering them again. A list that holds
// the item twice is named twice.
template <typename List>
class KeyHolders {
public:
    void join(List* list) { m_lists.append(list); }
    void leave(List* list)
    {
        const auto it = std::find(m_lists.begin(), m_lists.end(), list);
        if (it != m_lists.end())
            m_lists.erase(it);
    }
    // Calls `tell(list)` for each holder (a list named twice twice), on a copy: a call may change the holders.
    template <typename Tell>
    void each(Tell tell) const
    {
        const QVarLengthArray<List*, 1> lists = m_lists;
        for (List* list : lists)
            tell(list);
    }

private:
    QVarLengthArray<List*, 1> m_lists;
};

// The keys the items of a list hold, counted, so that handing out many new keys does not walk the list for each:
// gathered from the items at the first question, then kept through the list's own adds and removals and through
// the news of an item of the list that took another key (keep, changed).
//
// New keys are handed out in rising order, above every key held: the greatest key held is kept too, and a key above it
// is known to be free without the counts, which are gathered only once a key at or below it is asked about.
class HeldKeys {
public:
    // Whether an item of `items` (each with key()) holds `key`.
    template <typename Items>
    bool contains(const QString& key, const Items& items)
    {
        if (!m_seen) {
            m_counts.clear();
            m_counted = false;
            m_greatest.clear();
            for (const auto& item : items) {
                if (item->key() > m_greatest)
                    m_greatest = item->key();
            }
            m_seen = true;
        }
        if (key > m_greatest)
            return false;
        if (!m_counted) {
            m_counts.reserve(items.size());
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

    // An item of the list that held `before` holds `after` now.
    void changed(const QString& before, const QString& after)
    {
        keep(before, -1);
        keep(after, 1);
    }

private:
    QHash<QString, int> m_counts; // how many items of the list hold each key, once asked about one at or below:
    QString m_greatest;           // a key at least as great as every key held
    bool m_seen = false;          // the greatest gathered
    bool m_counted = false;       // the counts gathered
};
