/*
 * Runs the index-data check. CheckIndexData fills an IndexCheckRun with the rule file's INDEX
 * element, the works type and the CORINS version, then CheckXMLFile3 walks the index data. Each
 * item gets its definition from the works definition, then checkItem runs the base checks, the
 * rule dispatcher and the optional character replacement, in that order. The dispatcher matches
 * rule elements to an item by their "head" attribute and finds the routine by element name in
 * kRuleKinds, each one under Guarded. loadRules throws; errors inside the walk and the dispatcher
 * are shown through ShowErrorMessage instead of being passed up.
 */
#include "check/IndexCheck.h"

#include "album/Album.h"
#include "check/CheckFiles.h"
#include "check/CheckRuleSupport.h"
#include "check/DataCheck.h"
#include "check/IndexCodeLists.h"
#include "check/IndexCrossRules.h"
#include "check/IndexItemChecks.h"
#include "check/IndexValueRules.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <cmath>

using checkrules::Guarded;
using checkrules::SplitList;

namespace {

const QString kKomoku = QStringLiteral("komoku");

// Keeps only the child elements that IsVisibleNode accepts, in document order.
QList<XmlNode> visibleChildren(const XmlNode& node)
{
    QList<XmlNode> out;
    for (const XmlNode& c : node.childElements())
        if (IsVisibleNode(c))
            out << c;
    return out;
}

// The definition an element of the works definition gives the item `name`.
IndexItemDef itemDef(const XmlNode& element, const QString& name)
{
    IndexItemDef def;
    const std::optional<double> length = NumericValue(element.attribute(QStringLiteral("length")));
    const std::optional<double> condition = NumericValue(element.attribute(QStringLiteral("condition")));
    def.komoku = name;
    // A missing, non-numeric or out-of-range length or condition leaves everything but komoku
    // empty or zero. The 2e9 bound keeps the rounded values inside qint32.
    if (!length || !condition || std::fabs(*length) > 2e9 || std::fabs(*condition) > 2e9)
        return def;
    def.length = qint32(std::nearbyint(*length));
    def.format = element.attribute(QStringLiteral("format"));
    // Example: length "10.6" gives 11, and condition "21" gives 1. A negative condition keeps its
    // sign under C++ %, so "-3" gives -3.
    def.condition = qint32(std::nearbyint(*condition)) % 10;
    return def;
}

// The works type: FType of the first "koji" or "doboku" entry of the definition's Tab.
QString worksTypeOf(const XmlNode& worksDefinition)
{
    const XmlNode tab = worksDefinition.firstChildElement(QStringLiteral("Tab"));
    for (const XmlNode& entry : tab.childElements()) {
        // The match ignores case and the first matching entry wins. A missing Tab or no match
        // gives an empty type.
        const QString name = entry.attribute(QStringLiteral("Name")).toLower();
        if (name == u"koji" || name == u"doboku")
            return entry.attribute(QStringLiteral("FType"));
    }
    return QString();
}

// The rule file's INDEX element with its document name; AppError when the standard names none or it does not load.
XmlNode loadRules(const DataCheck& check, CheckFiles& files)
{
    const XmlNode checkElement = check.environment().standardDefinition.firstChildElement(QStringLiteral("Check"));
    if (!checkElement)
        throw checkrules::MissingItem(QStringLiteral("Check"));
    const QString name = checkElement.attribute(QStringLiteral("XMLFile"));
    // A name that IsBareFileName refuses raises AppError 5 before any file is opened.
    if (!IsBareFileName(name))
        throw AppError(5, QStringLiteral("使用できないファイル名が指定されています。\r\n") + name);
    bool found = false;
    const XmlNode root = files.xml(CheckFiles::kDef, name, QStringLiteral("CheckIndexData"), &found);
    // found tells the two failures apart: 91 means the file exists but did not load, 53 means it
    // is missing.
    if (!root)
        throw AppError(
            found ? 91 : 53,
            (found ? QStringLiteral("チェックルールを読み込めません。") : QStringLiteral("ファイルが見つかりません。"))
                + QStringLiteral(" (") + name + QLatin1Char(')'));
    // The root must be named CheckRule and have an INDEX child; otherwise MissingItem is thrown.
    const XmlNode index = root.name() == u"CheckRule" ? root.firstChildElement(QStringLiteral("INDEX")) : XmlNode();
    if (!index)
        throw checkrules::MissingItem(QStringLiteral("CheckRule/INDEX"));
    return index;
}

// One kind of rule element: the routine that reports its errors, whether it runs for a blank value too, and the
// rule itself with the element's attributes.
struct RuleKind {
    const char16_t* element;
    const char16_t* routine;
    // When false, applyRule skips the rule for an item whose trimmed value is empty.
    bool evenWhenBlank;
    void (*apply)(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule);
};

QString attr(const XmlNode& rule, const char* name)
{
    return rule.attribute(QString::fromLatin1(name));
}

// The rules of the rule file by element name (InputCombi runs for every item it lists, see visitRule).
constexpr RuleKind kRuleKinds[] = {
    {u"TECRIS", u"CheckTecris", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckTecris(r, i, attr(e, "ini1"), attr(e, "ini2"));
     }},
    {u"CORINS", u"CheckCorins", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckCorins(r, i, attr(e, "ini1"), attr(e, "ini2"));
     }},
    {u"AGRIS", u"CheckAgris", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckAgris(r, i, attr(e, "ini1"), attr(e, "ini2"));
     }},
    {u"Date", u"CheckIDate", false, [](IndexCheckRun& r, const IndexItem& i, const XmlNode&) { CheckIDate(r, i); }},
    {u"Time", u"CheckInputTime", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode&) { CheckInputTime(r, i); }},
    {u"ListCheck", u"CheckValueList", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckValueList(r, i, SplitList(attr(e, "ListValue")), attr(e, "Kind"));
     }},
    {u"FixValue", u"CheckFixValue", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         const QString value = attr(e, "value");
         // "image/jpeg" stays whole because splitting on '/' would break it. Any other value is a
         // '/'-separated list, so "A/B" gives {"A","B"}.
         CheckFixValue(r, i, value == u"image/jpeg" ? QStringList{value} : SplitList(value, QLatin1Char('/')));
     }},
    {u"FixLength", u"CheckFixLength", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckFixLength(r, i, checkrules::RequireWholeNumber(attr(e, "length")), attr(e, "exception"));
     }},
    {u"Integer", u"CheckInteger", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode&) { CheckInteger(r, i); }},
    {u"ValueRange", u"CheckValueRange", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckValueRange(r, i, attr(e, "Range")); }},
    {u"CoLimmit", u"CheckCoLimmit", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         CheckCoLimmit(r, i, attr(e, "Direction"), attr(e, "System"), attr(e, "Exception"));
     }},
    {u"CComparison2", u"CheckCCoordinate", true,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckCCoordinate(r, i, i.element.parent(), e); }},
    {u"foldername", u"CheckFolderStatus", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckFolderStatus(r, i, e); }},
    {u"FolNameCheck2", u"CheckFolderStatus", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckFolderStatus(r, i, e); }},
    {u"BrankValue", u"CheckBrankValue", true,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode&) { CheckBrankValue(r, i); }},
    {u"LDRExist", u"CheckLDRExist", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckLDRExist(r, i, attr(e, "Key")); }},
    {u"OrigFileType", u"CheckOrigFileType", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckOrigFileType(r, i, attr(e, "key")); }},
    {u"EizenSeika", u"CheckEizenSeika", true,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) {
         // Only when the index data has the top-level element named by Taisho.
         for (const XmlNode& top : r.indexData.childElements()) {
             // The data's "name" is trimmed but Taisho is not. Only the first matching top-level
             // element is checked; with none, the rule does nothing.
             if (TrimSpaces(top.attribute(QStringLiteral("name"))) == attr(e, "Taisho")) {
                 CheckEizenSeika(r, i, top, attr(e, "Target"));
                 return;
             }
         }
     }},
    {u"KoSyuSai", u"CheckKoSyuSai1", true,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckKoSyuSai1(r, i, e); }},
    {u"Verify", u"CheckVerify", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckVerify(r, i, e); }},
    {u"SearchStr", u"CheckSearchStr", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckSearchStr(r, i, e); }},
    {u"FI_DateOrder", u"CheckDateOrder", true,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckDateOrder(r, i, e); }},
    {u"FileSizeEx", u"CheckFileSizeEx", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckFileSizeEx(r, i, e); }},
    {u"CorinsVersion", u"CheckCorinsVersion", false,
     [](IndexCheckRun& r, const IndexItem& i, const XmlNode& e) { CheckCorinsVersion(r, i, e); }},
};

