#pragma once
// The label print target of a printer: each job is painted onto the QPrinter as it is set up (its device, its
// settings from the print set-up dialog), in twips from the printable area's corner, one page after the other.
#include "delivery/LabelPrintTarget.h"
#include "delivery/PainterLabelCanvas.h"

#include <QPainter>

#include <optional>

class PdfStandIn;
class QPrinter;

class PrinterLabelTarget : public LabelPrintTarget {
public:
    // `printer` (not owned) must outlive the target; so must `pdf`, the PDF output standing in for the printer when
    // there is one, whose file is put in its place when the run delivers.
    explicit PrinterLabelTarget(QPrinter& printer, PdfStandIn* pdf = nullptr);
    ~PrinterLabelTarget() override;

    // Set_Printer: A4 portrait, one copy.
    bool SetUp() override;
    // The printable area's left and top margins in whole millimetres, as centimetres.
    QPointF Offsets() const override;
    QString PrinterName() const override;
    // The PDF file in the place of the chosen one; "PDFファイルを保存できませんでした。" and the file when it cannot be.
    bool Deliver() override;
    // "PDFファイルを保存できませんでした。" and the file with the medium's reason when the PDF file was cut.
    QString RefusalText() override;

    // An offset of `millimetres` cut to whole millimetres, in centimetres (4.9 mm gives 0.4 cm).
    static double OffsetCm(double millimetres);

protected:
    bool StartJob() override;
    bool NewPage() override;
    bool EndJob() override;
    LabelCanvas& Canvas() override;

private:
    QPrinter& m_printer;
    PdfStandIn* m_pdf = nullptr;
    QPainter m_painter;
    std::optional<PainterLabelCanvas> m_canvas;
};
