#include "printing/AlbumPrintBatchUI.h"

#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "printing/Batchlist.h"
#include "printing/PrintJobReader.h"
#include "printing/PrintSettingRules.h"
#include "printing/PrinterPrintSink.h"
#include "ui/FormHelpers.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrinter>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("一括印刷");
constexpr int kKeyRole = Qt::UserRole;

} // namespace

AlbumPrintBatchUI::AlbumPrintBatchUI(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AlbumPrintBatchUI"));
    setWindowTitle(kCaption);
    if (!QGuiApplication::windowIcon().isNull())
        setWindowIcon(QGuiApplication::windowIcon());
    tbrBatch = new QToolBar(this);
    cmdBatchPrint = tbrBatch->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("印刷"));
    cmdBatchPrint->setObjectName(QStringLiteral("BatchPrint"));
    cmdBatchDelete = tbrBatch->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("削除"));
    cmdBatchDelete->setObjectName(QStringLiteral("BatchDelete"));
    tbrBatch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lvwBatch = new QTreeWidget(this);
    lvwBatch->setColumnCount(1);
    lvwBatch->setHeaderLabels({QStringLiteral("印刷ジョブ名")});
    lvwBatch->setRootIsDecorated(false);
    lvwBatch->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list fills the window below the toolbar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrBatch);
    layout->addWidget(lvwBatch, 1);
    connect(cmdBatchPrint, &QAction::triggered, this, &AlbumPrintBatchUI::PrintCheckedBatches);
    connect(cmdBatchDelete, &QAction::triggered, this, &AlbumPrintBatchUI::DeleteSelectedBatch);
    connect(lvwBatch, &QTreeWidget::itemSelectionChanged, this, &AlbumPrintBatchUI::updateButtons);
    resize(360, 300);
    ApplyScreenFont(this);
    RefreshBatchList();
}

AlbumPrintBatchUI::~AlbumPrintBatchUI() = default;

void AlbumPrintBatchUI::setBatchlist(Batchlist* list)
{
    // Another list's jobs are other jobs: nothing set on the ones listed now carries over to them.
    if (list != m_list)
        lvwBatch->clear();
    m_list = list;
    RefreshBatchList();
}

void AlbumPrintBatchUI::RefreshBatchList()
{
    // What the user set on the jobs listed now (their ticks, the job selected) stays with them; a job listed for the
    // first time comes ticked.
    QHash<QString, Qt::CheckState> ticks;
    QString selected;
    for (int i = 0; i < lvwBatch->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwBatch->topLevelItem(i);
        const QString key = item->data(0, kKeyRole).toString();
        ticks.insert(key, item->checkState(0));
        if (item->isSelected())
            selected = key;
    }
    lvwBatch->clear();
    cmdBatchPrint->setEnabled(false);
    cmdBatchDelete->setEnabled(false);
    if (!m_list)
        return;
    // The jobs as the list file holds them now: another program registers and deletes jobs too. A list file that
    // cannot be read whole leaves the jobs as they were read before (the registration says why).
    m_list->Reload();
    for (const BatchPtr& job : m_list->items()) {
        auto* item = new QTreeWidgetItem(lvwBatch, {job->BatchName()});
        item->setData(0, kKeyRole, job->key());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ticks.value(job->key(), Qt::Checked));
        if (job->key() == selected)
            lvwBatch->setCurrentItem(item);
    }
    lvwBatch->resizeColumnToContents(0);
    updateButtons();
}

void AlbumPrintBatchUI::updateButtons()
{
    // While the jobs print, the window works between them: neither button does anything then.
    cmdBatchPrint->setEnabled(!m_printing && m_list && lvwBatch->topLevelItemCount() > 0);
    cmdBatchDelete->setEnabled(!m_printing && m_list && !lvwBatch->selectedItems().isEmpty());
}

void AlbumPrintBatchUI::PrintCheckedBatches()
{
    if (!m_list || m_printing)
        return;
    // The jobs ticked now, as the window lists them: the list may be shown afresh between the jobs (the batch print
    // chosen again, another program's jobs), and no job is left out or printed twice for that. A job unticked
    // meanwhile is left out.
    QStringList checked;
    for (int i = 0; i < lvwBatch->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwBatch->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            checked << item->data(0, kKeyRole).toString();
    }
    const auto tickOf = [this](const QString& key) {
        for (int i = 0; i < lvwBatch->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = lvwBatch->topLevelItem(i); item->data(0, kKeyRole).toString() == key)
                return item->checkState(0);
        return Qt::Checked;
    };
    m_printing = true;
    updateButtons();
    const auto printed = qScopeGuard([this] {
        m_printing = false;
        updateButtons();
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PrinterPrintSink> own;
    PrintSink* sink = m_sink;
    if (!sink) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        own = std::make_unique<PrinterPrintSink>(*printer);
        own->setPaperFromDocument(true);
        sink = own.get();
    }
    QStringList unreadable;
    bool printerFailed = false;
    // The window works between the jobs: a way out (close, open ...) chosen meanwhile stops before the next job.
    RunningWork work(kCaption);
    bool stopped = false;
    for (const QString& key : std::as_const(checked)) {
        if (printerFailed)
            break;
        if (work.stopAgreed()) {
            stopped = true;
            break;
        }
        // A job another program deleted meanwhile (the list shown afresh) is no longer there to print, and one the
        // user has unticked since is not printed.
        const BatchPtr job = m_list->Item(key);
        if (!job || tickOf(key) == Qt::Unchecked)
            continue;
        switch (PrintJobReader::PrintFile(job->BatchFullPath(), *sink)) {
        case PrintJobResult::Printed:
            break;
        case PrintJobResult::Unreadable:
            unreadable << job->BatchName();
            break;
        case PrintJobResult::PrinterFailed:
            printerFailed = true;
            break;
        }
        QCoreApplication::processEvents();
    }
    QApplication::restoreOverrideCursor();
    if (stopped)
        MsgBox(WorkStoppedText(kCaption, kBatchRestNotPrintedText), MB::OKOnly | MB::Exclamation, kCaption);
    if (printerFailed)
        MsgBox(PrintFailedText(sink->PrinterName()), MB::OKOnly | MB::Exclamation, kCaption);
    if (!unreadable.isEmpty())
        MsgBox(QStringLiteral("次の印刷ジョブはファイルが見つからないか読み込めないため、印刷できませんでした。")
                   + QLatin1Char('\r') + unreadable.join(QLatin1Char('\r')),
               MB::OKOnly | MB::Exclamation, kCaption);
}

void AlbumPrintBatchUI::DeleteSelectedBatch()
{
    const QList<QTreeWidgetItem*> selected = lvwBatch->selectedItems();
    if (!m_list || m_printing || selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    const QString key = item->data(0, kKeyRole).toString();
    const BatchPtr job = m_list->Item(key);
    if (!job)
        return;
    if (MsgBox(job->BatchName() + QStringLiteral(" を削除します、よろしいですか？"), MB::YesNo | MB::Question,
               QStringLiteral("削除確認"))
        != MsgResult::Yes)
        return;
    // Taken out of the list as the file holds it now, then its file deleted; the window then shows the list file.
    if (QString why; !m_list->Unregister(key, &why))
        MsgBox(kBatchListFailedText + QLatin1Char('\r') + why, MB::OKOnly | MB::Exclamation, kCaption);
    RefreshBatchList();
}

void AlbumPrintBatchUI::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
