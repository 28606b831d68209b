/*
 * Holds the main window's static command tables: the panes each edit key is forwarded to, the menu
 * item name for a key, the keys tied to an open album, and the toolbar and menu layouts, which are
 * built once on first use. Pane sets are bit masks made with PaneBit. Lookups scan their tables in
 * order and return 0, an empty string or nullptr when a key or name is absent. The dispatcher
 * takes its forwarding from DispatchForwardKeys and DispatchForwardPanes, while menus also reach
 * the menu-only rows through MenuForwardPanes.
 */
#include "mainwindow/CommandKeys.h"

#include <QHash>

namespace {

// These are single-pane masks used to write the rows below; a row's set is their OR, for example T
// | L for EditPhotoExportClipboard.
constexpr PaneSet T = PaneBit(Pane::TempPhotoFolder);
constexpr PaneSet S = PaneBit(Pane::SortPhotoFolder);
constexpr PaneSet L = PaneBit(Pane::ListPhotoFolder);

// One table row: a key as Latin-1 text and the panes that take it.
struct ForwardRow {
    const char* key;
    PaneSet panes;
};

// The edit keys the dispatcher forwards and the panes that take each.
const ForwardRow kDispatchForwards[] = {
    {"EditPhotoCopy", T | S | L},
    {"EditPhotoPaste", T | S | L},
    {"EditCopy", L},
    {"EditPaste", L},
    {"EditPhotoInportFile", T | S | L},
    {"EditPhotoExportClipboard", T | L},
    {"EditDelete", T | S | L},
    {"EditPhotoJoinPhoto", T},
    {"EditFolderNew", S},
    {"EditFolderInportFile", S},
    {"ToolPostwick", S | L},
};

// Keys only their menu items forward.
const ForwardRow kMenuOnlyForwards[] = {
    {"EditRename", T | S | L},
    {"EditFolderCopy", S},
    {"EditFolderPaste", S},
};

// Linear scan of [begin, end) comparing the key exactly; the first matching row wins, and an
// unknown key gives 0, which setForward treats as removing the forward.
PaneSet lookUp(const ForwardRow* begin, const ForwardRow* end, const QString& key)
{
    for (const ForwardRow* r = begin; r != end; ++r) {
        if (key == QLatin1String(r->key))
            return r->panes;
    }
    return 0;
}

} // namespace

QString PaneName(Pane pane)
{
    // Each name is the enumerator's name; a value outside the three cases falls out of the switch
    // and gives an empty string.
    switch (pane) {
    case Pane::TempPhotoFolder:
        return QStringLiteral("TempPhotoFolder");
    case Pane::SortPhotoFolder:
        return QStringLiteral("SortPhotoFolder");
    case Pane::ListPhotoFolder:
        return QStringLiteral("ListPhotoFolder");
    }
    return QString();
}

std::optional<Pane> PaneFromName(const QString& name)
{
    // Inverts PaneName by trying each pane, so the match is exact and case-sensitive;
    // "sortphotofolder" or an empty name gives nullopt.
    for (Pane p : {Pane::TempPhotoFolder, Pane::SortPhotoFolder, Pane::ListPhotoFolder}) {
        if (PaneName(p) == name)
            return p;
    }
    return std::nullopt;
}

PaneSet DispatchForwardPanes(const QString& key)
{
    return lookUp(std::begin(kDispatchForwards), std::end(kDispatchForwards), key);
}

PaneSet MenuForwardPanes(const QString& key)
{
    // The dispatch table is tried first, so a key in both tables takes its dispatch set; for
    // example "EditCopy" gives L from there, and "EditRename" gives T | S | L from the menu-only
    // rows.
    if (const PaneSet p = DispatchForwardPanes(key))
        return p;
    return lookUp(std::begin(kMenuOnlyForwards), std::end(kMenuOnlyForwards), key);
}

QStringList DispatchForwardKeys()
{
    // Keys come in dispatch-table order, and installForwarding walks this list, so the menu-only
    // keys never get a forward from it.
    QStringList keys;
    for (const ForwardRow& r : kDispatchForwards)
        keys << QLatin1String(r.key);
    return keys;
}

