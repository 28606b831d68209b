/*
 * A dialog that prints the photo list of an album, writes it as a CSV file, or prints the album
 * information sheet. setAlbum loads the attribute chooser and the printer margins from the album's
 * ReportStyle, and setTargetFolder sets which target options can be chosen. The radio group's id
 * then drives TargetPhotos in both PrintList and WriteListCsv. Each print builds a PageDocument on
 * the window's own QPrinter and sends the chosen pages through a PrintSink, then writes the
 * printer margins (and, for the list, the attribute choice) back to the ReportStyle and marks the
 * album dirty.
 */
#include "printing/PhotoPrintSettingUI.h"

#include "album/Album.h"
#include "attributes/PropertyListBoxCtl.h"
#include "common/MessageSeam.h"
#include "common/PageDocument.h"
#include "common/Twips.h"
#include "common/UserTextFile.h"
#include "platform/SaveFile.h"
#include "printing/PhotoListPrint.h"
#include "printing/PrintSettingRules.h"
#include "printing/PrinterControl.h"
#include "printing/PrinterPrintSink.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kListPrintCaption = QStringLiteral("一覧表印刷設定");
const QString kConfirmTitle = QStringLiteral("確認");
constexpr int kWidthTwips = 6420;
constexpr int kHeightTwips = 7245;
constexpr int kFolderFrameTwips = 1215;
// The page range the print dialog offers before the list is built.
constexpr int kMostPages = 9999;

// Builds a push button with its tooltip, parented to `parent` so the widget tree owns it.
QPushButton* button(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    return b;
}

} // namespace

// Sets the window's fixed size from twip constants and keeps its height in m_fixedHeight, so that
// setTargetFolder can later shorten it by the folder frame alone.
PhotoPrintSettingUI::PhotoPrintSettingUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PhotoPrintSettingUI"));
    setWindowTitle(kListPrintCaption);
    auto* layout = new QVBoxLayout(this);

    frmFolder = new QGroupBox(QStringLiteral("現在選択されているフォルダ"), this);
    frmFolder->setFixedHeight(twips::toPixels(kFolderFrameTwips));
    auto* folderLayout = new QVBoxLayout(frmFolder);
    txtFolder = new QPlainTextEdit(frmFolder);
    txtFolder->setReadOnly(true);
    folderLayout->addWidget(txtFolder);
    layout->addWidget(frmFolder);

    ocxSelectFrame = new QGroupBox(QStringLiteral("印刷対象の設定"), this);
    auto* selectLayout = new QVBoxLayout(ocxSelectFrame);
    optPrintSelect = new QButtonGroup(this);
    const QString options[] = {QStringLiteral("選択したフォルダの写真一覧表"),
                               QStringLiteral("選択したフォルダ以下の写真一覧表"),
                               QStringLiteral("アルバムに登録された全写真の写真一覧表")};
    const QString tips[] = {
        QStringLiteral("選択したフォルダ以下の写真で印刷対象にチェックがついているもののみを対象とする"),
        QStringLiteral("選択したフォルダ以下の全ての写真を対象とする"),
        QStringLiteral("選択したフォルダ以下の全ての写真を対象とする")};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(options[i], ocxSelectFrame);
        option->setToolTip(tips[i]);
        // The button ids 0 to 2 are the PhotoListPrint target options; TargetOption reads them
        // back and button(PhotoListPrint::…) looks them up by these ids.
        optPrintSelect->addButton(option, i);
        selectLayout->addWidget(option);
    }
    optPrintSelect->button(PhotoListPrint::FolderOnly)->setChecked(true);
    layout->addWidget(ocxSelectFrame);

    Frame1 = new QGroupBox(QStringLiteral("一覧に印刷する項目"), this);
    auto* chooserLayout = new QVBoxLayout(Frame1);
    ocxPhotoPropertyList = new PropertyListBoxCtl(Frame1);
    chooserLayout->addWidget(ocxPhotoPropertyList);
    layout->addWidget(Frame1, 1);

    auto* buttons = new QHBoxLayout();
    ocxCommandPageSetting = button(QStringLiteral("プリンタ設定"), QStringLiteral("プリンタの設定を行います"), this);
    ocxCommandFile = button(QStringLiteral("ファイル出力"), QStringLiteral("CSVファイルとして出力します"), this);
    ocxCommandOK = button(QStringLiteral("印刷"), QStringLiteral("印刷を行います"), this);
    ocxCommandCancel = button(QStringLiteral("閉じる"), QStringLiteral("この画面を閉じます"), this);
    for (QPushButton* b : {ocxCommandPageSetting, ocxCommandFile, ocxCommandOK, ocxCommandCancel}) {
        // Without auto-default, Enter in the dialog does not trigger any of the four buttons,
        // because QDialog would otherwise make one of them the default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // A different target option changes which photos are in scope, so the enabled state of "印刷"
    // and "ファイル出力" is computed again.
    connect(optPrintSelect, &QButtonGroup::idClicked, this, [this] { updateButtons(); });
    connect(ocxCommandPageSetting, &QPushButton::clicked, this, &PhotoPrintSettingUI::PageSetting);
    connect(ocxCommandFile, &QPushButton::clicked, this, &PhotoPrintSettingUI::OutputFile);
    connect(ocxCommandOK, &QPushButton::clicked, this, &PhotoPrintSettingUI::PrintList);
    // "閉じる" hides the window instead of destroying it, so the same instance and its printer
    // settings can be shown again.
    connect(ocxCommandCancel, &QPushButton::clicked, this, &QWidget::hide);

    m_fixedHeight = twips::toPixels(kHeightTwips);
    setFixedSize(twips::toPixels(kWidthTwips), m_fixedHeight);
    ApplyScreenFont(this);
    CenterForm(this);
    // No album is set yet, so this first call disables "印刷" and "ファイル出力".
    updateButtons();
}

