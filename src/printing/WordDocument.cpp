/*
 * Builds a DOCX package in two stages. While shapes are added, open() starts a temporary body file
 * with the root element, and each section's shapes go through one XML writer into an in-memory
 * buffer; closeSection() appends that buffer to the body when goToSection() moves past the
 * section. mediaOf() copies each new picture to a numbered file in a temporary folder. save()
 * closes the last section and ends the body, then has libzip pack the generated parts, the body
 * file and the picture files into a new file beside the target, which is synced and put in the
 * target's place. Failures along the way are kept in m_error, so save() can say why it returned
 * false.
 */
#include "printing/WordDocument.h"

#include "common/FileFunctions.h"
#include "common/XmlDocument.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cerrno>
#include <cmath>
#include <utility>

namespace {

// open() declares each of these on the root element under its prefix; kPic and kWps also give the
// graphic data kind of pictures and text boxes.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString kWps = QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
const QString kMc = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
// The type of every picture entry in word/_rels/document.xml.rels.
const QString kImageRelationship =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");

// Points to whole twips, 20 per point: 12.5 points → 250.
qint64 twipsOf(double points)
{
    return qint64(std::nearbyint(points * 20));
}

// Points to whole EMU, 12,700 per point: 72 points → 914,400.
qint64 emuOf(double points)
{
    return qint64(std::nearbyint(points * 12700));
}

QString wordNumber(qint64 n)
{
    return QString::number(n);
}

// A shape's size in EMU (never negative).
QString extentOf(double points)
{
    return wordNumber(std::max<qint64>(0, emuOf(points)));
}

// The geometry of a shape: a rectangle of the box's size.
void writeRectangle(QXmlStreamWriter& x, const QRectF& box)
{
    x.writeStartElement(QStringLiteral("a:xfrm"));
    x.writeEmptyElement(QStringLiteral("a:off"));
    x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    x.writeEmptyElement(QStringLiteral("a:ext"));
    x.writeAttribute(QStringLiteral("cx"), extentOf(box.width()));
    x.writeAttribute(QStringLiteral("cy"), extentOf(box.height()));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("a:prstGeom"));
    x.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    x.writeEmptyElement(QStringLiteral("a:avLst"));
    x.writeEndElement();
}

// Begins every part that is assembled as raw bytes rather than through a QXmlStreamWriter.
QByteArray xmlDeclaration()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
}

// For text spliced into hand-built XML. It applies XmlSafeText, then escapes &, <, > and the
// double quote, so the result also fits inside double-quoted attribute values, and finally encodes
// it as UTF-8.
QByteArray escaped(const QString& text)
{
    return XmlSafeText(text).toHtmlEscaped().toUtf8();
}

} // namespace

WordDocument::WordDocument() = default;

WordDocument::~WordDocument() = default;

// Starts the document lazily, at the first shape or move, since goToSection() calls it. A
// temporary file takes the declaration, the w:document root with its seven namespace declarations
// and the opened w:body. From then on m_xml exists and marks the document as open. If the
// temporary file fails, m_body and m_xml stay empty, so every later call retries and each shape is
// dropped while it fails.
bool WordDocument::open()
{
    if (m_xml)
        return true;
    m_body = std::make_unique<QTemporaryFile>();
    // errno is cleared before each system call whose failure is reported, so the value read
    // afterwards belongs to that call.
    errno = 0;
    if (!m_body->open()) {
        m_error = TemporaryFileFailureOf(*m_body, m_body->fileTemplate(), errno);
        m_body.reset();
        return false;
    }
    const std::pair<const char*, const QString*> namespaces[] = {
        {"w", &kW}, {"r", &kR}, {"wp", &kWp}, {"a", &kA}, {"pic", &kPic}, {"wps", &kWps}, {"mc", &kMc}};
    QByteArray head = xmlDeclaration() + "<w:document";
    for (const auto& [prefix, uri] : namespaces)
        head += QByteArray(" xmlns:") + prefix + "=\"" + escaped(*uri) + '"';
    head += "><w:body>";
    writeBody(head);
    // The writer holds only the current section's shapes. Its element names carry their prefixes
    // as plain text, which the declarations on the root written above bind.
    m_paragraph = std::make_unique<QBuffer>();
    m_paragraph->open(QIODevice::WriteOnly);
    m_xml = std::make_unique<QXmlStreamWriter>(m_paragraph.get());
    return true;
}

