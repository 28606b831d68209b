// Every character through the settings file's open, its writer and its reader: as a name, a value, a text and a
// comment of the index and labels' data (held as they came and written back byte for byte), and in the album's
// attributes. A character is taken at the open exactly when the writer writes it back as itself, and what is taken
// reads back as it came; a received file holding one the writer cannot write as itself is refused at its open, naming
// the part and the name, never opened to become a file no save can write.
#include "AlbumFileFixture.h"

#include "common/AlbumSettingsTree.h"
#include "common/StandardDefinition.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"

#include <iconv.h>

#include <iostream>
#include <map>
#include <optional>

using namespace albumfile;

namespace album_HeldCharactersTest {

QString textOf(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// `c` escaped for a value or a text.
QString escaped(char32_t c)
{
    switch (c) {
    case '&': return QStringLiteral("&amp;");
    case '<': return QStringLiteral("&lt;");
    case '>': return QStringLiteral("&gt;");
    case '"': return QStringLiteral("&quot;");
    case '\t': return QStringLiteral("&#9;");
    case '\n': return QStringLiteral("&#10;");
    case '\r': return QStringLiteral("&#13;");
    default: return textOf(c);
    }
}

// Where a character stands in a held part (the part's own attribute besides what is inside it).
enum class Place { ElementName, AttributeName, OwnAttributeName, AttributeValue, Text, Comment };
struct PlaceRule {
    Place place;
    const char* name;
    bool asItself; // the place holds no character reference: a character there is taken only when written as itself
};
constexpr PlaceRule kPlaces[] = {
    {Place::ElementName, "element name", true},   {Place::AttributeName, "attribute name", true},
    {Place::OwnAttributeName, "the part's own attribute name", true}, {Place::AttributeValue, "attribute value", false},
    {Place::Text, "text", false},                 {Place::Comment, "comment", true},
};

// The part `part` holding `c` in `place` ("" for a character that cannot stand there in any XML).
QString partHolding(const QString& part, Place place, char32_t c)
{
    const QString t = textOf(c);
    switch (place) {
    case Place::ElementName: return QLatin1Char('<') + part + QStringLiteral("><P") + t + QStringLiteral("/></") + part + QLatin1Char('>');
    case Place::AttributeName: return QLatin1Char('<') + part + QStringLiteral("><P a") + t + QStringLiteral("=\"1\"/></") + part + QLatin1Char('>');
    case Place::OwnAttributeName: return QLatin1Char('<') + part + QStringLiteral(" b") + t + QStringLiteral("=\"1\"><P/></") + part + QLatin1Char('>');
    case Place::AttributeValue: return QLatin1Char('<') + part + QStringLiteral("><P v=\"") + escaped(c) + QStringLiteral("\"/></") + part + QLatin1Char('>');
    case Place::Text: return QLatin1Char('<') + part + QStringLiteral("><P>") + escaped(c) + QStringLiteral("</P></") + part + QLatin1Char('>');
    case Place::Comment: return QLatin1Char('<') + part + QStringLiteral("><!--") + t + QStringLiteral("--><P/></") + part + QLatin1Char('>');
    }
    return QString();
}

// A received settings file in UTF-8 with the index and labels' data given.
QByteArray receivedFile(const QString& index, const QString& labels)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneAlbum Version=\"16.0.1\">") + index
            + labels + QStringLiteral("</OrvaneAlbum>\n"))
        .toUtf8();
}

// The held text of a part as the settings file's reader keeps it.
QString heldText(const XmlNode& part)
{
    return XmlIsHeld(part) ? part.firstChild().text() : QStringLiteral("<not held>");
}

// The first held part `name` of a settings tree.
XmlNode partOf(const XmlDocument& tree, const QString& name)
{
    return tree ? tree.documentElement().firstChildElement(name) : XmlNode();
}

// Each character of `characters` as an attribute value, one element a line, as the settings file's writer writes a
// tree: the writer's own bytes for it.
QList<QByteArray> writtenAsValues(const QList<char32_t>& characters)
{
    XmlDocument doc = XmlDocument::create();
    XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("R")));
    for (const char32_t c : characters)
        root.appendElement(QStringLiteral("X")).setAttribute(QStringLiteral("v"), textOf(c));
    QList<QByteArray> lines = SaveXML2Bytes(root).split('\n');
    QList<QByteArray> values;
    for (const QByteArray& line : lines) {
        if (line.startsWith("<X "))
            values << line;
    }
    return values;
}