PhotoPrintSettingUI::~PhotoPrintSettingUI() = default;

void PhotoPrintSettingUI::setAlbum(Album* album, qint16 printKind)
{
    m_album = album;
    m_printKind = printKind;
    // A null album only clears the pointer; the chooser, the margins and the button states stay as
    // they were.
    if (!m_album)
        return;
    ReportStyle& r = *m_album->reportStyle();
    // Any non-zero kind loads only the information-sheet margins and leaves the chooser untouched.
    if (printKind != 0) {
        setPrinterMargins(r.AMarginTwipsTop, r.AMarginTwipsLeft, r.AMarginTwipsBottom, r.AMarginTwipsRight);
    } else {
        setPhotoPropertyList(m_album->photoList()->PhotoPropertyList());
        const PropertyListPtr choice = r.PPhotoPropertyList();
        ocxPhotoPropertyList->setSelectedPropertyList(*choice);
        // A stored choice counts as ticking something only when a visible attribute has the text
        // "1" (after trimming); hidden entries are ignored.
        const bool anyChosen = std::any_of(choice->begin(), choice->end(), [](const PropertyPtr& p) {
            return p->Visible() && p->text().trimmed() == u"1";
        });
        // When the stored choice ticks nothing, every visible attribute of the album's photo list
        // is ticked instead.
        if (!anyChosen) {
            for (const PropertyPtr& p : *m_album->photoList()->PhotoPropertyList())
                if (p->Visible())
                    ocxPhotoPropertyList->SetCheck(p->key());
        }
        setPrinterMargins(r.PMarginTwipsTop, r.PMarginTwipsLeft, r.PMarginTwipsBottom, r.PMarginTwipsRight);
    }
    updateButtons();
}

void PhotoPrintSettingUI::setTargetFolder(const QString& folderKey)
{
    m_targetFolder = folderKey;
    if (!folderKey.isEmpty()) {
        txtFolder->setPlainText(folderKey);
        setTargetOption(PhotoListPrint::FolderOnly);
    } else if (frmFolder->isVisibleTo(this)) {
        // Layout spacing can be negative when it is unset, so it is clamped to 0 before being
        // added to the frame height.
        const int folderHeight = twips::toPixels(kFolderFrameTwips) + std::max(0, layout()->spacing());
        frmFolder->hide();
        // With no folder, only the whole-album option can have photos in scope, so the two folder
        // options are disabled.
        optPrintSelect->button(PhotoListPrint::FolderOnly)->setEnabled(false);
        optPrintSelect->button(PhotoListPrint::FolderAndBelow)->setEnabled(false);
        setTargetOption(PhotoListPrint::WholeAlbum);
        m_fixedHeight -= folderHeight;
        setFixedHeight(m_fixedHeight);
    }
    updateButtons();
}

void PhotoPrintSettingUI::setPhotoPropertyList(PropertyListPtr list)
{
    ocxPhotoPropertyList->setPropertyList(std::move(list));
}

int PhotoPrintSettingUI::TargetOption() const
{
    return GetOptionIndex(*optPrintSelect);
}

void PhotoPrintSettingUI::setTargetOption(int option)
{
    SetOptionIndex(*optPrintSelect, option);
    updateButtons();
}

void PhotoPrintSettingUI::updateButtons()
{
    bool any = false;
    if (m_album && m_album->photoList()) {
        const int option = TargetOption();
        // The scan stops at the first photo the option and folder put in scope; an album with no
        // photo list disables both buttons.
        for (const PhotoPtr& p : *m_album->photoList()) {
            if (PhotoListPrint::IsTargetPhoto(p->FolderKey(), option, m_targetFolder)) {
                any = true;
                break;
            }
        }
    }
    ocxCommandFile->setEnabled(any);
    ocxCommandOK->setEnabled(any);
}

