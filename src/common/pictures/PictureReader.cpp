// The one reader of pictures (common/PictureReader.h): the file read whole (or, a type decoded by rows, where it
// stands), its verdict, then its decode.
#include "common/PictureReader.h"

#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/pictures/PictureChecks.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using pictures::Decoded;

namespace {

// The head read for a header: a camera's Exif segment with its thumbnail, and the headers of the other types.
constexpr qint64 kHeaderHead = 64 * 1024;

} // namespace

struct PictureReader::State {
    ~State()
    {
        if (ownsFd && fd >= 0)
            ::close(fd);
    }

    QString name;
    // The source: a file open (the album's through its opener, or one from elsewhere), or bytes held.
    std::unique_ptr<PictureFile> album;
    int fd = -1;
    bool ownsFd = false;
    qint64 size = 0;
    ReadFaultAt fault;
    QString notOpened; // why the file is not open

    bool judged = false;
    bool haveBytes = false;
    bool holdWhole = false; // read whole whatever its type (content() asked for)
    QByteArray bytes;
    // What its decoders read: `bytes` where they are held, else the file where it stands.
    pictures::PictureData data;
    QByteArray head; // its first bytes
    bool jpeg = false;             // judged as a JPEG (its content, or a JPEG's name over no other type)
    bool bounded = false;          // another type whose structure bounds what it claims
    bool wholeByStructure = false; // another type walked whole by its structure
    QString verdict;
    PictureOutcome verdictOutcome = PictureOutcome::Sound;

    QString problem;
    PictureOutcome outcome = PictureOutcome::Sound;

    void refuse(PictureOutcome what, const QString& why)
    {
        outcome = what;
        problem = why;
    }
    // After a decode of its data: a read of the file that failed on the way is named as a read, whatever the decoder
    // made of the bytes it did not get.
    void refuseFailedRead()
    {
        if (data.readError() != 0)
            refuse(PictureOutcome::NotRead, ReadFailureReason(data.readError()));
    }
    // The file's head (its bytes when they are held); false when it cannot be opened or read, with the reason.
    bool readHead(QByteArray& head);
};

PictureReader::PictureReader(std::unique_ptr<State> state) : m(std::move(state)) {}
PictureReader::PictureReader(PictureReader&&) noexcept = default;
PictureReader& PictureReader::operator=(PictureReader&&) noexcept = default;
PictureReader::~PictureReader() = default;

PictureReader PictureReader::ofPictureFile(std::unique_ptr<PictureFile> file)
{
    auto state = std::make_unique<State>();
    state->name = file->path();
    if (!file->isOpen()) {
        state->notOpened = file->reason();
    } else {
        state->fd = file->descriptor();
        state->size = file->size();
        state->fault = file->readFault();
    }
    state->album = std::move(file);
    return PictureReader(std::move(state));
}

PictureReader PictureReader::ofAlbum(const QString& storedPath)
{
    return ofPictureFile(std::make_unique<PictureFile>(storedPath));
}

PictureReader PictureReader::ofAlbum(const std::shared_ptr<const AlbumFiles>& files, const QString& name)
{
    return ofPictureFile(std::make_unique<PictureFile>(files, name));
}

PictureReader PictureReader::ofOutsideFile(const QString& path)
{
    auto state = std::make_unique<State>();
    state->name = path;
    const QString native = NativePath(path);
    state->fault = ReadFaultOf(native);
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    int error = 0;
    if (state->fault.error != 0 && state->fault.after <= 0)
        state->notOpened = ReadFailureReason(state->fault.error);
    else
        state->fd = platform::openRegularFile(native, false, &refusal, &error, &state->size);
    state->ownsFd = state->fd >= 0;
    if (state->fd < 0 && state->notOpened.isEmpty())
        state->notOpened = refusal == platform::OutsideFileRefusal::NotRegular
            ? platform::outsideFileRefusalText(refusal)
            : ReadFailureReason(error != 0 ? error : EIO);
    return PictureReader(std::move(state));
}

PictureReader PictureReader::ofDescriptor(int fd, const QString& name)
{
    auto state = std::make_unique<State>();
    state->name = name;
    state->fd = fd;
    state->fault = ReadFaultOf(name);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        state->notOpened = ReadFailureReason(fd >= 0 ? errno : EBADF);
    state->size = qint64(st.st_size);
    return PictureReader(std::move(state));
}

