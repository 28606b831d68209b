// Cross-checks of the installation's data in the program folder of the build: the files the start-up, the start
// menu, the catalogue, the album model and the data-folder refresh read must exist, name each other correctly and
// have the form their readers expect, byte for byte.
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
const QString kNoMaster = QStringLiteral("(マスタなし)");
const QString kCustomerStandard = QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版");
const QString kPhoto02Standard = QStringLiteral("国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版");

// The fifteen attributes of a template item, in the order the data writes them.
const QStringList kItemAttributes = {
    "Key", "Caption", "Description", "Value", "Visible", "PropertyType", "SelectItems", "Locked",
    "ExportXML", "Essential", "Length", "DataType", "Sample", "AllowCustomize", "MultiValue"};
const QStringList kBooleanAttributes = {"Visible", "Locked", "ExportXML", "Essential", "AllowCustomize",
                                        "MultiValue"};
const QStringList kDrawingStems = {"記録形式", "参考図ファイル名", "参考図ファイル日本語名", "参考図タイトル",
                                   "参考図-MIME", "付加情報予備"};

QString programDir()
{
    return QStringLiteral(PICTORUM_TEST_PROGRAM_DIR);
}

QString inProgram(const QString& relative)
{
    return programDir() + QLatin1Char('/') + relative;
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

QString str(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

QString nodeName(const xmlNode* n)
{
    return str(n->name);
}

bool hasAttr(xmlNode* n, const char* name)
{
    return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

QString attr(xmlNode* n, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(utf8.constData()));
    const QString out = str(v);
    xmlFree(v);
    return out;
}

QString text(xmlNode* n)
{
    xmlChar* v = xmlNodeGetContent(n);
    const QString out = str(v);
    xmlFree(v);
    return out;
}

QStringList attributeNames(xmlNode* n)
{
    QStringList names;
    for (xmlAttr* a = n->properties; a; a = a->next)
        names << str(a->name);
    return names;
}

std::vector<xmlNode*> children(xmlNode* n)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        out.push_back(c);
    return out;
}

std::vector<xmlNode*> elements(xmlNode* n)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c : children(n))
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

xmlNode* firstElement(xmlNode* n, const QString& name)
{
    for (xmlNode* c : elements(n))
        if (nodeName(c) == name)
            return c;
    return nullptr;
}

// Reads a data file written as Shift_JIS XML: the first line must be the declaration, the bytes must be code page
// 932 (the program decodes them as windows-31j, not as the strict JIS table, which lacks characters such as "№"),
// and the document is parsed with whitespace-only text dropped, as the program's loader sees it.
Doc loadDataXml(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    bool lossless = false;
    const QString decoded = platform::fromCp932(bytes);
    const QByteArray again = platform::toCp932(decoded, &lossless);
    EXPECT_TRUE(lossless && again == bytes) << path.toStdString() << " is not clean CP932 text";
    EXPECT_TRUE(decoded.startsWith(kDeclaration + QStringLiteral("\r\n")))
        << path.toStdString() << " does not begin with the Shift_JIS declaration line";
    const QByteArray utf8 = decoded.toUtf8();
    xmlDoc* doc = xmlReadMemory(utf8.constData(), int(utf8.size()), path.toUtf8().constData(), "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR
                                    | XML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr) << path.toStdString() << " does not parse";
    return Doc(doc);
}

xmlNode* root(const Doc& d)
{
    return d ? xmlDocGetRootElement(d.get()) : nullptr;
}

// Every node down to `levels` levels below `n` is an element: no text, comment or processing instruction that a
// reader walking "every child node" would trip over.
void expectOnlyElements(xmlNode* n, const QString& where, int levels = 1000)
{
    if (levels <= 0)
        return;
    for (xmlNode* c : children(n)) {
        EXPECT_EQ(c->type, XML_ELEMENT_NODE) << where.toStdString() << ": non-element node below <"
                                              << nodeName(n).toStdString() << ">";
        if (c->type == XML_ELEMENT_NODE)
            expectOnlyElements(c, where, levels - 1);
    }
}

QStringList readLines(const QString& path)
{
    bool ok = false;
    const QStringList lines = platform::readLinesCp932(path, &ok);
    EXPECT_TRUE(ok) << "cannot read " << path.toStdString();
    return lines;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "cannot read " << path.toStdString();
    return f.readAll();
}

// One line of "Ystatus.ini".
struct StatusLine {
    QString file;
    QString shown;
    QString tab;
};

std::vector<StatusLine> statusLines()
{
    std::vector<StatusLine> out;
    for (const QString& line : readLines(inProgram("Env/Ystatus.ini"))) {
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        EXPECT_EQ(f.size(), 3) << "status line " << line.toStdString();
        out.push_back({f.value(0), f.value(1), f.value(2)});
    }
    return out;
}

// The entries of an environment file, in file order.
QList<QPair<QString, QString>> environment(const QString& file)
{
    QList<QPair<QString, QString>> out;
    const Doc d = loadDataXml(inProgram("Env/" + file));
    for (xmlNode* e : elements(root(d))) {
        if (nodeName(e) != "OrvaneEnv")
            continue;
        EXPECT_TRUE(hasAttr(e, "Name") && hasAttr(e, "Value")) << file.toStdString() << ": entry without Name or Value";
        out.append({attr(e, "Name"), attr(e, "Value")});
    }
    return out;
}

QString envValue(const QList<QPair<QString, QString>>& env, const QString& name)
{
    for (const auto& p : env)
        if (p.first == name)
            return p.second;
    return {};
}

// Default template name -> environment file, for the shown lines in file order (the start menu's standard list:
// the first entry of a name wins).
QHash<QString, QString> offeredStandards()
{
    QHash<QString, QString> out;
    for (const StatusLine& s : statusLines()) {
        if (s.shown != "1")
            continue;
        const QString t = envValue(environment(s.file), "DefaultTemplateName");
        if (!out.contains(t))
            out.insert(t, s.file);
    }
    return out;
}

