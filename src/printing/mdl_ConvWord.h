#pragma once
// The Word document routines of the album print's Word output: the page setup, a picture and a text box placed on
// the document's current section (printing/WordDocument.h, our own WordprocessingML writer), centimetres to points,
// the printer's paper code to the word processor's, and the fit of a picture into its box. Centimetre values go
// through CmToPoint and so reach the document as points.
#include "common/PageFont.h"

#include <QByteArray>
#include <QPageSize>
#include <QSizeF>
#include <QString>

class WordDocument;

namespace mdl_ConvWord {

// The page setup of a document, in the order it is passed: margins in centimetres, the word processor's paper code,
// orientation 0 portrait, 1 landscape.
struct WordPageSetup {
    float TopMargin = 0;
    float BottomMargin = 0;
    float LeftMargin = 0;
    float RightMargin = 0;
    qint32 PaperSize = 7;
    qint32 Orientation = 0;
};

// A picture: its file, never linked, always saved with the document; left, top, height and width in centimetres
// (left and top relative to the page); the picture as the document holds it (JPEG bytes, orientation applied).
struct WordPicture {
    QString FileName;
    bool LinkToFile = false;
    bool SaveWithDocument = true;
    float Left = 0;
    float Top = 0;
    float Height = 0;
    float Width = 0;
    QByteArray Picture;
};

// A text box: horizontal text (1); left relative to the page and top relative to the top margin, height and width,
// in centimetres.
struct WordTextBox {
    qint32 Orientation = 1;
    float Left = 0;
    float Top = 0;
    float Height = 0;
    float Width = 0;
};

// The section setup of the document: the margins, the paper of the code (landscape swaps its sides), header 1.5 cm
// and footer 1.75 cm from the edges, gutter 0. Sections written before keep theirs.
void SetWordPageSetup(WordDocument& document, const WordPageSetup& setup);
// The picture embedded and anchored on the current section, relative to the page. Writes its lines to the
// diagnostic log when it is on.
void SetPhotoFile(WordDocument& document, const WordPicture& picture);
// A text box without border line in `font` (the album's photo font, under its stored name) with `text` (lines end
// at carriage returns), anchored on the current section.
void SetTextBox(WordDocument& document, const WordTextBox& box, const QString& text, const PageFont& font);

// Points to a centimetre, as the placements count them.
inline constexpr double kPointsPerCm = 28.35;
// Centimetres to points: × kPointsPerCm, rounded to two decimals.
float CmToPoint(float centimetres);
// The word processor's paper code of a printer paper code: 8 (A3) 6, 10 (A4 small) 8, 11 (A5) 9, 12 (B4) 10,
// 13 (B5) 11, any other 7 (A4).
qint32 WordPaperSize(qint32 printerPaperCode);
// The paper of a word processor's paper code: 6 A3, 7 and 8 A4, 9 A5, 10 B4 and 11 B5 (the JIS sizes); A4 for any
// other.
QPageSize WordPaperPageSize(qint32 wordPaperCode);
// A picture of `pixelWidth` × `pixelHeight` fitted into a box of `boxWidth` × `boxHeight`, its proportions kept: a
// picture at least as wide as high takes the box's width unless that makes it too high, a taller one the box's
// height unless that makes it too wide. Invalid without a pixel size.
QSizeF FitWordPicture(double boxWidth, double boxHeight, double pixelWidth, double pixelHeight);

} // namespace mdl_ConvWord
