#pragma once
// The windows of other parts of the program that the main window's commands open, each as one entry function.
// A command whose window has no entry here is shown and disabled; giving the entry a function (in
// DefaultOtherWindows, OtherWindows.cpp) enables its menu items and toolbar buttons.
#include <QString>

#include <functional>
#include <memory>

class Album;
class QAbstractItemModel;
class QWidget;
class RecMail;
class RecMailList;

// What the mail windows are handed by the main window.
struct MailWindowContext {
    Album* album = nullptr;
    QString editionCode;
    QString dataFolder;  // the per-user data folder
    QString filesFolder; // the album's files folder
    // Redraws the photo list without resizing it (after sent photos changed state).
    std::function<void()> refreshList;
    // The main window's received-mail list (the receive window makes one when there is none and hands it back).
    std::shared_ptr<RecMailList> recMailList;
    std::function<void(std::shared_ptr<RecMailList>)> keepRecMailList;
    // Told the mail whose photos are being dragged into the album (nullptr after the drag).
    std::function<void(RecMail*)> draggedMail;
    QWidget* parent = nullptr;
};

struct OtherWindows {
    // Album (works) information entry AlbumPropertyUI, modal: the attribute `activeAttr` highlighted ("" none).
    // "FilePropEdit" and the check results' jump to an album attribute.
    std::function<void(Album& album, const QString& activeAttr, QWidget* parent)> albumProperty;

    // The template item editor PropertyEdit, modal. When it ends with a template chosen or saved, it calls `apply`
    // with the template name and its two item grids (album items, photo items) before it clears them.
    using TemplateApply =
        std::function<void(const QString& templateName, QAbstractItemModel& albumGrid, QAbstractItemModel& photoGrid)>;
    std::function<void(Album& album, const TemplateApply& apply, QWidget* parent)> templateItems;
    // The same editor in new-album mode for a new general album: the template chosen, or "" for the environment's.
    // `album` is the album about to be made (its template folder set).
    std::function<QString(Album& album, QWidget* parent)> newAlbumTemplate;

    // The master editor FolderEdit (with the master browser MasterFolderTree), modeless, on the master folder.
    std::function<void(const QString& masterFolder, QWidget* parent)> masterEditor;
    // The standards order frm_ModeOrder, modal, for the program's edition.
    std::function<void(const QString& editionCode, QWidget* parent)> standardsOrder;
    // The folder-name auto-input settings PhotoFolderKey, modal; `saveSettings` saves the album settings file at
    // once (false when it could not).
    std::function<void(Album& album, const std::function<bool()>& saveSettings, QWidget* parent)> folderNameSettings;

    // The photo-list print window PhotoPrintSettingUI: the list of the folder `targetFolder` (modal), or the
    // album-information sheet printed at once (`albumSheet`).
    std::function<void(Album& album, const QString& targetFolder, bool albumSheet, QWidget* parent)> listPrint;
    // The digest window DigestPrintUI, modal.
    std::function<void(Album& album, QWidget* parent)> digestPrint;

    // Mail: the customer edition's unsent list fHalMisousin (modal), the mail settings PropertyMail (modal), the
    // mail-receive window ReceiveMail (made, set up and given back unshown; the main window places, shows and
    // closes it), the blackboard-data drop window frm_XMP (modeless).
    std::function<void(const MailWindowContext& context)> unsentMail;
    std::function<void(const MailWindowContext& context)> mailSettings;
    std::function<QWidget*(const MailWindowContext& context)> receiveMail;
    std::function<void(QWidget* parent)> xmpDrop;
};

// The windows that are there.
OtherWindows DefaultOtherWindows();
