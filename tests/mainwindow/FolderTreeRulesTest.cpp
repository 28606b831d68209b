// The folder tree's rules without a screen: command states, default folder names and the checks of a rename.
#include "mainwindow/FolderTreeRules.h"

#include "TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Collects the ordered pairs into a hash for lookup by key. The order is lost, and a key produced
// twice keeps its last value. A key never produced reads as false through value() or operator[].
QHash<QString, bool> asMap(const CommandStates& states)
{
    QHash<QString, bool> m;
    for (const auto& [k, v] : states)
        m.insert(k, v);
    return m;
}

// Keeps the keys in the order they were produced, so a test can check that order itself and not
// just the values.
QStringList keysOf(const CommandStates& states)
{
    QStringList keys;
    for (const auto& s : states)
        keys << s.first;
    return keys;
}

TEST(FolderTreeRules, StatesAreSentInTableOrder)
{
    // Empty inputs still produce every key, so the table's order does not depend on the state. The
    // two tables differ: the enabled table has EditPhotoCopy and EditFolderSearch but no
    // EditPhotoInport.
    EXPECT_EQ(keysOf(TreeCommandStates({})),
              (QStringList{"EditPhotoInport", "EditPhotoInportFile", "EditFolderInportFile", "EditFolderNew",
                           "EditDelete", "EditRename", "EditPhotoJoinPhoto", "PopupPrint", "PopupExportXML",
                           "ToolPostwick", "ExPand", "EditPhotoPaste", "EditFolderCopy", "EditFolderPaste"}));
    EXPECT_EQ(keysOf(TreeEnabledStates({})),
              (QStringList{"EditPhotoInportFile", "EditFolderInportFile", "EditPhotoCopy", "EditPhotoPaste",
                           "EditFolderNew", "EditDelete", "EditRename", "EditFolderSearch", "EditPhotoJoinPhoto",
                           "PopupPrint", "PopupExportXML", "ToolPostwick", "EditFolderCopy", "EditFolderPaste",
                           "ExPand"}));
}

// A right click on empty space: no node, the focus in the pane. Only a new top-level folder and, with a folder in
// the clipboard, its paste are possible.
TEST(FolderTreeRules, EmptySpaceLeavesNewFolderAndPaste)
{
    TreeCommandInputs in;
    in.enabled = true;
    in.focused = false;
    in.userFolder = true; // kept from the last selection
    in.hasPhotos = false;
    in.focusInPane = true;
    in.currentNode = false;
    in.photoClipboard = true;
    in.folderClipboard = true;
    // Only the keys whose value is true go into the set, so the comparison ignores order and lists
    // exactly what is on.
    const auto m = asMap(TreeCommandStates(in));
    QSet<QString> on;
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it.value())
            on << it.key();
    }
    EXPECT_EQ(on, (QSet<QString>{"EditFolderNew", "EditFolderPaste"}));

    // Without a folder in the clipboard the paste goes off, while the new folder stays on.
    in.folderClipboard = false;
    EXPECT_FALSE(asMap(TreeCommandStates(in)).value("EditFolderPaste"));
    // The focus left the pane: nothing at all.
    in.focusInPane = false;
    // The value reads false whether the key is off or missing, so this checks only that the new
    // folder is not on.
    EXPECT_FALSE(asMap(TreeCommandStates(in)).value("EditFolderNew"));
}

TEST(FolderTreeRules, SelectedNodeStates)
{
    // Each expected set must match the set of keys that are on as a whole, so any key left out
    // must be off.
    struct Case {
        const char* what;
        bool user, photos, unsorted;
        QSet<QString> on;
    } cases[] = {
        {"user folder with photos", true, true, false,
         {"EditPhotoInport", "EditPhotoInportFile", "EditFolderInportFile", "EditFolderNew", "EditDelete",
          "EditRename", "PopupPrint", "PopupExportXML", "ToolPostwick", "ExPand", "EditPhotoPaste", "EditFolderCopy",
          "EditFolderPaste"}},
        {"unsorted box with photos", false, true, true,
         {"EditPhotoInport", "EditPhotoInportFile", "EditFolderInportFile", "PopupPrint", "ToolPostwick", "ExPand",
          "EditPhotoPaste"}},
        {"empty user folder", true, false, false,
         {"EditPhotoInport", "EditPhotoInportFile", "EditFolderInportFile", "EditFolderNew", "EditDelete",
          "EditRename", "ExPand", "EditPhotoPaste", "EditFolderCopy", "EditFolderPaste"}},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each case keep one case's fields from carrying into the next.
        TreeCommandInputs in;
        in.enabled = true;
        in.focused = true;
        in.userFolder = c.user;
        in.hasPhotos = c.photos;
        in.unsortedBox = c.unsorted;
        in.currentNode = true;
        in.photoClipboard = true;
        in.folderClipboard = true;
        QSet<QString> on;
        for (const auto& [k, v] : TreeCommandStates(in)) {
            if (v)
                on << k;
        }
        EXPECT_EQ(on, c.on) << c.what;
    }
    // A disabled pane enables nothing but the photo paste, which follows the current node and the clipboard.
    TreeCommandInputs off;
    // The enabled field is left at its default, which the expectations below take to be off.
    off.focused = true;
    off.userFolder = true;
    off.currentNode = true;
    off.photoClipboard = true;
    off.folderClipboard = true;
    // Every key is checked, not just a few, and only EditPhotoPaste may be true.
    for (const auto& [k, v] : TreeCommandStates(off))
        EXPECT_EQ(v, k == "EditPhotoPaste") << k.toStdString();
}

