/*
 * The start menu dialog. It lays out the five option buttons with their lists, file box and news
 * panel, and enables controls through OptionRule. OK, a double click on a list, or a click on the
 * catalogue option gathers a StartMenuInput for AcceptMenuChoice. The answer is kept in m_result,
 * and the dialog accepts only when one comes back. "終了", Escape and the close box all go through
 * end(), which leaves a result marked quit. The window is fitted to the screen whenever the news
 * panel is shown or hidden, and once more on first show.
 */
#include "startmenu/frm_Menu.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/FileFunctions.h"
#include "common/ProgramWait.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Choice.h"
#include "ui/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The most of a news page that is shown.
constexpr qint64 kNewsPageLimit = 1024 * 1024;

QString menuCaption()
{
    // The application title, " V", the three version parts joined by dots, and " メニュー"; major 3,
    // minor 1, patch 0 gives "… V3.1.0 メニュー".
    return applicationTitle()
        + QStringLiteral(" V%1.%2.%3").arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH)
        + QStringLiteral(" メニュー");
}

} // namespace

// ---- news panel ---------------------------------------------------------------------------------------------

NewsBrowser::NewsBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links are never followed inside the panel. A clicked link is passed to OpenWebAddress only
    // for http or https; other schemes do nothing.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            OpenWebAddress(url);
    });
}

QVariant NewsBrowser::loadResource(int, const QUrl&)
{
    // An empty answer for every resource, so images and style sheets named by the news page are
    // never fetched.
    return {};
}

// ---- the menu -----------------------------------------------------------------------------------------------

namespace {

StartMenuContext contextOf(const QString& commandLine)
{
    // Only the command line is set; edition "0", album kind and open mode keep the struct's
    // defaults.
    StartMenuContext context;
    context.commandLine = commandLine;
    return context;
}

} // namespace

frm_Menu::frm_Menu(const QString& commandLine, QWidget* parent)
    : frm_Menu(contextOf(commandLine), parent)
{
}

