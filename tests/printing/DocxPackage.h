#pragma once
// A DOCX read back the way another program reads it: its parts taken out of the zip with libzip, the XML parts
// parsed with libxml2 (XPath with the prefixes the document declares).
#include "common/XmlDocument.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QString>

#include <zip.h>

namespace docx {

class Package {
public:
    // Reads every part of the file; ok() is false when it is no zip.
    explicit Package(const QString& path)
    {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive)
            return;
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
                continue;
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            if (!file)
                continue;
            QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
            const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
            if (read == zip_int64_t(stat.size))
                m_parts.insert(QString::fromUtf8(stat.name), bytes);
        }
        zip_close(archive);
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    bool has(const QString& name) const { return m_parts.contains(name); }
    QByteArray part(const QString& name) const { return m_parts.value(name); }
    QStringList names() const { return m_parts.keys(); }
    XmlDocument xml(const QString& name) const { return XmlDocument::parse(part(name)); }
    XmlDocument document() const { return xml(QStringLiteral("word/document.xml")); }

private:
    bool m_ok = false;
    QMap<QString, QByteArray> m_parts;
};

// The body's paragraphs that stand for pages: each page's paragraph anchors its shapes.
inline QList<XmlNode> pageParagraphs(const XmlDocument& document)
{
    return document.selectNodes(QStringLiteral("/w:document/w:body/w:p"));
}

// The names of the pictures anchored in a paragraph, in order.
inline QStringList pictureNames(const XmlNode& paragraph)
{
    QStringList names;
    for (const XmlNode& n : paragraph.selectNodes(QStringLiteral(".//pic:cNvPr")))
        names << n.attribute(QStringLiteral("name"));
    return names;
}

// The paragraphs of the text boxes anchored in a paragraph: one list of paragraph texts per text box.
inline QList<QStringList> textBoxes(const XmlNode& paragraph)
{
    QList<QStringList> boxes;
    for (const XmlNode& box : paragraph.selectNodes(QStringLiteral(".//w:txbxContent"))) {
        QStringList lines;
        for (const XmlNode& p : box.selectNodes(QStringLiteral("w:p")))
            lines << p.text();
        boxes << lines;
    }
    return boxes;
}

// The pictures anchored in a paragraph as the package holds them, decoded with Qt, in order; a null image where a
// picture's part is missing or cannot be decoded.
inline QList<QImage> pictures(const Package& package, const XmlNode& paragraph)
{
    const XmlDocument relationships = package.xml(QStringLiteral("word/_rels/document.xml.rels"));
    QList<QImage> images;
    for (const XmlNode& blip : paragraph.selectNodes(QStringLiteral(".//a:blip"))) {
        const XmlNode rel = relationships.selectSingleNode(QStringLiteral("//*[@Id=$id]"),
                                                           {{QStringLiteral("id"), blip.attribute(QStringLiteral("r:embed"))}});
        images << QImage::fromData(package.part(QStringLiteral("word/") + rel.attribute(QStringLiteral("Target"))));
    }
    return images;
}

} // namespace docx