// Only the first failure's error number is kept; later writes still run and leave m_bodyError
// unchanged for save() to report.
void WordDocument::writeBody(const QByteArray& bytes)
{
    errno = 0;
    if (m_body->write(bytes) != bytes.size() && !m_bodyFailed) {
        m_bodyFailed = true;
        m_bodyError = FileWriteFailureOf(*m_body, errno).error;
    }
}

// Example with three sections: goToSection(5) is clamped to 2, the insertion point goes from -1 to
// 0, then sections 0 and 1 are closed in turn. An index below the current section changes nothing,
// so sections are only ever entered forward.
void WordDocument::goToSection(int index)
{
    if (!open())
        return;
    index = std::min(index, m_sectionCount - 1);
    if (m_section < 0)
        m_section = 0;
    while (m_section < index) {
        closeSection();
        ++m_section;
    }
}

// Example: at section 1 of 4 the count becomes 2, so save() closes section 1 as the last one and
// writes no empty sections 2 and 3. With no section entered (-1) the count becomes 1.
void WordDocument::endAtCurrentSection()
{
    m_sectionCount = std::max(1, m_section + 1);
}

void WordDocument::closeSection()
{
    // The section's paragraph goes into the body only now that it is known whether another section follows: every
    // section but the last ends with its own paragraph's section properties; the last one's stand at the end of the
    // body.
    QByteArray paragraph = "<w:p>";
    if (m_section < m_sectionCount - 1)
        paragraph += "<w:pPr>" + sectionProperties() + "</w:pPr>";
    paragraph += m_paragraph->data() + "</w:p>";
    writeBody(paragraph);
    // The buffer is emptied and rewound so the next section's shapes start at its beginning, while
    // the writer keeps the same device.
    m_paragraph->buffer().clear();
    m_paragraph->seek(0);
}

// Every section gets the same properties from m_setup. Lengths go from points to twips; for
// example, an A4 width of 595.3 points becomes 11906.
QByteArray WordDocument::sectionProperties() const
{
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.writeStartElement(QStringLiteral("w:sectPr"));
    x.writeEmptyElement(QStringLiteral("w:type"));
    x.writeAttribute(QStringLiteral("w:val"), QStringLiteral("nextPage"));
    x.writeEmptyElement(QStringLiteral("w:pgSz"));
    x.writeAttribute(QStringLiteral("w:w"), wordNumber(twipsOf(m_setup.paper.width())));
    x.writeAttribute(QStringLiteral("w:h"), wordNumber(twipsOf(m_setup.paper.height())));
    if (m_setup.landscape)
        x.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
    x.writeEmptyElement(QStringLiteral("w:pgMar"));
    x.writeAttribute(QStringLiteral("w:top"), wordNumber(twipsOf(m_setup.margins.top())));
    x.writeAttribute(QStringLiteral("w:right"), wordNumber(twipsOf(m_setup.margins.right())));
    x.writeAttribute(QStringLiteral("w:bottom"), wordNumber(twipsOf(m_setup.margins.bottom())));
    x.writeAttribute(QStringLiteral("w:left"), wordNumber(twipsOf(m_setup.margins.left())));
    x.writeAttribute(QStringLiteral("w:header"), wordNumber(twipsOf(m_setup.header)));
    x.writeAttribute(QStringLiteral("w:footer"), wordNumber(twipsOf(m_setup.footer)));
    x.writeAttribute(QStringLiteral("w:gutter"), wordNumber(twipsOf(m_setup.gutter)));
    x.writeEndElement();
    return bytes;
}

