/*
 * Reads and writes keys of CP932 INI files by scanning their lines. The readers and the writer
 * find a section the same way: a header is a trimmed line that starts with '[' and holds a ']',
 * only the first section of the name counts, and that section ends at the next header.
 * WriteProfileString edits the whole file's lines inside a lambda that ChangeUserFile is given.
 */
#include "platform/Profile.h"

#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QFileInfo>

namespace platform {

namespace {

// Text after the first ']' is dropped, so "[ Main ] ; note" names Main. A line with '[' but no ']'
// is not a header, so a reader goes on and may take it as a key line.
bool isSectionHeader(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const int close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// Only a pair of the same quote is removed: 'a' gives a. A value that opens with one kind of quote
// and closes with the other stays whole, and so does a lone quote character.
QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& path, int bufferSize)
{
    bool ok = false;
    const QStringList lines = readLinesCp932(path, &ok);
    QString result = defaultValue;
    if (ok) {
        bool inSection = false;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            QString name;
            if (isSectionHeader(line, &name)) {
                // A header after the matching section ends the search, so a later section of the
                // same name is never read.
                if (inSection)
                    break;
                inSection = name.compare(section, Qt::CaseInsensitive) == 0;
                continue;
            }
            if (!inSection)
                continue;
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // The first matching key wins. A key with nothing after '=' gives an empty string, not
            // the default.
            result = unquote(line.mid(eq + 1).trimmed());
            break;
        }
    }
    // The value ends at the first NUL and fits the caller's buffer less its terminator.
    const int nul = result.indexOf(QChar(0));
    if (nul >= 0)
        result.truncate(nul);
    // With bufferSize 255 at most 254 characters are kept; zero or less leaves the value uncut. A
    // default value is cut the same way.
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value, const QString& path,
                        QString* errorText)
{
    // The file is read and written back whole, holding its lock (platform/UserFile.h): a key another program wrote
    // meanwhile stays. A file that is there but cannot be read (it would be replaced by the one entry) is left as it
    // is, and so is a link.
    const auto edit = [&](const std::optional<QByteArray>& bytes) {
        QStringList lines = bytes ? linesFromCp932(*bytes) : QStringList();
        int sectionStart = -1;
        int sectionEnd = lines.size();
        for (int i = 0; i < lines.size(); ++i) {
            QString name;
            if (isSectionHeader(lines[i].trimmed(), &name)) {
                if (sectionStart >= 0) {
                    sectionEnd = i;
                    break;
                }
                if (name.compare(section, Qt::CaseInsensitive) == 0)
                    sectionStart = i;
            }
        }
        const QString entry = key + QLatin1Char('=') + value;
        if (sectionStart < 0) {
            // A missing section is added at the very end of the file.
            lines << (QLatin1Char('[') + section + QLatin1Char(']')) << entry;
        } else {
            bool replaced = false;
            for (int i = sectionStart + 1; i < sectionEnd; ++i) {
                const QString line = lines[i].trimmed();
                const int eq = line.indexOf(QLatin1Char('='));
                // Only the first matching key is replaced, and it is written as key=value with no
                // blanks, whatever spacing the old line had.
                if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                    lines[i] = entry;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                int at = sectionEnd;
                // Blank lines that end the section are stepped over so that they stay between it
                // and the next header. With a header, "a=1", two blank lines and another header,
                // the entry goes in right after "a=1". The loop never passes the section's own
                // header.
                while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                    --at;
                lines.insert(at, entry);
            }
        }
        return UserFileResult::write(toCp932(joinCrLf(lines)));
    };
    return ChangeUserFile(path, edit, errorText);
}

QStringList ReadProfileSectionLines(const QString& section, const QString& path)
{
    QStringList out;
    bool inSection = false;
    for (const QString& raw : readLinesCp932(path)) {
        QString name;
        if (isSectionHeader(raw.trimmed(), &name)) {
            if (inSection)
                break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection)
            out << raw;
    }
    return out;
}

QStringList ReadProfileKeys(const QString& section, const QString& path)
{
    QStringList keys;
    for (const QString& raw : ReadProfileSectionLines(section, path)) {
        const QString line = raw.trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that open with '=' (an empty key), though ReadProfileString would
        // still match an empty key there. A key written twice is listed twice.
        if (eq > 0)
            keys << line.left(eq).trimmed();
    }
    return keys;
}

} // namespace platform
