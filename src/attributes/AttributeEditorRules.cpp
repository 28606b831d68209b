/*
 * Pure helpers for the attribute editors and the help strip: an item's control and text limit, and
 * the twip geometry of the strip's three panes. SampleWithExample builds on SampleLaidOut and the
 * two clamps.
 */
#include "attributes/AttributeEditorRules.h"

#include "album/Property.h"
#include "common/StringFunctions.h"

#include <algorithm>

namespace AttributeEditor {

EditorKind EditorKindOf(const QString& propertyType)
{
    if (propertyType == QLatin1String("Text"))
        return EditorKind::Text;
    if (propertyType == QLatin1String("ComboText") || propertyType == QLatin1String("ComboList")
        || propertyType == QLatin1String("CheckBox"))
        return EditorKind::Combo;
    if (propertyType == QLatin1String("Date"))
        return EditorKind::Date;
    return EditorKind::None;
}

QString DataTypeCode(const QString& dataType)
{
    return dataType.left(1);
}

int TextLimit(const Property& item)
{
    // A negative length counts as 0. A Text item of length 20 takes 20 characters, or 40 when its
    // data type starts with "3"; combo and caption-only items have no limit.
    const int length = std::max(0, int(item.length()));
    switch (EditorKindOf(item.PropertyType())) {
    case EditorKind::Text:
        return DataTypeCode(item.DataType()) == QLatin1String("3") ? 2 * length : length;
    case EditorKind::Date:
        return length;
    default:
        return 0;
    }
}

QStringList ComboChoices(const QString& selectItems)
{
    if (selectItems.isEmpty())
        return {};
    // Empty items between semicolons are kept, so "a;;b" gives three choices.
    return selectItems.split(QLatin1Char(';'));
}

QString ValueText(const Property& item)
{
    return NullToEmpty(item.value());
}

QString SampleDataTypeText(const QString& dataType, int length)
{
    QString text;
    // Without a ";" only the length line is made, and it then starts with CR LF.
    const qsizetype semicolon = dataType.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text = QStringLiteral("形式：") + dataType.mid(semicolon + 1);
    if (length > 0)
        text += QStringLiteral("\r\n文字数：") + QString::number(length);
    return text;
}

QString SampleExampleText(const QString& sample)
{
    if (sample.trimmed().isEmpty())
        return {};
    return QStringLiteral("例：") + sample;
}

// A strip 6000 wide: pane 0 gets (6000-1700)*6/10 = 2580 and pane 1 starts at 2640. Splitter 2
// sits at 4340, and pane 2 starts at 4400 with 6000-2580-1700-120 = 1600.
SampleLayout SampleResized(int width)
{
    SampleLayout l;
    l.pane1Width = kFormatPaneWidth;
    l.pane0Width = ZeroIfNegative((width - kFormatPaneWidth) * 6 / 10);
    l.pane2Width = ZeroIfNegative(width - l.pane0Width - l.pane1Width - 2 * kSplitterWidth);
    l.splitter1Left = l.pane0Width;
    l.pane1Left = l.pane0Width + kSplitterWidth;
    l.splitter2Left = l.pane1Left + l.pane1Width;
    l.pane2Left = l.pane1Left + l.pane1Width + kSplitterWidth;
    return l;
}

SampleLayout SampleLaidOut(int width, int splitter1Left, int splitter2Left)
{
    SampleLayout l;
    l.splitter1Left = splitter1Left;
    l.splitter2Left = splitter2Left;
    l.pane0Width = ZeroIfNegative(splitter1Left - l.pane0Left);
    l.pane1Left = ZeroIfNegative(splitter1Left + kSplitterWidth);
    l.pane1Width = ZeroIfNegative(splitter2Left - l.pane1Left);
    l.pane2Left = ZeroIfNegative(splitter2Left + kSplitterWidth);
    // Unlike SampleResized, the example pane here leaves kRightGap at the right edge.
    l.pane2Width = ZeroIfNegative(width - l.pane2Left - kRightGap);
    return l;
}

SampleLayout SampleWithExample(const SampleLayout& l, int width, int exampleWidth)
{
    if (l.pane2Width >= exampleWidth)
        return l;
    // With the 6000 layout above and an example 2500 wide, shared is 4180, and the cap of
    // 4180-1393 keeps 2500. Splitter 2 goes to 3410 and splitter 1 to 3410-60-1700 = 1650.
    // SampleLaidOut then gives pane 2 a start of 3470 and a width of 2500.
    const int shared = l.pane0Width + l.pane2Width;
    exampleWidth = std::min(exampleWidth, shared - std::max(kMinPaneWidth, shared / 3));
    if (l.pane2Width >= exampleWidth)
        return l;
    int splitter2 = std::max(2 * kMinPaneWidth + kSplitterWidth, width - kRightGap - exampleWidth - kSplitterWidth);
    splitter2 = std::min(splitter2, l.splitter2Left);
    int splitter1 = std::min(l.splitter1Left, splitter2 - kSplitterWidth - l.pane1Width);
    splitter1 = ClampSplitter1(splitter1, splitter2);
    return SampleLaidOut(width, splitter1, ClampSplitter2(splitter2, splitter1, width));
}

// The upper bound is applied last, so it wins when splitter 2 is too near the left:
// ClampSplitter1(100, 600) gives 200.
int ClampSplitter1(int left, int splitter2Left)
{
    if (left < kMinPaneWidth)
        left = kMinPaneWidth;
    if (left > splitter2Left - kMinPaneWidth)
        left = splitter2Left - kMinPaneWidth;
    return left;
}

// Likewise the right-edge bound wins over the distance from splitter 1 when the strip is too
// narrow.
int ClampSplitter2(int left, int splitter1Left, int width)
{
    if (left < splitter1Left + kMinPaneWidth)
        left = splitter1Left + kMinPaneWidth;
    if (left > width - kMinPaneWidth)
        left = width - kMinPaneWidth;
    return left;
}

} // namespace AttributeEditor
