/*
 * Maps each GridPicture to an SVG file in the program folder's Images and renders it for the
 * screen's pixel ratio, keeping each rendered size in a process-wide cache keyed by path and size;
 * FillCursor builds the fill-handle pointer on top of that.
 */
#include "attributes/GridPictures.h"

#include "platform/Paths.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString fileName(GridPicture picture)
{
    switch (picture) {
    case GridPicture::Folder:
        return QStringLiteral("Folder.svg");
    case GridPicture::SmallPhoto:
        return QStringLiteral("SmallPhoto.svg");
    case GridPicture::DraftMark:
        return QStringLiteral("DraftMark.svg");
    case GridPicture::NoDraft:
        return QStringLiteral("NoDraft.svg");
    case GridPicture::ExportXML:
        return QStringLiteral("ExportXML.svg");
    case GridPicture::IconDefault:
        return QStringLiteral("IconDefault.svg");
    case GridPicture::FillCursor:
        return QStringLiteral("FillCursor.svg");
    }
    // Reached only for a value outside the enum; the path then ends at the folder.
    return {};
}

} // namespace

QString GridPicturePath(GridPicture picture)
{
    return platform::programFolder() + QStringLiteral("/Images/") + fileName(picture);
}

QPixmap LoadGridPicture(GridPicture picture, const QSize& size)
{
    static QHash<QString, QPixmap> drawn;
    const QString path = GridPicturePath(picture);
    // The key joins path and size, e.g. ".../Images/Folder.svg@16x16", so each size is rendered
    // once.
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    const auto it = drawn.constFind(key);
    if (it != drawn.constEnd())
        return *it;
    QSvgRenderer renderer(path);
    // Failures are not cached, so a missing file is tried again on every call.
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap holds physical pixels, e.g. 32x32 for 16x16 at ratio 2, while its set ratio keeps
    // its logical size at `size`.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    drawn.insert(key, pixmap);
    return pixmap;
}

QCursor FillCursor()
{
    const QPixmap picture = LoadGridPicture(GridPicture::FillCursor, QSize(24, 24));
    if (picture.isNull())
        return QCursor(Qt::CrossCursor);
    // 12,12 is the centre of the 24x24 picture.
    return QCursor(picture, 12, 12);
}
