#pragma once
// A small album in memory for the folder tree tests: folder rows in a fake store, a tree of folders, photos with a
// few attributes, a row writer that records (and can fail or stop), and the tree pane attached to them.
//
//   工事管理情報 (INDEX_C, 0)   未整理箱 (Temp, 1)   A (2) > B (3) > C (4)   D (5)
#include "../album/FakeAlbumStore.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QStandardItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Records the photo and folder row writes of the folder commands.
class RecordingRows : public TreeRowWriter {
public:
    QStringList log;
    int failAt = 0;                     // the n-th photo write (1-based) fails; 0 never
    bool failRename = false;            // the folder row rename throws
    std::function<void(int)> onPhotoWrite; // called before the n-th photo write

    bool MovePhotoRowToUnsorted(const Photo& photo) override
    {
        if (!photoWrite())
            return false;
        log << "unsorted " + photo.key();
        return true;
    }
    bool UpdatePhotoFolderRow(const Photo& photo, qint32 folderNo) override
    {
        if (!photoWrite())
            return false;
        log << QStringLiteral("folder %1 %2 %3").arg(photo.key()).arg(folderNo).arg(photo.FolderKey());
        return true;
    }
    void RenameFolderRow(const FolderList& folder, const QString& oldName, const QString& newName) override
    {
        if (failRename)
            throw AppError(3022, "duplicate row");
        log << QStringLiteral("rename %1 %2 %3").arg(folder.FolNumber()).arg(oldName, newName);
    }

private:
    bool photoWrite()
    {
        ++m_writes;
        if (onPhotoWrite)
            onPhotoWrite(m_writes);
        return m_writes != failAt;
    }
    int m_writes = 0;
};

class FolderTreeTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    FolderList root{&store};
    PhotoList photos;
    RecordingRows rows;
    std::unique_ptr<SortPhotoFolderCtl> pane;

    void SetUp() override
    {
        Glob().EditionCode = "0";
        folder("工事管理情報", FolderType::IndexC, 0, nullptr, 0);
        folder("未整理箱", FolderType::Temp, 1, nullptr, 1);
        FolderList* a = folder("A", FolderType::User, 2, nullptr, 2);
        FolderList* b = folder("B", FolderType::User, 3, a, 1);
        folder("C", FolderType::User, 4, b, 1);
        folder("D", FolderType::User, 5, nullptr, 3);

        auto attributes = std::make_shared<PropertyList>();
        for (const char* k : {"写真ファイル名", "工種", "種別", "作業内容", "中間検査"})
            attributes->Add()->setKey(QString::fromUtf8(k));
        photos.setPhotoPropertyList(attributes);
    }

    void TearDown() override { pane.reset(); }

    // A folder node with its FOLDERT row.
    FolderList* folder(const QString& name, const QString& type, qint32 no, FolderList* parent, qint32 order)
    {
        FolderListPtr node = root.Add(parent);
        node->setKey(name);
        node->setFolderType(type);
        node->setFolNumber(no);
        store.addFolder(no, name, type, parent ? parent->FolNumber() : -1, order);
        return node.get();
    }

    // A photo placed in a folder (raising AppendPhoto like an intake does).
    PhotoPtr photo(int number, const QString& folderKey)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->setFolderKey(folderKey);
        return p;
    }

    // The pane attached to the album, enabled, counting.
    void attach()
    {
        pane = std::make_unique<SortPhotoFolderCtl>();
        pane->setRowWriter(&rows);
        pane->setGetFileCount(true);
        pane->setFolderList(&root);
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
    }

    QStandardItem* node(const QString& key) const { return pane->model()->node(key); }
    int count(const QString& key) const { return FolderTreeModel::count(node(key)); }
    // Selects a node and handles it as a click.
    void click(const QString& key) { pane->changeCurrentFolder(key); }
    QStringList keysOfPhotos() const
    {
        QStringList keys;
        for (const PhotoPtr& p : photos)
            keys << p->key() + "@" + p->FolderKey();
        return keys;
    }
};
