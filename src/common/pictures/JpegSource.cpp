// libjpeg's error and source managers of one decode (JpegSource.h).
#include "common/pictures/JpegSource.h"

#include <cerrno>

#include <jerror.h>

namespace pictures {

namespace {

JpegSource& runOf(j_common_ptr info)
{
    return *static_cast<JpegSource*>(info->client_data);
}

JpegSource& runOf(j_decompress_ptr info)
{
    return runOf(reinterpret_cast<j_common_ptr>(info));
}

[[noreturn]] void stopAtError(j_common_ptr info)
{
    JpegSource& run = runOf(info);
    ++run.reports;
    run.errorCode = info->err->msg_code;
    run.warned = false;
    std::longjmp(run.stop, 1);
}

// A warning (level below 0) is corrupt data; the decode stops at the first. Trace messages are not asked for.
void stopAtWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    JpegSource& run = runOf(info);
    ++run.reports;
    run.errorCode = info->err->msg_code;
    run.warned = true;
    std::longjmp(run.stop, 1);
}

// Called by the decoder as it takes in each piece of its scans (for every scan, at every row of blocks).
void boundScans(j_common_ptr info)
{
    if (!info->is_decompressor || reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMostJpegScans)
        return;
    JpegSource& run = runOf(info);
    ++run.reports;
    run.errorCode = JWRN_BOGUS_PROGRESSION;
    run.warned = true;
    std::longjmp(run.stop, 1);
}

// The entropy decoder's public part, as libjpeg lays it out (its jpegint.h, not installed): its decode of an MCU is
// wrapped (boundDecodeFromNothing).
} // namespace
} // namespace pictures

struct jpeg_entropy_decoder {
    void (*start_pass)(j_decompress_ptr cinfo);
    boolean (*decode_mcu)(j_decompress_ptr cinfo, JBLOCKROW* MCU_data);
    boolean insufficient_data;
};

namespace pictures {
namespace {

// The entropy decoder's decode of an MCU, its blocks counted once the scan's data is spent (a marker was met: the
// decoder reads zeros from then on).
boolean decodeMcuCounted(j_decompress_ptr info, JBLOCKROW* data)
{
    JpegSource& run = runOf(info);
    const boolean done = run.decodeMcu(info, data);
    if (!done || info->unread_marker == 0)
        return done;
    run.blocksFromNothing += info->blocks_in_MCU;
    if (run.blocksFromNothing > kMostBlocksFromNothing) {
        ++run.reports;
        run.errorCode = JERR_OUT_OF_MEMORY;
        run.warned = false;
        std::longjmp(run.stop, 1);
    }
    for (int b = 0; b < info->blocks_in_MCU; ++b) {
        const JCOEF* block = data[b][0];
        for (int k = 1; k < DCTSIZE2; ++k) {
            if (block[k] == 0)
                continue;
            if (++run.contentFromNothing > kMostContentFromNothing) {
                ++run.reports;
                run.errorCode = JWRN_ARITH_BAD_CODE;
                run.warned = true;
                std::longjmp(run.stop, 1);
            }
            break;
        }
    }
    return done;
}

void sayNothing(j_common_ptr) {}
void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    JpegSource& run = runOf(info);
    ssize_t n = 0;
    if (run.read) {
        do
            n = (*run.read)(run.block, run.blockSize);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            run.readError = errno;
    }
    // Memory given whole, or the file, has ended before the decoder is done; or the piece is refused.
    if (run.takePiece ? !run.takePiece(run, n) : n <= 0)
        std::longjmp(run.stop, 1);
    run.source.next_input_byte = reinterpret_cast<const JOCTET*>(run.block);
    run.source.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& source = *info->src;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        source.bytes_in_buffer = 0;
        fillInput(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= size_t(count);
    }
}

} // namespace

void setUpJpegSource(JpegSource& run, const QByteArray* bytes)
{
    run.info.err = jpeg_std_error(&run.errors);
    run.info.client_data = &run;
    run.errors.error_exit = stopAtError;
    run.errors.emit_message = stopAtWarning;
    run.errors.output_message = sayNothing;
    run.source.init_source = startSource;
    run.source.fill_input_buffer = fillInput;
    run.source.skip_input_data = skipInput;
    run.source.resync_to_restart = jpeg_resync_to_restart;
    run.source.term_source = endSource;
    if (bytes) {
        run.source.next_input_byte = reinterpret_cast<const JOCTET*>(bytes->constData());
        run.source.bytes_in_buffer = size_t(bytes->size());
    }
}

void createJpegDecompress(JpegSource& run)
{
    jpeg_create_decompress(&run.info); // sets every field but the error manager and the client data
    run.info.src = &run.source;
    run.scans.progress_monitor = boundScans;
    run.info.progress = &run.scans;
}

void boundDecodeFromNothing(JpegSource& run)
{
    jpeg_decompress_struct& info = run.info;
    if (!info.arith_code || info.progressive_mode || !info.entropy || run.decodeMcu)
        return;
    run.decodeMcu = info.entropy->decode_mcu;
    info.entropy->decode_mcu = decodeMcuCounted;
}

bool jpegKindNotTaken(int code)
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

bool jpegWantOfMemory(int code)
{
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE;
}

} // namespace pictures
