// A picture reduced band by band (PictureChecks.h: reducedInBands): each pixel of the reduced picture the average of
// the picture over the area it covers (the source pixels at its edges weighed by their share, as Qt's smooth scaling
// weighs them; a one-bit page by the whole pixels that fall in it). The rows of the reduced picture are cut into parts, each taken by the
// calling thread or by a thread of Qt's pool that is free (as Qt's smooth scaling hands its rows to them); the caller
// takes parts until none is left, so that a pool that starts no thread only makes it slower. A part adds its source
// rows into sums a column at a time (a row's bytes added at once), then sums the columns of each reduced pixel. A
// one-bit page is counted a byte at a time at its own bits, a grey one at its own byte a pixel; any other depth is
// converted a band of a few rows at a time. Nothing of the size of the whole picture is made beside it.
#include "common/pictures/PictureChecks.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace bandreduce {

// The pixels of a band converted at once: small enough that Qt converts it in this thread.
constexpr qint64 kBandPixels = 60000;

enum class Kind { Bits, Grey, Colour };

Kind kindOf(const QImage& image)
{
    if (image.format() == QImage::Format_Mono)
        return Kind::Bits;
    if (image.format() == QImage::Format_Grayscale8)
        return Kind::Grey;
    return Kind::Colour;
}

// The set bits of `row` (most significant first) in [from, to).
quint64 bitsIn(const uchar* row, qint64 from, qint64 to)
{
    quint64 count = 0;
    while (from < to && (from & 7) != 0) {
        count += (row[from >> 3] >> (7 - (from & 7))) & 1;
        ++from;
    }
    while (to - from >= 64) {
        quint64 word;
        std::memcpy(&word, row + (from >> 3), 8);
        count += unsigned(std::popcount(word));
        from += 64;
    }
    while (to - from >= 8) {
        count += unsigned(std::popcount(unsigned(row[from >> 3])));
        from += 8;
    }
    while (from < to) {
        count += (row[from >> 3] >> (7 - (from & 7))) & 1;
        ++from;
    }
    return count;
}

// Whether the first `bits` bits of `row` are all clear (0) or all set (1), or neither (-1): a blank row of a drawing
// is counted without looking at each of its bytes.
int uniformBits(const uchar* row, qint64 bits)
{
    const uchar first = row[0] & 0x80 ? 0xFF : 0x00;
    quint64 pattern;
    std::memset(&pattern, first, 8);
    qint64 bytes = bits >> 3;
    while (bytes >= 8) {
        quint64 word;
        std::memcpy(&word, row, 8);
        if (word != pattern)
            return -1;
        row += 8;
        bytes -= 8;
    }
    for (; bytes > 0; --bytes, ++row)
        if (*row != first)
            return -1;
    const int tail = int(bits & 7);
    if (tail != 0 && (*row >> (8 - tail)) != (first >> (8 - tail)))
        return -1;
    return first ? 1 : 0;
}

bool isGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qAlpha(c) == 255;
}

// The format a band of a picture of another depth is converted to, and the reduced picture's.
QImage::Format colourFormat(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// The parts of a source pixel a reduced one's edges are placed at.
constexpr qint64 kFine = 256;
// The most weight of rows a column's 32-bit sum holds (each row's bytes weighed by at most kFine) before it is carried
// into a 64-bit one: below 2^31, taken as a signed number.
constexpr qint64 kMostHeldWeight = qint64(0x7FFFFFFF) / 255;

// Adds the `n` bytes of `row`, each times `weight` (at most kFine), into `sums`; puts them there for a pixel's first row
// (`first`), so that the sums need no clearing.
template<bool First>
void addWeightedRow(quint32* sums, const uchar* row, qsizetype n, quint32 weight)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i times = _mm_set1_epi16(short(weight));
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        // 255 × 256 fits 16 bits.
        const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), times);
        const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), times);
        auto* at = reinterpret_cast<__m128i*>(sums + i);
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(at + k, First ? parts[k] : _mm_add_epi32(_mm_loadu_si128(at + k), parts[k]));
    }
#endif
    for (; i < n; ++i)
        sums[i] = (First ? 0 : sums[i]) + weight * row[i];
}