// A picture is identified by its file name, byte count and a hash of its bytes. The same bytes
// from the same file reuse the first part, while a different encoding of that file gets its own
// part. The n-th new picture, counting from 1, goes to a file named n in a folder made at the
// first picture. It becomes part media/image<n>.jpeg with id rId<n>; the second picture, for
// example, becomes media/image2.jpeg and rId2.
const WordDocument::Media* WordDocument::mediaOf(const QString& file, const QByteArray& jpeg)
{
    const QString key = file + QLatin1Char('\n') + QString::number(jpeg.size()) + QLatin1Char('\n')
        + QString::number(qHash(jpeg), 16);
    const auto found = m_mediaIndex.constFind(key);
    if (found != m_mediaIndex.constEnd())
        return &m_media.at(*found);
    // A folder that could not be made is dropped, so the next picture tries again.
    if (!m_mediaFolder) {
        errno = 0;
        m_mediaFolder = std::make_unique<QTemporaryDir>();
        if (!m_mediaFolder->isValid()) {
            const int error = errno;
            m_error = platform::temporaryFolderFailureMessage(QDir::tempPath(), error);
            m_mediaFolder.reset();
            return nullptr;
        }
    }
    const qsizetype n = m_media.size() + 1;
    QFile bytes(m_mediaFolder->filePath(QString::number(n)));
    errno = 0;
    // A partly written file is removed and m_media gains no entry, so the next new picture gets
    // the same number.
    if (!bytes.open(QIODevice::WriteOnly) || bytes.write(jpeg) != jpeg.size() || !bytes.flush()) {
        m_error = TemporaryFileFailureOf(bytes, bytes.fileName(), errno);
        bytes.close();
        QFile::remove(bytes.fileName());
        return nullptr;
    }
    m_media.append({bytes.fileName(), QStringLiteral("media/image%1.jpeg").arg(n), QStringLiteral("rId%1").arg(n)});
    m_mediaIndex.insert(key, m_media.size() - 1);
    // The pointer points into m_media, which may move as it grows; callers use it at once.
    return &m_media.last();
}

