// Sorting photos by their attributes: the sort values, the folder sort and the sort of a selection with the
// numbering they leave, a failed write, and the sort dialog's lists and keys.
#include "../album/FakeAlbumStore.h"

#include "album/PhotoList.h"
#include "attributes/PhotoSortRules.h"
#include "attributes/SortSelect.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace attributes_PhotoSortTest {

// Folder key of the photos under sort; the other folder used below, 工事\\B, shares its first level,
// so a sort of this folder must leave that folder's photos and numbers alone.
const QString kFolder = QStringLiteral("工事\\A");

// ---------------------------------------------------------------------------------------------------------------
// Sort values

struct ValueCase {
    // Text fed to PhotoSortValue and the bytes expected back; numbers come back as sixteen digits
    // with zeros in front, so "9" gives 0000000000000009 and "10" gives 0000000000000010, and a
    // plain byte comparison puts 9 before 10.
    const char* text;
    std::optional<const char*> value; // nothing: Null
};

class SortValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SortValues, OfATextAreItsNumberPaddedOrItselfOrNull)
{
    const ValueCase& c = GetParam();
    const std::optional<QByteArray> v = PhotoSortValue(QString::fromUtf8(c.text));
    // Presence is compared first so *v is read only when both sides hold a value; the streamed
    // text names the failing case.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v)
        EXPECT_EQ(*v, QByteArray(*c.value)) << c.text;
}

// Blanks around " 12 ", the full-width "１２" and the comma in "1,000" are all read as numbers, and
// a minus sign stays in front of the padding; an 18-digit number is longer than the padding and
// comes back as written; "No.10" and a date are not wholly numbers and stay unchanged; an empty
// text gives no value.
INSTANTIATE_TEST_SUITE_P(Cases, SortValues,
                         ::testing::Values(ValueCase{"9", "0000000000000009"}, ValueCase{"10", "0000000000000010"},
                                           ValueCase{"", std::nullopt}, ValueCase{"舗装工", "舗装工"},
                                           ValueCase{" 12 ", "0000000000000012"}, ValueCase{"１２", "0000000000000012"},
                                           ValueCase{"1,000", "0000000000001000"},
                                           // A fraction counts as its whole number, halves away from zero.
                                           ValueCase{"2.5", "0000000000000003"}, ValueCase{"2.4", "0000000000000002"},
                                           ValueCase{"-3", "-0000000000000003"},
                                           ValueCase{"100000000000000000", "100000000000000000"},
                                           ValueCase{"No.10", "No.10"}, ValueCase{"2024-05-17", "2024-05-17"}));

// ---------------------------------------------------------------------------------------------------------------
// Sorting

class PhotoSortTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the test state exists
    // before the seam, store and photo list and outlives them.
    testsupport::CleanState state;
    // Records each message shown; tests read messages() and texts() and can queue answers before a
    // question is asked.
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    // Built on the store's address, so store must stay declared above photos.
    PhotoList photos{&store};

    void SetUp() override
    {
        // Four photo attributes are registered; each caption is the key with 名 appended, which is
        // what the dialog test expects in its lists.
        auto items = std::make_shared<PropertyList>();
        for (const char* key : {"写真ファイル名", "写真タイトル", "番号", "工種"}) {
            PropertyPtr p = items->Add();
            p->setKey(QString::fromUtf8(key));
            p->setCaption(QString::fromUtf8(key) + QStringLiteral("名"));
        }
        photos.setPhotoPropertyList(items);
    }

    // add(3, ...) gives key P0000003 and file name P0000003.JPG; the file name is what
    // store.listNumbers and the selection argument of SortPhotos are keyed by.
    PhotoPtr add(int n, const QString& folder, const QVariant& number, const QString& kind = QString())
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        // The number is a QVariant so a test can pass a null QVariant as well as an empty or
        // non-numeric text.
        p->propertyList()->Item("番号")->setValue(number);
        p->propertyList()->Item("工種")->setValue(kind);
        // The folder key is assigned while IsRemake is raised, and the flag is lowered again,
        // leaving each added photo with IsRemake false.
        p->setIsRemake(true);
        p->setFolderKey(folder);
        p->setIsRemake(false);
        return p;
    }
    // The keys of the folder's photos in list order.
    QStringList folderOrder(const QString& folder = kFolder) const
    {
        QStringList keys;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == folder)
                keys << p->key();
        }
        return keys;
    }
    // The list numbers written, in the order of the folder's photos.
    QList<qint32> numbers(const QString& folder = kFolder) const
    {
        QList<qint32> n;
        for (const PhotoPtr& p : photos) {
            // A photo the store holds no number for reads as 0, which tells "not numbered" apart
            // from the numbers 1 and up.
            if (p->FolderKey() == folder)
                n << store.listNumbers.value(p->PhotoFileName(), 0);
        }
        return n;
    }
    static QList<PhotoSortKey> by(const QString& key, bool ascending = true, const QString& second = QString(),
                                  bool secondAscending = true)
    {
        // An empty key string stands for no key, so by("番号", false) gives {番号, descending},
        // {empty, ascending}, {empty, ascending}.
        return {{key, ascending}, {second, secondAscending}, {QString(), true}};
    }
};

