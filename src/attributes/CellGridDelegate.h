#pragma once
// Draws and edits the cells of a CellGrid by their kind: edit cells get a line editor (a MultiLineTextBox when
// multi-line, where Enter ends the edit and Shift+Enter breaks the line), date cells a date editor within the
// cell's range, combo-box cells an editable combo box with the cell's choices, check boxes toggle on a plain left
// click or the space bar (drawn with their text beside them), pictures are drawn centred and scaled down to fit,
// static text is only shown. Editors take the cell's length limit and its character set.
#include <QComboBox>
#include <QStyledItemDelegate>

class CellGrid;

// The editor of combo-box cells: reports when its list drops down.
class CellComboEditor : public QComboBox {
    Q_OBJECT
public:
    explicit CellComboEditor(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void droppedDown();
};

class CellGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellGridDelegate(CellGrid* grid);

    // The text of an open cell editor (CR LF line breaks), and setting it.
    static QString editorText(const QWidget* editor);
    static void setEditorText(QWidget* editor, const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    CellGrid* m_grid;
};