frm_Menu::frm_Menu(const StartMenuContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_Menu"));
    m_context = context;
    // An empty edition becomes "0", which hides the customer environment from the tabs.
    if (m_context.editionCode.isEmpty())
        m_context.editionCode = QStringLiteral("0");
    // The lambda reads m_context when called, so it sees the standardList the constructor fills
    // further down.
    m_context.runCatalogue = [this](const XmlNode& root) {
        return frm_Choice::run(root, m_context.standardList, m_context.commandLine, m_context.isGeneralAlbum,
                               m_context.editionCode, this);
    };

    // New-album choices.
    fra_New = new QGroupBox(QStringLiteral("【新規作成】"), this);
    fra_New->setObjectName(QStringLiteral("fra_New"));
    // The style draws the caption bold in a box measured for the regular face, which cuts a wide last character
    // ("】"): a little room after it.
    fra_New->setStyleSheet(QStringLiteral("QGroupBox#fra_New::title { padding-right: 0.5em; }"));
    // Each button's index equals its StartChoice value, even though they are created in layout
    // order.
    opt_Choice[0] = new QRadioButton(QStringLiteral("写真アルバム作成"), fra_New);
    VSTab = new QTabWidget(fra_New);
    // All five tabs in sight: the tab bar makes the window as wide as it needs.
    VSTab->tabBar()->setUsesScrollButtons(false);
    VSTab->tabBar()->setElideMode(Qt::ElideNone);
    for (int i = 0; i < 5; ++i) {
        lstYoryo[i] = new QListWidget(VSTab);
        lstYoryo[i]->setObjectName(QStringLiteral("lstYoryo%1").arg(i));
        VSTab->addTab(lstYoryo[i], kStandardTabCaptions[i]);
        connect(lstYoryo[i], &QListWidget::itemDoubleClicked, this, [this] { acceptChoice(); });
    }
    opt_Choice[3] = new QRadioButton(QStringLiteral("工事管理情報付き 写真アルバム作成"), fra_New);
    lst_Mode = new QListWidget(fra_New);
    lst_Mode->hide();
    connect(lst_Mode, &QListWidget::itemDoubleClicked, this, [this] { acceptChoice(); });
    auto* newLayout = new QVBoxLayout(fra_New);
    newLayout->addWidget(opt_Choice[0]);
    newLayout->addWidget(VSTab);
    newLayout->addWidget(opt_Choice[3]);
    newLayout->addWidget(lst_Mode);

    // Recent albums.
    opt_Choice[1] = new QRadioButton(QStringLiteral("最近開いたファイルを開く"), this);
    lst_Saved0 = new QListWidget(this);
    lst_Saved0->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbl_Clear0 = new QLabel(QStringLiteral("<a href=\"clear\">履歴をクリアする</a>"), this);
    lbl_Clear0->setTextFormat(Qt::RichText);
    lbl_Clear0->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lst_Saved0, &QListWidget::itemClicked, this, [this] { recentClicked(); });
    connect(lst_Saved0, &QListWidget::itemDoubleClicked, this, [this] { acceptChoice(); });
    // OK needs a line that is both current and selected, and these change separately, so both
    // signals re-check it.
    connect(lst_Saved0, &QListWidget::itemSelectionChanged, this, [this] { updateOkButton(); });
    connect(lst_Saved0, &QListWidget::currentItemChanged, this, [this] { updateOkButton(); });
    connect(lbl_Clear0, &QLabel::linkActivated, this, [this] { clearHistory(); });

    // Files.
    opt_Choice[4] = new QRadioButton(QStringLiteral("テンプレートファイルを使用して開く"), this);
    opt_Choice[2] = new QRadioButton(QStringLiteral("その他のファイルを開く"), this);
    txt_FileName = new QLineEdit(this);
    cmd_Ref = new QPushButton(QStringLiteral("参照"), this);
    connect(cmd_Ref, &QPushButton::clicked, this, [this] { browse(); });

    // News panel.
    chk = new QCheckBox(QStringLiteral("[Online] 表示しない"), this);
    Frame4 = new QFrame(this);
    WebBrowser = new NewsBrowser(Frame4);
    auto* newsLayout = new QVBoxLayout(Frame4);
    newsLayout->setContentsMargins(0, 0, 0, 0);
    newsLayout->addWidget(WebBrowser);
    Frame4->setMinimumHeight(160);

    cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    cmdEnd = new QPushButton(QStringLiteral("終了"), this);
    // The default button, so Enter in the dialog acts as OK.
    cmd_OK->setDefault(true);
    connect(cmd_OK, &QPushButton::clicked, this, [this] { acceptChoice(); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { end(); });

    m_options = new QButtonGroup(this);
    for (int k = 0; k < 5; ++k) {
        // The ids are the StartChoice values, so checkedId() gives the choice directly, or -1 when
        // none is checked.
        m_options->addButton(opt_Choice[k], k);
        // clicked, not toggled, so setChoice's own setChecked does not call back into
        // optionClicked.
        connect(opt_Choice[k], &QRadioButton::clicked, this, [this, k] { optionClicked(k); });
    }

    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(opt_Choice[1]);
    recentRow->addStretch();
    recentRow->addWidget(lbl_Clear0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txt_FileName, 1);
    fileRow->addWidget(cmd_Ref);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(chk);
    buttonRow->addStretch();
    buttonRow->addWidget(cmd_OK);
    buttonRow->addWidget(cmdEnd);
    // Everything above the buttons scrolls when the screen is too short for it: OK and "終了" stay in sight.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fra_New);
    layout->addLayout(recentRow);
    layout->addWidget(lst_Saved0);
    layout->addWidget(opt_Choice[4]);
    layout->addWidget(opt_Choice[2]);
    layout->addLayout(fileRow);
    layout->addWidget(Frame4);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_content);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_scroll, 1);
    outer->addLayout(buttonRow);

    // Loading.
    ApplyScreenFont(this);
    QFont small = chk->font();
    small.setPointSize(9);
    chk->setFont(small);
    // "1" means the panel is hidden.
    const bool newsHidden = Glob().SystemSettings[Setting::NewsPanelHidden] == QLatin1String("1");
    chk->setChecked(newsHidden);
    connect(chk, &QCheckBox::clicked, this, [this](bool checked) { newsPanelToggled(checked); });

    envFileList = SetYoryo();
    const StandardLists lists = BuildStandardLists(envFileList, m_context.editionCode);
    Glob().StandardList = lists.standardList;
    // Kept both globally and in the context, so AcceptMenuChoice and the catalogue callback use
    // the same list.
    m_context.standardList = lists.standardList;
    for (int i = 0; i < 5; ++i)
        lstYoryo[i]->addItems(lists.tabs[i]);
    setChoice(StartChoice::NewAlbum);
    const int tab = FirstFilledTab(lists);
    if (tab >= 0) {
        VSTab->setCurrentIndex(tab);
        // The first row of the first filled tab is made current. With every tab empty the index is
        // -1, and acceptChoice then reads no template.
        lstYoryo[tab]->setCurrentRow(0);
    } else {
        VSTab->setCurrentIndex(-1);
    }
    GetUsedFileList();
    // Sized only after the standard and recent lists are filled, because their entries set the
    // widths and heights.
    sizeLists();
    setWindowTitle(menuCaption());
    // Also fits the window to the screen; showEvent fits it once more after the frame exists.
    showNewsPanel(!newsHidden);
}

