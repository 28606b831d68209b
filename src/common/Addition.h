#pragma once
// Small helpers of the delivery module that other parts of the program call too: the path normaliser, the
// folder chooser, the development-environment test and the trace-log writers.
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QWidget;

// The path without blanks at both ends and without one trailing separator ("\" or "/"): " C:\Data\ " gives
// "C:\Data", "C:\\" gives "C:\", "/" stays "/"; blanks alone give "". The first form also changes the caller's
// variable.
QString Path_No_En(QString& path);
QString Path_No_En(const QString& path);

// The folder chooser (through the message seam) with `title`; the chosen folder through Path_No_En, "" when
// cancelled. `owner` is the window the dialog belongs to (the seam picks the active window).
QString SelectFolder(QWidget* owner, const QString& title);

// True when the program runs as the built program (always: it never runs inside a development environment).
bool IsRunAsExe();

// Appends one line to the trace log "OVDOLOG.LOG" in the per-user data folder (Glob().DataFolder): the time as
// "yyyy/MM/dd H:mm:ss", ":", the text, CR LF, in CP932. Every error is ignored; without a data folder nothing is
// written.
void WriteZidoLog(const QString& text);

// The trace log kept open for a run that writes many lines (the disk allocator writes two for every file of a
// delivery export): the same lines as WriteZidoLog, the file opened at the first write and closed with the writer.
class ZidoLogWriter {
public:
    ZidoLogWriter();
    ~ZidoLogWriter();
    ZidoLogWriter(const ZidoLogWriter&) = delete;
    ZidoLogWriter& operator=(const ZidoLogWriter&) = delete;

    // Appends the lines, each with the time; errors are ignored.
    void write(const QStringList& lines);

private:
    std::unique_ptr<QFile> m_file;
    bool m_opened = false;
};
