#include "platform/SettingsStore.h"

#include "platform/FaultPoints.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {
QString& baseOverride()
{
    static QString s;
    return s;
}
QString& defaultUserOverride()
{
    static QString s;
    return s;
}

// ---- The store read through the gate ----------------------------------------------------------------------------
//
// QSettings opens its file by name, waiting as it must (a FIFO at the store's name would hold the program for good),
// and reads a device without end. The store is therefore read here from the bytes the outside files' gate takes (a
// regular file only, never waiting), by the rules by which QSettings reads the INI files it writes: the lines and
// sections, the escaped keys ("%XX", "%UXXXX", "\\" for "/"), the quoted and escaped values, a value with an unquoted
// comma being a list (which no text value is), "@@" for a text beginning with "@".

// The largest store read: far above the few dozen values the programs keep.
constexpr qint64 kMaxStoreBytes = 4 * 1024 * 1024;

// The blanks QSettings skips before a line and after a comment: a form feed or a vertical tab is none, so that a line
// beginning with one is no section, whatever follows.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next line of `data` from `pos` (QSettings' reading of a line: a line break inside quotes, or escaped, continues
// it; a ";" at its start makes it a comment). False at the end.
bool nextLine(const QByteArray& data, qsizetype& pos, qsizetype& start, qsizetype& length, qsizetype& equals)
{
    const qsizetype size = data.size();
    bool quoted = false;
    equals = -1;
    start = pos;
    while (start < size && isSpace(data.at(start)))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!quoted && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

// A key or section name as written (UTF-8 with "%XX", "%UXXXX" and "\\" for "/"), appended to `out`.
void unescapeKey(QByteArrayView key, QString& out)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i == size - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits <= size ? QStringView(decoded).mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
}

