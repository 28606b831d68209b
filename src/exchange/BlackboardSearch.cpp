/*
 * Keeps the recogniser's state for the whole run in one function-local static reached through
 * state(). B_Init_Cluster fills the recogniser data and records whether loading succeeded, and
 * setBoardSearchEnabled switches the search. QueryBoardImage hands that shared data to every
 * search. B_QueryImage does nothing until B_Init_Cluster has succeeded and the search has been
 * switched on. ConvBoardFName only derives a path and touches no recogniser state.
 */
#include "exchange/BlackboardSearch.h"

#include "album/AlbumFiles.h"
#include "album/Photo.h"
#include "common/Addition.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/FileFunctions.h"
#include "platform/BoardRecogniser.h"
#include "platform/Paths.h"
#include "ui/FormHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct BoardState {
    platform::RecogniserData data;
    bool searchEnabled = false;
    bool clusterLoaded = false;
};

BoardState& state()
{
    static BoardState s;
    return s;
}

} // namespace

bool B_Init_Cluster()
{
    BoardState& s = state();
    // Both resets happen before the recogniser call, so a failed initialisation leaves the data
    // marked and the search off.
    s.data.setFirstValue(-1);
    s.searchEnabled = false;
    const QString dataFolder = Path_No_En(platform::programFolder()) + QStringLiteral("/bdata/");
    const qint16 result = platform::boardRecogniser().Init_Cluster(dataFolder, s.data);
    if (result != 0)
        WriteZidoLog(QStringLiteral("Init_Clusterに失敗しました-") + QString::number(result));
    // Only a zero code counts as loaded; any other code keeps B_QueryImage from searching.
    s.clusterLoaded = result == 0;
    return s.clusterLoaded;
}

bool BoardClusterLoaded()
{
    return state().clusterLoaded;
}

bool BoardSearchEnabled()
{
    return state().searchEnabled;
}

void setBoardSearchEnabled(bool on)
{
    state().searchEnabled = on;
}

platform::RecogniserData& BoardRecogniserData()
{
    return state().data;
}

QString BoardBitmapName(const QString& photoKey)
{
    return photoKey + QStringLiteral(".BMP");
}

qint16 QueryBoardImage(const QString& imageFile, const QString& boardFolder, const QString& photoKey)
{
    const QString folder = NativePath(boardFolder);
    // mkpath also succeeds when the folder already exists, so the first search and every later one
    // take the same path.
    QDir().mkpath(folder);
    qint16 result = 0;
    {
        // The inner block ends the Hourglass as soon as the recogniser returns, before any log
        // line is written.
        Hourglass wait;
        result = platform::boardRecogniser().Board_QueryImage(NativePath(imageFile),
                                                              folder + QLatin1Char('/') + BoardBitmapName(photoKey),
                                                              state().data);
    }
    if (result != 0)
        WriteZidoLog(QStringLiteral("黒板検索に失敗しました-") + QString::number(result));
    return result;
}

void B_QueryImage(const QString& photoKey, const QString& imageFile, const QString& photoFolder)
{
    if (!BoardSearchEnabled() || !BoardClusterLoaded())
        return;
    QueryBoardImage(imageFile, BoardFolder(photoFolder), photoKey);
}

QString ConvBoardFName(const Photo& photo)
{
    try {
        const QString file = photo.PhotoFullPath();
        if (file.isEmpty())
            return QString();
        const QString folder = BoardFolder(QFileInfo(NativePath(file)).path());
        // Example: key "A0012" gives "P0012.BMP" in the "Board" folder beside the photo's folder,
        // because the key's first character is replaced by "P".
        return NativePath(folder + QStringLiteral("/P") + photo.key().mid(1) + QStringLiteral(".BMP"));
    } catch (const AppError& e) {
        MsgBox(errorText(e, QStringLiteral("ConvBoardFName")), MB::OKOnly);
        return QString();
    }
}
