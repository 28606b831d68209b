/*
 * Asks for a new album file through the message seam's save dialog, remembers the chosen folder as
 * the save-path setting, appends the album extension, and refuses an existing file for an ordinary
 * new album. SelectNewAlbumPath returns the accepted choice, and ApplyNewAlbumPath then hands its
 * path and title to the album session.
 */
#include "startmenu/NewAlbumLocation.h"

#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString NewAlbumInitialFolder()
{
    return platform::startFolder(Glob().SystemSettings[Setting::SavePath]);
}

QString ShowNewAlbumDialog(bool generalAlbum, const QString& request)
{
    FileDialogRequest dialog;
    dialog.title = request.isEmpty() ? kNewAlbumTitle : kNewAlbumRequestTitle;
    dialog.initialFolder = NewAlbumInitialFolder();
    dialog.filter = generalAlbum ? QStringLiteral("アルバム(qmb) (*.qmb)") : QStringLiteral("アルバム(qma) (*.qma)");
    const QString path = messageSeam().saveFile(dialog);
    if (path.isEmpty())
        return QString();

    const QFileInfo chosen(path);
    // The folder is stored with a trailing slash and saved at once, even if SelectNewAlbumPath
    // later refuses the name.
    Glob().SystemSettings[Setting::SavePath] = chosen.absolutePath() + QLatin1Char('/');
    SaveSystemSettings();
    return path;
}

std::optional<NewAlbumPathChoice> SelectNewAlbumPath(bool generalAlbum, const QString& request)
{
    NewAlbumPathChoice choice;
    choice.request = ShowNewAlbumDialog(generalAlbum, request);
    WriteDiagnosticLog(QStringLiteral(", アルバム作成場所：") + choice.request);

    QString path = choice.request;
    if (path.trimmed().isEmpty())
        return std::nullopt;
    // The title is taken before the extension is added: both "C:/x/Site" and "C:/x/Site.qma" give
    // "Site".
    choice.titleName = QFileInfo(path).completeBaseName();
    const QString extension = generalAlbum ? QStringLiteral(".qmb") : QStringLiteral(".qma");
    // Compares the last four characters without regard to case: "Site.QMA" is kept as it is, while
    // "Site" becomes "Site.qma".
    if (path.right(4).toLower() != extension)
        path += extension;
    // Only an ordinary new album (empty request) refuses an existing file, checked on the path
    // with its extension.
    if (request.isEmpty() && QFileInfo::exists(path)) {
        MsgBox(kAlbumExistsText, MB::OKOnly | MB::Critical, QStringLiteral("アルバム新規作成エラー"));
        return std::nullopt;
    }
    choice.albumFilePath = path;
    return choice;
}

void ApplyNewAlbumPath(const NewAlbumPathChoice& choice, AlbumSession& session)
{
    session.setAlbumFilePath(choice.albumFilePath);
    session.setAlbumTitleName(choice.titleName);
}
