#pragma once
// Printing without a printer queue (the usual Linux desktop): Qt's PDF output stands in for the default printer, so
// that every print command works on any desktop; a print to it asks for the PDF file's name in the save dialog (the
// message seam's), and the pages go to a new file beside the chosen one that takes its place only when the print
// ended well and the file is whole on its medium. A PDF file chosen in the print dialog (a print to a file) is
// written the same way.
#include <QString>

#include <functional>

class QPrinter;

// True when a printer queue is installed (a default printer, or any printer the print dialog offers).
bool PrinterInstalled();
// Replaces the probe of PrinterInstalled (tests); an empty one restores the printer system's.
void setPrinterInstalledProbe(std::function<bool()> probe);

// The PDF output's file: the name chosen in the save dialog, with ".PDF" appended when the file name (not its
// folder) has no extension, that is no text after a last "." ("a." becomes "a.PDF").
QString PdfOutputFileName(const QString& chosen);

// The save dialog of a PDF file.
inline const QString kPdfDialogTitle = QStringLiteral("PDF形式の出力");
inline const QString kPdfDialogFilter = QStringLiteral("Adobe Acrobat 文書 (*.PDF)");
// A PDF file printed in place of a printer could not be put in its place.
inline const QString kPdfFileFailedText = QStringLiteral("PDFファイルを保存できませんでした。");

// The PDF file of one print: the output in place of the default printer, or the file the print dialog chose.
class PdfStandIn {
public:
    // With a printer queue installed nothing happens (active() is false) and the print goes on as it would. Without
    // one: asks for the PDF file (`proposedName` proposed) and points `printer` at a new file beside it; a cancelled
    // dialog leaves the printer as it was (cancelled()), and so does a file that cannot be written (a symbolic link,
    // a folder that takes no new file) after the message saying why.
    PdfStandIn(QPrinter& printer, const QString& proposedName);
    // For a print whose print dialog was answered: takeChosenFile().
    explicit PdfStandIn(QPrinter& printer);
    // The new file, unless committed, is removed; the printer's output file is put back.
    ~PdfStandIn();
    PdfStandIn(const PdfStandIn&) = delete;
    PdfStandIn& operator=(const PdfStandIn&) = delete;

    // The print goes to a PDF file.
    bool active() const { return !m_partial.isEmpty(); }
    // The file dialog was cancelled: nothing is to be printed.
    bool cancelled() const { return m_cancelled; }
    // The chosen file.
    const QString& fileName() const { return m_target; }
    // After the print dialog (when the stand-in is not active): when the dialog chose a file to print to, the pages
    // go to a new file beside it as they go for the stand-in. False, after the message saying why, when that file
    // cannot be written: nothing is to be printed (cancelled()).
    bool takeChosenFile();
    // Puts the printed file in the place of the chosen one once it is whole (the print engine does not tell a write
    // that failed: a file that does not end as a PDF ends was cut) and on its medium; false (no file left of it, the
    // file there kept as it was, a link refused) when it cannot. True when no PDF file is printed.
    bool commit();
    // Why the commit failed, naming the file.
    QString failureText() const;
    // After a print into the file that failed: the new file is given up (the file at the name stays as it was).
    // Why, naming the file, when the engine's writes were refused (the file was cut: the medium's reason); "" when
    // the print failed otherwise.
    QString abandon();

private:
    // Points the printer at a new file beside `target` (made a PDF printer first when `asPdf`); false after the
    // message saying why it cannot.
    bool printInto(const QString& target, bool asPdf);

    QPrinter& m_printer;
    QString m_previousOutput;
    QString m_target;
    QString m_partial;
    int m_failure = 0;
    bool m_cancelled = false;
};