TEST(FolderTreeRules, EnabledStates)
{
    // Only the enabled field is set, so nothing is focused, nothing is selected and both
    // clipboards are empty.
    TreeCommandInputs in;
    in.enabled = true;
    auto m = asMap(TreeEnabledStates(in));
    EXPECT_TRUE(m["EditFolderNew"]);
    EXPECT_TRUE(m["EditFolderSearch"]);
    EXPECT_TRUE(m["ExPand"]);
    EXPECT_FALSE(m["EditDelete"]);
    EXPECT_FALSE(m["EditPhotoPaste"]);
    in.focused = true;
    in.userFolder = true;
    in.hasPhotos = true;
    in.photoClipboard = true;
    m = asMap(TreeEnabledStates(in));
    // The folder clipboard was never set, yet EditFolderPaste is expected on with these inputs.
    for (const char* k : {"EditPhotoInportFile", "EditPhotoCopy", "EditPhotoPaste", "EditDelete", "EditRename",
                          "PopupPrint", "PopupExportXML", "ToolPostwick", "EditFolderCopy", "EditFolderPaste"})
        EXPECT_TRUE(m[k]) << k;
    EXPECT_FALSE(m["EditPhotoJoinPhoto"]);
    // Turning the pane off clears every key, including those that were on without focus or
    // selection.
    in.enabled = false;
    for (const auto& [k, v] : TreeEnabledStates(in))
        EXPECT_FALSE(v) << k.toStdString();
}

TEST(FolderTreeRules, MenuItemsOfKeys)
{
    // A key can drive more than one menu item. A key with no menu item gives an empty list.
    EXPECT_EQ(TreeMenuItemsForKey("EditFolderInportFile"),
              (QStringList{"mnuEditFolderInportFile", "mnuJpegXMP_InportFile"}));
    EXPECT_EQ(TreeMenuItemsForKey("PopupExportXML"), QStringList{"mnuPopupExportXml"});
    EXPECT_TRUE(TreeMenuItemsForKey("EditPhotoCopy").isEmpty());
}

TEST(FolderTreeRules, DefaultNameIsTheFirstFreeOne)
{
    QSet<QString> taken;
    // The predicate holds the set by reference, so each later change to the set is seen by the
    // same predicate.
    auto isTaken = [&](const QString& n) { return taken.contains(n); };
    EXPECT_EQ(DefaultFolderName(isTaken), "新しいフォルダ");
    taken << "新しいフォルダ";
    EXPECT_EQ(DefaultFolderName(isTaken), "新しいフォルダ(1)");
    taken << "新しいフォルダ(1)" << "新しいフォルダ(2)";
    // The suffixes count from 1, and the first free one wins. With the plain name, (1) and (2)
    // taken, the result is (3).
    EXPECT_EQ(DefaultFolderName(isTaken), "新しいフォルダ(3)");
    // Only the second exists: the plain name is free again.
    taken = {"新しいフォルダ(1)"};
    EXPECT_EQ(DefaultFolderName(isTaken), "新しいフォルダ");
}

TEST(FolderTreeRules, NamesThatReadAsNumbers)
{
    // Accepted forms include spaces around the number, a sign, a thousands separator, an exponent,
    // a leading dot, an &H hex prefix, full-width digits and parentheses. An empty or blank name,
    // letters mixed with digits, two dots, a bad hex digit and a bare exponent are rejected.
    for (const char* n : {"123", " 12 ", "-4.5", "+3", "1,000", "1e3", ".5", "&H1F", "１２３", "(12)"})
        EXPECT_TRUE(FolderNameIsNumeric(QString::fromUtf8(n))) << n;
    for (const char* n : {"", " ", "A1", "1A", "No.1", "12-3", "1.2.3", "&HG", "第1工区", "e5"})
        EXPECT_FALSE(FolderNameIsNumeric(QString::fromUtf8(n))) << n;
}

TEST(FolderTreeRules, RenameChecksInOrder)
{
    bool exists = false;
    // The existence callback reads exists by reference, so setting it later changes the answer for
    // the checks that follow.
    auto check = [&](const QString& oldName, const QString& newName) {
        return CheckFolderRename(oldName, newName, [&] { return exists; });
    };
    EXPECT_EQ(check("A", "A"), RenameCheck::Unchanged);
    EXPECT_EQ(check("A", "123"), RenameCheck::Numeric);
    for (const QChar c : ForbiddenFolderNameCharacters())
        EXPECT_EQ(check("A", QStringLiteral("x") + c + "y"), RenameCheck::Forbidden) << QString(c).toStdString();
    EXPECT_EQ(check("A", "B"), RenameCheck::Ok);
    // An empty new name gives Empty, while no folder of that name exists.
    EXPECT_EQ(check("A", ""), RenameCheck::Empty);
    exists = true;
    // With a clash the same rename that was Ok now gives Exists.
    EXPECT_EQ(check("A", "B"), RenameCheck::Exists);
    // The number test comes first.
    EXPECT_EQ(check("A", "12"), RenameCheck::Numeric);

    EXPECT_EQ(ForbiddenFolderNameCharacters(), "\\/:,;*?\"<>|");
    EXPECT_EQ(RenameCheckMessage(RenameCheck::Forbidden),
              QStringLiteral("\\フォルダ名に次の文字は使えません。\r\\ / : , ; * ? \" < > |"));
    EXPECT_EQ(RenameCheckMessage(RenameCheck::Numeric), "数字のみのフォルダ名は利用できません");
    EXPECT_TRUE(RenameCheckMessage(RenameCheck::Ok).isEmpty());
    EXPECT_EQ(RenamedPath("", "X"), "X");
    // An empty parent gives the name alone. Otherwise the parent and the name are joined with a
    // backslash.
    EXPECT_EQ(RenamedPath("A\\B", "X"), "A\\B\\X");
}

} // namespace