// Every template folder an environment names, with the edition of the environments that name it.
QHash<QString, QString> templateFolders()
{
    QHash<QString, QString> out;
    const QStringList envs = QDir(inProgram("Env")).entryList({"*.env"}, QDir::Files);
    for (const QString& e : envs) {
        const auto env = environment(e);
        out.insert(envValue(env, "TemplateFolder"), envValue(env, "Edition"));
    }
    return out;
}

struct Template {
    Doc doc;
    QHash<QString, QList<xmlNode*>> lists; // list element name -> items
};

Template loadTemplate(const QString& path)
{
    Template t;
    t.doc = loadDataXml(path);
    for (xmlNode* e : elements(root(t.doc))) {
        const QString name = nodeName(e);
        if (name.endsWith("PropertyList")) {
            QList<xmlNode*> items;
            for (xmlNode* p : elements(e))
                items << p;
            t.lists.insert(name, items);
        }
    }
    return t;
}

xmlNode* item(const Template& t, const QString& list, const QString& key)
{
    for (xmlNode* p : t.lists.value(list))
        if (attr(p, "Key") == key)
            return p;
    return nullptr;
}

bool isDrawingKey(const QString& key)
{
    return key.contains("参考図") || key.contains("記録形式") || key.contains("付加情報");
}

// Keys of the photo items that take a database column, in column order (PCol1, PCol2, ...).
QStringList columnKeys(const Template& t)
{
    QStringList out;
    for (xmlNode* p : t.lists.value("PhotoPropertyList"))
        if (!isDrawingKey(attr(p, "Key")))
            out << attr(p, "Key");
    return out;
}

bool isDottedVersion(const QString& v)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return re.match(v).hasMatch();
}

} // namespace

TEST(InstallData, EveryEnvironmentOfTheStatusFileExistsAndNamesAnExistingTemplate)
{
    const auto lines = statusLines();
    ASSERT_FALSE(lines.empty());
    QSet<QString> named;
    for (const StatusLine& s : lines) {
        SCOPED_TRACE(s.file.toStdString());
        EXPECT_FALSE(named.contains(s.file)) << "named twice";
        named.insert(s.file);
        EXPECT_TRUE(s.shown == "0" || s.shown == "1");
        bool tabOk = false;
        const int tab = s.tab.toInt(&tabOk);
        EXPECT_TRUE(tabOk && tab >= 0 && tab <= 4) << "tab " << s.tab.toStdString();
        ASSERT_TRUE(QFileInfo(inProgram("Env/" + s.file)).isFile());

        const auto env = environment(s.file);
        const QString folder = envValue(env, "TemplateFolder");
        const QString name = envValue(env, "DefaultTemplateName");
        EXPECT_FALSE(folder.isEmpty());
        EXPECT_FALSE(folder.contains('/') || folder.contains('\\')) << "one folder below the program folder";
        EXPECT_TRUE(QFileInfo(inProgram(folder)).isDir()) << "template folder " << folder.toStdString();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(QFileInfo(inProgram(folder + '/' + name)).isFile()) << "template " << name.toStdString();
        EXPECT_EQ(envValue(env, "MasterFolder"), "Masters");
        const QString master = envValue(env, "DefaultMasterName");
        EXPECT_TRUE(master == kNoMaster || QFileInfo(inProgram("Masters/" + master)).isFile());
        EXPECT_TRUE(QStringList({"工事", "設計", "一般"}).contains(envValue(env, "Edition")));
    }
    // The standards-order window lists environment files the status file leaves out as shown; there are none.
    for (const QString& e : QDir(inProgram("Env")).entryList(QDir::Files))
        if (e != "Ystatus.ini")
            EXPECT_TRUE(named.contains(e)) << e.toStdString() << " is missing from Ystatus.ini";
}

TEST(InstallData, TheFixedEnvironmentsPlayTheirRoles)
{
    struct Case {
        const char* file;
        const char* edition;
        QString defaultTemplate; // empty: any
        const char* shown;
    };
    const std::vector<Case> cases = {
        // The first environment names the standard the second offers already: offered once.
        {"Orvane1.env", "工事", {}, "0"},
        {"Orvane2.env", "工事", {}, "1"},
        {"OrvaneI.env", "一般", {}, "1"},
        {"OrvaneC.env", "一般", kCustomerStandard, "1"},
    };
    const auto lines = statusLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto env = environment(c.file);
        EXPECT_EQ(envValue(env, "Edition"), QString::fromUtf8(c.edition));
        if (!c.defaultTemplate.isEmpty())
            EXPECT_EQ(envValue(env, "DefaultTemplateName"), c.defaultTemplate);
        bool found = false;
        for (const StatusLine& s : lines)
            if (s.file == c.file) {
                found = true;
                EXPECT_EQ(s.shown, c.shown);
            }
        EXPECT_TRUE(found);
    }
    // A general album's template folder holds the default template that the template editor starts from.
    EXPECT_TRUE(QFileInfo(inProgram(envValue(environment("OrvaneI.env"), "TemplateFolder") + "/DefaultTemplate")).isFile());
}

TEST(InstallData, EveryRequiredStandardIsOfferedUnderItsExactName)
{
    // The start menu, the catalogue and the command-line import find the environment by the template name.
    const QHash<QString, QString> offered = offeredStandards();
    for (const QString& name : {QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版"),
                                QStringLiteral("国土交通省 デジタル写真管理情報基準 H22年9月版"),
                                QStringLiteral("国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版"),
                                QStringLiteral("農林水産省 電子化写真データの作成要領 H31年3月版"),
                                QStringLiteral("一般写真アルバム"), kCustomerStandard})
        EXPECT_TRUE(offered.contains(name)) << name.toStdString() << " is not offered by a shown environment";
}

