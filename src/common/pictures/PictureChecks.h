#pragma once
// The parts of the picture verdict (common/PictureFileCheck.h): the reads they share, and each picture type's own
// check in a file of its own (pictures/<Type>Check.cpp), which the verdict (common/PictureFileCheck.cpp) calls. A new
// picture type gets its check beside them and one line in the verdict.
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

struct jpeg_decompress_struct;
struct tiff;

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

// The bytes of a picture's file as its decoders read them: held in memory (the file read whole, or bytes given), or
// read where they stand through the open descriptor of the file, at offsets (the descriptor's position untouched), so
// that a decoder that reads its picture a piece at a time holds a piece of the file, never the whole of it. Every read
// is checked and fails as the file's read seam says; the first error met is kept for the reader to name the failure as
// a read, never as damage. Copies share the file and its error.
class PictureData {
public:
    PictureData() = default;
    // Bytes held.
    explicit PictureData(QByteArray bytes);
    // The file open in `fd` (the caller's, open while this is used) of `size` bytes, its reads failing as `fault` says.
    PictureData(int fd, qint64 size, const ReadFaultAt& fault);

    qint64 size() const { return m_fd >= 0 ? m_size : m_bytes.size(); }
    bool isHeld() const { return m_fd < 0; }
    // The bytes held (empty where the file is read where it stands).
    const QByteArray& bytes() const { return m_bytes; }
    // The memory it holds of the file: its bytes where they are held, nothing where they are read where they stand.
    qint64 heldBytes() const { return isHeld() ? m_bytes.size() : 0; }
    // Up to `size` bytes at `offset` into `data` (fewer only at the file's end): the bytes read, or -1 when a read
    // failed (readError() then tells why).
    qint64 read(qint64 offset, char* data, qint64 size) const;
    // The same as bytes: fewer at the end, empty where a read failed.
    QByteArray read(qint64 offset, qint64 size) const;
    // `size` bytes at `offset`: where they are held in place, else read into `scratch`; null when they are not all
    // there or a read failed.
    const char* view(qint64 offset, qint64 size, std::vector<char>& scratch) const;
    // The error number of the first read that failed (0: none did).
    int readError() const { return *m_error; }
    // The descriptor it reads (-1 where its bytes are held).
    int descriptor() const { return m_fd; }

private:
    QByteArray m_bytes;
    int m_fd = -1;
    qint64 m_size = 0;
    ReadFaultAt m_fault;
    std::shared_ptr<int> m_error = std::make_shared<int>(0);
};

