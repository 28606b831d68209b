#include "attributes/PhotoPropertyRules.h"

#include "common/PictureFileCheck.h"
#include "common/Rounding.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The picture type of content by its first bytes, or of a file name by its extension: "" when neither tells one.
QString contentType(const QByteArray& head)
{
    if (IsJpegContent(head))
        return QStringLiteral("jpeg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (head.startsWith("BM"))
        return QStringLiteral("bmp");
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("tiff");
    if (head.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return QString();
}

QString nameType(const QString& fileName)
{
    const QString ext = GetFileExtension(fileName).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe"))
        return QStringLiteral("jpeg");
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return QStringLiteral("tiff");
    for (const char* own : {"png", "bmp", "gif", "webp"})
        if (ext == QLatin1String(own))
            return ext;
    return QString();
}

} // namespace

QString ReplacementTypeText(const QString& photoFileName)
{
    return QStringLiteral("ファイルの内容が写真ファイルの形式（%1）と異なります。")
        .arg(GetFileExtension(photoFileName).toUpper());
}

QString ReadReplacementPhoto(int fd, const QString& source, const QString& photoFileName, QByteArray& bytes)
{
    bytes.clear();
    const ReadFaultAt fault = ReadFaultOf(source);
    char head[12] = {};
    const qint64 headRead = ReadOn(fd, head, sizeof head, fault);
    if (headRead < 0)
        return ReadFailureReason(errno);
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return ReadFailureReason(errno);
    const QByteArray first(head, qsizetype(headRead));
    if (contentType(first) != nameType(photoFileName))
        return ReplacementTypeText(photoFileName);
    if (IsJpegContent(first)) {
        // Read once: walked, its scan decoded and kept as the bytes pass.
        JpegStructure jpeg;
        bool scanSound = true;
        const int error = DecodeJpegFile(
            fd, jpeg, scanSound,
            [&bytes](const char* data, qsizetype size) {
                bytes.append(data, size);
                return 0;
            },
            fault);
        if (error != 0)
            return ReadFailureReason(error);
        return jpeg.whole() && scanSound ? QString() : kDamagedPictureText;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ReadFailureReason(errno);
    if (const int error = ReadWholeFile(fd, qint64(st.st_size), bytes, fault))
        return ReadFailureReason(error);
    return PictureDataProblem(bytes, photoFileName);
}

} // namespace PhotoProperty
