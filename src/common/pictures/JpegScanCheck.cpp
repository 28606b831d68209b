// A JPEG's picture decoded from its bytes as they are read: what its structure cannot show (a page of its scan
// zeroed, bytes of it lost or changed, a frame claiming more than its scan holds) only its decoder meets.
#include "common/pictures/JpegSource.h"

#include <sys/stat.h>

using pictures::ReadNext;
using pictures::UseBytes;

namespace {

// The state of one decode: libjpeg's managers and what the scan check keeps beside them.
struct ScanDecode : pictures::JpegSource {
    const UseBytes* use = nullptr;
    JpegStructure* jpeg = nullptr;
    qint64 fileSize = 0;
    pictures::DecodeMemory* memory = nullptr;
    int error = 0;            // the read's or the use's
    bool damaged = false;     // the decoder reported something, the walk broke, the file ended first
    bool tooLarge = false;    // more memory than this machine can give
};

// The next piece of the file, walked and handed on as it passes. The decode stops at a read's or use's error, at a
// walk that breaks, and at the file's end (the decoder wants more than the file holds).
bool takePiece(pictures::JpegSource& run, ssize_t n)
{
    ScanDecode& decode = static_cast<ScanDecode&>(run);
    if (n < 0)
        decode.error = decode.readError;
    else if (n == 0)
        decode.damaged = true;
    if (n > 0 && !decode.jpeg->decided())
        decode.jpeg->feed(decode.block, n);
    if (decode.jpeg->broken())
        decode.damaged = true;
    else if (n > 0 && *decode.use)
        decode.error = (*decode.use)(decode.block, n);
    return decode.error == 0 && !decode.damaged;
}

// What the decoder's last report says: a warning is corrupt data, and so is any error but of a kind the decoder does
// not take (no damage: the walk alone decides it) or a limit of this machine (not of the file).
void judgeReport(ScanDecode& decode)
{
    if (decode.reports == 0)
        return;
    if (decode.warned)
        decode.damaged = true;
    else if (pictures::jpegKindNotTaken(decode.errorCode))
        return;
    else if (pictures::jpegWantOfMemory(decode.errorCode))
        decode.tooLarge = true;
    else
        decode.damaged = true;
}

// The decode itself, between the set-up and the clean-up of `decode` (no object with a destructor lives here: the
// callbacks leave it by a long jump).
void decodeScan(ScanDecode& decode)
{
    jpeg_decompress_struct& info = decode.info;
    if (setjmp(decode.stop) != 0)
        return;
    pictures::createJpegDecompress(decode);
    jpeg_read_header(&info, TRUE);
    // The frame's claim against the file before anything is allocated for it (the walk has passed the bytes the
    // decoder read): a frame claiming more than its file can code is damaged. What it claims within that is decoded
    // whole, if this machine can give it the memory.
    if (decode.fileSize < decode.jpeg->leastCodedBytes()) {
        decode.damaged = true;
        return;
    }
    // Every block of the scan is entropy-decoded whatever the size put out: an eighth is the cheapest.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&info);
    // Within the reader's bound, as every decode of a picture at a size (its file is read on, never held).
    const qint64 need =
        pictures::jpegDecoderNeed(info, qint64(info.output_width) * info.output_components * info.rec_outbuf_height);
    if (!decode.memory->claimBounded(need)) {
        decode.tooLarge = true;
        return;
    }
    pictures::holdDecoderTo(info, need);
    jpeg_start_decompress(&info);
    pictures::boundDecodeFromNothing(decode);
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, info.rec_outbuf_height);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, info.rec_outbuf_height);
    jpeg_finish_decompress(&info);
}

} // namespace

namespace pictures {

int decodeJpeg(JpegStructure& jpeg, ScanVerdict& scan, qint64 fileSize, const ReadNext& read, const UseBytes& use)
{
    QByteArray& block = threadReadBlock();
    DecodeMemory memory;
    ScanDecode decode;
    decode.fileSize = fileSize;
    decode.memory = &memory;
    decode.read = &read;
    decode.use = &use;
    decode.jpeg = &jpeg;
    decode.block = block.data();
    decode.blockSize = size_t(block.size());
    decode.takePiece = takePiece;
    pictures::setUpJpegSource(decode);
    decodeScan(decode);
    jpeg_destroy_decompress(&decode.info);
    judgeReport(decode);
    scan = decode.damaged ? ScanVerdict::Damaged : decode.tooLarge ? ScanVerdict::TooLarge : ScanVerdict::Sound;
    if (decode.error != 0 || scan != ScanVerdict::Sound)
        return decode.error;
    // Past the decoder's end marker: the rest of the file (a camera's trailer) read on as it is.
    return walkJpeg(jpeg, read, use);
}

} // namespace pictures

int DecodeJpegFile(int fd, JpegStructure& jpeg, ScanVerdict& scan,
                   const std::function<int(const char* data, qsizetype size)>& use, const ReadFaultAt& fault)
{
    struct stat st {};
    const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    return pictures::decodeJpeg(
        jpeg, scan, size,
        [fd, &fault](char* data, size_t size) { return ssize_t(ReadOn(fd, data, qint64(size), fault)); }, use);
}
