# The one picture reader (src/common/pictures/) is the only code that opens a picture's decoder: Qt's image reader,
# an image or pixmap loaded from a file or from bytes, libjpeg's decompressor, libtiff's and libwebp's readers,
# libpng's, a movie, an image plugin, an image of rich text or of a style sheet. Any of them named in the program's
# sources (src/) or in the fuzz targets (fuzz/) outside that folder fails this test, with the file and line, so that a
# decode before the reader's verdict cannot come back. What the sources call, however they spell it, is looked at
# by OnePictureReaderSymbols.cmake.
# Run as: cmake -DROOT=<source folder> -P OnePictureReader.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source folder) is not given")
endif()
set(decoders
  "QImageReader"
  "QImage::load" "QPixmap::load" "loadFromData" "QImage::fromData" "QPixmap::fromData"
  "[iI]mage[A-Za-z0-9_]*\\.load\\(" "[pP]ixmap[A-Za-z0-9_]*\\.load\\("
  "(QImage|QPixmap)([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*(QString|QStringLiteral|\"|[A-Za-z0-9_.>-]*([pP]ath|[fF]ile|[nN]ame)[ \t]*[,)}])"
  "jpeg_create_decompress" "jpeg_read_header" "jpeg_start_decompress" "jpeg_read_scanlines"
  "jpeg_read_coefficients" "jpeglib\\.h"
  "TIFFOpen" "TIFFClientOpen" "TIFFFdOpen" "TIFFReadScanline" "TIFFReadEncoded" "TIFFReadRGBA" "tiffio\\.h"
  "WebPDecode" "WebPGetInfo" "WebPGetFeatures" "webp/decode\\.h"
  "png_create_read_struct" "<png\\.h>"
  "QMovie" "QImageIOHandler" "QImageIOPlugin" "fromImageReader"
  # An image of rich text or of a style sheet, which Qt opens and decodes by the name it gives.
  "<img[ \t>]" "[iI][mM][aA][gG][eE][ \t]*:[ \t]*url[ \t]*\\(")
string(JOIN "|" any ${decoders})
file(GLOB_RECURSE sources LIST_DIRECTORIES false
  "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/fuzz/*.cpp" "${ROOT}/fuzz/*.h")
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/src/common/pictures/")
    continue()
  endif()
  file(READ "${source}" text)
  if(NOT text MATCHES "${any}")
    continue()
  endif()
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${any}")
      string(STRIP "${line}" shown)
      file(RELATIVE_PATH name "${ROOT}" "${source}")
      string(APPEND found "\n  ${name}:${number}: ${shown}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A picture's decoder is opened outside src/common/pictures/ (ask common/PictureReader.h):${found}")
endif()
list(LENGTH sources count)
message("No picture decoder is opened outside src/common/pictures/ (${count} sources looked at).")
