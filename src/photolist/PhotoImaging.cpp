#include "photolist/PhotoImaging.h"

#include "common/AlbumFiles.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace PhotoImaging {

StampPlacement PlaceInStamp(const QSize& imageSize, int side)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    StampPlacement p;
    if (w <= 0 || h <= 0) {
        p.drawn = QSize(side, side);
        return p;
    }
    if (h > w)
        p.drawn = QSize(qMax(1, RoundHalfEven(w / h * side)), side);
    else
        p.drawn = QSize(side, qMax(1, RoundHalfEven(h / w * side)));
    p.offset = QPoint(RoundHalfEven((side - p.drawn.width()) / 2.0), RoundHalfEven((side - p.drawn.height()) / 2.0));
    return p;
}

QImage ComposeStamp(const QImage& drawn, int side)
{
    QImage canvas(side, side, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    if (!drawn.isNull()) {
        const StampPlacement p = PlaceInStamp(drawn.size(), side);
        QPainter painter(&canvas);
        painter.drawImage(p.offset, drawn);
    }
    return canvas;
}

QImage MakeStamp(const QImage& image, int side)
{
    if (image.isNull())
        return {};
    const StampPlacement p = PlaceInStamp(image.size(), side);
    return ComposeStamp(image.scaled(p.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), side);
}

void SaveStampFile(const QImage& stamp, const QString& path, const QString& shownAs)
{
    // Into the thumbnail folder as it is: a folder that is gone is not made again here. A thumbnail that is a
    // symbolic link (it may lead out of the album) is not written through.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw AppError(75, QStringLiteral("パス名が無効です。"), path);
    // Written whole beneath the album's files handle (under a hidden name, then put in place: a program killed
    // meanwhile leaves no part of a thumbnail under its name; a thumbnail folder that leads out of the album is
    // refused) but not waited for on the disk: the open makes a thumbnail that is missing or damaged again.
    const QImage rgb = stamp.format() == QImage::Format_RGB888 ? stamp : stamp.convertToFormat(QImage::Format_RGB888);
    FileWriteFailure failure;
    if (rgb.isNull()
        || !WriteAlbumFile(
            path, [&rgb](QFile& file) { return rgb.save(&file, "BMP"); }, &failure, CopyDurability::Cached))
        throw FileWriteError(shownAs.isEmpty() ? path : shownAs, failure.error);
}

StampRead ReadStamp(PictureReader& reader, int side)
{
    StampRead result;
    QImage image = reader.read([&result, side](const QSize& shown) {
        result.size = shown;
        return PlaceInStamp(shown, side).drawn;
    });
    result.problem = reader.problem();
    result.outcome = reader.outcome();
    if (image.isNull()) {
        if (result.problem.isEmpty())
            result.problem = kUnreadablePictureText;
        return result;
    }
    // The picture reduced to the place it takes in the thumbnail.
    const StampPlacement p = PlaceInStamp(result.size, side);
    if (image.size() != p.drawn)
        image = image.scaled(p.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.stamp = ComposeStamp(image, side);
    result.ok = true;
    return result;
}

QString ShootingDateFromExif(const QString& exifText)
{
    if (exifText.size() < 10)
        return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!exifText.at(i).isDigit() || exifText.at(i).unicode() > 0x7F)
            return {};
    }
    const QString year = exifText.mid(0, 4);
    const QString month = exifText.mid(5, 2);
    const QString day = exifText.mid(8, 2);
    if (!QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
        return {};
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

QString ShootingDateFromFileTime(const QDateTime& modified, bool dashed)
{
    return modified.toLocalTime().date().toString(dashed ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
}

} // namespace PhotoImaging