QString PhotoPrintSettingUI::albumName() const
{
    return m_album ? m_album->Name() : QString();
}

void PhotoPrintSettingUI::setPrinterMargins(float top, float left, float bottom, float right)
{
    // The ReportStyle fields hold twips, which are divided by twips::kPerPoint to give points.
    // QMarginsF takes left, top, right, bottom, so the arguments are reordered from this method's
    // top, left, bottom, right.
    m_printer->setPageMargins(
        QMarginsF(left / twips::kPerPoint, top / twips::kPerPoint, right / twips::kPerPoint, bottom / twips::kPerPoint),
        QPageLayout::Point);
}

void PhotoPrintSettingUI::storeMarginsFromPrinter(float& top, float& left, float& bottom, float& right)
{
    // The margins are read back through SetDocumentPaper, the same call that sets up each printed
    // document, and are stored as the page model holds them.
    PageDocument paper;
    SetDocumentPaper(paper, *m_printer);
    top = float(paper.margins.top());
    left = float(paper.margins.left());
    bottom = float(paper.margins.bottom());
    right = float(paper.margins.right());
}

void PhotoPrintSettingUI::markChanged()
{
    // A disabled album is never marked dirty.
    if (m_album && m_album->Enabled())
        m_album->Dirty(true);
}

void PhotoPrintSettingUI::PageSetting()
{
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::PageSetup;
    // Only changes the printer's page setup; nothing in the album is stored until the next print.
    messageSeam().printerDialog(request, *m_printer);
}

bool PhotoPrintSettingUI::print(const PageDocument& document, int first, int last, PdfStandIn& pdf,
                                const QString& title)
{
    // An injected sink is used when one is set; otherwise a printer sink is created for this job
    // only and freed on return.
    std::unique_ptr<PrinterPrintSink> own;
    PrintSink* sink = m_printSink;
    if (!sink) {
        own = std::make_unique<PrinterPrintSink>(*m_printer, title);
        sink = own.get();
    }
    bool ok = sink->StartJob(document);
    if (ok) {
        for (int p = first; p <= last && ok; ++p)
            ok = sink->PrintPage(document, p - 1);
        // EndJob comes first in the expression, so it runs even after a failed page and the job is
        // always closed once it has started.
        ok = sink->EndJob() && ok;
    }
    if (!ok) {
        MsgBox(PrintFailedText(pdf, sink->PrinterName()), MB::OKOnly | MB::Exclamation, kListPrintCaption);
        return false;
    }
    // The PDF is committed only after the whole job succeeded; a print failure returns before it,
    // with its own message.
    if (!pdf.commit()) {
        MsgBox(kPdfFileFailedText + QLatin1Char('\r') + pdf.failureText(), MB::OKOnly | MB::Exclamation,
               kListPrintCaption);
        return false;
    }
    return true;
}

void PhotoPrintSettingUI::PrintList()
{
    if (!m_album)
        return;
    // The title attribute is always ticked before the choice is read, so every list includes it
    // and the stored choice keeps it.
    ocxPhotoPropertyList->SetCheck(kPhotoTitleKey);
    m_printer->setPrintRange(QPrinter::AllPages);
    // Resetting the range and the from/to pages keeps an earlier print's page range from carrying
    // over when the print dialog is shown.
    m_printer->setFromTo(0, 0);
    // Without a printer the list goes to a PDF file, all pages; with one the print dialog chooses.
    PdfStandIn pdf(*m_printer, PhotoListPrint::PdfFileName(albumName(), PhotoListPrint::kPhotoListName));
    if (pdf.cancelled())
        return;
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::Print;
    request.minPage = 1;
    request.maxPage = kMostPages;
    if (!pdf.active() && (!messageSeam().printerDialog(request, *m_printer) || !pdf.takeChosenFile()))
        return;

    const PropertyListPtr choice = ocxPhotoPropertyList->SelectedPropertyList();
    PageDocument document;
    {
        // The hourglass covers only building the document; it ends before any print failure
        // message appears.
        Hourglass busy;
        SetDocumentPaper(document, *m_printer);
        const QList<PhotoPtr> photos =
            PhotoListPrint::TargetPhotos(*m_album->photoList(), TargetOption(), m_targetFolder);
        PhotoListPrint::BuildPhotoListDocument(
            document, PhotoListPrint::ListColumns(*choice, *m_album->photoList()->PhotoPropertyList()), photos,
            albumName());
    }
    const int total = document.pageCount();
    if (total > 0) {
        // The dialog's from/to pages are used only for a page range, and a value of 0 means
        // open-ended on that side.
        const bool range = m_printer->printRange() == QPrinter::PageRange;
        int first = range && m_printer->fromPage() > 0 ? m_printer->fromPage() : 1;
        int last = range && m_printer->toPage() > 0 ? m_printer->toPage() : total;
        // The bounds are clamped to the built document. For example, from 3 to 10 on a 5-page list
        // prints 3 to 5, and from 8 gives first 5 and then last 5.
        first = std::clamp(first, 1, total);
        last = std::clamp(last, first, total);
        print(document, first, last, pdf, PhotoListPrint::PhotoListTitle(albumName()).simplified());
    }
    // The margins and the choice are stored whether the list had pages or not, and whatever print
    // returned.
    ReportStyle& r = *m_album->reportStyle();
    storeMarginsFromPrinter(r.PMarginTwipsTop, r.PMarginTwipsLeft, r.PMarginTwipsBottom, r.PMarginTwipsRight);
    r.setPPhotoPropertyList(choice);
    markChanged();
}

