// The main window's import of delivery data ("電子納品ﾃﾞｰﾀ..."): the file choice and the progress window around
// ImportDeliveryXmlFile.
#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QDir>
#include <QScopeGuard>

void AlbumUI::Command_FileInportXml()
{
    if (!isAlbumOpen() || Glob().PhotoBusy)
        return;
    UnloadToolWindows();
    // The delivery data's listing; its name is upper case as written, lower case as some copies leave it.
    const QString chosen =
        ShowOpenDialog(QString(), QStringLiteral("電子納品データのインポート"),
                       MakeFilterString({QStringLiteral("電子納品データ(PHOTO.XML)"), QStringLiteral("PHOTO.XML;photo.xml")}), 0);
    if (chosen.isEmpty())
        return; // cancelled
    const QStringList parts = chosen.split(QLatin1Char('\t'));
    if (parts.size() < 2)
        return;
    const QString path = QDir(parts.at(0)).filePath(parts.at(1));

    Album& album = *m_session->album();
    DeliveryXmlImportContext context;
    static_cast<TreeImportContext&>(context) = m_sortPane->importContext();
    context.sortLevels = album.setFolder() ? album.setFolder()->PhotoPropertyList() : PropertyListPtr();
    context.albumVersion = album.Version();

    Hourglass wait;
    Glob().PhotoBusy = true;
    const auto done = qScopeGuard([] { Glob().PhotoBusy = false; });
    frm_Progress window(this);
    window.setWindowTitle(QStringLiteral("電子納品データのインポート"));
    ImportDeliveryXmlFile(context, path, window);
    // The panes show the album as the import left it, whatever way it ended.
    m_sortPane->RefreshView();
    m_listPane->RefreshView(false);
}
