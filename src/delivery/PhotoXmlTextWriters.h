#pragma once
// PHOTO.XML of the three oldest families of standards, composed line by line as tab-indented text in code page
// 932 with CR LF: CreatePXml (DTD version 01), CreatePXml2 (02; also the expressway standard of H18年7月) and
// CreatePXml3 (02_200304). Each numbers and copies the photos and drawings into the disk folders through the
// allocator, writes PHOTO.XML whole, and puts PHOTO.XML, the DTD and, when the album asks for it, the style sheet
// into every disk folder. Values are escaped as XML requires; characters code page 932 cannot hold are written as
// character references.
#include "delivery/DeliveryOptions.h"

#include <QString>

class Album;
class DeliveryExportState;
struct DeliverySettings;

// True when PHOTO.XML was written and every photo and drawing copied. A failure shows the file and the reason
// (ShowWriterError); a photo or drawing that cannot be read, converted or copied does not stop the writer: the files
// are named together in that message at the end.
// `diskFolder` is not read.
bool CreatePXml(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                DeliveryExportState& state, const DeliveryWriterOptions& options, const DeliveryStatusCallback& status);
bool CreatePXml2(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options,
                 const DeliveryStatusCallback& status);
bool CreatePXml3(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options,
                 const DeliveryStatusCallback& status);

// A value as the text writers put it between tags: &, <, > and " as entity references, characters code page 932
// cannot hold as numeric character references, characters XML cannot hold left out.
QString EscapeDeliveryText(const QString& value);
