#pragma once
// A button that shows a colour and lets the user choose another (the colour dialog).
#include <QColor>
#include <QPushButton>

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(const QColor& colour, QWidget* parent = nullptr);
    const QColor& colour() const { return m_colour; }
    void setColour(const QColor& colour);

private:
    void choose();
    QColor m_colour;
};