// Qt's readers over a picture's data (PictureData), read at its offsets as they ask (whole or in part).
class PictureDevice : public QIODevice {
public:
    explicit PictureDevice(PictureData data);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    const PictureData& data() const { return m_data; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureData m_data;
};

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
bool bmpPixelsThere(const PictureData& data);
// PngCheck.cpp
bool pngThere(const PictureData& data);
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
// What the memory controller of a process's group, and of every group above it, still gives it (`root` where the
// groups are mounted; `groups` the content of its /proc/<pid>/cgroup), where one limits it: its limit less what it
// holds, the pages the kernel can take back for it (its files' pages cached, its reclaimable kernel objects) counted
// as given, as the system's MemAvailable counts them. Both kinds of groups are counted: the unified one (cgroup v2,
// memory.max, at `root`) and the older memory controller (cgroup v1, memory.limit_in_bytes, at `root`/memory). The
// largest number when nothing limits it.
qint64 memoryGroupReach(const QByteArray& root, const QByteArray& groups);
// Replaces memoryWithinReach (the test seam; an empty function removes it).
void setMemoryWithinReach(std::function<qint64()> reach);

// The most memory the reader holds for a picture (a drawing, a page, a photo) wanted at a size, what it holds of its
// file included, whatever this machine has free: a TIFF, PNG or BMP is read where its file stands and decoded a band
// at a time, a JPEG by its own decoder reduced as it decodes (a progressive one holding its coefficients whole), so
// that one that would pass it is too large. A picture of another type than JPEG is held within it also wanted whole
// at its own size; a JPEG wanted whole (the editor, the clipboard, the joining) is weighed against what this machine
// has free.
constexpr qint64 kMostPictureMemory = qint64(256) << 20;
// kMostPictureMemory, or what the test seam sets.
qint64 pictureMemoryBound();
// Replaces kMostPictureMemory (the test seam, to prove the bound on smaller pictures; 0 removes it).
void setPictureMemoryBound(qint64 bytes);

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
    // The same, and within pictureMemoryBound() (a picture of another type than JPEG) with what the other such decodes
    // of the process hold meanwhile: it waits for them to give back what it needs beside theirs.
    bool claimBounded(qint64 need);

private:
    std::unique_lock<std::mutex> m_gate;
    qint64 m_bounded = 0; // held of the bound, given back at the end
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
// The format reducedInBands puts `source` out in.
QImage::Format reducedFormatOf(const QImage& source);
// The source rows [first, second) that row `ty` of a picture of `sh` rows (of `source`'s format) reduced to `th` rows
// covers, the rows at its edges in part included.
QPair<int, int> reducedRowSources(const QImage& source, int sh, int th, int ty);
// Row `ty` of a picture of `sh` rows reduced to `out`'s size, written into `out`, from `rows`, a band of the picture
// holding its rows from `top` on, those reducedRowSources names among them: the row reducedInBands makes of the whole
// picture. False when it could not be made.
bool reduceRowInto(const QImage& rows, int top, int sh, int ty, QImage& out);
// The memory reducedInBands takes for a picture of `source` size in `format` to `target`, beside the picture itself.
qint64 reductionNeed(const QSize& source, QImage::Format format, const QSize& target);

// ---- A TIFF opened by libtiff (TiffG4.cpp) ------------------------------------------------------------------------

// The TIFF of `data` (which outlives this) opened by libtiff to be read, its messages kept quiet, its buffers held to
// what a file of its size can need; get() null when libtiff refuses it. Its reads go through `data`: a file read where
// it stands is read a piece at a time as libtiff asks.
class TiffOpened {
public:
    explicit TiffOpened(const PictureData& data);
    ~TiffOpened();
    TiffOpened(const TiffOpened&) = delete;
    TiffOpened& operator=(const TiffOpened&) = delete;
    tiff* get() const;

private:
    struct Open;
    std::unique_ptr<Open> m;
};

// ---- A picture decoded a band of rows at a time (BandDecode.cpp, TiffRows.cpp, PngRows.cpp, BmpRows.cpp) ----------

// A picture decoded from its top a row at a time, never held whole: its rows at their own bits where they are one
// bit, grey or of a palette, else at 32 bits. Every TIFF libtiff's colour reader takes (strips a row at a time, tiles a row of tiles
// at a time), every PNG (an interlaced one a window of rows at a time, each window a pass over its data), a BMP not
// run-length coded.
class RowSource {
public:
    virtual ~RowSource() = default;
    QSize size; // of the rows it puts out
    // Format_Mono, Format_Grayscale8, Format_Indexed8 (a palette), Format_RGB32, Format_ARGB32 or
    // Format_ARGB32_Premultiplied
    QImage::Format format = QImage::Format_Invalid;
    QList<QRgb> colours; // a one-bit picture's two colours, a palette's colours
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    qint64 holds = 0; // what its decoder holds while it decodes (a strip's coded bytes, its rows, its window)
    // The next row into `line` (of size.width() pixels at its own bits); false when its decoder fails.
    virtual bool nextRow(uchar* line) = 0;
    // An empty band of `rows` rows of its width and format (colours and resolution set); null when it cannot be made.
    QImage band(int rows) const;
    // The bytes of one of its rows.
    qint64 rowBytes() const;
};

// The picture of `data` (which outlives the source) as a RowSource of its rows as stored, read from `data` as they
// are decoded, or null when it is none of those kinds (it is decoded whole then). `window`: the most bytes a source
// that puts its rows out a window at a time (an interlaced PNG) may hold of them.
std::unique_ptr<RowSource> rowSourceOf(const PictureData& data, qint64 window);
// Kinds of RowSource (TiffRows.cpp, PngRows.cpp, BmpRows.cpp): null when `data` is not of theirs.
std::unique_ptr<RowSource> tiffRowsOf(const PictureData& data);
std::unique_ptr<RowSource> pngRowsOf(const PictureData& data, qint64 window);
std::unique_ptr<RowSource> bmpRowsOf(const PictureData& data);
// Whether the picture type of a file that begins with `head` has a RowSource, so that its file is read where it stands
// (a TIFF, a PNG, a BMP), never held whole.
bool readByRows(const QByteArray& head);

// The rows of a picture turned upright by the Exif orientation `orientation`, from its top, never held whole: where
// they do not come in the order of its stored rows (a picture turned or upside down), a window of them at a time,
// each window a pass over the stored rows of `stored()` (a new source each time) holding at most `window` bytes.
// Null when a source cannot be made.
std::unique_ptr<RowSource> uprightRowsOf(const std::function<std::unique_ptr<RowSource>()>& stored, int orientation,
                                         qint64 window);

// What puts its rows out a window at a time: each window filled by a pass over the whole picture.
class WindowRows : public RowSource {
public:
    bool nextRow(uchar* line) override;

protected:
    // Sets the window's rows, `size` and `format` set: as many as `window` bytes hold (one at least), no more than the
    // picture has, counted in `holds` (the window is made at the first row asked for).
    bool makeWindow(qint64 window);
    // Fills `window` with rows [first, first + window.height()) of what it puts out. False when its decoder fails.
    virtual bool fill(QImage& window, int first) = 0;

private:
    QImage m_window;
    int m_rows = 1;
    int m_first = 0;
    int m_filled = 0;
    int m_y = 0;
};

// The rows of a band decoded at a time: about this many bytes of the picture at its own bits.
constexpr qint64 kBandBytes = 4 * 1024 * 1024;

// The memory decodedInBands takes for `source` at `target` (its own size when empty), the picture made included.
qint64 bandDecodeNeed(const RowSource& source, const QSize& target);
// `source` decoded whole, at `target` (its own size when empty): reduced a band at a time as reducedInBands reduces a
// picture, so that no more than a band of it is held at its own size. Null with `damaged` set when its decoder fails,
// with `damaged` clear when the picture cannot be allocated.
QImage decodedInBands(RowSource& source, const QSize& target, bool& damaged);

// What takes a picture's rows from its top as they are decoded (the export's JPEG).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The memory it takes for a picture of `size`.
    virtual qint64 need(const QSize& size) const = 0;
    // Before the first row: the picture's size (upright) and resolution. False stops.
    virtual bool begin(const QSize& size, int dotsPerMeterX, int dotsPerMeterY) = 0;
    // Rows [first, first + count) of `band`, in its format. False stops.
    virtual bool take(const QImage& band, int first, int count) = 0;
    // After the last row. False: what it made cannot be finished.
    virtual bool end() = 0;
    // Whether it stopped for want of memory (else, stopped, it failed).
    virtual bool ranOutOfMemory() const = 0;
    // The most memory it may take beyond need() as what it makes grows (as much as it takes until told).
    virtual void allow(qint64 bytes) = 0;
};

