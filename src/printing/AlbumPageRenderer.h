#pragma once
// The album page renderer: lays pages from..to of an album print's page list out into the page model of a target
// (the preview or the off-screen document of the album print dialog), each page a grid of cells. A cell holds a
// photo, or a reference drawing that takes a cell of its own, with - as the layout asks - a frame, up to three
// drawings of the photo or its blackboard image beside it, and the photo's chosen attributes as text. The
// blackboard list format ("Board") has a layout of its own (SetPreviewBoard). Every page gets its page number,
// header and footer from the two handlers BeforeHeader and BeforeFooter while CurrentPage holds that page.
//
// A renderer runs one render at a time: its caller never starts a run from inside another (a yield of it).
//
// No window here: the album print dialog owns a renderer and the two targets and shows the preview; the PDF, Word
// and print-job outputs render into the off-screen target (RenderToPreview false) in progress mode. Messages go
// through the message seam; progress mode reports to a ProgressSink the caller hands in and leaves it open after a
// normal end for the output that asked for it.
//
// Lengths are twips from the paper's corner. Pictures are only named in the page model, with their box fitted to
// their own proportions (Exif orientation applied); the page painter decodes them. A run for an output (into the
// off-screen target) reads each picture through first (the whole verdict, common/PictureFileCheck.h) and keeps the
// ones it could not show (UnshownPictures); the output adds those whose decode fails while it draws them.
#include "common/PageDocument.h"
#include "common/PageFont.h"

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class AlbumTemplate;
class Property;
class PageDataReader;
class ProgressSink;
class ProgressState;
class RunningWork;
class ReportStyle;
struct PrintData;

// One of the dialog's two printer controls as the renderer sees it: its document (paper, margins and the pages of
// the last run), its text and header fonts, and its header and footer as the handlers set them last.
struct PageTarget {
    PageDocument document;
    PageFont textFont;
    PageFont headerFont;
    PageBand header;
    PageBand footer;
    // The page-number distances from the top and bottom edge (twips), given to every page's header and footer.
    double headerDistance = 0;
    double footerDistance = 0;
};

// What a run reads besides the target: the print data, the album's layout, its folders and template, and its rows.
struct AlbumPageSources {
    PrintData* printData = nullptr;
    // The album's layout, read afresh at every run (the run writes the target's paper size into it).
    std::shared_ptr<ReportStyle> style;
    // The album's photo and drawing folders, each with a trailing separator.
    QString photoFolder;
    QString draftFolder;
    // The template: its folder (trailing separator) and name; for a general album the copy in its files folder.
    QString templateFolder;
    QString templateName;
    // The folder of the album file (trailing separator) and the album file's name without extension.
    QString albumFolder;
    QString albumTitleName;
    bool generalAlbum = false;
    PageDataReader* reader = nullptr;
    // What the dialog's format box shows ("2枚フォーマット" selects the two-photo layout's sizes).
    QString formatListText;
};

class AlbumPageRenderer {
public:
    AlbumPageRenderer();
    ~AlbumPageRenderer();

    // ---- The dialog state a run uses ---------------------------------------------------------------------------
    AlbumPageSources sources;
    // The two targets: the preview (ocxVsPrinter) and the off-screen document (ocxVSPrintDmy).
    PageTarget preview;
    PageTarget offscreen;
    // Runs draw into the preview when true, else into the off-screen target.
    bool RenderToPreview = true;
    // The page a run has reached, and the page it shows at its end (from 1).
    int CurrentPage = 0;
    // The number of pages of the page list, set by every run.
    int PageTotal = 0;
    // Set during a run: its remaining cells are skipped at once.
    bool PreviewCancel = false;
    // An output waits for the running render: the per-cell yield is left out.
    bool WaitingForPreview = false;
    // Some attribute text of the last run did not fit.
    bool TextOverflow = false;
    // The pixel size of the picture fitted last (its own size, orientation applied).
    int RefPixelWidth = 0;
    int RefPixelHeight = 0;

    // The yield to the message loop after every cell (and inside it, unless WaitingForPreview); by default
    // QCoreApplication::processEvents. Tests hook in here.
    std::function<void()> yield;
    // The progress window of progress mode (mode 1); nothing is shown without one.
    ProgressSink* progress = nullptr;
    // The output runs belong to (PDF, print, print job); a stop the user agreed to for it ends a run before its
    // next page, as stopped, without asking again.
    RunningWork* work = nullptr;
    // Called after each page of a run is complete (its header and footer set), with the target and the page's
    // index in the target's document; an output may paint the page and let its operations go.
    std::function<void(PageTarget& target, int index)> pageFinished;

    // The target runs draw into (by RenderToPreview).
    PageTarget& target() { return RenderToPreview ? preview : offscreen; }

