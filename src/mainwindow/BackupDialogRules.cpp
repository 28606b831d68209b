/*
 * Derives the backup dialog's control states, label texts and split capacity from plain values,
 * with no widgets and no state kept between calls.
 */
#include "mainwindow/BackupDialogRules.h"

#include <QRegularExpression>

#include <cmath>

BackupControls BackupControlsFor(BackupWay way, MediaPlacement placement)
{
    BackupControls c;
    switch (way) {
    // Whole returns at once with only the folder chooser shown, ignoring the placement passed in;
    // both splits fall through to enable the placement, and the chooser is shown only for
    // AllInFolder.
    case BackupWay::Whole: c.folderChooserShown = true; return c;
    case BackupWay::ByMedium: c.mediaListEnabled = true; break;
    case BackupWay::BySize: c.sizeEnabled = true; break;
    }
    c.placementEnabled = true;
    c.folderChooserShown = placement == MediaPlacement::AllInFolder;
    return c;
}

MediaPlacement PlacementAfterChoosing(BackupWay way, MediaPlacement current)
{
    return way == BackupWay::Whole ? current : MediaPlacement::AllInFolder;
}

QString SetlblCaption(int kind, double bytes)
{
    const QString head = kind == 1 ? QStringLiteral("アルバムサイズ：　") : QStringLiteral("ドライブ空き容量：　");
    // Any kind other than 1 takes the free-space head. For example, 1572864 bytes gives 1.5, which
    // prints as "1.50" and is trimmed to "1.5"; 2097152 bytes gives "2.00", which becomes "2".
    if (!std::isfinite(bytes) || bytes < 0)
        return head + QStringLiteral("0 MB");
    // Two decimals, halves to the even neighbour.
    const double megabytes = std::nearbyint(bytes / 1024.0 / 1024.0 * 100.0) / 100.0;
    return head + QString::number(megabytes, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
        + QStringLiteral(" MB");
}

std::optional<double> SplitCapacityFromText(const QString& megabytes)
{
    bool ok = false;
    const double value = megabytes.trimmed().toDouble(&ok);
    // Text is trimmed first, so " 5 " is accepted and gives 5242880 bytes; "4.9", an empty string
    // or text that is not a number gives nullopt.
    if (!ok || !std::isfinite(value) || value < 5)
        return std::nullopt;
    return value * 1024.0 * 1024.0;
}
