#pragma once
// The help strip under an attribute list or grid: three panes (the item's description, its format and length,
// an example) divided by two splitters the user drags. Hosts fill it with the item that has the focus.
#include "attributes/AttributeEditorRules.h"

#include <QFont>
#include <QVariant>
#include <QWidget>

class QFrame;
class QLabel;

class Sample : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont Samp_LblFont0 READ Samp_LblFont0 WRITE setSamp_LblFont0)
    Q_PROPERTY(QFont Samp_LblFont1 READ Samp_LblFont1 WRITE setSamp_LblFont1)
    Q_PROPERTY(QFont Samp_LblFont2 READ Samp_LblFont2 WRITE setSamp_LblFont2)
public:
    explicit Sample(QWidget* parent = nullptr);

    // Fonts of panes 0, 1 and 2.
    QFont Samp_LblFont0() const;
    void setSamp_LblFont0(const QFont& font);
    QFont Samp_LblFont1() const;
    void setSamp_LblFont1(const QFont& font);
    QFont Samp_LblFont2() const;
    void setSamp_LblFont2(const QFont& font);

    // Pane 0: the description (also its tool tip).
    void SetDescription(const QVariant& text);
    // Pane 1: the format after the ";" of the data type and the length (SampleDataTypeText).
    void SetDataType(const QVariant& dataType, const QVariant& length);
    // Pane 2: "例：" and the example, or nothing when it is blank.
    void SetSample(const QVariant& text);

    // The text a pane shows (line breaks CR LF).
    QString Caption(int pane) const;
    // Where the panes and splitters lie now, in twips.
    const AttributeEditor::SampleLayout& layoutTwips() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCaption(int pane, const QString& text);
    // Puts the panes where the layout says and fits the strip's height to them.
    void place();
    // The user's layout with the example pane widened to its text where the strip has the room.
    void fitExample();
    // Makes the strip as high as its panes' wrapped texts need, at least 600 twips.
    void fitHeight();
    int widthTwips() const;

    QLabel* ocxLabel[3] = {};
    QString m_captions[3];
    QFrame* ocxSpliter1 = nullptr;
    QFrame* ocxSpliter2 = nullptr;
    static constexpr int kLeastHeight = 600; // twips
    AttributeEditor::SampleLayout m_layout;     // as the panes lie now
    AttributeEditor::SampleLayout m_userLayout; // as the strip's width or the user's splitters put them
    QFrame* m_dragging = nullptr;
    int m_dragX = 0;
};
