# The one picture reader by what the program's code calls, not by how its sources spell it: no object of the
# program's libraries, nor of the two programs themselves (their main.cpp, given as objects), outside the reader's own
# (the sources of src/common/pictures/, each compiled alone) calls a picture's decoder - Qt's image reader, an image,
# pixmap or icon made or loaded from a file or from bytes, a movie, an image plugin, libjpeg's decompressor,
# libtiff's, libwebp's and libpng's readers - whatever header, alias, macro or variable's name brought the call there.
# The program's own drawings (SVG: ui/ProgramIcon.cpp, attributes/GridPictures.cpp) and a reference drawing once
# looked through (photolist/ReferenceDrawing.cpp) may draw with Qt's SVG renderer, and make an icon of a drawing of
# the program, compiled alone too.
#
# Run as: cmake -DNM=<nm> -DROOT=<source folder> -DLIBRARIES=<library|object|...> -P OnePictureReaderSymbols.cmake
# With -DEXPECT=<pattern|pattern|...> it checks the test itself: each pattern must be among the calls it finds (in a
# library made to call decoders in ways the look at the sources does not see).
cmake_minimum_required(VERSION 3.25)
foreach(given NM ROOT LIBRARIES)
  if(NOT ${given})
    message(FATAL_ERROR "${given} is not given")
  endif()
endforeach()
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(decoders
  "QImageReader::" "QImage::QImage\\(QString const&" "QImage::QImage\\(char const\\*" "QImage::load"
  "QImage::fromData" "QPixmap::QPixmap\\(QString const&" "QPixmap::QPixmap\\(char const\\*" "QPixmap::load"
  "QPixmap::fromImageReader" "QIcon::QIcon\\(QString const&" "QIcon::addFile" "QMovie::" "QSvgRenderer::"
  "QImageIOHandler::" "QImageIOPlugin::" "QPixmapCache::find" "jpeg_CreateDecompress" "jpeg_read_header"
  "jpeg_start_decompress" "jpeg_read_scanlines" "jpeg_read_coefficients" "TIFFOpen" "TIFFClientOpen" "TIFFFdOpen"
  "TIFFReadScanline" "TIFFReadEncoded" "TIFFReadRGBA" "WebPDecode" "WebPGetInfo" "WebPGetFeatures"
  "png_create_read_struct")
string(JOIN "|" any ${decoders})
# The objects of the reader: its sources' names.
file(GLOB reader_sources LIST_DIRECTORIES false "${ROOT}/src/common/pictures/*.cpp")
set(reader_objects "")
foreach(source IN LISTS reader_sources)
  get_filename_component(name "${source}" NAME)
  list(APPEND reader_objects "${name}.o")
endforeach()
set(drawing_objects "ProgramIcon.cpp.o" "GridPictures.cpp.o" "ReferenceDrawing.cpp.o")
set(drawing_calls "^(QSvgRenderer::|QIcon::QIcon\\(QString const&)")

set(found "")
foreach(library IN LISTS libraries)
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "${library} is not built")
  endif()
  execute_process(COMMAND "${NM}" -A -C -u "${library}" OUTPUT_VARIABLE listing RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not list ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  get_filename_component(library_name "${library}" NAME)
  foreach(line IN LISTS lines)
    # "<library>:<object>:                 U <symbol>", or of an object alone "<object>:                 U <symbol>"
    if(line MATCHES "^.*\\.a:([^:]+\\.o):[ \t]+U[ \t]+(.+)$")
      set(object "${CMAKE_MATCH_1}")
      set(symbol "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^(.*\\.o):[ \t]+U[ \t]+(.+)$")
      get_filename_component(object "${CMAKE_MATCH_1}" NAME)
      set(symbol "${CMAKE_MATCH_2}")
    else()
      continue()
    endif()
    if(NOT symbol MATCHES "^(${any})")
      continue()
    endif()
    if(object IN_LIST reader_objects)
      continue()
    endif()
    if(object IN_LIST drawing_objects AND symbol MATCHES "${drawing_calls}")
      continue()
    endif()
    string(APPEND found "\n  ${library_name}(${object}): ${symbol}")
  endforeach()
endforeach()

if(EXPECT)
  string(REPLACE "|" ";" expected "${EXPECT}")
  set(missed "")
  foreach(pattern IN LISTS expected)
    if(NOT found MATCHES "${pattern}")
      string(APPEND missed "\n  ${pattern}")
    endif()
  endforeach()
  if(missed)
    message(FATAL_ERROR "Calls of a decoder not found:${missed}\nFound:${found}")
  endif()
  message("Every call of a decoder was found:${found}")
  return()
endif()
if(found)
  message(FATAL_ERROR
    "A picture's decoder is called outside src/common/pictures/ (ask common/PictureReader.h):${found}")
endif()
list(LENGTH libraries count)
message("No picture decoder is called outside src/common/pictures/ (${count} libraries looked at).")
