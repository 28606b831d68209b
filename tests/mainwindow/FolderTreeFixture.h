#pragma once
// A small album in memory for the folder tree tests: folder rows in a fake store (which records the photo row writes
// and renames, and can fail or stop), a tree of folders, photos with a few attributes, and the tree pane attached
// to them.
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
#include "photolist/PhotoListManager.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QStandardItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FolderTreeTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    FolderList root{&store};
    PhotoList photos{&store};
    PhotoListManager intake; // the imports' intake service (connectAllCommands hands it to the pane)
    std::unique_ptr<SortPhotoFolderCtl> pane;

    void SetUp() override
    {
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
        return store.addFolderNode(root, name, type, no, parent, order);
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
        pane->setActionMode("0");
        pane->setGetFileCount(true);
        pane->setFolderList(&root);
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
    }

    // Every command whose work lives elsewhere connected to a stand-in that does nothing, as the tables of the
    // command states take them.
    void connectAllCommands()
    {
        FolderTreeServices s;
        s.printFolder = [](FolderList&, const QString&) {};
        s.checkFolder = [](FolderList&, const QString&) {};
        s.exportFolder = [](const QString&) {};
        s.searchPhotos = [](const QString&, PhotoList*) { return std::shared_ptr<PhotoList>(); };
        s.searchStep = [](PhotoList&, bool) { return std::pair<PhotoPtr, PropertyPtr>(); };
        s.showFolderOrder = [] {};
        pane->setServices(s);
        pane->setPhotoListManager(&intake);
        for (const char* key : {"ToolPostwick", "JpegXMP_Inport"})
            pane->setCommandHandler(QLatin1String(key), [] {});
        pane->setMasterBrowserAvailable(true);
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
