#include "photolist/ThumbnailCache.h"

#include "common/Errors.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "photolist/PhotoListManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QWaitCondition>

#include <algorithm>

#include <sys/stat.h>

// The jobs waiting for a worker, the newest on top, and the photos a worker is loading a picture of now (a load may
// make the photo's thumbnail file again): a photo forgotten (its files about to change or go) waits for those.
struct ThumbnailCache::Queue {
    QMutex mutex;
    QList<Job> jobs;
    QHash<QString, int> running; // the photo's key and how many of its loads are running
    QWaitCondition ended;        // a load ended
};

namespace {
// The longest side a blackboard picture is decoded at: larger than any picture cell or icon it is drawn in.
constexpr int kBoardPictureSide = 512;

// Whether the thumbnail file `stamp` (a native path) is to be read as it is: there and not empty.
bool stampIsThere(const QString& stamp)
{
    const QFileInfo file(stamp);
    return file.isFile() && file.size() > 0;
}

// The file a thumbnail that is not there is made again from: the photo, or the placeholder when the photo is gone
// too; "" when neither is there.
QString stampSource(const QString& photoPath, const QString& noDataPath)
{
    const QString photo = photoPath.isEmpty() ? QString() : NativePath(photoPath);
    const QString from = !photo.isEmpty() && QFileInfo(photo).isFile() ? photo : noDataPath;
    return !from.isEmpty() && QFileInfo(from).isFile() ? from : QString();
}
} // namespace

bool ThumbnailCanBeHad(const QString& stampPath, const QString& photoPath, const QString& noDataPath)
{
    // A file there by its exact name is looked at once (a box opens with thousands); a name of another case is
    // looked for only when it is not.
    QString exact = stampPath;
    exact.replace(QLatin1Char('\\'), QLatin1Char('/'));
    struct stat st {};
    const bool there = !exact.isEmpty() && ::stat(QFile::encodeName(exact).constData(), &st) == 0
        ? S_ISREG(st.st_mode) && st.st_size > 0
        : stampIsThere(NativePath(stampPath));
    return there || !stampSource(photoPath, noDataPath).isEmpty();
}

QImage ReadThumbnail(const QString& stampPath, const QString& photoPath, const QString& noDataPath, QString* reason,
                     QString* about)
{
    const QString stamp = NativePath(stampPath);
    if (about)
        *about = stamp;
    if (!stampIsThere(stamp)) {
        const QString from = stampSource(photoPath, noDataPath);
        if (from.isEmpty())
            return {};
        try {
            PhotoListManager::MakeStampFile(from, stamp);
        } catch (const AppError& e) {
            // Nothing of a photo judged damaged (or too large) is decoded: it is named with why.
            if (reason)
                *reason = e.description();
            if (about)
                *about = from;
            return {};
        }
    }
    QString why;
    QImage image = ReadShownImage(stamp, {}, &why, ImageFileOf::Album);
    if (image.isNull() && reason)
        *reason = why.isEmpty() ? kUnreadablePictureText : why;
    return image;
}

ThumbnailCache::ThumbnailCache(QObject* parent) : QObject(parent), m_queue(std::make_shared<Queue>())
{
    // Reading a thumbnail takes well under a millisecond; making one from a photo takes longer. A few threads keep
    // the screen filling without taking the machine.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
    m_cache.setMaxCost(64 * 1024);
}

ThumbnailCache::~ThumbnailCache()
{
    {
        QMutexLocker lock(&m_queue->mutex);
        m_queue->jobs.clear();
    }
    m_pool.clear();
    m_pool.waitForDone();
}

QString ThumbnailCache::id(Kind kind, const QString& photoKey)
{
    return (kind == Kind::Stamp ? QStringLiteral("S:") : QStringLiteral("B:")) + photoKey;
}

bool ThumbnailCache::contains(Kind kind, const QString& photoKey) const
{
    return m_cache.contains(id(kind, photoKey));
}

