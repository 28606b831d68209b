// No chord chooses in any window: every window class of the program (read from its sources) is opened the way the
// program opens it, with an album of photos open, and walked in every state its choices lead to (each tab page,
// each check box and option button, each item of each list box, the boxes each enables): every widget that can take
// the keyboard gets Alt, Ctrl+Alt, the system key and Ctrl (where that is no standard key) with the first character
// of each item of the window, and the space bar with each of them (Ctrl+Space only takes an item into a selection of
// many), each chord on its own, and no widget of the window changes what it holds. A chord that
// a window's mnemonic, menu or shortcut takes is not sent (the walk sends a key as it reaches a widget when none
// took it); those still work: a button's mnemonic clicks it, a menu's key opens it, the editing keys of a box edit.
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/MasterFolderTree.h"
#include "attributes/PhotoPropertyUI.h"
#include "attributes/SearchPhotoUI.h"
#include "mainwindow/FolderTreeView.h"
#include "check/CheckResultPrint.h"
#include "check/frm_Check.h"
#include "check/frm_CheckPrint.h"
#include "delivery/frm_Preview.h"
#include "exchange/fBoard.h"
#include "common/FileFunctions.h"
#include "delivery/frm_PrintLabel.h"
#include "delivery/MediaLabels.h"
#include "exchange/ReceiveMail.h"
#include "exchange/UnsentMail.h"
#include "exchange/fHalMisousin.h"
#include "attributes/MasterFolderFile.h"
#include "platform/TextCodec.h"
#include "common/AppState.h"
#include "imaging/BrightnessContrastDialog.h"
#include "imaging/PhotoImageUI.h"
#include "imaging/PhotoJoinDialogs.h"
#include "imaging/ResizeImageDialog.h"
#include "imaging/RotateImageDialog.h"
#include "imaging/ShapeSettingsDialog.h"
#include "imaging/TextSettingsDialog.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListRows.h"
#include "printing/AlbumPrintBatchRegistUI.h"
#include "printing/AlbumPrintSettingUI.h"
#include "startmenu/frm_Menu.h"
#include "ui/FormHelpers.h"
#include "ui/M000F.h"
#include "ui/PhotoViewer.h"
#include "ui/PhotoWindow.h"
#include "ui/Waitfrm.h"
#include "ui/frm_Copy.h"
#include "ui/frm_Progress.h"

#include "AlbumLifecycleFixture.h"
#include "ChordWalk.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace mainwindow_WindowChordsTest {

using testsupport::ChordWalk;

class WindowsOnAnAlbum;

// A window of the program and the way the walk opens it. `parts`: the program's widget classes it holds that are no
// window of their own (checked to be met in its walk).
struct WindowWay {
    const char* window;
    QStringList parts;
    std::function<void(WindowsOnAnAlbum&)> open;
};

// Catches a window of a class as it shows, and runs `act` on it from the event loop (inside the window's own loop
// when it is modal).
class ShowWatch : public QObject {
public:
    struct Wait {
        QString window;
        std::function<void(QWidget*)> act;
    };
    QList<Wait> waits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        for (int i = 0; i < waits.size(); ++i) {
            if (QLatin1String(w->metaObject()->className()) != waits[i].window)
                continue;
            const auto act = waits.takeAt(i).act;
            QPointer<QWidget> window = w;
            QTimer::singleShot(0, w, [act, window] {
                if (window)
                    act(window);
            });
            break;
        }
        return false;
    }
};

