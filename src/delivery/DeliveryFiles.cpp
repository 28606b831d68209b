#include "delivery/DeliveryFiles.h"

#include "album/Album.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryFileCopy.h"
#include "delivery/DeliveryWriterSupport.h"
#include "delivery/DeliveryWrites.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DeliveryFiles::DeliveryFiles(const Album& album, DeliveryExportState& state, const QString& genre)
    : m_album(album), m_state(state), m_genre(genre)
{
    m_queue.takeVerdicts(state.soundJpegs());
}

DeliveryFiles::~DeliveryFiles()
{
    m_queue.cancel();
}

QString DeliveryFiles::fileName(QChar letter, int counter)
{
    return letter + QStringLiteral("%1.JPG").arg(counter, 7, 10, QLatin1Char('0'));
}

QString DeliveryFiles::sourceProblem(PictureFile& source)
{
    // A JPEG under another picture type's name is walked here first, so that it is named as any output names it.
    return source.keepsContent() && source.typeProblem().isEmpty() ? QString() : PictureFileProblem(source);
}

QString DeliveryFiles::nextSerialNumber()
{
    return QString::number(m_serial++);
}

qint32 DeliveryFiles::placeBytes(QByteArray bytes, const QString& sub, const QString& name, const QString& source)
{
    const QString folder = m_state.GetDiskFolder(m_genre, sub, bytes.size());
    m_queue.write(std::move(bytes), folder + QLatin1Char('/') + name, source);
    return m_state.CurrentDiskNo();
}

QString DeliveryFiles::copyPhoto(const Photo& photo)
{
    const QString name = fileName(QLatin1Char('P'), m_photoCounter++);
    PictureFile source(photo.PhotoFullPath());
    m_photoDisk = m_state.CurrentDiskNo();
    if (!source.isOpen()) {
        m_failures.append({source.path(), source.reason()});
        return name;
    }
    // A JPEG is walked whole as it is copied; any other picture is decoded whole first (a cut one is named); one of
    // another type than its name says is named so, never converted.
    if (QString problem = sourceProblem(source); !problem.isEmpty()) {
        m_failures.append({source.path(), problem});
        return name;
    }
    m_photoDisk = source.keepsContent() ? placeCopy(source, QStringLiteral("PIC"), name)
                              : placeConverted(source, QStringLiteral("PIC"), name);
    return name;
}

qint32 DeliveryFiles::placeCopy(PictureFile& source, const QString& sub, const QString& name)
{
    const QString folder = m_state.GetDiskFolder(m_genre, sub, source.size());
    const bool wholeJpeg = source.keepsContent();
    m_queue.copy(source.take(), folder + QLatin1Char('/') + name, source.path(), wholeJpeg, source.readFault());
    return m_state.CurrentDiskNo();
}

qint32 DeliveryFiles::placeConverted(PictureFile& source, const QString& sub, const QString& name)
{
    // Converted from the file the opener judged, handed on by its descriptor (never opened by name again), into a
    // file of its own beside the delivery as it is coded (a drawing's JPEG is never held whole): its size chooses
    // its disk, and the queue copies it there.
    QString reason;
    QFile file;
    const int fd = source.take();
    int converted = -1;
    if (::lseek(fd, 0, SEEK_SET) == 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        converted = convertedFile(file, name, reason);
    } else {
        ::close(fd);
        reason = ReadFailureReason(EIO);
    }
    struct stat st {};
    if (converted >= 0 && (::fstat(converted, &st) != 0 || ::lseek(converted, 0, SEEK_SET) != 0)) {
        reason = ReadFailureReason(errno);
        ::close(converted);
        converted = -1;
    }
    if (converted < 0) {
        m_failures.append({source.path(), reason});
        return m_state.CurrentDiskNo();
    }
    const QString folder = m_state.GetDiskFolder(m_genre, sub, qint64(st.st_size));
    m_queue.copy(converted, folder + QLatin1Char('/') + name, source.path());
    return m_state.CurrentDiskNo();
}