// Drops the blanks at the end of `text` after position `limit`.
void chopBlanks(QString& text, qsizetype limit)
{
    while (text.size() > limit && (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\t'))))
        text.chop(1);
}

// A value as written: quotes, escapes, and commas outside quotes that make it a list. The text, or nothing for a list.
std::optional<QString> unescapeValue(const QByteArray& value)
{
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                    {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype size = value.size();
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text;
    bool list = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
    };
    // The value of an escape of `base` 16 or 8 that began with `first` (for octal: its first digit).
    const auto number = [&](int base, ushort first) {
        ushort n = first;
        while (i < size) {
            const char c = value.at(i);
            const int digit = base == 16 ? QByteArray(1, c).toInt(nullptr, 16) : c - '0';
            const bool isDigit = base == 16 ? std::isxdigit(uchar(c)) != 0 : (c >= '0' && c <= '7');
            if (!isDigit)
                break;
            n = ushort(n * base + digit);
            ++i;
        }
        text += QChar(n);
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    bool keepBlanks = false; // a value ended by a backslash that escapes nothing keeps its blanks, as QSettings does
    while (i < size) {
        const char c = value.at(i);
        if (c == '\\') {
            if (++i >= size) {
                keepBlanks = true;
                break;
            }
            const char e = value.at(i++);
            bool known = false;
            for (const auto& code : codes) {
                if (e == code[0]) {
                    text += QLatin1Char(code[1]);
                    known = true;
                    break;
                }
            }
            if (known) {
            } else if (e == 'x') {
                if (i < size && std::isxdigit(uchar(value.at(i))))
                    number(16, 0);
            } else if (e >= '0' && e <= '7') {
                number(8, ushort(e - '0'));
            } else if ((e == '\n' || e == '\r') && i < size) {
                const char next = value.at(i);
                if ((next == '\n' || next == '\r') && next != e)
                    ++i;
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            list = true;
            ++i;
            skipBlanks();
            text.clear();
            quoted = false;
            chopLimit = 0;
        } else {
            // The bytes up to the next escape, quote or comma (a comma in quotes too, which then begins the next
            // piece), each piece through one decoder for the whole value, as QSettings decodes it: a U+FEFF is
            // dropped only where it begins the first bytes decoded, after an escape, a quote or other text it is a
            // character of the value; and a character cut by a comma is decoded as QSettings decodes it.
            qsizetype j = i + 1;
            while (j < size && value.at(j) != '\\' && value.at(j) != '"' && value.at(j) != ',')
                ++j;
            text += decoder.decode(QByteArrayView(value.constData() + i, j - i));
            i = j;
        }
    }
    if (!quoted && !keepBlanks)
        chopBlanks(text, chopLimit);
    if (list)
        return std::nullopt;
    return text;
}

// A text value as QSettings gives it for a text: "@@" stands for "@"; "@String(...)" and "@ByteArray(...)" for their
// text; the forms of values of other types ("@Variant(...)", "@DateTime(...)", "@Invalid()", and "@Rect(...)",
// "@Size(...)", "@Point(...)" with as many numbers as those take) are no text; any other value beginning with "@",
// such as "@Str(x)", is text as it stands.
QString textOf(const QString& value)
{
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    if (value.endsWith(QLatin1Char(')'))) {
        // How many pieces QSettings splits the arguments of a form into: at each blank and at each ')'.
        const auto pieces = [&](qsizetype open) {
            qsizetype n = 0;
            for (qsizetype i = open + 1; i < value.size(); ++i)
                n += value.at(i) == QLatin1Char(' ') || value.at(i) == QLatin1Char(')') ? 1 : 0;
            return n;
        };
        if (value.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(value.mid(11).chopped(1).toLatin1());
        if (value.startsWith(QLatin1String("@String(")))
            return value.mid(8).chopped(1);
        if (value.startsWith(QLatin1String("@Variant(")) || value.startsWith(QLatin1String("@DateTime("))
            || value == QLatin1String("@Invalid()"))
            return QString();
        if ((value.startsWith(QLatin1String("@Rect(")) && pieces(5) == 4)
            || (value.startsWith(QLatin1String("@Size(")) && pieces(5) == 2)
            || (value.startsWith(QLatin1String("@Point(")) && pieces(6) == 2))
            return QString();
    }
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    return value;
}

// The values of a store as "section/key" and text (a list as no text: ""), as QSettings holds them once it has read
// the whole file. As QSettings does, the file is first cut into sections: the lines of sections whose names read the
// same (such as "[a]" and "[%61]", or names whose bytes are no UTF-8 and read as U+FFFD) are one section, in the
// file's order; the lines before the first section (with the file's byte-order mark, which begins their first line)
// are of the general part, as those of "[General]". The sections are then read in the order of their names, so that
// of a value named twice, such as "b/x" in "[a]" and "x" in "[a/b]", or "a/x" of the general part and "x" in "[a]",
// the one of the section named later in that order is kept, wherever it stands in the file.
QHash<QString, QString> parseStore(const QByteArray& data, bool* wellFormed)
{
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    bool ok = true;
    // Each section's lines by its name ("" for the general part, else ending with "/").
    QMap<QString, QByteArray> sections;
    {
        QString section;
        qsizetype sectionStart = 0;
        qsizetype pos = data.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype equals = -1;
        const auto keepLines = [&] {
            QByteArray& lines = sections[section];
            if (!lines.isEmpty())
                lines += '\n';
            lines += QByteArrayView(data).sliced(sectionStart, start - sectionStart);
        };
        while (nextLine(data, pos, start, length, equals)) {
            if (data.at(start) != '[')
                continue;
            keepLines();
            const QByteArrayView line = QByteArrayView(data).sliced(start, length);
            qsizetype close = line.indexOf(']');
            if (close < 0) {
                ok = false;
                close = length;
            }
            const QByteArrayView name = line.sliced(1, close - 1).trimmed();
            section.clear();
            if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
            } else if (name.compare("general", Qt::CaseInsensitive) != 0) {
                unescapeKey(name, section);
                section += QLatin1Char('/');
            }
            sectionStart = pos;
        }
        keepLines(); // the end of the file, where `start` stands now
    }
    QHash<QString, QString> values;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QByteArray& lines = it.value();
        qsizetype pos = 0;
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype equals = -1;
        while (nextLine(lines, pos, start, length, equals)) {
            const QByteArray line = lines.mid(start, length);
            if (equals < 0) {
                // The file's byte-order mark before blanks alone is no line without "=" of the store (QSettings finds
                // it one only once it reads the general part, never when it is asked a value of a section).
                const bool markAlone = it.key().isEmpty() && start == 0 && line.startsWith(byteOrderMark)
                    && std::all_of(line.cbegin() + byteOrderMark.size(), line.cend(), isSpace);
                if (!line.startsWith(';') && !markAlone)
                    ok = false;
                continue;
            }
            QString key = it.key();
            unescapeKey(line.left(equals - start).trimmed(), key);
            const std::optional<QString> value = unescapeValue(line.mid(equals - start + 1));
            values.insert(key, value ? textOf(*value) : QString());
        }
    }
    if (wellFormed)
        *wellFormed = ok;
    return values;
}

// The store's values read through the gate: a regular file only, never waiting; no file is an empty store. Nothing,
// with the reason naming the file in `errorText`, when the store cannot be read.
std::optional<QHash<QString, QString>> readStore(const QString& file, bool* wellFormed, QString* errorText)
{
    OutsideFileRefusal refusal = OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes = readOutsideFile(file, &refusal, OutsideFileLimits{kMaxStoreBytes});
    if (!bytes) {
        if (refusal == OutsideFileRefusal::Missing) {
            if (wellFormed)
                *wellFormed = true;
            return QHash<QString, QString>();
        }
        if (errorText)
            *errorText = unreadableUserFileText(file, outsideFileRefusalText(refusal));
        return std::nullopt;
    }
    return parseStore(*bytes, wellFormed);
}

QString storeFile(const QString& folder, const QString& applicationName)
{
    QString name = applicationName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Keep the name inside the store folder whatever it holds.
    QStringList parts;
    for (const QString& p : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (p != QLatin1String(".") && p != QLatin1String(".."))
            parts << p;
    return folder + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}
} // namespace

SettingsStore::SettingsStore(const QString& applicationName)
    : m_file(storeFile(baseFolder(), applicationName))
{
}

SettingsStore::SettingsStore(const QString& applicationName, const QString& folder)
    : m_file(storeFile(folder, applicationName))
{
}

SettingsStore SettingsStore::defaultUser(const QString& applicationName)
{
    return SettingsStore(applicationName, defaultUserFolder());
}

QString SettingsStore::baseFolder()
{
    if (!baseOverride().isEmpty())
        return baseOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Pictorum");
}

void SettingsStore::setBaseFolder(const QString& folder)
{
    baseOverride() = folder;
}

QString SettingsStore::defaultUserFolder()
{
    if (!defaultUserOverride().isEmpty())
        return defaultUserOverride();
    return QStringLiteral("/etc/xdg/Pictorum");
}

void SettingsStore::setDefaultUserFolder(const QString& folder)
{
    defaultUserOverride() = folder;
}

namespace {
// A value's name in the store as QSettings names it: the key of no section is a key of the file's general part; the
// "/" at the start or the end go, and "/" written twice or more is one (so a value read in the file under a name such
// as "a//x" is found by no name).
QString settingsKey(const QString& section, const QString& key)
{
    const QString name = section.isEmpty() ? key : section + QLatin1Char('/') + key;
    QString normal;
    normal.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') && (normal.isEmpty() || normal.endsWith(QLatin1Char('/'))))
            continue;
        normal += c;
    }
    if (normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    return normal;
}
} // namespace

QString SettingsStore::read(const QString& section, const QString& key, const QString& defaultValue, bool* ok,
                            QString* errorText) const
{
    bool wellFormed = true;
    const std::optional<QHash<QString, QString>> values = readStore(m_file, &wellFormed, errorText);
    if (ok)
        *ok = values && wellFormed;
    if (!values)
        return defaultValue;
    const auto it = values->constFind(settingsKey(section, key));
    return it == values->constEnd() ? defaultValue : *it;
}

bool SettingsStore::write(const QString& section, const QString& key, const QString& value, QString* errorText)
{
    return change([&](QSettings& s) { s.setValue(settingsKey(section, key), value); }, errorText);
}

bool SettingsStore::write(const QList<SettingsValue>& values, QString* errorText)
{
    if (values.isEmpty())
        return true;
    return change(
        [&](QSettings& s) {
            for (const SettingsValue& v : values)
                s.setValue(settingsKey(v.section, v.key), v.value);
        },
        errorText);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    const std::optional<QHash<QString, QString>> values = readStore(m_file, nullptr, nullptr);
    return values && values->contains(settingsKey(section, key));
}

bool SettingsStore::remove(const QString& section, const QString& key, QString* errorText)
{
    return change([&](QSettings& s) { s.remove(settingsKey(section, key)); }, errorText);
}

bool SettingsStore::change(const std::function<void(QSettings&)>& edit, QString* errorText)
{
    const auto fail = [&](int error, const QString& systemText = QString()) {
        if (errorText)
            *errorText = writeFailureMessage(m_file, error, systemText);
        return false;
    };
    // QSettings writes its file by the name it was given (and would replace the file a link leads to): the change is
    // made in a new file beside the store, which then takes the store's place. A link is left alone.
    if (isLinkPath(m_file))
        return fail(ELOOP);
    const QFileInfo store(m_file);
    // The launcher and the program (or two programs) change the store at the same time. Each change reads the store,
    // changes a copy and puts the copy in its place; without one lock over all three, a change made in between is
    // lost with the copy it was not in. The lock is the one of every per-user file (platform/UserFile.h): the lock
    // file QSettings itself takes for writing a file by this name (the store's name and ".lock", in QLockFile's
    // form), held until the copy is in place.
    UserFileLock lock(m_file);
    if (QString why; !lock.take(&why)) {
        if (errorText)
            *errorText = why;
        return false;
    }
    // Every change makes its copy only while it holds the lock: the marked copies found now (".pictorum-<store>.<tag>",
    // with what QSettings adds to it while it writes) were left by a writer that was killed, and go.
    RemoveMarkedTemporaries(store.absolutePath(), store.fileName(), true);
    int error = 0;
    const QString made = newFileBeside(m_file, &error);
    if (made.isEmpty())
        return fail(error);
    struct stat before {};
    const bool existed = ::lstat(QFile::encodeName(m_file).constData(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) { // a folder or a device in the store's place is left alone
        discardFileBeside(made);
        return fail(S_ISDIR(before.st_mode) ? EISDIR : EINVAL);
    }
    if (existed) {
        // Through the gate: a FIFO or a link put in the store's place after the look above holds nothing.
        // A byte-order mark an editor put before the text is left out: QSettings reads such a store but takes it
        // for badly formed once it has written it, and never writes one itself.
        QFile current;
        QFile copy(made);
        QByteArray bytes;
        if (openOutsideFile(m_file, current, nullptr, OutsideFileLimits{kMaxStoreBytes, true}))
            bytes = current.readAll();
        const qsizetype read = bytes.size();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (!current.isOpen() || read != current.size() || !copy.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)
            || copy.write(bytes) != bytes.size() || !copy.flush()) {
            const QString why = copy.isOpen() ? copy.errorString() : current.errorString();
            discardFileBeside(made);
            return fail(0, why);
        }
    }
    {
        QSettings s(made, QSettings::IniFormat);
        edit(s);
        s.sync();
        if (s.status() != QSettings::NoError) {
            discardFileBeside(made);
            return fail(0);
        }
    }
    ReachFaultPoint(kUserFileReadPoint);
    // A change that leaves a store that was not there empty makes none.
    if (!existed && QFileInfo(made).size() == 0) {
        discardFileBeside(made);
        return true;
    }
    return placeFile(made, m_file, &error) || fail(error);
}

} // namespace platform
