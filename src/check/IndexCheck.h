#pragma once
// The index-data check: the driver that finds the rule file of the album's standard ("Check/@XMLFile" of the
// standard definition, in "Def"), walks the index data item by item (top-level items and the items of the
// "s-category" groups), looks each item up in the works definition, runs the base checks and the rules the rule
// file attaches to it through the one dispatcher, and replaces forbidden characters in the values when the check
// window asks for it.
#include "check/CheckState.h"
#include "check/IndexCheckRun.h"

#include <QList>
#include <QString>

class CheckFiles;
class DataCheck;

// CheckIndexData: the whole index check of one run; true (an error it cannot go on from is raised as AppError
// and ends the run). Nothing is checked when the album has no index data.
bool CheckIndexData(DataCheck& check, CheckFiles& files);

// CheckXMLFile3: the walk. The stop of the check is honoured between top-level elements only.
void CheckXMLFile3(IndexCheckRun& run, const XmlNode& worksDefinition);

// GetDetailInfo: the definition of an item inside a group (three visible levels of "Detail", then the items).
IndexItemDef GetDetailInfo(const XmlNode& worksDefinition, const QString& itemName);
// GetDetailInfo_JS: the definition of a top-level item ("Detail" two visible levels down unless `js` is set, then
// "Detail_JS").
IndexItemDef GetDetailInfo_JS(const XmlNode& worksDefinition, const QString& itemName, const QString& js);

// CheckExtraXML_zq: the dispatcher: every rule element of the rule file whose "head" names the item, and every
// InputCombi element that lists it.
void CheckExtraXML_zq(IndexCheckRun& run, const IndexItem& item);

// ReplaceProhibitChars: the value after the replacement table's pairs (empty sources passed over).
QString ReplaceProhibitChars(const QList<StrConvPair>& table, const QString& value);