void PhotoPrintSettingUI::AlbumPrint()
{
    if (!m_album)
        return;
    // The from/to pages are not reset here: the whole sheet is always printed, whatever range the
    // dialog returns.
    m_printer->setPrintRange(QPrinter::AllPages);
    PdfStandIn pdf(*m_printer, PhotoListPrint::PdfFileName(albumName(), PhotoListPrint::kAlbumInfoName));
    if (pdf.cancelled())
        return;
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::Print;
    // The dialog request gives no page bounds, unlike the list's 1 to kMostPages.
    if (!pdf.active() && (!messageSeam().printerDialog(request, *m_printer) || !pdf.takeChosenFile()))
        return;
    PageDocument document;
    {
        Hourglass busy;
        SetDocumentPaper(document, *m_printer);
        PhotoListPrint::BuildAlbumInfoDocument(document, *m_album->propertyList(), albumName());
    }
    print(document, 1, document.pageCount(), pdf, PhotoListPrint::AlbumInfoTitle(albumName()).simplified());
    // Only the information margins are stored; the attribute choice belongs to the list and is
    // left alone.
    ReportStyle& r = *m_album->reportStyle();
    storeMarginsFromPrinter(r.AMarginTwipsTop, r.AMarginTwipsLeft, r.AMarginTwipsBottom, r.AMarginTwipsRight);
    markChanged();
}

void PhotoPrintSettingUI::OutputFile()
{
    if (!m_album)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("ＣＳＶファイルの出力");
    request.filter = QStringLiteral("CSVファイル (*.CSV)");
    request.defaultName = albumName() + QStringLiteral(".CSV");
    const QString path = messageSeam().saveFile(request);
    // An empty path means the save dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    if (WriteListCsv(path))
        MsgBox(QStringLiteral("ＣＳＶファイルの出力が完了しました"), MB::OKOnly | MB::Information, kConfirmTitle);
}

bool PhotoPrintSettingUI::WriteListCsv(const QString& path)
{
    QStringList lines;
    {
        Hourglass busy;
        const QList<PhotoPtr> photos =
            PhotoListPrint::TargetPhotos(*m_album->photoList(), TargetOption(), m_targetFolder);
        // The columns are built only when a photo is in scope; otherwise `lines` stays empty and
        // the no-data message below is shown.
        if (!photos.isEmpty()) {
            const PropertyListPtr choice = ocxPhotoPropertyList->SelectedPropertyList();
            lines = PhotoListPrint::PhotoListCsvLines(
                PhotoListPrint::ListColumns(*choice, *m_album->photoList()->PhotoPropertyList()), photos);
        }
    }
    // This also catches a non-empty scope for which PhotoListCsvLines returned no lines.
    if (lines.isEmpty()) {
        MsgBox(QStringLiteral("ＣＳＶファイル出力対象データがありません"), MB::OKOnly | MB::Exclamation, kConfirmTitle);
        return false;
    }
    QString reason;
    // `reason` is filled by WriteUserTextLines and included in the message, together with the file
    // name.
    if (!WriteUserTextLines(path, lines, &reason)) {
        MsgBox(QStringLiteral("ＣＳＶファイル出力に失敗しました  ") + platform::failureNamingFile(path, reason),
               MB::OKOnly | MB::Information, kConfirmTitle);
        return false;
    }
    return true;
}

void PhotoPrintSettingUI::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled before anything else, so it works with any modifiers.
    if (HandleHelpKey(this, event))
        return;
    // Escape with any modifier falls through to QDialog. A bare Escape clicks "閉じる" instead of
    // QDialog's reject, so the window is hidden the same way as by the button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // As "閉じる": the window has no close box, and Escape is the key's way out.
        ocxCommandCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