// Every character in every place of the index and labels' data: the open's check takes it exactly when the settings
// writer writes the part back as it came - the same held text read again, byte for byte, and in a place that holds no
// character reference, written as itself - and when it does not, the writer's own converter writes the character as
// a reference (a character the code page lacks, or whose bytes read back as another: "〜" as the cell of "～"). What
// is taken the writer writes without a refusal, and the reader takes again.
TEST(HeldCharacters, APartIsTakenExactlyWhenTheWriterWritesItBackAsItself)
{
    const QList<char32_t> all = testsupport::xmlCharacters();
    const XmlPruning pruning = AlbumSettingsPruning();
    const QStringList parts = {QStringLiteral("Index"), QStringLiteral("PrintLabelData")};
    for (const PlaceRule& place : kPlaces) {
        SCOPED_TRACE(place.name);
        QList<char32_t> refused;
        int taken = 0;
        int notXml = 0;
        for (const char32_t c : all) {
            const QByteArray received = receivedFile(partHolding(parts[0], place.place, c),
                                                     partHolding(parts[1], place.place, c));
            const XmlDocument tree = ParseXmlPruned(received, pruning);
            if (!tree) {
                ++notXml; // no XML holds the character there: the reader refuses the file as it refuses any such
                continue;
            }
            QStringList verdicts;
            for (const QString& part : parts)
                verdicts << UnwritableSettingsPart(partOf(tree, part));
            // One rule for both parts.
            ASSERT_EQ(verdicts[0].isEmpty(), verdicts[1].isEmpty()) << uint(c);
            if (!verdicts[0].isEmpty()) {
                ASSERT_TRUE(place.asItself) << "a " << place.name << " refused: U+" << std::hex << uint(c);
                EXPECT_TRUE(verdicts[0].contains(QStringLiteral("Index の名前またはコメント「")))
                    << verdicts[0].toStdString();
                EXPECT_TRUE(verdicts[0].contains(VisibleName(textOf(c)))) << verdicts[0].toStdString();
                refused << c;
                continue;
            }
            ++taken;
            QByteArray written;
            try {
                written = SaveXML2Bytes(tree.documentElement());
            } catch (const AppError& e) {
                FAIL() << "taken, not written: U+" << std::hex << uint(c) << " " << e.description().toStdString();
            }
            const XmlDocument again = ParseXmlPruned(written, pruning);
            ASSERT_TRUE(again) << "written, not read: U+" << std::hex << uint(c);
            for (const QString& part : parts) {
                ASSERT_EQ(heldText(partOf(again, part)), heldText(partOf(tree, part))) << uint(c);
                ASSERT_EQ(partOf(again, part).attributes(), partOf(tree, part).attributes()) << uint(c);
            }
            if (place.asItself)
                ASSERT_FALSE(written.contains("&#")) << "written as a reference: U+" << std::hex << uint(c);
        }
        // What the check refuses, the writer's converter writes as a reference.
        const QList<QByteArray> values = writtenAsValues(refused);
        ASSERT_EQ(values.size(), refused.size());
        for (qsizetype i = 0; i < refused.size(); ++i)
            EXPECT_TRUE(values[i].contains("&#")) << "refused, yet written as itself: U+" << std::hex
                                                  << uint(refused[i]) << " " << values[i].toStdString();
        std::cout << place.name << ": " << taken << " taken, " << refused.size() << " refused, " << notXml
                  << " not XML there\n";
        EXPECT_GT(taken, 7000) << "the JIS X 0208 characters at the least";
    }
}

// The characters whose code page bytes read back as other characters, found over the whole plane by asking the
// converter of the code page (bytes, then those bytes read back), and not by a list: each as a name, an attribute of
// the part itself and a comment of the index and labels' data of a received file (in UTF-8) is refused at the open,
// naming the file, the part and the name, and the file stays as it came; as a value and a text it is taken, written
// back (as a reference) and read back as it came, by the save and the next open. Letters the code page holds as
// themselves, the first of each block of 2,048 of the plane, are taken everywhere and written back byte for byte.
class HeldCharactersOpen : public AlbumFileTest {};

