#pragma once
// An album in memory with its files on disk for the drag-and-drop and paste tests of the folder tree: folder and
// photo rows in the fake store (which records the row writes and can fail), the tree
//
//   工事管理情報 (INDEX_C, 0)   未整理箱 (Temp, 1)   A (2) > B (3)   AB (4)
//
// photos whose JPEG files lie in a temporary files folder with their drawings, a CSV folder tree to drop from, the
// photo intake and the tree pane attached to all of it.
#include "../album/FakeAlbumStore.h"
#include "../photolist/ImageFixtures.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/DragEntries.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeView.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "ui/frm_Progress.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QStandardItem>

#include <gtest/gtest.h>

#include <memory>

// A progress window that only counts how often it was shown (for the imports that open one).
class CountingSink : public ProgressSink {
public:
    ProgressState& begin() override
    {
        ++begun;
        return state;
    }
    void end() override { ++ended; }
    ProgressState state;
    int begun = 0;
    int ended = 0;
};

class TreeDropTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    FolderList root{&store};
    PhotoList photos{&store};
    PhotoListManager intake;
    FolderList csvTree; // the CSV folder tree's folders (no rows of their own)
    std::unique_ptr<SortPhotoFolderCtl> pane;
    QString files;   // the album's files folder, ending with "/"
    QString outside; // where files dropped from the file manager lie, ending with "/"

    void SetUp() override
    {
        files = state.dir() + QStringLiteral("/Album/");
        outside = state.dir() + QStringLiteral("/camera/");
        for (const char* sub : {"Photo", "Stamp", "Draft"})
            ASSERT_TRUE(QDir().mkpath(files + QLatin1String(sub)));
        ASSERT_TRUE(QDir().mkpath(outside));

        folder("工事管理情報", FolderType::IndexC, 0, nullptr, 0);
        folder("未整理箱", FolderType::Temp, 1, nullptr, 1);
        FolderList* a = folder("A", FolderType::User, 2, nullptr, 2);
        folder("B", FolderType::User, 3, a, 1);
        folder("AB", FolderType::User, 4, nullptr, 3);

        FolderListPtr business = csvTree.Add();
        business->setKey("事業");
        business->setFolderType(FolderType::Master);
        FolderListPtr works = csvTree.Add(business.get());
        works->setKey("工事");
        works->setFolderType(FolderType::Master);

        auto attributes = std::make_shared<PropertyList>();
        for (const char* k :
             {"写真ファイル名", "写真タイトル", "工種", "検査結果", "記録形式001", "参考図ファイル名001",
              "参考図ファイル日本語名001", "参考図タイトル001", "参考図-MIME001", "付加情報予備001"})
            attributes->Add()->setKey(QString::fromUtf8(k));
        photos.setPhotoPropertyList(attributes);
        photos.setPhotoFolder(files + QStringLiteral("Photo/"));
        photos.setStampFolder(files + QStringLiteral("Stamp/"));
        photos.setDraftFolder(files + QStringLiteral("Draft/"));
        intake.setPhotoList(&photos);

        pane = std::make_unique<SortPhotoFolderCtl>();
        pane->setActionMode("0");
        pane->setFolderList(&root);
        pane->setPhotoList(&photos);
        pane->setPhotoListManager(&intake);
        pane->setDropSourceTrees(nullptr, [this](const QString& path) { return csvTree.SearchFolder(path).get(); });
        pane->setPaneEnabled(true);
    }

    void TearDown() override
    {
        pane.reset();
        intake.setPhotoList(nullptr);
    }

    // A folder node with its FOLDERT row.
    FolderList* folder(const QString& name, const QString& type, qint32 no, FolderList* parent, qint32 order)
    {
        return store.addFolderNode(root, name, type, no, parent, order);
    }

    // A photo of the album in a folder: its file in the photo folder, its row at the end of the folder.
    PhotoPtr photo(int number, const QString& folderKey, const QString& extension = QStringLiteral("JPG"))
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + QLatin1Char('.') + extension);
        p->propertyList()->Item("写真タイトル")->setValue(QStringLiteral("写真%1").arg(number));
        p->propertyList()->Item("工種")->setValue(QStringLiteral("工種%1").arg(number));
        const QByteArray format = extension.toUpper() == QLatin1String("PNG") ? "PNG" : "JPEG";
        fixtures::writeImage(p->PhotoFullPath(), fixtures::twoColourImage(64, 48), format.constData());
        const qint32 folderNo = root.SearchFolder(folderKey)->FolNumber();
        store.placePhoto(p->PhotoFileName(), number, folderNo, lastListNo(folderNo) + 1);
        p->setFolderKey(folderKey);
        return p;
    }

    // A drawing of a photo: its file "D" + seven digits + "." + `extension` in the drawing folder, its row, and -
    // for the photo's first drawing - the photo's "001" drawing items.
    void drawing(const PhotoPtr& p, int number, const QString& extension)
    {
        const QString key = QStringLiteral("D%1").arg(number, 7, 10, QLatin1Char('0'));
        const QString name = key + QLatin1Char('.') + extension;
        testsupport::writeFile(files + QStringLiteral("Draft/") + name, QByteArray("drawing ") + name.toUtf8());
        DraftPtr d = photos.draftList()->Add();
        d->setKey(key);
        d->setDraftFileName(name);
        const qint32 photoNo = p->key().mid(1).toInt();
        DraftRow row;
        row.DraftNo = number;
        row.PhotoNo = photoNo;
        row.DraftFileName = name;
        row.DCol = QStringList{QStringLiteral("図面"), name, QStringLiteral("平面図.") + extension,
                               QStringLiteral("平面図%1").arg(number), QString()};
        const bool first = drawingRows(photoNo).isEmpty();
        store.rows.draftRows << row;
        store.rows.drafts << qMakePair(photoNo, name);
        if (first) {
            const QStringList stems = {"記録形式001", "参考図ファイル名001", "参考図ファイル日本語名001",
                                       "参考図タイトル001", "付加情報予備001"};
            for (int c = 0; c < stems.size(); ++c)
                p->propertyList()->Item(stems.at(c))->setValue(row.DCol.at(c));
        }
    }

    QList<DraftRow> drawingRows(qint32 photoNo) const
    {
        QList<DraftRow> rows;
        for (const DraftRow& r : store.rows.draftRows) {
            if (r.PhotoNo == photoNo)
                rows << r;
        }
        return rows;
    }

    qint32 lastListNo(qint32 folderNo) const
    {
        qint32 m = 0;
        for (const auto& p : store.rows.placement) {
            if (p.first == folderNo)
                m = qMax(m, p.second);
        }
        return m;
    }

    QStandardItem* node(const QString& key) const { return key.isEmpty() ? nullptr : pane->model()->node(key); }
    void click(const QString& key) { pane->changeCurrentFolder(key); }
    QString value(const PhotoPtr& p, const QString& key) const
    {
        const PropertyPtr item = p ? p->propertyList()->Item(key) : nullptr;
        return item ? item->text() : QStringLiteral("<none>");
    }

    // The keys of the photos in a folder, in the album's order.
    QStringList keysIn(const QString& folderKey) const
    {
        QStringList keys;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == folderKey)
                keys << p->key();
        }
        return keys;
    }

    // Entries as the sources put them (texts); a text without "@" is a file path.
    static QList<DragEntry> entries(const QStringList& texts)
    {
        QList<DragEntry> list;
        for (const QString& t : texts)
            list << DragEntry::parse(t).value_or(DragEntry::file(t));
        return list;
    }

    DropEffect drop(const QStringList& texts, const QString& targetKey)
    {
        return pane->DropEntries(entries(texts), node(targetKey));
    }

    // Asks the progress window open now to stop (as its button does).
    static void pressStop()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<frm_Progress*>(w))
                p->state().requestStop();
        }
    }

    QStringList filesIn(const QString& sub) const { return QDir(files + sub).entryList(QDir::Files, QDir::Name); }
};