// Where a reduced pixel's columns lie: its first and last source columns, their weights, 1 / its width (in 256ths).
struct Span {
    qint64 first = 0;
    qint64 last = 0;
    float firstWeight = 0;
    float lastWeight = 0;
    float inverse = 0;
};

// A row of the reduced picture from its column sums: each pixel's weighed sum over its span, its mean rounded. The
// sums of 32 bits are weighed in single precision (a level's 1e-5 at the most), the carried ones in double.
template<int Channels, typename Sum>
void putRow(uchar* line, const Sum* sums, const std::vector<Span>& spans, double rowInverse)
{
    using Real = std::conditional_t<sizeof(Sum) == 4, float, double>;
    const int tw = int(spans.size());
    const Real fine = Real(kFine);
    for (int tx = 0; tx < tw; ++tx) {
        const Span& span = spans[size_t(tx)];
        Real total[Channels];
        const Sum* at = sums + span.first * Channels;
        const auto firstWeight = Real(span.firstWeight);
        for (int c = 0; c < Channels; ++c)
            total[c] = firstWeight * Real(qint64(at[c]));
        if (span.last > span.first) {
            for (qint64 x = span.first + 1; x < span.last; ++x) {
                at += Channels;
                for (int c = 0; c < Channels; ++c)
                    total[c] += fine * Real(qint64(at[c]));
            }
            at = sums + span.last * Channels;
            const auto lastWeight = Real(span.lastWeight);
            for (int c = 0; c < Channels; ++c)
                total[c] += lastWeight * Real(qint64(at[c]));
        }
        // The mean rounded to the nearest, by a reciprocal (a division a channel costs more than the sums).
        const Real scale = Real(double(span.inverse) * rowInverse);
        uchar* out = line + qsizetype(tx) * Channels;
        for (int c = 0; c < Channels; ++c)
            out[c] = uchar(std::min(Real(255), total[c] * scale + Real(0.5)));
    }
}

#if defined(__SSE2__)
// The same for four channels of 32-bit sums (each below 2^31, kMostHeldWeight), a pixel's four at once.
template<>
void putRow<4, quint32>(uchar* line, const quint32* sums, const std::vector<Span>& spans, double rowInverse)
{
    const auto column = [](const quint32* at) {
        return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    };
    const float rowScale = float(rowInverse);
    const float fine = float(kFine);
    for (const Span& span : spans) {
        const quint32* at = sums + span.first * 4;
        __m128 total = _mm_mul_ps(column(at), _mm_set1_ps(span.firstWeight));
        const qint64 more = span.last - span.first;
        if (more > 0) {
            __m128 middle = _mm_setzero_ps();
            for (qint64 k = 1; k < more; ++k)
                middle = _mm_add_ps(middle, column(at + k * 4));
            total = _mm_add_ps(total, _mm_mul_ps(middle, _mm_set1_ps(fine)));
            total = _mm_add_ps(total, _mm_mul_ps(column(at + more * 4), _mm_set1_ps(span.lastWeight)));
        }
        // Rounded to the nearest, packed to bytes within 0 to 255.
        const __m128i mean = _mm_cvtps_epi32(_mm_mul_ps(total, _mm_set1_ps(span.inverse * rowScale)));
        const __m128i words = _mm_packs_epi32(mean, mean);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(line, &bytes, 4);
        line += 4;
    }
}
#endif

// The most threads a reduction asks for, the calling one included, and what each of them holds while it runs.
int mostThreads()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

qint64 partNeed(const QSize& source, QImage::Format format, int targetWidth)
{
    const qint64 sw = source.width();
    if (format == QImage::Format_Mono)
        return qint64(targetWidth) * 8;
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 4;
    // The column sums of 32 bits and, carried, of 64, a band converted (its copy and its 32 bits).
    const bool converted = channels == 4 && format != QImage::Format_RGB32
        && format != QImage::Format_ARGB32_Premultiplied;
    const qint64 band = converted ? std::max<qint64>(kBandPixels, sw) * (4 + 8) : 0;
    return sw * channels * (4 + 8) + band;
}

