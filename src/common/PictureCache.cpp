#include "common/PictureCache.h"

#include "common/PagePainter.h"
#include "common/Twips.h"

#include <QHash>
#include <QRunnable>
#include <QThreadPool>

#include <condition_variable>
#include <list>
#include <mutex>

namespace {

QString keyOf(const PicturePageOp& op)
{
    return op.file + QLatin1Char('\n') + QString::number(op.quality);
}

// The pixel width the box of `op` has on a device of `dpiX` (less one pixel for the rounding of the decode size).
double neededWidth(const PicturePageOp& op, double dpiX)
{
    return op.box.width() * dpiX / twips::kPerInch - 1;
}

// The pool's order of its queue: a decode ahead waits behind every other task; one the painter waits for goes first.
constexpr int kAheadPriority = -1;
constexpr int kHastenedPriority = 1;

} // namespace

struct PictureCache::State {
    struct Entry {
        QImage image;
        double width = 0; // the box width on the device the decode was asked for
        bool ready = false;
        QRunnable* queued = nullptr; // the decode while it waits in the pool's queue
    };
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, Entry> entries;
    std::list<QString> order; // the most recent last
    int running = 0;
    int capacity = 16;

    // Lets the oldest finished pictures go while more than `capacity` are held.
    void trim()
    {
        for (auto it = order.begin(); int(entries.size()) > capacity && it != order.end();) {
            const auto entry = entries.constFind(*it);
            if (entry != entries.constEnd() && entry->ready) {
                entries.remove(*it);
                it = order.erase(it);
            } else {
                ++it;
            }
        }
    }

    void touch(const QString& key)
    {
        order.remove(key);
        order.push_back(key);
    }
};

// A decode ahead: it leaves the queue, decodes and keeps its picture when its entry still asks for it.
class PictureCache::Decode : public QRunnable {
public:
    Decode(std::shared_ptr<State> state, PicturePageOp op, QString key, double width, double dpiX, double dpiY)
        : m_state(std::move(state)),
          m_op(std::move(op)),
          m_key(std::move(key)),
          m_width(width),
          m_dpiX(dpiX),
          m_dpiY(dpiY)
    {
    }

    void run() override
    {
        {
            std::lock_guard lock(m_state->mutex);
            const auto entry = m_state->entries.find(m_key);
            if (entry != m_state->entries.end() && entry->queued == this)
                entry->queued = nullptr;
        }
        QImage image = PagePainter::DecodePicture(m_op, m_dpiX, m_dpiY);
        std::lock_guard lock(m_state->mutex);
        const auto entry = m_state->entries.find(m_key);
        if (entry != m_state->entries.end() && !entry->ready && entry->width == m_width) {
            entry->image = std::move(image);
            entry->ready = true;
        }
        --m_state->running;
        m_state->trim();
        m_state->changed.notify_all();
    }

private:
    std::shared_ptr<State> m_state;
    PicturePageOp m_op;
    QString m_key;
    double m_width;
    double m_dpiX;
    double m_dpiY;
};

PictureCache::PictureCache(int capacity)
    : m_state(std::make_shared<State>())
{
    m_state->capacity = std::max(1, capacity);
}

PictureCache::~PictureCache()
{
    std::unique_lock lock(m_state->mutex);
    cancelQueued();
    m_state->changed.wait(lock, [this] { return m_state->running == 0; });
}

void PictureCache::cancelQueued()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    for (auto entry = m_state->entries.begin(); entry != m_state->entries.end();) {
        if (entry->queued && pool->tryTake(entry->queued)) {
            delete entry->queued;
            --m_state->running;
            m_state->order.remove(entry.key());
            entry = m_state->entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

void PictureCache::prefetch(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY)
{
    start(pictures, dpiX, dpiY, kAheadPriority);
}

std::vector<QImage> PictureCache::pagePictures(const std::vector<PicturePageOp>& pictures, double dpiX,
                                               double dpiY) const
{
    start(pictures, dpiX, dpiY, kHastenedPriority);
    std::vector<QImage> images;
    images.reserve(pictures.size());
    for (const PicturePageOp& op : pictures)
        images.push_back(find(op, dpiX, dpiY));
    return images;
}

void PictureCache::start(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY, int priority) const
{
    QThreadPool* pool = QThreadPool::globalInstance();
    std::lock_guard lock(m_state->mutex);
    for (const PicturePageOp& op : pictures) {
        const QString key = keyOf(op);
        const double width = neededWidth(op, dpiX);
        m_state->touch(key);
        const auto held = m_state->entries.find(key);
        if (held != m_state->entries.end() && held->width >= width) {
            // Held, or on its way: a decode still in the queue moves up to `priority` (one the pool has begun is no
            // longer in its queue, and tryTake leaves it running).
            if (held->queued && priority > kAheadPriority && pool->tryTake(held->queued))
                pool->start(held->queued, priority);
            continue;
        }
        auto* decode = new Decode(m_state, op, key, width, dpiX, dpiY);
        m_state->entries.insert(key, State::Entry{QImage(), width, false, decode});
        ++m_state->running;
        // The decode waits for the lock before it begins.
        pool->start(decode, priority);
    }
}

QImage PictureCache::find(const PicturePageOp& op, double dpiX, double /*dpiY*/) const
{
    const QString key = keyOf(op);
    const double width = neededWidth(op, dpiX);
    std::unique_lock lock(m_state->mutex);
    const auto usable = [&] {
        const auto entry = m_state->entries.constFind(key);
        return entry != m_state->entries.constEnd() && entry->width >= width;
    };
    if (!usable())
        return {};
    m_state->changed.wait(lock, [&] {
        const auto entry = m_state->entries.constFind(key);
        return entry == m_state->entries.constEnd() || entry->ready;
    });
    const auto entry = m_state->entries.constFind(key);
    return entry != m_state->entries.constEnd() && entry->width >= width ? entry->image : QImage();
}

void PictureCache::clear()
{
    std::unique_lock lock(m_state->mutex);
    cancelQueued();
    m_state->changed.wait(lock, [this] { return m_state->running == 0; });
    m_state->entries.clear();
    m_state->order.clear();
}
