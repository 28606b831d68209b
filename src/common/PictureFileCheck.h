#pragma once
// Whether a picture file of the album can be used as it is: the one check every output asks before it reads a photo,
// drawing, thumbnail or stamp into something the user gets or is told about.
//
// Every such file is opened through the one opener (PictureFile), which never waits: it opens through the outside
// files' gate (platform/OutsideFile.h: without blocking, a regular file only), so that a FIFO, a device or a folder
// at a photo's name is refused at once with its reason, and it follows a symbolic link only while the link stays in
// the album's files folder, as the album's database is followed (a received album cannot hand out the user's own
// files through a link).
//
// A file that goes out byte for byte as a JPEG (JPEG content, or a file named as a JPEG whose content is no other
// picture type) must be a whole JPEG: its markers are walked through the end-of-image marker (JpegStructure), so
// that a file cut short or bytes that are no JPEG under a JPEG's name are found without decoding anything; whatever
// follows the end marker (padding, a camera's trailer) is accepted. Every other picture type is judged first by its
// own structure where its reader fills what is missing (a BMP's pixel data against the size its header states, a
// PNG's chunks through its end chunk, a TIFF's every strip or tile through libtiff, a GIF's blocks to its trailer, a
// TGA's pixels against its header), each against what its header claims, so that nothing is allocated beyond what
// the file can hold; then decoded whole by the reader the outputs draw with, so that a picture sound for the check
// is one the outputs draw. Content no reader knows is left as it is (a drawing the export copies unchanged), but
// for a name the export converts (a vector drawing), which is named as the export names it.
//
// Damage inside a JPEG's scan (a page zeroed, bytes lost or changed, a frame claiming more than its scan holds)
// leaves its structure whole: only its decoder meets it, and every report of the decoder counts as damage, so that
// what goes out is what a decode of it shows. The export feeds the walk and the decoder the bytes it copies as it
// copies them (DecodeJpegFile); the mail sending and the data check ask PictureFileProblem with the picture decoded
// (JpegWalk::Decoded: every block of its scan entropy-decoded, nothing made of it but an eighth of its size); every
// other output asks PictureFileProblem, which reads the file whole, and an output that decodes a picture reads it
// through the one reader (common/PictureReader.h), which judges the bytes it read before it decodes those very bytes,
// its decoder's every report counted. The checks live in common/pictures/, one file per picture type. A test seam
// makes the opening of a chosen file fail with a chosen error number, or its reads after a chosen number of bytes.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AlbumFiles;
class QIODevice;

inline const QString kSourceNotFoundText = QStringLiteral("ファイルが見つかりません。");
inline const QString kSourceDeniedText = QStringLiteral("ファイルを読み込む権限がありません。");
inline const QString kDamagedPictureText = QStringLiteral("写真ファイルが壊れています。");
inline const QString kUnreadablePictureText = QStringLiteral("画像を読み込めません。");
inline const QString kLeadsOutOfAlbumText = QStringLiteral("アルバムの外を指すリンクのため、読み込みません。");
// A reference drawing judged damaged.
inline const QString kDamagedDrawingText = QStringLiteral("参考図ファイルが壊れています。");

// Why a picture was refused, said of a reference drawing: damage named as the drawing's, any other reason as it is.
inline QString DrawingReason(const QString& reason)
{
    QString said = reason;
    return said.replace(kDamagedPictureText, kDamagedDrawingText);
}

// How the reading of a file is to fail (the read seam, at the end): the error number (0: it reads), and the bytes
// that read before it (0: the opening fails). An error number alone makes the opening fail.
struct ReadFaultAt {
    ReadFaultAt(int error = 0, qint64 after = 0) : error(error), after(after) {}
    int error = 0;
    qint64 after = 0;
};

// Why a file could not be opened or read, by its error number: not found, no permission, or
// "ファイルを読み込めません。" with the system's text.
QString ReadFailureReason(int error);

// Whether `head` (the first bytes of a file) begins a JPEG stream: the start-of-image marker and another marker.
bool IsJpegContent(const QByteArray& head);
// Whether a file goes out byte for byte, by its first bytes `head` (12 or more) and its name: JPEG content whatever
// the extension; also a file named as a JPEG (".jpg", ".jpeg", ".jpe") whose content is no other image type.
bool KeepsContent(const QByteArray& head, const QString& fileName);
// The same for the file at `path` (false when it cannot be read).
bool KeepsContent(const QString& path);

