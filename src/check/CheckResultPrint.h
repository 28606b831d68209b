#pragma once
// The print of the check window's result grid: the result sheet (check/mdl_Check.h) built on the paper of a printer
// turned to landscape, shown in the preview (frm_CheckPrint, modal), and, when the user chose a printer there,
// built again on that printer's paper and printed as the job "CheckSheet".
#include <QString>

class CellGrid;
class PrintSink;
class QWidget;

// The label the check window's sheet carries beside its date.
inline const QString kCheckSheetLabel = QStringLiteral("チェック");

// Previews and prints the sheet of `grid` (columns 1 to the last, rows 1 to the last data row) for the standard
// `templateName`. A print ends with "チェック結果表を印刷しました"; a printer that fails gives the print failure
// message titled "CheckPrint". `sink` (tests) takes the pages in place of the chosen printer.
void PrintCheckResults(const CellGrid& grid, const QString& templateName, QWidget* parent = nullptr,
                       PrintSink* sink = nullptr);