// Photos 1, 3, 4, 5 and 6 are in kFolder and photo 2 in the other folder; the null QVariant of 4
// and the empty text of 6 both sort as Null.
TEST_F(PhotoSortTest, AFolderSortPutsNineBeforeTenAndEmptyValuesFirstAndNumbersTheFolder)
{
    add(1, kFolder, "10");
    add(2, "工事\\B", "1");
    add(3, kFolder, "9");
    add(4, kFolder, QVariant());
    add(5, kFolder, "abc");
    add(6, kFolder, "");
    EXPECT_EQ(SortPhotos(photos, by("番号"), kFolder, {}), PhotoSortOutcome::Sorted);
    // Null first, then numbers by value, then other texts; equal values keep their order.
    EXPECT_EQ(folderOrder(), QStringList({"P0000004", "P0000006", "P0000003", "P0000001", "P0000005"}));
    EXPECT_EQ(numbers(), QList<qint32>({1, 2, 3, 4, 5}));
    // The other folder is neither moved nor numbered.
    EXPECT_EQ(photos.IndexItem(2)->key(), "P0000002");
    // The other folder's photo gets no entry at all, not even 0.
    EXPECT_FALSE(store.listNumbers.contains("P0000002.JPG"));

    // Descending: Null last.
    EXPECT_EQ(SortPhotos(photos, by("番号", false), kFolder, {}), PhotoSortOutcome::Sorted);
    // Descending reverses the values but puts Null last; 4 stays ahead of 6 because equal values
    // keep their insertion order in either direction.
    EXPECT_EQ(folderOrder(), QStringList({"P0000005", "P0000001", "P0000003", "P0000004", "P0000006"}));
    EXPECT_EQ(numbers(), QList<qint32>({1, 2, 3, 4, 5}));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(PhotoSortTest, ASecondKeyDecidesBetweenEqualFirstKeys)
{
    add(1, kFolder, "1", "b");
    add(2, kFolder, "2", "a");
    add(3, kFolder, "1", "c");
    add(4, kFolder, "1", "a");
    // Photos 1, 3 and 4 share 番号 "1", so 工種 descending orders them c, b, a, that is 3, 1, 4; photo
    // 2 with "2" comes last.
    EXPECT_EQ(SortPhotos(photos, by("番号", true, "工種", false), kFolder, {}), PhotoSortOutcome::Sorted);
    EXPECT_EQ(folderOrder(), QStringList({"P0000003", "P0000001", "P0000004", "P0000002"}));
}

TEST_F(PhotoSortTest, NoKeyOrOnePhotoSortsNothing)
{
    add(1, kFolder, "2");
    // With a single photo in the folder the outcome is Nothing even though a key is given.
    EXPECT_EQ(SortPhotos(photos, by("番号"), kFolder, {}), PhotoSortOutcome::Nothing);
    add(2, kFolder, "1");
    // An empty first key gives Nothing although the folder now holds two photos.
    EXPECT_EQ(SortPhotos(photos, by(QString()), kFolder, {}), PhotoSortOutcome::Nothing);
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002"}));
    EXPECT_TRUE(store.listNumbers.isEmpty());
}

TEST_F(PhotoSortTest, ASelectionIsSortedInThePlacesItHeldAndTheWholeFolderNumbered)
{
    add(1, kFolder, "1");
    add(9, "工事\\B", "0");
    add(2, kFolder, "2");
    add(3, kFolder, "3");
    add(4, kFolder, "4");
    add(5, kFolder, "5");
    // Rows 2 to 4 of the folder, sorted descending among themselves.
    EXPECT_EQ(SortPhotos(photos, by("番号", false), kFolder, {"P0000002.JPG", "P0000003.JPG", "P0000004.JPG"}),
              PhotoSortOutcome::Sorted);
    // Photos 1 and 5 were not selected and keep the first and last place; 2, 3 and 4 are reordered
    // 4, 3, 2 inside the places they held.
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000004", "P0000003", "P0000002", "P0000005"}));
    // Numbered within the folder, never by the place in the album's whole list.
    EXPECT_EQ(numbers(), QList<qint32>({1, 2, 3, 4, 5}));
    // The photo added second, from the other folder, is still at IndexItem(2).
    EXPECT_EQ(photos.IndexItem(2)->key(), "P0000009");
}

TEST_F(PhotoSortTest, AFailedWriteChangesNothingAndSaysSo)
{
    add(1, kFolder, "2");
    add(2, kFolder, "1");
    // The fake store fails the call named in failIn, here the write of the list numbers.
    store.failIn = "SetPhotoListNumbers";
    EXPECT_EQ(SortPhotos(photos, by("番号"), kFolder, {}), PhotoSortOutcome::Failed);
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.startsWith("並べ替えた順序をアルバムに保存できませんでした。"));
    EXPECT_EQ(seam.messages()[0].title, "SortPhoto");
}

