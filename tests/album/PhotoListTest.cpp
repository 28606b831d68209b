#include "FakeAlbumStore.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumImport.h"
#include "album/ModelErrors.h"
#include "album/PhotoList.h"
#include "album/PhotoRemovalBatch.h"
#include "common/AppState.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace album_PhotoListTest {

// Records the four events of a list in the order raised.
class EventLog {
public:
    explicit EventLog(PhotoList& list)
    {
        QObject::connect(&list, &PhotoList::Update, [this] { events << "Update"; });
        QObject::connect(&list, &PhotoList::FolderKeyChanged,
                         [this](const QString& k) { events << "FolderKeyChanged(" + k + ")"; });
        QObject::connect(&list, &PhotoList::RemovePhoto,
                         [this](const QString& p, const QString& k) { events << "RemovePhoto(" + p + "," + k + ")"; });
        QObject::connect(&list, &PhotoList::AppendPhoto,
                         [this](const QString& p, const QString& k) { events << "AppendPhoto(" + p + "," + k + ")"; });
    }
    QStringList events;
};

PropertyListPtr photoAttributes()
{
    auto list = std::make_shared<PropertyList>();
    for (const char* k : {"写真ファイル名", "印刷対象", "写真タイトル"}) {
        list->Add()->setKey(QString::fromUtf8(k));
    }
    return list;
}

class PhotoListTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    FakeAlbumStore store;
    PhotoList list{&store};

    void SetUp() override { list.setPhotoPropertyList(photoAttributes()); }

    PhotoPtr addPhoto(const QString& key, const QString& folder)
    {
        PhotoPtr p = list.Add();
        p->setKey(key);
        p->setIsRemake(true);
        p->setFolderKey(folder);
        p->setIsRemake(false);
        return p;
    }
};

TEST_F(PhotoListTest, MoveFromUnsortedBoxRaisesEventsInOrder)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    EventLog log(list);
    p->setFolderKey("A\\B");
    EXPECT_EQ(log.events, QStringList({"Update", "FolderKeyChanged(未整理箱)", "FolderKeyChanged(A\\B)",
                                       "RemovePhoto(P0000001,未整理箱)", "AppendPhoto(P0000001,A\\B)"}));
}

TEST_F(PhotoListTest, EnableEventOffDropsOnlyFolderKeyChanged)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    list.setEnableEvent(false);
    EventLog log(list);
    p->setFolderKey("A\\B");
    EXPECT_EQ(log.events,
              QStringList({"Update", "RemovePhoto(P0000001,未整理箱)", "AppendPhoto(P0000001,A\\B)"}));
}

TEST_F(PhotoListTest, RebuiltPhotoRaisesOnlyUpdate)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    EventLog log(list);
    p->setIsRemake(true);
    p->setFolderKey("A\\B");
    EXPECT_EQ(log.events, QStringList({"Update"}));
    EXPECT_EQ(p->FolderKey(), "A\\B");
}

TEST_F(PhotoListTest, FirstPlacementRaisesNoRemovePhoto)
{
    PhotoPtr p = list.Add();
    p->setKey("P0000001");
    EventLog log(list);
    p->setFolderKey(kUnsortedBoxKey);
    EXPECT_EQ(log.events, QStringList({"Update", "FolderKeyChanged()", "FolderKeyChanged(未整理箱)",
                                       "AppendPhoto(P0000001,未整理箱)"}));
}

// While a renamed folder re-keys its photos they stay in the panes: no RemovePhoto (the pane's current folder
// follows the rename itself).
TEST_F(PhotoListTest, FolderRenameKeepsPhotosInPlace)
{
    PhotoPtr p = addPhoto("P0000001", "A");
    list.setFolderRenameActive(true);
    EventLog log(list);
    p->setFolderKey("A2");
    EXPECT_EQ(log.events, QStringList({"Update", "FolderKeyChanged(A)", "FolderKeyChanged(A2)",
                                       "AppendPhoto(P0000001,A2)"}));
    list.setFolderRenameActive(false);
    log.events.clear();
    p->setFolderKey("A3");
    EXPECT_TRUE(log.events.contains("RemovePhoto(P0000001,A2)"));
}

TEST_F(PhotoListTest, AttributeChangeOfAPhotoRaisesListUpdate)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    QSignalSpy spy(&list, &PhotoList::Update);
    p->propertyList()->Item("写真タイトル")->setValue("t");
    p->setPhotoFileName("P0000001.JPG");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(p->PhotoFileName(), "P0000001.JPG");

    // A photo only referenced by a plain collection raises nothing there.
    PhotoList selection;
    selection.Add(p);
    QSignalSpy selectionSpy(&selection, &PhotoList::Update);
    p->propertyList()->Item("写真タイトル")->setValue("u");
    EXPECT_EQ(selectionSpy.count(), 0);
    EXPECT_EQ(p->Parent(), &list);
}