// The main window on an album of photos in a folder of the tree, and one unsorted.
class WindowsOnAnAlbum : public AlbumLifecycle {
public:
    using AlbumLifecycle::dir;
    using AlbumLifecycle::seam;
    using AlbumLifecycle::window;
    using AlbumLifecycle::filesFolder;
    QList<PhotoPtr> photos;
    ShowWatch watch;
    std::optional<ChordWalk::Result> result;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        // As the program does at start.
        KeepChordsUntyped();
        qApp->installEventFilter(&watch);
        menuSteps << newAlbum(dir + QStringLiteral("/和音.qma"));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
        const QStringList shots = writeShots(QStringLiteral("shot"), 3);
        seam.answerOpen(shots);
        list()->Command_EditPhotoInportFile();
        for (const QString& key : list()->shownPhotoKeys())
            photos << window->album()->photoList()->Item(key);
        ASSERT_EQ(photos.size(), 3);
        // A photo unsorted, for the windows of the unsorted box.
        photos << window->photoListManager()->AddPhotoFromFile(shots.first());
        seam.clear();
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&watch);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && qobject_cast<QDialog*>(w))
                static_cast<QDialog*>(w)->reject();
        AlbumLifecycle::TearDown();
    }

    ListPhotoFolderCtl* list() const { return window->ocxListPhotoFolder(); }

    // The photo list's first photo made the grid's current and selected row.
    void selectFirstPhoto()
    {
        CellGrid* grid = list()->grid();
        const int row = list()->rows().FindPhotoRow(photos.first()->key());
        ASSERT_GT(row, 0);
        grid->setActiveCell(PhotoListColumns::kTitleCol, row);
        grid->selectRow(grid->cells()->cellIndex(PhotoListColumns::kTitleCol, row).row());
        QCoreApplication::processEvents();
    }

    // `act` runs on the first window of that class shown from now on.
    void whenShown(const QString& windowClass, std::function<void(QWidget*)> act)
    {
        watch.waits.append({windowClass, std::move(act)});
    }

    void chooseMenuItem(const char* name)
    {
        QAction* item = window->menuItem(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
    }

    static void close(QWidget* w)
    {
        if (!w)
            return;
        // A window that takes no cancel (a choice that must be made) is ended as its own button ends it.
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
            dialog->reject();
            if (dialog->isVisible())
                dialog->done(QDialog::Accepted);
        } else {
            w->close();
        }
    }

    // The window walked, then closed.
    void walkAndClose(QWidget* w)
    {
        QPointer<QWidget> alive = w;
        result = ChordWalk::walkEveryState(w);
        if (alive && alive->isVisible() && alive != window.get())
            close(alive);
    }

    // Shows a window made here as the program makes it (its own modal loop is not needed to walk it) and waits
    // until it has been walked.
    void showMade(QWidget& w)
    {
        w.show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return result.has_value(); }, 60000)) << "not walked";
    }
};

class WindowChords : public WindowsOnAnAlbum, public ::testing::WithParamInterface<WindowWay> {};

// Opens a sub-window from its owner once the owner shows: `open` runs in the owner, which is closed afterwards.
std::function<void(QWidget*)> thenInside(std::function<void(QWidget*)> open)
{
    return [open](QWidget* owner) {
        QPointer<QWidget> alive = owner;
        open(owner);
        if (alive && alive->isVisible())
            WindowsOnAnAlbum::close(alive);
    };
}

// The data check's result sheet printed as its window prints it: its preview shows.
void printCheckResults()
{
    CellGrid grid;
    grid.setMaxCols(7);
    grid.setMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c)
            grid.setText(c, r, QStringLiteral("項目%1-%2").arg(r).arg(c));
    PrintCheckResults(grid, kStandard);
}

// A window of the photo editor's command `command`, in the editor opened on the photo list's first photo.
WindowWay editorWindow(const char* window, const char* command)
{
    return {window, {}, [command](WindowsOnAnAlbum& t) {
                t.whenShown(QStringLiteral("PhotoImageUI"), thenInside([command](QWidget* w) {
                                w->findChild<QAction*>(QLatin1String(command))->trigger();
                                static_cast<PhotoImageUI*>(w)->editor().CloseCommand();
                            }));
                t.selectFirstPhoto();
                t.list()->Command_EditPhotoImage();
            }};
}

// A menu item of the main window.
WindowWay menuWindow(const char* window, const char* item, QStringList parts = {})
{
    return {window, std::move(parts), [item](WindowsOnAnAlbum& t) { t.chooseMenuItem(item); }};
}