// Opens the run and anchor elements that endAnchor() closes in reverse. It leaves the writer after
// wp:cNvGraphicFramePr, where the caller writes a:graphic. The shape id grows by one per shape and
// serves both as the docPr id and as relativeHeight, so each later shape stacks above the earlier
// ones.
void WordDocument::beginAnchor(const QRectF& box, bool textBox, const QString& name)
{
    QXmlStreamWriter& x = *m_xml;
    ++m_shapeId;
    x.writeStartElement(QStringLiteral("w:r"));
    if (textBox) {
        // Text-box shapes came with a later version of the format: readers that know them take this choice.
        x.writeStartElement(QStringLiteral("mc:AlternateContent"));
        x.writeStartElement(QStringLiteral("mc:Choice"));
        x.writeAttribute(QStringLiteral("Requires"), QStringLiteral("wps"));
    }
    x.writeStartElement(QStringLiteral("w:drawing"));
    x.writeStartElement(QStringLiteral("wp:anchor"));
    for (const char* d : {"distT", "distB", "distL", "distR"})
        x.writeAttribute(QLatin1String(d), QStringLiteral("0"));
    // With simplePos 0, positionH and positionV place the shape; the wp:simplePos element is
    // written but its values are not used.
    x.writeAttribute(QStringLiteral("simplePos"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("relativeHeight"), wordNumber(m_shapeId));
    x.writeAttribute(QStringLiteral("behindDoc"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("layoutInCell"), QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("allowOverlap"), QStringLiteral("1"));
    x.writeEmptyElement(QStringLiteral("wp:simplePos"));
    x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    x.writeStartElement(QStringLiteral("wp:positionH"));
    x.writeAttribute(QStringLiteral("relativeFrom"), QStringLiteral("page"));
    x.writeTextElement(QStringLiteral("wp:posOffset"), wordNumber(emuOf(box.left())));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("wp:positionV"));
    // A picture's top is measured from the page's top edge, a text box's from the top margin.
    x.writeAttribute(QStringLiteral("relativeFrom"), textBox ? QStringLiteral("margin") : QStringLiteral("page"));
    x.writeTextElement(QStringLiteral("wp:posOffset"), wordNumber(emuOf(box.top())));
    x.writeEndElement();
    x.writeEmptyElement(QStringLiteral("wp:extent"));
    x.writeAttribute(QStringLiteral("cx"), extentOf(box.width()));
    x.writeAttribute(QStringLiteral("cy"), extentOf(box.height()));
    x.writeEmptyElement(QStringLiteral("wp:effectExtent"));
    for (const char* e : {"l", "t", "r", "b"})
        x.writeAttribute(QLatin1String(e), QStringLiteral("0"));
    // wrapNone: the shape floats over the page without pushing text aside.
    x.writeEmptyElement(QStringLiteral("wp:wrapNone"));
    x.writeEmptyElement(QStringLiteral("wp:docPr"));
    x.writeAttribute(QStringLiteral("id"), wordNumber(m_shapeId));
    x.writeAttribute(QStringLiteral("name"), XmlSafeText(name));
    x.writeEmptyElement(QStringLiteral("wp:cNvGraphicFramePr"));
}

// `textBox` must match the value given to beginAnchor(), or the mc: elements are not closed in the
// right order.
void WordDocument::endAnchor(bool textBox)
{
    QXmlStreamWriter& x = *m_xml;
    x.writeEndElement(); // wp:anchor
    x.writeEndElement(); // w:drawing
    if (textBox) {
        x.writeEndElement(); // mc:Choice
        x.writeEndElement(); // mc:AlternateContent
    }
    x.writeEndElement(); // w:r
}

void WordDocument::addPicture(const QString& file, const QByteArray& jpeg, const QRectF& box)
{
    // This opens the document and enters section 0 if no section has been entered yet; otherwise
    // it stays in the current section.
    goToSection(std::max(m_section, 0));
    if (!m_xml)
        return;
    const Media* media = mediaOf(file, jpeg);
    // A picture whose bytes cannot be stored is left out. The flag makes save() return false, and
    // m_error keeps mediaOf()'s reason.
    if (!media) {
        m_mediaFailed = true;
        return;
    }
    const QString name = QFileInfo(file).fileName();
    QXmlStreamWriter& x = *m_xml;
    // m_shapeId + 1 is the id beginAnchor() is about to assign, so the number in the name matches
    // the docPr id.
    beginAnchor(box, false, QStringLiteral("Picture %1").arg(m_shapeId + 1));
    x.writeStartElement(QStringLiteral("a:graphic"));
    x.writeStartElement(QStringLiteral("a:graphicData"));
    x.writeAttribute(QStringLiteral("uri"), kPic);
    x.writeStartElement(QStringLiteral("pic:pic"));
    x.writeStartElement(QStringLiteral("pic:nvPicPr"));
    x.writeEmptyElement(QStringLiteral("pic:cNvPr"));
    x.writeAttribute(QStringLiteral("id"), wordNumber(m_shapeId));
    x.writeAttribute(QStringLiteral("name"), XmlSafeText(name));
    x.writeEmptyElement(QStringLiteral("pic:cNvPicPr"));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("pic:blipFill"));
    x.writeEmptyElement(QStringLiteral("a:blip"));
    // Links to the relationship that save() writes for this media entry in
    // word/_rels/document.xml.rels.
    x.writeAttribute(QStringLiteral("r:embed"), media->id);
    // The picture is stretched to fill the box, whatever its own proportions.
    x.writeStartElement(QStringLiteral("a:stretch"));
    x.writeEmptyElement(QStringLiteral("a:fillRect"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("pic:spPr"));
    writeRectangle(x, box);
    x.writeEndElement(); // pic:spPr
    x.writeEndElement(); // pic:pic
    x.writeEndElement(); // a:graphicData
    x.writeEndElement(); // a:graphic
    endAnchor(false);
}

void WordDocument::addTextBox(const QRectF& box, const QString& text, const PageFont& font)
{
    goToSection(std::max(m_section, 0));
    if (!m_xml)
        return;
    QXmlStreamWriter& x = *m_xml;
    beginAnchor(box, true, QStringLiteral("Text Box %1").arg(m_shapeId + 1));
    x.writeStartElement(QStringLiteral("a:graphic"));
    x.writeStartElement(QStringLiteral("a:graphicData"));
    x.writeAttribute(QStringLiteral("uri"), kWps);
    x.writeStartElement(QStringLiteral("wps:wsp"));
    x.writeEmptyElement(QStringLiteral("wps:cNvSpPr"));
    x.writeAttribute(QStringLiteral("txBox"), QStringLiteral("1"));
    x.writeStartElement(QStringLiteral("wps:spPr"));
    writeRectangle(x, box);
    // A text box's white ground, without its border line.
    x.writeStartElement(QStringLiteral("a:solidFill"));
    x.writeEmptyElement(QStringLiteral("a:srgbClr"));
    x.writeAttribute(QStringLiteral("val"), QStringLiteral("FFFFFF"));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("a:ln"));
    x.writeEmptyElement(QStringLiteral("a:noFill"));
    x.writeEndElement();
    x.writeEndElement(); // wps:spPr

    x.writeStartElement(QStringLiteral("wps:txbx"));
    x.writeStartElement(QStringLiteral("w:txbxContent"));
    // Example: "A\r\nB\r" splits into "A", "\nB" and "". The trailing empty piece is dropped and
    // the leading line feed of "\nB" is removed, leaving the paragraphs A and B. Empty text still
    // gives one empty paragraph.
    QStringList paragraphs = text.split(QLatin1Char('\r'));
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast(); // the carriage return that ends the last line
    for (QString paragraph : paragraphs) {
        if (paragraph.startsWith(QLatin1Char('\n')))
            paragraph.remove(0, 1);
        x.writeStartElement(QStringLiteral("w:p"));
        const QStringList lines = paragraph.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            x.writeStartElement(QStringLiteral("w:r"));
            x.writeStartElement(QStringLiteral("w:rPr"));
            // Every run repeats the full run properties, with the font name set for all four
            // script slots.
            x.writeEmptyElement(QStringLiteral("w:rFonts"));
            for (const char* a : {"w:ascii", "w:eastAsia", "w:hAnsi", "w:cs"})
                x.writeAttribute(QLatin1String(a), XmlSafeText(font.name));
            if (font.bold)
                x.writeEmptyElement(QStringLiteral("w:b"));
            if (font.italic)
                x.writeEmptyElement(QStringLiteral("w:i"));
            // Sizes are in half-points: 10.5 points → 21.
            const QString halfPoints = wordNumber(qint64(std::nearbyint(font.size * 2)));
            x.writeEmptyElement(QStringLiteral("w:sz"));
            x.writeAttribute(QStringLiteral("w:val"), halfPoints);
            x.writeEmptyElement(QStringLiteral("w:szCs"));
            x.writeAttribute(QStringLiteral("w:val"), halfPoints);
            x.writeEndElement(); // w:rPr
            // The break goes before the text of every line but the first, so "x\ny" gives x, a
            // break, then y.
            if (i > 0)
                x.writeEmptyElement(QStringLiteral("w:br"));
            x.writeStartElement(QStringLiteral("w:t"));
            // preserve keeps leading and trailing spaces of the line.
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(XmlSafeText(lines.at(i)));
            x.writeEndElement();
            x.writeEndElement(); // w:r
        }
        x.writeEndElement(); // w:p
    }
    x.writeEndElement(); // w:txbxContent
    x.writeEndElement(); // wps:txbx
    // The text runs horizontally, wraps inside the box and starts at its top; noAutofit keeps the
    // box from growing with its text.
    x.writeStartElement(QStringLiteral("wps:bodyPr"));
    x.writeAttribute(QStringLiteral("rot"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("vert"), QStringLiteral("horz"));
    x.writeAttribute(QStringLiteral("wrap"), QStringLiteral("square"));
    x.writeAttribute(QStringLiteral("anchor"), QStringLiteral("t"));
    x.writeEmptyElement(QStringLiteral("a:noAutofit"));
    x.writeEndElement();
    x.writeEndElement(); // wps:wsp
    x.writeEndElement(); // a:graphicData
    x.writeEndElement(); // a:graphic
    endAnchor(true);
}

