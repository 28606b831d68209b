#include "ui/M000F.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageForm.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "ui/QtMessageSeam.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using K = MessageFormKind;

QRect rectOf(const MessageFormLayout& l, K kind, int index)
{
    const MessageFormControl* c = l.find(kind, index);
    return c ? c->twips : QRect(-1, -1, -1, -1);
}

// The settings dialog for automatic updates.
MessageFormRequest autoUpdateRequest()
{
    MessageFormRequest r;
    r.messages = QStringLiteral("自動アップデートの設定をします。");
    r.options = QStringLiteral("-off\ron");
    r.buttons = QStringLiteral("-保存\r終了");
    r.caption = QStringLiteral("自動アップデート");
    return r;
}

} // namespace

TEST(Twips, Conversions)
{
    EXPECT_EQ(twips::toPixels(1440), 96);
    EXPECT_EQ(twips::toPixels(7), 0);
    EXPECT_EQ(twips::toPixels(8), 1);
    EXPECT_EQ(twips::toPixels(-8), -1);
    EXPECT_EQ(twips::fromPixels(96), 1440);
    EXPECT_EQ(twips::toPixels(QRect(120, 60, 4395, 615)), QRect(8, 4, 293, 41));
    EXPECT_DOUBLE_EQ(twips::toPoints(225), 11.25);
    EXPECT_EQ(twips::fromPoints(9.75), 195);
    EXPECT_EQ(PixelsToTwips(21, 1), 315);
    EXPECT_EQ(PixelsToTwips(2.5, 0), 38);
    EXPECT_EQ(PixelsToTwips(21, 2), 0);
}

// The sizes of the automatic-update dialog, control by control.
TEST(MessageFormLayout, WorkedExample)
{
    const MessageFormLayout l = layoutMessageForm(autoUpdateRequest());
    EXPECT_EQ(ansiByteLength(QStringLiteral("自動アップデートの設定をします。")), 32);

    EXPECT_EQ(rectOf(l, K::Label, 0), QRect(240, 60, 3720, 375));
    EXPECT_EQ(rectOf(l, K::Option, 0), QRect(240, 495, 1350, 375));
    EXPECT_EQ(rectOf(l, K::Option, 1), QRect(1650, 495, 1260, 375));
    // Placed at 60 and 1410, then centred under the message: moved right by (4020 - 2670) / 2.
    EXPECT_EQ(rectOf(l, K::Button, 0), QRect(735, 930, 1200, 375));
    EXPECT_EQ(rectOf(l, K::Button, 1), QRect(2085, 930, 1200, 375));
    EXPECT_EQ(l.contentWidth, 4020);
    EXPECT_EQ(l.windowWidth, 4140);
    EXPECT_EQ(l.windowHeight, 1875);
    EXPECT_EQ(l.selectedOption, 0);
    EXPECT_EQ(l.firstButton, 0);
    EXPECT_EQ(l.count(K::TextBox), 0);
    EXPECT_EQ(l.count(K::CheckBox), 0);

    // In pixels: 15 twips each.
    EXPECT_EQ(l.find(K::Label, 0)->pixels(), QRect(16, 4, 248, 25));
    EXPECT_EQ(l.find(K::Button, 1)->pixels(), QRect(139, 62, 80, 25));
    EXPECT_EQ(twips::toPixels(QSize(l.windowWidth, l.windowHeight)), QSize(276, 125));
    EXPECT_EQ(l.clientPixels(), QSize(268, 91));
}

