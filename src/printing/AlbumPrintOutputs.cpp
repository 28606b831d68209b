// The album print dialog's outputs besides printing: the PDF file, the Word document and the stored print job, each
// of all pages of the print, and the print button's choice among them.
#include "printing/AlbumPrintSettingUI.h"

#include "album/Album.h"
#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "common/Twips.h"
#include "platform/SaveFile.h"
#include "printing/AlbumPrintBatchRegistUI.h"
#include "printing/AlbumWordExport.h"
#include "printing/Batchlist.h"
#include "printing/PrintJobFormat.h"
#include "printing/PrintJobWriter.h"
#include "printing/PrintOutputWork.h"
#include "printing/mdl_PrintSetting.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>

namespace {

// `text` followed by why `file` could not be written, naming it, when the system told why.
QString withFailure(const QString& text, const platform::SaveFile& file)
{
    return file.failure() != 0 ? text + QLatin1Char('\r') + file.failureMessage() : text;
}

const QString kSavingText = QStringLiteral("文書 保存中…");
const QString kMadeText = QStringLiteral("文書 作成完了");

// While an output runs: the busy pointer, and the dialog closed to clicks but for its progress window.
class OutputRun {
public:
    OutputRun(QWidget& dialog, QWidget* progressWindow)
        : m_dialog(dialog)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_dialog.setEnabled(false);
        if (progressWindow)
            progressWindow->setEnabled(true);
    }
    ~OutputRun()
    {
        m_dialog.setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    OutputRun(const OutputRun&) = delete;
    OutputRun& operator=(const OutputRun&) = delete;

private:
    QWidget& m_dialog;
};

// The page layout of a PDF page of `paper` twips (orientation applied), without margins: the page painter places
// everything from the paper's corner.
QPageLayout pdfPageLayout(const QSizeF& paper)
{
    const QSizeF points = paper / double(twips::kPerPoint);
    const bool landscape = points.width() > points.height();
    return QPageLayout(QPageSize(landscape ? points.transposed() : points, QPageSize::Point),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The save dialog of an output; "" when cancelled.
QString askOutputFile(const QString& title, const QString& filter, const QString& proposed)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultName = proposed;
    return messageSeam().saveFile(request);
}

// The lower and upper lines of the progress window.
void showProgress(ProgressSink* progress, const QString& text)
{
    if (!progress)
        return;
    ProgressState& state = progress->begin();
    state.setOperation(text);
    state.setItem(QString());
}

} // namespace

void AlbumPrintSettingUI::printCommand()
{
    switch (optPrint->checkedId()) {
    case 0:
        RunAfterPreview([this] { Command_Print(); });
        break;
    case 1:
        RunAfterPreview([this] { ExportPDF(); });
        break;
    case 2:
        RunAfterPreview([this] { ExportWord(); });
        break;
    case 3:
        RunAfterPreview([this] { RegistBatchPrint(); });
        break;
    default:
        break;
    }
}

void AlbumPrintSettingUI::setBatchlist(Batchlist* list)
{
    m_batchlist = list;
    optPrint->button(3)->setEnabled(list != nullptr);
    if (!list && optPrint->checkedId() == 3)
        optPrint->button(0)->setChecked(true);
}

QString AlbumPrintSettingUI::albumName() const
{
    return QFileInfo(m_context.albumFilePath).completeBaseName();
}

void AlbumPrintSettingUI::showOutputEnd(const QString& done, const QString& title)
{
    QStringList named;
    for (const AlbumPageRenderer::UnshownPicture& picture : m_renderer.UnshownPictures())
        named << picture.file + QStringLiteral(" : ") + picture.reason;
    if (named.isEmpty()) {
        if (!done.isEmpty())
            MsgBox(done, MB::OKOnly | MB::Information, title);
        return;
    }
    const QString pictures = UnshownPicturesText(named);
    MsgBox(done.isEmpty() ? pictures : done + QStringLiteral("\r\n\r\n") + pictures, MB::OKOnly | MB::Exclamation,
           title);
}

bool AlbumPrintSettingUI::outputReady(void (AlbumPrintSettingUI::*output)())
{
    if (!WaitForPreview()) {
        RunAfterPreview([this, output] { (this->*output)(); });
        return false;
    }
    if (!m_printData || !m_reportStyle)
        return false;
    return paginate() && mdl_PrintSetting::CheckSomethingToPrint(*m_printData);
}

bool AlbumPrintSettingUI::renderAllOffscreen(const std::function<void(PageTarget& target, int index)>& page)
{
    const auto previousHook = m_renderer.pageFinished;
    const bool waiting = m_renderer.WaitingForPreview;
    m_renderer.pageFinished = page;
    m_renderer.RenderToPreview = false;
    m_renderer.WaitingForPreview = true; // the off-screen render yields once per cell only
    ocxVSPrintDmy_BeforeHeader();
    ocxVSPrintDmy_BeforeFooter();
    SetPreview(1, 1, int(m_printData->PrintPageList.size()), m_renderer.CurrentPage);
    m_renderer.RenderToPreview = true;
    m_renderer.WaitingForPreview = waiting;
    m_renderer.pageFinished = previousHook;
    return !m_renderer.Stopped();
}

// ---------------------------------------------------------------------------------------------------------------
// PDF

void AlbumPrintSettingUI::ExportPDF()
{
    if (!outputReady(&AlbumPrintSettingUI::ExportPDF))
        return;
    const QString chosen = askOutputFile(kPdfDialogTitle, kPdfDialogFilter, albumName() + QStringLiteral(".PDF"));
    if (chosen.isEmpty())
        return;
    const QString path = PdfOutputFileName(chosen);

    PrintOutputWork work(m_renderer, kPdfWorkName);
    ProgressSink* progress = progressSink();
    OutputRun run(*this, m_progressSink ? nullptr : m_progressWindow.get());
    // The file is replaced only by a complete PDF; what a killed run of it left beside it goes first.
    platform::SaveFile file(NativePath(path), platform::SaveFile::Sweep::Output);
    const bool replacing = QFileInfo::exists(file.fileName());
    const auto failed = [this, &path, &file, progress](bool progressOpen) {
        if (progressOpen && progress)
            progress->end();
        MsgBox(kPdfFailedText + QLatin1Char('\r') + (file.failure() != 0 ? file.failureMessage() : path),
               MB::OKOnly | MB::Critical, kPdfFailedTitle);
    };
    if (!file.open(QIODevice::WriteOnly)) {
        failed(false);
        return;
    }
    QPdfWriter writer(&file);
    writer.setTitle(albumName());
    writer.setCreator(QCoreApplication::applicationName());
    QPainter painter;
    PagePaintOptions paintOptions;
    paintOptions.pictureDpi = kPrintPictureDpi;
    paintOptions.unshown = [this](const PicturePageOp& picture, const QString& problem) {
        m_renderer.NoteUnshown(picture.file, problem);
    };
    const PagePainter pagePainter(paintOptions);
    int painted = 0;
    bool deviceOk = true;
    // Every page is painted as soon as it is complete and then let go.
    const bool complete = renderAllOffscreen([&](PageTarget& target, int index) {
        if (deviceOk) {
            writer.setPageLayout(pdfPageLayout(target.document.paperSize));
            deviceOk = painted == 0 ? painter.begin(&writer) : writer.newPage();
        }
        if (deviceOk) {
            pagePainter.paint(painter, target.document, index);
            ++painted;
            // A write the medium refused ends the file: nothing more is painted into it.
            deviceOk = file.failure() == 0;
        }
        Page& page = target.document.pages[size_t(index)];
        page.ops.clear();
        page.ops.shrink_to_fit();
        PagePainter::ReleaseFreedPictures();
    });
    // A run stopped before its first page leaves nothing behind; one stopped later keeps the pages made so far,
    // unless they would take the place of a file that is there: that file stays as it was. One stopped for a way
    // out (close, open ...) leaves no file and says so.
    if (!complete && (painted == 0 || replacing || work.work().stopAgreed())) {
        if (painter.isActive())
            painter.end();
        file.cancelWriting();
        work.stoppedForWayOut(kPdfNotMadeText);
        return;
    }
    if (complete)
        showProgress(progress, kSavingText);
    const bool ended = painter.isActive() && painter.end();
    if (!deviceOk || !ended || !file.commit()) {
        file.cancelWriting();
        failed(complete);
        return;
    }
    if (complete) {
        showProgress(progress, kMadeText);
        progress->end();
    }
    showOutputEnd(kPdfDoneText, kDoneTitle);
}

// ---------------------------------------------------------------------------------------------------------------
// Word

void AlbumPrintSettingUI::ExportWord()
{
    if (!outputReady(&AlbumPrintSettingUI::ExportWord))
        return;
    const QString chosen = askOutputFile(kWordDialogTitle, kWordDialogFilter, m_lastWordFile);
    if (chosen.isEmpty())
        return;
    m_lastWordFile = chosen;
    bool made = false;
    {
        ocxVsPrinter->setCursor(Qt::BusyCursor);
        made = MakeWordDocument(chosen);
        ocxVsPrinter->unsetCursor();
    }
    if (!made)
        return;
    // The pictures left out named as the PDF names them.
    showOutputEnd(kWordDoneText, kDoneTitle);
}

bool AlbumPrintSettingUI::MakeWordDocument(const QString& fileName)
{
    if (!m_printData || !m_reportStyle)
        return false;
    updateSources();
    prepareTarget(m_renderer.preview);
    const QPrinter* printer = m_control.printer ? m_control.printer : m_printer.get();
    AlbumWordSources sources;
    sources.album = m_renderer.sources;
    sources.margins = m_renderer.preview.document.margins;
    sources.printerPaperCode = printer->pageLayout().pageSize().windowsId();
    sources.landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    AlbumWordExport word(sources);
    word.progress = progressSink();
    m_renderer.ClearUnshown();
    word.unshown = [this](const QString& file, const QString& reason) { m_renderer.NoteUnshown(file, reason); };
    PrintOutputWork work(m_renderer, kWordWorkName);
    word.work = &work.work();
    OutputRun run(*this, m_progressSink ? nullptr : m_progressWindow.get());
    const bool made = word.MakeWordDocument(fileName);
    return !work.stoppedForWayOut(kWordNotMadeText) && made;
}

// ---------------------------------------------------------------------------------------------------------------
// Print jobs

void AlbumPrintSettingUI::RegistBatchPrint()
{
    if (!m_batchlist || !outputReady(&AlbumPrintSettingUI::RegistBatchPrint))
        return;
    if (!m_batchNamer) {
        m_batchNamer = [this](const QString& proposed, const Batchlist& list) -> std::optional<QString> {
            AlbumPrintBatchRegistUI window(this);
            window.setBatchlist(&list);
            window.setBatchName(proposed);
            window.exec();
            if (window.Canceled())
                return std::nullopt;
            return window.BatchName();
        };
    }
    Batchlist& list = *m_batchlist;
    // The names taken are those of the list as it stands: another program may have registered jobs since.
    list.Reload();
    const std::optional<QString> name = m_batchNamer(albumName(), list);
    if (!name)
        return;

    // What a registration killed on its way left goes first; this one holds the folder from before its job file is
    // made until the list names it, so that no other registration's sweep takes the file meanwhile.
    JobRegistration registration(list);
    PrintOutputWork work(m_renderer, kBatchWorkName);
    ProgressSink* progress = progressSink();
    OutputRun run(*this, m_progressSink ? nullptr : m_progressWindow.get());
    if (registration.filePath().isEmpty()) {
        MsgBox(kBatchFileFailedText + QLatin1Char('\r') + registration.failure(), MB::OKOnly | MB::Exclamation,
               kBatchRegistTitle);
        return;
    }
    const QString jobPath = registration.filePath();
    // The job file goes again (nothing is registered) and the reason is said.
    const auto fail = [&](const QString& text, bool progressOpen) {
        registration.giveUp();
        if (progressOpen && progress)
            progress->end();
        MsgBox(text, MB::OKOnly | MB::Exclamation, kBatchRegistTitle);
    };

    platform::SaveFile file(jobPath);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(withFailure(kBatchFileFailedText, file), false);
        return;
    }
    PrintJobWriter writer(file);
    writer.unshown = [this](const PicturePageOp& picture, const QString& problem) {
        m_renderer.NoteUnshown(picture.file, problem);
    };
    bool written = true;
    bool begun = false;
    const bool complete = renderAllOffscreen([&](PageTarget& target, int index) {
        if (!begun) {
            begun = true;
            written = writer.begin(target.document);
        }
        Page& page = target.document.pages[size_t(index)];
        written = written && writer.writePage(page);
        page.ops.clear();
        page.ops.shrink_to_fit();
    });
    if (!complete) {
        // Stopped in the progress window or for a way out: nothing is registered.
        file.cancelWriting();
        registration.giveUp();
        work.stoppedForWayOut(kBatchNotMadeText);
        return;
    }
    showProgress(progress, kSavingText);
    if (!begun || !written || !writer.finish() || !file.commit()) {
        file.cancelWriting();
        fail(withFailure(kBatchFileFailedText, file), true);
        return;
    }
    // Added to the list as it stands now, whatever other programs registered or deleted since it was read.
    if (QString why; !registration.registerAs(*name, &why)) {
        fail(kBatchListFailedText + QLatin1Char('\r') + why, true);
        return;
    }
    showProgress(progress, kMadeText);
    progress->end();
    showOutputEnd(kBatchRegisteredText, kBatchRegistTitle);
}
