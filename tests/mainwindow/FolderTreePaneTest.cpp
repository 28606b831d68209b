// The folder tree pane on an album in memory: the nodes it shows, what a click reports, the command states, the
// folder commands (new, rename, delete) and the photo counts.
#include "FolderTreeFixture.h"

#include "mainwindow/FolderTreeView.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

QStringList rootTexts(const FolderTreeModel& model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.item(r)->text();
    return texts;
}

QHash<QString, bool> lastStates(const QSignalSpy& spy)
{
    QHash<QString, bool> m;
    for (const QList<QVariant>& call : spy)
        m.insert(call.at(0).toString(), call.at(1).toBool());
    return m;
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes

TEST_F(FolderTreeTest, RootsShowTheUnsortedBoxFirstThenTheManagementBoxThenUserFolders)
{
    attach();
    const FolderTreeModel& m = *pane->model();
    EXPECT_EQ(rootTexts(m), (QStringList{"未整理箱", "工事管理情報", "A", "D"}));
    // The management box is the first node made although it shows second.
    EXPECT_EQ(m.nodeIndex(node("工事管理情報")), 1);
    EXPECT_EQ(m.nodeIndex(node("未整理箱")), 2);
    // User folders come with all their descendants, keyed by full path, named by name.
    ASSERT_NE(node("A\\B\\C"), nullptr);
    EXPECT_EQ(node("A\\B\\C")->text(), "C");
    EXPECT_EQ(node("A\\B\\C")->parent(), node("A\\B"));
    EXPECT_EQ(node("A\\B")->data(FolderTreeModel::ImageRole).toString(), "Closed");
    EXPECT_EQ(node("工事管理情報")->data(FolderTreeModel::ImageRole).toString(), "INDEX");
    EXPECT_EQ(pane->getFolderList("A\\B")->FolNumber(), 3);
    EXPECT_EQ(pane->getFolderList("X"), nullptr);
}

TEST_F(FolderTreeTest, MasterRootsAreInsertedFirstAndExpandedOneLevelAtATime)
{
    FolderList* m = folder("M", FolderType::Master, 0, nullptr, 4);
    FolderList* m1 = folder("M1", FolderType::Master, 0, m, 1);
    folder("M2", FolderType::Master, 0, m1, 1);
    folder("Empty", FolderType::Master, 0, nullptr, 5);
    folder("Odd", "Other", 9, nullptr, 6); // a type the tree does not show
    attach();
    FolderTreeModel& model = *pane->model();
    EXPECT_EQ(rootTexts(model), (QStringList{"Empty", "M", "未整理箱", "工事管理情報", "A", "D"}));
    EXPECT_EQ(pane->MasterName(), "Empty");
    // A master with children shows one placeholder; one without shows none.
    QStandardItem* mNode = node("M");
    ASSERT_EQ(mNode->rowCount(), 1);
    EXPECT_EQ(mNode->child(0)->text(), FolderTreeModel::kNotExpanded);
    EXPECT_EQ(node("Empty")->rowCount(), 0);
    EXPECT_EQ(node("M\\M1"), nullptr);

    EXPECT_TRUE(model.expandNode(mNode));
    ASSERT_NE(node("M\\M1"), nullptr);
    EXPECT_EQ(node("M\\M1")->child(0)->text(), FolderTreeModel::kNotExpanded);
    EXPECT_EQ(node("M\\M1\\M2"), nullptr);
    EXPECT_FALSE(model.expandNode(mNode)); // already done

    // Finding the node of a master folder makes it exist.
    QStandardItem* found = model.FindFolderNode("M\\M1\\M2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, node("M\\M1\\M2"));

    // The tree view expanding the node does the same.
    FolderList* n = folder("N", FolderType::Master, 0, nullptr, 7);
    folder("N1", FolderType::Master, 0, n, 1);
    pane->setFolderList(&root);
    pane->treeView()->expand(pane->model()->indexFromItem(node("N")));
    EXPECT_NE(node("N\\N1"), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Clicks

TEST_F(FolderTreeTest, ClickReportsANewCurrentFolderOnce)
{
    attach();
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    QSignalSpy status(pane.get(), &SortPhotoFolderCtl::changeStatusBar);
    click("A\\B");
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toString(), "A\\B");
    EXPECT_EQ(current.at(0).at(1).value<FolderList*>(), root.SearchFolder("A\\B").get());
    EXPECT_EQ(pane->currentFolderPath(), "A\\B");
    EXPECT_EQ(pane->CurrentFolder(), "A\\B");
    EXPECT_EQ(pane->CurrentTreeNode(), node("A\\B"));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("%1:B").arg(pane->model()->nodeIndex(node("A\\B"))));

    // The folder that is already current raises nothing.
    click("A\\B");
    pane->nodeClick(node("A\\B"));
    EXPECT_EQ(current.count(), 1);
    click("D");
    click("A\\B");
    EXPECT_EQ(current.count(), 3);
    // A key without a node is ignored.
    click("Z");
    EXPECT_EQ(current.count(), 3);
    EXPECT_EQ(pane->currentFolderPath(), "A\\B");
}

TEST_F(FolderTreeTest, ClickOnTheManagementBoxKeepsTheCurrentFolder)
{
    int editorRuns = 0;
    attach();
    FolderTreeServices services;
    services.editIndexData = [&] { ++editorRuns; };
    pane->setServices(services);
    click("A");
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    pane->nodeClick(node("工事管理情報"));
    EXPECT_EQ(editorRuns, 1);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(pane->currentFolderPath(), "A");
    EXPECT_EQ(pane->CurrentTreeNode(), node("A"));

    // With the mouse the selection ends on the unsorted box, still without a change of folder.
    pane->resize(300, 400);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    QTreeView* view = pane->treeView();
    const QRect r = view->visualRect(pane->model()->indexFromItem(node("工事管理情報")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(editorRuns, 2);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(pane->currentFolderPath(), "A");
    EXPECT_EQ(pane->CurrentFolder(), "未整理箱");
}

TEST_F(FolderTreeTest, MouseDownOnEmptySpaceClearsTheSelection)
{
    Glob().FolderClipboard = QStringList{"A"};
    attach();
    connectAllCommands();
    pane->resize(300, 400);
    pane->show();
    QApplication::setActiveWindow(pane.get());
    pane->treeView()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    const bool inPane = pane->isAncestorOf(QApplication::focusWidget());
    click("A");
    QSignalSpy states(pane.get(), &SortPhotoFolderCtl::changeCommandEnabled);
    QTreeView* view = pane->treeView();
    const QPoint empty(10, view->viewport()->height() - 5);
    ASSERT_FALSE(view->indexAt(empty).isValid());

    // A right click: the context menu shows what is possible on empty space, then closes.
    QHash<QString, bool> menu;
    QHash<QString, bool> sent;
    QTimer::singleShot(0, pane.get(), [&] {
        for (const char* name : {"mnuEditFolderNew", "mnuEditFolderPaste", "mnuEditDelete", "mnuEditRename",
                                 "mnuEditFolderCopy", "mnuEditPhotoPaste", "mnuPopupPrint", "mnuPopupExportXml",
                                 "mnuExPand", "mnuEditPhotoInportFile", "mnuEditFolderInportFile"})
            menu.insert(name, pane->menuItem(name)->isEnabled());
        sent = lastStates(states);
        pane->contextMenu()->close();
    });
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, empty);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, empty);

    EXPECT_EQ(pane->selectedNode(), nullptr);
    EXPECT_EQ(pane->CurrentFolder(), "");
    EXPECT_EQ(pane->CurrentTreeNode(), nullptr);
    for (const char* k : {"EditDelete", "EditRename", "EditFolderCopy", "EditPhotoPaste", "PopupPrint",
                          "PopupExportXML", "ExPand", "EditPhotoInportFile", "EditFolderInportFile"}) {
        EXPECT_FALSE(sent.value(k, true)) << k;
        const QString item = k == QLatin1String("PopupExportXML") ? QStringLiteral("mnuPopupExportXml") : "mnu" + QString(k);
        EXPECT_FALSE(menu.value(item, true)) << k;
    }
    // The focus stays in the pane: a new top-level folder and the folder paste are possible.
    EXPECT_TRUE(inPane);
    EXPECT_EQ(sent.value("EditFolderNew"), inPane);
    EXPECT_EQ(sent.value("EditFolderPaste"), inPane);
    EXPECT_EQ(menu.value("mnuEditFolderNew"), inPane);
    EXPECT_EQ(menu.value("mnuEditFolderPaste"), inPane);
    // The current folder of the list stays what it was, also once the tree has the focus back.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->currentFolderPath(), "A");
    EXPECT_EQ(pane->selectedNode(), nullptr);
}

// The folder mail is offered on a selected folder with photos only, so it is never there without a folder to send:
// before anything is selected and after a click on empty space it is neither offered nor carried out.
TEST_F(FolderTreeTest, FolderMailNeedsASelectedFolder)
{
    photo(1, "A\\B");
    attach();
    QStringList calls;
    pane->setCommandHandler("ToolPostwick", [&] { calls << "mail"; });
    pane->show();
    QSignalSpy states(pane.get(), &SortPhotoFolderCtl::changeCommandEnabled);
    EXPECT_FALSE(pane->isCommandAvailable("ToolPostwick"));
    pane->doCommand("ToolPostwick");
    EXPECT_TRUE(calls.isEmpty());

    click("A");
    EXPECT_TRUE(lastStates(states).value("ToolPostwick"));
    EXPECT_TRUE(pane->isCommandAvailable("ToolPostwick"));
    pane->doCommand("ToolPostwick");
    EXPECT_EQ(calls, QStringList{"mail"});

    QTreeView* view = pane->treeView();
    QCoreApplication::processEvents();
    const QPoint empty(10, view->viewport()->height() - 5);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    ASSERT_EQ(pane->selectedNode(), nullptr);
    EXPECT_FALSE(lastStates(states).value("ToolPostwick", true));
    EXPECT_FALSE(pane->isCommandAvailable("ToolPostwick"));
    pane->doCommand("ToolPostwick");
    EXPECT_EQ(calls, QStringList{"mail"});
}

// A command whose work is not connected is reported impossible and its item and button stay disabled whatever the
// tables say; connecting it sends its state again. The tree's own folder commands are always there.
TEST_F(FolderTreeTest, CommandsNotConnectedAreDisabledAndDoNothing)
{
    Glob().PhotoClipboard = QStringList{"P0000001"};
    Glob().FolderClipboard = QStringList{"D"};
    photo(1, "A\\B");
    attach();
    QSignalSpy states(pane.get(), &SortPhotoFolderCtl::changeCommandEnabled);
    QSignalSpy master(pane.get(), &SortPhotoFolderCtl::ShowFolderEditTree);
    click("A");
    auto s = lastStates(states);
    for (const char* k : {"EditPhotoInportFile", "EditFolderInportFile", "PopupPrint", "PopupExportXML", "ToolPostwick"})
        EXPECT_FALSE(s.value(k, true)) << k;
    for (const char* k : {"EditFolderNew", "EditDelete", "EditRename", "ExPand", "EditPhotoPaste", "EditFolderCopy",
                          "EditFolderPaste"})
        EXPECT_TRUE(s.value(k)) << k;
    for (const char* name : {"mnuEditPhotoInport", "mnuEditPhotoInportFile", "mnuEditFolderInportFile",
                             "mnuJpegXMP_InportFile", "mnuEditFolderSearch", "mnuCheck", "mnuPopupPrint",
                             "mnuPopupExportXml"})
        EXPECT_FALSE(pane->menuItem(name)->isEnabled()) << name;
    for (const char* name : {"mnuExPand", "mnuEditFolderNew", "mnuEditDelete", "mnuEditRename", "mnuEditPhotoPaste",
                             "mnuEditFolderCopy", "mnuEditFolderPaste"})
        EXPECT_TRUE(pane->menuItem(name)->isEnabled()) << name;
    for (const char* key : {"MasterFolder", "EditFolderOrder", "EditFolderSearch", "ReadEX"})
        EXPECT_FALSE(pane->toolButton(key)->isEnabled()) << key;
    for (const char* key : {"MasterFolder", "EditFolderSearch", "PopupPrint", "Check", "EditFolderOrder", "ReadEX"})
        EXPECT_FALSE(pane->isCommandAvailable(QLatin1String(key))) << key;
    pane->doCommand("MasterFolder");
    EXPECT_EQ(master.count(), 0);

    // The photo intake arrives: the imports' states are sent again and their items open; the file import asks for
    // the files (cancelled here).
    states.clear();
    pane->setPhotoListManager(&intake);
    EXPECT_TRUE(lastStates(states).value("EditPhotoInportFile"));
    EXPECT_TRUE(lastStates(states).value("EditFolderInportFile"));
    EXPECT_TRUE(pane->menuItem("mnuEditPhotoInportFile")->isEnabled());
    EXPECT_TRUE(pane->menuItem("mnuEditFolderInportFile")->isEnabled());
    EXPECT_TRUE(pane->menuItem("mnuEditPhotoInport")->isEnabled());
    // The drop window's item waits for its opener.
    EXPECT_FALSE(pane->menuItem("mnuJpegXMP_InportFile")->isEnabled());
    pane->menuItem("mnuEditPhotoInportFile")->trigger();
    EXPECT_EQ(seam.fileDialogs().size(), 1);
    // The check arrives: its item (never sent a state) follows.
    FolderTreeServices services;
    services.checkFolder = [](FolderList&, const QString&) {};
    pane->setServices(services);
    EXPECT_TRUE(pane->menuItem("mnuCheck")->isEnabled());
    pane->setMasterBrowserAvailable(true);
    EXPECT_TRUE(pane->toolButton("MasterFolder")->isEnabled());
}

TEST_F(FolderTreeTest, EnablingFollowsThePane)
{
    Glob().PhotoClipboard = QStringList{"P0000001"};
    attach();
    connectAllCommands();
    QSignalSpy states(pane.get(), &SortPhotoFolderCtl::changeCommandEnabled);
    pane->setPaneEnabled(false);
    for (const auto& call : states)
        EXPECT_FALSE(call.at(1).toBool()) << call.at(0).toString().toStdString();
    EXPECT_FALSE(pane->treeView()->isEnabled());
    EXPECT_FALSE(pane->toolButton("EditFolderNew")->isEnabled());
    states.clear();
    pane->setPaneEnabled(true);
    auto s = lastStates(states);
    EXPECT_TRUE(s["EditFolderNew"]);
    EXPECT_TRUE(s["EditFolderSearch"]);
    EXPECT_FALSE(s["EditDelete"]);
    EXPECT_TRUE(pane->toolButton("EditFolderNew")->isEnabled());
    EXPECT_FALSE(pane->toolButton("EditDelete")->isEnabled());

    // A user folder with photos below it.
    photo(1, "A\\B\\C");
    states.clear();
    click("A");
    s = lastStates(states);
    for (const char* k : {"EditDelete", "EditRename", "PopupPrint", "PopupExportXML", "EditFolderCopy", "EditPhotoPaste"})
        EXPECT_TRUE(s[k]) << k;
    EXPECT_TRUE(pane->menuItem("mnuEditDelete")->isEnabled());
    // The unsorted box: no delete, rename, copy or export.
    photo(2, "未整理箱");
    click("未整理箱");
    s = lastStates(states);
    for (const char* k : {"EditDelete", "EditRename", "EditFolderCopy", "PopupExportXML"})
        EXPECT_FALSE(s[k]) << k;
    EXPECT_TRUE(s["PopupPrint"]);
    // A general album hides the export item instead of disabling it.
    pane->setGeneralAlbum(true);
    click("A");
    EXPECT_FALSE(pane->menuItem("mnuPopupExportXml")->isVisible());
}

// ---------------------------------------------------------------------------------------------------------------
// New folder

TEST_F(FolderTreeTest, NewFoldersTakeTheFirstFreeDefaultName)
{
    attach();
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    click("A");
    pane->doCommand("EditFolderNew");
    ASSERT_NE(node("A\\新しいフォルダ"), nullptr);
    EXPECT_EQ(node("A\\新しいフォルダ")->parent(), node("A"));
    EXPECT_EQ(node("A\\新しいフォルダ")->row(), 1); // the last child
    EXPECT_EQ(current.last().at(0).toString(), "A\\新しいフォルダ");
    EXPECT_EQ(pane->CurrentTreeNode(), node("A\\新しいフォルダ"));
    EXPECT_EQ(pane->CurrentFolder(), "A\\新しいフォルダ");
    // Its row: the next number, under A, after B.
    const FolderRow row = store.rows.folders.value(6);
    EXPECT_EQ(row.FolderMei, "新しいフォルダ");
    EXPECT_EQ(row.FolderType, "User");
    EXPECT_EQ(row.ParentNo, 2);
    EXPECT_EQ(row.POrder, 2);
    EXPECT_EQ(root.SearchFolder("A\\新しいフォルダ")->FolNumber(), 6);
    // The label edit of the new node has started.
    EXPECT_TRUE(pane->labelEditing());

    click("A");
    pane->doCommand("EditFolderNew");
    EXPECT_NE(node("A\\新しいフォルダ(1)"), nullptr);
    EXPECT_EQ(store.rows.folders.value(7).POrder, 3);
    // Clicking the folder shown before is reported again.
    const int events = current.count();
    click("A");
    EXPECT_EQ(current.count(), events + 1);
}

TEST_F(FolderTreeTest, NewFolderWithoutSelectionIsTopLevelAndOtherBoxesGetNone)
{
    attach();
    for (const char* key : {"未整理箱", "工事管理情報"}) {
        click(key);
        pane->doCommand("EditFolderNew");
        EXPECT_EQ(store.rows.folders.size(), 6) << key;
    }
    pane->treeView()->selectionModel()->clear();
    pane->doCommand("EditFolderNew");
    ASSERT_NE(node("新しいフォルダ"), nullptr);
    EXPECT_EQ(pane->model()->indexFromItem(node("新しいフォルダ")).row(), pane->model()->rowCount() - 1);
    EXPECT_EQ(store.rows.folders.value(6).ParentNo, -1);
    EXPECT_EQ(store.rows.folders.value(6).POrder, 4);

    // A refused row insert leaves neither a node nor a folder.
    store.failIn = "InsertFolderData";
    pane->treeView()->selectionModel()->clear();
    pane->doCommand("EditFolderNew");
    EXPECT_EQ(node("新しいフォルダ(1)"), nullptr);
    EXPECT_EQ(root.SearchFolder("新しいフォルダ(1)"), nullptr);
}

TEST_F(FolderTreeTest, StartFoldersThenTheUnsortedBoxBecomesCurrent)
{
    attach();
    Glob().StartFolderNames = {"工事写真", "着手前", "工事写真", "D"};
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    pane->doCommand("StartFolderNew");
    EXPECT_EQ(rootTexts(*pane->model()), (QStringList{"未整理箱", "工事管理情報", "A", "D", "工事写真", "着手前"}));
    QStringList reported;
    for (const auto& call : current)
        reported << call.at(0).toString();
    // A name given twice, or one that exists, makes no second folder.
    EXPECT_EQ(reported, (QStringList{"工事写真", "着手前", "未整理箱"}));
    EXPECT_EQ(pane->CurrentFolder(), "未整理箱");
    EXPECT_EQ(store.rows.folders.value(7).FolderMei, "着手前");
}

// ---------------------------------------------------------------------------------------------------------------
// Rename

TEST_F(FolderTreeTest, RenameRefusesBadNames)
{
    attach();
    click("A");
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"123", "数字のみのフォルダ名は利用できません"},
        {"a/b", "\\フォルダ名に次の文字は使えません。\r\\ / : , ; * ? \" < > |"},
        {"D", "新しいフォルダの名前を変更できません。指定されたフォルダ名は既に存在します。別の名前を指定してください。"},
        {"", "新しいフォルダの名前を変更できません。指定されたフォルダ名が空白です。"},
    };
    for (const Case& c : cases) {
        seam.clear();
        EXPECT_FALSE(pane->RenameFolder(node("A"), QString::fromUtf8(c.text))) << c.text;
        ASSERT_EQ(seam.messages().size(), 1) << c.text;
        EXPECT_EQ(seam.messages().at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(seam.messages().at(0).title, "フォルダ名の変更のエラー");
        EXPECT_EQ(seam.messages().at(0).style & MB::IconMask, MB::Critical);
    }
    EXPECT_EQ(root.SearchFolder("A")->key(), "A");
    EXPECT_TRUE(store.rowLog.isEmpty());
    // An unchanged name is no rename and asks nothing.
    seam.clear();
    EXPECT_FALSE(pane->RenameFolder(node("A"), "A"));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(pane->labelEditing());
    // A sibling of the same name elsewhere is no obstacle.
    EXPECT_TRUE(pane->RenameFolder(node("A\\B"), "D"));
    EXPECT_NE(node("A\\D\\C"), nullptr);
}

TEST_F(FolderTreeTest, RenameCarriesPhotosNodesAndBoundAttributes)
{
    PropertyList levels;
    PropertyPtr level = levels.Add();
    level->setKey("工種");
    level->setValue("1");
    PropertyPtr level2 = levels.Add();
    level2->setKey("種別");
    level2->setValue("2");
    photo(1, "A");
    photo(2, "A\\B");
    photo(3, "A\\B\\C");
    photo(4, "D");
    photo(5, "AB"); // a name that merely begins like the folder's
    attach();
    pane->setLevelSettingsProvider([&] { return TreeLevelSettings::Make(&levels, true, "0"); });
    click("A\\B");
    QSignalSpy refresh(pane.get(), &SortPhotoFolderCtl::ListPhotoFolderRefreshView);

    ASSERT_TRUE(pane->RenameFolder(node("A"), "X"));
    EXPECT_EQ(keysOfPhotos(), (QStringList{"P0000001@X", "P0000002@X\\B", "P0000003@X\\B\\C", "P0000004@D",
                                           "P0000005@AB"}));
    // The folder's row first, then every photo's row in its folder.
    EXPECT_EQ(store.rowLog, (QStringList{"rename -1 A X", "folder P0000001 2 X", "folder P0000002 3 X\\B",
                                     "folder P0000003 4 X\\B\\C"}));
    EXPECT_EQ(photos.Item("P0000003")->propertyList()->Item("工種")->text(), "X");
    EXPECT_EQ(photos.Item("P0000003")->propertyList()->Item("種別")->text(), "B");
    EXPECT_EQ(photos.Item("P0000004")->propertyList()->Item("工種")->text(), "");
    // Nodes and folders.
    EXPECT_EQ(node("A"), nullptr);
    ASSERT_NE(node("X\\B\\C"), nullptr);
    EXPECT_EQ(node("X")->text(), "X");
    EXPECT_EQ(root.SearchFolder("X\\B\\C")->FolNumber(), 4);
    // The counts did not change and the current folder followed the rename.
    EXPECT_EQ(count("X"), 3);
    EXPECT_EQ(count("X\\B"), 2);
    EXPECT_EQ(pane->currentFolderPath(), "X\\B");
    EXPECT_FALSE(photos.folderRenameActive());
    EXPECT_FALSE(pane->labelEditing());
    EXPECT_EQ(refresh.count(), 1);
}

TEST_F(FolderTreeTest, ARefusedFolderRowRenameChangesNothing)
{
    photo(1, "A\\B");
    attach();
    store.failIn = "RenameFolderData";
    EXPECT_FALSE(pane->RenameFolder(node("A"), "X"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().at(0).text, "duplicate row");
    EXPECT_EQ(keysOfPhotos(), QStringList{"P0000001@A\\B"});
    EXPECT_NE(node("A\\B"), nullptr);
    EXPECT_EQ(root.SearchFolder("A")->key(), "A");
}

TEST_F(FolderTreeTest, LabelEditsOnlyForUserFolders)
{
    attach();
    EXPECT_TRUE(pane->beforeLabelEdit(node("A")));
    EXPECT_TRUE(pane->labelEditing());
    pane->setLabelEditing(false);
    EXPECT_FALSE(pane->beforeLabelEdit(node("未整理箱")));
    EXPECT_TRUE(pane->labelEditing()); // the next drag start is ignored in any case
    EXPECT_FALSE(pane->beforeLabelEdit(node("工事管理情報")));

    // Through the view: the editor opens on a user folder only, and its end is the rename.
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    FolderTreeView* view = pane->treeView();
    click("D");
    pane->doCommand("EditRename");
    EXPECT_TRUE(view->isEditing());
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("E");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NE(node("E"), nullptr);
    EXPECT_EQ(store.rowLog, QStringList{"rename -1 D E"});
    click("未整理箱");
    pane->doCommand("EditRename");
    EXPECT_FALSE(view->isEditing());
}

// Through the view: a sibling's name ends the edit with one box and opens it once more; leaving that edit by a focus
// change, or ending an edit with the name unchanged, shows nothing.
TEST_F(FolderTreeTest, ALabelEditShowsARefusalOnceAndNeverLoops)
{
    attach();
    pane->resize(300, 400);
    pane->show();
    QApplication::setActiveWindow(pane.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    FolderTreeView* view = pane->treeView();
    auto openEditor = [&]() -> QLineEdit* {
        for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>()) {
            if (line->isVisible())
                return line;
        }
        return nullptr;
    };
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    view->setFocus(Qt::MouseFocusReason);
    click("D");
    pane->doCommand("EditRename");
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(view->isEditing());

    pane->doCommand("EditRename");
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("A");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().at(0).title, "フォルダ名の変更のエラー");
    EXPECT_TRUE(view->isEditing());
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "D");
    view->setFocus(Qt::MouseFocusReason); // a click into the tree beside the editor
    settle();
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(view->isEditing());
    EXPECT_NE(node("D"), nullptr);
    EXPECT_TRUE(store.rowLog.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Delete

TEST_F(FolderTreeTest, DeletingAnEmptyFolderAsksTheShortQuestion)
{
    attach();
    click("D");
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    seam.answer(MsgResult::No);
    pane->doCommand("EditDelete");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().at(0).text, "フォルダ 'D' を削除してもよろしいですか？");
    EXPECT_EQ(seam.messages().at(0).title, "フォルダの削除確認");
    EXPECT_EQ(seam.messages().at(0).style, MB::Question | MB::YesNo | MB::DefaultButton2);
    EXPECT_NE(node("D"), nullptr);

    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_EQ(node("D"), nullptr);
    EXPECT_EQ(root.SearchFolder("D"), nullptr);
    EXPECT_FALSE(store.rows.folders.contains(5));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toString(), "");
    EXPECT_EQ(current.at(0).at(1).value<FolderList*>(), nullptr);
    EXPECT_EQ(pane->currentFolderPath(), "");
}

