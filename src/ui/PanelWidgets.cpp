/*
 * Three panel widgets. ImageLabel shows a picture in a square of kPictureSize pixels with a
 * caption to its right, and resizes itself to fit both whenever the caption changes. Border paints
 * a raised one-pixel frame in two settable colours around a button-coloured face. FlatComboBox
 * wraps a non-editable QComboBox, clips its border away by placing it one pixel beyond each edge,
 * and passes on its items and signals.
 */
#include "ui/PanelWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

// ---------------------------------------------------------------------------------------------------------------
// ImageLabel

ImageLabel::ImageLabel(QWidget* parent)
    : QWidget(parent)
{
    ocxImage = new QLabel(this);
    ocxImage->setObjectName(QStringLiteral("ocxImage"));
    ocxImage->setGeometry(0, 0, kPictureSize, kPictureSize);
    ocxImage->setAlignment(Qt::AlignCenter);
    ocxLabel = new QLabel(QStringLiteral("Caption"), this);
    ocxLabel->setObjectName(QStringLiteral("ocxLabel"));
    setForeColor(palette().color(QPalette::ButtonText));
    relayout();
}

void ImageLabel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    // m_picture keeps the picture as given. Only a picture larger than the square is scaled,
    // keeping its aspect ratio (twice as wide as tall gives full width and half height); a smaller
    // one is shown centred at its own size.
    if (picture.isNull() || (picture.width() <= kPictureSize && picture.height() <= kPictureSize))
        ocxImage->setPixmap(picture);
    else
        ocxImage->setPixmap(picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString ImageLabel::Caption() const
{
    return ocxLabel->text();
}

void ImageLabel::setCaption(const QString& caption)
{
    ocxLabel->setText(caption);
    relayout();
}

QString ImageLabel::ToolTipText() const
{
    return ocxImage->toolTip();
}

void ImageLabel::setToolTipText(const QString& text)
{
    ocxImage->setToolTip(text);
}

QColor ImageLabel::ForeColor() const
{
    return ocxLabel->palette().color(QPalette::WindowText);
}

void ImageLabel::setForeColor(const QColor& color)
{
    QPalette p = ocxLabel->palette();
    p.setColor(QPalette::WindowText, color);
    ocxLabel->setPalette(p);
}

QSize ImageLabel::sizeHint() const
{
    return {kPictureSize + kGap + ocxLabel->sizeHint().width(), kPictureSize};
}

void ImageLabel::relayout()
{
    // The label takes its text's size and is centred vertically against the picture; a label
    // taller than the square starts at 0 and is cut, since the height is fixed to the square.
    ocxLabel->adjustSize();
    const int labelHeight = ocxLabel->height();
    ocxLabel->move(kPictureSize + kGap, std::max(0, (kPictureSize - labelHeight) / 2));
    // A fixed size, so every caption change resizes the widget to the picture, the gap and the
    // label.
    setFixedSize(kPictureSize + kGap + ocxLabel->width(), kPictureSize);
}

// ---------------------------------------------------------------------------------------------------------------
// Border

Border::Border(QWidget* parent)
    : QWidget(parent)
    , m_highLight(palette().color(QPalette::Light))
    , m_darkShadow(palette().color(QPalette::Dark))
{
}

void Border::setHighLightColor(const QColor& color)
{
    m_highLight = color;
    update();
}

void Border::setDarkShadowColor(const QColor& color)
{
    m_darkShadow = color;
    update();
}

namespace {

// The one-pixel outline of `r` (left, top, width, height); nothing for an empty rectangle.
void outline(QPainter& p, int left, int top, int width, int height, const QColor& color)
{
    // One-pixel strips on each side; with a width or height of 1 they overlap.
    if (width <= 0 || height <= 0)
        return;
    p.fillRect(left, top, width, 1, color);
    p.fillRect(left, top + height - 1, width, 1, color);
    p.fillRect(left, top, 1, height, color);
    p.fillRect(left + width - 1, top, 1, height, color);
}

} // namespace

void Border::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // Three rectangles, each drawn over the one before: the dark shadow round the whole control, the highlight one
    // pixel smaller to the right and bottom, then the face inside.
    outline(p, 0, 0, w, h, m_darkShadow);
    // Traced at 10 by 10: the highlight overwrites the dark top and left edges up to column and
    // row 8, and the face then covers the highlight's right and bottom strips. This leaves
    // highlight on the top and left and dark on column and row 9.
    outline(p, 0, 0, w - 1, h - 1, m_highLight);
    // A control 2 pixels or less in either direction gets no face.
    if (w > 2 && h > 2)
        p.fillRect(1, 1, w - 2, h - 2, palette().color(QPalette::Button));
}

// ---------------------------------------------------------------------------------------------------------------
// FlatComboBox

FlatComboBox::FlatComboBox(QWidget* parent)
    : QWidget(parent)
{
    ocxCombo = new QComboBox(this);
    ocxCombo->setObjectName(QStringLiteral("ocxCombo"));
    ocxCombo->setEditable(false);
    // Change follows every change of the current text, including ones made by the program; Click
    // follows only the user's choice (activated).
    connect(ocxCombo, &QComboBox::currentTextChanged, this, &FlatComboBox::Change);
    connect(ocxCombo, &QComboBox::activated, this, &FlatComboBox::Click);
    // Two pixels shorter than the combo, which resizeEvent places one pixel higher, so one pixel
    // is clipped at both the top and the bottom.
    setFixedHeight(std::max(0, ocxCombo->sizeHint().height() - 2));
}

void FlatComboBox::Clear()
{
    ocxCombo->clear();
}

void FlatComboBox::AddItem(const QString& item, int index)
{
    // An index below 0 or above the count appends the item; an index equal to the count inserts it
    // at the end.
    if (index < 0 || index > ocxCombo->count())
        ocxCombo->addItem(item);
    else
        ocxCombo->insertItem(index, item);
}

void FlatComboBox::RemoveItem(int index)
{
    if (index >= 0 && index < ocxCombo->count())
        ocxCombo->removeItem(index);
}

QString FlatComboBox::Text() const
{
    return ocxCombo->currentText();
}

void FlatComboBox::setText(const QString& text)
{
    // Only an item whose text matches exactly is selected; otherwise the current item stays.
    const int i = ocxCombo->findText(text, Qt::MatchExactly);
    if (i >= 0)
        ocxCombo->setCurrentIndex(i);
}

int FlatComboBox::ListCount() const
{
    return ocxCombo->count();
}

QSize FlatComboBox::sizeHint() const
{
    const QSize s = ocxCombo->sizeHint();
    // Two pixels smaller each way: the border pixels that resizeEvent clips.
    return {std::max(0, s.width() - 2), std::max(0, s.height() - 2)};
}

void FlatComboBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list one pixel up and left of the control and two pixels wider, so its border is clipped away.
    ocxCombo->setGeometry(-1, -1, width() + 2, ocxCombo->sizeHint().height());
}