int DeliveryFiles::convertedFile(QFile& source, const QString& name, QString& reason)
{
    // A file with no name in the delivery's building folder where its file system makes one (gone once closed), else
    // one under the program's mark that loses its name at once: a kill in between leaves it in the building folder,
    // which the next export into the output folder removes whole (RemoveDeadPartialCopies).
    const QString folder = RemoveBackslash(m_state.DeliveryTargetFolder());
    const QString target = folder + QLatin1Char('/') + name;
    int notMade = 0;
    const int fd = platform::newUnnamedFile(folder, target, &notMade);
    if (fd < 0) {
        reason = platform::writeFailureText(target, notMade);
        return -1;
    }
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        reason = platform::writeFailureText(target, EIO);
        ::close(fd);
        return -1;
    }
    QString why;
    errno = 0;
    const bool made = WriteDeliveryJpeg(source, out, &why) && out.flush();
    const int error = errno;
    if (!made) {
        reason = !why.isEmpty() ? why : platform::writeFailureText(target, error != 0 ? error : EIO);
        ::close(fd);
        return -1;
    }
    return fd;
}

QString DeliveryFiles::copyDrawing(const QString& value, DrawingForm form)
{
    const DraftList* drafts = m_album.photoList()->draftList();
    const DraftPtr draft = drafts ? drafts->Item(StripExtension(value)) : nullptr;
    if (!draft)
        throw AppError(delivery::kErrFileNotFound,
                       QStringLiteral("参考図がアルバムにありません。(") + value + QLatin1Char(')'));
    QString name = fileName(QLatin1Char('D'), m_drawingCounter++);
    // What goes wrong with it is said of a drawing (its damage named as a drawing's).
    const qsizetype failuresBefore = m_failures.size();
    const auto sayOfDrawing = qScopeGuard([this, failuresBefore] {
        for (qsizetype i = failuresBefore; i < m_failures.size(); ++i)
            m_failures[i].second = DrawingReason(m_failures[i].second);
    });
    PictureFile source(draft->DraftFullPath());
    if (!source.isOpen()) {
        m_failures.append({source.path(), source.reason()});
        return name;
    }
    if (QString problem = sourceProblem(source); !problem.isEmpty()) {
        m_failures.append({source.path(), problem});
        return name;
    }
    const QString dra = QStringLiteral("DRA");
    const auto copyAsIs = [&] {
        m_drawingCopies.insert(source.path());
        placeCopy(source, dra, name);
    };
    const auto convert = [&] { placeConverted(source, dra, name); };
    const QString extension = GetFileExtension(source.path());
    if (source.keepsContent()) {
        copyAsIs();
    } else if (form == DrawingForm::AsPhoto) {
        convert();
    } else if (IsTiffExtension(extension)) {
        // The TIFF reader opens by name: it is handed the name of the file the opener judged (its descriptor).
        const TiffG4::Info info = TiffG4::ReadInfo(platform::descriptorPath(source.descriptor()));
        if (!info.ok) {
            m_failures.append({source.path(), QStringLiteral("TIFFファイルを読み込めません。")});
        } else if (info.bitsPerPixel != 1) {
            convert();
        } else {
            name = name.left(name.size() - 3) + QStringLiteral("TIF");
            if (info.isGroup4()) {
                copyAsIs();
            } else {
                // Rewritten in memory first, no file beside the disks: the disk is chosen by the size of the Group 4
                // file.
                QString reason;
                QByteArray rewritten = TiffG4::Rewritten(platform::descriptorPath(source.descriptor()), &reason);
                source.close();
                if (rewritten.isEmpty())
                    m_failures.append({source.path(), reason});
                else
                    placeBytes(std::move(rewritten), dra, name, source.path());
            }
        }
    } else if (IsImageOrVectorExt(extension)) {
        convert();
    } else {
        copyAsIs();
    }
    return name;
}

bool DeliveryFiles::finish()
{
    m_queue.finish();
    return !hasFailures();
}

void DeliveryFiles::cancel()
{
    m_queue.cancel();
}

void DeliveryFiles::writeFailed(const QString& file, const QString& reason)
{
    m_failures.append({file, reason});
}

QString DeliveryFiles::failureText() const
{
    QString out = QStringLiteral("次のファイルを電子納品データに書き出せませんでした。");
    for (const auto& [file, reason] : m_failures)
        out += QStringLiteral("\r\n") + file + QStringLiteral(" : ") + reason;
    for (const DeliveryCopyQueue::Failure& f : m_queue.failures())
        out += QStringLiteral("\r\n") + f.file + QStringLiteral(" : ")
            + (m_drawingCopies.contains(f.file) ? DrawingReason(f.reason) : f.reason);
    return out;
}