TEST(MessageFormLayout, PrefixesWidthsAndDefaults)
{
    MessageFormRequest r;
    r.messages = QStringLiteral("ｱｲ  ");                 // half-width: 1 byte each; trailing blanks measured
    r.texts = QStringLiteral("abc  \r");                // a text box with trailing blanks, then an empty one
    r.textCode = 1;
    r.options = QStringLiteral("_見出し\ra \r-b\r-c");   // heading, then the last "-" wins
    r.optionCode = 1;
    r.checks = QStringLiteral("-x\ry\r-z");
    r.checkCode = 1;
    r.buttons = QStringLiteral("OK");
    const MessageFormLayout l = layoutMessageForm(r);

    const MessageFormControl* msg = l.find(K::Label, 0);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, QStringLiteral("ｱｲ"));
    EXPECT_EQ(msg->twips.width(), 90 * 4 + 840);
    EXPECT_EQ(l.find(K::TextBox, 0)->text, "abc");
    EXPECT_EQ(l.find(K::TextBox, 1)->twips.width(), 840);
    EXPECT_EQ(l.firstTextBox, 0);

    // The heading becomes label 1, at the running position, and pushes the options down one row.
    const MessageFormControl* heading = l.find(K::Label, 1);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text, QStringLiteral("見出し"));
    EXPECT_EQ(heading->twips.width(), 90 * 6 + 840);
    EXPECT_EQ(l.find(K::Option, 0)->twips.top(), heading->twips.top() + 435);
    EXPECT_EQ(l.find(K::Option, 0)->text, "a ");  // option captions keep trailing blanks
    EXPECT_EQ(l.find(K::Option, 0)->twips.width(), 90 * 2 + 1080);
    EXPECT_EQ(l.count(K::Option), 3);
    EXPECT_EQ(l.selectedOption, 2);
    EXPECT_TRUE(l.find(K::Option, 2)->checked);
    EXPECT_FALSE(l.find(K::Option, 1)->checked);

    EXPECT_EQ(l.checkMask, 5);
    EXPECT_TRUE(l.find(K::CheckBox, 2)->checked);
    EXPECT_FALSE(l.find(K::CheckBox, 1)->checked);

    // Without "-" option 0 is selected; without buttons there is no first button.
    MessageFormRequest plain;
    plain.options = QStringLiteral("p\rq");
    const MessageFormLayout pl = layoutMessageForm(plain);
    EXPECT_EQ(pl.selectedOption, 0);
    EXPECT_EQ(pl.firstButton, -1);
    EXPECT_EQ(pl.find(K::Option, 0)->twips.topLeft(), QPoint(240, 60));
}

// Three text boxes two to a row: the third opens a row at 60 and the next section goes on to its right.
TEST(MessageFormLayout, RowsOfTwoAndAnOpenRow)
{
    MessageFormRequest r;
    r.messages = QStringLiteral("m");
    r.texts = QStringLiteral("aa\rbb\r-cc");
    r.textCode = 2;
    r.options = QStringLiteral("o");
    const MessageFormLayout l = layoutMessageForm(r);
    const int w = 90 * 2 + 840;
    EXPECT_EQ(rectOf(l, K::TextBox, 0), QRect(240, 495, w, 375));
    EXPECT_EQ(rectOf(l, K::TextBox, 1), QRect(240 + w + 60, 495, w, 375));
    EXPECT_EQ(rectOf(l, K::TextBox, 2), QRect(60, 930, w, 375));
    EXPECT_EQ(rectOf(l, K::Option, 0).topLeft(), QPoint(60 + w + 60, 930));
    EXPECT_EQ(l.firstTextBox, 2);

    // An open row at the very end still lies inside the window.
    MessageFormRequest b;
    b.buttons = QStringLiteral("a\rb\rc");
    b.buttonCode = 2;
    const MessageFormLayout bl = layoutMessageForm(b);
    const QRect last = rectOf(bl, K::Button, 2);
    EXPECT_EQ(last.topLeft(), QPoint(60, 495));
    EXPECT_GE(bl.contentHeight, last.bottom() + 1 + 60);
    EXPECT_EQ(bl.windowHeight, bl.contentHeight + 510);
    EXPECT_GE(bl.contentWidth, rectOf(bl, K::Button, 1).right() + 1 + 60);

    // One per row: every control on its own row, all at the same left.
    MessageFormRequest one;
    one.checks = QStringLiteral("x\ry");
    one.checkCode = 11;
    const MessageFormLayout ol = layoutMessageForm(one);
    EXPECT_EQ(rectOf(ol, K::CheckBox, 0).topLeft(), QPoint(240, 60));
    EXPECT_EQ(rectOf(ol, K::CheckBox, 1).topLeft(), QPoint(240, 495));
    EXPECT_EQ(ol.chkMode, 1);
}

