#include "ui/PdfPrinter.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>

namespace {

std::function<bool()>& probe()
{
    static std::function<bool()> p;
    return p;
}

} // namespace

bool PrinterInstalled()
{
    if (probe())
        return probe()();
    return !QPrinterInfo::defaultPrinterName().isEmpty() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setPrinterInstalledProbe(std::function<bool()> p)
{
    probe() = std::move(p);
}

QString PdfOutputFileName(const QString& chosen)
{
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const QString name = chosen.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosen + QStringLiteral(".PDF");
    if (dot == name.size() - 1)
        return chosen + QStringLiteral("PDF");
    return chosen;
}

PdfStandIn::PdfStandIn(QPrinter& printer, const QString& proposedName)
    : m_printer(printer)
    , m_previousOutput(printer.outputFileName())
{
    if (PrinterInstalled())
        return;
    FileDialogRequest request;
    request.title = kPdfDialogTitle;
    request.filter = kPdfDialogFilter;
    request.defaultName = proposedName;
    const QString chosen = messageSeam().saveFile(request);
    if (chosen.isEmpty()) {
        m_cancelled = true;
        return;
    }
    m_target = QFileInfo(NativePath(PdfOutputFileName(chosen))).absoluteFilePath();
    // A file that cannot be written is said before anything is printed, and nothing is.
    int error = 0;
    if (!platform::isLinkPath(m_target))
        m_partial = platform::newFileBeside(m_target, &error);
    else
        error = ELOOP;
    if (m_partial.isEmpty()) {
        MsgBox(kPdfFileFailedText + QLatin1Char('\r') + platform::writeFailureMessage(m_target, error),
               MB::OKOnly | MB::Critical);
        m_cancelled = true;
        return;
    }
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(m_partial);
}

PdfStandIn::~PdfStandIn()
{
    if (!m_partial.isEmpty()) {
        QFile::remove(m_partial);
        m_printer.setOutputFileName(m_previousOutput);
    }
}

bool PdfStandIn::commit()
{
    if (m_partial.isEmpty())
        return m_failure == 0;
    if (QFileInfo(m_partial).size() == 0) // nothing was printed into it
        return false;
    const QString made = m_partial;
    m_partial.clear();
    m_printer.setOutputFileName(m_previousOutput);
    return platform::placeFile(made, m_target, &m_failure);
}

QString PdfStandIn::failureText() const
{
    return platform::writeFailureMessage(m_target, m_failure);
}