// Applies one rule element whose head names the item; elements of other names are passed over.
void applyRule(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString name = rule.name();
    // Element names match exactly, and the first entry wins. Names with no entry (InputCombi among
    // them) do nothing here.
    for (const RuleKind& kind : kRuleKinds) {
        if (name != QStringView(kind.element))
            continue;
        // A FixLength whose length is no number ends the rules of this item (the dispatcher's error).
        if (name == u"FixLength")
            checkrules::RequireWholeNumber(attr(rule, "length"));
        if (kind.evenWhenBlank || !TrimSpaces(item.value).isEmpty())
            Guarded(QString::fromUtf16(kind.routine), [&] { kind.apply(run, item, rule); });
        return;
    }
}

// One candidate rule element: applied when its head names the item; an InputCombi also when it lists the item.
void visitRule(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    if (!IsVisibleNode(rule))
        return;
    // head is compared with the item name untrimmed. An InputCombi whose head equals the name also
    // reaches applyRule, where it has no entry.
    const QString head = rule.attribute(QStringLiteral("head"));
    if (head == item.name)
        applyRule(run, item, rule);
    // Each listed name is trimmed before comparing, and the break keeps CheckCombiInput to one
    // call per rule even when the item is listed twice.
    if (!item.name.isEmpty() && rule.name() == u"InputCombi" && item.element) {
        for (const QString& name : SplitList(head)) {
            if (TrimSpaces(name) == item.name) {
                Guarded(QStringLiteral("CheckCombiInput"), [&] { CheckCombiInput(run, item, head); });
                break;
            }
        }
    }
}

