// The main window's relays between the panes and the jumps to a photo and one of its attributes.
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "mainwindow/PaneRelays.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace mainwindow_PaneRelaysTest {

// Fixture: every target of the relays appends one line to `calls`, so each test compares the
// ordered list of what reached the panes. The album holds one photo, "P0000001" in folder "A\\B",
// with one attribute "写真タイトル".
class PaneRelaysTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them.
    testsupport::CleanState state;
    PhotoList photos;
    QStringList calls;
    PaneRelays relays;
    // Returned by albumHalFilename. As SubjectOnlyInTheCustomerEdition shows, with true its text
    // reaches the subject, and with false the list's subject is empty.
    std::pair<bool, QString> hal{true, "工事A請負B"};
    bool customer = false; // the session's edition is the customer edition

    void SetUp() override
    {
        auto attributes = std::make_shared<PropertyList>();
        attributes->Add()->setKey("写真タイトル");
        photos.setPhotoPropertyList(attributes);
        PhotoPtr p = photos.Add();
        p->setKey("P0000001");
        p->setFolderKey("A\\B");

        // targets() gives a reference, so these assignments wire the already built relays to the
        // fixture.
        PaneRelayTargets& t = relays.targets();
        t.listSetCurrentFolder = [this](FolderList* f) { calls << "list.CurrentFolder " + (f ? f->key() : "null"); };
        t.listSetCurrentNode = [this](const QString& k) { calls << "list.CurrentNode " + k; };
        t.listRefreshView = [this](bool b) { calls << QStringLiteral("list.RefreshView %1").arg(b); };
        t.listChangeCurrentPhoto = [this](const PhotoPtr& p) { calls << "list.changeCurrentPhoto " + p->key(); };
        t.listActivePhotoAttr = [this](const PhotoPtr& p, const QString& a) { calls << "list.ActivePhotoAttr " + p->key() + " " + a; };
        t.listSearchActivePhotoAttr = [this](const PhotoPtr& p, const PropertyPtr& a) {
            calls << "list.SearchActivePhotoAttr " + p->key() + " " + a->key();
        };
        t.listEditPhotoProperty = [this](const PhotoPtr& p, const QString& a) { calls << "list.EditPhotoProperty " + p->key() + " " + a; };
        t.listSetSubject = [this](const QString& s) { calls << "list.Subject " + s; };
        t.treeChangeCurrentFolder = [this](const QString& k) { calls << "tree.changeCurrentFolder " + k; };
        t.treeSetSubject = [this](const QString& s) { calls << "tree.Subject " + s; };
        t.statusText = [this](const QString& s) { calls << "status " + s; };
        t.setCommandEnabled = [this](const QString& k, bool e) { calls << QStringLiteral("enable %1 %2").arg(k).arg(e); };
        t.showMasterBrowser = [this] { calls << "master"; };
        // The jumps look a photo key up in this list; a key not found stops them before any pane
        // is reached.
        t.albumPhotos = [this] { return &photos; };
        t.albumHalFilename = [this] { return hal; };
        t.customerEdition = [this] { return customer; };
    }
};

TEST_F(PaneRelaysTest, EventsReachTheOtherPanes)
{
    FolderList folder;
    folder.setKey("B");
    // A tree node change sends the folder and then the node key to the list. A null folder shows
    // as "null", and an empty key gives "list.CurrentNode ".
    relays.treeChangeCurrentNode("A\\B", &folder);
    relays.treeChangeCurrentNode("", nullptr);
    // The list is refreshed with false, printed as 0 in the expected calls.
    relays.treeListPhotoFolderRefreshView();
    relays.treeShowFolderEditTree();
    relays.listChangeCurrentFolder("D");
    relays.changeStatusBar("");
    relays.changeCommandEnabled("EditDelete", false);
    EXPECT_EQ(calls, (QStringList{"list.CurrentFolder B", "list.CurrentNode A\\B", "list.CurrentFolder null",
                                  "list.CurrentNode ", "list.RefreshView 0", "master", "tree.changeCurrentFolder D",
                                  "status ", "enable EditDelete 0"}));
}