// The parts of a reduction run by the calling thread and the pool's free threads. What the parts share lives as
// long as the last thread that holds it: a thread the pool starts after every part is done finds none left and
// touches nothing of the caller's.
class Parts {
public:
    // Runs `part(i)` for each i in [0, count); each thread first makes its own scratch with `scratch`. False when any
    // part failed (its scratch or its output could not be allocated).
    using Scratch = std::function<bool(int part)>;
    static bool run(int count, int threads, const std::function<Scratch()>& scratch)
    {
        const auto shared = std::make_shared<Shared>();
        shared->count = count;
        shared->scratch = &scratch;
        QThreadPool* pool = QThreadPool::globalInstance();
        // A thread of the pool already at work (a thumbnail made there) runs its parts alone, as Qt's scaling does.
        if (threads > 1 && !pool->contains(QThread::currentThread()))
            for (int t = 1; t < std::min(threads, count); ++t)
                if (!pool->tryStart([shared] { work(*shared); }))
                    break;
        work(*shared);
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
        return !shared->failed;
    }

private:
    struct Shared {
        std::atomic<int> next{0};
        int count = 0;
        const std::function<Scratch()>* scratch = nullptr;
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;
        bool failed = false;
    };

    static void work(Shared& shared)
    {
        Scratch run;
        for (int i = shared.next.fetch_add(1); i < shared.count; i = shared.next.fetch_add(1)) {
            bool ok = false;
            try {
                if (!run)
                    run = (*shared.scratch)();
                ok = run && run(i);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
            const std::lock_guard<std::mutex> lock(shared.mutex);
            shared.failed = shared.failed || !ok;
            if (++shared.done == shared.count)
                shared.allDone.notify_all();
        }
    }
};

} // namespace bandreduce

qint64 reductionNeed(const QSize& source, QImage::Format format, const QSize& target)
{
    using namespace bandreduce;
    if (target.isEmpty() || target == source)
        return 0;
    const bool narrow = format == QImage::Format_Mono || format == QImage::Format_Grayscale8;
    const qint64 reduced = qint64(target.width()) * target.height() * (narrow ? 1 : 4);
    // The column bounds of the reduced picture, and each thread's sums and band.
    const qint64 bounds = qint64(target.width() + 1) * 8;
    const qint64 parts = partNeed(source, format, target.width()) * mostThreads();
    // Enlarged in a side: the picture reduced in the other, then scaled by Qt at 32 bits, twice.
    const bool enlarged = target.width() > source.width() || target.height() > source.height();
    return reduced + bounds + parts + (enlarged ? qint64(target.width()) * target.height() * 4 * 2 : 0);
}

