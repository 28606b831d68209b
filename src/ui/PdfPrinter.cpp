#include "ui/PdfPrinter.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>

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
    // A hidden name beside the target that no file has yet.
    const QFileInfo target(m_target);
    for (int attempt = 0; attempt < 8 && m_partial.isEmpty(); ++attempt) {
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        if (!QFileInfo::exists(name))
            m_partial = name;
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
        return true;
    if (!QFileInfo(m_partial).isFile())
        return false;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(m_partial).toStdString()),
                            std::filesystem::path(QFile::encodeName(m_target).toStdString()), error);
    if (error)
        return false;
    m_printer.setOutputFileName(m_previousOutput);
    m_partial.clear();
    return true;
}
