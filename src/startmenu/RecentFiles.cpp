#include "startmenu/RecentFiles.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/UserTextFile.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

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

void GetUsedFileInfo()
{
    auto& recent = Glob().RecentAlbums;
    recent.fill(RecentAlbum{});
    const QString path = UsedFilePath();
    if (!QFileInfo(path).isFile())
        return;
    bool ok = true;
    const QStringList lines = ReadUserTextLines(path, &ok);
    if (!ok) {
        MsgBox(QStringLiteral("usedfile.ini を読み込めません。"), MB::OKOnly | MB::Exclamation,
               QStringLiteral("GetUsedFileInfo"));
        return;
    }
    for (int i = 0; i < lines.size() && i < int(recent.size()); ++i) {
        const QString file = GetField(lines[i], kTab, 1);
        if (file.isEmpty())
            continue;
        recent[i] = {file, RecentAlbumDate(GetField(lines[i], kTab, 2))};
    }
}

void SetUsedFileInfo(const QString& albumPath)
{
    auto& recent = Glob().RecentAlbums;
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
    recent = next;
    QString error;
    if (!WriteUserTextLines(UsedFilePath(), slotLines(recent), &error))
        ShowUserFileRefusal(error, MB::OKOnly | MB::Exclamation, QStringLiteral("SetUsedFileInfo"));
}

bool RemoveUsedFile(int mode, const QString& albumPath)
{
    std::array<RecentAlbum, 5> next = Glob().RecentAlbums;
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
    QString error;
    if (!WriteUserTextLines(UsedFilePath(), slotLines(next), &error)) {
        MsgBox(QStringLiteral("usedfile.ini更新エラー　") + error + QLatin1Char(' ') + QString::number(kErrFileAccess)
                   + QStringLiteral(" (SetUsedFileInfo)"),
               MB::OKOnly);
        return false;
    }
    GetUsedFileInfo();
    return true;
}
