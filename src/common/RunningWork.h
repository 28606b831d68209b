#pragma once
// A long operation that lets the window work in its middle (its loop yields to the message loop, or its progress
// window repaints and takes clicks) holds a RunningWork for as long as it runs. Whatever the window does meanwhile
// runs inside that operation, so the ways that end the album or the program (close, open, new, save as ...) must
// not end it under the operation: they look here, ask the user whether to stop it, and carry themselves out only
// once no work is left running. No widgets here.
//
//     RunningWork work(QStringLiteral("PDF出力"));
//     for (...) {
//         if (work.stopAgreed())
//             break;            // a safe point: the output says it was not made and leaves no cut file
//         ...yield...
//     }
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class ProgressState;

// Where in the program's sources an operation was started: the file and line of the expression that made its
// RunningWork (taken at the caller, as a default argument is).
struct WorkSite {
    static constexpr WorkSite here(const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return WorkSite{file, line};
    }
    const char* file = "";
    int line = 0;
};

class RunningWork {
public:
    // An operation named as the user knows it (the command that started it).
    explicit RunningWork(const QString& operation, WorkSite where = WorkSite::here());
    // An operation named by what its progress window shows at the time of asking; a stop reaches the progress
    // state, so that a loop polling it ends at its next step without asking again.
    explicit RunningWork(ProgressState& progress, WorkSite where = WorkSite::here());
    ~RunningWork();
    RunningWork(const RunningWork&) = delete;
    RunningWork& operator=(const RunningWork&) = delete;

    // The operation's name: its own, else what its progress window shows.
    QString operation() const;
    // The progress state a stop is also passed to (the operation's progress window, once it has one).
    void follow(ProgressState* progress);

    // The user agreed to stop the operation (to close, open ... once it has ended): the loop stops at its next
    // safe point, without asking again.
    bool stopAgreed() const { return m_stopAgreed; }
    void requestAgreedStop();

    // The operations running now, outermost first.
    static QList<RunningWork*> running();
    static bool anyRunning() { return !running().isEmpty(); }
    // The name to show for what is running: that of the outermost operation with a name (the command the user
    // started), else empty.
    static QString runningOperation();
    // Asks every running operation to stop at its next safe point.
    static void stopAll();

    // Where in the program the operation was started (the source file and line of its RunningWork).
    QString startedAt() const;

    // What the windows do about the operations, set once by the window layer: `started` as an operation starts while
    // none runs, `ended` as the last one running ends, told whether a stop was agreed to since the first started.
    struct WindowHooks {
        std::function<void()> started;
        std::function<void(bool stopAgreed)> ended;
    };
    static void setWindowHooks(WindowHooks hooks);

private:
    void enter();

    QString m_operation;
    WorkSite m_where;
    QPointer<ProgressState> m_progress;
    bool m_stopAgreed = false;
};

// What an operation stopped this way says once it has ended: "「<operation>」を中止しました。" and, on a line of its
// own, what was not made (e.g. "PDFファイルは作成されていません。").
QString WorkStoppedText(const QString& operation, const QString& notMade);
