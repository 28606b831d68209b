#pragma once
// Waiting for outside programs (the grid editor, the mail sender and receiver) without freezing the windows.
// Programs are started with an argument list, never a command line, so no text a user typed can change what runs.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QTimer;

namespace platform {
class OutsideProcess;
struct OutsideLaunch;
}

// Starts a program and looks at it every interval (500 ms unless set) until it has ended; the event loop runs in
// between, so windows stay alive. Whether it has ended is asked of the process itself, never read from an exit
// code (a program may well exit with 259, the code Windows reports for "still running").
class ProgramWait : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultInterval = 500;

    explicit ProgramWait(QObject* parent = nullptr);
    ~ProgramWait() override;

    // The polling timer (interval kDefaultInterval).
    QTimer* timer() const { return m_timer; }

    // Starts `program` and begins to poll; false (with errorText()) when it cannot be started.
    bool start(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());
    bool start(const platform::OutsideLaunch& launch);
    QString errorText() const { return m_error; }

    // Whether a started program is still being watched (not seen ended, not abandoned).
    bool isWaiting() const;
    // Whether a poll has seen the program ended.
    bool hasEnded() const { return m_ended; }
    // The exit code once ended; -1 after a crash, before the end or when abandoned.
    int exitCode() const { return m_exitCode; }
    // Stops watching; the program keeps running on its own.
    void abandon();

    // Polls now: emits ended() when the program has ended. Called by the timer.
    void poll();

signals:
    // At the first poll after the program's end.
    void ended(int exitCode);

private:
    std::unique_ptr<platform::OutsideProcess> m_process;
    QTimer* m_timer = nullptr;
    QString m_error;
    bool m_ended = false;
    int m_exitCode = -1;
};

// Starts `program` and waits until it has ended, looking at it every `pollMsecs` and keeping the windows alive
// in between. 0 when it was started and has ended (its exit code in `exitCode`), -1 when it could not be started
// (after a message that says why).
int Shell_WT(const QString& program, const QStringList& arguments, int* exitCode = nullptr, int pollMsecs = 20);
// The same for a program with its working folder and environment.
int Shell_WT(const platform::OutsideLaunch& launch, int* exitCode = nullptr, int pollMsecs = 20);

// Shows `path` in the desktop's file manager; an empty path shows the user's home folder. The window is not held
// up meanwhile. When the desktop cannot show it (no file manager), says so naming the folder (OpenerFailedText),
// also when that is known only seconds later; false when it is known at once.
bool OpenExplorer(const QString& path);
// Opens the document `path` with the desktop's program for its kind; says so naming the file when it cannot, as
// OpenExplorer does.
bool OpenDocument(const QString& path);
// Opens the web page `url` in the desktop's browser; says so naming the address when it cannot, as OpenExplorer
// does.
bool OpenWebAddress(const QUrl& url);
// The message of an opener that failed on `path` (a folder when `folder`).
QString OpenerFailedText(const QString& path, bool folder);