// What the code page's converter (the one the settings file's writer and reader use, CP932) reads back of its bytes
// for `c`: nothing when it has no bytes for it.
std::optional<QString> codePageReadBack(char32_t c)
{
    static const iconv_t out = iconv_open("CP932", "UTF-8");
    static const iconv_t back = iconv_open("UTF-8", "CP932");
    QByteArray utf8 = textOf(c).toUtf8();
    char bytes[8];
    char read[8];
    char* in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char* to = bytes;
    size_t toLeft = sizeof bytes;
    iconv(out, nullptr, nullptr, nullptr, nullptr);
    if (iconv(out, &in, &inLeft, &to, &toLeft) == size_t(-1))
        return std::nullopt;
    char* from = bytes;
    size_t fromLeft = size_t(to - bytes);
    char* into = read;
    size_t intoLeft = sizeof read;
    iconv(back, nullptr, nullptr, nullptr, nullptr);
    if (iconv(back, &from, &fromLeft, &into, &intoLeft) == size_t(-1))
        return QString();
    return QString::fromUtf8(read, into - read);
}

TEST_F(HeldCharactersOpen, AReceivedPartOnlyTheWriterCanChangeIsRefusedAtItsOpenAndTheRestOpenAgainAsTheyCame)
{
    Album made;
    createOnDisk(made, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(made, albumFile));
    made.CloseAlbum();
    const QString saved = fileText(albumFile);

    QList<char32_t> others;     // the converter's bytes read back as another character
    QList<char32_t> themselves; // the first letter the code page holds as itself in each block of 2,048
    for (char32_t c = 0x80; c <= 0xFFFD; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::optional<QString> back = codePageReadBack(c);
        if (back && *back != textOf(c))
            others << c;
        else if (back && QChar::isLetter(c) && (themselves.isEmpty() || themselves.last() / 2048 != c / 2048))
            themselves << c;
    }
    std::cout << others.size() << " characters whose bytes read back as others, " << themselves.size()
              << " letters as themselves\n";
    ASSERT_FALSE(others.isEmpty());
    ASSERT_GT(themselves.size(), 10);

    // The saved file in UTF-8 with these index and labels' data in place of its own.
    const auto withParts = [&saved](const QString& index, const QString& labels) {
        return testsupport::receivedWithParts(saved, index + labels);
    };
    for (const char32_t c : others + themselves) {
        const bool asOther = others.contains(c);
        for (const PlaceRule& place : kPlaces) {
            for (const QString& part : {QStringLiteral("Index"), QStringLiteral("PrintLabelData")}) {
                SCOPED_TRACE(QStringLiteral("U+%1 %2 of %3").arg(uint(c), 4, 16, QLatin1Char('0')).arg(QLatin1String(place.name), part).toStdString());
                const QString held = partHolding(part, place.place, c);
                const QString other = part == u"Index" ? QStringLiteral("<PrintLabelData><Label No=\"1\"/></PrintLabelData>")
                                                       : QStringLiteral("<Index><Property komoku=\"k\" Value=\"v\"/></Index>");
                const QByteArray received = part == u"Index" ? withParts(held, other) : withParts(other, held);
                if (!XmlDocument::parse(received))
                    continue; // no XML holds it there
                testsupport::writeFile(albumFile, received);
                seam.clear();
                Album opened;
                const bool open = reopen(opened, albumFile);
                if (asOther && place.asItself) {
                    EXPECT_FALSE(open);
                    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('|').toStdString();
                    EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(albumFile)));
                    EXPECT_TRUE(seam.texts().first().contains(part + QStringLiteral(" の名前またはコメント「")))
                        << seam.texts().first().toStdString();
                    EXPECT_TRUE(seam.texts().first().contains(textOf(c))) << seam.texts().first().toStdString();
                    EXPECT_EQ(testsupport::readFile(albumFile), received);
                    continue;
                }
                ASSERT_TRUE(open) << seam.texts().join('|').toStdString();
                EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
                const QString asTaken = XmlHeldElement(part == u"Index" ? opened.keptIndexData() : opened.keptPrintLabelData()).xml();
                EXPECT_EQ(asTaken, XmlDocument::parseText(held).documentElement().xml());
                // The open's rewrite, a full save and the close wrote it; the next open takes it as it came.
                ASSERT_TRUE(saveFull(opened, albumFile));
                opened.CloseAlbum();
                const QByteArray written = testsupport::readFile(albumFile);
                if (!asOther)
                    EXPECT_TRUE(written.contains(platform::toCp932(held))) << held.toStdString();
                seam.clear();
                Album again;
                ASSERT_TRUE(reopen(again, albumFile)) << seam.texts().join('|').toStdString();
                EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
                EXPECT_EQ(XmlHeldElement(part == u"Index" ? again.keptIndexData() : again.keptPrintLabelData()).xml(),
                          asTaken);
                again.CloseAlbum();
            }
        }
    }
}

