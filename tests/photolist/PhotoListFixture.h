#pragma once
// An album's photos in memory for the photo list tests: a photo attribute template (the title, the file name, a
// few visible items, a hidden one and a drawing item), photos with their photo and thumbnail folders in a temporary
// folder, a store that records the row writes and fails on request, and the folder "工事\A" with two sub-folders.
#include "../album/FakeAlbumStore.h"

#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListRows.h"
#include "platform/Paths.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace fixtures {

// One item of the template: key, caption, shown in the grid, data type.
struct Item {
    const char* key;
    const char* caption;
    bool visible;
    const char* dataType;
};

inline const QList<Item>& templateItems()
{
    static const QList<Item> items = {
        {"写真ファイル名", "写真ファイル名", true, "1"},
        {"印刷対象", "印刷対象", true, "1"},
        {"写真タイトル", "写真タイトル", true, "3"},
        {"工種", "工種名", true, "3;全角"},
        {"施工管理値", "施工管理値", false, "3"},
        {"撮影年月日", "撮影年月日", true, "1;YYYY-MM-DD"},
        {"参考図ファイル名001", "参考図ファイル名", false, "1"},
    };
    return items;
}

inline PropertyListPtr photoTemplate()
{
    auto list = std::make_shared<PropertyList>();
    for (const Item& i : templateItems()) {
        PropertyPtr p = list->Add();
        p->setKey(QString::fromUtf8(i.key));
        p->setCaption(QString::fromUtf8(i.caption));
        p->setVisible(i.visible);
        p->setDataType(QString::fromUtf8(i.dataType));
    }
    list->Item("工種")->setDescription("工種の説明");
    list->Item("工種")->setLength(64);
    list->Item("工種")->setSample("舗装工");
    return list;
}

// One item of an editing template: its input kind, data type, length and flags.
struct EditItem {
    const char* key;
    const char* caption;
    const char* kind;
    const char* dataType;
    int length;
    bool locked = false;
    bool essential = false;
    const char* selectItems = "";
};

// A template of visible items as given.
inline PropertyListPtr editTemplate(const QList<EditItem>& items)
{
    auto list = std::make_shared<PropertyList>();
    for (const EditItem& i : items) {
        PropertyPtr p = list->Add();
        p->setKey(QString::fromUtf8(i.key));
        p->setCaption(QString::fromUtf8(i.caption));
        p->setPropertyType(QString::fromUtf8(i.kind));
        p->setDataType(QString::fromUtf8(i.dataType));
        p->setLength(qint16(i.length));
        p->setLocked(i.locked);
        p->setEssential(i.essential);
        p->setSelectItems(QString::fromUtf8(i.selectItems));
        p->setVisible(true);
    }
    return list;
}

// The folder shown and its two sub-folders.
inline const QString kFolder = QStringLiteral("工事\\A");

inline PhotoListNode folderNode()
{
    PhotoListNode node;
    node.FullPath = kFolder;
    node.Key = kFolder;
    node.Text = QStringLiteral("A");
    node.Children = {{kFolder + "\\X", "X"}, {kFolder + "\\Y", "Y"}};
    return node;
}

class PhotoListFixture : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    PhotoList photos{&store};
    QString photoFolder;
    QString stampFolder;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        Glob().DataFolder = state.dir();
        photoFolder = state.dir() + "/files/Photo/";
        stampFolder = state.dir() + "/files/Stamp/";
        QDir().mkpath(photoFolder);
        QDir().mkpath(stampFolder);
        photos.setPhotoPropertyList(photoTemplate());
        photos.setPhotoFolder(photoFolder);
        photos.setStampFolder(stampFolder);
    }

    // A photo of the list in `folder` (placed as the loaders place it, without events) with its title.
    PhotoPtr addPhoto(int number, const QString& folder, const QString& title = QString())
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->setStampFileName(p->key() + ".BMP");
        p->propertyList()->Item("写真タイトル")->setValue(title.isNull() ? "写真" + QString::number(number) : title);
        p->propertyList()->Item("工種")->setValue("工種" + QString::number(number));
        p->setIsRemake(true);
        p->setFolderKey(folder);
        p->setIsRemake(false);
        return p;
    }

    // Three photos in the folder shown, one elsewhere between them.
    void addFolderPhotos()
    {
        addPhoto(1, kFolder);
        addPhoto(2, "工事\\B");
        addPhoto(3, kFolder);
        addPhoto(4, kFolder);
    }
};

} // namespace fixtures
