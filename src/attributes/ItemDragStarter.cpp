/*
 * Filters mouse events on a view's viewport to decide when a drag begins: a qualifying press arms
 * the filter, a move past the drag distance emits dragStarted, and a release or double click
 * disarms it. A press on a selected item is cloned and swallowed, then replayed to the viewport on
 * release when no drag followed.
 */
#include "attributes/ItemDragStarter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>

ItemDragStarter::ItemDragStarter(QAbstractItemView* view, Predicate canStart)
    : QObject(view)
    , m_view(view)
    , m_canStart(std::move(canStart))
{
    // Otherwise the view's own drag start would compete with dragStarted.
    view->setDragEnabled(false);
    view->viewport()->installEventFilter(this);
}

void ItemDragStarter::disarm()
{
    m_armed = false;
    m_heldPress.reset();
    m_pressIndex = QPersistentModelIndex();
}

bool ItemDragStarter::eventFilter(QObject* watched, QEvent* event)
{
    // The replayed press must pass untouched, or it would be held back again.
    if (watched != m_view->viewport() || m_replaying)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Each press starts afresh, dropping any press still held.
        disarm();
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || !m_canStart)
            return false;
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = m_view->indexAt(pos);
        if (!index.isValid() || !m_canStart(index))
            return false;
        m_armed = true;
        m_pressPos = pos;
        m_pressIndex = index;
        const QItemSelectionModel* selection = m_view->selectionModel();
        if (selection && selection->isSelected(index)) {
            m_heldPress.reset(e->clone());
            // The swallowed press would have given the view focus, so it is given here.
            m_view->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_armed)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (!(e->buttons() & Qt::LeftButton)) {
            disarm();
            return false;
        }
        if ((e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return bool(m_heldPress);
        // Copied first because disarm clears both.
        const QModelIndex index = m_pressIndex;
        const QPoint pressPos = m_pressPos;
        disarm();
        emit dragStarted(index, pressPos);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_heldPress) {
            // No drag: the press reaches the view after all, so the click selects as usual.
            std::unique_ptr<QEvent> press = std::move(m_heldPress);
            m_replaying = true;
            QApplication::sendEvent(m_view->viewport(), press.get());
            m_replaying = false;
        }
        disarm();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        disarm();
        return false;
    default:
        return false;
    }
}