TEST(InstallData, EveryCatalogueItemNamesADefinitionThatLeadsToAnOfferedStandard)
{
    const Doc catalogue = loadDataXml(inProgram("Def/ModeList.xml"));
    ASSERT_NE(root(catalogue), nullptr);
    expectOnlyElements(root(catalogue), "ModeList.xml", 2); // categories and sections

    QStringList definitions;
    for (xmlNode* category : elements(root(catalogue))) {
        EXPECT_FALSE(attr(category, "Name").isEmpty());
        const bool others = attr(category, "Name") == "その他";
        for (xmlNode* node : elements(category)) {
            if (others) {
                if (attr(node, "Visible") == "1" && !text(node).isEmpty())
                    definitions << text(node);
                continue;
            }
            EXPECT_FALSE(attr(node, "Name").isEmpty());
            for (xmlNode* entry : elements(node))
                if (attr(entry, "Offered") == "1")
                    definitions << attr(entry, "EnvFile");
        }
    }
    ASSERT_FALSE(definitions.isEmpty());

    QHash<QString, QString> templateOfPhotoStandard; // lower-cased photo standard -> template name (first line wins)
    for (const QString& line : readLines(inProgram("IniFiles/ykf_template.ini"))) {
        const QStringList f = line.split(',');
        if (f.size() >= 2 && !templateOfPhotoStandard.contains(f[0].toLower()))
            templateOfPhotoStandard.insert(f[0].toLower(), f[1]);
    }
    const QHash<QString, QString> offered = offeredStandards();

    for (const QString& file : definitions) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo(inProgram("Def/" + file)).isFile());
        const Doc def = loadDataXml(inProgram("Def/" + file));
        xmlNode* r = root(def);
        ASSERT_NE(r, nullptr);
        const QString kind = text(firstElement(r, "Kind"));
        EXPECT_TRUE(kind.startsWith("koji") || kind.startsWith("sekkei")) << kind.toStdString();
        EXPECT_FALSE(text(firstElement(r, "Name")).isEmpty());
        xmlNode* combination = firstElement(r, "Combination");
        ASSERT_NE(combination, nullptr);
        QString photo;
        for (xmlNode* c : elements(combination))
            if (nodeName(c).toLower() == "photo")
                photo = text(c);
        ASSERT_FALSE(photo.isEmpty());
        // The export merges the applied-standard code only for photo settings files whose name holds "PHOTO".
        EXPECT_TRUE(photo.contains("PHOTO"));
        const QString templateName = templateOfPhotoStandard.value(photo.toLower());
        EXPECT_FALSE(templateName.isEmpty()) << "no template line for " << photo.toStdString();
        EXPECT_TRUE(offered.contains(templateName)) << templateName.toStdString() << " has no shown environment";
    }
}

TEST(InstallData, EveryTemplateParsesAndEveryItemHasTheFifteenAttributes)
{
    const QHash<QString, QString> folders = templateFolders();
    ASSERT_FALSE(folders.isEmpty());
    int templates = 0;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const bool publicWorks = it.value() != "一般";
        for (const QString& name : QDir(inProgram(it.key())).entryList(QDir::Files)) {
            SCOPED_TRACE((it.key() + '/' + name).toStdString());
            ++templates;
            const Template t = loadTemplate(inProgram(it.key() + '/' + name));
            xmlNode* r = root(t.doc);
            ASSERT_NE(r, nullptr);
            EXPECT_FALSE(nodeName(r).contains("UserCreate")) << "shipped templates are system templates";
            expectOnlyElements(r, name);
            for (const QString& list : {"BasePropertyList", "AlbumPropertyList", "PhotoPropertyList"})
                EXPECT_TRUE(t.lists.contains(list)) << "no " << list.toStdString();

            for (auto l = t.lists.cbegin(); l != t.lists.cend(); ++l) {
                QSet<QString> keys;
                for (xmlNode* p : l.value()) {
                    const QString key = attr(p, "Key");
                    SCOPED_TRACE(key.toStdString());
                    // The schema upgrade selects "//PhotoPropertyList/Property".
                    EXPECT_EQ(nodeName(p), "Property");
                    EXPECT_EQ(attributeNames(p), kItemAttributes);
                    for (const QString& b : kBooleanAttributes)
                        EXPECT_TRUE(attr(p, b) == "True" || attr(p, b) == "False") << b.toStdString();
                    bool lengthOk = false;
                    const int length = attr(p, "Length").toInt(&lengthOk);
                    EXPECT_TRUE(lengthOk && length >= 0 && length <= 32767);
                    EXPECT_FALSE(key.isEmpty());
                    EXPECT_FALSE(keys.contains(key)) << "key twice";
                    keys.insert(key);
                    if (attr(p, "MultiValue") == "True")
                        EXPECT_TRUE(key.endsWith("001")) << "a repeatable item ships as its copy 001";
                    const QString type = attr(p, "PropertyType");
                    EXPECT_TRUE(QStringList({"Text", "CheckBox", "ComboText", "ComboList", "Date", "Number"})
                                    .contains(type)) << type.toStdString();
                }
            }

            xmlNode* albumName = item(t, "AlbumPropertyList", "アルバム名");
            EXPECT_NE(albumName, nullptr) << "a new album names itself through アルバム名";
            xmlNode* fileName = item(t, "PhotoPropertyList", "写真ファイル名");
            ASSERT_NE(fileName, nullptr);
            EXPECT_EQ(attr(fileName, "Caption"), "写真ファイル名");
            EXPECT_EQ(attr(fileName, "Visible"), "True");
            EXPECT_EQ(attr(fileName, "Locked"), "True");

            // Database columns: PCol2 drives the print flag in every album, PCol3 and PCol4 the delivery and
            // digest flags in public-works albums; at most 40 columns.
            const QStringList columns = columnKeys(t);
            EXPECT_LE(columns.size(), 40);
            // PHOTO02.DTD wants シリアル番号 before 写真ファイル名, and that writer keeps the items' order: its
            // template swaps the two, so that PCol2 to PCol4 stay where every album has them.
            if (name == kPhoto02Standard) {
                EXPECT_EQ(columns.value(0), "シリアル番号");
                EXPECT_EQ(columns.value(4), "写真ファイル名");
            } else {
                EXPECT_EQ(columns.value(0), "写真ファイル名");
            }
            EXPECT_EQ(columns.value(1), "印刷対象");
            EXPECT_EQ(attr(item(t, "PhotoPropertyList", "印刷対象"), "Caption"), "印刷");
            if (publicWorks) {
                EXPECT_EQ(columns.value(2), "電子納品対象");
                EXPECT_EQ(columns.value(3), "ダイジェスト対象");
                EXPECT_EQ(attr(item(t, "PhotoPropertyList", "電子納品対象"), "Caption"), "電子納品");
                EXPECT_EQ(attr(item(t, "PhotoPropertyList", "ダイジェスト対象"), "Caption"), "ﾀﾞｲｼﾞｪｽﾄ");
                EXPECT_NE(item(t, "PhotoPropertyList", "シリアル番号"), nullptr) << "the delivery writers need it";
            }

            // Drawing items: either none or all six groups of copy 001 (the album loader adds further copies of
            // each), and no other key that the database mapping would take for a drawing item.
            int drawingItems = 0;
            for (xmlNode* p : t.lists.value("PhotoPropertyList")) {
                const QString key = attr(p, "Key");
                if (!isDrawingKey(key))
                    continue;
                ++drawingItems;
                EXPECT_TRUE(key.endsWith("001") && kDrawingStems.contains(key.chopped(3))) << key.toStdString();
                EXPECT_EQ(attr(p, "MultiValue"), "True") << key.toStdString();
            }
            EXPECT_TRUE(drawingItems == 0 || drawingItems == kDrawingStems.size());

            for (const char* ref : {"Tree", "Master"}) {
                xmlNode* e = firstElement(r, ref);
                if (e)
                    EXPECT_TRUE(QFileInfo(inProgram("Masters/" + attr(e, "File"))).isFile())
                        << ref << " names " << attr(e, "File").toStdString();
            }
        }
    }
    EXPECT_GE(templates, 7);
}

