#pragma once
// The dialogs the photo editor asks its questions of. The editor's window shows the real ones; tests answer from
// a script. Each answers the values chosen with OK, or nothing when the dialog was cancelled.
#include "imaging/ShapeSettings.h"
#include "imaging/TextSettings.h"

#include <QImage>
#include <QSize>

#include <optional>

// Brightness and contrast, each from -100 to 100; 0 leaves the image as it is.
struct BrightnessContrast {
    int brightness = 0;
    int contrast = 0;
};

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // The angle in degrees, positive clockwise.
    virtual std::optional<double> askRotation() = 0;
    // The new size, 1 to 32767 pixels each side, preset to `current`.
    virtual std::optional<QSize> askResize(const QSize& current) = 0;
    // The brightness and contrast, previewed on `image`.
    virtual std::optional<BrightnessContrast> askBrightnessContrast(const QImage& image) = 0;
    // The shape, border and fill, preset to `current`.
    virtual std::optional<ShapeSettings> askShapeSettings(const ShapeSettings& current) = 0;
    // The text and its font, colour, styles and alignment, preset to `preset`.
    virtual std::optional<TextSettings> askText(const TextSettings& preset) = 0;
};
