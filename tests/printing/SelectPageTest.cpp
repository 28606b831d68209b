// The page choice window: the texts it refuses with their messages, the rounding of halves to even, and the
// cancel button that keeps the page.
#include "common/MessageSeam.h"
#include "printing/frm_SelectPage.h"

#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace printing_SelectPageTest {

// Each case is the text typed into the page box, the page it yields (0 when it is refused) and the
// refusal message.
struct PageChoiceCase {
    const char* text;
    int chosen;          // 0: refused
    const char* message; // the refusal
};

// Names a failing case by its quoted text in gtest output.
void PrintTo(const PageChoiceCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class PageChoice : public ::testing::TestWithParam<PageChoiceCase> {
protected:
    testsupport::CleanState state;
    // The seam records message boxes instead of showing them, so the test can read their text,
    // title and style.
    ScriptedMessageSeam seam;
};

// Seven pages, page 3 shown.
TEST_P(PageChoice, OkTakesOrRefusesTheText)
{
    const PageChoiceCase& c = GetParam();
    frm_SelectPage window(3, 7);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("写真帳ページ選択"));
    EXPECT_EQ(window.txtPage->text(), QStringLiteral("3"));
    EXPECT_EQ(window.lblPageCount->text(), QStringLiteral("/ 7"));
    // The window must be shown first so that visibility can prove an accepted choice closes it and
    // a refusal keeps it open.
    window.show();
    window.txtPage->setText(QString::fromUtf8(c.text));
    window.cmdOK->click();
    if (c.chosen > 0) {
        EXPECT_TRUE(seam.messages().isEmpty());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.SelectedPageNo(), c.chosen);
        return;
    }
    // A refusal shows exactly one exclamation message under the window's title and keeps page 3.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QString::fromUtf8(c.message));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("写真帳ページ選択"));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.SelectedPageNo(), 3);
}

// Halves round to even: 2.5 gives 2 and 3.5 gives 4. 0.4 rounds to 0 and is refused as out of
// range, as is an eleven-digit number. Surrounding blanks and a full-width digit are accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageChoice,
    ::testing::Values(PageChoiceCase{"", 0, "ページを設定して下さい"},
                      PageChoiceCase{"abc", 0, "ページには数値を設定して下さい"},
                      PageChoiceCase{"0", 0, "1 ～ 7を設定して下さい"},
                      PageChoiceCase{"-1", 0, "1 ～ 7を設定して下さい"},
                      PageChoiceCase{"8", 0, "1 ～ 7を設定して下さい"},
                      PageChoiceCase{"99999999999", 0, "1 ～ 7を設定して下さい"},
                      PageChoiceCase{"0.4", 0, "1 ～ 7を設定して下さい"},
                      PageChoiceCase{"2.5", 2, ""}, PageChoiceCase{"3.5", 4, ""}, PageChoiceCase{" 7 ", 7, ""},
                      PageChoiceCase{"５", 5, ""}));

TEST(PageChoiceWindow, CancelKeepsThePage)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    frm_SelectPage window(3, 7);
    window.show();
    window.txtPage->setText(QStringLiteral("5"));
    EXPECT_EQ(window.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    window.cmdCancel->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    // Cancelling keeps page 3 even though 5 was typed, and shows no message.
    EXPECT_EQ(window.SelectedPageNo(), 3);
    EXPECT_TRUE(seam.messages().isEmpty());
}

} // namespace printing_SelectPageTest
using namespace printing_SelectPageTest;