TEST(InstallData, ThePhotoXmlTemplatesCarryEveryKeyTheProgramAddresses)
{
    const QStringList photo05 = {
        "写真ファイル名", "写真ファイル日本語名", "メディア番号", "写真-大分類", "写真区分", "工種", "種別", "細別",
        "写真タイトル", "工種区分予備001", "撮影箇所", "撮影年月日", "代表写真", "提出頻度写真", "施工管理値",
        "請負者説明文", "作業内容", "記録形式001", "参考図ファイル名001", "参考図ファイル日本語名001",
        "参考図タイトル001", "参考図-MIME001", "付加情報予備001", "印刷対象", "電子納品対象", "ダイジェスト対象",
        "シリアル番号"};
    const QStringList photo02 = {
        "写真ファイル名", "写真ファイル日本語名", "メディア番号", "写真-大分類", "写真区分", "工種", "種別", "細別",
        "写真タイトル", "工種区分予備001", "撮影箇所", "撮影年月日", "施工管理値", "請負者説明文", "記録形式001",
        "参考図ファイル名001", "参考図ファイル日本語名001", "参考図タイトル001", "参考図-MIME001", "付加情報予備001",
        "印刷対象", "電子納品対象", "ダイジェスト対象", "シリアル番号"};
    const QStringList album02 = {"アルバム名", "発注年度", "工事番号", "工事名称", "工事箇所", "工期開始日",
                                 "工期終了日", "河川路線名等", "発注者-大分類", "発注者-中分類", "発注者-小分類",
                                 "発注者コード", "請負者名", "請負者コード", "請負者備考"};
    struct Case {
        QString name;
        QStringList photoKeys;
        QStringList baseKeys;
        QString appliedStandard; // 適用要領基準, empty when the edition has none
        QStringList albumKeys;
    };
    const std::vector<Case> cases = {
        {"国土交通省 デジタル写真管理情報基準 H28年3月版", photo05, {"写真フォルダ名", "参考図フォルダ名", "適用要領基準"},
         "土木201603-01", {"アルバム名"}},
        {"国土交通省 デジタル写真管理情報基準 H22年9月版", photo05, {"写真フォルダ名", "参考図フォルダ名", "適用要領基準"},
         "土木201009-01", {"アルバム名"}},
        {"農林水産省 電子化写真データの作成要領 H31年3月版", photo05, {"写真フォルダ名", "参考図フォルダ名", "適用要領基準"},
         "農村振興土木201903-01", {"アルバム名"}},
        {"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", photo02,
         {"写真フォルダ名", "参考図フォルダ名", "ソフトウェア名", "バージョン情報", "メーカ名", "メーカ連絡先",
          "ソフトメーカ用TAG"},
         {}, album02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Template t = loadTemplate(inProgram("Template/" + c.name));
        ASSERT_NE(root(t.doc), nullptr);
        for (const QString& k : c.photoKeys)
            EXPECT_NE(item(t, "PhotoPropertyList", k), nullptr) << "photo item " << k.toStdString();
        for (const QString& k : c.baseKeys)
            EXPECT_NE(item(t, "BasePropertyList", k), nullptr) << "base item " << k.toStdString();
        for (const QString& k : c.albumKeys)
            EXPECT_NE(item(t, "AlbumPropertyList", k), nullptr) << "album item " << k.toStdString();
        if (!c.appliedStandard.isEmpty())
            EXPECT_EQ(attr(item(t, "BasePropertyList", "適用要領基準"), "Value"), c.appliedStandard);
        EXPECT_EQ(attr(item(t, "BasePropertyList", "写真フォルダ名"), "Value"), "PHOTO/PIC");
        // The intake writes the dashed date form when the item allows ten characters.
        EXPECT_EQ(attr(item(t, "PhotoPropertyList", "撮影年月日"), "Length"), "10");
        EXPECT_EQ(attr(item(t, "PhotoPropertyList", "撮影年月日"), "PropertyType"), "Date");
        // Items that the delivery data does not carry are not checked as delivery data.
        for (const QString& k : {"印刷対象", "電子納品対象", "ダイジェスト対象", "作業内容"})
            if (xmlNode* p = item(t, "PhotoPropertyList", k))
                EXPECT_EQ(attr(p, "ExportXML"), "False") << k.toStdString();
    }
}

TEST(InstallData, TheCustomerTemplateCarriesTheItemsOfItsEdition)
{
    const Template t = loadTemplate(inProgram("TemplateC/" + kCustomerStandard));
    ASSERT_NE(root(t.doc), nullptr);
    for (const QString& k : {"工事件名org", "請負者名org"})
        EXPECT_NE(item(t, "AlbumPropertyList", k), nullptr) << k.toStdString();
    // The grid composes 鉄塔№（自） and 撮影箇所, two columns either side of 工種; 作業内容 follows 工種 and the state
    // column follows 検査結果.
    const QStringList keys = columnKeys(t);
    const int workType = int(keys.indexOf("工種"));
    ASSERT_GE(workType, 2);
    EXPECT_EQ(keys.value(workType - 2), "鉄塔№（自）");
    EXPECT_EQ(keys.value(workType + 1), "作業内容");
    EXPECT_EQ(keys.value(workType + 2), "撮影箇所");
    EXPECT_EQ(keys.value(keys.indexOf("検査結果") + 1), "伝送状態");
    for (const QString& k : {"写真タイトル", "撮影年月日", "撮影者", "至", "回線別", "撮影位置", "撮影状態", "撮影位置２",
                             "撮影位置３", "備考", "中間検査", "検査年月日", "検査者", "伝送処理"})
        EXPECT_TRUE(keys.contains(k)) << k.toStdString();
    EXPECT_EQ(attr(item(t, "PhotoPropertyList", "検査結果"), "SelectItems"), "○：合格;×：再検査;－：対象外");

    // Its work types and work contents come from the customer list data.
    const Doc list = loadDataXml(inProgram("halven/hal_cmblist.xml"));
    ASSERT_NE(root(list), nullptr);
    ASSERT_FALSE(elements(root(list)).empty());
    for (xmlNode* type : elements(root(list))) {
        EXPECT_FALSE(attr(type, "Name").isEmpty());
        for (xmlNode* work : elements(type)) {
            EXPECT_FALSE(attr(work, "Name").isEmpty());
            EXPECT_TRUE(hasAttr(work, "Check"));
        }
    }
    expectOnlyElements(root(list), "hal_cmblist.xml");
}

TEST(InstallData, MastersAreFolderTreesNamedLikeTheirFiles)
{
    const QStringList masters = QDir(inProgram("Masters")).entryList(QDir::Files);
    ASSERT_FALSE(masters.isEmpty());
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:,;*?\"<>|]"));
    for (const QString& m : masters) {
        SCOPED_TRACE(m.toStdString());
        const Doc d = loadDataXml(inProgram("Masters/" + m));
        xmlNode* r = root(d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(nodeName(r), "Master");
        EXPECT_EQ(attr(r, "Name"), m);
        expectOnlyElements(r, m);
        std::vector<xmlNode*> pending = elements(r);
        ASSERT_FALSE(pending.empty());
        while (!pending.empty()) {
            xmlNode* f = pending.back();
            pending.pop_back();
            const QString name = attr(f, "Name");
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(name.contains(forbidden)) << name.toStdString();
            bool numeric = false;
            name.toDouble(&numeric);
            EXPECT_FALSE(numeric) << "folder names may not read as a number";
            for (xmlNode* c : elements(f))
                pending.push_back(c);
        }
    }
}

