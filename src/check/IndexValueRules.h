#pragma once
// The rules of the rule file that test the form or range of one index item's own value: Date, Time, ListCheck,
// FixValue, FixLength, Integer, ValueRange, CoLimmit, CComparison2, foldername and FolNameCheck2, BrankValue. Each
// writes at most one finding. The dispatcher calls them with the attributes of the rule element.
#include "check/IndexCheckRun.h"

#include <QStringList>

// Date: the value in the form the definition's length names (8 "YYYYMMDD", 10 "CCYY-MM-DD"; no test otherwise).
void CheckIDate(IndexCheckRun& run, const IndexItem& item);
// Time: "HH:MM".
void CheckInputTime(IndexCheckRun& run, const IndexItem& item);
// ListCheck: the value's part before ":" must be one of the entries; Kind "4" compares it as a number.
void CheckValueList(IndexCheckRun& run, const IndexItem& item, const QStringList& entries, const QString& kind);
// FixValue: the value must be one of the entries.
void CheckFixValue(IndexCheckRun& run, const IndexItem& item, const QStringList& entries);
// FixLength: exactly `length` characters, unless the value is the exception.
void CheckFixLength(IndexCheckRun& run, const IndexItem& item, qint64 length, const QString& exception);
// Integer: a whole number.
void CheckInteger(IndexCheckRun& run, const IndexItem& item);
// ValueRange: a number within "lowest;highest" (bounds included).
void CheckValueRange(IndexCheckRun& run, const IndexItem& item, const QString& range);
// CoLimmit: a coordinate within the bounds of Japan for its direction ("WE", "NS") and system ("decimal",
// "Degree"), unless it is the exception.
void CheckCoLimmit(IndexCheckRun& run, const IndexItem& item, const QString& direction, const QString& system,
                   const QString& exception);
// CComparison2: the item head1 of the item's group must not be greater than head2.
void CheckCCoordinate(IndexCheckRun& run, const IndexItem& item, const XmlNode& group, const XmlNode& rule);
// foldername, FolNameCheck2: the value follows one of the naming patterns of "prefix".
void CheckFolderStatus(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// BrankValue: the item must be left empty.
void CheckBrankValue(IndexCheckRun& run, const IndexItem& item);

// CheckTimeText: 0 "HH:MM", 1 not.
qint16 CheckTimeText(const QString& text);
// FindInList: 0 the text is one of the entries, 1 not.
qint16 FindInList(const QStringList& entries, const QString& text);
// CountDecimals: the characters after the first ".".
int CountDecimals(const QString& text);
// IsOutOfRange: 1 outside [lowest, highest], 0 inside.
qint16 IsOutOfRange(double lowest, double highest, double number);
// MatchFolderName: 0 the value conforms to one of the patterns ("PREFIX;N" or "PREFIX;N_M" separated by ":"), 1
// not, 99 when a pattern's size is no number.
qint16 MatchFolderName(const QString& patterns, const QString& value);
// HasNonCodeChar: 1 when a character is not 0 to 9 or A to Z.
qint16 HasNonCodeChar(QStringView text);
