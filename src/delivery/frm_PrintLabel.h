#pragma once
// "納品媒体ラベル印刷": the modal window that prints the labels of the delivery media. It loads a label definition,
// fills a grid of label items from the album's index data and the values saved with the album, shows a preview of
// one CD or MO label, and prints the labels on the printer (one or two CD labels to an A4 sheet at the positions of
// a position file, or eight MO labels). "戻　る" keeps the grid's values with the album; the close box drops them.
// The rules live in delivery/PrintLabelRules.h, the drawing in delivery/mdl_PrintLabel.h.
//
// Calling order: construct with the album; Load (false: the definition could not be read, do not show the window);
// exec.
#include "delivery/LabelDefinition.h"
#include "delivery/LabelItems.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class Album;
class CellGrid;
class LabelPreviewBox;
class LabelPrintTarget;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

class frm_PrintLabel : public QDialog {
    Q_OBJECT
public:
    // The window for `album` (its index data, its saved label values); the album must outlive the window.
    explicit frm_PrintLabel(Album* album, QWidget* parent = nullptr);
    ~frm_PrintLabel() override;

    // The load: the definition file (full path), the layouts (the first selected), the grid from its items,
    // Set_InputData, the saved values, the CD preview. False after LoadXML's message when the file cannot be read.
    bool Load(const QString& definitionPath);
    // Fills the value column of every row from the album's index data (PrintLabelRules::InputValue; today from the
    // program's clock).
    void Set_InputData();

    // The rows of the grid as they stand.
    LabelItems CurrentItems() const;
    // The printer the labels go to (its settings from "プリンタ設定").
    QPrinter& printer() { return *m_printer; }
    // Prints go to `target` (not owned) instead of the printer; null restores the printer.
    void setPrintTarget(LabelPrintTarget* target) { m_target = target; }

    // The handlers.
    void cboLblLayout_Click();
    void cmd_PrintSetting_Click();
    void cmd_Print_Click();
    void cmd_CDLayout_Click();
    void cmd_Close_Click();
    // Redraws the preview for the kind of the selected layout.
    void RedrawPreview();
    // DrawLabelPreview: the preview of a "CD" or "MO" label; false when an outline failed.
    bool DrawLabelPreview(const QString& kind);

    // Controls, named as the window's reference names them.
    QGroupBox* fraContents = nullptr; // "印刷内容"
    CellGrid* spr_PLabel = nullptr;
    LabelPreviewBox* pic_Preview = nullptr;
    QGroupBox* fraSetting = nullptr; // "印刷設定"
    QComboBox* cboLblLayout = nullptr;
    QLabel* lbl_CD = nullptr;
    QComboBox* cboCDLayout = nullptr;
    QPushButton* cmd_CDLayout = nullptr;
    std::array<QRadioButton*, 2> optPrint{};
    QPushButton* cmd_PrintSetting = nullptr;
    QPushButton* cmd_Print = nullptr;
    QPushButton* cmd_Close = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetupLabelGridRow(const LabelItem& item, int row);
    QString selectedLayout() const;
    void fillPositionList();

    Album* m_album;
    std::optional<LabelDefinition> m_definition;
    LabelItems m_items; // the definition's rows (the values live in the grid)
    std::unique_ptr<QPrinter> m_printer;
    LabelPrintTarget* m_target = nullptr;
    bool m_loading = false;
    bool m_printing = false; // a print runs (the window works between its pages): 印刷 starts no second one
};
