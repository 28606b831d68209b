#pragma once
// The job-name window "一括印刷登録" of a new print job: the name box with the proposed name (the album's), "OK" and
// "ｷｬﾝｾﾙ". OK refuses an empty name and a name that, without its leading and trailing blanks, equals a listed job's
// name, each with its message, and the window stays; a name of blanks only passes. The name taken is the box's text
// as typed. No close box; top-most while shown.
#include <QDialog>

class Batchlist;
class QLabel;
class QLineEdit;
class QPushButton;

class AlbumPrintBatchRegistUI : public QDialog {
    Q_OBJECT
public:
    explicit AlbumPrintBatchRegistUI(QWidget* parent = nullptr);
    ~AlbumPrintBatchRegistUI() override;

    // The name box.
    void setBatchName(const QString& name);
    QString BatchName() const;
    // The list the name is tested against (not owned).
    void setBatchlist(const Batchlist* list) { m_list = list; }
    const Batchlist* batchlist() const { return m_list; }
    // The window was left by "ｷｬﾝｾﾙ".
    bool Canceled() const { return m_canceled; }

    // "OK": the checks, then the window hides with Canceled false.
    void ok();
    // "ｷｬﾝｾﾙ": the window hides with Canceled true.
    void cancel();

    QLabel* lblBatchName = nullptr; // "印刷ジョブ名"
    QLineEdit* txtBatchName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr; // "ｷｬﾝｾﾙ"

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const Batchlist* m_list = nullptr;
    bool m_canceled = true;
};