// Relays whose panes are not there reach nothing and change nothing: not the album's photos, not the settings, not
// the other relays' panes. Only the album's photos are there, so the jumps get past their look-up.
TEST_F(PaneRelaysTest, TargetsNotThereDoNothing)
{
    // The table form would send ActivePhotoProperty on to EditPhotoProperty. The settings are
    // copied right after this so the end can show the bare relays left them unchanged.
    Glob().SystemSettings[Setting::EntryForm] = "0";
    const QStringList settings(std::begin(Glob().SystemSettings), std::end(Glob().SystemSettings));
    PaneRelayTargets only;
    only.albumPhotos = [this] { return &photos; };
    only.customerEdition = [] { return true; };
    // Only the album look-up and the edition are set. Every other target is an empty
    // std::function, and the relays must skip it rather than call it.
    PaneRelays bare(only);
    FolderList folder;
    folder.setKey("B");
    bare.treeChangeCurrentNode("A\\B", &folder);
    // The edition is the customer one here, so the subject relays get past that check and still
    // reach nothing.
    bare.treeSetSubject();
    bare.treeListPhotoFolderRefreshView();
    bare.treeShowFolderEditTree();
    bare.listChangeCurrentFolder("A");
    bare.listSetSubject();
    bare.changeStatusBar("x");
    bare.changeCommandEnabled("EditDelete", true);
    bare.ActivePhotoProperty("P0000001", "写真タイトル");
    bare.SearchActivePhotoProperty(photos.Item("P0000001"),
                                   photos.Item("P0000001")->propertyList()->Item("写真タイトル"));

    // Nothing is recorded, because only the fixture's relays were wired to `calls`.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(photos.count(), 1);
    const PhotoPtr p = photos.Item("P0000001");
    EXPECT_EQ(p->FolderKey(), "A\\B");
    EXPECT_FALSE(p->IsSelected());
    EXPECT_EQ(folder.key(), "B");
    EXPECT_EQ(QStringList(std::begin(Glob().SystemSettings), std::end(Glob().SystemSettings)), settings);
}

TEST_F(PaneRelaysTest, SubjectOnlyInTheCustomerEdition)
{
    // Outside the customer edition neither subject relay calls its pane, whatever the file name
    // pair holds.
    customer = false;
    relays.treeSetSubject();
    relays.listSetSubject();
    EXPECT_TRUE(calls.isEmpty());
    customer = true;
    relays.treeSetSubject();
    // With false first, the list is still told its subject, but as an empty text.
    hal = {false, "工事A"};
    relays.listSetSubject();
    EXPECT_EQ(calls, (QStringList{"tree.Subject 工事A請負B", "list.Subject "}));
}

TEST_F(PaneRelaysTest, ActivePhotoPropertySelectsFolderPhotoAndAttribute)
{
    // With form "1" the jump gives exactly three calls: the folder in the tree, the photo in the
    // list, then the attribute.
    Glob().SystemSettings[Setting::EntryForm] = "1";
    relays.ActivePhotoProperty("P0000001", "写真タイトル");
    EXPECT_EQ(calls, (QStringList{"tree.changeCurrentFolder A\\B", "list.changeCurrentPhoto P0000001",
                                  "list.ActivePhotoAttr P0000001 写真タイトル"}));
    // With the table form the photo information window opens at the attribute too.
    calls.clear();
    Glob().SystemSettings[Setting::EntryForm] = "0";
    relays.ActivePhotoProperty("P0000001", "写真タイトル");
    // With form "0" the same three calls come first, followed by this one.
    EXPECT_EQ(calls.last(), "list.EditPhotoProperty P0000001 写真タイトル");
    // A key that is not in the album changes nothing, not even the folder.
    calls.clear();
    // The key is not in the album, so the look-up fails before the tree is told anything.
    relays.ActivePhotoProperty("P0000099", "写真タイトル");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PaneRelaysTest, SearchActivePhotoProperty)
{
    const PhotoPtr p = photos.Item("P0000001");
    relays.SearchActivePhotoProperty(p, p->propertyList()->Item("写真タイトル"));
    EXPECT_EQ(calls, (QStringList{"tree.changeCurrentFolder A\\B", "list.changeCurrentPhoto P0000001",
                                  "list.SearchActivePhotoAttr P0000001 写真タイトル"}));
    calls.clear();
    // A null photo and a null attribute are refused before any pane is reached.
    relays.SearchActivePhotoProperty(nullptr, nullptr);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace mainwindow_PaneRelaysTest
using namespace mainwindow_PaneRelaysTest;