bool WordDocument::save(const QString& path)
{
    if (!m_mediaFailed) // else it tells why a picture could not be kept
        m_error.clear();
    // Moving to the last section closes every section before it. When no shape was added, this
    // call also opens the document, so an empty document still has all its sections.
    goToSection(m_sectionCount - 1);
    if (!m_xml)
        return false;
    closeSection();
    writeBody(sectionProperties() + "</w:body></w:document>");
    errno = 0;
    // The flush matters because libzip later reads the body by its file name; bytes still buffered
    // in the QTemporaryFile would be missing from the package.
    const bool bodyWritten = !m_xml->hasError() && !m_bodyFailed && m_body->flush();
    // Only a failing flush is left to record here: a failed write already holds its error number,
    // and an XML writer error has none.
    if (!bodyWritten && !m_bodyFailed && !m_xml->hasError())
        m_bodyError = FileWriteFailureOf(*m_body, errno).error;
    m_xml.reset(); // the document is complete; no more shapes
    m_paragraph.reset();
    if (!bodyWritten) {
        // Without a system error number, for example after an XML writer error, the temporary
        // file's own error text is used.
        m_error = m_bodyError != 0 ? platform::temporaryFileFailureMessage(m_body->fileName(), m_bodyError)
                                   : m_body->errorString();
        return false;
    }
    if (m_mediaFailed)
        return false; // a picture could not be kept: m_error tells why

    // The package's small parts.
    QByteArray types = xmlDeclaration()
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // Every picture is a JPEG.
    if (!m_media.isEmpty())
        types += "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>";
    QByteArray relationships = xmlDeclaration()
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // One relationship per picture, whose id is the r:embed value written by addPicture().
    for (const Media& m : m_media) {
        relationships += "<Relationship Id=\"" + escaped(m.id) + "\" Type=\"" + escaped(kImageRelationship)
            + "\" Target=\"" + escaped(m.part) + "\"/>";
    }
    // Without an override, document.xml would take the generic xml default, so the main part's
    // content type is given here.
    types += "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "</Types>";
    relationships += "</Relationships>";
    const QByteArray packageRelationships = xmlDeclaration()
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>";

    // libzip writes the archive into a new file of its own beside the target, put in the target's place once
    // complete (a target that is a symbolic link is refused).
    const QString place = NativePath(path);
    // What a killed output of this document left beside it goes first (never a live writer's).
    int failure = 0;
    const QString made = platform::newOutputFileBeside(place, &failure);
    if (made.isEmpty()) {
        m_error = platform::writeFailureMessage(place, failure);
        return false;
    }
    // libzip's failure said in the program's words, naming the document: by the system's error number where the
    // system refused (a full medium), else with libzip's account.
    const auto zipFailure = [this, &place](zip_error_t* e) {
        // For a system-type error, its number goes into the message and libzip's text is left out;
        // any other error passes 0 together with libzip's own wording.
        const int system = zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
        m_error = platform::writeFailureMessage(
            place, system, system != 0 ? QString() : QString::fromLocal8Bit(zip_error_strerror(e)));
    };
    int error = 0;
    const QByteArray target = QFile::encodeName(made);
    // ZIP_CREATE with ZIP_TRUNCATE makes libzip start an empty archive whether or not the file
    // already exists.
    zip_t* archive = zip_open(target.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t e;
        // zip_open() gives only an error code, so it is wrapped in a zip_error_t to share the
        // message path.
        zip_error_init_with_code(&e, error);
        zipFailure(&e);
        zip_error_fini(&e);
        platform::discardFileBeside(made);
        return false;
    }
    // zip_discard() drops the archive without writing it, and the file beside is removed, so the
    // target is left untouched.
    const auto fail = [archive, &made, &zipFailure] {
        zipFailure(zip_get_error(archive));
        zip_discard(archive);
        platform::discardFileBeside(made);
        return false;
    };
    // Adds a part from bytes that outlive the archive's close, or from a file; stored without compression when
    // `store` (pictures are compressed already).
    const auto add = [archive](const char* name, zip_source_t* source, bool store) {
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return !store || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    };
    // With freep 0, libzip neither copies nor frees the bytes and reads them only at zip_close(),
    // so the QByteArrays passed in must live until then; as locals of save() they do.
    const auto bytes = [archive](const QByteArray& data) {
        return zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    };
    const QByteArray bodyFile = QFile::encodeName(m_body->fileName());
    // zip_source_file() with start 0 and length -1 reads the whole file, but only at zip_close().
    // The body file and the media folder therefore have to exist until then, and as members they
    // do.
    if (!add("[Content_Types].xml", bytes(types), false) || !add("_rels/.rels", bytes(packageRelationships), false)
        || !add("word/document.xml", zip_source_file(archive, bodyFile.constData(), 0, -1), false)
        || !add("word/_rels/document.xml.rels", bytes(relationships), false))
        return fail();
    for (const Media& m : m_media) {
        const QByteArray file = QFile::encodeName(m.file);
        // Relationship targets are relative to word/, so the entry is stored as
        // word/media/image<n>.jpeg.
        const QByteArray part = (QStringLiteral("word/") + m.part).toUtf8();
        if (!add(part.constData(), zip_source_file(archive, file.constData(), 0, -1), true))
            return fail();
    }
    // zip_close() is where libzip actually writes the archive; a failure there is discarded like
    // any other.
    if (zip_close(archive) != 0)
        return fail();
    // The file is synced before it takes the target's place, so the file put there is complete on
    // the medium.
    if (!platform::syncFile(made, &failure)) {
        m_error = platform::writeFailureMessage(place, failure);
        platform::discardFileBeside(made);
        return false;
    }
    if (!platform::placeFile(made, place, &failure)) {
        m_error = platform::writeFailureMessage(place, failure);
        return false;
    }
    return true;
}
