// The real message seam and Qt's own language, as both programs install them: Qt's dialogs speak Japanese whatever
// the desktop's language is, and a run without anyone at the screen can be watched through the seam's switches.
#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"
#include "ui/QtMessageSeam.h"
#include "ui/QtTranslation.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QFile>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using testsupport::EnvVar;

// Qt's buttons and the folder tree's type column in Japanese, also where the desktop speaks English.
TEST(QtLanguage, QtSpeaksJapaneseWhateverTheDesktopSays)
{
    QTranslator* japanese = InstallQtTranslation();
    ASSERT_NE(japanese, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    const QString folder = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    const QString drive = QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString other = QCoreApplication::translate("NoSuchContext", "Folder");
    delete japanese; // takes its helper with it
    EXPECT_TRUE(yes.contains(QStringLiteral("はい"))) << yes.toStdString();
    EXPECT_EQ(folder, QStringLiteral("フォルダー"));
    EXPECT_EQ(drive, QStringLiteral("ドライブ"));
    EXPECT_NE(cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(other, QStringLiteral("Folder")); // only the words Qt's catalogue lacks
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Folder"));
}

// With the switches set, every box shown is written down and answered by its default button; the line breaks of the
// text are kept visible.
TEST(QtSeam, TheSwitchesLogEveryBoxAndAnswerItsDefault)
{
    testsupport::CleanState state;
    const QString log = state.dir() + QStringLiteral("/boxes.txt");
    EnvVar logSwitch("PICTORUM_MESSAGE_LOG", log.toUtf8());
    EnvVar answerSwitch("PICTORUM_MESSAGE_ANSWER_MSECS", "50");
    QtMessageSeam qt;
    setMessageSeam(&qt);
    const MsgResult first =
        MsgBox(QStringLiteral("一行目\r\n二行目"), MB::YesNo | MB::DefaultButton2, QStringLiteral("確認"));
    const MsgResult second = MsgBox(QStringLiteral("終わり"), MB::OKCancel, QStringLiteral("題"));
    MessageFormRequest form;
    form.caption = QStringLiteral("自動アップデート");
    form.messages = QStringLiteral("設定します。");
    form.buttons = QStringLiteral("-保存\r終了");
    const MessageFormResult answered = messageSeam().messageForm(form);
    setMessageSeam(nullptr);

    EXPECT_EQ(first, MsgResult::No);
    EXPECT_EQ(second, MsgResult::Ok);
    EXPECT_EQ(answered.button, -1);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("確認\t一行目\\n二行目\n題\t終わり\n自動アップデート\t設定します。\n"));
}

// A box with a short text is as wide as its title needs in the title bar: the title drawn bold beside the bar's
// icon and buttons is not cut ("デジタル写…ム Orvane").
TEST(QtSeam, ABoxIsNoNarrowerThanItsTitle)
{
    EnvVar answerSwitch("PICTORUM_MESSAGE_ANSWER_MSECS", "200");
    QtMessageSeam qt;
    setMessageSeam(&qt);
    const QString title = QStringLiteral("デジタル写真管理システム Orvane");
    int width = 0;
    int titleBar = 0;
    QTimer::singleShot(50, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            width = box->width();
            titleBar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        }
    });
    MsgBox(QStringLiteral("保存しました"), MB::OKOnly | MB::Information, title);
    setMessageSeam(nullptr);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    ASSERT_GT(width, 0);
    // The title and three buttons of the bar's height.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 3 * titleBar);
}

// A box belongs to the window a question is about: the window just brought forward for it (whose activation the
// window system carries out only later), else the active window.
TEST(QtSeam, ABoxBelongsToTheWindowBroughtForwardForIt)
{
    EnvVar answerSwitch("PICTORUM_MESSAGE_ANSWER_MSECS", "100");
    QtMessageSeam qt;
    setMessageSeam(&qt);
    QWidget main;
    QWidget beside;
    main.show();
    beside.show();
    // The window system's own activation of the windows just shown is over before the test makes one active.
    QCoreApplication::processEvents();
    for (const bool broughtForward : {true, false}) {
        SCOPED_TRACE(broughtForward ? "brought forward" : "active window");
        QApplication::setActiveWindow(&main);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &main);
        if (broughtForward)
            BringFormForward(&beside);
        QWidget* owner = nullptr;
        QTimer::singleShot(30, [&] {
            if (QWidget* box = QApplication::activeModalWidget())
                owner = box->parentWidget();
        });
        MsgBox(QStringLiteral("よろしいですか？"), MB::YesNo | MB::Question, QStringLiteral("確認"));
        EXPECT_EQ(owner, broughtForward ? &beside : &main);
        QCoreApplication::processEvents();
    }
    setMessageSeam(nullptr);
}

} // namespace
