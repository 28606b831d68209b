#include "ui/ProgramIcon.h"

#include "platform/Paths.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QString ProgramIconPath()
{
    return platform::programFolder() + QStringLiteral("/Images/Pictorum.svg");
}

QIcon ProgramIcon()
{
    QSvgRenderer renderer(ProgramIconPath());
    if (!renderer.isValid())
        return QIcon();
    // Drawn here rather than through the picture plugins, so that the icon does not depend on them.
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ProgramPicture(const QString& fileName)
{
    return QIcon(platform::programFolder() + QStringLiteral("/Images/") + fileName);
}