namespace bandreduce {

// The rows [tyFrom, tyTo) of a picture of `sh` rows reduced to `target`, from `source`, which holds its rows from `top`
// on (all of them, or a band of them: those the rows asked for cover), written into `out` (of `target`'s size, in the
// format reducedFormatOf gives). False when a band of it cannot be converted.
bool reduceRange(const QImage& source, int top, int sh, const QSize& target, int tyFrom, int tyTo, QImage& out)
{
    const int sw = source.width();
    const int tw = target.width();
    const int th = target.height();
    const Kind kind = kindOf(source);
    // A one-bit picture's two colours (grey ones make a grey picture).
    const QList<QRgb> table = kind == Kind::Bits ? source.colorTable() : QList<QRgb>();
    const QRgb zero = table.value(0, qRgb(255, 255, 255));
    const QRgb one = table.value(1, qRgb(0, 0, 0));
    const QImage::Format outFormat = reducedFormatOf(source);
    const bool greyOut = outFormat == QImage::Format_Grayscale8;
    // Each part writes its own rows (taken once here: a scan line asked of the picture in each thread would touch
    // what they share).
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();

    std::vector<qint64> columns(size_t(tw) + 1);
    for (int x = 0; x <= tw; ++x)
        columns[size_t(x)] = qint64(x) * sw / tw;
    const auto rowFrom = [sh, th](int ty) { return int(qint64(ty) * sh / th); };
    // A pixel of another depth covers its share of the source pixels at its edges, in 256ths of a pixel (a one-bit
    // page, reduced far, counts whole bytes of bits).
    std::vector<Span> spans(static_cast<size_t>(tw));
    for (int tx = 0; tx < tw; ++tx) {
        const qint64 x0 = qint64(tx) * sw * kFine / tw;
        const qint64 x1 = qint64(tx + 1) * sw * kFine / tw;
        Span& span = spans[size_t(tx)];
        span.first = x0 / kFine;
        span.last = (x1 - 1) / kFine;
        span.firstWeight = float(std::min(x1, (span.first + 1) * kFine) - x0);
        span.lastWeight = float(x1 - span.last * kFine);
        span.inverse = float(1.0 / double(x1 - x0));
    }
    const auto fineRow = [sh, th](qint64 ty) { return ty * sh * kFine / th; };
    // The bytes of a row added at once: a pixel's bytes keep their places, whatever the byte order.
    const int channels = kind == Kind::Colour ? 4 : 1;
    const qsizetype rowBytes = qsizetype(sw) * channels;
    const bool converted = kind == Kind::Colour && source.format() != outFormat;
    const int bandRows = int(std::clamp<qint64>(kBandPixels / std::max(sw, 1), 1, sh));
    // Parts of about a quarter of a million source pixels, so that the threads share a large picture and a small one
    // is one part.
    const int threads = mostThreads();
    const int range = tyTo - tyFrom;
    const qint64 sourcePixels = qint64(sw) * source.height();
    const int partCount =
        int(std::clamp<qint64>(sourcePixels >> 18, 1, std::min<qint64>(range, qint64(threads) * 4)));
    const auto partRows = [tyFrom, range, partCount](int part) {
        return tyFrom + int(qint64(part) * range / partCount);
    };

    // Each thread's own scratch: the band converted, the sums of a row of the reduced picture.
    const std::function<Parts::Scratch()> scratch = [&]() -> Parts::Scratch {
        struct Own {
            QImage band;
            int bandFrom = -1;
            std::vector<quint32> held;
            std::vector<quint64> carried; // made when a pixel's rows weigh more than 32 bits hold
            std::vector<quint64> bits;
        };
        auto own = std::make_shared<Own>();
        if (kind == Kind::Bits)
            own->bits.resize(size_t(tw));
        else {
            own->held.resize(size_t(rowBytes));
        }
        return [&, own](int part) -> bool {
            const auto rowOf = [&](int y) -> const uchar* {
                if (!converted)
                    return source.constScanLine(y - top);
                if (own->bandFrom < 0 || y < own->bandFrom || y >= own->bandFrom + own->band.height()) {
                    own->bandFrom = y;
                    own->band = source.copy(0, y - top, sw, std::min(bandRows, top + source.height() - y))
                                    .convertToFormat(outFormat);
                    if (own->band.isNull())
                        return nullptr;
                }
                return own->band.constScanLine(y - own->bandFrom);
            };
            for (int ty = partRows(part); ty < partRows(part + 1); ++ty) {
                const int from = rowFrom(ty);
                const int to = rowFrom(ty + 1);
                uchar* line = outBits + qsizetype(ty) * outStride;
                if (kind == Kind::Bits) {
                    std::vector<quint64>& sums = own->bits;
                    std::fill(sums.begin(), sums.end(), 0);
                    for (int y = from; y < to; ++y) {
                        const uchar* row = source.constScanLine(y - top);
                        if (const int uniform = uniformBits(row, sw); uniform >= 0) {
                            if (uniform == 1)
                                for (int tx = 0; tx < tw; ++tx)
                                    sums[size_t(tx)] += quint64(columns[size_t(tx) + 1] - columns[size_t(tx)]);
                            continue;
                        }
                        for (int tx = 0; tx < tw; ++tx)
                            sums[size_t(tx)] += bitsIn(row, columns[size_t(tx)], columns[size_t(tx) + 1]);
                    }
                    for (int tx = 0; tx < tw; ++tx) {
                        // The share of set bits mixes the two colours.
                        const quint64 n = quint64(columns[size_t(tx) + 1] - columns[size_t(tx)]) * quint64(to - from);
                        const quint64 ones = sums[size_t(tx)];
                        const auto mix = [&](int c0, int c1) {
                            return int((c0 * (n - ones) + c1 * ones + n / 2) / n);
                        };
                        if (greyOut)
                            line[tx] = uchar(mix(qGray(zero), qGray(one)));
                        else
                            reinterpret_cast<QRgb*>(line)[tx] = qPremultiply(qRgba(mix(qRed(zero), qRed(one)),
                                                                                   mix(qGreen(zero), qGreen(one)),
                                                                                   mix(qBlue(zero), qBlue(one)),
                                                                                   mix(qAlpha(zero), qAlpha(one))));
                    }
                    continue;
                }
                // The pixel covers source rows [y0, y1) and columns [x0, x1) in 256ths of a pixel: its rows added
                // into column sums, each weighed by its share (the two at the edges in part), then its columns.
                const qint64 y0 = fineRow(ty);
                const qint64 y1 = fineRow(ty + 1);
                std::vector<quint32>& held = own->held;
                qint64 heldWeight = 0; // none: the next row is put into the sums, not added
                bool carried = false;
                const auto carry = [&] {
                    if (!carried)
                        own->carried.assign(size_t(rowBytes), 0);
                    carried = true;
                    for (qsizetype i = 0; i < rowBytes; ++i)
                        own->carried[size_t(i)] += held[size_t(i)];
                    heldWeight = 0;
                };
                for (qint64 y = y0 / kFine; y * kFine < y1; ++y) {
                    const uchar* row = rowOf(int(y));
                    if (!row)
                        return false;
                    const qint64 weight = std::min(y1, (y + 1) * kFine) - std::max(y0, y * kFine);
                    if (heldWeight + weight > kMostHeldWeight)
                        carry();
                    if (heldWeight == 0)
                        addWeightedRow<true>(held.data(), row, rowBytes, quint32(weight));
                    else
                        addWeightedRow<false>(held.data(), row, rowBytes, quint32(weight));
                    heldWeight += weight;
                }
                if (carried && heldWeight > 0)
                    carry();
                const double rowInverse = 1.0 / double(y1 - y0);
                if (channels == 4 && carried)
                    putRow<4>(line, own->carried.data(), spans, rowInverse);
                else if (channels == 4)
                    putRow<4>(line, held.data(), spans, rowInverse);
                else if (carried)
                    putRow<1>(line, own->carried.data(), spans, rowInverse);
                else
                    putRow<1>(line, held.data(), spans, rowInverse);
            }
            return true;
        };
    };
    return Parts::run(partCount, threads, scratch);
}

} // namespace bandreduce

