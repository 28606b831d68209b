#pragma once
// The small per-user list files of the data folder (recent albums, input history): one entry per line, CR LF
// line ends. They are written in code page 932, as such lists written on Windows are, whenever every
// character fits, and as UTF-8 with a byte-order mark otherwise, so that no text is ever turned into "?".
// Reading accepts both forms. Files are replaced whole, never through a symbolic link, and only holding their lock
// (platform/UserFile.h): two programs of the user write them at the same time.
#include <QString>
#include <QStringList>

#include <functional>

// The lines of the file (no trailing empty line); `ok` is false when the file cannot be read, `errorText` (when given)
// then naming it and why (platform::unreadableUserFileText).
QStringList ReadUserTextLines(const QString& path, bool* ok = nullptr, QString* errorText = nullptr);
// Replaces the file by `lines`, each followed by CR LF, whatever it holds now. False with `errorText` set when it
// cannot be written; the old file is then left as it was.
bool WriteUserTextLines(const QString& path, const QStringList& lines, QString* errorText = nullptr);
// Changes the file from what it holds now: holding its lock, `edit` gets the file's lines as they stand on disk (none
// when there is no file; another program may have changed them since this one last read them) and changes them, and
// the file is replaced by them. False with `errorText` set, the file left as it was, when the lock cannot be taken,
// the file is there but cannot be read, or the new one cannot be written (`edit` is then not called, or its lines
// not written).
bool ChangeUserTextLines(const QString& path, const std::function<void(QStringList& lines)>& edit,
                         QString* errorText = nullptr);
// Shows the message `text` (MsgBox with `style` and `title`) of a per-user file that could not be written along the
// way, unless the same was shown already in this run: a file written at every open and close is refused with one
// box, not one at each write.
void ShowUserFileRefusal(const QString& text, int style, const QString& title = QString());