TEST(InstallData, TheDeploymentListNamesOnlyFilesThatExist)
{
    const Doc list = loadDataXml(inProgram("QuillonFiles.xml"));
    xmlNode* r = root(list);
    ASSERT_NE(r, nullptr);
    expectOnlyElements(r, "QuillonFiles.xml", 2); // entries and their file elements
    QStringList deployed; // "path/file" of every file copied into the data folder
    QStringList paths;
    for (xmlNode* entry : elements(r)) {
        const QString path = attr(entry, "path");
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(hasAttr(entry, "path"));
        EXPECT_FALSE(path.contains('/')) << "folder keys use backslashes";
        // The refresh creates one level per entry: a parent folder's entry comes first.
        if (path.contains('\\'))
            EXPECT_TRUE(paths.contains(path.section('\\', 0, -2)));
        paths << path;
        EXPECT_TRUE(QFileInfo(inProgram(QString(path).replace('\\', '/'))).isDir());
        const QString ver = attr(entry, "ver");
        EXPECT_TRUE(ver.isEmpty() || isDottedVersion(ver)) << ver.toStdString();
        for (xmlNode* file : elements(entry)) {
            const QString name = text(file);
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(name.isEmpty());
            EXPECT_TRUE(QFileInfo(inProgram(QString(path).replace('\\', '/') + '/' + name)).isFile());
            EXPECT_TRUE(isDottedVersion(attr(file, "ver")));
            for (const char* flag : {"default", "Update"})
                if (hasAttr(file, flag))
                    EXPECT_TRUE(attr(file, flag) == "True" || attr(file, flag) == "False");
            if (attr(file, "default") == "True" || attr(file, "Update") == "True")
                deployed << path + '/' + name;
        }
    }
    // What the program reads from the data folder: the status file, the catalogue and the masters the templates
    // preselect in the master browser.
    EXPECT_TRUE(deployed.contains("Env/Ystatus.ini"));
    EXPECT_TRUE(deployed.contains("Def/ModeList.xml"));
    EXPECT_TRUE(deployed.contains("IniFiles/SConvert.ini"));
    EXPECT_TRUE(paths.contains("IniFiles"));
    for (const auto& folder : templateFolders().keys())
        for (const QString& name : QDir(inProgram(folder)).entryList(QDir::Files)) {
            const Template t = loadTemplate(inProgram(folder + '/' + name));
            if (xmlNode* m = firstElement(root(t.doc), "Master"))
                EXPECT_TRUE(deployed.contains("Masters/" + attr(m, "File"))) << attr(m, "File").toStdString();
        }
}

