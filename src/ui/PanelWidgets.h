#pragma once
// The small widgets that give the panes their flat look: ImageLabel (a 16 by 16 picture and a caption, the pane
// titles), Border (a thin three-dimensional frame) and FlatComboBox (a drop-down list with its own border clipped
// away). The screen font is not applied to them.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

// A 16 by 16 picture followed by a caption. The widget sizes itself: as high as the picture, as wide as the
// picture, 2 pixels and the caption.
class ImageLabel : public QWidget {
    Q_OBJECT
public:
    explicit ImageLabel(QWidget* parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    QString Caption() const;
    void setCaption(const QString& caption);
    // The picture's tool tip.
    QString ToolTipText() const;
    void setToolTipText(const QString& text);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);

    QSize sizeHint() const override;

    static constexpr int kPictureSize = 16; // pixels
    static constexpr int kGap = 2;          // pixels between picture and caption

private:
    void relayout();

    QLabel* ocxImage = nullptr;
    QLabel* ocxLabel = nullptr;
    QPixmap m_picture;
};

// A frame one pixel wide: highlight on the top and left edges, dark shadow on the bottom and right, button face
// inside. It may hold other widgets.
class Border : public QWidget {
    Q_OBJECT
public:
    explicit Border(QWidget* parent = nullptr);

    QColor HighLightColor() const { return m_highLight; }
    void setHighLightColor(const QColor& color);
    QColor DarkShadowColor() const { return m_darkShadow; }
    void setDarkShadowColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_highLight;
    QColor m_darkShadow;
};

// A drop-down list (choose only) whose own border lies outside the visible area.
class FlatComboBox : public QWidget {
    Q_OBJECT
public:
    explicit FlatComboBox(QWidget* parent = nullptr);

    void Clear();
    // Adds an item at `index`, at the end when -1.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    QString Text() const;
    // Chooses the item of that text; a text that is not in the list is ignored.
    void setText(const QString& text);
    int ListCount() const;
    QComboBox* list() const { return ocxCombo; }

    QSize sizeHint() const override;

signals:
    // The list's text changed.
    void Change();
    // An item was chosen.
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* ocxCombo = nullptr;
};
