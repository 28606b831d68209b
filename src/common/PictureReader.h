#pragma once
// The one reader of pictures: every photo, thumbnail, drawing and blackboard picture the program decodes, of an
// album or from elsewhere, is decoded here and nowhere else (common/pictures/ holds it; a test of the sources finds
// any decoder opened outside it).
//
// A reader takes its picture from one of four places: an album's file by its stored path or by the album's files
// handle and its name beneath it (opened as the album's files are, common/PictureFileCheck.h: PictureFile), a file
// from elsewhere by its path (through the outside files' gate) or by its open descriptor, or the bytes of a file read
// already. It gives its verdict first: the opener's or the read's reason, or the picture judged by its own structure
// against what its header claims (a JPEG walked through its end marker, its frame held to what its scans can code; a
// BMP's pixels, a PNG's chunks, a TIFF's strips, a GIF's blocks, a TGA's pixels), so that nothing is decoded that
// claims more than its file holds. Only then is the picture decoded, within what the verdict has bounded: at the size
// its caller wants where the decoder can reduce (a JPEG at M/8 of its size), upright by its Exif orientation whatever
// the container. A TIFF, PNG or BMP is judged and decoded where its file stands, through the descriptor the opener
// opened, a piece at a time as its decoder reads it (a stored drawing of 248 MB costs what its decoder holds, never
// its size); a file of any other type is read whole, once, and judged and decoded from those very bytes (a JPEG's
// walk goes through every byte before its decoder starts, and its decoder reads what the walk passed).
//
// A JPEG is decoded by libjpeg through an error manager of the reader's own: every warning and error of the decoder
// is counted there, so that no logging rule or message handler can hide damage. A picture whose decode needs more
// memory than this machine can give is said as that (kTooLargePictureText), never as damaged; a limit reached is
// no damage.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class AlbumFiles;
class PictureFile;

// Whose image file is read: any file (one the user chose, the program's own), or a picture of an album (a photo,
// drawing, thumbnail or blackboard picture in its files folder), opened as the album's files are (PictureFile of
// common/PictureFileCheck.h): a symbolic link is followed only while it stays in the album's files folder, and one
// leading out is refused with kLeadsOutOfAlbumText, what it leads to never opened.
enum class ImageFileOf { Anywhere, Album };

// A picture whose decode needs more memory than this machine can give it: no damage.
inline const QString kTooLargePictureText =
    QStringLiteral("画像が大きすぎるため、このコンピューターでは読み込めません。");

// What a reader found.
enum class PictureOutcome {
    Sound,      // decoded (or, before the decode, nothing against it)
    NotRead,    // not opened, or a read failed: the opener's or the read's reason
    Damaged,    // kDamagedPictureText: by its structure, its claim, or a report of its decoder
    Unreadable, // kUnreadablePictureText with the reason: no reader here decodes it
    TooLarge    // kTooLargePictureText: more memory than this machine can give
};

// What a picture's header tells, nothing decoded.
struct PictureHeader {
    bool ok = false;
    QByteArray format;                                   // as the decoders name it ("jpeg", "png" ...)
    QSize stored;                                        // its pixel size as stored
    QSize shown;                                         // and as shown (Exif orientation applied)
    QImage::Format pixelFormat = QImage::Format_Invalid; // what a decode makes of it
};

// Whether content of `format` (as the decoders name it) may carry the file extension `extension` (without the dot, any
// case): a JPEG as jpg, jpeg or jpe, a TIFF as tif or tiff, an icon as ico or cur, any other type only under its own
// name.
bool ContentMatchesExtension(const QByteArray& format, const QString& extension);

// Takes `size` bytes of a JPEG as it is coded; false stops the coding.
using JpegWrite = std::function<bool(const char* data, qint64 size)>;

// The size a picture is wanted at for the size it shows at (upright); an invalid or empty answer: its own size.
using PictureSizeFor = std::function<QSize(const QSize& shownSize)>;

// The size a picture is decoded at only to know that it decodes to its end, its picture not kept: within 256 × 256
// (a drawing decoded a band at a time is then never held whole).
QSize SizeToJudge(const QSize& shownSize);

