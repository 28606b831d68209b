/*
 * Holds the fixed table of delivery standards as constant rows and turns it, on first use, into
 * one shared list of DeliveryStandard values that lives for the rest of the program. Every lookup
 * reads that list. FindDeliveryStandard and GetXslFileName go through a hash from exact name to
 * list position. GetBaseYoryoName scans the rows in table order for a name contained in the
 * template name. The list is always built before the hash, because building the hash asks for the
 * list.
 */
#include "delivery/DeliveryStandards.h"

#include <QHash>

namespace {

// Plain constant data with UTF-16 literals, so the whole table can sit in a static array and no
// QString is built until DeliveryStandards runs. The fields follow DeliveryStandard in the same
// order, as the braced initializer in DeliveryStandards expects.
struct Row {
    // Runs from 1 to 93 down the table, so a row's no. is its position in the list plus one.
    int no;
    const char16_t* name;
    // False only for no. 29. Since no. 28's name is contained in no. 29's and no. 28 comes first,
    // a template named as no. 29 still reduces to no. 28's name.
    bool searched;
    PhotoXmlWriter writer;
    // An empty literal here, and in the two fields below, becomes an empty QString, which callers
    // read as none. For example, isExpressway is true only for a non-empty dtdSubFolder, which
    // holds for nos. 24 to 27.
    const char16_t* group;
    const char16_t* styleSheet;
    const char16_t* dtdSubFolder;
};

// The names are stored exactly as the standards' templates carry them; nos. 85 and 86 are cut short as stored.
// One row a line, as the table reads.
// clang-format off
const Row kRows[] = {
    {1, u"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {2, u"国土交通省 デジタル写真管理情報基準 H16年6月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {3, u"国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO03.DTD）", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {4, u"国土交通省 デジタル写真管理情報基準 H18年1月版（PHOTO04.DTD）", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {5, u"国土交通省 デジタル写真管理情報基準 H20年5月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {6, u"国土交通省 デジタル写真管理情報基準 H22年9月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {7, u"国土交通省 デジタル写真管理情報基準 H28年3月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {8, u"国土交通省 官庁営繕工事電子納品要領(機械設備工事) 平成14年11月改訂版", true, PhotoXmlWriter::CreatePXml6, u"", u"", u""},
    {9, u"国土交通省 官庁営繕工事電子納品要領(建築工事) 平成14年11月改訂版", true, PhotoXmlWriter::CreatePXml6, u"", u"", u""},
    {10, u"国土交通省 官庁営繕工事電子納品要領(電気設備工事) 平成14年11月改訂版", true, PhotoXmlWriter::CreatePXml6, u"", u"", u""},
    {11, u"国土交通省 官庁営繕工事電子納品要領(機械設備工事) 平成24年版", true, PhotoXmlWriter::CreatePXml6, u"05", u"", u""},
    {12, u"国土交通省 官庁営繕工事電子納品要領(建築工事) 平成24年版", true, PhotoXmlWriter::CreatePXml6, u"05", u"", u""},
    {13, u"国土交通省 官庁営繕工事電子納品要領(電気設備工事) 平成24年版", true, PhotoXmlWriter::CreatePXml6, u"05", u"", u""},
    {14, u"農林水産省 電子化写真データの作成要領 Ｈ１５年４月版", true, PhotoXmlWriter::CreatePXml3, u"02_200304", u"", u""},
    {15, u"農林水産省 電子化写真データの作成要領 H17年4月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {16, u"農林水産省 電子化写真データの作成要領 H17年4月版(平成18年正誤表対応版)", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {17, u"農林水産省 電子化写真データの作成要領 H17年4月版(平成19年正誤表対応版)", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {18, u"農林水産省 電子化写真データの作成要領 H23年3月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {19, u"農林水産省 電子化写真データの作成要領 H31年3月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {20, u"水資源開発公団 デジタル写真管理情報基準 Ｈ１２年１２月版", true, PhotoXmlWriter::CreatePXml, u"01", u"", u""},
    {21, u"日本道路公団 工事記録写真等撮影要領 Ｈ１４年１２月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {22, u"日本高速道路 工事記録写真等撮影要領 H18年7月版", true, PhotoXmlWriter::CreatePXml2, u"03", u"", u""},
    {23, u"日本道路公団 工事記録写真等撮影要領（施設編）H16年4月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {24, u"日本高速道路 工事記録写真等撮影要領 H24年7月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"", u"003201207JH"},
    {25, u"NEXCO東日本 工事記録写真等撮影要領 H27年10月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"", u"003201207JH"},
    {26, u"日本高速道路 工事記録写真等撮影要領 H28年7月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"", u"003201207JH"},
    {27, u"日本高速道路 工事記録写真等撮影要領 H29年7月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"", u"003201207JH"},
    {28, u"高知県 デジタル写真管理情報基準 H16年4月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {29, u"高知県 デジタル写真管理情報基準 H16年4月版（設計）", false, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {30, u"高知県 電子納品に関する運用ガイドライン H17年6月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {31, u"高知県 電子納品に関する運用ガイドライン H18年4月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {32, u"高知県 電子納品に関する運用ガイドライン H19年4月版(PHOTO04.DTD)", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {33, u"高知県 電子納品に関する運用ガイドライン H20年4月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {34, u"高知県 電子納品に関する運用ガイドライン 第4版　H21年6月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO04.XSL", u""},
    {35, u"高知県 電子納品に関する運用ガイドライン 第4.1版　H23年6月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {36, u"高知県 電子納品に関する運用ガイドライン 第5.0版　H30年11月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {37, u"愛知県 デジタル写真管理情報基準 H16年3月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {38, u"愛知県 デジタル写真管理情報基準 H18年3月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {39, u"石川県 デジタル写真管理情報基準 H15年4月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {40, u"石川県 デジタル写真管理情報基準 H16年10月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {41, u"秋田県 電子納品に関する事前協議ガイドライン H16年3月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {42, u"岐阜県 デジタル写真管理情報基準 H17年4月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {43, u"岐阜県 デジタル写真管理情報基準 H18年4月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {44, u"岐阜県 デジタル写真管理情報基準 H19年4月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {45, u"岐阜県 デジタル写真管理情報基準 H21年4月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO05.XSL", u""},
    {46, u"静岡県 電子納品運用ガイドライン H17年4月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {47, u"大阪府 デジタル写真管理情報基準運用ガイドライン H16年11月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {48, u"香川県 デジタル写真管理情報基準 H17年3月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {49, u"香川県 デジタル写真管理情報基準 H23年4月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {50, u"広島市 電子納品の手引 H16年版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {51, u"広島市 電子納品の手引 H19年12月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {52, u"広島市 電子納品の手引 H25年3月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {53, u"広島市水道局 工事記録写真撮影要領(平成27年1月版)", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {54, u"広島県 デジタル写真管理情報基準 H19年5月版（PHOTO04.DTD）", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {55, u"広島県 電子納品実施要領 H20年5月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {56, u"広島県 電子納品実施要領 H24年度版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {57, u"広島県 電子納品等運用ガイドライン【土木工事】 H25年度版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {58, u"広島県 電子納品等運用ガイドライン【土木工事】 H30年度版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {59, u"横浜市 デジタル写真管理情報基準 H17年7月版", true, PhotoXmlWriter::CreatePXml4, u"03", u"PHOTO03.XSL", u""},
    {60, u"横浜市 デジタル写真管理情報基準 H19年3月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {61, u"横浜市 デジタル写真管理情報基準(案) H19年3月版（PHOTO04DTD)", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {62, u"横浜市 デジタル写真管理情報基準 H23年1月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {63, u"東北電力 デジタル写真管理情報基準　補足事項　 H15年4月版", true, PhotoXmlWriter::CreatePXml2, u"02", u"", u""},
    {64, u"東京都水道局　デジタル写真管理情報基準 平成20年9月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {65, u"東京都港湾局CALSEC電子納品運用ガイドライン(案) 平成19年4月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {66, u"東京都建設局　電子納品運用ガイドライン　平成25年4月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {67, u"日本下水道事業団　工事記録写真電子納品要領 H19年8月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {68, u"日本下水道事業団　工事記録写真電子納品要領 H20年4月版", true, PhotoXmlWriter::CreatePXml5, u"04", u"PHOTO04.XSL", u""},
    {69, u"日本下水道事業団　工事記録写真電子納品要領 H21年6月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {70, u"日本下水道事業団　工事記録写真電子納品要領 H24年4月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {71, u"日本下水道事業団　工事記録写真電子納品要領 H24年4月版(補足・追記版)", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {72, u"日本下水道事業団　工事記録写真電子管理要領H31年4月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {73, u"福島県生活環境部 除染業務にかかる技術指針 H24年1月版", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {74, u"環境省　『除染等の処置に係るガイドライン　平成23年12月　第1版』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {75, u"環境省　『除染等の処置に係るガイドライン　平成25年5月　第2版』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {76, u"内閣府　原子力災害対策本部　『除染技術カタログ　平成23年11月』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {77, u"日本原子力研究開発機構　福島技術本部　『除染作業に関する手引き　平成24年8月』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {78, u"農林水産省　『農地除染対策の技術書（第2編施工編）　平成25年2月』（農林水産省 電子化写真データの作成要領 H23年3月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {79, u"文部科学省　『放射線測定に関するガイドライン　平成23年10月』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {80, u"林野庁　『森林における放射性物質の除去及び拡散抑制等に関する技術的な指針　平成24年4月』（農林水産省 電子化写真データの作成要領 H23年3月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {81, u"二本松市　『二本松市除染マニュアル（第１版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {82, u"いわき市　『いわき市　放射線量低減のための除染マニュアル（配布版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {83, u"鏡石町　『鏡石町除染実施計画（第2版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {84, u"玉川村　『玉川村除染実施計画（第2版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {85, u"郡山市　『郡山市ふるさと再生除染実施計画（第3版）』（国土交通省 デジタル写真管理情報基準 H22年9月版） を取", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {86, u"三郷市　『生活空間における放射線量低減化対策に係る手引き(第2版）』（国土交通省 デジタル写真管理情報基準 H2", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {87, u"三春町　『三春町除染実施計画（第2版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {88, u"新地町　『新地町除染実施計画（第3版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {89, u"須賀川市　『須賀川市除染実施計画（第1版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {90, u"石川町　『石川町除染実施計画（第2版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {91, u"川俣町　『川俣町放射性物質除染実施計画（第3版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {92, u"田村市　『田村市除染実施計画（第2版）』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
    {93, u"福島市　『福島市除染マニュアル(第2版)』（国土交通省 デジタル写真管理情報基準 H22年9月版）", true, PhotoXmlWriter::CreatePXml6, u"05", u"PHOTO05.XSL", u""},
};
// clang-format on

QString text(const char16_t* s)
{
    // Reads up to the literal's terminating zero, so u"" yields an empty QString.
    return QString::fromUtf16(s);
}

} // namespace

const QList<DeliveryStandard>& DeliveryStandards()
{
    // A function-local static is built once, on the first call, and the language runs that build
    // once even when threads race. Every later call returns the same list, so pointers into it
    // stay valid.
    static const QList<DeliveryStandard> table = [] {
        QList<DeliveryStandard> out;
        // Keeps table order, which is the search order of GetBaseYoryoName and makes index i hold
        // row no. i + 1.
        for (const Row& r : kRows)
            out.append(
                {r.no, text(r.name), r.searched, r.writer, text(r.group), text(r.styleSheet), text(r.dtdSubFolder)});
        return out;
    }();
    return table;
}

const DeliveryStandard* FindDeliveryStandard(const QString& name)
{
    // Maps each exact name to its list position and is built on the first lookup. If two rows
    // shared a name, insert would keep the later row's position.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> out;
        // Builds the list first if no one has asked for it yet.
        const QList<DeliveryStandard>& table = DeliveryStandards();
        for (qsizetype i = 0; i < table.size(); ++i)
            out.insert(table[i].name, i);
        return out;
    }();
    const auto it = index.constFind(name);
    // The pointer aims into the static list. Any text that differs from a stored name, even only
    // in full-width against half-width digits or by an added suffix, gives nullptr.
    return it == index.cend() ? nullptr : &DeliveryStandards()[*it];
}

QString GetBaseYoryoName(const QString& templateName)
{
    // The first match in table order wins, and the match is case-sensitive containment. A template
    // named exactly as no. 74 holds no. 6's name inside its parentheses, so the answer is no. 6's
    // name, and the writer and group then follow no. 6. Likewise no. 78 reduces to no. 18.
    for (const DeliveryStandard& s : DeliveryStandards())
        if (s.searched && templateName.contains(s.name))
            return s.name;
    // Also the answer for an empty template name, since no stored name is empty.
    return QString();
}

// Uses the exact name, not the base name: no. 74's own name answers PHOTO05.XSL, while the same
// name with any text added answers "". The style sheet belongs to the row, not the group: no. 34
// has group 05 with PHOTO04.XSL, and no. 35 has the same group with PHOTO05.XSL.
QString GetXslFileName(const QString& templateName)
{
    const DeliveryStandard* s = FindDeliveryStandard(templateName);
    return s ? s->styleSheet : QString();
}
