#include "common/MessageSeam.h"

#include <gtest/gtest.h>

TEST(MessageSeam, ScriptedAnswersAndDefaults)
{
    ScriptedMessageSeam seam;
    seam.answer(MsgResult::No);
    EXPECT_EQ(MsgBox("q1", MB::YesNo), MsgResult::No);
    EXPECT_EQ(MsgBox("q2", MB::YesNo | MB::DefaultButton2), MsgResult::No);
    EXPECT_EQ(MsgBox("q3", MB::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(MsgBox("info", MB::OKOnly, "T"), MsgResult::Ok);
    EXPECT_EQ(seam.texts(), QStringList({"q1", "q2", "q3", "info"}));
    EXPECT_EQ(seam.messages().last().title, "T");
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
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}