    // ---- Rendering ----------------------------------------------------------------------------------------------
    // Renders pages `from` to `to` of the page list into the target, which then holds exactly those pages;
    // CurrentPage ends at `display`. Mode 1 is progress mode (ProgressSink, stop question); 0 renders quietly. The
    // "Board" format goes to SetPreviewBoard. Ends with "領域内に収まりきらない文字があります。" when text did not fit
    // and "印刷対象の写真がありません。" when no cell was drawn, unless stopped in the progress window.
    void SetPreview(int mode, int from, int to, int display);
    // The blackboard list: each photo's blackboard image at its cell's corner and its attributes below it.
    void SetPreviewBoard(int from, int to, int display);
    // The last run was stopped in the progress window (and closed it).
    bool Stopped() const { return m_stopped; }
    // Cells the last run went through.
    int CellsProcessed() const { return m_cellsProcessed; }
    // A picture an output could not show, and why (common/PictureFileCheck.h).
    struct UnshownPicture {
        QString file;
        QString reason;
    };
    // The pictures of the last run into the off-screen target (an output) whose places stayed empty although their
    // files are there: unreadable or damaged, each once, in the order the run met them, then those the output could
    // not draw (NoteUnshown). Runs into the preview note none.
    const QList<UnshownPicture>& UnshownPictures() const { return m_unshown; }
    // Notes a picture of the last run that an output could not draw, and why (PagePaintOptions::unshown); one
    // already noted is not noted again, and a file that is not there is not named: its place stays empty.
    void NoteUnshown(const QString& path, const QString& reason);
    // Forgets the pictures noted: an output that draws without a run (the Word output) starts so.
    void ClearUnshown();
    // Why an output leaves the place of the picture at `path` empty, "" when it shows it (its size as shown then in
    // `shownSize`): a file that cannot be read or is damaged anywhere (read whole, PictureFileProblem), said of a
    // reference drawing (`drawing`) as a drawing's, or one whose size cannot be read (kUnreadablePictureText). A
    // file that is not there gives kSourceNotFoundText, which NoteUnshown does not name. Every output asks it.
    static QString OutputPictureProblem(const QString& path, bool drawing, QSize* shownSize = nullptr);

    // ---- Page numbers, header and footer ------------------------------------------------------------------------
    // The header and footer of `target` for page CurrentPage: the page number (prefix, the page's number in its run
    // + PageNumberStart − StartPage; white outside StartPage..EndPage) at PageNPosition with the header or footer
    // text. Without page numbers only the text is set and font and colour stay.
    void BeforeHeader(PageTarget& target);
    void BeforeFooter(PageTarget& target);

    // ---- Helpers -----------------------------------------------------------------------------------------------
    // The largest size of the reference pixel size's proportions inside the box; invalid without a reference size.
    QSizeF FitPictureSize(double width, double height) const;
    static QSizeF FitPictureSize(double width, double height, double referenceWidth, double referenceHeight);
    // The target's text font (which 0: the photo font) or header font (1: the page-number font) from the layout.
    static void ApplyPrintFont(PageTarget& target, const ReportStyle& style, int which);
    // Whether an attribute of the layout's choice is printed: its value is 1.
    static bool IsChosenAttribute(const Property& attribute);
    // The widest caption, in the preview's text font, of the layout's chosen attributes (value 1); 0 when none.
    double WidestCaptionWidth();

    // The template a run opens (general albums: the copy in the files folder, copied there first when missing);
    // "" when none is to be opened.
    QString TemplatePath(bool board) const;

private:
    struct Run;
    struct AttributeBlock;

    void beginRun(Run& run);
    void finishPage(Run& run, Page& page, int pageNumber, bool last);
    void endRun(Run& run, int display);
    void renderCell(Run& run, Page& page, const QString& fileName, bool delivery, int cellNumber);
    void renderBoardCell(Run& run, Page& page, const QString& fileName, int cellNumber);
    void writeAttributes(Run& run, Page& page, const QString& fileName, const AttributeBlock& block);
    // `drawing`: the picture is a reference drawing (what keeps it from being shown is said of a drawing).
    void drawPicture(Run& run, Page& page, const QString& path, const QPointF& at, double boxWidth, double boxHeight,
                     const QString& tag, QSizeF* fitted, bool drawing);
    void setBand(PageTarget& target, bool header);
    QPointF cellOrigin(const Run& run, int cellNumber) const;
    bool openTemplate(const QString& path);
    void doYield();
    // A stop agreed to for the output (or its progress state) ends the run before its next page.
    bool stopAgreed(const Run& run) const;
    QString pageNumberText() const;

    std::unique_ptr<AlbumTemplate> m_template;
    QString m_templatePath;
    qint64 m_templateStamp = 0;
    bool m_stopped = false;
    int m_cellsProcessed = 0;
    QList<UnshownPicture> m_unshown;
    QSet<QString> m_unshownFiles;
};