QImage::Format reducedFormatOf(const QImage& source)
{
    using namespace bandreduce;
    const Kind kind = kindOf(source);
    if (kind == Kind::Grey)
        return QImage::Format_Grayscale8;
    if (kind != Kind::Bits)
        return colourFormat(source);
    const QList<QRgb> table = source.colorTable();
    const QRgb zero = table.value(0, qRgb(255, 255, 255));
    const QRgb one = table.value(1, qRgb(0, 0, 0));
    if (isGrey(zero) && isGrey(one))
        return QImage::Format_Grayscale8;
    return qAlpha(zero) < 255 || qAlpha(one) < 255 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QPair<int, int> reducedRowSources(const QImage& source, int sh, int th, int ty)
{
    using namespace bandreduce;
    if (kindOf(source) == Kind::Bits) // a one-bit page counts the whole rows that fall in a row
        return {int(qint64(ty) * sh / th), int(qint64(ty + 1) * sh / th)};
    const qint64 y0 = qint64(ty) * sh * kFine / th;
    const qint64 y1 = qint64(ty + 1) * sh * kFine / th;
    return {int(y0 / kFine), int((y1 + kFine - 1) / kFine)};
}

bool reduceRowInto(const QImage& rows, int top, int sh, int ty, QImage& out)
{
    return bandreduce::reduceRange(rows, top, sh, out.size(), ty, ty + 1, out);
}

QImage reducedInBands(const QImage& source, const QSize& target)
{
    if (source.isNull() || target.isEmpty() || target == source.size())
        return source;
    const int sw = source.width();
    const int sh = source.height();
    if (target.width() > sw || target.height() > sh) {
        // Enlarged in a side (a small picture in a large place): what is reduced first, then the rest by Qt.
        const QSize within(std::min(target.width(), sw), std::min(target.height(), sh));
        QImage reduced = reducedInBands(source, within);
        if (reduced.isNull())
            return reduced;
        if (reduced.depth() < 8)
            reduced = reduced.convertToFormat(bandreduce::colourFormat(reduced));
        return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage out(target, reducedFormatOf(source));
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    if (!bandreduce::reduceRange(source, 0, sh, target, 0, target.height(), out))
        return QImage();
    return out;
}

} // namespace pictures
