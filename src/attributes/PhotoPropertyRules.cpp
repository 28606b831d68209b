/*
 * Holds the rules of the photo information window that need no screen: the fit zoom and step
 * walking of the photo view, the window caption built from camera information, and the checks a
 * replacement photo passes. ZoomState keeps an index into kZoomSteps beside the zoom actually
 * shown, which may be a fit zoom that is not a step. fit sets both before zoomIn and zoomOut move
 * between steps. ReadReplacementPhoto runs one PictureReader through reading, verdict, type match
 * and decode, and returns the first reason found.
 */
#include "attributes/PhotoPropertyRules.h"

#include "common/PictureReader.h"
#include "common/Rounding.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <cmath>

namespace PhotoProperty {

int FitZoom(const QSize& image, const QSize& view)
{
    if (image.isEmpty() || view.isEmpty())
        return 100;
    // For example, a 4000x3000 image in an 800x500 view would be 600 high at the view width. Since
    // 500 < 600 the height decides: int(100*500/3000) = 16.
    const double heightAtViewWidth = double(image.height()) / image.width() * view.width();
    if (view.height() >= heightAtViewWidth)
        return int(100.0 * view.width() / image.width());
    return int(100.0 * view.height() / image.height());
}

void ZoomState::fit(int fitZoom)
{
    m_fit = fitZoom;
    m_shown = fitZoom;
    // Searches from the top step down. For a fit of 16 the step becomes 10 (index 0); for a fit of
    // 10 or less no step is below, so m_index keeps its old value.
    for (int i = int(kZoomSteps.size()) - 1; i >= 0; --i) {
        if (kZoomSteps[std::size_t(i)] < fitZoom) {
            m_index = i;
            break;
        }
    }
}

void ZoomState::zoomIn()
{
    const int last = int(kZoomSteps.size()) - 1;
    if (m_index < last)
        ++m_index;
    // The second increment skips a step equal to the zoom already shown. For example, with fit 100
    // the index sits on 75; the first increment reaches 100, which is shown already, so the second
    // takes it to 125.
    if (m_shown == currentStep() && m_index < last)
        ++m_index;
    m_shown = currentStep();
}

void ZoomState::zoomOut()
{
    // From a fit of 16 on index 0 (10), the shown 16 differs from 10, so the index stays and 10 is
    // shown. Pressing again stays at 10, because index 0 is the first step.
    if (m_shown == currentStep() && m_index > 0)
        --m_index;
    m_shown = currentStep();
}

QString ZoomState::label() const
{
    return QStringLiteral("表示倍率 = %1 %").arg(m_shown);
}

QString WindowCaption(const QString& photoFileName, const CameraInfo& camera)
{
    const QString base = QStringLiteral("写真情報");
    if (photoFileName.isEmpty())
        return base;
    QString caption = base + QStringLiteral(" (") + photoFileName + QLatin1Char(')');
    // Without readable camera information, or with a blank maker, the caption ends after the file
    // name.
    if (!camera.ok || camera.maker.trimmed().isEmpty())
        return caption;
    caption += QStringLiteral(" [ﾒｰｶｰ]:") + camera.maker.trimmed();
    caption += QStringLiteral(" [機種]:") + camera.model.trimmed();
    caption += QStringLiteral(" [縦pix]:") + QString::number(camera.height);
    caption += QStringLiteral(" [横pix]:") + QString::number(camera.width);
    caption += QStringLiteral(" [画素数]:約") + QString::number(PixelCountTenThousands(double(camera.width), double(camera.height)))
        + QStringLiteral("万");
    caption += QStringLiteral(" [GPS]:") + (camera.hasGps ? QStringLiteral("あり") : QStringLiteral("なし"));
    return caption;
}

QString RecordFormat(const QString& sourcePath)
{
    const QString ext = GetFileExtension(sourcePath);
    if (ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JPG");
    return ext.toUpper();
}

bool PathTooLong(const QString& path)
{
    // Counts CP932 bytes, not characters: a character outside ASCII may take two bytes, so a path
    // of 200 such characters is too long.
    return platform::toCp932(path).size() > 255;
}

QString PathTooLongMessage(const QString& path)
{
    return path + QStringLiteral("\n\nパスが255バイトを超えています。\nフォルダ名・ファイル名を短くするか、フォルダを省略するなど、\n"
                                 "パスを短くしてください。\n\nファイルの登録を中断します。");
}

QString ReplacementTypeText(const QString& photoFileName)
{
    return QStringLiteral("ファイルの内容が写真ファイルの形式（%1）と異なります。")
        .arg(GetFileExtension(photoFileName).toUpper());
}

QString ReadReplacementPhoto(int fd, const QString& source, const QString& photoFileName, QByteArray& bytes)
{
    bytes.clear();
    // The one reader: the file read whole once and judged, then decoded from those very bytes at the least size its
    // decoder makes (every block of a JPEG's scan decoded, every report of the decoder counted).
    PictureReader reader = PictureReader::ofDescriptor(fd, source);
    reader.holdContent(); // the bytes judged are the photo's new bytes
    const QByteArray format = reader.format();
    // An open or read failure returns the reader's problem before any verdict or type test runs.
    if (reader.outcome() == PictureOutcome::NotRead)
        return reader.problem();
    if (const QString verdict = reader.verdict(); !verdict.isEmpty())
        return verdict;
    if (!ContentMatchesExtension(format, GetFileExtension(photoFileName)))
        return ReplacementTypeText(photoFileName);
    // A null image from the decode means it failed; the reader's problem is returned and bytes
    // stay empty.
    if (reader.read([](const QSize&) { return QSize(1, 1); }).isNull())
        return reader.problem();
    // bytes were cleared on entry and are filled only here, so a refused file never leaves its
    // bytes with the caller.
    bytes = reader.content();
    return QString();
}

} // namespace PhotoProperty
