// Fuzz targets of the picture checks and the one picture reader, one a picture type (the file's name gives the type),
// of the reference drawing's reader, and of the print-job file reader.
#include "FuzzTarget.h"

#include "common/PageDocument.h"
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "common/TiffG4.h"
#include "photolist/ReferenceDrawing.h"
#include "printing/PrintJobReader.h"

#include <QFile>

namespace {

// The checks the outputs ask of an album's picture, on the file and on its bytes, then every way
// the one reader takes it in (an album's file, an outside file, its descriptor, its bytes): its header, its verdict
// before the decode, then the decode at an eighth of its size, so that a picture the verdict lets through larger
// than its file can hold is a large allocation here, and the export's JPEG of it. The file's path.
QString checkPicture(const QByteArray& bytes, const QString& name)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("現場.Files/Photo/") + name);
    PictureFileProblem(file, JpegWalk::Whole);
    PictureDataProblem(bytes, name);
    KeepsContent(file);
    const auto eighth = [](const QSize& shown) { return shown / 8; };
    {
        PictureReader reader = PictureReader::ofAlbum(file);
        reader.header();
        reader.read(eighth);
    }
    PictureReader::ofOutsideFile(file).read(eighth);
    PictureReader::ofBytes(bytes, name).read();
    {
        QFile opened(file);
        if (opened.open(QIODevice::ReadOnly))
            PictureReader::ofDescriptor(opened.handle(), name).header();
    }
    QString problem;
    ReadOutputPicture(file, eighth, &problem);
    // The delivery export's JPEG of a drawing, coded from the reader's rows: held, and handed on as it is coded.
    PictureReader::ofBytes(bytes, name).asJpeg(90);
    if (PictureTypeOfHead(bytes.left(12)) != "jpeg") // a JPEG's coded the same way as above
        PictureReader::ofBytes(bytes, name).writeJpeg(90, {}, [](const char*, qint64) { return true; });
    return file;
}

} // namespace

PICTORUM_FUZZ_TARGET(picture_jpeg)
{
    const QString file = checkPicture(bytes, QStringLiteral("P0000001.JPG"));
    // The decode of the scan as the export, the mail and the data check make it.
    PictureFileProblem(file, JpegWalk::Decoded);
}
PICTORUM_FUZZ_TARGET(picture_bmp) { checkPicture(bytes, QStringLiteral("P0000001.BMP")); }
PICTORUM_FUZZ_TARGET(picture_png) { checkPicture(bytes, QStringLiteral("P0000001.PNG")); }
PICTORUM_FUZZ_TARGET(picture_gif) { checkPicture(bytes, QStringLiteral("P0000001.GIF")); }
PICTORUM_FUZZ_TARGET(picture_tga) { checkPicture(bytes, QStringLiteral("P0000001.TGA")); }
PICTORUM_FUZZ_TARGET(picture_tiff)
{
    const QString file = checkPicture(bytes, QStringLiteral("D0000001.TIF"));
    // The delivery export's drawing as the check passes it: a one-bit page not yet Group 4 is written anew as one.
    if (!PictureFileProblem(file).isEmpty())
        return;
    const TiffG4::Info info = TiffG4::ReadInfo(file);
    if (info.ok && info.bitsPerPixel == 1 && !info.isGroup4()) {
        QString reason;
        TiffG4::Rewritten(file, &reason);
    }
}

// A reference drawing (SVG, or packed as an SVGZ), read, looked through and drawn as its intake does, at a small size
// as the intake's size fields may ask.
PICTORUM_FUZZ_TARGET(reference_drawing)
{
    for (const QString name : {QStringLiteral("参考図.svg"), QStringLiteral("参考図.svgz")}) {
        QString why;
        ReadReferenceDrawing(fuzz::writeInput(bytes, name), false, 48, 64, &why);
    }
}

// A print job's file, read whole as the batch print reads it before it prints.
PICTORUM_FUZZ_TARGET(print_job_file)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("Batch/B0000001.BATCH"));
    PageDocument document;
    PrintJobReader::ReadFile(file, document);
}
