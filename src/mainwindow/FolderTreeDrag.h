#pragma once
// When a drag starts from the folder tree. A button press on a node arms the drag and remembers the node and the
// point; a move with exactly the left or exactly the right button held, more than 50 twips away from that point
// horizontally or vertically, starts it - once per press, never from the unsorted box, never from a press on empty
// space or on the management box, never while a drop is being handled. Right after a label edit began a drag
// offers no data, so none is started then.
//
// No widgets here: the tree view hands in the presses and moves (points in twips), and starts the drag itself.
#include <QPoint>
#include <QString>
#include <Qt>

class FolderTreeDragStart {
public:
    // The drag marker: empty, armed by a press on a node, or started from this press.
    enum class Marker { None, Armed, Started };

    // A button went down on a node whose text is `nodeText`, at `pointTwips`.
    void pressOnNode(const QString& nodeText, const QPoint& pointTwips);
    // A button went down where no drag may start (empty space, the management box).
    void clear();

    // The pointer moved to `pointTwips` with `buttons` held; `dropBusy`: a drop is being handled. True when a drag
    // starts now (the marker is then Started, so the same press starts no second drag).
    bool move(Qt::MouseButtons buttons, const QPoint& pointTwips, bool dropBusy);

    Marker marker() const { return m_marker; }
    // The marker as the tree's tag text: "", "OLEDragGetSet" or "OLEDragStartedCopy".
    QString tag() const;
    // The remembered node's text and point.
    const QString& downNodeText() const { return m_downNodeText; }
    QPoint downPoint() const { return m_down; }

    // How far (twips) the pointer must have moved: more than this.
    static constexpr int kThreshold = 50;

private:
    Marker m_marker = Marker::None;
    QString m_downNodeText;
    bool m_downOnNode = false;
    QPoint m_down;
};

// Whether a drag that begins now offers data: not right after a label edit began (`labelEditing`, which is then
// cleared, so the next drag offers data again).
bool DragOffersData(bool& labelEditing);
