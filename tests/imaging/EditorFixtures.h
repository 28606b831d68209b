#pragma once
// Shared pieces of the imaging tests: scripted answers for the editor's dialogs, an editor opened on a picture
// made in the test, pixel helpers, and a way to make a folder unwritable even for root.
#include "common/MessageSeam.h"
#include "imaging/EditorDialogs.h"
#include "imaging/PhotoImageEditor.h"
#include "platform/SaveFile.h"

#include "../photolist/ImageFixtures.h"
#include "TestSupport.h"
#include "WithoutFileOverrides.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace imaging_test {

// Answers the editor's dialogs from queues; an empty queue cancels. Records the presets it was shown.
class ScriptedDialogs : public EditorDialogs {
public:
    QList<std::optional<double>> rotations;
    QList<std::optional<QSize>> sizes;
    QList<std::optional<BrightnessContrast>> lights;
    QList<std::optional<ShapeSettings>> shapes;
    QList<std::optional<TextSettings>> texts;
    QList<QSize> resizePresets;
    QList<TextSettings> textPresets;
    int asked = 0;

    std::optional<double> askRotation() override { return next(rotations); }
    std::optional<QSize> askResize(const QSize& current) override
    {
        resizePresets << current;
        return next(sizes);
    }
    std::optional<BrightnessContrast> askBrightnessContrast(const QImage&) override { return next(lights); }
    std::optional<ShapeSettings> askShapeSettings(const ShapeSettings&) override { return next(shapes); }
    std::optional<TextSettings> askText(const TextSettings& preset) override
    {
        textPresets << preset;
        return next(texts);
    }

private:
    template <typename T>
    std::optional<T> next(QList<std::optional<T>>& queue)
    {
        ++asked;
        return queue.isEmpty() ? std::nullopt : queue.takeFirst();
    }
};

inline QImage filledImage(int width, int height, QColor colour = Qt::white,
                          QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Every pixel a colour of its own, so that moved pixels can be told apart.
inline QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(10 + x * 20, 10 + y * 20, (x * 7 + y * 11) % 256));
    return image;
}

inline void saveImage(const QString& path, const QImage& image, const char* format)
{
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// The pixels of `colour` as a set of points.
inline QList<QPoint> pixelsOf(const QImage& image, QRgb colour)
{
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                points << QPoint(x, y);
    return points;
}

// A test with a clean process state, a scripted message seam, a temporary folder and an editor whose dialogs are
// scripted.
class EditorTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    PhotoImageEditor editor{&dialogs};

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes `image` as a PNG and opens it in the editor with a view of `view`.
    void open(const QImage& image, QSize view = QSize(10, 10), const char* format = "png",
              const QString& name = QStringLiteral("picture"))
    {
        const QString file = path(name + QLatin1Char('.') + QLatin1String(format));
        saveImage(file, image, format);
        editor.setViewSize(view);
        editor.setPhotoFullPath(file);
        ASSERT_FALSE(editor.image().isNull());
    }

    void drag(QPointF from, QPointF to)
    {
        editor.mousePress(from, Qt::LeftButton);
        editor.mouseMove(to, Qt::LeftButton);
        editor.mouseRelease(to, Qt::LeftButton);
    }
};

using testsupport::WithoutFileOverrides;

// A save file that fails on its N-th write (0: the first).
class FailingSaveFile : public platform::SaveFile {
public:
    FailingSaveFile(const QString& name, int failAt) : platform::SaveFile(name), m_failAt(failAt) {}

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_writes++ == m_failAt)
            return -1;
        return QSaveFile::writeData(data, length);
    }

private:
    int m_failAt;
    int m_writes = 0;
};

} // namespace imaging_test