QString MenuItemForKey(const QString& key)
{
    // The item is "mnu" followed by the key, except for the two keys below; keys outside the list have none.
    static const QStringList sameName = {
        QStringLiteral("FileNew"), QStringLiteral("FileOpen"), QStringLiteral("FileSave"),
        QStringLiteral("FileSaveAs"), QStringLiteral("FilePropEdit"), QStringLiteral("FileExit"),
        QStringLiteral("FileInport"), QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportXml"),
        QStringLiteral("FileExport"), QStringLiteral("FilePrintPhoto"), QStringLiteral("FilePrintAlbum"),
        QStringLiteral("FileBatchPrint"), QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
        QStringLiteral("EditPhotoCopy"), QStringLiteral("EditPhotoPaste"), QStringLiteral("EditPhotoInportFile"),
        QStringLiteral("EditPhotoExportClipboard"), QStringLiteral("EditDelete"), QStringLiteral("EditFolderNew"),
        QStringLiteral("EditFolderCopy"), QStringLiteral("EditFolderPaste"), QStringLiteral("EditRename"),
        QStringLiteral("EditSort"), QStringLiteral("ToolPostwick"), QStringLiteral("ToolCheck"),
        QStringLiteral("PhotoFolderKeySettei"),
    };
    // These two keys are checked before the list, which holds neither of them; matching is
    // case-sensitive, so "FileNew" gives "mnuFileNew" but "fileNew" gives an empty string.
    if (key == QLatin1String("FileExportXML"))
        return QStringLiteral("mnuFileExportXml");
    if (key == QLatin1String("EditFolderInportFile"))
        return QStringLiteral("mnuEditFolderInport");
    if (sameName.contains(key))
        return QStringLiteral("mnu") + key;
    return QString();
}

const QStringList& AlbumCommandKeys()
{
    // These are the eleven keys that AlbumCommandStates pairs with the album's open state; the
    // list is built once on first call.
    static const QStringList keys = {
        QStringLiteral("FileSave"),       QStringLiteral("FileSaveAs"),     QStringLiteral("FilePropEdit"),
        QStringLiteral("FileInport"),     QStringLiteral("FileExport"),     QStringLiteral("FileExportXML"),
        QStringLiteral("FilePrintPhoto"), QStringLiteral("FilePrintAlbum"), QStringLiteral("EditSort"),
        QStringLiteral("ToolCheck"),      QStringLiteral("PhotoFolderKeySettei"),
    };
    return keys;
}

QList<std::pair<QString, bool>> AlbumCommandStates(bool albumOpen)
{
    // One pair per key, in list order, and each state is albumOpen itself, for example
    // ("FileSave", false) when no album is open.
    QList<std::pair<QString, bool>> states;
    for (const QString& key : AlbumCommandKeys())
        states.append({key, albumOpen});
    return states;
}

// ---------------------------------------------------------------------------------------------------------------
// Toolbar