const WindowWay kWays[] = {
    {"AlbumUI",
     {"SortPhotoFolderCtl", "ListPhotoFolderCtl", "TempPhotoFolderCtl", "ImageLabel", "Border", "FlatComboBox",
      "Sample"},
     // With the unsorted box shown.
     [](WindowsOnAnAlbum& t) {
         if (!t.window->unsortedBoxVisible())
             t.window->DispatchCommand(QStringLiteral("TmpVisible"));
         ASSERT_TRUE(t.window->unsortedBoxVisible());
     }},
    // The start menu and its standards catalogue, as the start shows them.
    {"frm_Menu", {},
     [](WindowsOnAnAlbum& t) {
         frm_Menu menu(QString(), t.window.get());
         t.showMade(menu);
     }},
    {"frm_Choice", {},
     [](WindowsOnAnAlbum& t) {
         frm_Menu menu(QString(), t.window.get());
         menu.show();
         QCoreApplication::processEvents();
         menu.setChoice(StartChoice::Catalogue);
         menu.acceptChoice();
     }},
    menuWindow("Yoryo", "mnuAbout"),
    menuWindow("frm_Revision", "mnuRevision"),
    menuWindow("frm_Basic", "mnuSettei"),
    {"AlbumPropertyUI", {"PropertyListCtl", "PropertyCtl", "Sample"},
     [](WindowsOnAnAlbum& t) { t.window->Command_FilePropEdit(QString()); }},
    {"PropertyEdit", {}, [](WindowsOnAnAlbum& t) { t.window->Command_ToolPropertyEdit(); }},
    menuWindow("frm_ModeOrder", "mnuKijunSettei"),
    menuWindow("PhotoFolderKey", "mnuPhotoFolderKeySettei"),
    menuWindow("PropertyMail", "mnuToolPropertyMail"),
    // The mail windows as the main window's mail commands make them (the edition of this album offers no mail).
    {"fHalMisousin", {},
     [](WindowsOnAnAlbum& t) {
         UnsentMail::SendContext send;
         send.photos = t.window->album()->photoList().get();
         send.subject = t.window->album()->HalFilename();
         send.editionCode = QStringLiteral("0");
         send.filesFolder = t.filesFolder(t.window->session().albumFilePath());
         send.store = t.window->album()->store();
         send.parent = t.window.get();
         fHalMisousin window(send, t.window.get());
         t.showMade(window);
     }},
    {"ReceiveMail", {},
     [](WindowsOnAnAlbum& t) {
         ReceiveMail window(Glob().DataFolder, t.filesFolder(t.window->session().albumFilePath()),
                            t.window.get());
         window.setAlbum(t.window->album());
         window.ResetReceiveMail();
         t.showMade(window);
     }},
    menuWindow("frm_XMP", "mnuJpegXMP_Inport"),
    menuWindow("FolderEdit", "mnuToolFolderEdit"),
    // The master browser shows beside the tree from the start on.
    menuWindow("MasterFolderTree", "mnuToolFolderEdit"),
    {"CSVFolderTree", {},
     [](WindowsOnAnAlbum& t) {
         const QString csv = t.dir + QStringLiteral("/folders.csv");
         platform::writeTextCp932(csv, MasterFolderFile::kCsvHeader + QStringLiteral("\r\n着手前,,,,\r\n,1-2区,,,\r\n"));
         t.seam.answerOpen({csv});
         t.chooseMenuItem("mnuCSVFolder");
     }},
    menuWindow("AlbumExportXML", "mnuFileExportXml"),
    menuWindow("frm_Backup", "mnuFileBackUp"),
    // The media labels of the works standard's definition (the command offers them for an album of that standard).
    {"frm_PrintLabel", {"LabelPreviewBox"},
     [](WindowsOnAnAlbum& t) {
         MediaLabels::ShowPrintLabel(*t.window->album(),
                                     MediaLabels::LabelDefinitionFileOf(testsupport::builtProgramFolder()
                                                                        + QStringLiteral("/Yoryo/YORYO_KOJI_MLIT_H2803.xml")),
                                     t.window.get());
     }},
    {"frm_Preview", {"LabelSheetView"},
     [](WindowsOnAnAlbum& t) {
         QComboBox positions;
         positions.addItems({QStringLiteral("1"), QStringLiteral("2")});
         frm_Preview preview(&positions, QStringLiteral("CD2"), t.window.get());
         t.showMade(preview);
     }},
    menuWindow("AlbumPrintSettingUI", "mnuFilePrintSetting", {"PropertyListBoxCtl"}),
    {"frm_SelectPage", {},
     [](WindowsOnAnAlbum& t) {
         t.chooseMenuItem("mnuFilePrintSetting");
         AlbumPrintSettingUI* preview = t.window->printDialog();
         ASSERT_NE(preview, nullptr);
         ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->LoadPhase() == 2; }, 10000));
         preview->RunToolbarCommand(QStringLiteral("SelectPage"));
         preview->close();
     }},
    {"AlbumPrintBatchRegistUI", {},
     [](WindowsOnAnAlbum& t) {
         AlbumPrintBatchRegistUI window(t.window.get());
         t.showMade(window);
     }},
    menuWindow("AlbumPrintBatchUI", "mnuFileBatchPrint"),
    menuWindow("PhotoPrintSettingUI", "mnuFilePrintPhoto", {"PropertyListBoxCtl"}),
    menuWindow("DigestPrintUI", "mnuToolPrintDigest", {"PropertyListBoxCtl"}),
    menuWindow("SortSelect", "mnuEditSort"),
    menuWindow("frm_Check", "mnuToolCheck", {"BusyIndicator"}),
    {"frm_StrConv", {},
     [](WindowsOnAnAlbum& t) {
         t.whenShown(QStringLiteral("frm_Check"), thenInside([](QWidget* w) {
                         static_cast<frm_Check*>(w)->cmdReplace->click();
                     }));
         t.chooseMenuItem("mnuToolCheck");
     }},
    {"frm_CheckPrint", {}, [](WindowsOnAnAlbum&) { printCheckResults(); }},
    {"frm_PriPage", {},
     [](WindowsOnAnAlbum& t) {
         t.whenShown(QStringLiteral("frm_CheckPrint"), thenInside([](QWidget* w) {
                         static_cast<frm_CheckPrint*>(w)->PreviewCommand(QStringLiteral("PreviewSelect"));
                     }));
         printCheckResults();
     }},
    {"fFolOrder", {}, [](WindowsOnAnAlbum& t) { t.window->ocxSortPhotoFolder()->ExecuteCommand(QStringLiteral("EditFolderOrder")); }},
    {"SearchPhotoUI", {},
     [](WindowsOnAnAlbum& t) { t.window->ocxSortPhotoFolder()->ExecuteCommand(QStringLiteral("EditFolderSearch")); }},
    {"fSelection", {}, [](WindowsOnAnAlbum& t) { t.list()->toolButton(QStringLiteral("SelCheck"))->trigger(); }},
    // The photo list's windows, on its first photo.
    {"PhotoPropertyUI", {"PropertyListCtl", "PropertyCtl", "Sample"},
     [](WindowsOnAnAlbum& t) { t.list()->Command_EditPhotoProperty(t.photos.first(), QString()); }},
    {"frm_InputEditor", {},
     [](WindowsOnAnAlbum& t) {
         // On the first photo's first cell typed into.
         t.selectFirstPhoto();
         CellGrid* grid = t.list()->grid();
         const int row = grid->ActiveRow();
         for (int c = 1; c <= grid->MaxCols(); ++c)
             if (grid->format(c, row).type == CellType::Edit) {
                 grid->setActiveCell(c, row);
                 break;
             }
         t.list()->OpenInputEditor();
     }},
    {"PhotoListManagerExportClipboardUI", {},
     [](WindowsOnAnAlbum& t) {
         t.selectFirstPhoto();
         t.list()->Command_EditPhotoExportClipboard();
     }},
    {"frm_FileProperty", {},
     [](WindowsOnAnAlbum& t) {
         t.selectFirstPhoto();
         t.list()->Command_mnuProperty();
     }},
    {"PhotoImageUI", {},
     [](WindowsOnAnAlbum& t) {
         t.selectFirstPhoto();
         t.list()->Command_EditPhotoImage();
     }},
    // The editor's own windows, from its commands.
    editorWindow("RotateImageDialog", "ImageRotate"),
    editorWindow("ResizeImageDialog", "ImageResize"),
    editorWindow("BrightnessContrastDialog", "ImageSetLight"),
    editorWindow("ShapeSettingsDialog", "ShapeSettings"),
    {"TextSettingsDialog", {},
     [](WindowsOnAnAlbum& t) {
         TextSettingsDialog window(TextSettings{}, t.window.get());
         t.showMade(window);
     }},
    // The joined-photo command's windows, as the unsorted box's command shows them.
    {"PhotoJoinPhotoSelectUI", {},
     [](WindowsOnAnAlbum& t) {
         PhotoJoinDialogs windows(t.window.get());
         windows.pickTwo(t.photos.mid(0, 3));
     }},
    {"SelectConnect", {},
     [](WindowsOnAnAlbum& t) {
         PhotoJoinDialogs windows(t.window.get());
         windows.chooseMethod();
     }},
    {"PhotoJoinPhotoUI", {},
     [](WindowsOnAnAlbum& t) {
         PhotoJoinDialogs windows(t.window.get());
         windows.editor(false)->showModal();
     }},
    {"PhotoJoinPhotoUI0", {"JoinCanvasView"},
     [](WindowsOnAnAlbum& t) {
         PhotoJoinDialogs windows(t.window.get());
         windows.editor(true)->showModal();
     }},
    {"PhotoViewer", {},
     [](WindowsOnAnAlbum& t) {
         ASSERT_TRUE(ShowPhotoWindow(NativePath(t.photos.first()->PhotoFullPath()), QString(), QStringLiteral("写真")));
     }},
    // The windows of the long operations and of the messages, as the operations make them.
    {"frm_Progress", {},
     [](WindowsOnAnAlbum& t) {
         frm_Progress progress(t.window.get());
         progress.begin(QStringLiteral("写真を登録中です"), 10);
         EXPECT_TRUE(QTest::qWaitFor([&t] { return t.result.has_value(); }, 60000)) << "not walked";
         progress.end();
     }},
    {"frm_Copy", {"FileCopyAnimation"},
     [](WindowsOnAnAlbum& t) {
         frm_Copy copy(t.window.get());
         t.showMade(copy);
     }},
    {"Waitfrm", {},
     [](WindowsOnAnAlbum& t) {
         Waitfrm wait(t.window.get());
         t.showMade(wait);
     }},
    {"M000F", {},
     [](WindowsOnAnAlbum& t) {
         M000F form(t.window.get());
         MessageFormRequest request;
         request.messages = QStringLiteral("取込みの方法を選んでください。");
         request.options = QStringLiteral("-上書き\r追加\r/スキップ");
         request.checks = QStringLiteral("今後表示しない\r2番目");
         request.texts = QStringLiteral("名前\r123");
         request.buttons = QStringLiteral("-はい(&Y)\rいいえ(&N)\r取消");
         request.caption = QStringLiteral("確認");
         form.build(request);
         t.showMade(form);
     }},
    {"fBoard", {},
     [](WindowsOnAnAlbum& t) {
         const PhotoPtr& p = t.photos.first();
         fBoard window(NativePath(p->PhotoFullPath()), p->PhotoFolder(), p->key(), t.window.get());
         t.showMade(window);
     }},
};

