#pragma once
// The code-list rules TECRIS, CORINS and AGRIS: an index value must be a code of the public registries' lists
// (addresses, rivers and roads, orderers, fields, trades, work types, methods, keywords), shipped as text files in
// "IniFiles" (code page 932, one entry a line, fields separated by ";"). A list that is not installed makes its
// lookup answer 99: the rule is then named as a check that could not run (IndexCheckRun::notRun).
#include "check/IndexCheckRun.h"

#include <QStringList>

class CheckFiles;

// Results of the lookups.
namespace CodeLookup {
constexpr qint16 Found = 0;
constexpr qint16 NotFound = 1;
constexpr qint16 Error = 99;
} // namespace CodeLookup

// The rules, with the rule element's "ini1" and "ini2".
void CheckTecris(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2);
void CheckCorins(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2);
void CheckAgris(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2);

// getIniFileNames: the code lists the works definition's ListSetting names for an item and a list kind ("Tecris",
// "Agris"); empty for other items, and empty after its message when the definition has no such setting.
QStringList getIniFileNames(const XmlNode& listSetting, const QString& itemName, const QString& kind);

// The lookups (file names in "IniFiles").
qint16 FindCodeJoined2(CheckFiles& files, const QString& value, const QString& file);
qint16 FindCodeJoinedN(CheckFiles& files, const QString& value, const QString& file, int n);
qint16 FindCodeField(CheckFiles& files, const QString& value, const QString& file, int n);
qint16 FindRouteCode(CheckFiles& files, const QString& value, const QString& first, const QString& second);
qint16 FindBunyaCode(CheckFiles& files, const QString& value, const QStringList& fourFiles);
qint16 FindOrdererCode(CheckFiles& files, const QString& value, const QString& first, const QString& second);
qint16 FindKeyword(CheckFiles& files, const QString& value);
