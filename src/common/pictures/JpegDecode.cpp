// A JPEG's picture decoded by libjpeg itself, for the reader (PictureReader): every report of the decoder counted
// by the error manager (JpegSource.h), the picture reduced by the decoder where it is wanted smaller, turned upright by
// its Exif orientation, and its memory claimed before anything large is allocated.
#include "common/pictures/JpegSource.h"

#include <QTransform>
#include <QtEndian>

#include <csetjmp>
#include <cstring>
#include <limits>

#include <jerror.h>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace jpegdecode {

// The Exif orientation in an APP1 segment's data ("Exif\0\0" and a TIFF header): the first directory's tag 0x0112.
// 1 when there is none or it is outside 1 to 8.
int exifOrientationIn(const unsigned char* data, unsigned size)
{
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const unsigned char* tiff = data + 6;
    const unsigned length = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [&](unsigned at) {
        return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at);
    };
    const auto u32 = [&](unsigned at) {
        return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at);
    };
    const quint32 directory = u32(4);
    if (directory > length - 2)
        return 1;
    const unsigned entries = u16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const quint32 at = directory + 2 + 12 * i;
        if (at + 12 > length)
            return 1;
        if (u16(at) == 0x0112) {
            const int value = u16(at + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

int orientationOf(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (const int o = exifOrientationIn(m->data, m->data_length); o != 1)
                return o;
    return 1;
}

// The errors that say the decoder does not take this kind of JPEG, not that the file is damaged; for the reader,
// a picture wider or higher than the decoder takes as well.
bool unsupportedKind(int code)
{
    return jpegKindNotTaken(code) || code == JERR_IMAGE_TOO_BIG;
}

} // namespace jpegdecode

qint64 jpegDecoderNeed(const jpeg_decompress_struct& info, qint64 outputBytes)
{
    qint64 need = outputBytes + 4 * 1024 * 1024;
    qint64 coefficients = 0;
    if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        for (int i = 0; i < info.num_components; ++i) {
            const jpeg_component_info& c = info.comp_info[i];
            const qint64 blocksWide = (qint64(info.image_width) * c.h_samp_factor + 8 * info.max_h_samp_factor - 1)
                / (8 * info.max_h_samp_factor);
            const qint64 blocksHigh = (qint64(info.image_height) * c.v_samp_factor + 8 * info.max_v_samp_factor - 1)
                / (8 * info.max_v_samp_factor);
            coefficients += (blocksWide + c.h_samp_factor) * (blocksHigh + c.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
    // An arithmetic-coded picture holds no least number of bytes for what it claims (a flat one of any size is coded
    // in a few): its scans, held whole, are taken within kArithmeticScansMemory, however much this machine has.
    // Each scan passes over every block held, a hundred million blocks for a claim of 20000 x 20000 pixels, and
    // minutes of decoding before a file that claims so much from a few kilobytes is found out.
    if (info.arith_code && coefficients > kArithmeticScansMemory)
        return std::numeric_limits<qint64>::max();
    return need + coefficients;
}

void holdDecoderTo(jpeg_decompress_struct& info, qint64 need)
{
    // libjpeg's memory manager counts what it allocates, and takes its arrays of the whole picture only within this
    // (beyond it, having no file to put them in, it stops with a want of memory): what the decoder holds stays
    // within what was claimed for it, whatever the count above made of the picture.
    info.mem->max_memory_to_use = long(std::min<qint64>(need, std::numeric_limits<long>::max()));
}

namespace jpegdecode {

// The rows of a decode begun (jpeg_start_decompress), from its top, as the band decode takes them: a picture wanted
// smaller than the decoder's least reduction makes it is reduced as its rows come, never held whole at that size. An
// error or warning of the decoder fails the row (its stop is set here for the row, the one set before put back), so
// that it never leaves through the band decode's frames.
class JpegRows : public RowSource {
public:
    JpegSource* run = nullptr;
    JSAMPARRAY cmykRow = nullptr; // a row as the decoder puts out a CMYK picture, where it is one

    bool nextRow(uchar* line) override
    {
        std::jmp_buf outer;
        std::memcpy(&outer, &run->stop, sizeof outer);
        if (setjmp(run->stop) != 0) {
            std::memcpy(&run->stop, &outer, sizeof outer);
            return false;
        }
        readRow(run->info, cmykRow, line);
        std::memcpy(&run->stop, &outer, sizeof outer);
        return true;
    }

    // The next row of `info` into `line` (at the depth of the picture made), through `cmykRow` where it is CMYK.
    static void readRow(jpeg_decompress_struct& info, JSAMPARRAY cmykRow, uchar* line)
    {
        if (!cmykRow) {
            JSAMPROW row = line;
            jpeg_read_scanlines(&info, &row, 1);
            return;
        }
        jpeg_read_scanlines(&info, cmykRow, 1);
        // Stored inverted, as Adobe's programs write it.
        const uchar* in = cmykRow[0];
        auto* out = reinterpret_cast<QRgb*>(line);
        for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4) {
            const int k = in[3];
            out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
};

// What a decode makes, kept by its caller.
struct JpegMade {
    JpegRows rows; // the rows of a picture reduced as they come
    DecodeMemory memory; // claimed for the picture, held until the caller is done with it
    qint64 fileBytes = 0; // what is held of its file meanwhile (its bytes read whole)
    QImage image;
    JpegHeader header;
    QSize storedWanted; // the size wanted, in the stored orientation
    int orientation = 1;
    bool tooLarge = false;
};

// The decode between the set-up and the clean-up of `run` (libjpeg leaves it by a long jump: nothing here has a
// destructor that must run, what it makes lives in the caller). The header alone without `sizeFor`.
bool runDecode(JpegSource& run, const PictureSizeFor* sizeFor, JpegMade& made)
{
    QImage& image = made.image;
    JpegHeader& header = made.header;
    int& orientation = made.orientation;
    bool& tooLarge = made.tooLarge;
    jpeg_decompress_struct& info = run.info;
    if (setjmp(run.stop) != 0)
        return false;
    createJpegDecompress(run);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    orientation = orientationOf(info);
    const QSize stored(int(info.image_width), int(info.image_height));
    header.stored = stored;
    header.shown = turnedByOrientation(orientation) ? stored.transposed() : stored;
    header.components = info.num_components;
    if (!sizeFor)
        return true; // the header alone
    QSize wanted = *sizeFor ? (*sizeFor)(header.shown) : QSize();
    // Wanted whole at its own size (the editor, the clipboard, the joining): its caller holds the picture whole
    // whatever it is, and the decode is weighed against what this machine can give. Wanted at a size (a thumbnail, a
    // window, an output): within the reader's bound, as every other type.
    const bool whole = wanted.isEmpty();
    if (wanted.isEmpty())
        wanted = header.shown;
    if (turnedByOrientation(orientation))
        wanted.transpose();
    made.storedWanted = wanted;
    // The decoder reduces by an eighth, a quarter or a half while it decodes: the least that is no smaller than
    // wanted.
    info.scale_num = 8;
    info.scale_denom = 8;
    for (const unsigned eighths : {1u, 2u, 4u}) {
        if (qint64(stored.width()) * eighths >= qint64(wanted.width()) * 8
            && qint64(stored.height()) * eighths >= qint64(wanted.height()) * 8) {
            info.scale_num = eighths;
            break;
        }
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = grey ? JCS_GRAYSCALE
        : cmyk                  ? JCS_CMYK
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
               : JCS_EXT_BGRX;
#else
               : JCS_EXT_XRGB;
#endif
    jpeg_calc_output_dimensions(&info);
    const qint64 pixels = qint64(info.output_width) * info.output_height;
    const QSize output(int(info.output_width), int(info.output_height));
    const QImage::Format format = grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    JpegRows& rows = made.rows;
    rows.run = &run;
    rows.size = output;
    rows.format = format;
    if (info.density_unit == 1 || info.density_unit == 2) {
        const double perMetre = info.density_unit == 1 ? 100.0 / 2.54 : 100.0;
        rows.dotsPerMeterX = qRound(info.X_density * perMetre);
        rows.dotsPerMeterY = qRound(info.Y_density * perMetre);
    }
    // Wanted at a size smaller than the decoder puts it out (a printed cell of a large photo): reduced as its rows
    // come, a band at a time, never held whole at the decoder's size.
    const bool inBands = !whole && output != wanted;
    // The picture put out (or its band and the picture it is reduced to), its reduction to the size wanted (nothing
    // when it is put out at that size), and the one it is turned into when its orientation turns it a quarter (at the
    // depth it has then).
    const qint64 madeBytes = inBands ? bandDecodeNeed(rows, wanted) : pixels * (grey ? 1 : 4) + reductionNeed(output, format, wanted);
    const qint64 turnedBytes = turnedByOrientation(orientation)
        ? qint64(wanted.width()) * wanted.height() * (grey ? 1 : 4)
        : 0;
    const qint64 need = jpegDecoderNeed(info, madeBytes + turnedBytes);
    if (whole ? !made.memory.claim(need) : !made.memory.claimBounded(need + made.fileBytes)) {
        tooLarge = true;
        return false;
    }
    holdDecoderTo(info, need);
    if (!inBands) {
        image = rows.band(output.height());
        if (image.isNull()) {
            tooLarge = true;
            return false;
        }
    }
    jpeg_start_decompress(&info);
    boundDecodeFromNothing(run);
    rows.cmykRow = cmyk
        ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
        : nullptr;
    if (inBands) {
        bool failed = false;
        image = decodedInBands(rows, wanted, failed);
        if (failed) // the decoder's report (the stop of the row put back) tells why
            return false;
        if (image.isNull()) {
            tooLarge = true;
            return false;
        }
    } else {
        while (info.output_scanline < info.output_height)
            JpegRows::readRow(info, rows.cmykRow, image.scanLine(int(info.output_scanline)));
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace jpegdecode

bool turnedByOrientation(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QImage turnedUpright(QImage image, int orientation)
{
    if (image.isNull() || orientation <= 1 || orientation > 8)
        return image;
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5 || orientation == 8;
    if (mirror || flip)
        image = std::move(image).mirrored(mirror, flip);
    if (turnedByOrientation(orientation))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

Decoded decodeJpegPicture(const QByteArray& bytes, const PictureSizeFor& sizeFor)
{
    Decoded decoded;
    JpegSource run;
    setUpJpegSource(run, &bytes);
    jpegdecode::JpegMade made;
    made.fileBytes = bytes.size();
    const bool done = jpegdecode::runDecode(run, &sizeFor, made);
    char message[JMSG_LENGTH_MAX] = {};
    if (!done && run.reports > 0)
        (*run.errors.format_message)(reinterpret_cast<j_common_ptr>(&run.info), message);
    jpeg_destroy_decompress(&run.info);
    if (done) {
        QImage& image = made.image;
        if (image.size() != made.storedWanted)
            image = reducedInBands(image, made.storedWanted);
        decoded.image = turnedUpright(std::move(image), made.orientation);
        if (decoded.image.isNull()) {
            decoded.outcome = PictureOutcome::TooLarge;
            decoded.problem = kTooLargePictureText;
        }
        return decoded;
    }
    if (made.tooLarge || jpegWantOfMemory(run.errorCode)) {
        decoded.outcome = PictureOutcome::TooLarge;
        decoded.problem = kTooLargePictureText;
    } else if (run.reports > 0 && jpegdecode::unsupportedKind(run.errorCode)) {
        decoded.outcome = PictureOutcome::Unreadable;
        decoded.problem =
            kUnreadablePictureText + QLatin1Char('(') + QString::fromLocal8Bit(message) + QLatin1Char(')');
    } else {
        // A report of corrupt data, an error of the stream, or the data ended first.
        decoded.outcome = PictureOutcome::Damaged;
        decoded.problem = kDamagedPictureText;
    }
    return decoded;
}

JpegHeader jpegHeader(const ReadNext& read)
{
    QByteArray& block = threadReadBlock();
    JpegSource run;
    run.read = &read;
    run.block = block.data();
    run.blockSize = size_t(block.size());
    setUpJpegSource(run);
    jpegdecode::JpegMade made;
    const bool done = jpegdecode::runDecode(run, nullptr, made);
    jpeg_destroy_decompress(&run.info);
    return done ? made.header : JpegHeader();
}

} // namespace pictures
