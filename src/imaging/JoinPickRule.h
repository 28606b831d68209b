#pragma once
// The choice of two photos for a joined photo: the selection is the two items clicked last. The list selects the
// clicked item by itself (a plain click keeps only it); when the button is released over a selected item, the item
// clicked before it is selected again. OK is on exactly while two items are selected.
#include <QList>

class JoinPickRule {
public:
    // The button was released over `item` (-1: none); `selected` holds the list's selection, changed in place.
    void released(int item, QList<bool>& selected);
    static bool okEnabled(const QList<bool>& selected);
    void reset() { m_last = -1; }

private:
    int m_last = -1;
};