void PrintTo(const WindowWay& way, std::ostream* os)
{
    *os << way.window;
}

// The way's name for the test's name.
std::string nameOf(const ::testing::TestParamInfo<WindowWay>& info)
{
    return info.param.window;
}

TEST_P(WindowChords, NoChordChangesWhatAWidgetHolds)
{
    const WindowWay& way = GetParam();
    const QString name = QLatin1String(way.window);
    // A window the program shows from the start on (the main window, the master browser beside the tree) is walked
    // as it stands once the way has been taken; any other as it shows.
    QPointer<QWidget> shownBefore;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QLatin1String(w->metaObject()->className()) == name && w->isVisible())
            shownBefore = w;
    if (!shownBefore)
        whenShown(name, [this](QWidget* w) { walkAndClose(w); });
    way.open(*this);
    if (shownBefore && !result)
        walkAndClose(shownBefore);
    EXPECT_TRUE(QTest::qWaitFor([this] { return result.has_value(); }, 60000))
        << "the window was not shown; said: " << seam.texts().join(QLatin1Char('\n')).toStdString();
    if (!result)
        return;
    EXPECT_TRUE(result->changes.isEmpty()) << result->changes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(result->widgets.isEmpty()) << "no widget of the window takes the keyboard";
    EXPECT_TRUE(result->classes.contains(name)) << result->classes.join(' ').toStdString();
    for (const QString& part : way.parts)
        EXPECT_TRUE(result->classes.contains(part)) << part.toStdString() << " not met";
    std::printf("%s: %d states, %d widgets, %d chords, characters %s\n", way.window, int(result->states),
                int(result->widgets.size()), result->chords, result->characters.toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowChords, ::testing::ValuesIn(kWays), nameOf);

