/*
 * Builds the label a chooser shows for a scanner device, from its described fields and its name.
 */
#include "platform/ImageScanner.h"

#include <QStringList>

namespace platform {

QString ScannerDevice::label() const
{
    QStringList parts;
    for (const QString& p : {vendor, model, type}) {
        // Blank fields are dropped, so a device without any shows only "(name)".
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    parts << QStringLiteral("(") + name + QStringLiteral(")");
    return parts.join(QLatin1Char(' '));
}

} // namespace platform