TEST(MessageFormLayout, PlacementCornerAndCheckPairs)
{
    // Centred at the design size (616 x 389 pixels), whatever size it then gets.
    EXPECT_EQ(messageFormTopLeft(QRect(0, 0, 1920, 1080)), QPoint(652, 345));
    EXPECT_EQ(messageFormTopLeft(QRect(100, 50, 1016, 489)), QPoint(300, 100));
    EXPECT_EQ(pairedCheckBox(1, 0), 1);
    EXPECT_EQ(pairedCheckBox(1, 1), 0);
    EXPECT_EQ(pairedCheckBox(1, 2), std::nullopt);
    EXPECT_EQ(pairedCheckBox(0, 0), std::nullopt);
}

// The window places what the layout says and answers with the pressed button and the values shown.
TEST(M000F, ButtonsAnswerWithTheValues)
{
    testsupport::CleanState state;
    Glob().SystemSettings[Setting::FontSize] = QStringLiteral("9"); // the design font: the design's measures
    M000F form;
    form.build(autoUpdateRequest());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("自動アップデート"));
    EXPECT_EQ(form.size(), QSize(268, 91));
    ASSERT_EQ(form.cmd.size(), 2);
    ASSERT_EQ(form.opt.size(), 2);
    EXPECT_EQ(form.lbl.at(0)->geometry(), QRect(16, 4, 248, 25));
    EXPECT_EQ(form.cmd.at(0)->geometry(), QRect(49, 62, 80, 25));
    EXPECT_TRUE(form.opt.at(0)->isChecked());
    EXPECT_EQ(form.intCmd, -1);

    QTest::mouseClick(form.cmd.at(0), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    const MessageFormResult saved = form.answer();
    EXPECT_EQ(saved.button, 0);
    EXPECT_EQ(saved.option, 0);
    EXPECT_EQ(saved.checks, 0);

    M000F other;
    other.build(autoUpdateRequest());
    other.show();
    other.opt.at(1)->click();
    other.cmd.at(1)->click();
    EXPECT_EQ(other.answer().button, 1);
    EXPECT_EQ(other.answer().option, 1);
}

TEST(M000F, TextsChecksAndTheCloseBox)
{
    MessageFormRequest r;
    r.texts = QStringLiteral("one\r-two");
    r.checks = QStringLiteral("a\r-b\rc");
    r.buttons = QStringLiteral("OK\rCancel");
    M000F form;
    form.build(r);
    form.show();
    ASSERT_EQ(form.txt.size(), 2);
    form.txt.at(0)->setText(QStringLiteral("いち"));
    form.chk.at(2)->click();
    form.cmd.at(0)->click();
    const MessageFormResult a = form.answer();
    EXPECT_EQ(a.button, 0);
    EXPECT_EQ(a.texts, QStringLiteral("いち\rtwo"));
    EXPECT_EQ(a.checks, 6);
    EXPECT_EQ(a.option, -1);  // no options at all

    // Escape (like the close box) answers -1 with empty values.
    M000F closed;
    closed.build(r);
    closed.show();
    QTest::keyClick(&closed, Qt::Key_Escape);
    EXPECT_FALSE(closed.isVisible());
    const MessageFormResult c = closed.answer();
    EXPECT_EQ(c.button, -1);
    EXPECT_EQ(c.texts, QString());
    EXPECT_EQ(c.option, 0);
    EXPECT_EQ(c.checks, 0);
}

