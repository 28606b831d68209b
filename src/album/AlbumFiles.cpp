/*
 * Helpers for the files around an album: removing marked temporaries beside the album file,
 * finding the Board folder and a photo's board image, and issuing new model keys. NextModelKey
 * seeds its counter once from the greatest existing key, then counts up past keys `taken` reports;
 * NewModelKeyOrRefuse throws once the numbers run out.
 */
#include "album/AlbumFiles.h"

#include "album/ModelErrors.h"
#include "common/Errors.h"
#include "platform/SaveFile.h"

#include <algorithm>

namespace {

QString withSlashes(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace

int SweepAlbumFileTemporaries(const QString& albumFile)
{
    // A blank album path sweeps nothing and reports 0.
    if (albumFile.trimmed().isEmpty())
        return 0;
    const QFileInfo album(NativePath(albumFile));
    return platform::RemoveMarkedTemporaries(album.absolutePath(), album.fileName());
}

QString BoardFolder(const QString& photoFolder)
{
    QString folder = withSlashes(photoFolder);
    // Trailing slashes are chopped so the cut falls before the last folder: "C:\A\Photo\" gives
    // "C:/A/Board"; a path with no slash gives "Board".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const int cut = folder.lastIndexOf(QLatin1Char('/'));
    return (cut >= 0 ? folder.left(cut + 1) : QString()) + QStringLiteral("Board");
}

QString BoardImagePath(const QString& photoFolder, const QString& photoFileName)
{
    if (!IsBareFileName(photoFileName))
        return QString();
    // The image name is "P", then characters 1 to 7 of the photo name, then ".BMP": "X1234567.JPG"
    // gives "P1234567.BMP".
    return FileInFolder(BoardFolder(photoFolder) + QLatin1Char('/'),
                        QStringLiteral("P") + photoFileName.mid(1, 7) + QStringLiteral(".BMP"));
}

QString GreatestModelKey(const QStringList& keys)
{
    // Plain string comparison; an empty list gives "".
    QString greatest;
    for (const QString& k : keys) {
        if (k > greatest)
            greatest = k;
    }
    return greatest;
}

QString NextModelKey(const QString& header, qint32& counter, const QStringList& keys,
                     const std::function<bool(const QString&)>& taken)
{
    if (counter == 0) {
        // With header "P" and greatest key "P0000042", n becomes 42, so the next key is
        // "P0000043"; with no greater key the floor seeds 0.
        const QString greatest = std::max(GreatestModelKey(keys), header + QStringLiteral("0000000"));
        // The number formed from the second character on, read as far as it is a number.
        qint64 n = 0;
        for (QChar c : QStringView(greatest).mid(1)) {
            // The bound check stops the number before it can overflow.
            if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > kMostModelKeyNumber)
                break;
            n = n * 10 + (c.unicode() - '0');
        }
        counter = static_cast<qint32>(qMin<qint64>(n, kMostModelKeyNumber));
    }
    auto format = [&header](qint32 n) { return header + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')); };
    // Past the bound the counter stays there: every later call answers "" too.
    QString key;
    do {
        if (counter >= kMostModelKeyNumber)
            return QString();
        key = format(++counter);
    } while (taken && taken(key));
    return key;
}

QString NewModelKeyOrRefuse(const QString& header, qint32& counter, const std::function<QStringList()>& keysOfItems,
                            const std::function<bool(const QString&)>& taken,
                            const std::function<QString(const QString& greatest)>& refusal)
{
    // The keys are fetched only while the counter is unseeded.
    const QString key = NextModelKey(header, counter, counter == 0 ? keysOfItems() : QStringList(), taken);
    if (!key.isEmpty())
        return key;
    throw AppError(kErrNumbersUsedUp, refusal(GreatestModelKey(keysOfItems())));
}