TEST_F(PhotoListTest, KeysContinueAfterTheGreatestAndAreNeverReused)
{
    EXPECT_EQ(PhotoList().GetNewKey(), "P0000001");
    addPhoto("P0000003", kUnsortedBoxKey);
    addPhoto("P0000010", kUnsortedBoxKey);
    EXPECT_EQ(list.GetNewKey(), "P0000011");
    const QString key = list.GetNewKey();
    EXPECT_EQ(key, "P0000012"); // nothing added in between
    PhotoPtr p = addPhoto(key, kUnsortedBoxKey);
    p->setPhotoFileName(key + ".JPG");
    ASSERT_TRUE(list.Remove(p));
    EXPECT_EQ(list.GetNewKey(), "P0000013");
    // A key that an import placed in the list meanwhile is not handed out again.
    addPhoto("P0000014", kUnsortedBoxKey);
    EXPECT_EQ(list.GetNewKey(), "P0000015");
    // Nor a key that a photo of the list took meanwhile; a photo taken out of the list blocks none.
    const PhotoPtr first = list.Item("P0000003");
    first->setKey("P0000016");
    EXPECT_EQ(list.GetNewKey(), "P0000017");
    ASSERT_TRUE(list.TakeOut(first));
    first->setKey("P0000018");
    EXPECT_EQ(list.GetNewKey(), "P0000018");
    // Added again, its keys are the list's again.
    list.Add(first);
    first->setKey("P0000019");
    EXPECT_EQ(list.GetNewKey(), "P0000020");

    DraftList drafts;
    drafts.Add()->setKey("D0000042");
    EXPECT_EQ(drafts.GetNewKey(), "D0000043");
    // The drawings' keys are kept beside the list as the photos' are: a held drawing that takes the next key, one
    // added with it and one removed are all seen.
    const DraftPtr held = drafts.Add();
    held->setKey("D0000044");
    EXPECT_EQ(drafts.GetNewKey(), "D0000045");
    const DraftPtr added = std::make_shared<Draft>();
    added->setKey("D0000046");
    drafts.Add(added);
    EXPECT_EQ(drafts.GetNewKey(), "D0000047");
    drafts.Remove("D0000044");
    held->setKey("D0000048");
    EXPECT_EQ(drafts.GetNewKey(), "D0000048");
}

// A photo or drawing hears of no list that held it once that list is gone (a selection of photos, a list of
// drawings made for a while): its next key is told only to the lists that hold it now.
TEST_F(PhotoListTest, AnItemOutlivingAListThatHeldItTellsOnlyTheListsThatHoldItNow)
{
    const PhotoPtr photo = addPhoto("P0000001", kUnsortedBoxKey);
    const DraftPtr drawing = list.draftList()->Add();
    drawing->setKey("D0000001");
    {
        PhotoList selection;
        selection.Add(photo);
        selection.Add(photo); // held twice
        DraftList drawings;
        drawings.Add(drawing);
        photo->setKey("P0000002");
        drawing->setKey("D0000002");
        EXPECT_EQ(selection.GetNewKey(), "P0000003");
        EXPECT_EQ(drawings.GetNewKey(), "D0000003");
        ASSERT_TRUE(selection.TakeOut(photo));
        photo->setKey("P0000004");
        EXPECT_EQ(selection.GetNewKey(), "P0000005");
    }
    photo->setKey("P0000007");
    drawing->setKey("D0000007");
    EXPECT_EQ(list.GetNewKey(), "P0000008");
    EXPECT_EQ(list.draftList()->GetNewKey(), "D0000008");
    EXPECT_EQ(list.Item("P0000007"), photo);
}

