#pragma once
// One index-data check as its rules see it: the check it belongs to (tables, results, environment), the installation
// files, the rule file's INDEX element with its document name, the index data, the works type and the CORINS
// version of this run; and the one way every index rule reports a finding (a result row through FillCheckSpr).
#include "common/XmlDocument.h"

#include <QString>

class CheckFiles;
class DataCheck;
struct CheckState;

// The definition of one index item in the works definition; all empty and zero when none was found.
struct IndexItemDef {
    QString komoku;       // the item name
    qint32 length = 0;    // the allowed length
    QString format;       // the character type ("半角数字", "全角文字" ...)
    qint32 condition = 0; // "condition" modulo 10: 1 for a required item
};

// One item of the walk over the index data.
struct IndexItem {
    QString name;    // "komoku"
    QString value;   // "Value" as stored, untrimmed
    XmlNode element; // the item's element in the index data
    IndexItemDef def;
    int ordinal = 0; // its number in the walk, from 1
};

class IndexCheckRun {
public:
    // The kind number of index rows (the index-data editor reads it).
    static constexpr int kIndexRowKind = 4;

    IndexCheckRun(DataCheck& check, CheckFiles& files);

    DataCheck& check() const { return m_check; }
    const CheckState& state() const;
    CheckFiles& files() const { return m_files; }

    // The rule file's INDEX element and its "jname" (the first column of every finding).
    XmlNode rules;
    QString jname;
    // The index data (the album's "Index" element); null when the album has none.
    XmlNode indexData;
    // The works type: "FType" of the works definition's koji/doboku tab ("" when none).
    QString worksType;
    // CorinsCheckVersion: "5" or "6", the CORINS code lists this run uses.
    QString corinsVersion = QStringLiteral("6");

    // FillCheckSpr with an empty second column and kind 4: a finding about `itemName`, the item at `ordinal`.
    void finding(const QString& itemName, int ordinal, const QString& message) const;
    void finding(const IndexItem& item, const QString& message) const { finding(item.name, item.ordinal, message); }
    // A rule of `item` that could not look its value up for want of its code list (`check` names it, as
    // "CORINS・住所コード"): once a run, a result row says so and the check's end message names it.
    void notRun(const IndexItem& item, const QString& check) const;

private:
    DataCheck& m_check;
    CheckFiles& m_files;
};
