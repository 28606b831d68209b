#pragma once
// The batch print window "一括印刷": the user's print jobs in a check-box list headed "印刷ジョブ名", with the
// toolbar buttons "BatchPrint" (prints the checked jobs in list order through the print sink, without a print
// dialog) and "BatchDelete" (deletes the selected job after a question). The main window loads it hidden, hands it
// the job list and shows it modeless from its batch print command.
#include <QWidget>

class Batchlist;
class PrintSink;
class QAction;
class QPrinter;
class QToolBar;
class QTreeWidget;

class AlbumPrintBatchUI : public QWidget {
    Q_OBJECT
public:
    explicit AlbumPrintBatchUI(QWidget* parent = nullptr);
    ~AlbumPrintBatchUI() override;

    // The job list (not owned): kept, and the window's list refilled (RefreshBatchList). The same list handed in
    // again (the window chosen again) keeps what the user set on its jobs.
    void setBatchlist(Batchlist* list);
    Batchlist* batchlist() const { return m_list; }

    // Refills the list from the job list made what the list file holds now (Batchlist::Reload), in list order: a job
    // listed before keeps its tick and its selection, a job new to the window comes ticked; "BatchPrint" on when
    // there is a job, "BatchDelete" when one is selected.
    void RefreshBatchList();
    // "BatchPrint": the checked jobs in list order, each as one print job. A job whose file is missing or cannot be
    // read is named in one message at the end, the others print; a printer failure says so and stops. The jobs are
    // those ticked when it starts; until it ends, "BatchPrint" and "BatchDelete" are off.
    void PrintCheckedBatches();
    // "BatchDelete": asks, then takes the selected job out of the list file as it stands and deletes its file
    // (Batchlist::Unregister), and shows the list file.
    void DeleteSelectedBatch();

    // Where the jobs go (not owned); nullptr: the current printer, on the paper of each job.
    void setPrintSink(PrintSink* sink) { m_sink = sink; }

    QToolBar* tbrBatch = nullptr;
    QAction* cmdBatchPrint = nullptr;  // key "BatchPrint"
    QAction* cmdBatchDelete = nullptr; // key "BatchDelete"
    QTreeWidget* lvwBatch = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateButtons();

    Batchlist* m_list = nullptr;
    PrintSink* m_sink = nullptr;
    bool m_printing = false; // PrintCheckedBatches runs (the window works between its jobs)
};
