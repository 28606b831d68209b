/*
 * Builds the Shift JIS bytes of the transmittal XML file, writing its own declaration and DOCTYPE
 * lines ahead of the serialized root element. It also appends elements, showing a message that
 * names the parent element when the append fails.
 */
#include "delivery/TransmittalXml.h"

#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

QByteArray JS_NohinXmlBytes(const XmlDocument& document, const QString& rootName, const QString& dtdName)
{
    const XmlNode root = document.documentElement();
    // A document with no root element throws XmlError, so no file is written that holds only the
    // header lines.
    if (!root)
        throw XmlError(QStringLiteral("書き出す要素がありません。"));
    XmlWriteOptions o;
    o.encoding = QStringLiteral("shift_jis");
    o.indent = false;
    o.jisX0208 = true;
    QByteArray body = XmlDocument::nodeToBytes(root, o);
    // Trailing line breaks from the serializer are cut, so the file ends with the single CR LF
    // added below.
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    const QString head = kXmlDeclShiftJis + QStringLiteral("\r\n<!DOCTYPE ") + rootName + QStringLiteral(" SYSTEM \"")
        + dtdName + QStringLiteral("\">\r\n");
    // The header is converted on its own; the body is already encoded by nodeToBytes with the
    // shift_jis option.
    return platform::toShiftJisXml(head) + body + "\r\n";
}

bool AddSoftNodeJS_C(XmlDocument document, XmlNode parent, const QString& name, const QString& text)
{
    if (AppendNode(document, parent, name, text))
        return true;
    const XmlError error(QStringLiteral("要素を追加できません。(") + name + QLatin1Char(')'));
    // The parent's name is empty when the parent is null. The error text carries the element's
    // name and the routine's name.
    MsgBox(QStringLiteral("XMLノード設定エラーです。\r\n    NodeName : ") + (parent ? parent.name() : QString())
               + QStringLiteral("\r\n") + errorText(error, QStringLiteral("AddSoftNodeJS_C")),
           MB::OKOnly);
    return false;
}
