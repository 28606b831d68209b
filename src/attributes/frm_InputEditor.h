#pragma once
// The input editor "入力エディタ": the text of the active cell of a grid in a large text box of several lines, for
// texts with line breaks that a cell edits badly. Every change goes into the cell at once, as if typed there (the
// grid reports it as a change of the cell, so the window behind the grid stores it); there is no OK or Cancel. A
// cell that takes no input is shown read-only. The cell keeps the grid's CR LF line breaks.
#include <QDialog>

class CellGrid;
class MultiLineTextBox;

class frm_InputEditor : public QDialog {
    Q_OBJECT
public:
    // Edits the cell that is active in `sprTarget` when the window opens.
    explicit frm_InputEditor(CellGrid* sprTarget, QWidget* parent = nullptr);

    CellGrid* sprTarget() const { return m_target; }
    MultiLineTextBox* txtEditor() const { return m_editor; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void txtEditor_Change();

    CellGrid* m_target;
    MultiLineTextBox* m_editor;
    int m_col = 0;
    int m_row = 0;
};
