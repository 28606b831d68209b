/*
 * Keeps the press-then-move state of a folder-tree drag. Each press either arms or clears it.
 * move() tests its conditions in order and turns Armed into Started at most once, and tag() gives
 * the marker as the tree's tag text.
 */
#include "mainwindow/FolderTreeDrag.h"

#include "mainwindow/FolderTreeModel.h"

#include <cstdlib>

void FolderTreeDragStart::pressOnNode(const QString& nodeText, const QPoint& pointTwips)
{
    m_marker = Marker::Armed;
    m_downNodeText = nodeText;
    m_downOnNode = true;
    m_down = pointTwips;
}

void FolderTreeDragStart::clear()
{
    m_marker = Marker::None;
    m_downNodeText.clear();
    m_downOnNode = false;
    m_down = QPoint();
}

bool FolderTreeDragStart::move(Qt::MouseButtons buttons, const QPoint& pointTwips, bool dropBusy)
{
    if (m_marker != Marker::Armed)
        return false;
    if (buttons != Qt::MouseButtons(Qt::LeftButton) && buttons != Qt::MouseButtons(Qt::RightButton))
        return false;
    if (!m_downOnNode || m_downNodeText == FolderTreeModel::kUnsortedKey)
        return false;
    // A press point with a zero or negative coordinate never starts a drag; clear() leaves exactly
    // such a point.
    if (m_down.x() <= 0 || m_down.y() <= 0)
        return false;
    // Example: after a press at (100, 100), a move to (151, 100) is 51 twips across and starts the
    // drag; a move to (150, 150) stays within 50 both ways and does not.
    if (std::abs(pointTwips.x() - m_down.x()) <= kThreshold && std::abs(pointTwips.y() - m_down.y()) <= kThreshold)
        return false;
    if (dropBusy)
        return false;
    m_marker = Marker::Started;
    return true;
}

QString FolderTreeDragStart::tag() const
{
    switch (m_marker) {
    case Marker::Armed: return QStringLiteral("OLEDragGetSet");
    case Marker::Started: return QStringLiteral("OLEDragStartedCopy");
    case Marker::None: break;
    }
    return QString();
}

bool DragOffersData(bool& labelEditing)
{
    if (labelEditing) {
        labelEditing = false;
        return false;
    }
    return true;
}
