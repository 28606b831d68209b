// Fuzz targets of the picture checks, one a picture type (the file's name gives the type), and of the print-job
// file reader.
#include "FuzzTarget.h"

#include "common/PageDocument.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "printing/PrintJobReader.h"

namespace {

// The checks the outputs and the data check ask of an album's picture, on the file and on its bytes. The file's
// path.
QString checkPicture(const QByteArray& bytes, const QString& name)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("現場.Files/Photo/") + name);
    PictureFileProblem(file, JpegWalk::Whole);
    PictureFileProblem(file, JpegWalk::ByEnds);
    PictureDataProblem(bytes, name);
    KeepsContent(file);
    return file;
}

} // namespace

PICTORUM_FUZZ_TARGET(picture_jpeg)
{
    const QString file = checkPicture(bytes, QStringLiteral("P0000001.JPG"));
    // The outputs' read: the verdict asked before the decode, then the decode at an eighth of the picture's size,
    // so that a picture the check lets through larger than its file can hold is a large allocation here.
    QString problem;
    ReadOutputPicture(
        file, [](const QSize& shown) { return shown / 8; }, &problem);
}
PICTORUM_FUZZ_TARGET(picture_bmp) { checkPicture(bytes, QStringLiteral("P0000001.BMP")); }
PICTORUM_FUZZ_TARGET(picture_png) { checkPicture(bytes, QStringLiteral("P0000001.PNG")); }
PICTORUM_FUZZ_TARGET(picture_gif) { checkPicture(bytes, QStringLiteral("P0000001.GIF")); }
PICTORUM_FUZZ_TARGET(picture_tga) { checkPicture(bytes, QStringLiteral("P0000001.TGA")); }
PICTORUM_FUZZ_TARGET(picture_tiff) { checkPicture(bytes, QStringLiteral("D0000001.TIF")); }

// A print job's file, read whole as the batch print reads it before it prints.
PICTORUM_FUZZ_TARGET(print_job_file)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("Batch/B0000001.BATCH"));
    PageDocument document;
    PrintJobReader::ReadFile(file, document);
}
