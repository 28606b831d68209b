/*
 * A push button that shows its colour as a 32x14 swatch icon. Clicking it opens the colour dialog
 * at the current colour and adopts the choice. A cancelled dialog gives an invalid colour, so the
 * colour stays as it was.
 */
#include "imaging/ColourButton.h"

#include <QColorDialog>
#include <QPixmap>

ColourButton::ColourButton(const QColor& colour, QWidget* parent) : QPushButton(parent)
{
    setColour(colour);
    connect(this, &QPushButton::clicked, this, [this] { choose(); });
}

void ColourButton::setColour(const QColor& colour)
{
    m_colour = colour;
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
}

void ColourButton::choose()
{
    const QColor chosen = QColorDialog::getColor(m_colour, this);
    if (chosen.isValid())
        setColour(chosen);
}
