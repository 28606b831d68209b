/*
 * Lists SANE devices and scans pages from one of them. Each public call takes a process-wide
 * mutex, then opens a Session (sane_init and sane_exit) and, for a scan, a Device that closes its
 * handle when it goes. acquire sets the configured options and checks whether the source is a
 * feeder. It then reads each page as a series of frames until one reports last_frame, turns them
 * into an RGB888 image with pageImage and hands that image to the callback.
 */
#include "platform/SaneScanner.h"

#include <QByteArray>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

// SANE is used by one call at a time in the whole process.
std::mutex& saneMutex()
{
    // A function-local static is built on first use, and C++ makes that thread-safe, so every
    // caller shares one mutex.
    static std::mutex m;
    return m;
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromLocal8Bit(s) : QString();
}

QString statusText(SANE_Status status)
{
    return text(sane_strstatus(status));
}

// The library, open for the lifetime of one call.
class Session {
public:
    // sane_exit is called only when sane_init succeeded. A failed Session keeps its status so that
    // the caller can report it.
    Session() { m_status = sane_init(&m_version, nullptr); }
    ~Session()
    {
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Int m_version = 0;
    SANE_Status m_status = SANE_STATUS_INVAL;
};

// An open device, closed at the end of the call.
class Device {
public:
    SANE_Status open(const QString& name)
    {
        const QByteArray n = name.toLocal8Bit();
        return sane_open(n.constData(), &m_handle);
    }
    ~Device()
    {
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    SANE_Handle handle() const { return m_handle; }

    // The option of that name: its number (0 when there is none) and descriptor.
    int find(const char* name, const SANE_Option_Descriptor** descriptor) const
    {
        // Option 0 is the SANE option count, so names are looked up from 1 until the backend gives
        // no descriptor past the last one. When nothing matches, `descriptor` is left untouched.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d)
                return 0;
            if (d->name && std::strcmp(d->name, name) == 0) {
                *descriptor = d;
                return i;
            }
        }
    }

    // Sets an option from its text; options of other kinds than text, number, fixed point and switch are left.
    void set(const QString& name, const QString& value)
    {
        const QByteArray n = name.toLatin1();
        const SANE_Option_Descriptor* d = nullptr;
        const int number = find(n.constData(), &d);
        // Unknown, read-only and inactive options are skipped without any report, so a wrong name
        // never makes an acquisition fail.
        if (number == 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
            return;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_STRING: {
            QByteArray buffer = value.toLocal8Bit();
            // The string gets room for its NUL and at least the option's declared size, padded
            // with zeros: "Flatbed" with a size of 32 is sent as 32 bytes.
            buffer.resize(std::max<qsizetype>(buffer.size() + 1, d->size), '\0');
            sane_control_option(m_handle, number, SANE_ACTION_SET_VALUE, buffer.data(), &info);
            break;
        }
        case SANE_TYPE_BOOL:
        case SANE_TYPE_INT: {
            SANE_Word word = value.toInt();
            if (d->type == SANE_TYPE_BOOL)
                word = (value == QLatin1String("true") || value == QLatin1String("1")) ? SANE_TRUE : SANE_FALSE;
            sane_control_option(m_handle, number, SANE_ACTION_SET_VALUE, &word, &info);
            break;
        }
        case SANE_TYPE_FIXED: {
            // SANE_FIX turns the number into 16.16 fixed point, so "2.5" becomes 163840.
            SANE_Word word = SANE_FIX(value.toDouble());
            sane_control_option(m_handle, number, SANE_ACTION_SET_VALUE, &word, &info);
            break;
        }
        default: break;
        }
    }

