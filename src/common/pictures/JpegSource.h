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
};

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