// A folder whose row cannot be deleted (the store says why) keeps its node, in the tree as in the pane; the folders
// below it whose rows went lose theirs.
TEST_F(FolderTreeTest, AFolderWhoseRowStaysKeepsItsNode)
{
    attach();
    click("A");
    store.refusedFolderDeletes = {2};
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_NE(node("A"), nullptr);
    EXPECT_EQ(node("A\\B"), nullptr);
    EXPECT_EQ(node("A\\B\\C"), nullptr);
    EXPECT_TRUE(root.SearchFolder("A"));
    EXPECT_FALSE(root.SearchFolder("A\\B"));
    EXPECT_TRUE(store.rows.folders.contains(2));
    EXPECT_FALSE(store.rows.folders.contains(3));
    EXPECT_FALSE(store.rows.folders.contains(4));

    // Nothing can be deleted: the whole folder stays.
    store.refusedFolderDeletes.clear();
    store.failIn = "DeleteFolderData";
    click("D");
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_NE(node("D"), nullptr);
    EXPECT_TRUE(root.SearchFolder("D"));
}

TEST_F(FolderTreeTest, DeletingAFolderMovesItsPhotosToTheUnsortedBox)
{
    photo(1, "A\\B\\C");
    photo(2, "D");
    photo(3, "A\\B\\C");
    photo(4, "未整理箱");
    attach();
    click("A");
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().at(0).text,
              "フォルダ 'A' を削除してもよろしいですか？\r\n(※フォルダ内の写真は未整理箱へ移動されます)");
    EXPECT_EQ(keysOfPhotos(), (QStringList{"P0000001@未整理箱", "P0000002@D", "P0000003@未整理箱", "P0000004@未整理箱"}));
    EXPECT_EQ(store.rowLog, (QStringList{"unsorted P0000001", "unsorted P0000003"}));
    // The folder with its subtree and their rows are gone, children first.
    EXPECT_EQ(node("A"), nullptr);
    EXPECT_EQ(node("A\\B\\C"), nullptr);
    EXPECT_EQ(root.SearchFolder("A"), nullptr);
    for (qint32 no : {2, 3, 4})
        EXPECT_FALSE(store.rows.folders.contains(no)) << no;
    EXPECT_TRUE(store.log.join(",").endsWith("DeleteFolderData 4,DeleteFolderData 3,DeleteFolderData 2"));
    EXPECT_EQ(count("未整理箱"), 3);
    EXPECT_FALSE(pane->PhotoBusy());
}

