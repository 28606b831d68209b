#pragma once
// The Word output of the album print: the document of all pages of the print's page list, built as a Word document
// (printing/WordDocument.h) through the routines of mdl_ConvWord. Every page is a section; each cell's photo or
// drawing is placed at its centimetre position, a photo's first three drawings beside it when the layout prints
// drawings small, and the chosen attributes (or "参考図" for a drawing) in a text box to its right. Pictures are
// held as the PDF holds them: upright (their Exif orientation applied, the box fitted to the upright picture),
// decoded at kPrintPictureDpi of their box and encoded at the PDF's JPEG quality, so that a page of camera photos
// stays small.
//
// No window here: the album print dialog gathers the sources, asks for the file and shows the completion message;
// progress goes to the ProgressSink it hands in, and questions and failures through the message seam.
#include "printing/AlbumPageRenderer.h"

#include <QMarginsF>
#include <QString>

#include <functional>

class ProgressSink;
class RunningWork;

// What the Word output reads: what a page render reads (the print data with its page list already cut, the layout,
// the folders, the rows, the format box's text; the template is the one of the template folder and name), the
// preview's margins and the printer's paper.
struct AlbumWordSources {
    AlbumPageSources album;
    // The preview's margins, twips.
    QMarginsF margins;
    // The printer's paper (Windows paper code) and orientation.
    qint32 printerPaperCode = 9;
    bool landscape = false;
};

class AlbumWordExport {
public:
    explicit AlbumWordExport(AlbumWordSources sources);

    // The progress window (nothing shown without one).
    ProgressSink* progress = nullptr;
    // Called after every cell so that the progress window's stop button can be pressed; by default
    // QCoreApplication::processEvents.
    std::function<void()> yield;
    // The output this document belongs to: a stop the user agreed to for it (to close, open ...) ends the page loop
    // and saves nothing.
    RunningWork* work = nullptr;
    // Told of every picture the document leaves out, with why, as the PDF leaves it out and names it
    // (AlbumPageRenderer::OutputPictureProblem, said of a reference drawing as a drawing's): its place stays empty
    // and the rest of its cell is placed. A file that is not there is told too (kSourceNotFoundText), for the
    // teller to leave unnamed (AlbumPageRenderer::NoteUnshown).
    std::function<void(const QString& file, const QString& reason)> unshown;

    // Builds the document of all pages and saves it as `path`. A stop in the progress window (confirmed) ends the
    // page loop and saves the pages made so far (the pages not reached stay empty). True when the document was saved
    // (the completion message is then due, naming what `unshown` was told); false after the failure message - an
    // attribute that cannot be placed ends the output: the document saved holds every cell before it and ends with
    // the last one placed, and the message (WordFailedText) names the file, the reason and the pages held; a file
    // that cannot be written leaves none. A file already at `path` is replaced only by the complete document: a stop
    // then saves nothing and says nothing (false), a failure saves nothing and says the file was kept
    // (kWordKeptText).
    bool MakeWordDocument(const QString& path);

    // The text of a photo's text box from its attributes (caption and value pairs in print order): with names, each
    // line is the caption, ":", two blanks and the value, whose further lines (at carriage returns, a leading line
    // feed dropped) go on after twice the caption's length plus 3 blanks; without names, two blanks and the value as
    // it is. Every line ends with a carriage return.
    static QString AttributeText(const QList<QPair<QString, QString>>& attributes, bool names);

    // The last run was stopped in the progress window.
    bool Stopped() const { return m_stopped; }

private:
    AlbumWordSources m_sources;
    bool m_stopped = false;
};

// The failure message of the Word output and its title.
inline const QString kWordFailedText = QStringLiteral("写真帳のWord形式出力に失敗しました。");
inline const QString kWordFailedTitle = QStringLiteral("Word形式出力エラー");
// The failure message when a cell ended the output: kWordFailedText, the file (when known) with the reason, and
// how many pages the saved document holds ("保存した文書には、この前までのnページを収めました。").
QString WordFailedText(const QString& file, const QString& reason, int pagesHeld);
// The same when the pages made could not be saved either: no document exists (kWordNotSavedText), and why the save
// failed (`saveFailure`, naming the file).
inline const QString kWordNotSavedText = QStringLiteral("文書は保存されていません。");
// Why nothing was saved when a file was at the chosen name: it stays as it was.
inline const QString kWordKeptText = QStringLiteral("同じ名前の文書は元のまま残しました。");
QString WordFailedText(const QString& file, const QString& reason, const QString& saveFailure);
