// The real message seam and Qt's own language, as both programs install them: Qt's dialogs speak Japanese whatever
// the desktop's language is, and a run without anyone at the screen can be watched through the seam's switches.
#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"
#include "ui/QtMessageSeam.h"
#include "ui/QtTranslation.h"

#include "EnvVar.h"
#include "HostileFiles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::EnvVar;

// A name as a received file may bear (no "/" in it): markup whose image is the FIFO at `fifo`, then the rest.
QString markupNaming(const QString& fifo, const QString& rest)
{
    QString encoded = fifo;
    encoded.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return QStringLiteral("<img src=\"file:%1\">").arg(encoded) + rest;
}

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

// A message naming a file whose name reads as markup (an image naming a FIFO) shows the name as it stands: the box
// is answered at once, nothing the name names is opened, and its text is the message itself.
TEST(QtSeam, AMessageShowsAFileNameThatReadsAsMarkupAsItStands)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("held"));
    testsupport::makeHostileFile(fifo, testsupport::HostileFile::Fifo, 0);
    const QString text = markupNaming(fifo, QStringLiteral(".jpg は壊れているため取り込めません"));
    EnvVar answerSwitch("PICTORUM_MESSAGE_ANSWER_MSECS", "200");
    QtMessageSeam qt;
    setMessageSeam(&qt);
    QStringList shown;
    testsupport::expectReturnsPromptly(fifo, [&] {
        QTimer::singleShot(50, [&] {
            if (QWidget* box = QApplication::activeModalWidget())
                for (const QLabel* label : box->findChildren<QLabel*>())
                    if (label->textFormat() == Qt::PlainText)
                        shown << label->text();
        });
        MsgBox(text, MB::OKOnly | MB::Exclamation, QStringLiteral("写真の取込み"));
    });
    setMessageSeam(nullptr);
    EXPECT_TRUE(shown.contains(text)) << shown.join(QLatin1Char('|')).toStdString();
}

// With the labels kept plain, as both programs start, a window's label and a tool tip show a title that reads as
// markup as it stands, nothing it names opened; a label the program writes as rich text (a link) stays rich.
TEST(QtSeam, LabelsAndToolTipsShowATitleThatReadsAsMarkupAsItStands)
{
    KeepLabelsPlain();
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("held"));
    testsupport::makeHostileFile(fifo, testsupport::HostileFile::Fifo, 0);
    const QString title = markupNaming(fifo, QStringLiteral("基礎配筋"));
    struct Way {
        const char* name;
        std::function<void()> show;
    };
    QWidget window;
    auto* label = new QLabel(&window);
    auto* link = new QLabel(QStringLiteral("<a href=\"clear\">履歴をクリアする</a>"), &window);
    link->setTextFormat(Qt::RichText);
    const Way ways[] = {
        {"label", [&] {
             label->setText(title);
             window.show();
             QCoreApplication::processEvents();
             EXPECT_EQ(label->textFormat(), Qt::PlainText);
             EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(title));
         }},
        {"tool tip", [&] {
             QToolTip::showText(window.mapToGlobal(QPoint(5, 5)), title, &window);
             QCoreApplication::processEvents();
             QToolTip::hideText();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::expectReturnsPromptly(fifo, way.show);
    }
    EXPECT_EQ(link->textFormat(), Qt::RichText);
}
