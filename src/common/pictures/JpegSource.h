#pragma once
// libjpeg's managers of one decode, shared by the reader's decoder (JpegDecode.cpp) and the scan check
// (JpegScanCheck.cpp): every report of the decoder counted and left by a long jump, the bytes given from memory at
// once or read on in pieces.
#include "common/pictures/PictureChecks.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

namespace pictures {

// The state of one decode, reached from libjpeg's callbacks through the decoder's client data. No object with a
// destructor is touched by the callbacks: they leave by a long jump to `stop`. A decode that keeps more state
// derives from it.
struct JpegSource {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_decompress_struct info{};
    std::jmp_buf stop{};
    const ReadNext* read = nullptr; // the bytes come from `read` in pieces of `block`, or from memory at once
    char* block = nullptr;
    size_t blockSize = 0;
    // Takes each piece read before the decoder has it: `n` its size, 0 at the data's end, below 0 at a read error
    // (`readError` set); false stops the decode. Without it the decode stops at the data's end or a read error.
    bool (*takePiece)(JpegSource& run, ssize_t n) = nullptr;
    int readError = 0;
    int reports = 0;      // every warning and error of the decoder
    int errorCode = 0;    // the last one's
    bool warned = false;  // the last was a warning of corrupt data, not an error the decoder stopped at
    jpeg_progress_mgr scans{}; // stops a decode past kMostJpegScans scans (createJpegDecompress)
    // The entropy decoder's own decode of an MCU, and the blocks of content it made once the scan's data was spent
    // (boundDecodeFromNothing).
    boolean (*decodeMcu)(j_decompress_ptr info, JBLOCKROW* data) = nullptr;
    qint64 contentFromNothing = 0;
    qint64 blocksFromNothing = 0;
};

// The most blocks with content an arithmetic-coded scan may decode once its data is spent. Its coder leaves out the
// zero bytes it would end with, and the decoder reads zeros after the end of the data: a sound picture decodes its
// last few blocks so, or any number of empty ones (a flat picture of any size is coded in a few bytes). Blocks with
// content made of nothing are a frame claiming more than its scan holds (a few KB claiming 20000 x 20000 pixels
// would keep the decoder making noise for seconds, its report never coming): its decode stops with a report of
// corrupt data. A sound scan would need some 16 KB of zero bytes left out to come near this.
inline constexpr qint64 kMostContentFromNothing = 65536;
// The most blocks of any kind an arithmetic-coded scan may decode once its data is spent: a flat picture of 8000 x
// 6000 pixels decodes some 1.1 million so, one of 20000 x 20000 coded in 211 bytes 9.4 million, seconds of decoding
// made of nothing. Past this the picture is too large for this reader (kTooLargePictureText), never damaged.
inline constexpr qint64 kMostBlocksFromNothing = qint64(1) << 22;

// After jpeg_start_decompress of a sequential arithmetic-coded JPEG: counts the blocks decoded once its scan's data is
// spent, and stops the decode past kMostContentFromNothing blocks with content with a report of corrupt data, past
// kMostBlocksFromNothing blocks as a want of memory (too large, no damage).
void boundDecodeFromNothing(JpegSource& run);

// The most scans a JPEG's decode goes through. Each scan of a progressive JPEG passes over every block of the
// picture, and the decoder takes a scan that codes again what an earlier one coded: a few hundred kilobytes of
// scans repeated would hold one decode for minutes, and the check of an album, a stop or a window waiting for it.
// Encoders write some ten scans; a file of more than this (as libjpeg-turbo's own decoder bounds them) is damaged.
inline constexpr int kMostJpegScans = 500;

// Makes the decoder of `run` (after setUpJpegSource, within the set-up of its long jump), given its source and the
// bound of its scans: past kMostJpegScans the decode stops with a report of corrupt data.
void createJpegDecompress(JpegSource& run);

// Sets the managers of `run` into its decoder (before jpeg_create_decompress): the decoder is given `bytes` whole
// when there are any, else what `run.read` reads.
void setUpJpegSource(JpegSource& run, const QByteArray* bytes = nullptr);

// The errors that say the decoder does not take this kind of JPEG (twelve bits, lossless, arithmetic coding), not
// that the file is damaged.
bool jpegKindNotTaken(int code);
// The errors of a machine that cannot give what the picture needs.
bool jpegWantOfMemory(int code);

} // namespace pictures