class PictureReader {
public:
    // A picture of an album by its stored path ("\" separators and another letter case are found): opened beneath the
    // album's files handle by its name inside the files folder.
    static PictureReader ofAlbum(const QString& storedPath);
    // A picture of an album by its files handle and its name beneath it.
    static PictureReader ofAlbum(const std::shared_ptr<const AlbumFiles>& files, const QString& name);
    // A file from elsewhere by its path, opened through the outside files' gate (a regular file only, never waiting).
    static PictureReader ofOutsideFile(const QString& path);
    // A file open in `fd` (read from its start by offset; it stays open and the caller's), `name` its file name (its
    // type where its content does not tell).
    static PictureReader ofDescriptor(int fd, const QString& name);
    // The bytes of a picture read whole already, `name` its file name.
    static PictureReader ofBytes(const QByteArray& bytes, const QString& name);
    // ofAlbum for a picture of an album (ImageFileOf::Album, or a file of an album held open whoever asks), else
    // ofOutsideFile.
    static PictureReader of(const QString& path, ImageFileOf of);

    PictureReader(PictureReader&&) noexcept;
    PictureReader& operator=(PictureReader&&) noexcept;
    ~PictureReader();

    // The verdict before anything is decoded: the file read and judged (above). "" when it may be decoded.
    QString verdict();
    // The format of its content as the decoders name it ("jpeg", "png", "bmp", "tiff" ...); "" when no decoder knows
    // it, or when it cannot be opened or read (outcome() NotRead then, with the reason).
    QByteArray format();
    // What its header tells (its format, its size as stored and as shown, the pixels a decode makes): nothing is
    // decoded, and the file is not read whole where its head tells it. `ok` false when it cannot be told (outcome()
    // NotRead when the file cannot be opened or read).
    PictureHeader header();
    // Its pixel size as shown (Exif orientation applied), from header(); invalid when it cannot be told.
    QSize shownSize();
    // The size of the file opened (of the bytes given), never of what stands at its name meanwhile.
    qint64 fileSize() const;
    // Its bytes as read whole (empty before the verdict, when it could not be read, and for a type read where its file
    // stands unless holdContent() was asked).
    const QByteArray& content() const;
    // Its first bytes (12; fewer in a shorter file), as read for the verdict (empty before it).
    const QByteArray& head() const;
    // Asked before the verdict: the file is read whole whatever its type, so that content() holds what was judged (for
    // a caller that keeps the file's bytes).
    void holdContent();

    // The picture decoded, upright, at the size `sizeFor` gives for its shown size (reduced by the decoder where it
    // can, then smoothly to that size): the verdict first, then the decode. Null when it cannot be made, with the
    // reason in problem(). A picture is decoded once: a second read decodes again.
    QImage read(const PictureSizeFor& sizeFor = {});

    // The picture as a JPEG of its own size, upright: 24 bits, transparent parts on white, at `quality`, with `app1`
    // (the content of an Exif segment) where it is not empty. Coded from its decoder's rows as they come where it is
    // decoded a band at a time (one of one bit or grey, never held whole), else from the picture decoded whole; its
    // memory weighed before as every decode's. Empty when it cannot be made, with the reason in problem() (empty
    // there, the outcome Sound, when the encoder failed).
    QByteArray asJpeg(int quality, const QByteArray& app1 = {});
    // The same JPEG handed to `write` a piece at a time as it is coded, so that no more of it is held than a piece
    // (the delivery export writes it to its file so). False when it cannot be made, with the reason in problem()
    // (empty there, the outcome Sound, when the encoder or `write` failed).
    bool writeJpeg(int quality, const QByteArray& app1, const JpegWrite& write);

    // Why the verdict or the last read made nothing ("" when it did).
    const QString& problem() const;
    PictureOutcome outcome() const;

private:
    struct State;
    explicit PictureReader(std::unique_ptr<State> state);
    // The picture coded by `sink` (a JPEG coder of the reader's own), the outcome set: whether it was made.
    template<typename Sink>
    bool codedBy(Sink& sink);
    static PictureReader ofPictureFile(std::unique_ptr<PictureFile> file);
    std::unique_ptr<State> m;
};
