#pragma once
// Drags of the panes' item views start from the pointer, never from the view itself: the view's own drag start
// is switched off, and a left press on an item followed by a move of the drag distance reports dragStarted, on
// which the pane builds and runs its own drag. A press on an item that is already selected is held back until
// the button is released without a drag, so that a drag carries the whole selection.
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

#include <functional>
#include <memory>

class QAbstractItemView;
class QEvent;

class ItemDragStarter : public QObject {
    Q_OBJECT
public:
    // Whether a press on the item may start a drag.
    using Predicate = std::function<bool(const QModelIndex&)>;

    // Watches the viewport of `view` (and is owned by it); `canStart` empty: no drag starts.
    explicit ItemDragStarter(QAbstractItemView* view, Predicate canStart = {});
    void setCanStart(Predicate canStart) { m_canStart = std::move(canStart); }
    // Any press on an item may start a drag (the list views of the panes).
    static bool anyItem(const QModelIndex& index) { return index.isValid(); }
    // True while a held-back press is handed to the view (other watchers of the viewport have seen it already).
    bool replaying() const { return m_replaying; }

signals:
    // The pointer moved the drag distance with the left button held since a press on `index` at `pressPos`
    // (viewport coordinates).
    void dragStarted(const QModelIndex& index, const QPoint& pressPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();

    QAbstractItemView* m_view;
    Predicate m_canStart;
    bool m_armed = false;
    QPoint m_pressPos;
    QPersistentModelIndex m_pressIndex;
    std::unique_ptr<QEvent> m_heldPress;
    bool m_replaying = false;
};
