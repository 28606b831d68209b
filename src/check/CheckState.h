#pragma once
// The tables of the delivery data check, read when the check window loads and used by the photo checks, the
// template rules and the index check for the whole run: the forbidden Shift_JIS ranges ("xml.cod"), the
// single-byte ranges of each character type ("cod.xml"), the replacement pairs ("SConvert.ini") with the switch
// that turns replacement on, the template's check rules and the works standard's definition. One object per check
// window; nothing of it is process-wide.
#include "common/XmlDocument.h"

#include <QList>
#include <QString>

// One range of forbidden codes, both ends included. Codes are signed 16-bit values (double-byte codes negative).
struct ProhibitCodeRange {
    qint32 first = 0;
    qint32 last = 0;
    QString description;
};

// One range of codes, both ends included.
struct CodeRange {
    qint32 first = 0;
    qint32 last = 0;
};

// The single-byte codes a character type allows.
struct CharTypeRange {
    QString name; // "半角数字", "半角英数字", ...
    QList<CodeRange> ranges;
};

// One replacement: `From` (compared exactly) becomes `To`. A pair with an empty `From` replaces nothing.
struct StrConvPair {
    QString From;
    QString To;
    bool operator==(const StrConvPair& other) const = default;
};

struct CheckState {
    // The ranges of "xml.cod" in file order.
    QList<ProhibitCodeRange> ProhibitCodeRanges;
    // The types of "cod.xml" in document order.
    QList<CharTypeRange> CharTypeRanges;
    // The replacement table; may hold empty pairs.
    QList<StrConvPair> StrConvTable;
    // Forbidden characters are replaced by the table while the checks run.
    bool AutoReplaceEnabled = false;
    // The template's "Check" element (null when the template has none).
    XmlNode TemplateCheckNode;
    // The template's delivery files are UTF-8 (AlbumTemplate::DeliversUtf8); they are Shift_JIS otherwise, in which a
    // character typed for a JIS X 0208 cell with another code point reads back as the code page's own.
    bool DeliveryUtf8 = false;
    // The works standard's definition and its "ListSetting" element (null when there is none).
    XmlNode CheckDefDoc;
    XmlNode CheckListSetting;
};