    // The scan source names a document feeder: it gives pages until it is empty.
    bool feeder() const
    {
        const SANE_Option_Descriptor* d = nullptr;
        const int number = find(SANE_NAME_SCAN_SOURCE, &d);
        if (number == 0 || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_ACTIVE(d->cap))
            return false;
        QByteArray buffer(std::max<SANE_Int>(d->size, 1), '\0');
        if (sane_control_option(m_handle, number, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
            return false;
        const QString source = QString::fromLocal8Bit(buffer.constData());
        // The current source is matched by substring, without regard to case: "Automatic Document
        // Feeder" counts and "Flatbed" does not.
        for (const char* word : {"ADF", "Feeder", "Document", "Duplex"}) {
            if (source.contains(QLatin1String(word), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    SANE_Handle m_handle = nullptr;
};

// One frame as read.
struct Frame {
    SANE_Parameters parameters{};
    QByteArray data;
};

// The sample of a line at pixel x, channel c of `channels`, as 8 bits.
int sample(const uchar* line, int depth, int channels, int x, int c)
{
    const int index = x * channels + c;
    switch (depth) {
    // Bits run from the most significant one, so pixel 10 of a grey line is bit 5 of byte 1. A set
    // bit gives 0 and a clear one 255.
    case 1: return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255; // a set bit is black
    case 16: {
        quint16 v;
        std::memcpy(&v, line + index * 2, 2); // in the machine's byte order
        // Only the high byte of a 16-bit sample is kept: 0xABCD gives 0xAB.
        return v >> 8;
    }
    default: return line[index];
    }
}

// The page of its frames: one grey or colour frame, or the three frames of a three-pass colour scan.
QImage pageImage(const QList<Frame>& frames, QString* error)
{
    if (frames.isEmpty()) {
        *error = QStringLiteral("no image");
        return {};
    }
    const SANE_Parameters& first = frames.first().parameters;
    const int width = first.pixels_per_line;
    const int bpl = first.bytes_per_line;
    if (width <= 0 || bpl <= 0) {
        *error = QStringLiteral("empty image");
        return {};
    }
    int height = first.lines;
    // SANE may not know the line count in advance and report -1. The count is then taken from the
    // bytes read: 12000 bytes at 400 per line make 30 lines.
    if (height <= 0)
        height = int(frames.first().data.size() / bpl);
    // Each frame limits the height to the whole lines it holds. A short frame therefore drops its
    // partial last line instead of being read past its data.
    for (const Frame& f : frames)
        height = std::min(height, int(f.data.size() / std::max(1, f.parameters.bytes_per_line)));
    if (height <= 0) {
        *error = QStringLiteral("empty image");
        return {};
    }
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        if (frames.size() == 1) {
            const Frame& f = frames.first();
            const auto* line = reinterpret_cast<const uchar*>(f.data.constData()) + qsizetype(y) * bpl;
            const bool colour = f.parameters.format == SANE_FRAME_RGB;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = uchar(sample(line, f.parameters.depth, colour ? 3 : 1, x, colour ? c : 0));
            }
            continue;
        }
        for (const Frame& f : frames) {
            // Any frame that is not red or green fills the blue channel, and every frame is read
            // with the first frame's width.
            const int c = f.parameters.format == SANE_FRAME_RED ? 0 : f.parameters.format == SANE_FRAME_GREEN ? 1 : 2;
            const auto* line =
                reinterpret_cast<const uchar*>(f.data.constData()) + qsizetype(y) * f.parameters.bytes_per_line;
            for (int x = 0; x < width; ++x)
                out[x * 3 + c] = uchar(sample(line, f.parameters.depth, 1, x, 0));
        }
    }
    return image;
}

} // namespace

SaneScanner::SaneScanner(QHash<QString, QString> options) : m_options(std::move(options)) {}

QList<ScannerDevice> SaneScanner::devices()
{
    const std::lock_guard<std::mutex> lock(saneMutex());
    Session session;
    if (!session.ok())
        return {};
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices too. The list belongs to the library and goes away with
    // sane_exit, so its strings are copied before the Session ends.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return {};
    QList<ScannerDevice> found;
    for (int i = 0; list[i]; ++i)
        found.append({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
    return found;
}

bool SaneScanner::acquire(const QString& name, const std::function<bool(const QImage& page)>& page, QString* error)
{
    QString ignored;
    // Errors go to a local string when the caller passes no pointer, so the code below can assign
    // to `why` without checking.
    QString& why = error ? *error : ignored;
    const std::lock_guard<std::mutex> lock(saneMutex());
    // Session and then Device are declared in this order, so they are destroyed in reverse: the
    // device closes before sane_exit, and both happen before the mutex is released.
    Session session;
    if (!session.ok()) {
        why = statusText(session.status());
        return false;
    }
    Device device;
    if (const SANE_Status s = device.open(name); s != SANE_STATUS_GOOD) {
        why = statusText(s);
        return false;
    }
    // Options are applied in QHash order, which is unspecified.
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        device.set(it.key(), it.value());
    // This is asked after the options are set, so a source given there decides whether more pages
    // follow.
    const bool feeder = device.feeder();

    for (int pages = 0;; ++pages) {
        QList<Frame> frames;
        bool last = false;
        while (!last) {
            const SANE_Status started = sane_start(device.handle());
            // NO_DOCS ends the run with success only at the start of a page, after at least one
            // page. On the first page it is an error carrying its status text.
            if (started == SANE_STATUS_NO_DOCS && frames.isEmpty() && pages > 0)
                return true; // the feeder is empty
            if (started != SANE_STATUS_GOOD) {
                why = statusText(started);
                return false;
            }
            Frame frame;
            if (const SANE_Status s = sane_get_parameters(device.handle(), &frame.parameters); s != SANE_STATUS_GOOD) {
                why = statusText(s);
                return false;
            }
            // Each frame is read in chunks of up to 64 KiB, and sane_read reports each chunk's
            // size in `length`.
            SANE_Byte buffer[64 * 1024];
            for (;;) {
                SANE_Int length = 0;
                const SANE_Status s = sane_read(device.handle(), buffer, sizeof buffer, &length);
                if (s == SANE_STATUS_EOF)
                    break;
                if (s != SANE_STATUS_GOOD) {
                    why = statusText(s);
                    return false;
                }
                frame.data.append(reinterpret_cast<const char*>(buffer), length);
            }
            // sane_start is called once per frame, and a three-pass colour scan sets last_frame
            // only on its third frame.
            last = frame.parameters.last_frame == SANE_TRUE;
            frames.append(std::move(frame));
        }
        const QImage image = pageImage(frames, &why);
        if (image.isNull())
            return false;
        // Each page is handed over before the next sane_start. A callback that returns false stops
        // the run with success, and a device without a feeder gives exactly one page.
        if (!page(image) || !feeder)
            return true;
    }
}

} // namespace platform
