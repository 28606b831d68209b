#include "attributes/frm_InputEditor.h"

#include "attributes/CellGrid.h"
#include "attributes/MultiLineTextBox.h"
#include "attributes/mdl_Spread.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The window's size at the start and the least it may be made (twips).
constexpr int kWidth = 7335;
constexpr int kHeight = 5400;
constexpr int kMinWidth = 2400;
constexpr int kMinHeight = 1500;

} // namespace

frm_InputEditor::frm_InputEditor(CellGrid* sprTarget, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_target(sprTarget)
{
    setObjectName(QStringLiteral("frm_InputEditor"));
    setWindowTitle(QStringLiteral("入力エディタ"));
    m_editor = new MultiLineTextBox(this);
    m_editor->setObjectName(QStringLiteral("txtEditor"));
    m_editor->setTabChangesFocus(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    resize(twips::toPixels(kWidth), twips::toPixels(kHeight));
    setMinimumSize(twips::toPixels(kMinWidth), twips::toPixels(kMinHeight));
    CenterForm(this);

    // The cell active now; the editor writes into the cell active at each change, which is this one while the
    // window is modal.
    if (m_target) {
        m_col = m_target->ActiveCol();
        m_row = m_target->ActiveRow();
        m_editor->setText(GetCellText(*m_target, m_col, m_row));
        const bool writable = m_target->cells()->isWritable(m_col, m_row);
        m_editor->setReadOnly(!writable);
        m_editor->setMaxLength(m_target->format(m_col, m_row).maxLength);
    }
    ApplyScreenFont(this);
    connect(m_editor, &MultiLineTextBox::Change, this, &frm_InputEditor::txtEditor_Change);
}

void frm_InputEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void frm_InputEditor::txtEditor_Change()
{
    if (!m_target || m_editor->isReadOnly())
        return;
    const int col = m_target->ActiveCol();
    const int row = m_target->ActiveRow();
    CellGridModel* cells = m_target->cells();
    // Written as the user's own edit of the cell, so that the grid reports it.
    cells->setData(cells->cellIndex(col, row), m_editor->Text(), Qt::EditRole);
}