const QList<ToolButtonSpec>& MainToolbarSpec()
{
    // The lambda runs once on first call, and C++ makes that initialisation thread-safe; the
    // returned reference stays valid for the program's life.
    static const QList<ToolButtonSpec> buttons = [] {
        QList<ToolButtonSpec> b;
        // add returns a reference to the element it just appended so one more field can be set;
        // each reference is used only before the next append, which may move the list's elements.
        auto add = [&b](const char16_t* caption, const char16_t* key, const char16_t* tooltip, const char16_t* image,
                        QList<ToolEntrySpec> entries = {}) -> ToolButtonSpec& {
            ToolButtonSpec s;
            s.caption = QString::fromUtf16(caption);
            s.key = QString::fromUtf16(key);
            s.tooltip = QString::fromUtf16(tooltip);
            s.image = QString::fromUtf16(image);
            s.entries = std::move(entries);
            b.append(s);
            return b.last();
        };
        // Button order is the index ButtonTargetsForKey reports: 作成 is 0, 取込 3, 外取込 4, 印刷 14 and
        // XMP 19.
        add(u"作成", u"FileNew", u"ｱﾙﾊﾞﾑを新規作成します", u"FileNew").description
            = QStringLiteral("現在作業中のｱﾙﾊﾞﾑを閉じ、新しいｱﾙﾊﾞﾑを作成します");
        add(u"開く", u"FileOpen", u"ｱﾙﾊﾞﾑを開きます", u"FileOpen");
        add(u"保存", u"FileSave", u"現在編集中のｱﾙﾊﾞﾑを保存します", u"FileSave");
        // A button with entries also lists dropdown entries of caption and key; here the single
        // entry repeats the button's own key.
        add(u"取込", u"EditPhotoInportFile", u"ファイルから写真を取込みます", u"EditPhotoInportFile",
            {{QStringLiteral("既存ファイルから"), QStringLiteral("EditPhotoInportFile")}})
            .separatorBefore = true;
        add(u"外取込", u"FileInportAlbum", u"外部データを取り込みます", u"FileInportAlbum",
            {{QStringLiteral("ほかのアルバム"), QStringLiteral("FileInportAlbum")},
             {QStringLiteral("電子納品データ"), QStringLiteral("FileInportXml")},
             {QStringLiteral("メールデータ"), QStringLiteral("FileInportMail")}});
        add(u"つなぎ", u"EditPhotoJoinPhoto", u"つなぎ写真を作成します", u"EditPhotoJoinPhoto");
        // The image is given separately from the key and may differ: ｸﾘｯﾌﾟ runs
        // EditPhotoExportClipboard but uses the image PhotoInportClipboard.
        add(u"ｸﾘｯﾌﾟ", u"EditPhotoExportClipboard", u"写真をクリップボードに出力します", u"PhotoInportClipboard");
        add(u"削除", u"EditDelete", u"写真を削除します", u"EditPhotoDelete");
        add(u"ｺﾋﾟｰ", u"EditPhotoCopy", u"写真をコピーします", u"EditPhotoCopy");
        add(u"貼付", u"EditPhotoPaste", u"写真を貼り付けます", u"EditPhotoPaste");
        add(u"情報", u"FilePropEdit", u"工事情報の入力をします", u"FilePropEdit").separatorBefore = true;
        add(u"ﾌｫﾙﾀﾞ", u"PhotoFolderKeySettei", u"フォルダ名自動設定をします", u"PhotoFolderKeySettei");
        add(u"ﾁｪｯｸ", u"ToolCheck", u"納品データのチェックをします", u"ToolCheck");
        add(u"納品", u"FileExportXML", u"電子納品用のﾃﾞｰﾀを作成します", u"Nohin");
        // The button's key is also its first entry's key, so ButtonTargetsForKey with
        // "FilePrintSetting" stops at the button and returns only {14, -1}.
        add(u"印刷", u"FilePrintSetting", u"印刷を行います", u"FilePrint",
            {{QStringLiteral("ｱﾙﾊﾞﾑ(ﾌﾟﾚﾋﾞｭｰ)"), QStringLiteral("FilePrintSetting")},
             {QStringLiteral("ｱﾙﾊﾞﾑ"), QStringLiteral("FilePrintDirect")},
             {QStringLiteral("ｱﾙﾊﾞﾑ情報"), QStringLiteral("FilePrintAlbum")},
             {QStringLiteral("写真一覧表"), QStringLiteral("FilePrintPhoto")}});
        add(u"並替", u"EditSort", u"条件に従い写真を並べ替えます", u"EditSort");
        add(u"非表示", u"TmpVisible", u"未整理箱を非表示にします", u"TmpVisible").separatorBefore = true;
        add(u"Exp", u"ToolExplorer", u"エクスプローラを表示します", u"OpenExplorer");
        // This is the only button marked as a check button in this list.
        add(u"写真窓", u"PhotoWindow", u"写真窓の表示機能をON/OFFします", u"PhotoWindow").checkButton = true;
        add(u"XMP", u"JpegXMP_Inport", u"「小黒板情報連携機能」による自動仕分", u"JpegXMP");
        return b;
    }();
    return buttons;
}

QList<ButtonTarget> ButtonTargetsForKey(const QList<ToolButtonSpec>& buttons, const QString& key)
{
    QList<ButtonTarget> targets;
    // Buttons are scanned in order. A match on a button's own key adds {b, -1} and ends the
    // search, so that button's entries and all later buttons are skipped. Otherwise each button
    // adds at most its first matching entry as {b, e}; for example "FilePrintAlbum" gives {14, 2}.
    for (int b = 0; b < buttons.size(); ++b) {
        if (buttons[b].key == key) {
            targets.append({b, -1});
            break;
        }
        const auto& entries = buttons[b].entries;
        for (int e = 0; e < entries.size(); ++e) {
            if (entries[e].key == key) {
                targets.append({b, e});
                break;
            }
        }
    }
    return targets;
}