TEST_F(FolderTreeTest, OnlyUserFoldersAreDeleted)
{
    FolderList* m = folder("M", FolderType::Master, 0, nullptr, 4);
    folder("M1", FolderType::Master, 0, m, 1);
    attach();
    for (const char* key : {"未整理箱", "工事管理情報", "M"}) {
        click(key);
        pane->doCommand("EditDelete");
        EXPECT_NE(node(key), nullptr) << key;
    }
    EXPECT_TRUE(seam.messages().isEmpty());
    // Nor while another photo operation runs.
    pane->setPhotoBusy(true);
    click("D");
    pane->doCommand("EditDelete");
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_NE(node("D"), nullptr);
}

// Stopping the move keeps the folder and every photo not yet moved; the photos moved so far are in the unsorted
// box in memory as in their rows.
TEST_F(FolderTreeTest, StoppingADeleteKeepsTheFolderAndTheRemainingPhotos)
{
    photo(1, "A");
    photo(2, "A\\B");
    photo(3, "A\\B\\C");
    attach();
    store.onPhotoWrite = [](int n) {
        if (n != 2)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<frm_Progress*>(w))
                progress->state().requestStop();
        }
    };
    click("A");
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    seam.answer(MsgResult::Yes); // delete
    seam.answer(MsgResult::Yes); // stop
    pane->doCommand("EditDelete");
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages().at(1).text, "中止してもよろしいですか？");
    EXPECT_EQ(seam.messages().at(1).title, "確認");
    EXPECT_EQ(keysOfPhotos(), (QStringList{"P0000001@未整理箱", "P0000002@未整理箱", "P0000003@A\\B\\C"}));
    EXPECT_EQ(store.rowLog, (QStringList{"unsorted P0000001", "unsorted P0000002"}));
    ASSERT_NE(node("A\\B\\C"), nullptr);
    ASSERT_NE(root.SearchFolder("A\\B\\C"), nullptr);
    for (qint32 no : {2, 3, 4})
        EXPECT_TRUE(store.rows.folders.contains(no)) << no;
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("未整理箱"), 2);
    EXPECT_FALSE(pane->PhotoBusy());
}

