#pragma once
// Small shared functions of the start-up module that the model, the database and the album lifecycle call:
// line ends, the album database path, attribute columns, drawing rows, the customer edition's transmission
// state and the automatic scrolling of a list while something is dragged over its edge.
#include "album/Photo.h"
#include "album/PropertyList.h"
#include "common/XmlDocument.h"

#include <QString>

class QAbstractItemModel;
class QAbstractScrollArea;

namespace OrvaneMain {

// The number of carriage returns (character 13) in the text.
int CountCR(const QString& text);
// Every line feed that does not follow a carriage return becomes CR LF.
QString ToCrLf(const QString& text);
// The album's database file: in the files folder (the album path without its extension followed by ".Files",
// or "I.Files" for an album of the second kind), named like the album file with ".accdb"; when no such file
// exists, the same file with the extension ".mdb". The file is looked for whatever its case. "" on error.
QString GetAlbumDbPath(const QString& albumFilePath);
// The document type node of an XML file, loaded without validation and without outside references; null when the
// file has none, and null after the parse-error message when it does not load.
XmlNode LoadDocType(const QString& path);
// Whether the attribute key names a reference-drawing item that has no PHOTOT column.
bool IsDrawingColumnKey(const QString& key);
// The PHOTOT column of an attribute: "PCol" and its position among the attributes that are not drawing items;
// "" when no attribute has that key.
QString GetPropertyColumnKey(const PropertyList& list, const QString& key);
// Copies row `row` (1-based) of the reference-drawing grid into the attribute list: for every column the key is
// `keyPrefix` followed by the last three characters of that column's text in row 6. False on the first column
// whose attribute is missing. Rows and columns of `grid` are 1-based here (model row r is grid row r + 1).
bool ReadDraftProperties(const QAbstractItemModel& grid, PropertyList& list, const QString& keyPrefix, int row);
// The customer edition's transmission attributes of a received photo ("伝送状態", "伝送処理").
void SetTransmitState(Photo& photo);

// One step of the automatic scrolling: -1 one line up, +1 one line down, 0 none, with the pause in milliseconds
// that follows it (shorter nearer the edge). `y` and `height` are in the same unit.
struct AutoScrollStep {
    int lines = 0;
    int pauseMs = 0;
};
AutoScrollStep AutoScrollDecision(int y, int height);
// Scrolls `control` one line when `y` (pixels within it) is near its top or bottom edge, then pauses; returns the
// lines scrolled (-1, 0, 1).
int AutoScrollList(int y, QAbstractScrollArea* control);

} // namespace OrvaneMain
