#include "delivery/DeliveryFiles.h"

#include "album/Album.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryFileCopy.h"
#include "delivery/DeliveryWriterSupport.h"

#include <QFileInfo>

namespace {

// A source file found as stored (see NativePath) and its length; 0 when it cannot be found (its copy then fails
// and is reported).
struct Source {
    explicit Source(const QString& stored) : path(stored)
    {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QFileInfo info(path);
        if (!info.isFile()) { // stored in another letter case (an album from Windows), or missing
            path = NativePath(stored);
            info = QFileInfo(path);
        }
        length = info.isFile() ? info.size() : 0;
    }
    QString path;
    qint64 length = 0;
};

} // namespace

DeliveryFiles::DeliveryFiles(const Album& album, DeliveryExportState& state, const QString& genre)
    : m_album(album), m_state(state), m_genre(genre)
{
}

QString DeliveryFiles::fileName(QChar letter, int counter)
{
    return letter + QStringLiteral("%1.JPG").arg(counter, 7, 10, QLatin1Char('0'));
}

QString DeliveryFiles::nextSerialNumber()
{
    return QString::number(m_serial++);
}

QString DeliveryFiles::copyPhoto(const Photo& photo)
{
    const QString name = fileName(QLatin1Char('P'), m_photoCounter++);
    const Source source(photo.PhotoFullPath());
    const QString folder = m_state.GetDiskFolder(m_genre, QStringLiteral("PIC"), source.length);
    QString reason;
    if (!CopyXMLPhotoFile(source.path, folder + QLatin1Char('/') + name, &reason))
        m_failures.append({source.path, reason});
    return name;
}

QString DeliveryFiles::copyDrawing(const QString& value, DrawingForm form)
{
    const DraftList* drafts = m_album.photoList()->draftList();
    const DraftPtr draft = drafts ? drafts->Item(StripExtension(value)) : nullptr;
    if (!draft)
        throw AppError(delivery::kErrFileNotFound,
                       QStringLiteral("参考図がアルバムにありません。(") + value + QLatin1Char(')'));
    const QString name = fileName(QLatin1Char('D'), m_drawingCounter++);
    const Source source(draft->DraftFullPath());
    const QString target =
        m_state.GetDiskFolder(m_genre, QStringLiteral("DRA"), source.length) + QLatin1Char('/') + name;
    QString reason;
    bool ok = false;
    QString written = name;
    if (form == DrawingForm::AsPhoto)
        ok = CopyXMLPhotoFile(source.path, target, &reason);
    else
        written = CopyXMLDraftFile(source.path, target, &ok, &reason);
    if (!ok)
        m_failures.append({source.path, reason});
    return written;
}

QString DeliveryFiles::failureText() const
{
    QString out = QStringLiteral("次のファイルを電子納品データに書き出せませんでした。");
    for (const auto& [file, reason] : m_failures)
        out += QStringLiteral("\r\n") + file + QStringLiteral(" : ") + reason;
    return out;
}
