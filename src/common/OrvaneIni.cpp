/*
 * Reads and writes the five intake and folder-tree settings of the INI file as profile strings.
 * LoadIniSettings and SaveIniSettings go key by key through ReadIniValue and WriteIniFile, which
 * hold each key's conversion and default. A write goes through the handed-in IniWriter when there
 * is one, else through the platform's profile writer. A refused write, or a value the code page
 * could not hold, raises a message and the run goes on. GetLongPath gives the canonical form in
 * which the import folder is both written and checked on reading.
 */
#include "common/OrvaneIni.h"

#include "common/AppState.h"
#include "common/Cp932Losses.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/UserTextFile.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTwain = QStringLiteral("Twain");
const QString kIniPath = QStringLiteral("Path");
const QString kDevice = QStringLiteral("Device");
const QString kGetDate = QStringLiteral("GetDate");
const QString kGetBoard = QStringLiteral("GetBoard");
const QString kGetFileCount = QStringLiteral("GetFileCount");
const QString kReadPath = QStringLiteral("ReadPath");
// Values are read with a buffer of 1024 characters.
constexpr int kValueBuffer = 1024;

// Booleans are spelled "True"/"False" rather than QVariant's "true"/"false", because reading
// compares the text case-sensitively with "True". Any other type is written as its string form.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace

QString OrvaneIniPath()
{
    return Glob().DataFolder + QStringLiteral("/Orvane.ini");
}

QVariant ReadIniValue(const QString& section, const QString& key, const QString& iniPath)
{
    // The empty default means a missing file and a missing key look alike, so both fall to the
    // per-key defaults below.
    const QString text = platform::ReadProfileString(section, key, QString(), iniPath, kValueBuffer);
    // Section and key match case-insensitively, so "twain"/"getdate" is read as "Twain"/"GetDate".
    const auto is = [&](const QString& s, const QString& k) {
        return section.compare(s, Qt::CaseInsensitive) == 0 && key.compare(k, Qt::CaseInsensitive) == 0;
    };
    if (is(kTwain, kDevice))
        return text;
    // Defaults to true when absent. Any text but exactly "True" (for instance "true" or "1") reads
    // as false.
    if (is(kTwain, kGetDate) || is(kTwain, kGetFileCount))
        return text.isEmpty() ? true : text == QLatin1String("True");
    // The same test as above but with a default of false, so only a stored "True" turns the
    // blackboard search on.
    if (is(kTwain, kGetBoard))
        return text.isEmpty() ? false : text == QLatin1String("True");
    // The stored folder is put into canonical form first. A folder that no longer exists, or no
    // stored folder at all, gives the current directory, so callers always get a path.
    if (is(kIniPath, kReadPath)) {
        if (!text.isEmpty()) {
            const QString folder = GetLongPath(text);
            if (FolderExists(folder))
                return folder;
        }
        return QDir::currentPath();
    }
    // An unknown key gives an invalid QVariant, which reads as "" through toString and as false
    // through toBool.
    return QVariant();
}

bool WriteIniFile(const QString& section, const QString& key, const QVariant& value, const QString& iniPath,
                  const IniWriter& writer)
{
    const QString text = textOf(value);
    QString why;
    // `why` is filled only by the platform writer; with a handed-in writer a failure is reported
    // without a reason.
    const bool written =
        writer ? writer(section, key, text, iniPath) : platform::WriteProfileString(section, key, text, iniPath, &why);
    if (written) {
        // A folder name the code page cannot hold is kept with a "?": say so, as it will not be found again.
        Cp932Losses losses;
        losses.note(section + QLatin1Char(':') + key, text);
        if (!losses.isEmpty())
            MsgBox(losses.text(iniPath), MB::OKOnly | MB::Exclamation, QStringLiteral("WriteIniFile"));
        return true;
    }
    // Failure message: section:key:value, then a line saying the file could not be written with
    // its path in native separators, then the reason when one was given.
    MsgBox(section + QLatin1Char(':') + key + QLatin1Char(':') + text + QStringLiteral("\r\n")
               + QStringLiteral("ファイルに書き込めませんでした。(") + QDir::toNativeSeparators(iniPath)
               + QLatin1Char(')') + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
           MB::OKOnly | MB::Exclamation, QStringLiteral("WriteIniFile"));
    return false;
}

OrvaneIniSettings LoadIniSettings(const QString& iniPath)
{
    // A file that is there but cannot be read is named once a run; its keys take their defaults.
    bool read = true;
    QString why;
    // The lines are read only to learn whether the file can be read and why not; the text itself
    // is discarded, and the keys are read again one by one below.
    platform::readLinesCp932(iniPath, &read, &why);
    // A missing file is normal on first run and stays silent. A dangling link is not "existing" to
    // QFileInfo::exists, so isSymLink catches it and it is reported.
    if (!read && (QFileInfo::exists(iniPath) || QFileInfo(iniPath).isSymLink()))
        ShowUserFileRefusal(platform::unreadableUserFileText(iniPath, why), MB::OKOnly | MB::Exclamation);
    OrvaneIniSettings s;
    // Each ReadIniValue call reads the file again on its own; the conversion and default of each
    // key come from ReadIniValue.
    s.TwainSourceName = ReadIniValue(kTwain, kDevice, iniPath).toString();
    s.GetDate = ReadIniValue(kTwain, kGetDate, iniPath).toBool();
    s.GetBoard = ReadIniValue(kTwain, kGetBoard, iniPath).toBool();
    s.GetFileCount = ReadIniValue(kTwain, kGetFileCount, iniPath).toBool();
    s.ReadPath = ReadIniValue(kIniPath, kReadPath, iniPath).toString();
    return s;
}

void SaveIniSettings(const OrvaneIniSettings& settings, const QString& iniPath, const IniWriter& writer)
{
    WriteIniFile(kTwain, kDevice, settings.TwainSourceName, iniPath, writer);
    WriteIniFile(kTwain, kGetDate, settings.GetDate, iniPath, writer);
    WriteIniFile(kTwain, kGetBoard, settings.GetBoard, iniPath, writer);
    // Written in canonical form; a folder that is gone is written as "", which ReadIniValue later
    // turns into the current directory.
    WriteIniFile(kIniPath, kReadPath, GetLongPath(settings.ReadPath), iniPath, writer);
    WriteIniFile(kTwain, kGetFileCount, settings.GetFileCount, iniPath, writer);
}

QString GetLongPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // canonicalFilePath is empty when the path does not exist, which gives the "" result.
    const QString canonical = QFileInfo(NativePath(path)).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    // Keeps the caller's trailing separator, e.g. "/home/u/photos/" → "/home/u/photos/". A root
    // path "/" already ends in '/' and is not doubled.
    const bool trailing = path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
    return trailing && !canonical.endsWith(QLatin1Char('/')) ? canonical + QLatin1Char('/') : canonical;
}