TEST_F(FolderTreeTest, AnsweringNoToTheStopQuestionFinishesTheDelete)
{
    photo(1, "A");
    photo(2, "A\\B");
    attach();
    store.onPhotoWrite = [](int n) {
        if (n != 1)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<frm_Progress*>(w))
                progress->state().requestStop();
        }
    };
    click("A");
    seam.answer(MsgResult::Yes);
    seam.answer(MsgResult::No);
    pane->doCommand("EditDelete");
    EXPECT_EQ(keysOfPhotos(), (QStringList{"P0000001@未整理箱", "P0000002@未整理箱"}));
    EXPECT_EQ(node("A"), nullptr);
    EXPECT_EQ(seam.messages().size(), 2); // the stop was asked once
}

TEST_F(FolderTreeTest, AFailedPhotoRowEndsTheDeleteWithTheFolderKept)
{
    photo(1, "A");
    photo(2, "A\\B");
    photo(3, "A\\B\\C");
    attach();
    store.failPhotoWriteAt = 2;
    click("A");
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_EQ(keysOfPhotos(), (QStringList{"P0000001@未整理箱", "P0000002@A\\B", "P0000003@A\\B\\C"}));
    EXPECT_NE(node("A"), nullptr);
    EXPECT_TRUE(store.rows.folders.contains(2));
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages().at(1).style & MB::IconMask, MB::Exclamation);
    EXPECT_FALSE(pane->PhotoBusy());
}