// Whatever happened to the photos before, the next key is held by no photo of the list and rises: photos added,
// removed, taken out, taken by a removal batch that is dropped (and so put back); their keys changed while this list
// holds them, while only another list holds them and while none does; keys far above the others, of another shape,
// empty, held twice. The drawings the same way.
TEST_F(PhotoListTest, ANewKeyIsHeldByNoItemWhateverCameBefore)
{
    // Mostly the keys the list hands out next, so that they are met while they are held; with `odd`, keys of other
    // shapes too, which sort above every key handed out ("X…", "P15", "P9999999") or below ("").
    const auto randomKey = [](std::mt19937& random, int next, bool odd) {
        switch (odd ? random() % 12 : 4 + random() % 8) {
        case 0: return QStringLiteral("P9999999");
        case 1: return QString();
        case 2: return QStringLiteral("X%1").arg(next, 7, 10, QLatin1Char('0'));
        case 3: return QStringLiteral("P%1").arg(next);
        case 4: return QStringLiteral("P%1").arg(random() % 90, 7, 10, QLatin1Char('0'));
        default: return QStringLiteral("P%1").arg(next + int(random() % 4), 7, 10, QLatin1Char('0'));
        }
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const bool odd = seed > 2;
        std::mt19937 random(seed);
        PhotoList photos(&store);
        photos.setPhotoPropertyList(photoAttributes());
        PhotoList other; // a selection of some of the same photos
        QList<PhotoPtr> pool;
        int next = 1;
        for (int i = 0; i < 12; ++i) {
            pool << photos.Add();
            pool.last()->setKey(randomKey(random, next, odd));
        }
        QString last;
        for (int step = 0; step < 2000; ++step) {
            const PhotoPtr p = pool.at(qsizetype(random() % pool.size()));
            const bool held = photos.GetIndex(p.get()) > 0;
            switch (random() % 16) {
            case 0: p->setKey(randomKey(random, next, odd)); break;
            case 1:
            case 2:
                if (!held)
                    p->setKey(randomKey(random, next, odd));
                break;
            case 3:
            case 4: photos.Add(p); break;
            case 5: photos.TakeOut(p); break;
            case 6: photos.HalRemove(p); break;
            case 7: {
                PhotoRemovalBatch dropped(photos);
                dropped.Add(p);
                break;
            }
            case 8: (random() % 2 ? other.Add(p) : (other.TakeOut(p), p)); break;
            default: {
                QString key;
                try {
                    key = photos.GetNewKey();
                } catch (const AppError& e) {
                    // Past the largest key's digits (a key far above was held when the counting began): refused,
                    // never a key of more digits.
                    ASSERT_TRUE(odd) << "step " << step;
                    ASSERT_TRUE(e.description().startsWith(QStringLiteral("写真番号が上限"))) << "step " << step;
                    break;
                }
                ASSERT_EQ(key.size(), 8) << "step " << step << ": " << key.toStdString();
                const bool taken =
                    std::any_of(photos.begin(), photos.end(), [&](const PhotoPtr& q) { return q->key() == key; });
                ASSERT_FALSE(taken) << "step " << step << ": " << key.toStdString();
                if (key.size() == last.size())
                    ASSERT_GT(key, last) << "step " << step;
                last = key;
                next = key.mid(1).toInt() + 1;
                if (random() % 4 == 0) {
                    pool << photos.Add();
                    pool.last()->setKey(key);
                }
            }
            }
        }

        DraftList drafts;
        QList<DraftPtr> drawings;
        for (int step = 0; step < 600; ++step) {
            switch (random() % 5) {
            case 0:
                drawings << drafts.Add();
                drawings.last()->setKey(QStringLiteral("D%1").arg(random() % 90, 7, 10, QLatin1Char('0')));
                break;
            case 1:
                if (!drawings.isEmpty())
                    drawings.at(qsizetype(random() % drawings.size()))
                        ->setKey(QStringLiteral("D%1").arg(random() % 90, 7, 10, QLatin1Char('0')));
                break;
            case 2:
                if (!drawings.isEmpty())
                    drafts.Remove(drawings.at(qsizetype(random() % drawings.size()))->key());
                break;
            default: {
                const QString key = drafts.GetNewKey();
                ASSERT_FALSE(drafts.IsExists(key)) << "step " << step << ": " << key.toStdString();
                drawings << drafts.Add();
                drawings.last()->setKey(key);
            }
            }
        }
    }
}

// A key is its head and seven digits, and the rows number a photo or drawing by those digits: no key is handed out
// past the largest seven digits hold (an eight-digit key would share its number with another photo's key). Once a
// photo or drawing holds a key at that bound (an album from elsewhere), a new one is refused as the album import
// refuses it, naming the one that holds the greatest number; the keys below the bound go on as before.
TEST_F(PhotoListTest, NoKeyIsHandedOutPastTheLargestSevenDigitsHold)
{
    const struct {
        const char* greatest;
        QStringList handed; // before the refusal
        qint32 namedNumber;
        const char* namedFile;
    } cases[] = {{"P9999999", {}, 9999999, "P9999999.JPG"},
                 {"P99999999", {}, 9999999, "P99999999.JPG"},
                 {"P9999998", {QStringLiteral("P9999999")}, 9999999, "P9999999.JPG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.greatest);
        PhotoList photos(&store);
        photos.setPhotoPropertyList(photoAttributes());
        photos.Add()->setKey(QStringLiteral("P0000001"));
        const PhotoPtr holder = photos.Add();
        holder->setKey(QString::fromLatin1(c.greatest));
        holder->setPhotoFileName(holder->key() + QStringLiteral(".JPG"));
        QStringList handed;
        QString refusal;
        for (int i = 0; i < 3 && refusal.isEmpty(); ++i) {
            try {
                const QString key = photos.GetNewKey();
                handed << key;
                const PhotoPtr added = photos.Add();
                added->setKey(key);
                added->setPhotoFileName(key + QStringLiteral(".JPG"));
            } catch (const AppError& e) {
                refusal = e.description();
            }
        }
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(refusal, AlbumImport::PhotoNumbersUsedUpText(c.namedNumber, QString::fromLatin1(c.namedFile)));
    }

    DraftList drafts;
    const DraftPtr drawing = drafts.Add();
    drawing->setKey(QStringLiteral("D9999999"));
    drawing->setDraftFileName(QStringLiteral("D9999999.JPG"));
    try {
        ADD_FAILURE() << drafts.GetNewKey().toStdString();
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), AlbumImport::DrawingNumbersUsedUpText(9999999, QStringLiteral("D9999999.JPG")));
    }
}

