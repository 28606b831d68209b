#include "mainwindow/OtherWindows.h"

#include "album/Album.h"
#include "album/AlbumSession.h"
#include "album/EnvironmentList.h"
#include "album/PhotoList.h"
#include "attributes/AlbumPropertyUI.h"
#include "attributes/FolderEdit.h"
#include "attributes/MasterFolderTree.h"
#include "attributes/PhotoFolderKey.h"
#include "attributes/PropertyEdit.h"
#include "common/AppState.h"
#include "exchange/MailSettings.h"
#include "exchange/PropertyMail.h"
#include "exchange/ReceiveMail.h"
#include "exchange/fHalMisousin.h"
#include "exchange/mdl_Eq.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/AlbumUI.h"
#include "platform/Paths.h"
#include "printing/ListPrints.h"
#include "startmenu/frm_ModeOrder.h"

#include <QApplication>

namespace {

// The file of the open album: the main window's session, found from the window asking or among the windows.
QString openAlbumFile(QWidget* parent)
{
    for (QWidget* w = parent; w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<AlbumUI*>(w))
            return main->session().albumFilePath();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<AlbumUI*>(w))
            return main->session().albumFilePath();
    }
    return QString();
}

} // namespace

// The one place where the windows of other parts of the program are given to the main window. An entry left empty
// keeps its commands disabled.
OtherWindows DefaultOtherWindows()
{
    OtherWindows windows;
    // Album information entry; its estimation buttons are offered when a provider of the estimation programs is
    // installed.
    windows.albumProperty = [](Album& album, const QString& activeAttr, QWidget* parent) {
        EstimateLink link;
        if (IsEstimationLinkInstalled(0) || IsEstimationLinkInstalled(1))
            link = [](int program, const QString& xmlType) -> std::optional<XmlNode> {
                XmlNode root;
                const bool ok = program == 0 ? GetLinkXmlData(xmlType, root) : GetLinkXmlData2(xmlType, root);
                return ok ? std::optional<XmlNode>(root) : std::nullopt;
            };
        ShowAlbumProperty(parent, album, openAlbumFile(parent), EnvironmentValue(EnvironmentName::Edition),
                          activeAttr, link);
    };
    // The template item editor; the main window applies its grids.
    windows.newAlbumTemplate = [](Album& album, QWidget* parent) { return ChooseNewAlbumTemplate(parent, &album); };
    windows.templateItems = [](Album& album, const OtherWindows::TemplateApply& apply, QWidget* parent) {
        ShowPropertyEdit(parent, &album, apply);
    };
    // The master editor beside the master browser of the window. The browser lists the masters anew as the editor
    // opens; chosen again, both stay as the user left them (the editor's saves list them anew).
    windows.masterEditor = [](const QString& masterFolder, QWidget* parent) {
        MasterFolderTree* browser = MasterFolderTree::Of(parent, masterFolder);
        if (!OpenFolderEdit(parent))
            browser->ReSetMasterList();
        ShowFolderEdit(parent, browser, masterFolder);
    };
    windows.standardsOrder = [](const QString& editionCode, QWidget* parent) {
        frm_ModeOrder order(Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"),
                            platform::programFolder() + QStringLiteral("/Env"), editionCode, parent);
        order.exec();
    };
    windows.folderNameSettings = [](Album& album, const std::function<bool()>& saveSettings, QWidget* parent) {
        PhotoFolderKey window(album.setFolder(), album.photoList()->PhotoPropertyList(),
                              [&album, &saveSettings](const std::shared_ptr<SetFolder>& settings) {
                                  album.setSetFolder(settings);
                                  return saveSettings();
                              },
                              parent);
        window.exec();
    };
    windows.listPrint = [](Album& album, const QString& targetFolder, bool albumSheet, QWidget* parent) {
        if (albumSheet)
            PrintAlbumInformation(album, parent);
        else
            ShowPhotoListPrint(album, targetFolder, parent);
    };
    windows.digestPrint = [](Album& album, QWidget* parent) { ShowDigestPrint(album, parent); };
    // windows.xmpDrop: frm_XMP.
    const auto customer = [](const MailWindowContext& c) { return c.editionCode.startsWith(QLatin1Char('1')); };
    windows.mailSettings = [customer](const MailWindowContext& c) {
        PropertyMail window(MailSettings(c.dataFolder, c.filesFolder, customer(c)), customer(c), c.parent);
        window.exec();
    };
    windows.unsentMail = [](const MailWindowContext& c) {
        UnsentMail::SendContext send;
        send.photos = c.album ? c.album->photoList().get() : nullptr;
        send.subject = c.album ? c.album->HalFilename() : QString();
        send.editionCode = c.editionCode;
        send.filesFolder = c.filesFolder;
        send.store = c.album ? c.album->store() : nullptr;
        send.refreshList = c.refreshList;
        send.parent = c.parent;
        fHalMisousin window(send, c.parent);
        window.exec();
    };
    windows.receiveMail = [](const MailWindowContext& c) -> QWidget* {
        auto* window = new ReceiveMail(c.dataFolder, c.filesFolder, c.parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAlbum(c.album);
        window->setRecMailList(c.recMailList);
        window->setListSink(c.keepRecMailList);
        window->setDraggedMail(c.draggedMail);
        window->ResetReceiveMail();
        return window;
    };
    return windows;
}
