#include "common/PictureCache.h"

#include "common/PagePainter.h"
#include "common/Twips.h"

#include <QHash>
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

} // namespace

struct PictureCache::State {
    struct Entry {
        QImage image;
        double width = 0; // the box width on the device the decode was asked for
        bool ready = false;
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

PictureCache::PictureCache(int capacity)
    : m_state(std::make_shared<State>())
{
    m_state->capacity = std::max(1, capacity);
}

PictureCache::~PictureCache()
{
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->running == 0; });
}

void PictureCache::prefetch(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY)
{
    for (const PicturePageOp& op : pictures) {
        const QString key = keyOf(op);
        const double width = neededWidth(op, dpiX);
        {
            std::lock_guard lock(m_state->mutex);
            const auto held = m_state->entries.constFind(key);
            if (held != m_state->entries.constEnd() && held->width >= width) {
                m_state->touch(key);
                continue;
            }
            m_state->entries.insert(key, State::Entry{QImage(), width, false});
            m_state->touch(key);
            ++m_state->running;
        }
        std::shared_ptr<State> state = m_state;
        QThreadPool::globalInstance()->start([state, op, key, width, dpiX, dpiY] {
            QImage image = PagePainter::DecodePicture(op, dpiX, dpiY);
            std::lock_guard lock(state->mutex);
            const auto entry = state->entries.find(key);
            if (entry != state->entries.end() && !entry->ready && entry->width == width) {
                entry->image = std::move(image);
                entry->ready = true;
            }
            --state->running;
            state->trim();
            state->changed.notify_all();
        });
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
    m_state->changed.wait(lock, [this] { return m_state->running == 0; });
    m_state->entries.clear();
    m_state->order.clear();
}
