// A JPEG's picture decoded from its bytes as they are read: what its structure cannot show (a page of its scan
// zeroed, bytes of it lost or changed, a frame claiming more than its scan holds) only its decoder meets.
#include "common/pictures/PictureChecks.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <sys/stat.h>

#include <jerror.h>
#include <jpeglib.h>

using pictures::ReadNext;
using pictures::UseBytes;

namespace {

// The state of one decode, reached from libjpeg's callbacks through the decoder's client data.
struct ScanDecode {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_decompress_struct info{};
    std::jmp_buf stop{};
    const ReadNext* read = nullptr;
    const UseBytes* use = nullptr;
    JpegStructure* jpeg = nullptr;
    char* block = nullptr;
    size_t blockSize = 0;
    qint64 fileSize = 0;
    pictures::DecodeMemory* memory = nullptr;
    int error = 0;            // the read's or the use's
    bool damaged = false;     // the decoder reported something, the walk broke, the file ended first
    bool unsupported = false; // a kind of JPEG the decoder does not take
    bool tooLarge = false;    // more memory than this machine can give
};

ScanDecode& decodeOf(j_common_ptr info)
{
    return *static_cast<ScanDecode*>(info->client_data);
}

// The errors that say the decoder does not take this kind of JPEG, not that the file is damaged.
bool unsupportedKind(int code)
{
    switch (code) {
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL: return true;
    default: return false;
    }
}

[[noreturn]] void errorExit(j_common_ptr info)
{
    ScanDecode& decode = decodeOf(info);
    const int code = info->err->msg_code;
    if (unsupportedKind(code))
        decode.unsupported = true;
    else if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE)
        decode.tooLarge = true; // a limit of this machine, not of the file
    else
        decode.damaged = true;
    std::longjmp(decode.stop, 1);
}

// A warning (level below 0) is corrupt data: the decode stops at the first. Trace messages are not asked for.
void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    ScanDecode& decode = decodeOf(info);
    decode.damaged = true;
    std::longjmp(decode.stop, 1);
}

void outputMessage(j_common_ptr) {}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// The next piece of the file, walked and handed on as it passes. The decode stops at a read's or use's error, at a
// walk that breaks, and at the file's end (the decoder wants more than the file holds).
boolean fillInput(j_decompress_ptr info)
{
    ScanDecode& decode = decodeOf(reinterpret_cast<j_common_ptr>(info));
    ssize_t n = 0;
    do
        n = (*decode.read)(decode.block, decode.blockSize);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        decode.error = errno;
    else if (n == 0)
        decode.damaged = true;
    if (n > 0 && !decode.jpeg->decided())
        decode.jpeg->feed(decode.block, n);
    if (decode.jpeg->broken())
        decode.damaged = true;
    else if (n > 0 && *decode.use)
        decode.error = (*decode.use)(decode.block, n);
    if (decode.error != 0 || decode.damaged)
        std::longjmp(decode.stop, 1);
    decode.source.next_input_byte = reinterpret_cast<const JOCTET*>(decode.block);
    decode.source.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& source = *info->src;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= size_t(count);
    }
}

// The decode itself, between the set-up and the clean-up of `decode` (no object with a destructor lives here: the
// callbacks leave it by a long jump).
void decodeScan(ScanDecode& decode)
{
    jpeg_decompress_struct& info = decode.info;
    if (setjmp(decode.stop) != 0)
        return;
    jpeg_create_decompress(&info);
    info.src = &decode.source;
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
    if (!decode.memory->claim(pictures::jpegDecoderNeed(
            info, qint64(info.output_width) * info.output_components * info.rec_outbuf_height))) {
        decode.tooLarge = true;
        return;
    }
    jpeg_start_decompress(&info);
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
    decode.info.err = jpeg_std_error(&decode.errors);
    decode.info.client_data = &decode;
    decode.errors.error_exit = errorExit;
    decode.errors.emit_message = emitMessage;
    decode.errors.output_message = outputMessage;
    decode.source.init_source = initSource;
    decode.source.fill_input_buffer = fillInput;
    decode.source.skip_input_data = skipInput;
    decode.source.resync_to_restart = jpeg_resync_to_restart;
    decode.source.term_source = termSource;
    decodeScan(decode);
    jpeg_destroy_decompress(&decode.info);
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
