#include "startmenu/RecentFiles.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/UserTextFile.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace {

const QString kTab = QStringLiteral("\t");
// The error number the program's messages give a file that could not be written (a failed file access).
constexpr int kErrFileAccess = 75;

// The one form the list's dates are written in, whatever the locale (the form the albums' home platform writes).
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");

QStringList slotLines(const std::array<RecentAlbum, 5>& recent)
{
    QStringList lines;
    for (const RecentAlbum& r : recent)
        if (!r.path.trimmed().isEmpty())
            lines << r.path + kTab + r.date;
    return lines;
}

} // namespace

QString RecentAlbumDate(const QString& text)
{
    const QString t = text.trimmed();
    if (const auto d = ParseDateText(t))
        return d->date().toString(kDateFormat);
    // Dates written by earlier versions in the short form of the locale (such as "14 Dec 2026" under LANG=C).
    for (const QLocale& locale : {QLocale::c(), QLocale::system()}) {
        const QDate d = locale.toDate(t, QLocale::ShortFormat);
        if (d.isValid())
            return d.toString(kDateFormat);
    }
    return t;
}

QString UsedFilePath()
{
    return Glob().DataFolder + QStringLiteral("/usedfile.ini");
}

namespace {

// The slots as the list's lines fill them: one line per slot in order; a line with an empty path uses its slot up
// and leaves it empty; lines after the fifth are ignored.
std::array<RecentAlbum, 5> slotsOf(const QStringList& lines)
{
    std::array<RecentAlbum, 5> recent;
    for (int i = 0; i < lines.size() && i < int(recent.size()); ++i) {
        const QString file = GetField(lines[i], kTab, 1);
        if (file.isEmpty())
            continue;
        recent[i] = {file, RecentAlbumDate(GetField(lines[i], kTab, 2))};
    }
    return recent;
}

// `recent` with `albumPath` first, dated today (an entry of the same path, compared exactly, moves up; the oldest
// falls out).
std::array<RecentAlbum, 5> withNewest(const std::array<RecentAlbum, 5>& recent, const QString& albumPath)
{
    std::array<RecentAlbum, 5> next;
    next[0] = {albumPath, Now().date().toString(kDateFormat)};
    size_t n = 1;
    for (const RecentAlbum& r : recent) {
        if (n >= next.size())
            break;
        if (r.path.isEmpty() || r.path == albumPath)
            continue;
        next[n++] = r;
    }
    return next;
}

} // namespace

void GetUsedFileInfo()
{
    auto& recent = Glob().RecentAlbums;
    recent.fill(RecentAlbum{});
    const QString path = UsedFilePath();
    if (!QFileInfo(path).isFile())
        return;
    bool ok = true;
    QString why;
    const QStringList lines = ReadUserTextLines(path, &ok, &why);
    if (!ok) {
        MsgBox(why, MB::OKOnly | MB::Exclamation, QStringLiteral("GetUsedFileInfo"));
        return;
    }
    recent = slotsOf(lines);
}

void SetUsedFileInfo(const QString& albumPath)
{
    // Made from the list as it stands on disk, not from the copy this program read: a start with an album never read
    // it, and another program may have recorded its albums since.
    auto& recent = Glob().RecentAlbums;
    std::optional<std::array<RecentAlbum, 5>> made;
    QString error;
    const bool written = ChangeUserTextLines(
        UsedFilePath(),
        [&](QStringList& lines) {
            made = withNewest(slotsOf(lines), albumPath);
            lines = slotLines(*made);
        },
        &error);
    recent = made ? *made : withNewest(recent, albumPath);
    if (!written)
        ShowUserFileRefusal(error, MB::OKOnly | MB::Exclamation, QStringLiteral("SetUsedFileInfo"));
}

bool RemoveUsedFile(int mode, const QString& albumPath)
{
    QString error;
    const bool written = ChangeUserTextLines(
        UsedFilePath(),
        [&](QStringList& lines) {
            std::array<RecentAlbum, 5> next = slotsOf(lines);
            if (mode == 1) {
                next.fill(RecentAlbum{});
            } else {
                for (RecentAlbum& r : next) {
                    if (r.path.trimmed() == albumPath) {
                        r = RecentAlbum{};
                        break;
                    }
                }
            }
            lines = slotLines(next);
        },
        &error);
    if (!written) {
        MsgBox(QStringLiteral("usedfile.ini更新エラー　") + error + QLatin1Char(' ') + QString::number(kErrFileAccess)
                   + QStringLiteral(" (SetUsedFileInfo)"),
               MB::OKOnly);
        return false;
    }
    GetUsedFileInfo();
    return true;
}