// The data check's tables: "xml.cod" holds comments and ranges of two hexadecimal codes with a description,
// "cod.xml" one element per character type, "SConvert.ini" one pair per line; all CP932 with CR LF.
TEST(InstallData, TheCheckTablesHaveTheFormsTheirReadersExpect)
{
    const QRegularExpression code(QStringLiteral("^[0-9A-F]{2}([0-9A-F]{2})?$"));
    for (const QString& file : {QStringLiteral("xml.cod"), QStringLiteral("IniFiles/SConvert.ini")}) {
        const QByteArray bytes = readBytes(inProgram(file));
        EXPECT_TRUE(bytes.endsWith("\r\n")) << file.toStdString();
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << file.toStdString() << " has a line end other than CR LF";
    }
    int ranges = 0;
    for (const QString& line : readLines(inProgram("xml.cod"))) {
        if (line.startsWith('#'))
            continue;
        const QStringList f = line.split(',');
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        EXPECT_TRUE(code.match(f[0]).hasMatch() && code.match(f[1]).hasMatch()) << line.toStdString();
        EXPECT_EQ(f[0].size(), f[1].size()) << line.toStdString();
        EXPECT_LE(f[0].toUInt(nullptr, 16), f[1].toUInt(nullptr, 16)) << line.toStdString();
        EXPECT_FALSE(f[2].isEmpty());
        ++ranges;
    }
    EXPECT_GT(ranges, 0);

    const Doc types = loadDataXml(inProgram("cod.xml"));
    expectOnlyElements(root(types), "cod.xml", 1);
    for (xmlNode* type : elements(root(types)))
        for (const QString& range : text(type).split(';')) {
            const QStringList ends = range.split('-');
            ASSERT_EQ(ends.size(), 2) << range.toStdString() << ": a single code would end at 0";
            EXPECT_TRUE(code.match(ends[0]).hasMatch() && code.match(ends[1]).hasMatch()) << range.toStdString();
        }

    const QStringList pairs = readLines(inProgram("IniFiles/SConvert.ini"));
    EXPECT_FALSE(pairs.isEmpty());
    for (const QString& line : pairs)
        EXPECT_EQ(line.count(';'), 1) << line.toStdString();
}

