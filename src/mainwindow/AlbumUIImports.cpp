// The main window's imports of outside data: delivery data ("電子納品ﾃﾞｰﾀ...", ImportDeliveryXmlFile) and mail data
// ("メールﾃﾞｰﾀ...", ImportMailDataFile) - the file choice and the progress window around them.
#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "mainwindow/MailDataImport.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QDir>
#include <QScopeGuard>

void AlbumUI::runOutsideImport(
    const QString& title, const QString& description, const QString& patterns,
    const std::function<void(const QString&, const TreeImportContext&, frm_Progress&)>& import)
{
    if (!isAlbumOpen() || Glob().PhotoBusy)
        return;
    UnloadWindowsBeforeImport();
    const QString chosen = ShowOpenDialog(QString(), title, MakeFilterString({description, patterns}), 0);
    if (chosen.isEmpty())
        return; // cancelled
    const QStringList parts = chosen.split(QLatin1Char('\t'));
    if (parts.size() < 2)
        return;
    const QString path = QDir(parts.at(0)).filePath(parts.at(1));

    Hourglass wait;
    Glob().PhotoBusy = true;
    const auto done = qScopeGuard([] { Glob().PhotoBusy = false; });
    frm_Progress window(this);
    window.setWindowTitle(title);
    import(path, m_sortPane->importContext(), window);
    // Every pane that shows photos is shown anew after the import: the tree's counts, the photo list and the
    // unsorted box.
    m_sortPane->RefreshView();
    m_listPane->RefreshView(false);
    m_tempPane->RefreshView();
}

void AlbumUI::Command_FileInportXml()
{
    // The delivery data's listing; its name is upper case as written, lower case as some copies leave it.
    runOutsideImport(QStringLiteral("電子納品データのインポート"), QStringLiteral("電子納品データ(PHOTO.XML)"),
                     QStringLiteral("PHOTO.XML;photo.xml"),
                     [this](const QString& path, const TreeImportContext& tree, frm_Progress& window) {
                         Album& album = *m_session->album();
                         DeliveryXmlImportContext context;
                         static_cast<TreeImportContext&>(context) = tree;
                         context.sortLevels =
                             album.setFolder() ? album.setFolder()->PhotoPropertyList() : PropertyListPtr();
                         context.albumVersion = album.Version();
                         ImportDeliveryXmlFile(context, path, window);
                     });
}

void AlbumUI::Command_FileInportMail()
{
    // A received mail's listing; the mail store keeps it as "photo.html".
    runOutsideImport(QStringLiteral("メールデータのインポート"), QStringLiteral("メールデータ(PHOTO.HTML)"),
                     QStringLiteral("PHOTO.HTML;photo.html"),
                     [](const QString& path, const TreeImportContext& tree, frm_Progress& window) {
                         ImportMailDataFile(tree, path, window);
                     });
}