// The item after its checks: the value with the replacement table applied when replacement is on.
void replaceValue(IndexCheckRun& run, const IndexItem& item)
{
    const CheckState& state = run.state();
    if (!state.AutoReplaceEnabled)
        return;
    const QString replaced = ReplaceProhibitChars(state.StrConvTable, item.value);
    // An unchanged value writes nothing and leaves the album clean.
    if (replaced == item.value)
        return;
    XmlNode element = item.element;
    element.setAttribute(QStringLiteral("Value"), replaced);
    // The replaced values are saved with the album: the tree changed is its index data from now on (until then it
    // keeps the data as it came).
    if (Album* album = run.check().album()) {
        // An AppError from Dirty is swallowed so the walk goes on.
        album->setIndexData(run.indexData);
        try {
            album->Dirty(true);
        } catch (const AppError&) {
        }
    }
}

void checkItem(IndexCheckRun& run, const IndexItem& item)
{
    // The base checks and the rules see the value as stored, because replacement comes last, so
    // findings describe the value before replacement.
    CheckIndexItemBase(run, item);
    CheckExtraXML_zq(run, item);
    replaceValue(run, item);
}

IndexItem itemOf(const XmlNode& element, int ordinal)
{
    IndexItem item;
    item.element = element;
    item.name = element.attribute(kKomoku);
    item.value = element.attribute(QStringLiteral("Value"));
    item.ordinal = ordinal;
    return item;
}

} // namespace

// Searches three visible levels below Detail, then every child of each group whether visible or
// not. The first match in document order wins; no match gives an empty definition.
IndexItemDef GetDetailInfo(const XmlNode& worksDefinition, const QString& itemName)
{
    const XmlNode detail = worksDefinition.firstChildElement(QStringLiteral("Detail"));
    for (const XmlNode& a : visibleChildren(detail))
        for (const XmlNode& b : visibleChildren(a))
            for (const XmlNode& group : visibleChildren(b))
                for (const XmlNode& c : group.childElements())
                    if (c.attribute(kKomoku) == itemName)
                        return itemDef(c, itemName);
    return IndexItemDef();
}

// With js empty, the visible items three levels below Detail are tried first. Otherwise, or when
// none matches, Detail_JS is searched three levels down, visible or not.
IndexItemDef GetDetailInfo_JS(const XmlNode& worksDefinition, const QString& itemName, const QString& js)
{
    if (js.isEmpty()) {
        const XmlNode detail = worksDefinition.firstChildElement(QStringLiteral("Detail"));
        for (const XmlNode& a : visibleChildren(detail))
            for (const XmlNode& b : visibleChildren(a))
                for (const XmlNode& c : visibleChildren(b))
                    if (c.attribute(kKomoku) == itemName)
                        return itemDef(c, itemName);
    }
    const XmlNode detailJs = worksDefinition.firstChildElement(QStringLiteral("Detail_JS"));
    for (const XmlNode& a : detailJs.childElements())
        for (const XmlNode& b : a.childElements())
            for (const XmlNode& c : b.childElements())
                if (c.attribute(kKomoku) == itemName)
                    return itemDef(c, itemName);
    return IndexItemDef();
}