// ---------------------------------------------------------------------------------------------------------------
// Counts

TEST_F(FolderTreeTest, CountsCoverTheFolderAndEverythingBelowIt)
{
    photo(1, "A");
    photo(2, "A");
    for (int i = 3; i <= 5; ++i)
        photo(i, "A\\B");
    attach();
    EXPECT_EQ(count("A"), 5);
    EXPECT_EQ(count("A\\B"), 3);
    EXPECT_TRUE(node("A\\B\\C")->data(FolderTreeModel::CountRole).isNull());
    EXPECT_TRUE(node("D")->data(FolderTreeModel::CountRole).isNull());
    const QModelIndex a = pane->model()->indexFromItem(node("A"));
    EXPECT_EQ(FolderTreeDelegate::CountText(a), " (5)");
    EXPECT_EQ(FolderTreeDelegate::CountText(pane->model()->indexFromItem(node("D"))), "");
}

TEST_F(FolderTreeTest, CountsFollowPhotosAddedMovedAndRemoved)
{
    photo(1, "A\\B");
    attach();
    // Added.
    PhotoPtr p = photo(2, "A\\B\\C");
    EXPECT_EQ(count("A\\B\\C"), 1);
    EXPECT_EQ(count("A\\B"), 2);
    EXPECT_EQ(count("A"), 2);
    // Moved: every ancestor of the old folder loses it, every ancestor of the new one gains it.
    p->setFolderKey("D");
    EXPECT_EQ(count("A\\B\\C"), 0);
    EXPECT_TRUE(node("A\\B\\C")->data(FolderTreeModel::CountRole).isNull());
    EXPECT_EQ(count("A\\B"), 1);
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("D"), 1);
    // Moved through the level fill, as every placing does.
    SetTreeLevelProperty(*p, "A\\B\\C", root.SearchFolder("A\\B\\C").get(), TreeLevelSettings{});
    EXPECT_EQ(count("A"), 2);
    EXPECT_EQ(count("D"), 0);
    // Removed.
    photos.HalRemove(p);
    EXPECT_EQ(count("A\\B\\C"), 0);
    EXPECT_EQ(count("A"), 1);
    // A folder key without a node changes nothing.
    photo(3, "Z\\Y");
    EXPECT_EQ(count("A"), 1);
    // The recount agrees with what the events kept.
    const int before = count("A");
    pane->RefreshView();
    EXPECT_EQ(count("A"), before);
    EXPECT_EQ(count("A\\B"), 1);
}