void frm_Menu::sizeLists()
{
    // The standard lists show every name whole and up to eight lines without scrolling; the recent list its five
    // albums, with a horizontal scroll bar for long paths.
    QStringList names;
    // At least 4 and at most 8 rows. An 11-entry tab gives 8 rows, a 2-entry tab 4. With a
    // 18-pixel row, 1-pixel frame and 16-pixel scroll bar, 4 rows give 72+2+16+4 = 94 pixels.
    int rows = 4;
    int rowHeight = 0;
    for (QListWidget* list : lstYoryo) {
        if (list->count() == 0)
            continue;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        rowHeight = std::max(rowHeight, list->sizeHintForRow(0));
        rows = std::max(rows, int(list->count()));
    }
    rows = std::min(rows, 8);
    if (rowHeight <= 0)
        rowHeight = fontMetrics().height() + 2;
    const int frame = 2 * lstYoryo[0]->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (QListWidget* list : lstYoryo) {
        // All five lists share one width taken from the names of every tab, so switching tabs
        // never changes the width.
        list->setMinimumWidth(ListWidthForTexts(list, names));
        list->setFixedHeight(rows * rowHeight + frame + scrollBar + 4);
    }
    // The recent list always shows five rows, using the same row height as the standard lists.
    lst_Saved0->setFixedHeight(5 * rowHeight + frame + scrollBar + 4);
    // The tabs take the height of their lists (a tab widget would otherwise ask for the room of a default list).
    VSTab->setFixedHeight(VSTab->minimumSizeHint().height());
}

void frm_Menu::fitToScreen()
{
    // The menu as large as its content, within the screen: a content taller than the screen scrolls.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024×768 area is assumed.
    const QRect available = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize decoration = frameGeometry().size() - geometry().size();
    // Before the window manager has framed the window the frame adds nothing, so a title bar's
    // height is assumed instead.
    if (decoration.isEmpty())
        decoration = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    m_content->adjustSize();
    const QMargins margins = layout()->contentsMargins();
    const int buttons = std::max({chk->sizeHint().height(), cmd_OK->sizeHint().height(), cmdEnd->sizeHint().height()});
    // The content's size plus the outer margins, the spacing and the tallest of the check box and
    // the two buttons.
    QSize wanted(m_content->sizeHint().width() + margins.left() + margins.right(),
                 m_content->sizeHint().height() + layout()->spacing() + buttons + margins.top() + margins.bottom());
    const QSize room = available.size() - decoration;
    // When the window is too tall, the height is clamped and a vertical scroll bar's width is
    // added, so the scrolled content is not cut at the side.
    if (wanted.height() > room.height()) {
        wanted.setHeight(room.height());
        wanted.rwidth() += m_scroll->verticalScrollBar()->sizeHint().width();
    }
    wanted.setWidth(std::min(wanted.width(), room.width()));
    resize(wanted);
    CenterForm(this);
}

StartMenuResult frm_Menu::Show(const StartMenuContext& context, QWidget* parent)
{
    frm_Menu menu(context, parent);
    // A modal run. Whichever way the dialog closes, result() holds either the accepted answer or
    // the quit result from end().
    menu.exec();
    return menu.result();
}

int frm_Menu::currentChoice() const
{
    // -1 when no option is checked.
    return m_options->checkedId();
}

void frm_Menu::setChoice(int k)
{
    // Values outside 0 to 4 are ignored, and the controls keep their state.
    if (k < 0 || k > 4)
        return;
    opt_Choice[k]->setChecked(true);
    const OptionState s = OptionRule(k);
    VSTab->setEnabled(s.standardLists);
    for (QListWidget* list : lstYoryo)
        list->setEnabled(s.standardLists);
    lst_Mode->setEnabled(s.modeList);
    lst_Saved0->setEnabled(s.recentList);
    txt_FileName->setEnabled(s.fileBox);
    cmd_Ref->setEnabled(s.fileBox);
    updateOkButton();
}

void frm_Menu::updateOkButton()
{
    // Returns while the OK button does not exist yet.
    if (!cmd_OK)
        return;
    const QListWidgetItem* line = lst_Saved0->currentItem();
    // With the recent option and no selected line OK is disabled; with any other option it is
    // enabled.
    cmd_OK->setEnabled(MenuChoiceReady(currentChoice(), line && line->isSelected()));
}

void frm_Menu::optionClicked(int k)
{
    setChoice(k);
    // The catalogue option acts at once: clicking it opens the catalogue without waiting for OK.
    if (k == StartChoice::Catalogue)
        acceptChoice();
}

