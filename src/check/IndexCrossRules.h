#pragma once
// The rules of the rule file that relate an index item to other items or to files: InputCombi, KoSyuSai,
// EizenSeika, FI_DateOrder, CorinsVersion, LDRExist, OrigFileType, FileSizeEx, Verify and SearchStr.
//
// The other items a rule names are looked up among the item's siblings: the items of its group, or the top-level
// items for an item outside the groups (the value of the first sibling of that name).
#include "check/IndexCheckRun.h"

// The value of the first sibling of `item` named `name` ("" when there is none).
QString SiblingValue(const IndexItem& item, const QString& name);

// InputCombi: one of the items named in `head` (";"-separated) must hold a value.
void CheckCombiInput(IndexCheckRun& run, const IndexItem& item, const QString& head);
// KoSyuSai: when the item head1 holds one of the conditions, every item of head2 must hold a value.
void CheckKoSyuSai1(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// EizenSeika: the item is required when the group named Taisho marks electronic deliverables (Target "1").
void CheckEizenSeika(IndexCheckRun& run, const IndexItem& item, const XmlNode& taisho, const QString& target);
// FI_DateOrder: the date of head2 must not lie before the item's date.
void CheckDateOrder(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// CorinsVersion: from the date in the item Key on, the value must be Value.
void CheckCorinsVersion(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// LDRExist: the ledger flag must agree with whether ledger data exist at the XPath Key.
void CheckLDRExist(IndexCheckRun& run, const IndexItem& item, const QString& key);
// OrigFileType: the file name's extension must be one of `key`.
void CheckOrigFileType(IndexCheckRun& run, const IndexItem& item, const QString& key);
// FileSizeEx: a file of the extension Kind must not be much larger than Value megabytes.
void CheckFileSizeEx(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// Verify: the XML file the item names (in the folder of the item `path`) must be valid against its DTD.
void CheckVerify(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
// SearchStr: the value must contain an entry of the guideline list for the item.
void CheckSearchStr(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);

// GetFolderDataEx: the XPath selects a node of the index data whose first child has children of its own.
bool GetFolderDataEx(const IndexCheckRun& run, const QString& xpath);