TEST(InstallData, MediaListHasTheSixMediaOfTheBackupTable)
{
    QStringList lines = readLines(inProgram("IniFiles/Media.ini"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ASSERT_EQ(lines.size(), 6);
    for (const QString& l : lines)
        EXPECT_FALSE(l.trimmed().isEmpty());
}

TEST(InstallData, BrandingFileGivesTheDefaultTitleAndNoSuffix)
{
    const QString path = inProgram("oem.ini");
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(platform::ReadProfileString("OEM", "TITLE", "?", path), "デジタル写真管理システム Orvane");
    EXPECT_EQ(platform::ReadProfileString("SETTING", "NAME", "?", path), "");
    EXPECT_EQ(platform::ReadProfileString("SETTING", "REGISTRY", "?", path), "");
    // The maker texts are left to the program's defaults: an empty key would override them.
    for (const char* key : {"COMPNAME", "ADDRESS", "TAG", "TITLE_MAKE", "COMPNAME_MAKE", "ADDRESS_MAKE", "TAG_MAKE"})
        EXPECT_EQ(platform::ReadProfileString("OEM", key, "?", path), "?") << key;
    // No line may read as an override line ("key;value") of the branding reader.
    for (const QString& line : readLines(path))
        EXPECT_FALSE(!line.startsWith(';') && line.contains(';')) << line.toStdString();
}

TEST(InstallData, PlaceholderPicturesAreSmallJpegs)
{
    for (const char* name : {"NoData.jpg", "NothingPhoto.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = inProgram(name);
        QImage image;
        ASSERT_TRUE(image.load(path, "JPG"));
        EXPECT_GE(image.width(), 64);
        EXPECT_GE(image.height(), 64);
        EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    }
}

TEST(InstallData, ThumbnailSizesFileGivesTheTwoSidesOfTheThumbnails)
{
    const Doc env = loadDataXml(inProgram("IniFiles/DispEnv.xml"));
    expectOnlyElements(root(env), "DispEnv.xml", 1);
    for (const auto& [name, side] : {std::pair{"thumbnailLarge", "128"}, std::pair{"thumbnailSmall", "85"}}) {
        SCOPED_TRACE(name);
        xmlNode* size = firstElement(root(env), QLatin1String(name));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(text(firstElement(size, "Width")), side);
        EXPECT_EQ(text(firstElement(size, "Height")), side);
    }
}

namespace {

// The DTDs and style sheets the delivery writers copy from "DTDFiles": those of the built-in settings groups and
// the expressway standards' DTD.
const QStringList kDeliveryDtds = {"PHOTO.DTD", "PHOTO02.DTD", "PHOTO02N.DTD", "PHOTO03.DTD", "PHOTO04.DTD",
                                   "PHOTO05.DTD", "003201207JH/PHOTO04.DTD"};
const QStringList kDeliveryStyleSheets = {"PHOTO02.XSL", "PHOTO03.XSL", "PHOTO04.XSL", "PHOTO05.XSL"};

// A DTD in the forms of the data (CP932, the Shift_JIS declaration, CR LF) that libxml2 reads as a DTD declaring
// the root element `rootName`.
void expectDtdParses(const QString& path, const char* rootName = "photodata")
{
    SCOPED_TRACE(path.toStdString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    bool lossless = false;
    const QString text = platform::fromCp932(bytes);
    EXPECT_TRUE(platform::toCp932(text, &lossless) == bytes && lossless);
    EXPECT_TRUE(text.startsWith(kDeclaration + QStringLiteral("\r\n")));
    EXPECT_FALSE(QString(text).remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n')));
    xmlDtd* dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(QFile::encodeName(path).constData()));
    ASSERT_NE(dtd, nullptr);
    EXPECT_NE(xmlGetDtdElementDesc(dtd, reinterpret_cast<const xmlChar*>(rootName)), nullptr);
    xmlFreeDtd(dtd);
}

} // namespace

TEST(InstallData, DeliveryDtdsAndStyleSheetsParse)
{
    for (const QString& dtd : kDeliveryDtds)
        expectDtdParses(inProgram("DTDFiles/" + dtd));
    for (const QString& xsl : kDeliveryStyleSheets) {
        SCOPED_TRACE(xsl.toStdString());
        const Doc d = loadDataXml(inProgram("DTDFiles/" + xsl));
        xmlNode* r = root(d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(nodeName(r), "stylesheet");
        EXPECT_EQ(attr(r, "version"), "1.0");
    }
}

TEST(InstallData, EveryPhotoSettingsFileOfADefinitionExistsAndMatchesItsTemplate)
{
    QHash<QString, QString> templateOfPhotoStandard;
    for (const QString& line : readLines(inProgram("IniFiles/ykf_template.ini"))) {
        const QStringList f = line.split(',');
        if (f.size() >= 2)
            templateOfPhotoStandard.insert(f[0].toLower(), f[1]);
    }
    // The form of the standard's PHOTO.XML: version 05 with its applied-standard code, or the 02 form of the
    // 平成14年 standard, which has no such code.
    struct Form {
        const char* version;
        const char* dtd;
        const char* styleSheet;
        bool code;
    };
    const Form current{"05", "PHOTO05.DTD", "PHOTO05.XSL", true};
    const QHash<QString, Form> forms = {{kPhoto02Standard, {"02", "PHOTO02.DTD", "PHOTO02.XSL", false}}};
    const QStringList definitions = QDir(inProgram("Def")).entryList({"*_KOJI_*.xml"}, QDir::Files);
    ASSERT_FALSE(definitions.isEmpty());
    for (const QString& file : definitions) {
        SCOPED_TRACE(file.toStdString());
        const Doc def = loadDataXml(inProgram("Def/" + file));
        const QString photo = text(firstElement(firstElement(root(def), "Combination"), "photo"));
        ASSERT_FALSE(photo.isEmpty());
        const QString templateName = templateOfPhotoStandard.value(photo.toLower());
        ASSERT_FALSE(templateName.isEmpty());
        const Form form = forms.value(templateName, current);
        const Doc yoryo = loadDataXml(inProgram("Yoryo/" + photo));
        xmlNode* r = root(yoryo);
        ASSERT_NE(r, nullptr) << photo.toStdString();
        expectOnlyElements(r, photo, 2); // elements down to the applied-standard code, which holds text
        xmlNode* explanation = firstElement(r, "explanation");
        ASSERT_NE(explanation, nullptr);
        EXPECT_EQ(attr(explanation, "genre"), "PHOTO");
        EXPECT_EQ(attr(explanation, "XMLName"), "PHOTO.XML");
        EXPECT_EQ(attr(explanation, "XMLVersion"), form.version);
        EXPECT_EQ(attr(explanation, "DTDFile"), form.dtd);
        EXPECT_EQ(attr(explanation, "XSLName"), form.styleSheet);
        EXPECT_TRUE(QFileInfo(inProgram("DTDFiles/" + attr(explanation, "DTDFile"))).isFile());
        EXPECT_TRUE(QFileInfo(inProgram("DTDFiles/" + attr(explanation, "XSLName"))).isFile());
        // The applied-standard code is the one of the standard's template.
        const QString code = text(firstElement(firstElement(r, "基礎情報"), "適用要領基準"));
        const Template t = loadTemplate(inProgram("Template/" + templateName));
        EXPECT_EQ(code, attr(item(t, "BasePropertyList", "適用要領基準"), "Value"));
        EXPECT_EQ(!code.isEmpty(), form.code);
    }
    // Every public-works standard the start menu offers is in the catalogue too.
    for (const QString& name : {QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版"),
                                QStringLiteral("国土交通省 デジタル写真管理情報基準 H22年9月版"), kPhoto02Standard,
                                QStringLiteral("農林水産省 電子化写真データの作成要領 H31年3月版")})
        EXPECT_TRUE(std::find(templateOfPhotoStandard.cbegin(), templateOfPhotoStandard.cend(), name)
                    != templateOfPhotoStandard.cend())
            << name.toStdString() << " has no catalogue line";
}

namespace {

// The names of every element below `n` (itself included), depth first.
void collectNames(xmlNode* n, QStringList& out)
{
    out << nodeName(n);
    for (xmlNode* c : elements(n))
        collectNames(c, out);
}

// The item names ("komoku") and group names ("name") below `n`.
void collectItems(xmlNode* n, QSet<QString>& out)
{
    for (xmlNode* c : elements(n)) {
        for (const char* a : {"komoku", "name"})
            if (hasAttr(c, a))
                out.insert(attr(c, a));
        collectItems(c, out);
    }
}

} // namespace

// The works settings files the definitions name: each loads, names its index file, root, layout and a DTD that
// ships (and parses), and holds the index template; once the file describes its index items (Detail), the index
// template names only those items (the groups the writers make themselves and the fixed 基礎情報 excepted).
TEST(InstallData, EveryWorksSettingsFileOfADefinitionHasItsIndexTemplateAndDtd)
{
    const QStringList definitions = QDir(inProgram("Def")).entryList({"*_KOJI_*.xml"}, QDir::Files);
    ASSERT_FALSE(definitions.isEmpty());
    for (const QString& file : definitions) {
        SCOPED_TRACE(file.toStdString());
        const Doc def = loadDataXml(inProgram("Def/" + file));
        const QString works = text(firstElement(firstElement(root(def), "Combination"), "koji"));
        ASSERT_FALSE(works.isEmpty());
        const Doc yoryo = loadDataXml(inProgram("Yoryo/" + works));
        xmlNode* r = root(yoryo);
        ASSERT_NE(r, nullptr) << works.toStdString();
        // Elements only, but for the text of "Printer" (the label definition's file name).
        expectOnlyElements(r, works, 1);
        for (xmlNode* c : elements(r))
            if (nodeName(c) != "Printer")
                expectOnlyElements(c, works, 2);
        xmlNode* explanation = firstElement(r, "explanation");
        ASSERT_NE(explanation, nullptr);
        EXPECT_EQ(attr(explanation, "XMLName"), "INDEX_C.XML");
        EXPECT_EQ(attr(explanation, "XMLRoot"), "constdata");
        EXPECT_EQ(attr(explanation, "XSLName"), "");
        EXPECT_TRUE(QStringList({"Type0B", "Type0C", "Type0D"}).contains(attr(explanation, "UseFrame")));
        const QString dtd = attr(explanation, "DTDFile");
        ASSERT_FALSE(dtd.contains(';'));
        expectDtdParses(inProgram("DTDFiles/" + dtd), "constdata");
        xmlNode* nohin = firstElement(r, "Nohin");
        ASSERT_NE(nohin, nullptr);
        // The applied-standard code the export merges with the photo settings file's.
        EXPECT_FALSE(text(firstElement(firstElement(nohin, "基礎情報"), "適用要領基準")).isEmpty());

        xmlNode* detail = firstElement(r, "Detail");
        if (!detail)
            continue;
        QSet<QString> items;
        collectItems(detail, items);
        const QSet<QString> madeByWriters = {"測点情報", "距離標情報", "予備", "ソフトメーカ用TAG"};
        for (xmlNode* section : elements(nohin)) {
            if (nodeName(section) == "基礎情報" || madeByWriters.contains(nodeName(section)))
                continue;
            QStringList names;
            for (xmlNode* c : elements(section))
                collectNames(c, names);
            for (const QString& name : names)
                EXPECT_TRUE(items.contains(name) || madeByWriters.contains(name) || name == "境界座標情報")
                    << nodeName(section).toStdString() << "/" << name.toStdString() << " is no Detail item";
        }
    }
}

// The media labels: every works settings file names its label definition ("Printer"), which lies in "PLabel" in the
// data's form; the definitions' items and layouts are what the label window reads (test_delivery draws them).
TEST(InstallData, EveryWorksSettingsFileNamesALabelDefinition)
{
    const QStringList works = QDir(inProgram("Yoryo")).entryList({"YORYO_KOJI_*.xml"}, QDir::Files);
    ASSERT_FALSE(works.isEmpty());
    QStringList named;
    for (const QString& file : works) {
        SCOPED_TRACE(file.toStdString());
        const Doc yoryo = loadDataXml(inProgram("Yoryo/" + file));
        const QString label = text(firstElement(root(yoryo), "Printer"));
        ASSERT_FALSE(label.isEmpty());
        EXPECT_EQ(label, QString(file).replace("YORYO_KOJI_", "LABEL_KOJI_"));
        named << label;
        const Doc definition = loadDataXml(inProgram("PLabel/" + label));
        xmlNode* r = root(definition);
        ASSERT_NE(r, nullptr);
        expectOnlyElements(r, label);
        ASSERT_NE(firstElement(r, "Header"), nullptr);
        for (xmlNode* item : elements(firstElement(r, "Header")))
            EXPECT_EQ(attributeNames(item), QStringList({"Name", "Target", "SKind", "SLength", "List"}));
        ASSERT_NE(firstElement(r, "PLayout"), nullptr);
        EXPECT_EQ(elements(firstElement(r, "PLayout")).size(), 3u);
        xmlNode* print = firstElement(firstElement(r, "layout"), "Print");
        EXPECT_NE(firstElement(print, "CD"), nullptr);
        EXPECT_NE(firstElement(print, "MO"), nullptr);
    }
    named.sort();
    QStringList shipped = QDir(inProgram("PLabel")).entryList(QDir::Files);
    shipped.sort();
    EXPECT_EQ(named, shipped); // no definition ships that no standard names
}

namespace {

// The install of the data folder into `destination` (DESTDIR) under the prefix "/usr"; the cmake output on failure.
QString installData(const QString& destination)
{
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), destination);
    cmake.setProcessEnvironment(env);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(PICTORUM_TEST_CMAKE),
                {QStringLiteral("--install"), QDir::cleanPath(programDir() + QStringLiteral("/../data")),
                 QStringLiteral("--prefix"), QStringLiteral("/usr")});
    if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
        return QString::fromUtf8(cmake.readAll()) + cmake.errorString();
    return QString();
}

// The keys of the desktop entry's group, in their order.
QList<QPair<QString, QString>> desktopEntry(const QString& path)
{
    QList<QPair<QString, QString>> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.value(0) != QStringLiteral("[Desktop Entry]"))
        return keys;
    for (const QString& line : lines.mid(1))
        keys << qMakePair(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return keys;
}

} // namespace

// The install gives the desktop an entry that starts the launcher with the album a file manager hands on, the album
// types that lead to it, and their icon.
TEST(InstallData, TheDesktopOpensAlbumsThroughTheLauncher)
{
    QTemporaryDir destination;
    ASSERT_EQ(installData(destination.path()), QString());
    const QString share = destination.path() + QStringLiteral("/usr/share");

    const auto entry = desktopEntry(share + QStringLiteral("/applications/pictorum.desktop"));
    QHash<QString, QString> keys;
    for (const auto& [key, value] : entry) {
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key, value);
    }
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Name"), "Pictorum");
    EXPECT_EQ(keys.value("Name[ja]"), "デジタル写真管理システム");
    EXPECT_EQ(keys.value("Exec"), "gatewick %f");
    EXPECT_EQ(keys.value("Icon"), "pictorum");
    const QStringList types = keys.value("MimeType").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_EQ(types, QStringList({"application/x-pictorum-album", "application/x-pictorum-general-album"}));
    EXPECT_TRUE(QFileInfo(share + QStringLiteral("/icons/hicolor/scalable/apps/pictorum.svg")).isFile());

    // Each type the entry opens is defined with its glob and icon.
    const QString mime = share + QStringLiteral("/mime/packages/pictorum.xml");
    const Doc doc(xmlReadFile(QFile::encodeName(mime).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    ASSERT_TRUE(doc);
    QHash<QString, QString> globs;
    for (xmlNode* t = xmlDocGetRootElement(doc.get())->children; t; t = t->next) {
        if (t->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNode* c = t->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && str(c->name) == "glob")
                globs.insert(attr(t, "type"), attr(c, "pattern"));
            if (c->type == XML_ELEMENT_NODE && str(c->name) == "icon")
                EXPECT_EQ(attr(c, "name"), "pictorum");
        }
    }
    EXPECT_EQ(globs.value("application/x-pictorum-album"), "*.qma");
    EXPECT_EQ(globs.value("application/x-pictorum-general-album"), "*.qmb");
    EXPECT_EQ(globs.size(), types.size());
    // Nothing of the desktop's files lands among the program's data.
    EXPECT_FALSE(QFileInfo::exists(inProgram("desktop")));
}