// The removal of a drawing whose file is missing never takes another drawing's file that differs from its name in
// letter case only; where no drawing names such a file (an album written where case does not count), it is the
// drawing's own and is removed.
TEST(DraftListRemoval, AFileOfAnotherCaseIsTakenOnlyWhereNoOtherDrawingNamesIt)
{
    const struct {
        const char* name;
        bool otherDrawing; // a drawing of the list names "d0000002.jpg"
        bool kept;
    } cases[] = {{"another drawing's file", true, true}, {"a file of the drawing's own", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/現場.Files/Draft/");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile other(folder + QStringLiteral("d0000002.jpg"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("ANOTHER DRAWING") == 15);
        other.close();
        DraftList drafts;
        drafts.setDraftFolder(folder);
        const auto add = [&](const QString& key, const QString& fileName) {
            const DraftPtr drawing = std::make_shared<Draft>();
            drawing->setDraftFolder(folder);
            drawing->setKey(key);
            drawing->setDraftFileName(fileName);
            drafts.Add(drawing);
        };
        add(QStringLiteral("D0000002"), QStringLiteral("D0000002.JPG")); // its file is missing
        if (c.otherDrawing)
            add(QStringLiteral("d0000002"), QStringLiteral("d0000002.jpg"));
        drafts.Remove(QStringLiteral("D0000002"));
        EXPECT_FALSE(drafts.IsExists(QStringLiteral("D0000002")));
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("d0000002.jpg")), c.kept);
    }
}

TEST_F(PhotoListTest, CountsAndSelectsByFolderPrefixNotByName)
{
    addPhoto("P0000001", "A");
    addPhoto("P0000002", "A\\B");
    addPhoto("P0000003", "AB");
    addPhoto("P0000004", "AB\\C");
    addPhoto("P0000005", kUnsortedBoxKey);
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.count("A"), 1);
    EXPECT_EQ(list.count("A", true), 2);
    list.CheckSelectPhoto("A");
    QStringList selected;
    for (const PhotoPtr& p : list) {
        if (p->IsSelected())
            selected << p->key();
    }
    EXPECT_EQ(selected, QStringList({"P0000001", "P0000002"}));
}

TEST_F(PhotoListTest, MovesKeepTheOthersInOrder)
{
    for (int i = 1; i <= 4; ++i)
        addPhoto(QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), kUnsortedBoxKey);
    auto order = [this] {
        QStringList k;
        for (const PhotoPtr& p : list)
            k << p->key().right(1);
        return k.join("");
    };
    list.Move("P0000003", 1);
    EXPECT_EQ(order(), "3124");
    list.Move("P0000003", 4);
    EXPECT_EQ(order(), "1243");
    list.MoveBefore(list.Item("P0000003"), list.Item("P0000001"));
    EXPECT_EQ(order(), "3124");
    list.MoveAfter(list.Item("P0000003"), list.Item("P0000004"));
    EXPECT_EQ(order(), "1243");
    list.MoveAfter(list.Item("P0000002"), list.Item("P0000002"));
    EXPECT_EQ(order(), "1243");
    EXPECT_EQ(list.Item("P0000004")->index(), 3);

    EXPECT_THROW(list.Move("P0000001", 5), InvalidArgumentError);
    EXPECT_THROW(list.IndexItem(0), InvalidArgumentError);
    PhotoPtr stranger = std::make_shared<Photo>();
    EXPECT_THROW(list.MoveAfter(list.Item("P0000001"), stranger), InvalidArgumentError);
    EXPECT_EQ(order(), "1243");
}

