#pragma once
// The rules of the master editor "マスタ編集" (the window FolderEdit): the master being edited as a tree of folders
// in memory, its name field and list, new, rename, delete, the drops of the master browser's folders ("@@,") and of
// its own ("@2,"), and saving and deleting user masters in the masters folder. No widget here; the window mirrors
// the tree (node keys are full paths).
//
// The editor's tree has no album store: nothing it does touches the album's folders or rows.
#include "album/FolderList.h"
#include "platform/UserFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FolderEditRules {
public:
    FolderEditRules();

    // ---- Set-up
    // The masters folder (with its trailing separator).
    void setFolderPath(const QString& folder) { m_folder = folder; }
    const QString& folderPath() const { return m_folder; }
    // SetFolderList: the master list, an empty name field.
    void SetFolderList();
    // Called after a save or a delete (the browser refills its list).
    void setOnMastersChanged(std::function<void()> refresh) { m_mastersChanged = std::move(refresh); }

    // ---- State the window shows
    FolderList& container() { return *m_container; }
    // The master's top folder (nullptr when the tree is empty).
    FolderList* top() const;
    const QString& topPath() const { return m_topPath; }
    const QStringList& masterList() const { return m_list; }
    const QString& nameText() const { return m_name; }
    bool saveEnabled() const { return m_saveEnabled; }
    bool deleteEnabled() const { return m_deleteEnabled; }
    bool unsaved() const { return m_unsaved; }
    bool IsChange() const { return m_isChange; }
    // Bumped whenever the tree is built anew (the window rebuilds its nodes).
    int generation() const { return m_generation; }

    // ---- What the user does
    // Choosing a master of the list: false when the user kept the changes.
    bool LoadMaster(const QString& name);
    // Typing in the name field.
    void setNameText(const QString& text);
    // A new folder under the folder of `selectedPath` (empty: none selected, a new top). The new folder's path, or
    // "" when none was made.
    QString AddNewFolder(const QString& selectedPath);
    // Renaming the folder of `path` to `text`: the new path, or nullopt after the refusal's message. Its own name
    // again is accepted without a word and changes nothing.
    std::optional<QString> RenameFolder(const QString& path, const QString& text);
    // Removing the folder of `path` after the question: true when removed.
    bool RemoveFolder(const QString& path);
    void NewMaster();
    void SaveMaster();
    void DeleteMaster();
    // Closing by "閉じる" (true) or by the close box (false): whether the window may go.
    bool mayClose(bool byCloseButton);

    // ---- Drops
    // A folder of the master browser over `targetPath` ("" for empty space).
    bool acceptsBrowserFolder(const QString& targetPath) const;
    // Copies it with its sub-folders under the target: the copy's path, or "" (after the message when the name is
    // taken).
    QString dropBrowserFolder(const FolderList& source, const QString& targetPath);
    // Whether the editor's own folder `draggedPath` may be dropped on `targetPath`.
    bool acceptsEditorFolder(const QString& draggedPath, const QString& targetPath) const;
    // Copies (or moves) it there: the new path, or "".
    QString dropEditorFolder(const QString& draggedPath, const QString& targetPath, bool copy);
    // Whether a drag may start from the folder of `path` (not the top, not the master named in the field).
    bool mayDrag(const QString& path) const;

    // The path's first level is `ancestor`, or `ancestor` itself.
    static bool IsSameOrBelow(const QString& path, const QString& ancestor);

private:
    void newModel();
    bool isTopFolder(const FolderList& folder) const;
    QString freeName(const std::function<bool(const QString&)>& taken) const;

    std::unique_ptr<FolderList> m_container;
    QString m_folder;
    QString m_topPath;
    QString m_name;
    QStringList m_list;
    bool m_saveEnabled = false;
    bool m_deleteEnabled = false;
    bool m_unsaved = false;
    bool m_isChange = false;
    int m_generation = 0;
    std::function<void()> m_mastersChanged;
    // What this editor read of the master m_seenName (at its load or its last save): a save writes over only that.
    QString m_seenName;
    platform::UserFileSeen m_seen;
};
