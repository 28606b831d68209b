#pragma once
// The host side of the attribute list, shared by the windows that edit attributes: the PropertyListCtl inside a
// scroll area sized to it (RESIZE), the input-history list shown under the editor being typed in (ReInputDsp),
// and a help strip (Sample) filled with the item that has the focus (ChangeCurrentProperty). Taking an entry of
// the history list (double click or Enter) moves it to the top of the input history and puts it into the editor;
// Esc hides the list.
#include "album/PropertyList.h"

#include <QPoint>
#include <QScrollArea>

class PropertyListCtl;
class QListWidget;
class Sample;

class PropertyListPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit PropertyListPanel(QWidget* parent = nullptr);

    PropertyListCtl* list() const { return ocxPropertyList; }
    QListWidget* historyList() const { return lstReInput; }
    // The help strip filled with the focused item (not owned; none: no help).
    void setSample(Sample* sample) { m_sample = sample; }
    // Where the history list stands relative to the left edge and the bottom of the editor typed in (twips).
    void setHistoryOffset(const QPoint& offsetTwips) { m_historyOffset = offsetTwips; }

    // Shows a list for the edition `actionMode`, the item keyed `activeAttr` highlighted and focused.
    void showList(const PropertyListPtr& list, const QString& activeAttr, const QString& actionMode);
    // Lets go of the list (the window unloads).
    void clearList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitContents();
    void showHistory(int index, const QString& typed);
    void takeHistoryEntry();

    QWidget* m_contents = nullptr;
    PropertyListCtl* ocxPropertyList = nullptr;
    QListWidget* lstReInput = nullptr;
    Sample* m_sample = nullptr;
    QPoint m_historyOffset{0, 0};
    int m_historyIndex = 0;
};