// Item answers the first photo of a key, and Holds whether a photo is in the list, through every change of the list
// between questions (asked often enough for the answers to be kept beside the list): adds, a key held twice, removals,
// moves, a new order and keys taken by held photos; a photo that left is not held by the answers.
TEST_F(PhotoListTest, ItemFindsTheFirstPhotoOfItsKeyThroughEveryChange)
{
    for (int i = 1; i <= 6; ++i)
        addPhoto(QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), kUnsortedBoxKey);
    const PhotoPtr twin = std::make_shared<Photo>(photoAttributes());
    twin->setKey("P0000002");
    std::weak_ptr<Photo> gone;
    const struct {
        const char* change;
        std::function<void()> run;
    } cases[] = {
        {"none", [] {}},
        {"added", [&] { addPhoto("P0000007", kUnsortedBoxKey); }},
        {"a key held twice, the second at the end", [&] { list.Add(twin); }},
        {"the second moved first", [&] { list.MoveBefore(twin, list.IndexItem(1)); }},
        {"moved last again", [&] { list.Move("P0000002", list.count()); }},
        {"the first of the key taken out",
         [&] {
             const PhotoPtr first = list.Item("P0000002");
             ASSERT_TRUE(list.TakeOut(first));
             gone = first;
         }},
        {"a new order",
         [&] {
             QList<PhotoPtr> order(list.items().crbegin(), list.items().crend());
             ASSERT_TRUE(list.ReorderPhotos(order));
         }},
        {"a held photo took another key", [&] { list.Item("P0000004")->setKey("P0000040"); }},
        {"a photo taken out took another key",
         [&] {
             const PhotoPtr p = list.Item("P0000005");
             ASSERT_TRUE(list.TakeOut(p));
             p->setKey("P0000050");
         }},
        {"a held photo took the key of another before it", [&] { list.Item("P0000006")->setKey("P0000001"); }},
        {"a photo the list holds twice took another key",
         [&] {
             const PhotoPtr p = list.Item("P0000003");
             list.Add(p);
             p->setKey("P0000030");
         }},
    };
    const QStringList keys = {"P0000001", "P0000002", "P0000003", "P0000004", "P0000005", "P0000006",
                              "P0000007", "P0000030", "P0000040", "P0000050", "P0000099"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        for (int asked = 0; asked < 5; ++asked)
            list.Item(keys.at(asked)); // the answers kept from now on
        c.run();
        for (const QString& key : keys) {
            PhotoPtr first;
            for (const PhotoPtr& p : list.items()) {
                if (p->key() == key) {
                    first = p;
                    break;
                }
            }
            EXPECT_EQ(list.Item(key), first) << key.toStdString();
        }
        for (const PhotoPtr& p : list.items())
            EXPECT_TRUE(list.Holds(p.get())) << p->key().toStdString();
    }
    EXPECT_TRUE(gone.expired());
    // Not in the list: a photo of a key the list holds.
    const PhotoPtr stranger = std::make_shared<Photo>();
    stranger->setKey("P0000001");
    EXPECT_FALSE(list.Holds(stranger.get()));
}

// Values of keys both lists have are kept, keys the new list lacks are dropped, and the hidden copies 002 and 003
// of a repeatable item follow copy 001.
TEST_F(PhotoListTest, RefrectPropertyListKeepsValuesAndHiddenCopies)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    PropertyList& attrs = *p->propertyList();
    attrs.Item("写真タイトル")->setValue("title");
    attrs.Item("印刷対象")->setValue("する");
    for (const char* k : {"記録形式001", "記録形式002", "記録形式003"}) {
        PropertyPtr d = attrs.Add();
        d->setKey(QString::fromUtf8(k));
        d->setMultiValue(true);
        d->setValue(QString::fromUtf8(k).right(3));
    }
    attrs.Item("記録形式002")->setVisible(false);
    attrs.Item("記録形式003")->setVisible(false);

    PropertyList fresh;
    for (const char* k : {"写真ファイル名", "写真タイトル", "記録形式001", "撮影箇所"}) {
        PropertyPtr n = fresh.Add();
        n->setKey(QString::fromUtf8(k));
        n->setMultiValue(QString::fromUtf8(k).startsWith("記録形式"));
    }
    fresh.Item("撮影箇所")->setValue("default");

    QSignalSpy spy(&list, &PhotoList::Update);
    p->RefrectPropertyList(fresh);
    QStringList k;
    for (const PropertyPtr& a : *p->propertyList())
        k << a->key() + "=" + a->text();
    EXPECT_EQ(k, QStringList({"写真ファイル名=", "写真タイトル=title", "記録形式001=001", "記録形式002=002",
                              "記録形式003=003", "撮影箇所=default"}));
    EXPECT_GE(spy.count(), 1);
    // The photo listens to its new list, and the given list stays the photo list's model.
    spy.clear();
    p->propertyList()->Item("撮影箇所")->setValue("x");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(fresh.Item("撮影箇所")->text(), "default");
}

