#pragma once
// A Word document (DOCX, WordprocessingML) of pages with absolutely placed pictures and text boxes, written by the
// program itself: one section per page, each a next-page section of the same paper and margins, and in each section
// one paragraph that anchors the section's shapes. Pictures are DrawingML pictures placed relative to the page; text
// boxes are shapes without border whose left edge is measured from the page and whose top from the top margin.
//
// The document is written as it is built: the insertion point only moves forward from section to section, the body
// takes each section's paragraph when the section is left and every picture goes to a temporary file at once, so a
// long document holds only its list of pictures and one page's shapes in memory, and may end early at the section
// reached. save() packs the package ([Content_Types].xml, _rels/.rels, word/document.xml,
// word/_rels/document.xml.rels, word/media) with libzip, each picture streamed from its temporary file; the target
// is replaced only by a complete package.
//
// Lengths are points (the placement's centimetres went through CmToPoint); 20 twips and 12,700 EMU per point.
#include "common/PageFont.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QBuffer;
class QTemporaryDir;
class QTemporaryFile;
class QXmlStreamWriter;

class WordDocument {
public:
    // The page setup of every section.
    struct SectionSetup {
        QSizeF paper;      // orientation applied
        bool landscape = false;
        QMarginsF margins;
        double header = 0; // the header's distance from the top edge
        double footer = 0; // the footer's distance from the bottom edge
        double gutter = 0;
    };

    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    // The page setup; set before the first section is written.
    void setSectionSetup(const SectionSetup& setup) { m_setup = setup; }
    const SectionSetup& sectionSetup() const { return m_setup; }
    // The number of sections (at least one); set before the first shape.
    void setSectionCount(int count) { m_sectionCount = std::max(1, count); }
    int sectionCount() const { return m_sectionCount; }
    // Moves the insertion point forward to section `index` (from 0); the sections passed stay as they are.
    void goToSection(int index);
    // The section of the insertion point (from 0); -1 before the first shape or move.
    int currentSection() const { return m_section; }
    // The document ends with the section of the insertion point (the first when none was entered): the sections
    // after it are left out.
    void endAtCurrentSection();

    // An embedded picture anchored in the current section at `box` relative to the page: `jpeg` is the picture as
    // the document holds it, `file` the picture file it was made from (it names the shape). One media part for the
    // same picture of the same file.
    void addPicture(const QString& file, const QByteArray& jpeg, const QRectF& box);
    // A text box without border anchored in the current section: `box`'s left relative to the page, its top
    // relative to the top margin. Each line of `text` (lines end at carriage returns; a line feed right after one
    // belongs to it, another one breaks the line) is a paragraph in `font` under its stored name.
    void addTextBox(const QRectF& box, const QString& text, const PageFont& font);

    // Writes the package to `path` (the sections not reached stay empty). False when it cannot be written: no file
    // is left and an existing one stays as it was; errorString() tells why.
    bool save(const QString& path);
    const QString& errorString() const { return m_error; }

    // The pictures added so far: where their bytes wait and the media part name ("media/image1.jpg"), in order of
    // first use.
    struct Media {
        QString file; // the temporary file of the bytes
        QString part;
        QString id; // the relationship id
    };
    const QList<Media>& media() const { return m_media; }

private:
    bool open();
    void writeBody(const QByteArray& bytes);
    // Writes the paragraph of the section of the insertion point to the body.
    void closeSection();
    QByteArray sectionProperties() const;
    // A run with an anchored shape; a text box's in the alternate content of text-box shapes.
    void beginAnchor(const QRectF& box, bool textBox, const QString& name);
    void endAnchor(bool textBox);
    // The media part of a picture, its bytes written to a temporary file at its first use; nullptr when they cannot
    // be written.
    const Media* mediaOf(const QString& file, const QByteArray& jpeg);

    SectionSetup m_setup;
    int m_sectionCount = 1;
    int m_section = -1; // the open section; -1 before the first
    int m_shapeId = 0;
    std::unique_ptr<QTemporaryFile> m_body;
    bool m_bodyFailed = false;
    int m_bodyError = 0; // the error number of the body's first failed write
    // The paragraph of the section of the insertion point, held until the section is left.
    std::unique_ptr<QBuffer> m_paragraph;
    std::unique_ptr<QXmlStreamWriter> m_xml;
    std::unique_ptr<QTemporaryDir> m_mediaFolder;
    QList<Media> m_media;
    QHash<QString, qsizetype> m_mediaIndex;
    QString m_error;
    bool m_mediaFailed = false;
};
