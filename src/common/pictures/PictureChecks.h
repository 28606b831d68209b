#pragma once
// The parts of the picture verdict (common/PictureFileCheck.h): the reads they share, and each picture type's own
// check in a file of its own (pictures/<Type>Check.cpp), which the verdict (common/PictureFileCheck.cpp) calls. A new
// picture type gets its check beside them and one line in the verdict.
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <mutex>

#include <sys/types.h>

struct jpeg_decompress_struct;

namespace pictures {

// The piece read at a time: large enough to keep the system calls few, small enough to stay in the cache while it is
// walked and written.
constexpr qsizetype kReadBlock = 256 * 1024;

// ---- Reads (PictureReading.cpp) -----------------------------------------------------------------------------------

// Reads up to `size` bytes of `fd` at `offset` into `data`, as `fault` lets the file's reads go: its error once the
// reads reach `fault.after` bytes. The bytes read, or -1 with errno set.
ssize_t readPart(int fd, char* data, size_t size, qint64 offset, const ReadFaultAt& fault);

// Reads `size` bytes at `offset` of `fd` (fewer at the file's end), its reads failing as `fault` says; false on a
// read error, with `error` set.
bool readAt(int fd, qint64 offset, qint64 size, const ReadFaultAt& fault, QByteArray& bytes, int& error);

// ---- JPEG (JpegCheck.cpp) -----------------------------------------------------------------------------------------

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
// of its scan entropy-decoded, the picture put out at an eighth of its size. `scan` is Damaged when the decoder
// reported anything (a warning of corrupt data as well as an error), when the walk breaks, or when the file ends
// before the decoder is done; the read stops there. A JPEG of a kind the decoder does not take (twelve bits, lossless)
// is no damage: the walk alone decides it. A frame claiming more than a file of `fileSize` bytes can code is damage
// found before anything is allocated for it; a picture that holds what it claims is decoded whole, however much
// memory it needs, and one that needs more than this machine can give is `TooLarge`, never damaged.
// 0, or the error number of the read or of `use`.
int decodeJpeg(JpegStructure& jpeg, ScanVerdict& scan, qint64 fileSize, const ReadNext& read, const UseBytes& use);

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

// ---- Memory (DecodeMemory.cpp) ------------------------------------------------------------------------------------

// The bytes this machine can still give the process: what the system has free (with its swap), within the process's
// own limits (address space, data) and its memory group's.
qint64 memoryWithinReach();
// What the memory controller of a process's group, and of every group above it, still gives it (cgroup v2, mounted
// at `root`; `groups` the content of its /proc/<pid>/cgroup), where one limits it: its limit less what it holds,
// the pages the kernel can take back for it (its files' pages cached, its reclaimable kernel objects) counted as
// given, as the system's MemAvailable counts them. The largest number when nothing limits it.
qint64 memoryGroupReach(const QByteArray& root, const QByteArray& groups);
// Replaces memoryWithinReach (the test seam; an empty function removes it).
void setMemoryWithinReach(std::function<qint64()> reach);

// The memory of one decode, claimed before its picture is allocated: a large one waits for any other large decode
// of the process to end first, and is held until this ends.
class DecodeMemory {
public:
    DecodeMemory() = default;
    ~DecodeMemory();
    DecodeMemory(const DecodeMemory&) = delete;
    DecodeMemory& operator=(const DecodeMemory&) = delete;
    // Whether `need` bytes are within reach of this machine, with room left for the rest of the process while they
    // are held; false: the picture is too large for it.
    bool claim(qint64 need);

private:
    std::unique_lock<std::mutex> m_gate;
};

// ---- A picture reduced (BandReduce.cpp) ----------------------------------------------------------------------------

// `source` at `target` (its own size when empty): each pixel the average of the area it covers (the pixels at its
// edges weighed by their share, as Qt's smooth scaling weighs them; a one-bit page's pixel the average of the whole
// pixels that fall in it), its rows shared among this thread and the free ones of Qt's pool (none asked for from a
// thread of that pool; this thread takes what no other has, so a pool that starts none only makes it slower), at the
// picture's own depth where it is one bit (Format_Mono) or grey (Format_Grayscale8), which come out grey (or, a one-bit
// picture of two colours, in those colours). No copy of the whole picture at another depth is made. Null when the
// reduced picture cannot be allocated.
QImage reducedInBands(const QImage& source, const QSize& target);
// The memory reducedInBands takes for a picture of `source` size in `format` to `target`, beside the picture itself.
qint64 reductionNeed(const QSize& source, QImage::Format format, const QSize& target);

// ---- Decoders (JpegDecode.cpp, OtherDecode.cpp) -------------------------------------------------------------------

// A picture decoded, or why it was not.
struct Decoded {
    QImage image;
    PictureOutcome outcome = PictureOutcome::Sound;
    QString problem;
};

// Whether an Exif orientation turns the picture a quarter; the picture turned upright by it (mirrored first, then
// turned a quarter clockwise).
bool turnedByOrientation(int orientation);
QImage turnedUpright(QImage image, int orientation);

// A JPEG in `bytes` (judged whole already) decoded by libjpeg at the size `sizeFor` gives, upright; every report of
// the decoder is damage.
Decoded decodeJpegPicture(const QByteArray& bytes, const PictureSizeFor& sizeFor);
// What a JPEG's header tells: its size as stored and as shown, its components (0: the header could not be read).
struct JpegHeader {
    QSize stored;
    QSize shown;
    int components = 0;
};
// The header of a JPEG read on with `read` (nothing decoded).
JpegHeader jpegHeader(const ReadNext& read);

// The most memory the held scans of an arithmetic-coded JPEG may take (a progressive picture of 48 megapixels with
// full chroma holds 288 MB; one claiming 20000 x 20000 pixels in 4:2:0, 1.2 GB).
constexpr qint64 kArithmeticScansMemory = qint64(512) << 20;
// The memory a decode of the JPEG whose header libjpeg has read in `info` needs, as libjpeg allocates it: the whole
// picture's coefficients where its scans must be held (progressive, or a component a scan), and `outputBytes` for
// the picture put out. More than any machine gives where an arithmetic-coded picture's held scans need more than
// kArithmeticScansMemory.
qint64 jpegDecoderNeed(const jpeg_decompress_struct& info, qint64 outputBytes);

// The format of a picture of another type by its content, as Qt's readers name it ("" when none knows it).
QByteArray otherFormat(const QByteArray& bytes);
// Why a picture of another type than JPEG in `bytes` (the file `path`) cannot be decoded, by its own structure
// against what its header claims, before anything is decoded: kDamagedPictureText, kTooLargePictureText where the
// check's own decode (a TIFF's) needs more memory than this machine can give, or kUnreadablePictureText with the
// reason where no reader knows it (`known` false then). `bounded` tells that its structure bounds what it claims (a
// BMP, PNG, TIFF, GIF or TGA judged so), `wholeByStructure` that its structure was walked whole (a TIFF, a TGA).
QString otherStructureProblem(const QByteArray& bytes, const QString& path, bool& known, bool& bounded,
                              bool& wholeByStructure);
// A picture of another type than JPEG in `bytes` decoded by Qt's reader at the size `sizeFor` gives, upright: within
// what it claims when `bounded` (its structure judged it), within a reader's default limit otherwise. A picture the
// reader does not make is damaged, or where its structure was whole unreadable with the reader's reason.
Decoded decodeOtherPicture(const QByteArray& bytes, const PictureSizeFor& sizeFor, bool bounded, bool wholeByStructure);
// What the header of a picture of another type in `bytes` (its whole file, or its head) tells: nothing decoded but
// for a format that tells its size only so. `header.ok` false when no reader tells its size.
PictureHeader otherHeader(const QByteArray& bytes);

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
