// The panel widgets: ImageLabel sizing, the Border's three rectangles, FlatComboBox.
#include "ui/PanelWidgets.h"

#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The label's height stays at 16 whatever its caption or picture; only its width follows the
// caption.
TEST(ImageLabel, WidensWithItsCaptionAndKeepsThePictureHeight)
{
    ImageLabel l;
    EXPECT_EQ(l.Caption(), "Caption");
    EXPECT_EQ(l.height(), 16);
    l.setCaption("a");
    const int narrow = l.width();
    l.setCaption(QStringLiteral("未整理箱 と とても長い見出し"));
    EXPECT_GT(l.width(), narrow);
    EXPECT_EQ(l.height(), 16);
    // Picture, 2 pixels, caption.
    const QWidget* caption = l.findChild<QWidget*>("ocxLabel");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->x(), 18);
    // The caption starts at 18, the 16-pixel picture plus the 2-pixel gap, so a caption 40 wide
    // makes the label 58 wide.
    EXPECT_EQ(l.width(), 18 + caption->width());
    EXPECT_GE(caption->y(), 0);

    QPixmap big(64, 64);
    big.fill(Qt::red);
    l.setPicture(big);
    // A 64 × 64 picture does not raise the label above 16.
    EXPECT_EQ(l.height(), 16);
    l.setToolTipText("tip");
    EXPECT_EQ(l.ToolTipText(), "tip");
    l.setForeColor(Qt::blue);
    EXPECT_EQ(l.ForeColor(), QColor(Qt::blue));
}

// The border is resized before grabbing, so each pixel read is from the rectangles painted at that
// size.
QImage paint(Border& b, int w, int h)
{
    b.resize(w, h);
    return b.grab().toImage();
}

TEST(Border, HighlightTopLeftShadowBottomRight)
{
    Border b;
    b.setHighLightColor(Qt::white);
    b.setDarkShadowColor(Qt::black);
    const QColor face = b.palette().color(QPalette::Button);

    const QImage one = paint(b, 1, 1);
    // At 1 × 1, the single pixel takes the dark shadow, not the highlight.
    EXPECT_EQ(QColor(one.pixel(0, 0)), QColor(Qt::black));

    const QImage img = paint(b, 5, 4);
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(3, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(0, 2)), QColor(Qt::white));
    // At 5 × 4, the highlight's top row stops at x 3 and its left column at y 2; the far ends
    // (4,0) and (0,3) are shadow.
    EXPECT_EQ(QColor(img.pixel(4, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(4, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(0, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(1, 1)), face);
    EXPECT_EQ(QColor(img.pixel(3, 2)), face);
}

TEST(FlatComboBox, ListAndText)
{
    FlatComboBox c;
    c.AddItem("b");
    // "a" goes in at index 0, pushing "b" to 1; "c" at index 9, past the end, lands last at 2.
    c.AddItem("a", 0);
    c.AddItem("c", 9);
    ASSERT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.list()->itemText(0), "a");
    EXPECT_EQ(c.list()->itemText(2), "c");
    c.setText("b");
    EXPECT_EQ(c.Text(), "b");
    QSignalSpy changes(&c, &FlatComboBox::Change);
    c.setText("missing");
    EXPECT_EQ(c.Text(), "b");
    EXPECT_EQ(changes.count(), 0);
    // Index 7 is out of range and removes nothing; index 1 removes "b".
    c.RemoveItem(7);
    c.RemoveItem(1);
    EXPECT_EQ(c.ListCount(), 2);
    c.Clear();
    EXPECT_EQ(c.ListCount(), 0);

    // The list's border lies outside the control.
    c.show();
    c.resize(120, c.height());
    // The list is 122 wide for a 120 control: it starts one pixel outside on each side, and the
    // control is 2 lower than the list.
    EXPECT_EQ(c.list()->geometry(), QRect(-1, -1, 122, c.list()->sizeHint().height()));
    EXPECT_EQ(c.height(), c.list()->sizeHint().height() - 2);
}

} // namespace