// The picture `image` handed to `sink` a few rows at a time. False when the sink stopped.
bool imageToSink(const QImage& image, RowSink& sink);

// A JPEG made of the rows a reader hands on (BandJpeg.cpp): 24 bits, transparent parts on white, at `quality`, with
// `app1` (an Exif segment's content, "Exif\0\0" and its data) where it is not empty. Coded a few rows at a time as
// they come, never holding the picture; handed to `write` a piece at a time as it is coded where it is given (a write
// that fails stops it), else what it made in jpeg() once ended, grown within what allow() gives it.
class JpegRowSink : public RowSink {
public:
    JpegRowSink(int quality, QByteArray app1, JpegWrite write = {});
    ~JpegRowSink() override;
    JpegRowSink(const JpegRowSink&) = delete;
    JpegRowSink& operator=(const JpegRowSink&) = delete;
    qint64 need(const QSize& size) const override;
    bool begin(const QSize& size, int dotsPerMeterX, int dotsPerMeterY) override;
    bool take(const QImage& band, int first, int count) override;
    bool end() override;
    bool ranOutOfMemory() const override;
    void allow(qint64 bytes) override;
    // The JPEG made (empty until end(), and where it was handed on).
    QByteArray jpeg() const;

    struct Encoder; // its state (BandJpeg.cpp)

private:
    std::unique_ptr<Encoder> m;
};

