/*
 * Decides whether a print goes to a printer queue or to a PDF file, and manages that file for one
 * print. PdfStandIn remembers the printer's output name and then, through printInto, points the
 * QPrinter at a new file beside the target. After printing, commit checks that the file ends as a
 * whole PDF, syncs it and moves it over the target. abandon or the destructor discard the file and
 * restore the earlier output name instead. PrinterInstalled asks a replaceable probe first, so
 * tests can choose either branch.
 */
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

// Function-local static, so the probe exists on first use whatever the static initialisation
// order; it is empty until set.
std::function<bool()>& probe()
{
    static std::function<bool()> p;
    return p;
}

} // namespace

bool PrinterInstalled()
{
    // A set probe answers alone; otherwise either a default printer name or any listed printer
    // counts as installed.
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
    // Both separators are searched so Windows-style paths split too; with none, lastIndexOf gives
    // -1 and slash + 1 = 0 keeps the whole string, e.g. "dir.v/report" gives name "report", which
    // has no dot and becomes "dir.v/report.PDF".
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const QString name = chosen.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosen + QStringLiteral(".PDF");
    // A trailing dot only gets the letters ("a." gives "a.PDF"); any other extension, such as
    // "a.txt", is kept as chosen.
    if (dot == name.size() - 1)
        return chosen + QStringLiteral("PDF");
    return chosen;
}

PdfStandIn::PdfStandIn(QPrinter& printer, const QString& proposedName)
    : m_printer(printer)
    , m_previousOutput(printer.outputFileName())
{
    // With a queue nothing is touched: m_partial stays empty, so active() is false and the
    // destructor does nothing.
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
    // The extension is applied before the path is made absolute, and asPdf switches the printer to
    // PDF output.
    printInto(QFileInfo(NativePath(PdfOutputFileName(chosen))).absoluteFilePath(), true);
}

PdfStandIn::PdfStandIn(QPrinter& printer) : m_printer(printer), m_previousOutput(printer.outputFileName())
{
    takeChosenFile();
}

bool PdfStandIn::takeChosenFile()
{
    // Once active or cancelled, a repeated call changes nothing and only reports whether the print
    // was cancelled.
    if (active() || m_cancelled)
        return !m_cancelled;
    // Re-read here because the print dialog may have set an output file after construction; an
    // empty name means no file is printed to, which counts as success.
    m_previousOutput = m_printer.outputFileName();
    return m_previousOutput.isEmpty() || printInto(QFileInfo(m_previousOutput).absoluteFilePath(), false);
}

bool PdfStandIn::printInto(const QString& target, bool asPdf)
{
    // Set before anything can fail, so failureText and abandon name the chosen file.
    m_target = target;
    // A file that cannot be written is said before anything is printed, and nothing is.
    int error = 0;
    // What a killed output of this file left beside it goes first (never a live writer's).
    if (!platform::isLinkPath(m_target))
        m_partial = platform::newOutputFileBeside(m_target, &error);
    else
        error = ELOOP;
    // An empty m_partial means no file was made, and error holds why (ELOOP for a link target).
    if (m_partial.isEmpty()) {
        MsgBox(kPdfFileFailedText + QLatin1Char('\r') + platform::writeFailureMessage(m_target, error),
               MB::OKOnly | MB::Critical);
        m_cancelled = true;
        return false;
    }
    // Only the save-dialog path switches the format; a file chosen in the print dialog keeps the
    // format that dialog set.
    if (asPdf)
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(m_partial);
    return true;
}

PdfStandIn::~PdfStandIn()
{
    // A non-empty m_partial means neither commit nor abandon ran, so the new file is removed and
    // the printer restored.
    if (!m_partial.isEmpty()) {
        platform::discardFileBeside(m_partial);
        m_printer.setOutputFileName(m_previousOutput);
    }
}

namespace {

// Whether the PDF file `path` ends as the print engine ends a PDF: "%%EOF" after the offset of its cross-reference
// table, which stands at that offset. The engine writes in order and stops at its first failed write, so a file
// cut anywhere lacks this end.
bool pdfEndsWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    constexpr qint64 kTail = 1024;
    // Files under 16 bytes (kTail / 64) cannot hold the ending and fail; otherwise only the last
    // 1024 bytes are read.
    if (size < kTail / 64 || !file.seek(std::max<qint64>(0, size - kTail)))
        return false;
    const QByteArray tail = file.read(kTail).trimmed();
    const qsizetype start = tail.lastIndexOf("startxref");
    if (!tail.endsWith("%%EOF") || start < 0)
        return false;
    bool number = false;
    // The number lies between "startxref" (9 characters) and the final "%%EOF" (5): for the tail
    // "startxref\n4711\n%%EOF" (20 bytes), mid(9, 6) is "\n4711\n", which trims to 4711.
    const qint64 xref = tail.mid(start + 9, tail.size() - 5 - start - 9).trimmed().toLongLong(&number);
    return number && xref > 0 && xref < size && file.seek(xref) && file.read(4) == "xref";
}

} // namespace

bool PdfStandIn::commit()
{
    // With no new file (inactive, or already committed or given up), the result is whether no
    // failure has been recorded.
    if (m_partial.isEmpty())
        return m_failure == 0;
    const QString made = m_partial;
    // Cleared first, so the destructor neither discards the file again nor removes it once it has
    // been placed.
    m_partial.clear();
    m_printer.setOutputFileName(m_previousOutput);
    if (QFileInfo(made).size() == 0) { // nothing was printed into it: a medium without room is told as such
        if (const int why = platform::shortFileFailure(made); why == ENOSPC || why == EDQUOT || why == EFBIG)
            m_failure = why;
        platform::discardFileBeside(made);
        return false;
    }
    // A cut file takes the medium's reason; a whole one is synced, and syncFile records its own
    // failure in m_failure.
    if (!pdfEndsWhole(made))
        m_failure = platform::shortFileFailure(made);
    else
        platform::syncFile(made, &m_failure);
    if (m_failure != 0) {
        platform::discardFileBeside(made);
        return false;
    }
    return platform::placeFile(made, m_target, &m_failure);
}

QString PdfStandIn::abandon()
{
    if (m_partial.isEmpty())
        return QString();
    // Only a cut file yields a message; a whole file means the print failed for another reason,
    // and the result is empty.
    const int failure = pdfEndsWhole(m_partial) ? 0 : platform::shortFileFailure(m_partial);
    platform::discardFileBeside(m_partial);
    m_partial.clear();
    m_printer.setOutputFileName(m_previousOutput);
    return failure != 0 ? platform::writeFailureMessage(m_target, failure) : QString();
}

QString PdfStandIn::failureText() const
{
    return platform::writeFailureMessage(m_target, m_failure);
}