// The picture type whose signature the first bytes `head` of a file (12 or more) begin, as the decoders name it:
// "jpeg", "png", "bmp", "tiff", "gif" or "webp"; "" for any other content.
QByteArray PictureTypeOfHead(const QByteArray& head);
// Every type PictureTypeOfHead tells.
QList<QByteArray> PictureTypesOfHead();
// Why a file whose first bytes are `head` cannot be used under its name `name`: a picture of one of those types
// stored under the name of another picture type (a PNG named P0000001.JPG), as the intake and 再登録 judge a name
// (ContentMatchesExtension of common/PictureReader.h); OtherTypeThanNameText then. "" when its content fits its
// name, when its content is none of those types, or when its name is no picture's (a drawing of another kind,
// which is copied as it is).
QString PictureTypeProblem(const QByteArray& head, const QString& name);
// "ファイルの内容（PNG）が拡張子の形式（JPG）と異なります。": the content's type and the name's extension.
QString OtherTypeThanNameText(const QByteArray& format, const QString& name);

// The walk of a JPEG stream fed in pieces: the start-of-image marker, then segment after segment by their lengths,
// the entropy-coded data of every scan (stuffed bytes and restart markers inside it), up to the end-of-image marker
// after a frame header and a scan. Anything else where a marker belongs breaks the stream.
class JpegStructure {
public:
    // Takes the next `size` bytes of the stream.
    void feed(const char* data, qsizetype size);
    // The end-of-image marker was reached: the picture is whole, whatever follows.
    bool whole() const { return m_state == State::End; }
    // The bytes so far are no JPEG stream.
    bool broken() const { return m_state == State::Broken; }
    // Nothing more is needed to decide: whole or broken.
    bool decided() const { return whole() || broken(); }
    // The frame header has been read.
    bool frameRead() const { return m_frameRead; }
    // The fewest bytes of entropy-coded data the picture the frame header claims can be coded in (0 while no frame
    // header has been read, or when the header does not tell: a height given later): every block of eight by eight
    // samples costs a Huffman code of one bit at the least. A stream whose scans hold less is broken: it claims more
    // than it holds, and a decoder would make the whole picture of it, grey where it is not. An arithmetic-coded
    // picture, whose coder may spend nothing on a block, has no least (0): its decode is bounded by the memory it
    // needs, and its decoder reports what is missing.
    qint64 leastCodedBytes() const;

private:
    enum class State {
        Start,
        StartMarker,
        Marker,
        MarkerCode,
        LengthHigh,
        LengthLow,
        Skip,
        Entropy,
        EntropyMarker,
        End,
        Broken
    };
    // A marker code where a marker stands (after its 0xFF).
    void marker(unsigned char code);

    State m_state = State::Start;
    unsigned char m_code = 0; // the marker of the segment being read
    qint64 m_remaining = 0;   // bytes of the segment still to skip
    bool m_frame = false;     // a frame header was read
    bool m_scan = false;      // a scan began
    bool m_frameRead = false; // the first frame header was read whole
    QByteArray m_frameHeader; // its first bytes: size, components and their sampling
    unsigned char m_frameCode = 0;
    qint64 m_coded = 0; // the bytes of entropy-coded data so far
};

// What the decode of a JPEG's scan found: nothing, damage, or a picture that needs more memory than this machine
// can give (no damage: kTooLargePictureText of common/PictureReader.h says it).
enum class ScanVerdict { Sound, Damaged, TooLarge };

// Reads the open JPEG `fd` from where it stands to its end in pieces of a buffer kept by the calling thread (no
// memory is mapped or given back per file), walking the bytes as a JPEG and decoding its picture from them as they
// pass (every block of its scan, put out at an eighth of its size), and handing each piece to `use` (which answers
// 0, or an error number that ends the read). `scan` is set Damaged when the decoder reports anything (corrupt data
// as well as an error: what a decode of the file would show is not what it holds), when the walk breaks, when its
// frame claims more than the file can code, or when the file ends before the decoder is done; TooLarge when the
// picture it holds needs more memory than this machine can give; the read stops there. A JPEG of a kind the decoder does not take
// (twelve bits a sample, lossless) is left to the walk. 0, or the error number of the read or of `use`.
// The reads fail as `fault` says (ReadFaultOf the file's path).
int DecodeJpegFile(int fd, JpegStructure& jpeg, ScanVerdict& scan,
                   const std::function<int(const char* data, qsizetype size)>& use = {}, const ReadFaultAt& fault = {});

// Reads up to `size` bytes of `fd` from where it stands (moving on by what was read), as `fault` lets the file's
// reads go: its error once the reads reach `fault.after` bytes of the file. The bytes read, or -1 with errno set.
qint64 ReadOn(int fd, char* data, qint64 size, const ReadFaultAt& fault = {});

// How much of a JPEG a verdict reads: all of it, walked; or all of it with its picture decoded (DecodeJpegFile: for
// an output that hands the file out as it is, and for the data check, which must know that it decodes as a sound
// picture).
enum class JpegWalk { Whole, Decoded };