// ---- Decoders (JpegDecode.cpp, OtherDecode.cpp) -------------------------------------------------------------------

// A picture decoded, or why it was not.
struct Decoded {
    QImage image;
    PictureOutcome outcome = PictureOutcome::Sound;
    QString problem;
    bool sinkStopped = false; // handed to a RowSink that stopped, not for want of memory
};

// A picture decoded whole (`decoded`, as a decoder made it) handed to `sink`, its memory weighed first; the picture
// is let go. `bounded`: held with `fileBytes` within pictureMemoryBound(), what the sink makes too.
Decoded decodedToSink(Decoded decoded, RowSink& sink, bool bounded = false, qint64 fileBytes = 0);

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
// Holds the decoder of `info` (its header read, before jpeg_start_decompress) to `need` bytes by its own memory
// manager's count (max_memory_to_use): its arrays of the whole picture beyond that stop it with a want of memory.
void holdDecoderTo(jpeg_decompress_struct& info, qint64 need);

// The format of a picture of another type by its content, as Qt's readers name it ("" when none knows it).
QByteArray otherFormat(const QByteArray& bytes);
// Why a picture of another type than JPEG of `data` (the file `path`) cannot be decoded, by its own structure
// against what its header claims, before anything is decoded: kDamagedPictureText, kTooLargePictureText where the
// check's own decode (a TIFF's) needs more memory than this machine can give, or kUnreadablePictureText with the
// reason where no reader knows it (`known` false then). `bounded` tells that its structure bounds what it claims (a
// BMP, PNG, TIFF, GIF or TGA judged so), `wholeByStructure` that its structure was walked whole (a TIFF, a TGA).
QString otherStructureProblem(const PictureData& data, const QString& path, bool& known, bool& bounded,
                              bool& wholeByStructure);
// A picture of another type than JPEG of `data` decoded by Qt's reader at the size `sizeFor` gives, upright: within
// what it claims when `bounded` (its structure judged it), within a reader's default limit otherwise. A picture the
// reader does not make is damaged, or where its structure was whole unreadable with the reader's reason. One of one
// bit or grey that a RowSource decodes is decoded so, a band at a time, reduced as it comes.
Decoded decodeOtherPicture(const PictureData& data, const PictureSizeFor& sizeFor, bool bounded, bool wholeByStructure);
// The same picture at its own size, upright, handed to `sink` from its top: a band at a time from a RowSource where
// one decodes it and no orientation turns it, else decoded whole (weighed as every decode) and handed on from that.
// `image` of the answer stays null.
Decoded otherPictureToSink(const PictureData& data, bool bounded, bool wholeByStructure, RowSink& sink);
// A JPEG in `bytes` decoded at its own size, upright, within the reader's bound with its bytes, and handed to `sink`.
Decoded jpegPictureToSink(const QByteArray& bytes, RowSink& sink);
// What the header of a picture of another type of `data` (its whole file, or its head) tells: nothing decoded but
// for a format that tells its size only so. `header.ok` false when no reader tells its size.
PictureHeader otherHeader(const PictureData& data);

// ---- The verdict (common/PictureFileCheck.cpp) --------------------------------------------------------------------

// The data of the file open in `fd` (`size` bytes, `name` its name, its reads failing as `fault` says) as the reader
// takes it: read where it stands where its type is decoded by rows (readByRows of its head) and it is not wanted
// `whole`, so that what the reader holds of it is what its decoder holds; else read whole, once (ReadWholeFile: a
// file of another type than JPEG larger than the reader's bound is too large). `error`: 0, ENOMEM where it is too
// large to be held, or the error number of the read that failed.
PictureData pictureDataOf(int fd, qint64 size, const ReadFaultAt& fault, const QString& name, bool whole, int& error);

// Why the picture of another type than JPEG of `data` (the file `path`) cannot be used: its structure, then the
// outputs' reader decoding it whole at a small size (PictureDataProblem); a read that failed on the way named as a
// read.
QString otherPictureProblem(const PictureData& data, const QString& path);

} // namespace pictures
