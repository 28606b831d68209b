/*
 * Shows a PageDocument in a modal print preview on a printer owned by the caller. The preview
 * widget calls paintPages to draw every page. Toolbar actions go by key through PreviewCommand to
 * showPage, which keeps the page in range and updates the "n / count" status. 印刷 only sets up the
 * printer and closes with cmdPrint set, so the caller does the printing. The page count is read
 * once, at construction.
 */
#include "check/frm_CheckPrint.h"

#include "check/frm_PriPage.h"
#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "ui/FormHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

frm_CheckPrint::frm_CheckPrint(const PageDocument& document, QPrinter& printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lngMaxPCnt(document.pageCount()),
      m_document(document),
      m_printer(printer)
{
    setObjectName(QStringLiteral("frm_CheckPrint"));
    setWindowTitle(QStringLiteral("チェック結果のプレビュー"));
    setModal(true);

    ocxToolbar = new QToolBar(this);
    ocxToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char* key;
        QString caption;
        QString tip;
        QStyle::StandardPixmap icon;
    };
    // Each key becomes its action's object name and is the string that PreviewCommand compares.
    const Button buttons[] = {
        {"PreviewTop", QStringLiteral("先頭ページ"), QStringLiteral("先頭ページへ移動します"),
         QStyle::SP_MediaSkipBackward},
        {"PreviewPrevious", QStringLiteral("前ページ"), QStringLiteral("前ページへ戻ります"),
         QStyle::SP_MediaSeekBackward},
        {"PreviewNext", QStringLiteral("次ページ"), QStringLiteral("次ページへ進みます"), QStyle::SP_MediaSeekForward},
        {"PreviewLast", QStringLiteral("最終ページ"), QStringLiteral("最終ページへ移動します"),
         QStyle::SP_MediaSkipForward},
        {"PreviewSelect", QStringLiteral("ﾍﾟｰｼﾞ選択"), QStringLiteral("指定したﾍﾟｰｼﾞに移動します"),
         QStyle::SP_FileDialogContentsView},
    };
    for (const Button& b : buttons) {
        QAction* action = ocxToolbar->addAction(style()->standardIcon(b.icon), b.caption);
        const QString key = QString::fromLatin1(b.key);
        action->setObjectName(key);
        action->setToolTip(b.tip);
        // The key is captured by value, because each iteration's QString goes out of scope.
        connect(action, &QAction::triggered, this, [this, key] { PreviewCommand(key); });
    }

    // The preview draws onto m_printer, the same printer the 印刷 dialog later sets up.
    FSP1 = new QPrintPreviewWidget(&m_printer, this);
    FSP1->setViewMode(QPrintPreviewWidget::SinglePageView);
    FSP1->fitInView();
    // paintRequested fires on each updatePreview and redraws all pages; previewChanged keeps the
    // status text current.
    connect(FSP1, &QPrintPreviewWidget::paintRequested, this, &frm_CheckPrint::paintPages);
    connect(FSP1, &QPrintPreviewWidget::previewChanged, this, &frm_CheckPrint::showPosition);

    cmd_Print = new QPushButton(QStringLiteral("印刷"), this);
    cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {cmd_Print, cmd_Close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    connect(cmd_Print, &QPushButton::clicked, this, &frm_CheckPrint::cmd_Print_Click);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto* side = new QVBoxLayout;
    side->addSpacing(20);
    side->addWidget(cmd_Print);
    side->addSpacing(20);
    side->addWidget(cmd_Close);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(FSP1, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(ocxToolbar);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar);

    setWindowState(Qt::WindowMaximized);
    // The first render and status text come after the layout is complete.
    FSP1->updatePreview();
    showPosition();
}

frm_CheckPrint::~frm_CheckPrint() = default;

void frm_CheckPrint::paintPages(QPrinter* printer)
{
    QPainter painter(printer);
    // Nothing is decoded: the sheet holds no pictures.
    const PagePainter pagePainter;
    // newPage comes before every page except the first, so n pages give n-1 page breaks.
    for (int i = 0; i < m_document.pageCount(); ++i) {
        if (i > 0)
            printer->newPage();
        pagePainter.paint(painter, m_document, i);
    }
}

int frm_CheckPrint::currentPage() const
{
    return FSP1->currentPage();
}

void frm_CheckPrint::showPage(int page)
{
    // The upper bound is at least 1, so clamp stays valid for an empty document. With 5 pages, 0
    // becomes 1 and 8 becomes 5.
    FSP1->setCurrentPage(std::clamp(page, 1, std::max(1, lngMaxPCnt)));
    showPosition();
}

void frm_CheckPrint::showPosition()
{
    StatusBar->showMessage(QString::number(currentPage()) + QStringLiteral(" / ") + QString::number(lngMaxPCnt));
}

void frm_CheckPrint::PreviewCommand(const QString& key)
{
    // Previous on page 1 asks for 0, and Next on the last page asks for one past it; showPage
    // clamps both. An unknown key does nothing.
    if (key == u"PreviewTop") {
        showPage(1);
    } else if (key == u"PreviewPrevious") {
        showPage(currentPage() - 1);
    } else if (key == u"PreviewNext") {
        showPage(currentPage() + 1);
    } else if (key == u"PreviewLast") {
        showPage(lngMaxPCnt);
    } else if (key == u"PreviewSelect") {
        // The dialog calls showPage only on a valid OK.
        frm_PriPage dialog(
            currentPage(), lngMaxPCnt, [this](int page) { showPage(page); }, this);
        dialog.exec();
    }
}

void frm_CheckPrint::cmd_Print_Click()
{
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::Print;
    // A cancelled printer dialog leaves the preview open with cmdPrint false.
    if (!messageSeam().printerDialog(request, m_printer))
        return;
    cmdPrint = true;
    accept();
}

void frm_CheckPrint::keyPressEvent(QKeyEvent* event)
{
    // Anything that is not the help key, Esc included, goes to QDialog's default handling.
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}