// Why the picture file at `path` (a stored path of the album: a photo, drawing, thumbnail or stamp) cannot be used
// as it is: the opener's reason when it is not opened (PictureFile::reason), the read's (ReadFailureReason) when a
// read fails, kDamagedPictureText when it is damaged or cut short (a JPEG by its structure, walked as `walk` says;
// any other picture type by its structure and a whole decode), kUnreadablePictureText with the reader's reason when
// the outputs' reader cannot decode a whole picture; for a picture sound in itself, OtherTypeThanNameText when its
// content is of another type than its name says (PictureFile::typeProblem); "" otherwise.
QString PictureFileProblem(const QString& path, JpegWalk walk = JpegWalk::Whole);

// The album's files folder of a picture file of an album, as the picture's own path names it: the folder above the
// picture's folder ("<files>/Photo/<name>"); "" when that is the root.
QString AlbumFilesFolderOfPicture(const QString& path);

// The same for a picture of another type than JPEG whose bytes a reader holds already (a file being taken in,
// `name` its file name): its structure, then the outputs' reader.
QString PictureDataProblem(const QByteArray& bytes, const QString& name);
// The same for a picture of any type whose bytes a reader holds already, read whole from the file `name`: a JPEG (as
// KeepsContent takes it) walked whole, any other type as PictureDataProblem judges it. Asked before the bytes are
// decoded.
QString PictureBytesProblem(const QByteArray& bytes, const QString& name);

class PictureFile;
class SoundJpegs;
// The same for a file open in `file` (read from its start; the descriptor stays open), for a reader that goes on
// to use the file it opened. A JPEG found sound with its picture decoded (JpegWalk::Decoded) is recorded in `sound`
// when one is given (and the file did not change while it was judged).
QString PictureFileProblem(PictureFile& file, JpegWalk walk = JpegWalk::Whole, SoundJpegs* sound = nullptr);

// Reads the file open in `fd` whole, from its start and to its end should it have grown since its size `size` was
// taken, into `bytes`, its reads failing as `fault` says (ReadFaultOf its path). 0, or the error number of the read
// that failed.
int ReadWholeFile(int fd, qint64 size, QByteArray& bytes, const ReadFaultAt& fault = {});

// A picture file of the album opened for reading, never waiting: as stored, else as NativePath finds it (another
// letter case), through the outside files' gate (a regular file only); a symbolic link only when what it leads to
// lies in the album's files folder (the folder above the file's own). Its length and first bytes, or the error
// that kept it closed.
class PictureFile {
public:
    explicit PictureFile(const QString& storedPath);
    // The file `name` beneath the album's files handle `files` (another letter case found as above).
    PictureFile(const std::shared_ptr<const AlbumFiles>& files, const QString& name);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // The path opened (or tried last).
    const QString& path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }
    // The open descriptor (-1 when closed).
    int descriptor() const { return m_fd; }
    // Why the file is not open (an error number: EISDIR a folder, ENODEV a device, a FIFO or a socket, ELOOP a link
    // out of the album), 0 when it is.
    int error() const { return m_error; }
    // Why the file is not open, in the user's words ("" when it is): ReadFailureReason of the error, the gate's
    // "通常のファイルではありません。" with what is there (a folder, a FIFO, a device, a socket), or
    // kLeadsOutOfAlbumText.
    QString reason() const;
    qint64 size() const { return m_size; }
    // Goes out byte for byte, and so must be a whole JPEG (KeepsContent).
    bool keepsContent() const { return m_keep; }
    // Its content is a picture of another type than its name says (PictureTypeProblem); "" when it is not.
    const QString& typeProblem() const { return m_typeProblem; }
    // Tells the system that the data check's verdict (JpegWalk::Decoded) will read the whole file, so that the reads
    // of many files opened in turn are under way at once.
    void willBeChecked() const;
    // How the reads of the open file are to fail (the test seam; no error without one).
    const ReadFaultAt& readFault() const { return m_readFault; }
    // Hands the open descriptor over (positioned at the start); the file is then closed here.
    int take();
    void close();

private:
    // Looks at the first bytes of the file opened.
    void lookAtHead();

    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    QString m_kind; // what stands at the path when it is no regular file, in parentheses ("" for none)
    qint64 m_size = 0;
    bool m_keep = false;
    QString m_typeProblem;
    ReadFaultAt m_readFault;
};

// ---- Test seam ------------------------------------------------------------------------------------------------

// Answers how the reading of `path` is to fail.
using ReadFault = std::function<ReadFaultAt(const QString& path)>;
// Installs `fault` (an empty function removes it).
void setReadFault(ReadFault fault);
// How the reading of `path` is to fail (no error without a fault).
ReadFaultAt ReadFaultOf(const QString& path);
