/*
 * Builds the values of the file-properties window from one photo file. Read opens the file once
 * through PictureFile, then takes the size, the modification time and the content-based type from
 * that open descriptor. It then decides whether the Exif fields apply and fills them through
 * ExifDateTexts. BoardSchemaLines turns the global blackboard record into labelled lines.
 * ShowBoardSchemaInfo empties that record, refills it from the file and shows the lines, so the
 * lines reflect the file last read.
 */
#include "exchange/FileProperties.h"

#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/Rounding.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shortDate(const QDate& date)
{
    // Example: 30 April 2020 gives "( 2020-04-30 )". An invalid date formats as an empty string,
    // giving "(  )".
    return QStringLiteral("( ") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" )");
}

// Whether the image file can be loaded (its header read and its size known).
bool canLoadPicture(const QString& path)
{
    return PictureReader::ofAlbum(path).header().ok;
}

} // namespace

QString FileProperties::SizeText(qint64 bytes)
{
    // Examples: 1536 bytes gives 1.5, shown as "1.5 KB". 2048 bytes gives 2.0, which equals its
    // floor and is shown as "2 KB". 100 bytes gives 0.1, which is raised to "1 KB". The C locale
    // keeps a dot as the decimal point whatever the user's locale.
    const double kb = RoundHalfEven(double(bytes) / 1024.0, 1);
    if (kb < 1.0)
        return QStringLiteral("1 KB");
    return QLocale::c().toString(kb, 'f', kb == std::floor(kb) ? 0 : 1) + QStringLiteral(" KB");
}

void FileProperties::ExifDateTexts(const QString& exifText, QString& shown, QString& shortForm)
{
    shown.clear();
    shortForm.clear();
    // The text is split at its first blank. Only the date part has its colons turned into slashes,
    // so "2020:04:30 12:34:56" becomes "2020/04/30 12:34:56".
    const qsizetype blank = exifText.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return;
    const QString text = exifText.left(blank).trimmed().replace(QLatin1Char(':'), QLatin1Char('/')) + QLatin1Char(' ')
                         + exifText.mid(blank).trimmed();
    const std::optional<QDateTime> date = ParseDateText(text);
    // Text that does not parse as a date leaves both outputs empty, as they were cleared above.
    if (!date)
        return;
    shown = text;
    shortForm = shortDate(date->date());
}

FileProperties FileProperties::Read(const QString& path, const QString& japaneseName, const QString& title)
{
    FileProperties p;
    const QString file = NativePath(path);
    QString stored = path;
    // Backslashes are turned into slashes so the name after either separator is found.
    // "C:\a\b.jpg" gives "b.jpg", and a path without a separator is taken whole, because
    // lastIndexOf gives -1.
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p.fileName = stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1);
    p.title = title;
    p.japaneseName = japaneseName;
    // The drawing opened beneath the album's files handle: its size, kind and time are those of the file opened. One
    // that is a link leading out of the album tells nothing of what it leads to; where no file stands (nothing, a
    // folder, a FIFO), the kind comes from its name alone.
    PictureFile picture(file);
    // Returns with only the file name, title and Japanese name filled; size, kind and dates stay
    // empty.
    if (picture.error() == ELOOP)
        return p;
    QDateTime modified;
    if (picture.isOpen()) {
        struct stat st {};
        if (::fstat(picture.descriptor(), &st) == 0)
            modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        QFile opened;
        // The taken descriptor is handed to QFile, which closes it when QFile is destroyed. When
        // QFile cannot open it, the descriptor is closed here instead.
        if (const int fd = picture.take(); opened.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            p.kind = QMimeDatabase().mimeTypeForFileNameAndData(p.fileName, &opened).comment();
        else
            ::close(fd);
    } else {
        // Without an open file, the type is judged by the name's extension alone.
        p.kind = QMimeDatabase().mimeTypeForFile(p.fileName, QMimeDatabase::MatchExtension).comment();
    }
    p.size = SizeText(picture.size());
    p.updated = GeneralDateText(modified);
    p.updatedShort = shortDate(modified.date());

    // Without a '.', lastIndexOf gives -1 and the whole name would count as the extension, which
    // is why the check below also requires a dot. Example: "photo.JPG" gives "jpg".
    const QString extension = stored.mid(stored.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    static const QStringList kExifTypes = {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("tif"),
                                           QStringLiteral("tiff")};
    // Only an image of those types that loads shows the Exif fields.
    if (!stored.contains(QLatin1Char('.')) || !kExifTypes.contains(extension) || !canLoadPicture(file)) {
        p.exifShown = false;
        return p;
    }
    p.exifShown = true;
    const QString exifText = ReadExifDateText(file, nullptr, ImageFileOf::Album);
    if (exifText.isEmpty()) {
        // The Exif fields are shown but hold only this message; exifShort stays empty.
        p.exif = QStringLiteral("[写真の撮影日] がありません");
        return p;
    }
    ExifDateTexts(exifText, p.exif, p.exifShort);
    return p;
}

QStringList BoardSchemaLines()
{
    // The record is filled only by a read such as the one in ShowBoardSchemaInfo; otherwise it
    // holds whatever an earlier read left.
    const BoardPhotoInfoRecord& r = Glob().BoardPhotoInfo;
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("【工事件名】"), r.ConstructionName},
        {QStringLiteral("【受注者名】"), r.Contructor},
        {QStringLiteral("【大 分 類】"), r.LargeClassification},
        {QStringLiteral("【写真区分】"), r.PhotoClassification},
        {QStringLiteral("【工　　 種】"), r.ConstructionType},
        {QStringLiteral("【種　 　別】"), r.MiddleClassification},
        {QStringLiteral("【細　 　別】"), r.SmallClassification},
        {QStringLiteral("【写真ﾀｲﾄﾙ】"), r.Title},
        // A list of one entry is shown too.
        {QStringLiteral("【工種区分予備】"), r.ClassificationRemarks.join(QLatin1Char(' '))},
        {QStringLiteral("【撮影箇所】"), r.ShootingSpot},
        {QStringLiteral("【代表写真】"), r.IsRepresentative},
        {QStringLiteral("【提出頻度】"), r.IsFrequencyOfSubmission},
        {QStringLiteral("【測定項目】"), r.Measurements.join(QLatin1Char(' '))},
        {QStringLiteral("【受注者説明文】"), r.ContractorRemarks},
    };
    QStringList out;
    // An empty value still yields its line, so the output always has the 14 entries listed above,
    // each label and value separated by a tab.
    for (const auto& [label, value] : lines)
        out << label + QLatin1Char('\t') + value;
    return out;
}

void ShowBoardSchemaInfo(const QString& path)
{
    // The record is reset first, so values from a previous file cannot appear for one that fails
    // to read.
    Glob().BoardPhotoInfo = BoardPhotoInfoRecord();
    // Any result other than "1" counts as no schema data.
    if (ReadBoardPhotoInfoFromFile(path, ImageFileOf::Album) != QLatin1String("1")) {
        MsgBox(QStringLiteral("スキーマ情報がありません。"), MB::OKOnly | MB::Information);
        return;
    }
    // The lines are joined with CR LF for the message box.
    MsgBox(BoardSchemaLines().join(QStringLiteral("\r\n")), MB::OKOnly | MB::Information);
}