// Every character in the album's attributes of a received file (in UTF-8): as a value, a caption and a key, and in
// the names of an entry's element and attribute (which the reader does not keep), the file opens, the attributes are
// taken as the writers write them (XmlSafeText: only a DEL is left out), and they read back so after its save and the
// next open. The attributes go by the thousand into each file.
TEST_F(HeldCharactersOpen, EveryCharacterOfTheAlbumsAttributesReadsBackAsItCame)
{
    Album made;
    createOnDisk(made, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(saveFull(made, albumFile));
    made.CloseAlbum();
    QString saved = fileText(albumFile);
    saved.replace(QStringLiteral("encoding=\"Shift_JIS\""), QStringLiteral("encoding=\"UTF-8\""), Qt::CaseInsensitive);
    const qsizetype listEnd = saved.indexOf(QStringLiteral("</AlbumPropertyList>"));
    ASSERT_GT(listEnd, 0);

    const QList<char32_t> all = testsupport::xmlCharacters();
    constexpr int kBatch = 4000; // below the most entries the list takes, with the template's own
    for (qsizetype from = 0; from < all.size(); from += kBatch) {
        const QList<char32_t> batch = all.mid(from, kBatch);
        QString entries;
        std::map<QString, QString> expected; // key -> value and caption
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const char32_t c = batch[i];
            const QString key = QStringLiteral("k%1").arg(from + i) + textOf(c);
            QString keyEscaped = QStringLiteral("k%1").arg(from + i) + escaped(c);
            // A name character also names the entry and an attribute the reader passes over.
            const bool nameCharacter = !XmlDocument::parse((QStringLiteral("<P") + textOf(c) + QStringLiteral(" a") + textOf(c) + QStringLiteral("=\"\"/>")).toUtf8())
                                             .isNull();
            const QString element = nameCharacter ? QStringLiteral("P") + textOf(c) : QStringLiteral("Property");
            entries += QLatin1Char('<') + element + QStringLiteral(" Key=\"") + keyEscaped + QStringLiteral("\" Value=\"")
                + escaped(c) + QStringLiteral("\" Caption=\"") + escaped(c) + QStringLiteral("\" AllowCustomize=\"True\"")
                + (nameCharacter ? QStringLiteral(" a") + textOf(c) + QStringLiteral("=\"1\"") : QString())
                + QStringLiteral("/>");
            // Taken as the writers write it: a DEL left out.
            expected[XmlSafeText(key)] = XmlSafeText(textOf(c));
        }
        QString text = saved;
        text.insert(listEnd, entries);
        testsupport::writeFile(albumFile, text.toUtf8());
        for (int open = 0; open < 2; ++open) { // as received, then as its save wrote it
            SCOPED_TRACE(QStringLiteral("from U+%1, open %2").arg(uint(batch.first()), 0, 16).arg(open).toStdString());
            seam.clear();
            Album opened;
            ASSERT_TRUE(reopen(opened, albumFile)) << seam.texts().join('|').toStdString();
            EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
            int found = 0;
            for (const PropertyPtr& p : *opened.propertyList()) {
                const auto it = expected.find(p->key());
                if (it == expected.end())
                    continue;
                ++found;
                // Line breaks in a value are read as the parser normalises them: a CR alone is kept by its reference.
                EXPECT_EQ(p->text(), it->second) << p->key().toStdString();
                EXPECT_EQ(p->Caption(), it->second) << p->key().toStdString();
            }
            EXPECT_EQ(found, int(expected.size()));
            ASSERT_TRUE(saveFull(opened, albumFile));
            opened.CloseAlbum();
        }
    }
}

} // namespace album_HeldCharactersTest
