#pragma once
// The master browser "既存マスタ表示画面" and the CSV folder tree "フォルダ読み込み": small modeless windows whose folder
// trees are drag sources of copies ("@@," and "@4," entries) for the album's tree and the master editor. Neither
// accepts drops or changes a file; their close boxes only hide them.
#include "album/FolderList.h"

#include <QWidget>

#include <memory>

class FolderNodeTree;
class QListWidget;

class MasterFolderTree : public QWidget {
    Q_OBJECT
public:
    explicit MasterFolderTree(QWidget* parent = nullptr);
    // The browser of the window `owner`, made on first use as its child on the masters folder `folder` (with its
    // list filled).
    static MasterFolderTree* Of(QWidget* owner, const QString& folder);

    // The masters folder (with its trailing separator).
    void setFolderPath(const QString& folder) { m_folder = folder; }
    // ReSetMasterList: the master names; the master shown before stays shown (read again) while it is listed, else
    // the first one is shown.
    void ReSetMasterList();
    // Shows the master of that name (the list's click).
    void showMaster(const QString& name);
    // The browser's folder of a full path, or nullptr.
    FolderList* getFolderList(const QString& path) const;
    QListWidget* MasterList() const { return m_list; }
    FolderNodeTree* tree() const { return m_tree; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_folder;
    std::unique_ptr<FolderList> m_container;
    QListWidget* m_list = nullptr;
    FolderNodeTree* m_tree = nullptr;
};

class CSVFolderTree : public QWidget {
    Q_OBJECT
public:
    explicit CSVFolderTree(QWidget* parent = nullptr);
    // The CSV folder tree of the window `owner`, made on first use as its child.
    static CSVFolderTree* Of(QWidget* owner);

    // The converted file shown (ImportCsvFile removes it once it is read).
    QString CSVFolderPath;
    // Loads CSVFolderPath and shows its tree (empty when it does not load).
    void ReadCSV();
    FolderList* getFolderList(const QString& path) const;
    FolderNodeTree* tree() const { return m_tree; }
    // "フォルダの読み込み": asks for a CSV folder list, converts it into "csvfolder.xml" of a private temporary
    // folder, shows it in place of what the tree showed and removes the folder again. False when nothing was chosen
    // or the file is not a folder list (after its message); the tree then keeps what it showed.
    bool ImportCsvFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<FolderList> m_container;
    FolderNodeTree* m_tree = nullptr;
};