void CheckExtraXML_zq(IndexCheckRun& run, const IndexItem& item)
{
    try {
        const QString& type = run.worksType;
        // For works types 3, 6 and 7, rules are direct children of INDEX. For any other type,
        // INDEX holds groups whose children are the rules.
        if (type == u"3" || type == u"6" || type == u"7") {
            for (const XmlNode& rule : run.rules.childElements())
                visitRule(run, item, rule);
            return;
        }
        for (XmlNode group = run.rules.firstChild(); group; group = group.nextSibling()) {
            // A non-element child of INDEX raises AppError 13. It is caught below, so it ends this
            // item's rules and shows again for each later item.
            if (!group.isElement())
                throw AppError(13, QStringLiteral("型が一致しません。 (") + group.name() + QLatin1Char(')'));
            for (const XmlNode& rule : group.childElements())
                visitRule(run, item, rule);
        }
    } catch (const std::exception& e) {
        checkrules::ShowErrorMessage(e, QStringLiteral("CheckExtraXML_zq"));
    }
}

void CheckXMLFile3(IndexCheckRun& run, const XmlNode& worksDefinition)
{
    DataCheck& check = run.check();
    try {
        // ordinal counts every item of the walk from 1, group children and top-level items alike.
        int ordinal = 1;
        for (const XmlNode& top : run.indexData.childElements()) {
            // A group is always finished; the stop is looked at before every top-level element.
            if (!check.progress().keepGoing())
                break;
            // A top-level element with child elements is a group: its children are items looked up
            // with GetDetailInfo, and only they update the status line. An element without
            // children is itself an item, looked up with GetDetailInfo_JS using its "JS"
            // attribute.
            if (HasChildElement(top)) {
                for (const XmlNode& element : top.childElements()) {
                    IndexItem item = itemOf(element, ordinal);
                    item.def = GetDetailInfo(worksDefinition, item.name);
                    check.WriteWindowStatus(QStringLiteral("現在、") + run.jname + QStringLiteral(" : ") + item.name
                                            + QStringLiteral("をチェック中です"));
                    checkItem(run, item);
                    ++ordinal;
                }
            } else {
                IndexItem item = itemOf(top, ordinal);
                item.def = GetDetailInfo_JS(worksDefinition, item.name, top.attribute(QStringLiteral("JS")));
                checkItem(run, item);
                ++ordinal;
            }
        }
    } catch (const std::exception& e) {
        // An error here ends the walk, and CheckIndexData still returns true.
        checkrules::ShowErrorMessage(e, QStringLiteral("CheckXMLFile3"));
    }
}

// Each pass applies every non-empty pair once, at its first occurrence, in table order. There are
// at most value.size() passes, so an empty value comes back unchanged. Example: with the pair
// "A"→"B", "AA" becomes "BA" after pass 1 and "BB" after pass 2, and the loop ends there.
QString ReplaceProhibitChars(const QList<StrConvPair>& table, const QString& value)
{
    QString text = value;
    const qsizetype passes = value.size();
    for (qsizetype pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (const StrConvPair& pair : table) {
            if (pair.From.isEmpty())
                continue;
            const qsizetype at = text.indexOf(pair.From);
            if (at < 0)
                continue;
            // Only the matched text is replaced; the blanks around it stay.
            text = text.left(at) + pair.To + text.mid(at + pair.From.size());
            changed = true;
        }
        // A pass that replaced nothing leaves every later pass nothing to do.
        if (!changed)
            break;
    }
    return text;
}

bool CheckIndexData(DataCheck& check, CheckFiles& files)
{
    IndexCheckRun run(check, files);
    const XmlNode& worksDefinition = check.state().CheckDefDoc;
    run.worksType = worksTypeOf(worksDefinition);
    // The rules are loaded before the null test, so a missing or bad rule file raises even for an
    // album without index data.
    run.rules = loadRules(check, files);
    run.jname = run.rules.attribute(QStringLiteral("jname"));
    run.indexData = check.indexData();
    if (!run.indexData)
        return true;

    // The version is read only when the rules have a CORINS element. It is the first character of
    // GetField's field 1 of "CORINSバージョン番号"; anything but 5 or 6 keeps "6". The message is shown
    // once, before the walk.
    run.corinsVersion = QStringLiteral("6");
    if (run.rules.firstChildElement(QStringLiteral("CORINS"))) {
        const QString number = GetKomokuValue(run.indexData, QStringLiteral("CORINSバージョン番号"));
        const QString major = GetField(number, QStringLiteral("."), 1).left(1);
        if (major == u"5" || major == u"6")
            run.corinsVersion = major;
        MsgBox(QStringLiteral("CORINS入力チェックはバージョン") + run.corinsVersion + QStringLiteral("で行います"));
    }
    CheckXMLFile3(run, worksDefinition);
    return true;
}
