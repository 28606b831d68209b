#include "attributes/PhotoPropertyRules.h"

#include "common/Rounding.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <cmath>

namespace PhotoProperty {

int FitZoom(const QSize& image, const QSize& view)
{
    if (image.isEmpty() || view.isEmpty())
        return 100;
    const double heightAtViewWidth = double(image.height()) / image.width() * view.width();
    if (view.height() >= heightAtViewWidth)
        return int(100.0 * view.width() / image.width());
    return int(100.0 * view.height() / image.height());
}

void ZoomState::fit(int fitZoom)
{
    m_fit = fitZoom;
    m_shown = fitZoom;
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
    if (m_shown == currentStep() && m_index < last)
        ++m_index;
    m_shown = currentStep();
}

void ZoomState::zoomOut()
{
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
    return platform::toCp932(path).size() > 255;
}

QString PathTooLongMessage(const QString& path)
{
    return path + QStringLiteral("\n\nパスが255バイトを超えています。\nフォルダ名・ファイル名を短くするか、フォルダを省略するなど、\n"
                                 "パスを短くしてください。\n\nファイルの登録を中断します。");
}

} // namespace PhotoProperty
