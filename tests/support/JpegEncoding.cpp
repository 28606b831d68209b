/*
 * Encodes pictures as JPEG with libjpeg into memory, one scan line at a time, with the options of
 * JpegEncoding; the QImage overload only converts the image to packed RGB and forwards to the
 * row-by-row encoder, and the two large arithmetic-coded pictures are built through that same
 * encoder from a formula per pixel. claimFrameSize then edits a finished JPEG's frame header in
 * place, leaving its scan as it was.
 */
#include "JpegEncoding.h"

#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

QByteArray encodeJpeg(const QImage& image, const JpegEncoding& how)
{
    // Format_RGB888 lays each scan line out as width × 3 bytes R, G, B, exactly what the row
    // callback must fill, so one memcpy per row suffices.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return encodeJpeg(
        rgb.size(),
        [&rgb](int y, unsigned char* row) { std::memcpy(row, rgb.constScanLine(y), size_t(rgb.width()) * 3); }, how);
}

QByteArray encodeJpeg(QSize size, const std::function<void(int y, unsigned char* rgb)>& row, const JpegEncoding& how)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // a fault here ends the test program, with libjpeg's message
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates and grows the output buffer itself; `out` and `outSize` are valid only
    // after jpeg_finish_compress, and the buffer is released with std::free below.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = how.cmyk ? 4 : 3;
    info.in_color_space = how.cmyk ? JCS_CMYK : JCS_RGB;
    // The colour space must be set before jpeg_set_defaults, which picks the components from it;
    // quality, restarts, coding and sampling are set after it, as the defaults would otherwise
    // replace them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, how.quality, TRUE);
    info.restart_in_rows = how.restartRows;
    info.arith_code = how.arithmetic ? TRUE : FALSE;
    // The defaults sample the first component 2 × 2 against the others' 1 × 1 (4:2:0); factors of
    // 1 everywhere give 4:4:4.
    if (how.fullChroma)
        for (int i = 0; i < info.num_components; ++i)
            info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    if (how.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // The callback always writes three bytes a pixel; for CMYK each pixel is widened into `inks`,
    // e.g. (10, 20, 30) becomes (10, 20, 30, 255).
    std::vector<JSAMPLE> line(size_t(size.width()) * 3);
    std::vector<JSAMPLE> inks(how.cmyk ? size_t(size.width()) * 4 : 0);
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), line.data());
        JSAMPLE* rows[] = {line.data()};
        if (how.cmyk) {
            for (int x = 0; x < size.width(); ++x) {
                std::memcpy(&inks[size_t(x) * 4], &line[size_t(x) * 3], 3);
                inks[size_t(x) * 4 + 3] = 255;
            }
            rows[0] = inks.data();
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the compressor is destroyed and the buffer freed.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

QByteArray flatArithmeticJpeg()
{
    return encodeJpeg(
        QSize(6000, 4000),
        [](int, unsigned char* rgb) {
            for (int x = 0; x < 6000; ++x) {
                rgb[3 * x] = 90;
                rgb[3 * x + 1] = 140;
                rgb[3 * x + 2] = 200;
            }
        },
        {75, 0, true});
}

QByteArray skyArithmeticJpeg(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    return encodeJpeg(
        size,
        [w, h](int y, unsigned char* rgb) {
            for (int x = 0; x < w; ++x) {
                rgb[3 * x] = static_cast<unsigned char>(60 + x * 100 / w);
                rgb[3 * x + 1] = static_cast<unsigned char>(120 + y * 80 / h);
                rgb[3 * x + 2] = static_cast<unsigned char>(230 - y * 40 / h);
            }
        },
        {50, 0, true});
}

bool claimFrameSize(QByteArray& jpeg, int width, int height)
{
    // Starts past the 2-byte SOI and walks segment by segment (marker, then a big-endian length
    // that counts itself); `at + 9 < size` keeps the bytes written below inside the array. C4, C8
    // and CC are skipped, leaving only SOF markers; height lies at offset 5 (after marker, length
    // and precision), width at 7.
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const auto code = uchar(jpeg[at + 1]);
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            qToBigEndian(quint16(height), jpeg.data() + at + 5);
            qToBigEndian(quint16(width), jpeg.data() + at + 7);
            return true;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return false;
}

} // namespace testsupport