TEST_F(FolderTreeTest, CountsSwitchedOffShowNone)
{
    photo(1, "A");
    attach();
    EXPECT_EQ(count("A"), 1);
    pane->setGetFileCount(false);
    // Switching off does not recount; the next RefreshView empties every tag.
    EXPECT_EQ(count("A"), 1);
    pane->RefreshView();
    for (QStandardItem* n : pane->model()->nodes())
        EXPECT_TRUE(n->data(FolderTreeModel::CountRole).isNull()) << n->text().toStdString();
    // Events change nothing while off.
    PhotoPtr p = photo(2, "A\\B");
    p->setFolderKey("D");
    photos.HalRemove(p);
    for (QStandardItem* n : pane->model()->nodes())
        EXPECT_TRUE(n->data(FolderTreeModel::CountRole).isNull()) << n->text().toStdString();
    EXPECT_EQ(FolderTreeDelegate::CountText(pane->model()->indexFromItem(node("A"))), "");
    // On again: the next RefreshView shows them.
    pane->setGetFileCount(true);
    pane->RefreshView();
    EXPECT_EQ(count("A"), 1);
}

TEST_F(FolderTreeTest, ANewPhotoListRecountsAndForgetsTheSearch)
{
    photo(1, "D");
    attach();
    PhotoList other;
    other.setPhotoPropertyList(photos.PhotoPropertyList());
    FolderTreeServices services;
    services.searchPhotos = [](const QString&, PhotoList*) { return std::make_shared<PhotoList>(); };
    pane->setServices(services);
    pane->doCommand("EditFolderSearch");
    EXPECT_NE(pane->SearchResult(), nullptr);
    pane->setPhotoList(&other);
    EXPECT_EQ(pane->SearchResult(), nullptr);
    EXPECT_EQ(count("D"), 0);
    // The old list's events no longer reach the tree.
    photo(2, "D");
    EXPECT_EQ(count("D"), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Album change

// A new album's first click is reported even when its folder has the path of the folder current in the last one.
TEST_F(FolderTreeTest, ClosingTheAlbumForgetsTheCurrentFolder)
{
    attach();
    click("A");
    EXPECT_EQ(pane->currentFolderPath(), "A");
    pane->setPaneEnabled(false);
    pane->setPhotoList(nullptr);
    pane->setFolderList(nullptr);
    EXPECT_EQ(pane->currentFolderPath(), "");
    EXPECT_EQ(pane->model()->rowCount(), 0);
    EXPECT_EQ(pane->CurrentFolder(), "");

    FakeAlbumStore store2;
    FolderList root2(&store2);
    FolderListPtr a = root2.Add();
    a->setKey("A");
    a->setFolderType(FolderType::User);
    a->setFolNumber(2);
    pane->setFolderList(&root2);
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    click("A");
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(1).value<FolderList*>(), a.get());
    pane->setFolderList(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Other commands

TEST_F(FolderTreeTest, CommandsReachTheirServicesAndHandlers)
{
    photo(1, "A\\B");
    photo(2, "D");
    attach();
    QStringList calls;
    FolderTreeServices services;
    services.printFolder = [&](FolderList& f, const QString& path) { calls << QStringLiteral("print %1 %2").arg(f.FolNumber()).arg(path); };
    services.checkFolder = [&](FolderList& f, const QString& path) { calls << QStringLiteral("check %1 %2").arg(f.FolNumber()).arg(path); };
    services.exportFolder = [&](const QString& path) { calls << "export " + path; };
    services.showFolderOrder = [&] {
        calls << "order";
        pane->setFolderList(&root);
        pane->Refresh();
    };
    pane->setServices(services);
    pane->setCommandHandler("ToolPostwick", [&] { calls << "mail"; });
    pane->setMasterBrowserAvailable(true);
    QSignalSpy master(pane.get(), &SortPhotoFolderCtl::ShowFolderEditTree);

    click("A");
    pane->doCommand("PopupPrint");
    pane->doCommand("Check");
    pane->doCommand("PopupExportXML");
    pane->doCommand("ToolPostwick");
    pane->doCommand("MasterFolder");
    pane->doCommand("NoSuchKey");
    EXPECT_EQ(calls, (QStringList{"print 2 A", "check 2 A", "export A", "mail"}));
    EXPECT_EQ(master.count(), 1);
    // The export's scope travels as the photos' selection.
    EXPECT_TRUE(photos.Item("P0000001")->IsSelected());
    EXPECT_FALSE(photos.Item("P0000002")->IsSelected());

    // The order window rebuilds the tree; the remembered folder becomes current again.
    calls.clear();
    QSignalSpy current(pane.get(), &SortPhotoFolderCtl::changeCurrentNode);
    pane->doCommand("EditFolderOrder");
    EXPECT_EQ(calls, QStringList{"order"});
    EXPECT_EQ(pane->CurrentFolder(), "A");
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(count("A"), 1);

    // "ExPand" opens the selected node and everything below it.
    pane->doCommand("ExPand");
    EXPECT_TRUE(pane->treeView()->isExpanded(pane->model()->indexFromItem(node("A\\B"))));
}

TEST_F(FolderTreeTest, SearchStepsNeedASearchFirst)
{
    photo(1, "A");
    attach();
    auto result = std::make_shared<PhotoList>();
    int steps = 0;
    FolderTreeServices services;
    services.searchPhotos = [&](const QString& folder, PhotoList* all) {
        EXPECT_EQ(folder, "A");
        EXPECT_EQ(all, &photos);
        return result;
    };
    services.searchStep = [&](PhotoList& list, bool next) -> std::pair<PhotoPtr, PropertyPtr> {
        ++steps;
        EXPECT_EQ(&list, result.get());
        if (!next)
            return {};
        const PhotoPtr p = photos.Item("P0000001");
        return {p, p->propertyList()->Item("工種")};
    };
    pane->setServices(services);
    QSignalSpy found(pane.get(), &SortPhotoFolderCtl::searchPhotoFound);
    pane->SearchPhotoNext();
    EXPECT_EQ(steps, 0);
    click("A");
    pane->doCommand("EditFolderSearch");
    pane->SearchPhotoNext();
    pane->SearchPhotoPrevious();
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(found.count(), 1);
}

TEST_F(FolderTreeTest, MasterSelectorListsTheMasterFiles)
{
    attach();
    testsupport::writeFile(state.dir() + "/masters/土木.xml", "<x/>");
    testsupport::writeFile(state.dir() + "/masters/建築.xml", "<x/>");
    pane->setMasterFolder(state.dir() + "/masters/");
    QStringList names = pane->masterNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.takeFirst(), "(マスタなし)");
    names.sort();
    EXPECT_EQ(names, (QStringList{"土木.xml", "建築.xml"}));
    pane->setMasterFolder(state.dir() + "/none/");
    EXPECT_EQ(pane->masterNames(), QStringList{"(マスタなし)"});
}

} // namespace
