#pragma once
// The progress window of long operations: what is being done, the current item, a bar and the button "中止".
// Shown modeless over the calling window; it never runs an event loop of its own. The loop that does the work
// polls state().keepGoing() (or Cyushi()) and ends cleanly once a stop was requested; the window stays until the
// caller closes it. The user cannot close it otherwise.
//
//     frm_Progress progress(this);
//     progress.begin(QStringLiteral("フォルダー情報を取得中です"), total);
//     for (int i = 0; i < total; ++i) {
//         progress.state().step(name(i), i + 1);
//         if (!progress.state().keepGoing())
//             break;
//         ...
//     }
#include "common/ProgressSink.h"
#include "common/ProgressState.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frm_Progress : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit frm_Progress(QWidget* owner = nullptr);

    // What the window shows and the stop request; loops take this.
    ProgressState& state() { return m_state; }
    // Whether "中止" was pressed since the window was made.
    bool Cyushi() const { return m_state.stopRequested(); }

    // Sets the operation and the bar's maximum, shows the window and lets it paint once.
    void begin(const QString& operation, int maximum);
    // As the sink of code below the windows: shows the window with an empty operation and a bar of 100, and
    // closes it at the end.
    ProgressState& begin() override;
    void end() override;

    QLabel* Label2 = nullptr;         // the operation, bold
    QLabel* Label1 = nullptr;         // the current item
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Cmd_Cancel = nullptr; // "中止"

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void refresh();

    ProgressState m_state;
};
