#pragma once
// The bytes and the element routine of the transmittal file of the layouts "Type0B" to "Type0D".
#include "common/XmlDocument.h"

#include <QByteArray>
#include <QString>

// The transmittal file as JS_SaveNohinXML writes it, in code page 932: the line
// '<?xml version="1.0" encoding="shift_jis" ?>', the line '<!DOCTYPE root SYSTEM "dtd">', the document without
// indentation, and a final CR LF. The export's line-format and UTF-8 settings do not apply to it. The index writers
// write it as every other file of the export (WriteDeliveryFile).
QByteArray JS_NohinXmlBytes(const XmlDocument& document, const QString& rootName, const QString& dtdName);

// Appends the element `name` with `text` to `parent` (AppendNode); when that fails, a second message naming the
// parent element, and false.
bool AddSoftNodeJS_C(XmlDocument document, XmlNode parent, const QString& name, const QString& text);
