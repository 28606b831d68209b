/*
 * Tests the scripted message seam. While a ScriptedMessageSeam object lives, MsgBox and the
 * messageSeam() calls reach it. It records every request and hands back queued answers in order.
 * Once the queue is empty it gives a default result. When it leaves its scope, the seam that was
 * active before takes the calls again.
 */
#include "common/MessageSeam.h"

#include <QPrinter>

#include <gtest/gtest.h>

TEST(MessageSeam, ScriptedAnswersAndDefaults)
{
    ScriptedMessageSeam seam;
    seam.answer(MsgResult::No);
    EXPECT_EQ(MsgBox("q1", MB::YesNo), MsgResult::No);
    // The single queued No went to q1, so this box is unanswered and DefaultButton2 makes the
    // second button, No, the result.
    EXPECT_EQ(MsgBox("q2", MB::YesNo | MB::DefaultButton2), MsgResult::No);
    // Unanswered and with no default flag, the box takes the first button, Yes.
    EXPECT_EQ(MsgBox("q3", MB::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(MsgBox("info", MB::OKOnly, "T"), MsgResult::Ok);
    EXPECT_EQ(seam.texts(), QStringList({"q1", "q2", "q3", "info"}));
    EXPECT_EQ(seam.messages().last().title, "T");
    // A box called without a title is recorded with applicationTitle().
    EXPECT_EQ(seam.messages().first().title, applicationTitle());
    EXPECT_TRUE(messageSeam().openFiles({}).isEmpty());
}

TEST(MessageSeam, RestoresThePreviousSeam)
{
    ScriptedMessageSeam outer;
    {
        ScriptedMessageSeam inner;
        MsgBox("inner");
        EXPECT_EQ(inner.texts().size(), 1);
    }
    MsgBox("outer");
    // Only "outer" is recorded here: the inner seam kept its own message, and once destroyed it
    // handed calls back to the outer one.
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

// Font and printer dialogs: a queued answer is given (the printer answer changes the printer the dialog was asked
// on), an unanswered one is cancelled, and every request is recorded.
TEST(MessageSeam, ScriptedFontAndPrinterDialogs)
{
    ScriptedMessageSeam seam;
    QFont chosen(QStringLiteral("Sans"));
    chosen.setPointSize(14);
    seam.answerFont(chosen);
    int calls = 0;
    seam.answerPrinterDialog([&calls](QPrinter&) {
        ++calls;
        return true;
    });
    FontDialogRequest font{QStringLiteral("フォント"), QFont()};
    const std::optional<QFont> first = messageSeam().chooseFont(font);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->pointSize(), 14);
    // The one queued font is spent, so this call is cancelled, yet it is still recorded, which
    // makes two requests.
    EXPECT_FALSE(messageSeam().chooseFont(font).has_value());
    ASSERT_EQ(seam.fontDialogs().size(), 2);
    EXPECT_EQ(seam.fontDialogs().first().title, QStringLiteral("フォント"));

    QPrinter printer;
    PrinterDialogRequest setup;
    setup.kind = PrinterDialogKind::PageSetup;
    EXPECT_TRUE(messageSeam().printerDialog(setup, printer));
    // A default-constructed request is a Print dialog, as the last check shows. With the one
    // queued answer spent, it returns false without calling the callback, so calls stays 1.
    EXPECT_FALSE(messageSeam().printerDialog(PrinterDialogRequest{}, printer));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(seam.printerDialogs().size(), 2);
    EXPECT_EQ(seam.printerDialogs().first().kind, PrinterDialogKind::PageSetup);
    EXPECT_EQ(seam.printerDialogs().last().kind, PrinterDialogKind::Print);
}

// The input box: a queued text is typed, a queued nothing and an unanswered box are cancelled.
TEST(MessageSeam, ScriptedInputBox)
{
    ScriptedMessageSeam seam;
    seam.answerInput(QStringLiteral("abc"));
    seam.answerInput(std::nullopt);
    const InputRequest request{QStringLiteral("題"), QStringLiteral("一行目\r二行目"), QString()};
    EXPECT_EQ(messageSeam().inputText(request), std::optional<QString>(QStringLiteral("abc")));
    EXPECT_FALSE(messageSeam().inputText(request).has_value());
    EXPECT_FALSE(messageSeam().inputText(request).has_value());
    // The cancelled and unanswered calls are recorded too, three in all.
    ASSERT_EQ(seam.inputs().size(), 3);
    // The prompt is recorded as given, with its bare \r kept.
    EXPECT_EQ(seam.inputs().first().prompt, QStringLiteral("一行目\r二行目"));
}