// A hidden copy without a lower sibling in the new list fails and leaves the photo as it was.
TEST_F(PhotoListTest, FailedRefrectLeavesThePhotoAlone)
{
    PhotoPtr p = addPhoto("P0000001", kUnsortedBoxKey);
    PropertyPtr hidden = p->propertyList()->Add();
    hidden->setKey("記録形式002");
    hidden->setMultiValue(true);
    hidden->setVisible(false);
    const PropertyList* before = p->propertyList().get();
    PropertyList fresh;
    fresh.Add()->setKey("写真ファイル名");
    EXPECT_THROW(p->RefrectPropertyList(fresh), AppError);
    EXPECT_EQ(p->propertyList().get(), before);
    EXPECT_TRUE(p->propertyList()->IsExists("記録形式002"));
}

// A photo with its files in an album folder, rows in the fake store.
class PhotoRemoveTest : public PhotoListTest {
protected:
    QString album;
    PhotoPtr photo;

    void SetUp() override
    {
        PhotoListTest::SetUp();
        album = state.dir() + "/B.Files/";
        for (const char* f : {"Photo", "Stamp", "Draft", "Board"})
            QDir().mkpath(album + f);
        list.setPhotoFolder(album + "Photo/");
        list.setStampFolder(album + "Stamp/");
        list.setDraftFolder(album + "Draft/");
        photo = addPhoto("P0000007", "A");
        photo->setPhotoFileName("P0000007.JPG");
        photo->setStampFileName("P0000007.bmp");
        for (const char* f : {"Photo/P0000007.JPG", "Stamp/P0000007.BMP", "Draft/D0000003.jpg", "Board/P0000007.BMP"})
            testsupport::writeFile(album + f, "x");
        DraftPtr d = list.draftList()->Add();
        d->setKey("D0000003");
        d->setDraftFileName("D0000003.jpg");
        store.rows.photos.insert("P0000007.JPG", 7);
        store.rows.digests << 7;
        store.rows.drafts << qMakePair(7, QStringLiteral("D0000003.jpg"));
    }
    bool exists(const QString& f) const { return QFile::exists(album + f); }
};

TEST_F(PhotoRemoveTest, RemoveDeletesRowsThenListThenFiles)
{
    EventLog log(list);
    QStringList storeAtEvent;
    QObject::connect(&list, &PhotoList::RemovePhoto, [&] {
        storeAtEvent = store.log;
        EXPECT_EQ(list.Item("P0000007"), nullptr);
        EXPECT_TRUE(exists("Photo/P0000007.JPG")); // files go last
    });
    ASSERT_TRUE(list.Remove(photo));
    EXPECT_EQ(storeAtEvent, QStringList({"BeginTrans", "DeletePhotoData P0000007.JPG", "DeleteDigestData 7",
                                         "DeleteDraftFromPhoto 7", "CommitTrans"}));
    EXPECT_EQ(log.events, QStringList({"RemovePhoto(P0000007,A)"}));
    EXPECT_TRUE(store.rows.photos.isEmpty());
    EXPECT_TRUE(store.rows.digests.isEmpty());
    EXPECT_TRUE(store.rows.drafts.isEmpty());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(photo->Parent(), nullptr);
    EXPECT_FALSE(list.draftList()->IsExists("D0000003"));
    // The thumbnail is found whatever the case of its name.
    for (const char* f : {"Photo/P0000007.JPG", "Stamp/P0000007.BMP", "Draft/D0000003.jpg", "Board/P0000007.BMP"})
        EXPECT_FALSE(exists(f)) << f;
}

// Rows from elsewhere whose file names lead out of their folders: removing the photo deletes nothing there.
TEST_F(PhotoRemoveTest, NamesLeadingOutOfTheirFoldersDeleteNothingOutside)
{
    photo->setPhotoFileName("../victim.JPG");
    photo->setStampFileName("../victim.BMP");
    list.draftList()->Item("D0000003")->setDraftFileName("../victim.jpg");
    store.rows.photos.insert("../victim.JPG", 7);
    for (const char* f : {"victim.JPG", "victim.BMP", "victim.jpg"})
        testsupport::writeFile(album + f, "someone else's");
    ASSERT_TRUE(list.Remove(photo));
    EXPECT_EQ(list.count(), 0);
    for (const char* f : {"victim.JPG", "victim.BMP", "victim.jpg"})
        EXPECT_TRUE(exists(f)) << f;
}

class PhotoRemoveFailure : public PhotoRemoveTest, public ::testing::WithParamInterface<const char*> {};