// ---------------------------------------------------------------------------------------------------------------
// Menus

MenuPreStep DispatchPreStep(const QString& key)
{
    // Only FileNew and FileOpen get PhotoWindowOnly; every other key, known or not, gets
    // CloseBoth. The menu items for those two keys take their pre-step from here.
    return key == QLatin1String("FileNew") || key == QLatin1String("FileOpen") ? MenuPreStep::PhotoWindowOnly
                                                                               : MenuPreStep::CloseBoth;
}

const QList<MenuItemSpec>& MainMenuSpec()
{
    // Built once on first call as a flat list in declaration order; the tree shape comes only from
    // each entry's parent name, which is empty for the top menus.
    static const QList<MenuItemSpec> items = [] {
        QList<MenuItemSpec> m;
        // parent is captured by reference, so each entry takes whatever parent holds when it is
        // added. It must be switched before a submenu's children are added, and a submenu entry
        // itself goes under the parent that is current when it is declared.
        QString parent;
        auto menu = [&](const char* name, const char16_t* caption) -> MenuItemSpec& {
            MenuItemSpec s;
            s.name = QLatin1String(name);
            s.parent = parent;
            s.caption = QString::fromUtf16(caption);
            s.route = MenuRoute::Submenu;
            m.append(s);
            return m.last();
        };
        // Defaults are an empty key and the CloseBoth pre-step, so a Direct item given neither
        // still gets CloseBoth.
        auto item = [&](const char* name, const char16_t* caption, MenuRoute route, const char* key = "",
                        MenuPreStep pre = MenuPreStep::CloseBoth) -> MenuItemSpec& {
            MenuItemSpec s;
            s.name = QLatin1String(name);
            s.parent = parent;
            s.caption = QString::fromUtf16(caption);
            s.route = route;
            s.key = QLatin1String(key);
            s.preStep = pre;
            m.append(s);
            return m.last();
        };
        // Single-letter aliases keep the rows short: D is Dispatch, F is Forward and X is Direct.
        constexpr auto D = MenuRoute::Dispatch;
        constexpr auto F = MenuRoute::Forward;
        constexpr auto X = MenuRoute::Direct;
        constexpr auto none = MenuPreStep::Nothing;
        constexpr auto photoOnly = MenuPreStep::PhotoWindowOnly;

        parent.clear();
        menu("mnuFile", u"ﾌｧｲﾙ(&F)");
        parent = QStringLiteral("mnuFile");
        item("mnuFileNew", u"新しいｱﾙﾊﾞﾑ(&N)", D, "FileNew", DispatchPreStep(QStringLiteral("FileNew"))).shortcut =
            QKeySequence(Qt::CTRL | Qt::Key_N);
        {
            auto& s = item("mnuFileOpen", u"ｱﾙﾊﾞﾑを開く(&O)...", D, "FileOpen", DispatchPreStep(QStringLiteral("FileOpen")));
            s.shortcut = QKeySequence(Qt::CTRL | Qt::Key_O);
            s.separatorAfter = Separator::Shown;
        }
        {
            // The item is marked hidden but keeps its shortcut in the spec.
            auto& s = item("mnuFileSave", u"ｱﾙﾊﾞﾑの上書き保存(&S)", D, "FileSave");
            s.shortcut = QKeySequence(Qt::CTRL | Qt::Key_S);
            s.hidden = true;
        }
        item("mnuFileSaveAs", u"名前を付けてｱﾙﾊﾞﾑを保存", X);
        item("mnuFileTemplate", u"テンプレートとして保存", X).separatorAfter = Separator::Shown;
        // Both submenus are declared here under mnuFile, which fixes their place in the file menu;
        // their children are added further down, once parent is switched to each of them.
        menu("mnuFileInport", u"外部データの取込み(&I)");
        menu("mnuFileExport", u"外部データへの出力(&O)");
        item("mnuCSVFolder", u"フォルダの読み込み(&F)....", X).separatorAfter = Separator::Shown;
        {
            auto& s = item("mnuFilePropEdit", u"ｱﾙﾊﾞﾑ情報入力...", D, "FilePropEdit");
            s.hidden = true;
            s.separatorAfter = Separator::Hidden;
        }
        item("mnuFileBackUp", u"アルバムバックアップ", X).separatorAfter = Separator::Hidden;
        item("mnuFilePrintSetting", u"印刷プレビュー(&V)", D, "FilePrintSetting");
        menu("mnuFilePrintD", u"印刷（&P）...");
        item("mnuFileBatchPrint", u"一括印刷...", X).separatorAfter = Separator::Shown;
        item("mnuFileExit", u"Orvane の終了(&X)", D, "FileExit");

        parent = QStringLiteral("mnuFileInport");
        item("mnuFileInportAlbum", u"ほかのｱﾙﾊﾞﾑ...", D, "FileInportAlbum");
        item("mnuFileInportXml", u"電子納品ﾃﾞｰﾀ...", D, "FileInportXml");
        item("mnuFileInportMail", u"メールﾃﾞｰﾀ...", X);
        {
            // Route None with no key: the entry stays in the list but is marked hidden and
            // disabled.
            auto& s = item("mnuFileInportMdb", u"ver3.0 のﾃﾞｰﾀ...", MenuRoute::None);
            s.hidden = true;
            s.enabled = false;
        }
        item("mnuFileInportCsv", u"CSVﾃﾞｰﾀ...", D, "FileInportCsv");

        parent = QStringLiteral("mnuFileExport");
        item("mnuFileExportXml", u"電子納品ﾃﾞｰﾀ...", X);
        {
            auto& s = item("mnuFileExportMdb", u"ver3.0 のﾃﾞｰﾀ...", MenuRoute::None);
            s.hidden = true;
            s.enabled = false;
        }
        item("mnuFileExportCsv", u"CSVﾃﾞｰﾀ...", D, "FileExportCsv");
        item("mnuFileExportCsvPlusJpg", u"CSVﾃﾞｰﾀ+写真ﾌｧｲﾙ...", D, "FileExportCsvPlusJpg");

        parent = QStringLiteral("mnuFilePrintD");
        item("mnuFilePrintDirect", u"ｱﾙﾊﾞﾑ（&A）...", D, "FilePrintDirect");
        item("mnuFilePrintAlbum", u"ｱﾙﾊﾞﾑ情報（&I）", D, "FilePrintAlbum");
        item("mnuFilePrintPhoto", u"写真一覧表（&P）...", D, "FilePrintPhoto");

        parent.clear();
        menu("mnuEdit", u"編集(&E)");
        parent = QStringLiteral("mnuEdit");
        // Most forwarded items take the Nothing pre-step, and mnuEditFolderInport takes
        // PhotoWindowOnly; the dispatched edit items keep CloseBoth.
        item("mnuEditCopy", u"コピー", F, "EditCopy", none);
        item("mnuEditPaste", u"貼り付け", F, "EditPaste", none).separatorAfter = Separator::Shown;
        menu("mnuEditPhotoInport", u"写真の取込み(&I)");
        item("mnuEditPhotoCopy", u"写真のコピー", D, "EditPhotoCopy");
        item("mnuEditPhotoPaste", u"写真の貼り付け", D, "EditPhotoPaste");
        item("mnuEditFolderCopy", u"フォルダのコピー", F, "EditFolderCopy", none);
        item("mnuEditFolderPaste", u"フォルダの貼り付け", F, "EditFolderPaste", none);
        item("mnuEditPhotoExportClipboard", u"クリップボードへ出力(&P)...", F, "EditPhotoExportClipboard", none);
        item("mnuEditFolderNew", u"フォルダの作成(&F)", F, "EditFolderNew", none);
        item("mnuEditDelete", u"削除(&D)", D, "EditDelete");
        item("mnuEditRename", u"名前の変更(&M)", F, "EditRename", none).separatorAfter = Separator::Shown;
        item("mnuEditSort", u"並べ替え(&S)...", X, "", none);

        parent = QStringLiteral("mnuEditPhotoInport");
        item("mnuEditPhotoInportFile", u"ファイルから(&F)...", D, "EditPhotoInportFile");
        item("mnuEditFolderInport", u"選択フォルダごと取込み(&A)...", F, "EditFolderInportFile", photoOnly);
        item("mnuJpegXMP_Inport", u"小黒板情報連携機能 取込み", X, "", photoOnly);

        parent.clear();
        menu("mnuMake", u"作成(&M)");
        parent = QStringLiteral("mnuMake");
        item("mnuImage", u"納品イメージ作成(&I)", X);
        item("mnuLabel", u"ラベル印刷(&P)", X, "", none).hidden = true;

        parent.clear();
        menu("mnuSetting", u"設定(&S)");
        parent = QStringLiteral("mnuSetting");
        item("mnuPhotoAuto", u"写真区分自動設定", X);
        {
            auto& s = item("mnuFileTwainDate", u"撮影日時の取得(&G)", X, "", none);
            s.checkable = true;
            s.checked = true;
        }
        item("mnuFileTwainDevice", u"TWAINデバイスの設定...(&D)", X);
        {
            auto& s = item("mnuFileBoard", u"黒板自動取得", X, "", none);
            s.checkable = true;
            s.hidden = true;
        }
        // Declared while parent is mnuSetting, so the items after it, up to mnuUpdate, stay in the
        // settings menu; only the two ONOFF entries below become its children.
        menu("mnuAutoComp", u"オートコンプリート設定");
        item("mnuAutoCompClear", u"オートコンプリートクリア", X);
        item("mnuSettei", u"環境設定", X);
        item("mnuFontSize", u"文字設定", X);
        {
            auto& s = item("mnuFileCount", u"ファイル自動カウント", X, "", none);
            s.checkable = true;
            s.checked = true;
        }
        item("mnuUpdate", u"自動アップデート設定", X);

        parent = QStringLiteral("mnuAutoComp");
        {
            // 有効 and 無効 are two separate checkable items, and only 有効 starts checked.
            auto& s = item("mnuAutoCompONOFF_0", u"有効", X, "", none);
            s.checkable = true;
            s.checked = true;
        }
        item("mnuAutoCompONOFF_1", u"無効", X, "", none).checkable = true;

        parent.clear();
        menu("mnuTool", u"ﾂｰﾙ（&T）");
        parent = QStringLiteral("mnuTool");
        item("mnuToolCheck", u"納品データチェック（&C）...", X).separatorAfter = Separator::Shown;
        item("mnuToolFolderEdit", u"マスタ編集...", X);
        item("mnuToolPropertyEdit", u"項目編集...", X);
        item("mnuKijunSettei", u"基準初期表示設定...", X);
        item("mnuPhotoFolderKeySettei", u"フォルダ名自動入力設定...", X).separatorAfter = Separator::Shown;
        item("mnuToolPostwick", u"メール送信(&S)...", D, "ToolPostwick");
        item("mnuMisousin", u"メール未送信一覧(&M)...", X, "", none).hidden = true;
        item("mnuToolReceiveMail", u"メール受信(&R)...", D, "ToolReceiveMail");
        item("mnuToolPropertyMail", u"メール設定(&P)...", X).separatorAfter = Separator::Hidden;
        item("mnuToolPrintDigest", u"ダイジェスト版作成(&D)", D, "ToolPrintDigest").separatorAfter = Separator::Shown;
        // This submenu is a child of mnuTool because parent still names mnuTool here; parent then
        // switches so the next two items go under it.
        menu("mnuToolIchiranCSV", u"仕分箱一覧出力[CSV形式]");
        parent = QStringLiteral("mnuToolIchiranCSV");
        item("mnuToolIchiranCSVAll", u"全て対象", D, "ToolIchiranCSVAll");
        item("mnuToolIchiranCSVDen", u"電子納品分を対象", D, "ToolIchiranCSVDen");

        parent.clear();
        menu("mnuHelp", u"ﾍﾙﾌﾟ(&H)");
        parent = QStringLiteral("mnuHelp");
        item("mnuRemoteSupport", u"リモートサポート", X);
        item("mnuMokuji", u"操作説明書(&M)", X);
        item("mnuAbout", u"Orvaneについて...", X);
        item("mnuRevision", u"更新履歴", X);
        item("mnuWebSeminar", u"Webセミナー", X);
        return m;
    }();
    return items;
}

const MenuItemSpec* FindMenuItem(const QString& name)
{
    // Linear scan by exact name. The first match is returned as a pointer into the static list,
    // valid for the program's life; an unknown name gives nullptr.
    for (const MenuItemSpec& s : MainMenuSpec()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QString SeparatorName(const QString& itemName)
{
    // For example "mnuFileOpen" gives "mnuFileOpen_Separator"; the name is built without checking
    // that the item exists or has a separator.
    return itemName + QStringLiteral("_Separator");
}
