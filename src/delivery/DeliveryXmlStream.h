#pragma once
// A delivery XML document written element by element as it is made, in the form the delivery save routine gives a
// whole document (SaveNohinXML): one element per line indented by tabs when asked, otherwise on one line; CR LF;
// Shift_JIS as JIS X 0208 (what code page 932 adds as character references) or UTF-8. Texts are put as the append
// routines put them: line breaks removed, "$$$" for an empty element. Nothing proportional to the document is held.
#include "common/XmlDocument.h"

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DeliveryXmlStream {
public:
    DeliveryXmlStream(QIODevice& out, bool indent, bool utf8);

    // An element that holds elements: its start tag now, its end tag at close().
    void open(const QString& name, const QList<QPair<QString, QString>>& attributes = {});
    void close();
    // An element with a text (or an empty element for an empty text and for "$$$").
    void element(const QString& name, const QString& text);
    // An element of a document with everything below it.
    void node(const XmlNode& element);

    // Ends the document (the last line end) and writes out what is held; false when the device failed.
    bool finish();

private:
    void lineStart();
    void lineEnd();
    void inlineNode(const XmlNode& node);
    void startTag(const QString& name, const QList<QPair<QString, QString>>& attributes);
    void flushIfFull();

    QIODevice& m_out;
    bool m_indent;
    bool m_utf8;
    bool m_ok = true;
    QString m_text; // written out in chunks
    QStringList m_open;
};