// ---------------------------------------------------------------------------------------------------------------
// The dialog

TEST_F(PhotoSortTest, TheDialogListsTheVisibleCaptionsAndSortsByTheChosenKeys)
{
    // 工種 is hidden before the dialog opens, so its caption must be missing from the key lists.
    photos.PhotoPropertyList()->Item("工種")->setVisible(false);
    add(1, kFolder, "2");
    add(2, kFolder, "10");
    add(3, kFolder, "1");

    SortSelect empty;
    empty.Form_Activate();
    // Without a photo list the dialog keeps OK disabled.
    EXPECT_FALSE(empty.cmdOK()->isEnabled());

    SortSelect dialog;
    // The photo list and folder key are set before Form_Activate fills the lists.
    dialog.SetPhotoList(&photos);
    dialog.setFolderKey(kFolder);
    dialog.Form_Activate();
    EXPECT_TRUE(dialog.cmdOK()->isEnabled());
    QStringList first;
    for (int i = 0; i < dialog.Combo1(0)->count(); ++i)
        first << dialog.Combo1(0)->itemText(i);
    // No file name, no hidden item; the second and third list may stay blank.
    EXPECT_EQ(first, QStringList({"写真タイトル名", "番号名"}));
    // The second list begins with a single-space entry that stands for no key.
    EXPECT_EQ(dialog.Combo1(1)->itemText(0), " ");
    // The blank entry plus the two visible captions.
    EXPECT_EQ(dialog.Combo1(2)->count(), 3);
    // Option1(0) is the ascending choice and starts checked.
    EXPECT_TRUE(dialog.Option1(0)->isChecked());

    dialog.Combo1(0)->setCurrentText("番号名");
    dialog.Option1(1)->setChecked(true); // descending
    dialog.cmdOK()->click();
    EXPECT_EQ(dialog.outcome(), PhotoSortOutcome::Sorted);
    // Descending by 番号 reads the texts as numbers, 10, 2, 1, which are photos 2, 1 and 3.
    EXPECT_EQ(folderOrder(), QStringList({"P0000002", "P0000001", "P0000003"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace attributes_PhotoSortTest
using namespace attributes_PhotoSortTest;
