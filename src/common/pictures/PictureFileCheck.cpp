// The verdict on a picture file: the opener, then the check of its type (common/pictures/).
#include "common/PictureFileCheck.h"

#include "common/FileFunctions.h"
#include "common/PictureReader.h"
#include "common/SoundJpegs.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"
#include "common/pictures/PictureChecks.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <cerrno>

using pictures::PictureData;
using pictures::walkWholeJpeg;

namespace {

// The types told by their first bytes (a JPEG's by IsJpegContent, a WebP's by its RIFF header).
const std::pair<QByteArray, QByteArray> kSignatures[] = {
    {QByteArray("BM"), "bmp"},          {QByteArray("\x89PNG"), "png"}, {QByteArray("II*\0", 4), "tiff"},
    {QByteArray("MM\0*", 4), "tiff"}, {QByteArray("GIF8"), "gif"}};

} // namespace

QByteArray PictureTypeOfHead(const QByteArray& head)
{
    if (IsJpegContent(head))
        return "jpeg";
    for (const auto& [signature, type] : kSignatures)
        if (head.startsWith(signature))
            return type;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return QByteArray();
}

QList<QByteArray> PictureTypesOfHead()
{
    QList<QByteArray> types = {"jpeg"};
    for (const auto& [signature, type] : kSignatures)
        if (!types.contains(type))
            types << type;
    return types << "webp";
}

bool KeepsContent(const QByteArray& head, const QString& fileName)
{
    const QByteArray type = PictureTypeOfHead(head);
    if (type == "jpeg")
        return true;
    return type.isEmpty() && ContentMatchesExtension("jpeg", GetFileExtension(fileName));
}

QString OtherTypeThanNameText(const QByteArray& format, const QString& name)
{
    return QStringLiteral("ファイルの内容（%1）が拡張子の形式（%2）と異なります。")
        .arg(QString::fromLatin1(format).toUpper(), GetFileExtension(name).toUpper());
}

QString PictureTypeProblem(const QByteArray& head, const QString& name)
{
    const QByteArray type = PictureTypeOfHead(head);
    const QString extension = GetFileExtension(name);
    if (type.isEmpty() || ContentMatchesExtension(type, extension))
        return QString();
    // A name is a picture's when the program lists it as one, or when it is the name of one of the types above.
    bool pictureName = IsImageOrVectorExt(extension);
    for (const char* other : {"jpeg", "png", "bmp", "tiff", "gif", "webp"})
        pictureName = pictureName || ContentMatchesExtension(other, extension);
    return pictureName ? OtherTypeThanNameText(type, name) : QString();
}

bool KeepsContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && KeepsContent(f.read(12), path);
}

namespace {

// Whether the export writes a drawing or photo of this name anew (as JPEG, or a one-bit TIFF as Group 4), by its
// extension: so it must be a picture the reader decodes. Others are copied as they are.
bool convertedByItsName(const QString& path)
{
    const QString extension = GetFileExtension(path);
    return IsImageOrVectorExt(extension) || IsDraftExt(extension);
}

} // namespace

namespace pictures {

// Why a picture of another type than JPEG of `data` (the file `path`) cannot be used. A type whose reader fills
// what is missing silently is judged by its own structure first (a BMP's pixels, a PNG's chunks, a TIFF's every
// strip or tile through libtiff, a GIF's blocks, a TGA's pixels), each against what its header claims: damage,
// kDamagedPictureText. Then every picture is decoded whole by the reader the outputs draw with, the type decided by
// the content as they decide it: a picture it cannot decode is damaged too, or, where the structure was whole (a
// TIFF or TGA the reader does not take), unreadable with the reader's reason, as the export names it; one that needs
// more memory than this machine can give is too large for it. Content no reader knows is left as it is (""), unless
// the export writes a file of its name anew. A read that fails on the way (a file read where it stands) is named as
// a read.
QString otherPictureProblem(const PictureData& data, const QString& path)
{
    bool known = true;
    bool bounded = false;
    bool wholeByStructure = false;
    QString problem = otherStructureProblem(data, path, known, bounded, wholeByStructure);
    if (problem.isEmpty() && known)
        // Decoded to its end, at a small size: what it makes is not kept.
        problem = decodeOtherPicture(data, SizeToJudge, bounded, wholeByStructure).problem;
    if (data.readError() != 0)
        return ReadFailureReason(data.readError());
    if (!known)
        return wholeByStructure || convertedByItsName(path) ? problem : QString();
    return problem;
}

PictureData pictureDataOf(int fd, qint64 size, const ReadFaultAt& fault, const QString& name, bool whole, int& error)
{
    error = 0;
    // (A file whose size tells nothing, a system file that gives without end, is read whole: bounded by the memory
    // it would take, where a file read where it stands is read no further than the size it had.)
    if (!whole && size > 0) {
        QByteArray head;
        if (!readAt(fd, 0, 12, fault, head, error))
            return PictureData();
        if (!KeepsContent(head, name) && readByRows(head))
            return PictureData(fd, size, fault);
    }
    QByteArray bytes;
    error = ReadWholeFile(fd, size, bytes, fault);
    return PictureData(error == 0 ? std::move(bytes) : QByteArray());
}

} // namespace pictures

QString PictureFileProblem(PictureFile& file, JpegWalk walk, SoundJpegs* sound)
{
    if (!file.isOpen())
        return file.reason();
    // A picture sound in itself may still be of another type than its name says. One read by rows is judged where
    // its file stands, any other read whole.
    if (!file.keepsContent()) {
        int error = 0;
        const PictureData data =
            pictures::pictureDataOf(file.descriptor(), file.size(), file.readFault(), file.path(), false, error);
        const QString problem = error == ENOMEM ? kTooLargePictureText
            : error != 0                        ? ReadFailureReason(error)
            : data.isHeld()                     ? PictureBytesProblem(data.bytes(), file.path())
                                                : pictures::otherPictureProblem(data, file.path());
        return problem.isEmpty() ? file.typeProblem() : problem;
    }
    const std::optional<FileStamp> before =
        sound && walk == JpegWalk::Decoded ? FileStamp::of(file.descriptor()) : std::nullopt;
    JpegStructure jpeg;
    ScanVerdict scan = ScanVerdict::Sound;
    const int error = walk == JpegWalk::Decoded ? pictures::decodeJpeg(jpeg, scan, file.size(), pictures::readFromStart(file), {})
                                      : walkWholeJpeg(file, jpeg);
    if (error != 0)
        return ReadFailureReason(error);
    if (scan == ScanVerdict::TooLarge)
        return kTooLargePictureText;
    if (!jpeg.whole() || scan != ScanVerdict::Sound)
        return kDamagedPictureText;
    if (!file.typeProblem().isEmpty())
        return file.typeProblem();
    if (before)
        sound->add(file.descriptor(), *before);
    return QString();
}

QString PictureDataProblem(const QByteArray& bytes, const QString& name)
{
    return pictures::otherPictureProblem(PictureData(bytes), name);
}

QString PictureBytesProblem(const QByteArray& bytes, const QString& name)
{
    if (!KeepsContent(bytes.left(12), name))
        return pictures::otherPictureProblem(PictureData(bytes), name);
    JpegStructure jpeg;
    jpeg.feed(bytes.constData(), bytes.size());
    return jpeg.whole() ? QString() : kDamagedPictureText;
}

QString PictureFileProblem(const QString& path, JpegWalk walk)
{
    PictureFile file(path);
    return PictureFileProblem(file, walk);
}