PictureReader PictureReader::ofBytes(const QByteArray& bytes, const QString& name)
{
    auto state = std::make_unique<State>();
    state->name = name;
    state->bytes = bytes;
    state->haveBytes = true;
    state->data = pictures::PictureData(bytes);
    state->head = bytes.left(12);
    state->size = bytes.size();
    return PictureReader(std::move(state));
}

PictureReader PictureReader::of(const QString& path, ImageFileOf of)
{
    // A file of an album held open is the album's whoever asks: a link out of the album reads nothing there.
    if (of == ImageFileOf::Album || AlbumFiles::heldFor(path))
        return ofAlbum(path);
    return ofOutsideFile(path);
}

qint64 PictureReader::fileSize() const
{
    return m->size;
}

const QByteArray& PictureReader::content() const
{
    return m->bytes;
}

const QByteArray& PictureReader::head() const
{
    return m->head;
}

void PictureReader::holdContent()
{
    m->holdWhole = true;
}

const QString& PictureReader::problem() const
{
    return m->problem;
}

PictureOutcome PictureReader::outcome() const
{
    return m->outcome;
}

QString PictureReader::verdict()
{
    State& s = *m;
    if (!s.judged) {
        s.judged = true;
        const auto judge = [&s](PictureOutcome what, const QString& why) {
            s.verdictOutcome = what;
            s.verdict = why;
        };
        bool byRows = false;
        if (!s.notOpened.isEmpty()) {
            judge(PictureOutcome::NotRead, s.notOpened);
        } else if (!s.haveBytes) {
            // Read whole, once, every read checked, what is judged below being what is decoded; or, a type decoded by
            // rows, judged and decoded where its file stands, a piece at a time.
            int error = 0;
            s.data = pictures::pictureDataOf(s.fd, s.size, s.fault, s.name, s.holdWhole, error);
            if (error == ENOMEM) {
                judge(PictureOutcome::TooLarge, kTooLargePictureText);
            } else if (error != 0) {
                judge(PictureOutcome::NotRead, ReadFailureReason(error));
            } else if (s.data.isHeld()) {
                s.bytes = s.data.bytes();
                s.haveBytes = true;
            } else {
                byRows = true;
            }
            if (error == 0)
                s.head = s.data.read(0, 12);
        }
        if (byRows) {
            bool known = true;
            const QString problem =
                pictures::otherStructureProblem(s.data, s.name, known, s.bounded, s.wholeByStructure);
            if (s.data.readError() != 0)
                judge(PictureOutcome::NotRead, ReadFailureReason(s.data.readError()));
            else if (!problem.isEmpty())
                judge(!known                                ? PictureOutcome::Unreadable
                          : problem == kTooLargePictureText ? PictureOutcome::TooLarge
                                                            : PictureOutcome::Damaged,
                      problem);
        } else if (s.haveBytes) {
            s.jpeg = KeepsContent(s.bytes.left(12), s.name);
            if (s.jpeg) {
                // Walked through its end marker, its frame held to what its scans can code.
                JpegStructure walk;
                walk.feed(s.bytes.constData(), s.bytes.size());
                if (!walk.whole())
                    judge(PictureOutcome::Damaged, kDamagedPictureText);
            } else {
                bool known = true;
                const QString problem =
                    pictures::otherStructureProblem(s.data, s.name, known, s.bounded, s.wholeByStructure);
                if (!problem.isEmpty())
                    judge(!known                                ? PictureOutcome::Unreadable
                              : problem == kTooLargePictureText ? PictureOutcome::TooLarge
                                                                : PictureOutcome::Damaged,
                          problem);
            }
        }
    }
    s.refuse(s.verdictOutcome, s.verdict);
    return s.verdict;
}

bool PictureReader::State::readHead(QByteArray& head)
{
    if (!notOpened.isEmpty()) {
        refuse(PictureOutcome::NotRead, notOpened);
        return false;
    }
    if (haveBytes) {
        head = bytes;
        return true;
    }
    int error = 0;
    if (pictures::readAt(fd, 0, kHeaderHead, fault, head, error))
        return true;
    refuse(PictureOutcome::NotRead, ReadFailureReason(error));
    return false;
}

