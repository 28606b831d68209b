/*
 * Small shared helpers. Path_No_En trims blanks and one trailing separator, SelectFolder passes
 * the chosen folder through it, and ZidoLogWriter appends time-stamped lines to a log in the data
 * folder. WriteZidoLog opens, writes and closes that log for each single line.
 */
#include "common/Addition.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString Path_No_En(QString& path)
{
    // Blanks only, as the stored paths were trimmed.
    qsizetype begin = 0;
    qsizetype end = path.size();
    // Only the space character is trimmed; tabs and other white space stay in the path.
    while (begin < end && path.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && path.at(end - 1) == QLatin1Char(' '))
        --end;
    path = path.mid(begin, end - begin);
    // The root of a Linux file system keeps its only separator.
    if (path.isEmpty() || path == QLatin1String("/"))
        return path;
    path = RemoveBackslash(path);
    return path;
}

// This overload works on a copy, so the caller's string is left unchanged.
QString Path_No_En(const QString& path)
{
    QString copy = path;
    return Path_No_En(copy);
}

QString SelectFolder(QWidget* owner, const QString& title)
{
    Q_UNUSED(owner);
    QString chosen = messageSeam().chooseFolder(title, platform::startFolder());
    // Anything after the first NUL character is dropped, so the result never holds an embedded
    // NUL.
    const qsizetype nul = chosen.indexOf(QChar(0));
    if (nul >= 0)
        chosen.truncate(nul);
    if (chosen.isEmpty())
        return QString();
    return Path_No_En(chosen);
}

bool IsRunAsExe()
{
    return true;
}

void WriteZidoLog(const QString& text)
{
    ZidoLogWriter().write({text});
}

ZidoLogWriter::ZidoLogWriter() = default;
ZidoLogWriter::~ZidoLogWriter() = default;

void ZidoLogWriter::write(const QStringList& lines)
{
    // `m_opened` is set before the open is tried, so a missing data folder or a failed open is
    // tried only once per writer; later writes return at the `m_file` check.
    if (!m_opened) {
        m_opened = true;
        const QString folder = Glob().DataFolder;
        if (folder.trimmed().isEmpty())
            return;
        m_file = std::make_unique<QFile>(NativePath(AddBackslash(folder)) + QStringLiteral("OVDOLOG.LOG"));
        if (!platform::openAppending(*m_file))
            m_file.reset();
    }
    if (!m_file)
        return;
    const QString time = GeneralDateText(Now());
    QString text;
    for (const QString& line : lines)
        text += time + QLatin1Char(':') + line + QStringLiteral("\r\n");
    m_file->write(platform::toCp932(text));
    m_file->flush();
}