QPixmap ThumbnailCache::picture(Kind kind, const QString& photoKey, const Source& source)
{
    const QString key = id(kind, photoKey);
    if (const QPixmap* p = m_cache.object(key))
        return *p;
    if (source.pending || m_missing.contains(key) || m_inFlight.contains(key))
        return {};
    const quint64 ticket = ++m_tickets;
    m_inFlight.insert(key, ticket);
    {
        QMutexLocker lock(&m_queue->mutex);
        m_queue->jobs.append(Job{kind, photoKey, source, m_generation, ticket});
    }
    // Each task takes the newest job there is, not necessarily the one it was started for, and goes on with the
    // next newest until none is left: the names it looks up in a folder (a missing thumbnail's) are found in one
    // listing of that folder for all of them, not in one listing each.
    const std::shared_ptr<Queue> queue = m_queue;
    const QString noData = m_noDataPath;
    m_pool.start([this, queue, noData] {
        const NativePathCache listings;
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&queue->mutex);
                if (queue->jobs.isEmpty())
                    return;
                job = queue->jobs.takeLast();
                ++queue->running[job.photoKey];
            }
            // The load ends as running however it ends.
            struct Ended {
                Queue& queue;
                const QString& photoKey;
                ~Ended()
                {
                    QMutexLocker lock(&queue.mutex);
                    if (--queue.running[photoKey] <= 0)
                        queue.running.remove(photoKey);
                    queue.ended.wakeAll();
                }
            };
            QString why;
            QImage image;
            {
                const Ended ended{*queue, job.photoKey};
                image = load(job, noData, &why);
            }
            QMetaObject::invokeMethod(
                this, [this, job, image, why] { deliver(job, image, why); }, Qt::QueuedConnection);
        }
    });
    return {};
}

QImage ThumbnailCache::load(const Job& job, const QString& noDataPath, QString* why)
{
    // A file that is there but is not shown is named with why.
    QString reason;
    QImage image;
    QString path;
    if (job.kind == Kind::Board) {
        path = NativePath(job.source.boardPath);
        if (!QFileInfo(path).isFile())
            return {};
        // Drawn no larger than a picture cell or an icon: decoded at most kBoardPictureSide on its longer side (the
        // decoder reduces a JPEG as it decodes), so that a picture of a camera's size costs what a cell shows and
        // stays within what the cache keeps.
        image = ReadShownImage(
            path,
            [](const QSize& shown) {
                return shown.width() > kBoardPictureSide || shown.height() > kBoardPictureSide
                    ? shown.scaled(kBoardPictureSide, kBoardPictureSide, Qt::KeepAspectRatio)
                    : QSize();
            },
            &reason, ImageFileOf::Album);
        if (image.isNull() && reason.isEmpty())
            reason = kUnreadablePictureText;
    } else {
        image = ReadThumbnail(job.source.stampPath, job.source.photoPath, noDataPath, &reason, &path);
    }
    if (image.isNull() && !reason.isEmpty())
        *why = QDir::toNativeSeparators(path) + QStringLiteral(" : ") + reason;
    return image;
}

void ThumbnailCache::deliver(const Job& job, const QImage& image, const QString& why)
{
    const QString key = id(job.kind, job.photoKey);
    if (job.generation != m_generation || m_inFlight.value(key) != job.ticket)
        return; // forgotten or put meanwhile
    m_inFlight.remove(key);
    if (image.isNull())
        m_missing.insert(key, why);
    else
        keep(key, image);
    emit loaded(job.kind, job.photoKey);
}

void ThumbnailCache::keep(const QString& key, const QImage& image)
{
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    const qsizetype kb = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    m_cache.insert(key, pixmap, kb);
}

void ThumbnailCache::put(Kind kind, const QString& photoKey, const QImage& image)
{
    const QString key = id(kind, photoKey);
    m_inFlight.remove(key);
    m_missing.remove(key);
    if (image.isNull())
        m_cache.remove(key);
    else
        keep(key, image);
}

void ThumbnailCache::forget(const QString& photoKey)
{
    {
        // Nothing is loaded for the photo from now on, and a load running ends before its files change or go: a
        // thumbnail made again by a load would otherwise be written after them (of a photo deleted, the placeholder's).
        QMutexLocker lock(&m_queue->mutex);
        m_queue->jobs.removeIf([&](const Job& job) { return job.photoKey == photoKey; });
        while (m_queue->running.contains(photoKey))
            m_queue->ended.wait(&m_queue->mutex);
    }
    for (Kind kind : {Kind::Stamp, Kind::Board}) {
        const QString key = id(kind, photoKey);
        m_cache.remove(key);
        m_missing.remove(key);
        m_inFlight.remove(key); // a load under way is not kept
    }
}

void ThumbnailCache::clear()
{
    ++m_generation;
    {
        QMutexLocker lock(&m_queue->mutex);
        m_queue->jobs.clear();
    }
    m_cache.clear();
    m_missing.clear();
    m_inFlight.clear();
}

void ThumbnailCache::stop()
{
    clear();
    m_pool.clear();
    m_pool.waitForDone();
}

bool ThumbnailCache::waitForIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_inFlight.isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!m_inFlight.isEmpty())
            QThread::msleep(1);
    }
    return true;
}
