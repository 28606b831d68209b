#pragma once
// The rules of the attribute editors and their help strip, apart from the widgets: which value control an item
// gets, how many characters it takes, how high its text box is, what the help strip shows and where its panes
// and splitters lie. Measures are twips (common/Twips.h).
#include <QString>
#include <QStringList>

class Property;

namespace AttributeEditor {

// The value control of an item, by its PropertyType.
enum class EditorKind {
    Text,  // "Text": a text box of several lines
    Combo, // "ComboText", "ComboList", "CheckBox": a combo box that also takes typing
    Date,  // "Date": a text box
    None,  // anything else: the caption only
};
EditorKind EditorKindOf(const QString& propertyType);

// The character type of an item: the first character of its DataType ("" when it has none). Type "3" is a text
// measured in full-width units that may hold several lines.
QString DataTypeCode(const QString& dataType);
// Most characters the text box takes (0: no limit): the item's length, twice that for type "3" text items.
int TextLimit(const Property& item);
// The choices of a combo box: SelectItems split at ";", in order; none for an empty text.
QStringList ComboChoices(const QString& selectItems);
// The text a value shows: the value as text, empty for Null.
QString ValueText(const Property& item);

// Layout of one editor.
constexpr int kTextHeight = 300;        // a text box of one line
constexpr int kLineHeight = 180;        // each further line
constexpr int kCaptionLeft = 300;
constexpr int kCaptionTop = 30;
constexpr int kValueLeft = 2650;        // beside the caption
constexpr int kWrappedValueLeft = 270;  // below the caption
constexpr int kWrappedValueTop = 300;
constexpr int kValueWidth = 4500;
constexpr int kMarkerSize = 240;
constexpr int kEditorRightMargin = 300;
constexpr int kListRightMargin = 350;   // the list is as wide as an editor and this
// Height of a text box holding `carriageReturns` line breaks.
constexpr int TextBoxHeight(int carriageReturns)
{
    return kTextHeight + kLineHeight * carriageReturns;
}

// The highlight of the host's active attribute (red 255, green 172, blue 184).
constexpr unsigned kActiveRgb = 0xFFACB8;

// ---- The help strip -----------------------------------------------------------------------------------------

// Pane 1: "形式：" and the format after the first ";" of the data type (nothing without a ";"), then, for a
// length above 0, CR LF, "文字数：" and the length.
QString SampleDataTypeText(const QString& dataType, int length);
// Pane 2: "例：" and the example; empty when the example is blank.
QString SampleExampleText(const QString& sample);

constexpr int kSplitterWidth = 60;
constexpr int kFormatPaneWidth = 1700;
constexpr int kMinPaneWidth = 400;
constexpr int kRightGap = 30;

// Left edges and widths of the three panes and the two splitters, in twips.
struct SampleLayout {
    int pane0Left = 0;
    int pane0Width = 0;
    int splitter1Left = 0;
    int pane1Left = 0;
    int pane1Width = 0;
    int splitter2Left = 0;
    int pane2Left = 0;
    int pane2Width = 0;
};
// The layout a strip `width` wide takes when it is resized: the format pane 1700 wide, the description six
// tenths of the rest.
SampleLayout SampleResized(int width);
// The layout after a splitter moved: the panes between the splitters.
SampleLayout SampleLaidOut(int width, int splitter1Left, int splitter2Left);
// The layout `l` of a strip `width` wide with the example pane at least `exampleWidth` wide where the strip has the
// room: splitter 2 moves left, and splitter 1 with it when the format pane would go below its width; each pane
// keeps at least 400, and the description a third of the room it shares with the example (a longer example is
// wrapped). A layout whose example pane is wide enough is kept as it is.
SampleLayout SampleWithExample(const SampleLayout& l, int width, int exampleWidth);
// Where splitter 1 may go: at least 400 from the left and 400 before splitter 2.
int ClampSplitter1(int left, int splitter2Left);
// Where splitter 2 may go: at least 400 after splitter 1 and 400 before the right edge.
int ClampSplitter2(int left, int splitter1Left, int width);

} // namespace AttributeEditor
