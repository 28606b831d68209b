// Fuzz targets of the picture checks, one a picture type (the file's name gives the type), and of the print-job
// file reader.
#include "FuzzTarget.h"

#include "common/PageDocument.h"
#include "common/PictureFileCheck.h"
#include "printing/PrintJobReader.h"

namespace {

// The checks the outputs and the data check ask of an album's picture, on the file and on its bytes.
void checkPicture(const QByteArray& bytes, const QString& name)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("現場.Files/Photo/") + name);
    PictureFileProblem(file, JpegWalk::Whole);
    PictureFileProblem(file, JpegWalk::ByEnds);
    PictureDataProblem(bytes, name);
    KeepsContent(file);
}

} // namespace

PICTORUM_FUZZ_TARGET(picture_jpeg) { checkPicture(bytes, QStringLiteral("P0000001.JPG")); }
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
