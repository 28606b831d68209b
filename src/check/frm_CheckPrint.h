#pragma once
// "チェックのプレビュー" of the check result sheet: the sheet's pages in a print preview with page navigation
// (first, previous, next, last, a chosen page), "印刷" asks for the printer and closes with cmdPrint set, "閉じる"
// closes without. The window opens maximised without the window buttons.
#include "common/PageDocument.h"

#include <QDialog>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStatusBar;
class QToolBar;

class frm_CheckPrint : public QDialog {
    Q_OBJECT
public:
    // The preview of `document` (kept by reference; it must outlive the window) on `printer`, which the printer
    // dialog of "印刷" sets up.
    frm_CheckPrint(const PageDocument& document, QPrinter& printer, QWidget* parent = nullptr);
    ~frm_CheckPrint() override;

    // The user chose a printer and asked to print.
    bool cmdPrint = false;
    // The page count of the preview.
    int lngMaxPCnt = 0;

    // The page shown (from 1), and turning to a page (held within 1 and the page count).
    int currentPage() const;
    void showPage(int page);

    // A toolbar button by its key: "PreviewTop", "PreviewPrevious", "PreviewNext", "PreviewLast", "PreviewSelect".
    void PreviewCommand(const QString& key);
    // "印刷": the printer dialog; a choice sets cmdPrint and closes, a cancel leaves the preview open.
    void cmd_Print_Click();

    QPrintPreviewWidget* FSP1 = nullptr;
    QToolBar* ocxToolbar = nullptr;
    QPushButton* cmd_Print = nullptr;
    QPushButton* cmd_Close = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPages(QPrinter* printer);
    void showPosition();

    const PageDocument& m_document;
    QPrinter& m_printer;
};