// A failed delete leaves the list, the rows and the files as they were, and raises nothing.
TEST_P(PhotoRemoveFailure, LeavesEverythingAsItWas)
{
    store.failIn = GetParam();
    const auto rowsBefore = store.rows;
    EventLog log(list);
    EXPECT_FALSE(list.Remove(photo));
    EXPECT_TRUE(store.log.contains("Rollback"));
    EXPECT_EQ(store.rows.photos, rowsBefore.photos);
    EXPECT_EQ(store.rows.digests, rowsBefore.digests);
    EXPECT_EQ(store.rows.drafts, rowsBefore.drafts);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(list.Item("P0000007"), photo);
    EXPECT_EQ(photo->Parent(), &list);
    EXPECT_TRUE(list.draftList()->IsExists("D0000003"));
    for (const char* f : {"Photo/P0000007.JPG", "Stamp/P0000007.BMP", "Draft/D0000003.jpg", "Board/P0000007.BMP"})
        EXPECT_TRUE(exists(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(Routines, PhotoRemoveFailure,
    ::testing::Values("DeletePhotoData", "DeleteDigestData", "DeleteDraftFromPhoto", "CommitTrans"));

TEST_F(PhotoRemoveTest, PhotoWhoseFilesAreGoneIsStillRemoved)
{
    QDir(album).removeRecursively();
    EXPECT_TRUE(list.Remove(photo));
    EXPECT_EQ(list.count(), 0);
}

// The replaced photo of a mail import: rows of PHOTOT and DIGESTT go, files and drawings stay.
TEST_F(PhotoRemoveTest, HalRemoveKeepsFilesAndDrawings)
{
    EventLog log(list);
    EXPECT_TRUE(list.HalRemove(photo));
    EXPECT_EQ(log.events, QStringList({"RemovePhoto(P0000007,A)"}));
    EXPECT_FALSE(store.log.contains("DeleteDraftFromPhoto 7"));
    EXPECT_EQ(store.rows.drafts.size(), 1);
    EXPECT_TRUE(list.draftList()->IsExists("D0000003"));
    for (const char* f : {"Photo/P0000007.JPG", "Stamp/P0000007.BMP", "Draft/D0000003.jpg", "Board/P0000007.BMP"})
        EXPECT_TRUE(exists(f)) << f;
}

// Three photos (P0000007 with a drawing, P0000008, P0000009), of which a batch removes the first and the last.
class PhotoRemovalBatchTest : public PhotoRemoveTest {
protected:
    PhotoPtr kept;
    PhotoPtr last;

    void SetUp() override
    {
        PhotoRemoveTest::SetUp();
        kept = photoWithFiles("P0000008", "B");
        last = photoWithFiles("P0000009", "A");
    }
    PhotoPtr photoWithFiles(const QString& key, const QString& folder)
    {
        PhotoPtr p = addPhoto(key, folder);
        p->setPhotoFileName(key + ".JPG");
        p->setStampFileName(key + ".BMP");
        testsupport::writeFile(album + "Photo/" + key + ".JPG", "x");
        testsupport::writeFile(album + "Stamp/" + key + ".BMP", "x");
        store.rows.photos.insert(key + ".JPG", key.mid(1).toInt());
        return p;
    }
    // Each photo file present or not, in the list's order.
    QList<bool> filesPresent() const
    {
        QList<bool> present;
        for (const char* f : {"Photo/P0000007.JPG", "Stamp/P0000007.BMP", "Draft/D0000003.jpg", "Board/P0000007.BMP",
                              "Photo/P0000008.JPG", "Stamp/P0000008.BMP", "Photo/P0000009.JPG", "Stamp/P0000009.BMP"})
            present << exists(f);
        return present;
    }
};

// The photos leave the list as they are added, their rows going in the batch's transaction; their files stay until
// the batch is committed.
TEST_F(PhotoRemovalBatchTest, FilesGoOnlyAfterTheCommit)
{
    EventLog log(list);
    PhotoRemovalBatch batch(list);
    ASSERT_TRUE(batch.Add(photo));
    ASSERT_TRUE(batch.Add(last));
    EXPECT_FALSE(batch.Add(photo)); // no longer in the list
    EXPECT_EQ(batch.size(), 2);
    EXPECT_EQ(log.events, QStringList({"RemovePhoto(P0000007,A)", "RemovePhoto(P0000009,A)"}));
    EXPECT_EQ(list.items(), QList<PhotoPtr>({kept}));
    EXPECT_EQ(store.rows.photos.keys(), QStringList({"P0000008.JPG"}));
    EXPECT_TRUE(store.rows.drafts.isEmpty());
    EXPECT_EQ(store.log.count("BeginTrans"), store.log.count("CommitTrans") + 1); // the batch's is still open
    EXPECT_EQ(filesPresent(), QList<bool>(8, true));
    EXPECT_TRUE(list.draftList()->IsExists("D0000003"));

    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(batch.size(), 0);
    EXPECT_EQ(store.log.count("BeginTrans"), store.log.count("CommitTrans"));
    EXPECT_EQ(store.rows.photos.keys(), QStringList({"P0000008.JPG"}));
    EXPECT_EQ(filesPresent(), QList<bool>({false, false, false, false, true, true, false, false}));
    EXPECT_FALSE(list.draftList()->IsExists("D0000003"));
    EXPECT_EQ(log.events.size(), 2);
}

class PhotoRemovalBatchFailure : public PhotoRemovalBatchTest, public ::testing::WithParamInterface<bool> {};

// A batch whose commit fails, or that is dropped before its commit, leaves every photo of it whole: its rows, its
// place in the list, its parent, its drawing and its files. The panes get the photos back with AppendPhoto.
TEST_P(PhotoRemovalBatchFailure, EveryPhotoOfTheBatchStaysWhole)
{
    const bool commitFails = GetParam();
    store.failOutermostCommit = commitFails;
    const auto rowsBefore = store.rows;
    EventLog log(list);
    {
        PhotoRemovalBatch batch(list);
        ASSERT_TRUE(batch.Add(photo));
        ASSERT_TRUE(batch.Add(last));
        if (commitFails) {
            EXPECT_FALSE(batch.Commit());
            EXPECT_EQ(batch.size(), 0);
        }
    }
    EXPECT_EQ(store.rows.photos, rowsBefore.photos);
    EXPECT_EQ(store.rows.digests, rowsBefore.digests);
    EXPECT_EQ(store.rows.drafts, rowsBefore.drafts);
    EXPECT_EQ(list.items(), QList<PhotoPtr>({photo, kept, last}));
    for (const PhotoPtr& p : list)
        EXPECT_EQ(p->Parent(), &list);
    EXPECT_TRUE(list.draftList()->IsExists("D0000003"));
    EXPECT_EQ(filesPresent(), QList<bool>(8, true));
    EXPECT_EQ(log.events, QStringList({"RemovePhoto(P0000007,A)", "RemovePhoto(P0000009,A)",
                                       "AppendPhoto(P0000007,A)", "AppendPhoto(P0000009,A)"}));
}

INSTANTIATE_TEST_SUITE_P(CommitFailsOrBatchDropped, PhotoRemovalBatchFailure, ::testing::Bool());

// A list that is not the album's touches no rows and no files.
TEST_F(PhotoRemoveTest, ListWithoutStoreDeletesNothingOnDisk)
{
    PhotoList selection;
    selection.Add(photo);
    EXPECT_TRUE(selection.Remove(photo));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(exists("Photo/P0000007.JPG"));
    EXPECT_EQ(photo->Parent(), &list);
    EXPECT_TRUE(store.log.isEmpty());
}

} // namespace album_PhotoListTest
using namespace album_PhotoListTest;

namespace album_PhotoListTest {

// A new order of one folder's photos: numbered through the store, then placed in the slots they held; a failed
// write changes nothing; a photo outside the list is refused.
TEST_F(PhotoListTest, ReorderingAFoldersPhotosKeepsTheOthersInPlace)
{
    const PhotoPtr a = addPhoto("P0000001", "A");
    const PhotoPtr x = addPhoto("P0000002", "B");
    const PhotoPtr b = addPhoto("P0000003", "A");
    const PhotoPtr c = addPhoto("P0000004", "A");
    for (const PhotoPtr& p : {a, x, b, c})
        p->setPhotoFileName(p->key() + ".JPG");
    EventLog log(list);
    ASSERT_TRUE(list.ReorderPhotos({c, a, b}));
    QStringList keys;
    for (const PhotoPtr& p : list)
        keys << p->key();
    EXPECT_EQ(keys, QStringList({"P0000004", "P0000002", "P0000001", "P0000003"}));
    EXPECT_EQ(store.listNumbers.value("P0000004.JPG"), 1);
    EXPECT_EQ(store.listNumbers.value("P0000003.JPG"), 3);
    EXPECT_FALSE(store.listNumbers.contains("P0000002.JPG"));
    EXPECT_EQ(log.events, QStringList({"Update"}));

    store.failIn = "SetPhotoListNumbers";
    EXPECT_FALSE(list.ReorderPhotos({a, b, c}));
    EXPECT_EQ(list.IndexItem(1)->key(), "P0000004");
    EXPECT_EQ(log.events.size(), 1);

    store.failIn.clear();
    PhotoPtr stranger = std::make_shared<Photo>();
    EXPECT_THROW(list.ReorderPhotos({a, stranger}), InvalidArgumentError);
    EXPECT_THROW(list.ReorderPhotos({a, a}), InvalidArgumentError);
}

} // namespace album_PhotoListTest
using namespace album_PhotoListTest;
