#pragma once
// The rules of the album information window "アルバム情報入力" (AlbumPropertyUI): the imports of construction
// records into the edited copy of the album's attributes (a CORINS ".cfd" or ".xml" file, a TECRIS ".csv" file,
// through the mapping tables "corins.ini" and "tecris.ini" and the orderer class-code tables), the fill from the
// estimation link, and "OK"'s write-back into the album. No widget here.
//
// Mapping tables (folder "IniFiles" of the program folder), one mapping a line, fields at commas: the attribute's
// key; the record's column (1-based); the CORINS element name, or for TECRIS the column used when the record's third
// field is "0400". A mapping whose column or element is not given changes nothing (the tables are partly filled).
#include "album/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

class Album;
class XmlNode;

namespace AlbumPropertyRules {

// The folder of the mapping and class-code tables: the program folder's "IniFiles".
QString IniFolder();

// ImportRecordFile: the kind "corins" or "tecris", the copy, the data file. Only attributes the mapping names and the
// copy has change, every value as text. A missing table or unreadable file ends the import without a message (what
// was set stays); an ".xml" whose root is not "コリンズ" changes nothing after its message. True when the file was
// taken.
bool ImportRecordFile(const QString& kind, PropertyList& copy, const QString& filePath,
                      const QString& iniFolder = IniFolder());

// Whether the mapping table of `kind` ("corins" or "tecris") names a column or element for at least one attribute:
// without one (or without the table) no file of that kind can give anything.
bool MappingTakesAnything(const QString& kind, const QString& iniFolder = IniFolder());
// What the import says then, naming the table.
QString NothingToTakeText(const QString& kind);

// The CORINS conversions by key (class names from the class-code tables, dates of eight digits with hyphens, the
// year's four characters); nullopt when a class-code table is missing.
std::optional<QString> CorinsValue(const QString& key, const QString& text, const QString& iniFolder = IniFolder());
// GetOrdererClassName: the orderer class name of `code` for the key ("発注者-大分類", "-中分類", "-小分類"); "" for no
// match; nullopt when the table is missing.
std::optional<QString> OrdererClassName(const QString& key, const QString& code,
                                        const QString& iniFolder = IniFolder());

// The lines "name,value" of the estimation program's answer: per child element of the root "工事名称," and its Name,
// then per child element of that its name and text.
QStringList EstimateDataLines(const XmlNode& root);
// GetEQData: the value of the first line of that name; "" when none.
QString GetEQData(const QStringList& lines, const QString& name);
// FillFromEstimate by the edition's table ("工事": "corins.ini", "設計": "tecris.ini"): the mapped keys get the
// estimation's values, six keep theirs, the others are emptied. False after the error message when the edition has
// no table (or it cannot be read): nothing changes then.
bool FillFromEstimate(const QString& edition, PropertyList& copy, const QStringList& lines,
                      const QString& iniFolder = IniFolder());

// "OK": the album's list takes the copy's captions and values, gains the copy's new attributes and loses those the
// copy lacks.
void WriteBack(PropertyList& albumList, const PropertyList& copy);

} // namespace AlbumPropertyRules
