#pragma once
// The parts of the picture verdict (common/PictureFileCheck.h): the reads they share, and each picture type's own
// check in a file of its own (pictures/<Type>Check.cpp), which the verdict (common/PictureFileCheck.cpp) calls. A new
// picture type gets its check beside them and one line in the verdict.
#include "common/PictureFileCheck.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>

#include <sys/types.h>

namespace pictures {

// The piece read at a time: large enough to keep the system calls few, small enough to stay in the cache while it is
// walked and written.
constexpr qsizetype kReadBlock = 256 * 1024;

// A JPEG no larger than this is walked whole by the check: it costs a read or two, as its ends would.
constexpr qint64 kWalkedWhole = 256 * 1024;
// The head read at once for the walk of a JPEG's segments (a camera's Exif segment with its thumbnail fits), and the
// tail looked into for its end marker.
constexpr qint64 kHeadBlock = 64 * 1024;
constexpr qint64 kTailBlock = 16 * 1024;

// ---- Reads (PictureReading.cpp) -----------------------------------------------------------------------------------

// Reads up to `size` bytes of `fd` at `offset` into `data`, as `fault` lets the file's reads go: its error once the
// reads reach `fault.after` bytes. The bytes read, or -1 with errno set.
ssize_t readPart(int fd, char* data, size_t size, qint64 offset, const ReadFaultAt& fault);

// Reads `size` bytes at `offset` of `fd` (fewer at the file's end), its reads failing as `fault` says; false on a
// read error, with `error` set.
bool readAt(int fd, qint64 offset, qint64 size, const ReadFaultAt& fault, QByteArray& bytes, int& error);

// ---- JPEG (JpegCheck.cpp) -----------------------------------------------------------------------------------------

enum class Verdict { Whole, Broken, Undecided };

// A JPEG by its ends: its segments up to the scan, then its end marker in the tail. Undecided when the tail does
// not tell (the whole walk decides).
Verdict jpegByItsEnds(int fd, qint64 size, const ReadFaultAt& fault, int& error);

// Reads the next bytes of a file into the buffer given: the bytes read, 0 at the end, or -1 with errno set.
using ReadNext = std::function<ssize_t(char* data, size_t size)>;
// Takes the bytes read: 0, or an error number that ends the read.
using UseBytes = std::function<int(const char* data, qsizetype size)>;

// The calling thread's buffer of kReadBlock bytes the reads go through, kept for all its files.
QByteArray& threadReadBlock();

// Reads on with `read` in pieces of threadReadBlock(), walking the bytes as a JPEG as they pass and handing each
// piece to `use`; stops early once the walk is decided when there is no `use`. 0, or the error number of the read or
// of `use`.
int walkJpeg(JpegStructure& jpeg, const ReadNext& read, const UseBytes& use);

// The reads of the open `file` from its start, by offset (the descriptor's position is left where it was), failing
// as its read seam says.
ReadNext readFromStart(const PictureFile& file);

// The walk of the open JPEG `file` from its start through its end marker (or to its end); the descriptor's position
// is left where it was. 0, or the error number of the read that failed.
int walkWholeJpeg(const PictureFile& file, JpegStructure& jpeg);

// ---- A JPEG's scan decoded (JpegScanCheck.cpp) --------------------------------------------------------------------

// Reads on as walkJpeg does and decodes the picture from the same bytes as they pass, each read once: every block
// of its scan entropy-decoded, the picture put out at an eighth of its size. `scanSound` is false when the decoder
// reported anything (a warning of corrupt data as well as an error), when the walk breaks, or when the file ends
// before the decoder is done; the read stops there. A JPEG of a kind the decoder does not take (twelve bits, lossless)
// is no damage: the walk alone decides it. `fileSize` bounds the memory the decoder may take (a picture whose
// scans must be held whole, such as a progressive one, claiming far more than its bytes can hold is damaged).
// 0, or the error number of the read or of `use`.
int decodeJpeg(JpegStructure& jpeg, bool& scanSound, qint64 fileSize, const ReadNext& read, const UseBytes& use);

// ---- Other picture types, each against what its header claims ----------------------------------------------------

// Whether `a` × `b` (neither negative) stays within `most`.
inline bool productWithin(qint64 a, qint64 b, qint64 most)
{
    return a == 0 || b <= most / a;
}

// BmpCheck.cpp
bool bmpPixelsThere(const QByteArray& bytes);
// PngCheck.cpp
bool pngThere(const QByteArray& bytes);
// GifCheck.cpp
bool gifBlocksThere(const QByteArray& bytes);
// TgaCheck.cpp
bool isTga(const QByteArray& bytes, const QString& path);
bool tgaPixelsThere(const QByteArray& bytes);

// The most a reader may allocate for a picture of `fileSize` bytes, in megabytes: what Qt's reader allows by default,
// more for a large file (up to 64 times its size), never more than 2 GB.
inline int allocationLimitMb(qint64 fileSize)
{
    return int(std::clamp<qint64>(fileSize * 64 / (1024 * 1024), 256, 2048));
}

// ---- The verdict (common/PictureFileCheck.cpp) --------------------------------------------------------------------

// The content of the open picture file, read whole, and why it cannot be used as it is (judged over the bytes read:
// a JPEG walked, any other picture type decoded whole).
struct WholePicture {
    bool read = false; // the file was read to its end
    QByteArray bytes;
    QString problem;
};

WholePicture readWholePicture(PictureFile& file);

} // namespace pictures
