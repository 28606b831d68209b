#pragma once
// INI profile strings with the semantics the Windows profile reader gives: sections and keys compared without
// regard to case, blanks around keys and values dropped, one pair of enclosing quotes removed, lines without "="
// ignored, the first matching section and key win, and a value buffer of 255 characters (254 usable).
// INI files are CP932 text.
#include <QString>
#include <QStringList>

namespace platform {

// The value of `key` in `section` of the INI file at `path`; `defaultValue` when the file, section or key is missing.
QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& path, int bufferSize = 255);
// Writes one key (creating section and file as needed); an empty `value` with `remove` deletes the key.
// The file is read and replaced whole holding its lock (platform/UserFile.h), so that a key another program writes
// at the same time stays. False when it cannot be written, and when it is a link or is there but cannot be read (a
// FIFO, a folder, a file over the read limit): such a file is left as it is.
bool WriteProfileString(const QString& section, const QString& key, const QString& value, const QString& path,
                        QString* errorText = nullptr);
// The key names of a section, in file order.
QStringList ReadProfileKeys(const QString& section, const QString& path);
// The raw lines of a section (every line between its header and the next header), in file order.
QStringList ReadProfileSectionLines(const QString& section, const QString& path);

} // namespace platform
