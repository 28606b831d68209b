#pragma once
// The delegate of a tree whose label edits are renames: the end of an edit hands the edited text to the window,
// which decides what the label becomes (the model is not written by the edit itself).
#include <QStyledItemDelegate>

#include <functional>

class LabelEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `edited` is called with the node and the text when a label edit ends with a commit (Enter, a focus change);
    // an edit ended by Escape calls nothing.
    LabelEditDelegate(std::function<void(const QModelIndex&, const QString&)> edited, QObject* parent);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<void(const QModelIndex&, const QString&)> m_edited;
};