PictureHeader PictureReader::header()
{
    State& s = *m;
    PictureHeader header;
    QByteArray head;
    if (!s.readHead(head))
        return header;
    if (KeepsContent(head.left(12), s.name)) {
        if (!IsJpegContent(head))
            return header;
        // The header read on from its start, through the segments before its frame however long they are.
        qint64 at = 0;
        const auto read = [&s, &at](char* data, size_t size) -> ssize_t {
            if (s.haveBytes) {
                const qint64 n = std::clamp<qint64>(s.bytes.size() - at, 0, qint64(size));
                std::memcpy(data, s.bytes.constData() + at, size_t(n));
                at += n;
                return ssize_t(n);
            }
            const ssize_t n = pictures::readPart(s.fd, data, size, at, s.fault);
            if (n > 0)
                at += n;
            return n;
        };
        const pictures::JpegHeader jpeg = pictures::jpegHeader(read);
        if (jpeg.components == 0)
            return header;
        header.ok = true;
        header.format = "jpeg";
        header.stored = jpeg.stored;
        header.shown = jpeg.shown;
        header.pixelFormat = jpeg.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        return header;
    }
    header = pictures::otherHeader(pictures::PictureData(head));
    if (!header.ok && !s.haveBytes && head.size() == kHeaderHead && verdict().isEmpty())
        header = pictures::otherHeader(s.data); // a header that lies beyond the head (a TIFF's directory)
    return header;
}

QSize PictureReader::shownSize()
{
    const PictureHeader h = header();
    return h.ok ? h.shown : QSize();
}

QByteArray PictureReader::format()
{
    QByteArray head;
    if (!m->readHead(head))
        return QByteArray();
    return IsJpegContent(head) ? QByteArray("jpeg") : pictures::otherFormat(head);
}

QImage PictureReader::read(const PictureSizeFor& sizeFor)
{
    State& s = *m;
    if (!verdict().isEmpty())
        return QImage();
    Decoded decoded = s.jpeg ? pictures::decodeJpegPicture(s.bytes, sizeFor)
                             : pictures::decodeOtherPicture(s.data, sizeFor, s.bounded, s.wholeByStructure);
    s.refuse(decoded.outcome, decoded.problem);
    s.refuseFailedRead();
    return s.outcome == PictureOutcome::NotRead ? QImage() : decoded.image;
}

template<typename Sink>
bool PictureReader::codedBy(Sink& sink)
{
    State& s = *m;
    const Decoded decoded = s.jpeg ? pictures::jpegPictureToSink(s.bytes, sink)
                                   : pictures::otherPictureToSink(s.data, s.bounded, s.wholeByStructure, sink);
    s.refuse(decoded.outcome, decoded.problem);
    s.refuseFailedRead();
    return s.outcome == PictureOutcome::Sound && !decoded.sinkStopped;
}

QByteArray PictureReader::asJpeg(int quality, const QByteArray& app1)
{
    if (!verdict().isEmpty())
        return QByteArray();
    pictures::JpegRowSink sink(quality, app1);
    return codedBy(sink) ? sink.jpeg() : QByteArray();
}

bool PictureReader::writeJpeg(int quality, const QByteArray& app1, const JpegWrite& write)
{
    if (!verdict().isEmpty())
        return false;
    pictures::JpegRowSink sink(quality, app1, write);
    return codedBy(sink);
}

QSize SizeToJudge(const QSize& shownSize)
{
    const QSize box(256, 256);
    if (shownSize.isEmpty() || shownSize.boundedTo(box) == shownSize)
        return shownSize;
    return shownSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool ContentMatchesExtension(const QByteArray& format, const QString& extension)
{
    const QString ext = extension.toLower();
    const QString f = QString::fromLatin1(format).toLower();
    if (ext.isEmpty() || f.isEmpty())
        return false;
    if (f == QLatin1String("jpeg") || f == QLatin1String("jpg"))
        return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe");
    if (f == QLatin1String("tiff") || f == QLatin1String("tif"))
        return ext == QLatin1String("tif") || ext == QLatin1String("tiff");
    if (f == QLatin1String("ico") || f == QLatin1String("cur"))
        return ext == QLatin1String("ico") || ext == QLatin1String("cur");
    return f == ext;
}