bool frm_Menu::acceptChoice()
{
    StartMenuInput input;
    input.choice = currentChoice();
    const int tab = VSTab->currentIndex();
    // The template counts only when the current tab's current item is also selected.
    if (tab >= 0 && tab < 5) {
        if (QListWidgetItem* item = lstYoryo[tab]->currentItem(); item && item->isSelected())
            input.selectedTemplate = item->text();
    }
    if (QListWidgetItem* item = lst_Saved0->currentItem(); item && item->isSelected())
        input.recentPath = item->text();
    input.fileName = txt_FileName->text();
    // Nothing back means refused or cancelled: the dialog stays open with m_result unchanged.
    const auto result = AcceptMenuChoice(input, m_context);
    if (!result)
        return false;
    m_result = *result;
    accept();
    return true;
}

void frm_Menu::GetUsedFileList()
{
    lst_Saved0->clear();
    GetUsedFileInfo();
    // After GetUsedFileInfo, each non-blank path of Glob().RecentAlbums is listed in its stored
    // order.
    for (const RecentAlbum& r : Glob().RecentAlbums)
        if (!r.path.trimmed().isEmpty())
            lst_Saved0->addItem(r.path);
}

void frm_Menu::recentClicked()
{
    QListWidgetItem* item = lst_Saved0->currentItem();
    // Only a missing file prompts; clicking an existing file just selects it.
    if (!item || FileExists(item->text()))
        return;
    if (MsgBox(kRemoveRecentQuestion, MB::YesNo | MB::Information, QStringLiteral("確認")) != MsgResult::Yes)
        return;
    // The list is rebuilt from the global recent albums after the removal.
    RemoveUsedFile(0, item->text());
    GetUsedFileList();
}

void frm_Menu::clearHistory()
{
    if (MsgBox(kClearRecentQuestion, MB::YesNo | MB::Information, QStringLiteral("確認")) != MsgResult::Yes)
        return;
    RemoveUsedFile(1, QString());
    GetUsedFileList();
}

void frm_Menu::browse()
{
    FileDialogRequest request;
    // Each file option has its own title and filter; the other options open no dialog.
    if (currentChoice() == StartChoice::OtherFile) {
        request.title = QStringLiteral("アルバムを開く");
        request.filter = QStringLiteral("Orvaneｱﾙﾊﾞﾑ(*.qma,*.qmb) (*.qma *.qmb)");
    } else if (currentChoice() == StartChoice::Template) {
        request.title = QStringLiteral("テンプレートを開く");
        request.filter = QStringLiteral("Orvaneテンプレート(*.qmt) (*.qmt)");
    } else {
        return;
    }
    request.initialFolder = platform::startFolder(Glob().SystemSettings[Setting::SavePath]);
    const QStringList files = messageSeam().openFiles(request);
    // Only the first file is used, and a cancel or blank name leaves the text as it was.
    if (!files.isEmpty() && !files.first().trimmed().isEmpty())
        txt_FileName->setText(files.first());
}

void frm_Menu::showNewsPanel(bool show)
{
    // Without a news address there is nothing to show: no empty box.
    show = show && !NewsPageUrl().isEmpty();
    Frame4->setVisible(show);
    if (show)
        navigateNews();
    // Refitted whether the panel was shown or hidden, since the content height changed.
    fitToScreen();
}

void frm_Menu::newsPanelToggled(bool hidden)
{
    showNewsPanel(!hidden);
    // The setting is written at once, so the choice holds at the next start.
    Glob().SystemSettings[Setting::NewsPanelHidden] = hidden ? QStringLiteral("1") : QStringLiteral("0");
    SaveSystemSettings();
}

void frm_Menu::navigateNews()
{
    // Cleared first, so a failed or refused fetch leaves an empty panel rather than an old page.
    WebBrowser->clear();
    const QUrl url(NewsPageUrl());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    // Created on first use and owned by the dialog.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Redirects are followed only when they do not fall from https to http; a transfer idle for 15
    // seconds is aborted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater comes first, so the reply is freed on the error path too.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return; // offline: the panel stays empty
        // At most 1 MiB is read, and anything beyond it is dropped.
        const QByteArray body = reply->read(kNewsPageLimit);
        // The decoder follows a BOM or a charset named in the page; when none can be found the
        // bytes are read as UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
        const QString html = decoder.isValid() ? decoder.decode(body) : QString::fromUtf8(body);
        WebBrowser->setHtml(html);
    });
}

void frm_Menu::end()
{
    // A fresh result with only quit set, so no path or choice reaches the caller.
    m_result = StartMenuResult{};
    m_result.quit = true;
    // The base reject, not the override, which would call end() again.
    QDialog::reject();
}

void frm_Menu::reject()
{
    // Escape and the window's close box end the program as "終了" does.
    end();
}

void frm_Menu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed again once the window manager has given the frame its size.
    if (!std::exchange(m_placed, true))
        fitToScreen();
}

void frm_Menu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    // Escape reaches QDialog here, which calls the overridden reject and so ends the program.
    QDialog::keyPressEvent(event);
}