// The chords the testers pressed, the window system's way (the shortcut override, the mnemonics, menus and shortcuts
// first, then the box with the focus): none chooses. In アルバム印刷設定, 印刷スタイル on "3枚フォーマット" stays with
// 2 pressed with Alt, Ctrl, Ctrl+Alt or the system key, the pages stay as many, and the album keeps the format at its
// close; in 検索と置換, And stays with Alt+O; in 電子納品データ出力フォルダの選択 no list box moves with Alt+/, C, M or
// D. What those keys command still runs: a button's mnemonic clicks it, a menu's key opens the menu and, Alt held, a
// key of the open menu chooses its item; Ctrl+A, Ctrl+X and Ctrl+V edit a box, Ctrl+End moves in the folder tree.
TEST_F(WindowsOnAnAlbum, TheChordsTheTestersPressedChooseNothingAndTheirCommandsStillRun)
{
    const Qt::KeyboardModifiers chords[] = {Qt::AltModifier, Qt::ControlModifier,
                                            Qt::ControlModifier | Qt::AltModifier, Qt::MetaModifier};
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // アルバム印刷設定.
    chooseMenuItem("mnuFilePrintSetting");
    QPointer<AlbumPrintSettingUI> print = window->printDialog();
    ASSERT_TRUE(print);
    ASSERT_TRUE(QTest::qWaitFor([&] { return print->LoadPhase() == 2; }, 10000));
    QComboBox* style = print->cmbFomat;
    const int three = style->findText(QStringLiteral("3枚フォーマット"));
    ASSERT_GE(three, 0);
    ASSERT_GE(style->findText(QStringLiteral("2枚フォーマット")), 0);
    style->setCurrentIndex(three);
    emit style->activated(three);
    QTest::qWait(300);
    const QString threeKey = style->itemData(three).toString();
    const int pages = print->PageTotal();
    print->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(print));
    style->setFocus();
    for (const Qt::KeyboardModifiers chord : chords) {
        QTest::keyClick(style, Qt::Key_2, chord);
        QTest::qWait(100);
        EXPECT_EQ(style->currentIndex(), three) << chord;
        EXPECT_EQ(print->PageTotal(), pages) << chord;
    }
    print->close();
    const QString site = session().albumFilePath();
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    EXPECT_TRUE(fileText(site).contains(QStringLiteral("FormatName=\"") + threeKey + QLatin1Char('"')))
        << threeKey.toStdString();
    startShownOn(site);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // 検索と置換: the second row's And, offered once the first holds text.
    bool searched = false;
    whenShown(QStringLiteral("SearchPhotoUI"), [&](QWidget* w) {
        auto* search = static_cast<SearchPhotoUI*>(w);
        searched = true;
        for (const QString& typed : {QStringLiteral("写"), QStringLiteral("真")})
            QTest::sendKeyEvent(QTest::Click, search->txtSearch(0), Qt::Key_unknown, typed, Qt::NoModifier);
        QComboBox* andOr = search->cmbAndOr(0);
        EXPECT_TRUE(andOr->isEnabled());
        EXPECT_EQ(andOr->currentText(), QStringLiteral("And"));
        andOr->setFocus();
        for (const Qt::KeyboardModifiers chord : chords) {
            QTest::keyClick(andOr, Qt::Key_O, chord);
            EXPECT_EQ(andOr->currentText(), QStringLiteral("And")) << chord;
        }
        // The box's editing keys.
        QLineEdit* text = search->txtSearch(0);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(text->text().isEmpty());
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text->text(), QStringLiteral("写真"));
        search->reject();
    });
    window->ocxSortPhotoFolder()->ExecuteCommand(QStringLiteral("EditFolderSearch"));
    EXPECT_TRUE(searched);

    // 電子納品データ出力フォルダの選択.
    bool exported = false;
    whenShown(QStringLiteral("AlbumExportXML"), [&](QWidget* w) {
        exported = true;
        for (QComboBox* box : w->findChildren<QComboBox*>()) {
            if (!box->isVisible() || !box->isEnabled())
                continue;
            const QString was = box->currentText();
            box->setFocus();
            for (const Qt::KeyboardModifiers chord : chords)
                for (const Qt::Key key : {Qt::Key_Slash, Qt::Key_C, Qt::Key_M, Qt::Key_D}) {
                    QTest::keyClick(box, key, chord);
                    EXPECT_EQ(box->currentText(), was) << box->objectName().toStdString() << " " << chord << " " << key;
                }
        }
        static_cast<QDialog*>(w)->reject();
    });
    chooseMenuItem("mnuFileExportXml");
    EXPECT_TRUE(exported);

    // A button's mnemonic: はい(&Y) of a message form, pressed from its text box.
    {
        M000F form(window.get());
        MessageFormRequest request;
        request.messages = QStringLiteral("続けますか？");
        request.texts = QStringLiteral("名前");
        request.buttons = QStringLiteral("-はい(&Y)\rいいえ(&N)");
        request.caption = QStringLiteral("確認");
        form.build(request);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QWidget* box = form.focusWidget() ? form.focusWidget() : &form;
        QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 5000));
        EXPECT_EQ(form.answer().button, 0);
    }

    // A menu's key opens it; its item's key, Alt still held, chooses the item (納品データチェック（&C）).
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) << "no menu opened";
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction(), window->menu(QStringLiteral("mnuTool"))->menuAction());
    QTest::keyClick(menu, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return shownWindow("frm_Check") != nullptr; }, 5000)) << "the item was not chosen";
    if (QPointer<QWidget> check = shownWindow("frm_Check"))
        check->close();

    // Ctrl+End in the folder tree: its last folder becomes the current one.
    QTreeView* tree = window->ocxSortPhotoFolder()->treeView();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Home);
    const QModelIndex first = tree->currentIndex();
    QTest::keyClick(tree, Qt::Key_End, Qt::ControlModifier);
    EXPECT_NE(tree->currentIndex(), first);
}

// Every window class of the program, and every widget class of it that is no window of its own, is in the walk.
TEST(WindowChordsInventory, EveryWindowClassOfTheProgramIsWalked)
{
    QStringList walked;
    for (const WindowWay& way : kWays) {
        walked << QLatin1String(way.window);
        walked << way.parts;
    }
    const QList<ChordWalk::WindowClass> classes = ChordWalk::windowClassesInSource(testsupport::sourceFolder());
    // The reading finds the program's windows.
    const auto found = [&classes](const char* name) {
        return std::any_of(classes.begin(), classes.end(), [name](const auto& c) { return c.name == QLatin1String(name); });
    };
    EXPECT_TRUE(found("AlbumUI") && found("AlbumPrintSettingUI") && found("frm_Progress"));
    for (const ChordWalk::WindowClass& c : classes) {
        // The launcher's windows are walked by the launcher's tests.
        if (c.header.startsWith(QStringLiteral("src/launcher/")))
            continue;
        EXPECT_TRUE(walked.contains(c.name)) << c.name.toStdString() << " (" << c.header.toStdString() << ")";
    }
}

} // namespace mainwindow_WindowChordsTest
using namespace mainwindow_WindowChordsTest;
