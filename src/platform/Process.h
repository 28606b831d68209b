#pragma once
// Outside programs: started with an argument list (never a command string), asked whether they have ended,
// waited for, and their exit code read. Documents and folders are opened by the desktop shell.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace platform {

// What starts an outside program: the program file, its arguments (each one passed as it stands), the folder it
// works in ("" keeps ours) and the values added to its environment (a name given replaces our value).
struct OutsideLaunch {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QList<QPair<QString, QString>> environment;
};

class OutsideProcess {
public:
    OutsideProcess();
    ~OutsideProcess();
    OutsideProcess(const OutsideProcess&) = delete;
    OutsideProcess& operator=(const OutsideProcess&) = delete;

    // Starts `program` with `arguments`; false (with errorText()) when it cannot be started.
    bool start(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());
    bool start(const OutsideLaunch& launch);
    // Whether the process was started and has not ended yet. Asks the process itself, so an exit code of 259
    // is an exit code like any other.
    bool isRunning() const;
    // Waits up to `msecs` for the end; true when it has ended.
    bool waitForEnd(int msecs);
    // The exit code once ended; -1 after a crash or when it never ran.
    int exitCode() const;
    // Why the start failed.
    QString errorText() const { return m_error; }
    // Ends the process.
    void kill();

private:
    std::unique_ptr<QProcess> m_proc;
    QString m_error;
};

// Starts `program`, then polls every `pollMsecs` until it ends, calling `onPoll` between polls (the caller keeps
// its windows alive there; returning false stops waiting and leaves the program running). Returns the exit code,
// or -1 when the program could not be started or the wait was stopped.
int runAndWait(const QString& program, const QStringList& arguments, int pollMsecs,
               const std::function<bool()>& onPoll = {}, QString* errorText = nullptr);

// Runs `program` and reads what it writes to its standard output. Nothing when it cannot be started, has not ended
// within `msecs` (it is then ended), or crashed.
std::optional<QByteArray> readProgramOutput(const QString& program, const QStringList& arguments, int msecs);

// How a failure of the desktop's opener is told: called once, on the calling thread's event loop, when the opening
// has failed, at once or whenever the opener ends (a file manager that does not come may take seconds to say so).
// The caller decides what the user is shown; nothing here shows anything.
using OpenFailed = std::function<void()>;

// Opens a document with the desktop's default program ("Open"). The desktop's opener "xdg-open" is started and
// watched to its end without waiting for it: `failed` runs when it cannot be started, crashes or ends with a code
// other than 0, however late. Without it, Qt's desktop services answer at once. False when the failure is known at
// once (`failed` has then run); true while the opening is under way or done.
bool openDocument(const QString& path, OpenFailed failed = {});
// Shows a folder in the desktop's file manager ("Explore"); as for openDocument.
bool exploreFolder(const QString& path, OpenFailed failed = {});
// Opens an address (a web page, a file's URL) with the desktop's opener; as for openDocument.
bool openAddress(const QUrl& url, OpenFailed failed = {});
// How long a start of the opener is waited for (the time to start it, not to its end).
constexpr int kOpenerStartMsecs = 3000;

} // namespace platform