// Check-box mode 1: a tick on box 0 or 1 clears and disables the other; removing it enables the other again.
TEST(M000F, FirstTwoCheckBoxesExcludeEachOtherInMode1)
{
    struct Case {
        qint64 code;
        bool exclusive;
    };
    for (const Case& c : {Case{10, true}, Case{0, false}}) {
        SCOPED_TRACE(c.code);
        MessageFormRequest r;
        r.checks = QStringLiteral("-a\rb\rc");
        r.checkCode = c.code;
        r.buttons = QStringLiteral("OK");
        M000F form;
        form.build(r);
        // Ticks set while building leave the other box alone.
        EXPECT_TRUE(form.chk.at(0)->isChecked());
        EXPECT_TRUE(form.chk.at(1)->isEnabled());
        form.show();
        form.chk.at(1)->click();
        EXPECT_TRUE(form.chk.at(1)->isChecked());
        EXPECT_EQ(form.chk.at(0)->isChecked(), !c.exclusive);
        EXPECT_EQ(form.chk.at(0)->isEnabled(), !c.exclusive);
        form.chk.at(1)->click();
        EXPECT_TRUE(form.chk.at(0)->isEnabled());
        form.chk.at(2)->click();
        EXPECT_TRUE(form.chk.at(2)->isChecked());
    }
}

// The real seam shows the window modally and returns what was pressed.
TEST(ShowMessageForm, QtSeamShowsTheWindowModally)
{
    QtMessageSeam qt;
    setMessageSeam(&qt);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<M000F*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        seen = true;
        form->cmd.at(1)->click();
    });
    const MessageFormResult r = ShowMessageForm(autoUpdateRequest());
    setMessageSeam(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(r.button, 1);
    EXPECT_EQ(r.option, 0);
}

TEST(ShowMessageForm, ScriptedAnswersAndTheTenArguments)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;

    // No answer queued: the first-focus button with the initial values.
    MessageFormRequest r;
    r.texts = QStringLiteral("a\rb");
    r.options = QStringLiteral("x\r-y");
    r.buttons = QStringLiteral("OK\r-Cancel");
    const MessageFormResult d = ShowMessageForm(r);
    EXPECT_EQ(d.button, 1);
    EXPECT_EQ(d.texts, QStringLiteral("a\rb"));
    EXPECT_EQ(d.option, 1);

    // Without buttons the dialog can only be closed.
    EXPECT_EQ(ShowMessageForm(MessageFormRequest{QStringLiteral("msg")}).button, -1);

    // The ten-argument form hands the answer back through its arguments.
    MessageFormAnswer answer;
    answer.button = 0;
    answer.option = 1;
    seam.answerForm(answer);
    int buttonCode = 0;
    QString texts;
    int optionCode = 0;
    qint64 checkCode = 0;
    const int pressed = ShowMessageForm(QStringLiteral("自動アップデートの設定をします。"), QStringLiteral("-保存\r終了"),
                                        buttonCode, texts, 0, QStringLiteral("-off\ron"), optionCode, QString(),
                                        checkCode, QStringLiteral("設定"));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(buttonCode, 0);
    EXPECT_EQ(optionCode, 1);
    EXPECT_EQ(texts, QString());
    EXPECT_EQ(checkCode, 0);

    // The close box: -1 and empty values, whatever was there.
    seam.answerForm(MessageFormAnswer{-1});
    texts = QStringLiteral("old");
    checkCode = 3;
    buttonCode = 0;
    EXPECT_EQ(ShowMessageForm(QString(), QStringLiteral("OK"), buttonCode, texts, 0, QStringLiteral("o"), optionCode,
                              QStringLiteral("-c\r-d"), checkCode, QString()),
              -1);
    EXPECT_EQ(buttonCode, -1);
    EXPECT_EQ(texts, QString());
    EXPECT_EQ(optionCode, 0);
    EXPECT_EQ(checkCode, 0);

    ASSERT_EQ(seam.forms().size(), 4);
    EXPECT_EQ(seam.forms().at(2).caption, QStringLiteral("設定"));
}
