// The album settings file's tree shared by the readers of an open: one parse for the same bytes, a new one for any
// change, however small or deep in the file; each reader's own copy.
#include "common/AlbumSettingsTree.h"

#include "TestSupport.h"

#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/XmlStream.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// A full save's settings file: the album's attributes and folders, `photos` photos with their attributes in the photo
// list, a drawing, and the print layout after the lists.
QByteArray settingsFile(const QString& albumName, int photos, const QString& photoTitle = QStringLiteral("掘削"))
{
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                       "<OrvaneAlbum Version=\"16.0.1\" TemplateName=\"国交 H22\">\r\n"
                       "<AlbumPropertyList><Property Key=\"アルバム名\" Value=\"%1\"/></AlbumPropertyList>\r\n"
                       "<FolderList><Folder Key=\"基礎工\" FolderType=\"2\" FolderNo=\"2\"/></FolderList>\r\n"
                       "<PhotoList>\r\n")
            .arg(albumName);
    for (int i = 1; i <= photos; ++i)
        text +=
            QStringLiteral("<Photo Key=\"P%1\" FolderKey=\"基礎工\"><PropertyList>"
                           "<Property Key=\"写真タイトル\" Value=\"%2 %1\"/><Property Key=\"工種\" Value=\"基礎工\"/>"
                           "<Property Key=\"撮影年月日\" Value=\"2024-05-01\"/></PropertyList></Photo>\r\n")
                .arg(i, 7, 10, QLatin1Char('0'))
                .arg(photoTitle);
    text +=
        QStringLiteral("</PhotoList>\r\n<DraftList><Draft Key=\"D0000001\" DraftFileName=\"D0000001.JPG\"/></DraftList>"
                       "\r\n<ReportStyle FormatName=\"2\"/>\r\n</OrvaneAlbum>\r\n");
    return platform::toCp932(text);
}

// The elements directly inside a section of the tree, whether it holds them as its text or as a tree.
qsizetype elementsIn(const XmlNode& section)
{
    return XmlHeldElement(section).childElements().size();
}

QString rootAttribute(const XmlDocument& tree, const QString& name)
{
    return tree ? tree.documentElement().attribute(name) : QStringLiteral("<no tree>");
}

QString albumNameOf(const XmlDocument& tree)
{
    // The album's attributes are held as their text.
    return tree ? XmlHeldElement(tree.documentElement().firstChildElement(QStringLiteral("AlbumPropertyList")))
                      .firstChildElement(QStringLiteral("Property"))
                      .attribute(QStringLiteral("Value"))
                : QStringLiteral("<no tree>");
}

// Each step writes the file (or leaves it) and reads it: the tree answers for the bytes on disk at that moment, parsed
// again only when they changed since the read before.
TEST(AlbumSettingsTree, ParsesTheSameBytesOnceAndEveryChangeAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/現場.qma");
    const QString other = dir.path() + QStringLiteral("/写し.qma");
    const QByteArray full = settingsFile(QStringLiteral("第1工区"), 8000);
    // The same size, one character apart, deep in the photo list (past the first mebibyte, which the file's first
    // piece holds): a photo title's "掘削" made "掘鑿", two bytes each in code page 932.
    QByteArray middleChanged = full;
    const qsizetype middle = middleChanged.indexOf(platform::toCp932(QStringLiteral("掘削 0006000")));
    ASSERT_GT(middle, 1024 * 1024);
    middleChanged.replace(middle, 4, platform::toCp932(QStringLiteral("掘鑿")));
    ASSERT_EQ(middleChanged.size(), full.size());
    ASSERT_NE(middleChanged, full);
    QByteArray nameChanged = full;
    nameChanged.replace(platform::toCp932(QStringLiteral("第1工区")), platform::toCp932(QStringLiteral("第2工区")));
    ASSERT_EQ(nameChanged.size(), full.size());
    const QByteArray brokenInTheList = QByteArray(full).replace("<Photo Key=\"P0007000\"", "<Photo Key=\"P0007000\"<");

    const struct {
        const char* step;
        QString path;
        QByteArray bytes; // written before the read; empty: the file left as it is
        int parses;       // of the read
        QString albumName;
        QString version;
    } steps[] = {
        {"a full save", file, full, 1, QStringLiteral("第1工区"), QStringLiteral("16.0.1")},
        {"the same bytes again", file, {}, 0, QStringLiteral("第1工区"), QStringLiteral("16.0.1")},
        {"the same bytes written again", file, full, 0, QStringLiteral("第1工区"), QStringLiteral("16.0.1")},
        {"the same bytes at another path", other, full, 1, QStringLiteral("第1工区"), QStringLiteral("16.0.1")},
        {"one byte in the photo list changed", other, middleChanged, 1, QStringLiteral("第1工区"),
         QStringLiteral("16.0.1")},
        {"the album name changed, the size kept", other, nameChanged, 1, QStringLiteral("第2工区"),
         QStringLiteral("16.0.1")},
        {"a byte longer", other, nameChanged + " ", 1, QStringLiteral("第2工区"), QStringLiteral("16.0.1")},
        {"a byte shorter again", other, nameChanged, 1, QStringLiteral("第2工区"), QStringLiteral("16.0.1")},
        {"cut short", other, nameChanged.left(nameChanged.size() / 2), 1, QStringLiteral("<no tree>"),
         QStringLiteral("<no tree>")},
        {"cut short, read again", other, {}, 0, QStringLiteral("<no tree>"), QStringLiteral("<no tree>")},
        {"damaged in the photo list", other, brokenInTheList, 1, QStringLiteral("<no tree>"),
         QStringLiteral("<no tree>")},
        {"a small file", other, settingsFile(QStringLiteral("小"), 0), 1, QStringLiteral("小"),
         QStringLiteral("16.0.1")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (!s.bytes.isEmpty())
            testsupport::writeFile(s.path, s.bytes);
        const int before = AlbumSettingsTreeParses();
        const XmlDocument tree = ReadAlbumSettingsTree(s.path);
        EXPECT_EQ(AlbumSettingsTreeParses() - before, s.parses);
        EXPECT_EQ(albumNameOf(tree), s.albumName);
        EXPECT_EQ(rootAttribute(tree, QStringLiteral("Version")), s.version);
        // The probes of the root answer from the same tree, and as the file is.
        EXPECT_EQ(AlbumSettingsTreeParses() - before, s.parses);
        const AlbumHeader header = ReadAlbumHeader(s.path);
        EXPECT_EQ(header.albumName, tree ? s.albumName : QString());
        EXPECT_EQ(header.version, tree ? s.version : QString());
        if (tree)
            EXPECT_EQ(AlbumSettingsTreeParses() - before, s.parses);
    }
}

// The tree holds everything but what the photo and drawing lists hold, and each read is the reader's own: what one
// reader changes in it, the next read does not see.
TEST(AlbumSettingsTree, HoldsAllButTheListsAndIsEachReadersOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/現場.qma");
    testsupport::writeFile(file, settingsFile(QStringLiteral("第1工区"), 20));
    XmlDocument first = ReadAlbumSettingsTree(file);
    ASSERT_TRUE(first);
    const XmlNode root = first.documentElement();
    QStringList sections;
    for (const XmlNode& child : root.childElements())
        sections << child.name() + QLatin1Char(':') + QString::number(elementsIn(child));
    EXPECT_EQ(
        sections,
        (QStringList{QStringLiteral("AlbumPropertyList:1"), QStringLiteral("FolderList:1"),
                     QStringLiteral("PhotoList:0"), QStringLiteral("DraftList:0"), QStringLiteral("ReportStyle:0")}));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("ReportStyle")).attribute(QStringLiteral("FormatName")),
              QStringLiteral("2"));

    const int before = AlbumSettingsTreeParses();
    XmlNode layout = root.firstChildElement(QStringLiteral("ReportStyle"));
    layout.setAttribute(QStringLiteral("FormatName"), QStringLiteral("書き換え"));
    // The album's attributes are held as their text.
    XmlNode attributes = root.firstChildElement(QStringLiteral("AlbumPropertyList"));
    ASSERT_TRUE(XmlIsHeld(attributes));
    attributes.removeChild(attributes.firstChild());
    // The folders are held as the folder list's text.
    XmlNode folders = root.firstChildElement(QStringLiteral("FolderList"));
    ASSERT_TRUE(XmlIsHeld(folders));
    folders.removeChild(folders.firstChild());
    const XmlDocument second = ReadAlbumSettingsTree(file);
    EXPECT_EQ(AlbumSettingsTreeParses(), before);
    EXPECT_EQ(albumNameOf(second), QStringLiteral("第1工区"));
    EXPECT_EQ(elementsIn(second.documentElement().firstChildElement(QStringLiteral("FolderList"))), 1);
    EXPECT_EQ(second.documentElement().firstChildElement(QStringLiteral("ReportStyle")).attribute(QStringLiteral("FormatName")),
              QStringLiteral("2"));
    EXPECT_EQ(albumNameOf(first), QString());
    EXPECT_EQ(layout.attribute(QStringLiteral("FormatName")), QStringLiteral("書き換え"));
}

// The sections of the tree with their numbers of children, the album name and the print layout's form: what the
// readers of an open take.
QString shapeOf(const XmlDocument& tree)
{
    if (!tree)
        return QStringLiteral("<no tree>");
    QStringList sections;
    for (const XmlNode& child : tree.documentElement().childElements())
        sections << child.name() + QLatin1Char(':') + QString::number(elementsIn(child));
    return sections.join(QLatin1Char(' ')) + QLatin1Char('|') + albumNameOf(tree) + QLatin1Char('|')
        + tree.documentElement().firstChildElement(QStringLiteral("ReportStyle")).attribute(QStringLiteral("FormatName"));
}

// The file as a full save writes it: the text, then the note of where its lists' contents lie and of its digest.
QByteArray withNote(const QByteArray& body, const QList<QPair<qint64, qint64>>& lists,
                    const std::optional<AlbumSettingsDigest::Key>& key = AlbumSettingsNoteKey())
{
    AlbumSettingsDigest digest(key.value_or(AlbumSettingsDigest::Key{}));
    digest.add(body);
    return body + AlbumSettingsListsNote(lists, body.size(), digest.value());
}

// The contents of the photo and drawing lists of a settings file: after each start tag, up to its end tag.
QList<QPair<qint64, qint64>> listsOf(const QByteArray& body)
{
    QList<QPair<qint64, qint64>> lists;
    for (const QByteArray list : {QByteArray("PhotoList"), QByteArray("DraftList")}) {
        const qint64 from = body.indexOf("<" + list + ">") + list.size() + 2;
        lists.append({from, body.indexOf("</" + list + ">")});
    }
    return lists;
}

// A file as its full save wrote it is read without its lists' contents, giving the tree a parse of the whole file
// gives; a file whose bytes are not those of its note (changed after the save, damaged, or a note made up) is parsed
// as a whole, and refused when it does not read so.
TEST(AlbumSettingsTree, PassesOverTheListsOfAFileAsItsSaveWroteIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(AlbumSettingsNoteKey());
    const QByteArray body = settingsFile(QStringLiteral("第1工区"), 6000);
    const QList<QPair<qint64, qint64>> lists = listsOf(body);
    const QByteArray saved = withNote(body, lists);
    const QString wholeShape = shapeOf(ParseXmlPruned(body, AlbumSettingsPruning()));
    ASSERT_TRUE(wholeShape.startsWith(QStringLiteral("AlbumPropertyList:1 FolderList:1 PhotoList:0 DraftList:0")))
        << wholeShape.toStdString();
    const QByteArray note = saved.mid(body.size());
    // The same size, a byte of a photo's tag changed after the save: no longer XML.
    QByteArray damaged = saved;
    damaged.replace("<Photo Key=\"P0003000\"", "<Photo Key<\"P0003000\"");
    ASSERT_EQ(damaged.size(), saved.size());
    QByteArray retitled = saved;
    retitled.replace(platform::toCp932(QStringLiteral("掘削 0003000")), platform::toCp932(QStringLiteral("掘鑿 0003000")));
    ASSERT_NE(retitled, saved);
    const auto noteSaying = [&](const QByteArray& text) { return body + "<!--lists " + text + "-->\r\n"; };
    const QByteArray digestText = note.mid(note.indexOf(" digest ") + 8).chopped(5);
    const qint64 rootTag = body.indexOf("<OrvaneAlbum");
    const auto range = [](qint64 from, qint64 to) {
        return QByteArray::number(from) + '-' + QByteArray::number(to) + ' ';
    };
    const QByteArray tailText = "body " + QByteArray::number(body.size()) + " digest " + digestText;
    // The photo list in touching ranges of a hundred bytes: a note of more than the tail's 256 bytes.
    QByteArray manyRanges;
    for (qint64 from = lists[0].first; from < lists[0].first + 3000; from += 100)
        manyRanges += range(from, from + 100);
    ASSERT_GT(manyRanges.size(), 256);

    enum Parse { Lists, Whole, Twice, UpToTheDamage };
    const struct {
        const char* name;
        QByteArray bytes;
        QString shape;
        Parse parse;
    } rows[] = {
        {"as the save wrote it", saved, wholeShape, Lists},
        {"a tag in the photo list damaged after the save", damaged, QStringLiteral("<no tree>"), UpToTheDamage},
        {"a photo title changed after the save", retitled, wholeShape, Twice},
        {"the note's digest another", noteSaying(note.mid(10, note.indexOf(" digest ") - 10) + " digest 1-2"),
         wholeShape, Twice},
        {"the note cut short", saved.chopped(7), QStringLiteral("<no tree>"), Whole},
        {"a comment after the root that is no note", noteSaying("some words"), wholeShape, Whole},
        {"ranges reversed",
         noteSaying(QByteArray::number(lists[1].first) + '-' + QByteArray::number(lists[1].second) + ' '
                    + QByteArray::number(lists[0].first) + '-' + QByteArray::number(lists[0].second) + " body "
                    + QByteArray::number(body.size()) + " digest " + digestText),
         wholeShape, Whole},
        {"a range past the body",
         noteSaying("10-" + QByteArray::number(body.size() + 1) + " body " + QByteArray::number(body.size())
                    + " digest " + digestText),
         wholeShape, Whole},
        {"numbers too large",
         noteSaying("1-99999999999999999999999 body " + QByteArray::number(body.size()) + " digest " + digestText),
         wholeShape, Whole},
        {"another size of the body",
         noteSaying("10-20 body " + QByteArray::number(body.size() - 1) + " digest " + digestText), wholeShape, Whole},
        {"a range through the root's start tag, the digest right", withNote(body, {{rootTag + 3, rootTag + 40}}),
         wholeShape, Twice},
        // Notes of other shapes, each with the digest of the bytes before it.
        {"ranges overlapping",
         noteSaying(range(lists[0].first, lists[0].second) + range(lists[0].second - 5, lists[1].second) + tailText),
         wholeShape, Whole},
        {"a range of no bytes", noteSaying(range(lists[0].first, lists[0].first) + tailText), wholeShape, Whole},
        {"ranges touching",
         noteSaying(range(lists[0].first, lists[0].first + 99) + range(lists[0].first + 99, lists[0].second)
                    + tailText),
         wholeShape, Lists},
        {"a number with a sign", noteSaying('+' + range(lists[0].first, lists[0].second) + tailText), wholeShape,
         Whole},
        {"a number in hexadecimal",
         noteSaying("0x" + QByteArray::number(lists[0].first, 16) + '-' + QByteArray::number(lists[0].second) + ' '
                    + tailText),
         wholeShape, Whole},
        {"two spaces between the ranges",
         noteSaying(range(lists[0].first, lists[0].second) + ' ' + range(lists[1].first, lists[1].second) + tailText),
         wholeShape, Whole},
        {"a note longer than the tail looked at", noteSaying(manyRanges + tailText), wholeShape, Whole},
        {"the note's line ended by LF alone", saved.chopped(2) + '\n', wholeShape, Whole},
        {"a blank after the note", saved + ' ', wholeShape, Whole},
        {"a second note after the first", withNote(saved, lists), wholeShape, Lists},
        {"an empty file", QByteArray(), QStringLiteral("<no tree>"), Whole},
        {"a note alone", AlbumSettingsListsNote({{0, 10}}, 0, AlbumSettingsDigest().value()),
         QStringLiteral("<no tree>"), Whole},
        // A file from elsewhere: its note, whatever it says, was made with another key than this user's.
        {"a note made with another key", withNote(body, lists, AlbumSettingsDigest::Key{1, 2, 3}), wholeShape, Twice},
        {"a note made without a key", withNote(body, lists, AlbumSettingsDigest::Key{}), wholeShape, Twice},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = dir.path() + QStringLiteral("/現場%1.qma").arg(++n);
        testsupport::writeFile(file, row.bytes);
        const qint64 before = AlbumSettingsTreeBytesParsed();
        EXPECT_EQ(shapeOf(ReadAlbumSettingsTree(file)), row.shape);
        const qint64 parsed = AlbumSettingsTreeBytesParsed() - before;
        switch (row.parse) {
        case Lists: EXPECT_LT(parsed, body.size() / 20); break;
        case Whole: EXPECT_EQ(parsed, row.bytes.size()); break;
        case Twice: EXPECT_GT(parsed, row.bytes.size()); break;
        case UpToTheDamage: EXPECT_GT(parsed, row.bytes.size() / 3); break;
        }
    }
}

// The file is read a piece at a time: a list's contents beginning or ending right at the end of a piece, and the note
// beginning right at it or the file ending there (its last piece empty), are passed over as anywhere else; exactly
// the bytes outside the lists are parsed.
TEST(AlbumSettingsTree, PassesOverTheListsWhereverThePiecesEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 kPiece = AlbumSettingsDigest::kPiece;
    const QByteArray plain = settingsFile(QStringLiteral("第1工区"), 1500);
    const QList<QPair<qint64, qint64>> plainLists = listsOf(plain);
    ASSERT_GT(plainLists[0].second - plainLists[0].first, kPiece);
    ASSERT_LT(plain.size(), 2 * kPiece - 1000);
    const QString wholeShape = shapeOf(ParseXmlPruned(plain, AlbumSettingsPruning()));
    // Blanks before the photo list and before the root's end move the list and the note.
    const auto padded = [&](qint64 beforeList, qint64 beforeEnd) {
        QByteArray body = plain;
        body.insert(body.lastIndexOf("</OrvaneAlbum>"), QByteArray(beforeEnd, ' '));
        body.insert(body.indexOf("<PhotoList>"), QByteArray(beforeList, ' '));
        return body;
    };
    const qint64 noteSize = withNote(padded(0, 2 * kPiece - plain.size()), plainLists).size() - 2 * kPiece;
    const qint64 fileEnds = 2 * kPiece - noteSize - plain.size();
    const struct {
        const char* name;
        qint64 beforeList;
        qint64 beforeEnd;
    } rows[] = {
        {"the photo list beginning a piece", kPiece - plainLists[0].first, 0},
        {"the photo list ending a piece", 2 * kPiece - plainLists[0].second, 0},
        {"the note beginning a piece", 0, 2 * kPiece - plain.size()},
        {"the note beginning a byte before a piece", 0, 2 * kPiece - 1 - plain.size()},
        {"the note beginning a byte into a piece", 0, 2 * kPiece + 1 - plain.size()},
        {"the file ending a piece", 0, fileEnds},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray body = padded(row.beforeList, row.beforeEnd);
        QList<QPair<qint64, qint64>> lists = listsOf(body);
        QByteArray bytes = withNote(body, lists);
        // The digest's length in the note varies with the bytes: the file made to end a piece is made again, its
        // blanks moved before the photo list, until it does.
        for (qint64 moved = 1; row.beforeEnd == fileEnds && bytes.size() != 2 * kPiece && moved < 200; ++moved) {
            const qint64 noteNow = bytes.size() - body.size();
            body = padded(moved, 2 * kPiece - noteNow - plain.size() - moved);
            lists = listsOf(body);
            bytes = withNote(body, lists);
        }
        const qint64 edges[] = {lists[0].first, lists[0].second, body.size() + 1,
                                body.size(),    body.size() - 1, qint64(bytes.size())};
        ASSERT_TRUE(std::any_of(std::begin(edges), std::end(edges), [](qint64 at) { return at % kPiece == 0; }));
        const QString file = dir.path() + QStringLiteral("/現場%1.qma").arg(++n);
        testsupport::writeFile(file, bytes);
        const qint64 before = AlbumSettingsTreeBytesParsed();
        EXPECT_EQ(shapeOf(ReadAlbumSettingsTree(file)), wholeShape);
        const qint64 skipped = (lists[0].second - lists[0].first) + (lists[1].second - lists[1].first);
        EXPECT_EQ(AlbumSettingsTreeBytesParsed() - before, bytes.size() - skipped);
    }
}

// A file from elsewhere with a note made up: its digest right for the bytes before it, made with a key anyone has (none,
// or one of the sender's), its ranges no list's contents, so that reading the file without them would give another
// document (another root shown, one it holds as a comment; an attribute of the album hidden; an element between two
// photo lists hidden). The note is not taken: the open reads what a whole parse reads, as every other reader of the
// file does (the database upgrade's template, the initial page set's layout).
TEST(AlbumSettingsTree, ANoteMadeElsewhereShowsNothingAWholeParseDoesNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = settingsFile(QStringLiteral("第1工区"), 20);
    const qint64 rootAt = plain.indexOf("<OrvaneAlbum");
    QByteArray otherRoot = plain.mid(rootAt);
    otherRoot.replace(platform::toCp932(QStringLiteral("TemplateName=\"国交 H22\"")),
                      platform::toCp932(QStringLiteral("TemplateName=\"他の基準\"")));
    ASSERT_NE(otherRoot, plain.mid(rootAt));
    // A whole parse: the declaration, a comment holding the other root, the root. The ranges take the comment's marks
    // and the root, leaving the other root.
    const QByteArray twoRoots = plain.left(rootAt) + "<!--" + otherRoot + "-->" + plain.mid(rootAt);
    const qint64 property = plain.indexOf("<Property Key=");
    const qint64 propertyEnd = plain.indexOf("/>", property) + 2;
    QByteArray betweenLists = plain;
    const qint64 listEnd = betweenLists.indexOf("</PhotoList>");
    betweenLists.insert(listEnd, "</PhotoList>\r\n<Index Caption=\"x\"/>\r\n<PhotoList>\r\n");
    const struct {
        const char* name;
        QByteArray body;
        QList<QPair<qint64, qint64>> ranges;
    } rows[] = {
        {"another root shown", twoRoots, {{rootAt, rootAt + 4}, {rootAt + 4 + otherRoot.size(), twoRoots.size()}}},
        {"an attribute of the album hidden", plain, {{property, propertyEnd}}},
        {"an element between photo lists hidden",
         betweenLists,
         {{betweenLists.indexOf("<PhotoList>") + 11, betweenLists.lastIndexOf("</PhotoList>")}}},
    };
    int n = 0;
    for (const auto& row : rows) {
        for (const AlbumSettingsDigest::Key& key : {AlbumSettingsDigest::Key{}, AlbumSettingsDigest::Key{7, 7, 7}}) {
            SCOPED_TRACE(std::string(row.name) + (key[0] ? ", another key" : ", no key"));
            const QByteArray bytes = withNote(row.body, row.ranges, key);
            const XmlDocument whole = ParseXmlPruned(bytes, AlbumSettingsPruning());
            ASSERT_TRUE(whole);
            const QString file = dir.path() + QStringLiteral("/受領%1.qma").arg(++n);
            testsupport::writeFile(file, bytes);
            const XmlDocument read = ReadAlbumSettingsTree(file);
            EXPECT_EQ(read ? read.documentElement().xml() : QStringLiteral("<no tree>"), whole.documentElement().xml());
        }
    }
}

const char* const kFifoKeyChild = "PICTORUM_TEST_FIFO_KEY_CHILD";

// A FIFO at the name of the user's key, with nobody writing to it, holds up nothing (the first read of a settings file
// asks for the key): no key is taken, and a file with a note is read whole at once.
TEST(AlbumSettingsTree, AFifoAtTheKeysNameHoldsUpNothing)
{
    EXPECT_EQ(testsupport::runChildProcess(QStringLiteral("AlbumSettingsTree.FifoKeyChild"),
                                           {{QString::fromLatin1(kFifoKeyChild), QStringLiteral("1")}}),
              QStringLiteral("exit 0"));
}

// The child: a process of its own, whose key was never asked for.
TEST(AlbumSettingsTree, FifoKeyChild)
{
    if (qEnvironmentVariableIsEmpty(kFifoKeyChild))
        GTEST_SKIP() << "run by the FIFO at the key's name only";
    const QString folder = platform::userDataLocation() + QStringLiteral("/pictorum");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/album-notes.key")).constData(), 0600), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray body = settingsFile(QStringLiteral("第1工区"), 20);
    const QString file = dir.path() + QStringLiteral("/現場.qma");
    testsupport::writeFile(file, withNote(body, listsOf(body), AlbumSettingsDigest::Key{}));
    EXPECT_EQ(shapeOf(ReadAlbumSettingsTree(file)), shapeOf(ParseXmlPruned(body, AlbumSettingsPruning())));
    EXPECT_FALSE(AlbumSettingsNoteKey());
}

// The nodes of a tree: its elements, attributes and texts.
qint64 nodesOf(const XmlNode& node)
{
    qint64 n = 1 + node.attributes().size();
    for (const XmlNode& child : node.childNodes())
        n += nodesOf(child);
    return n;
}

// A settings file of many small elements where no reader reads them, or where a reader keeps every one: those no
// reader reads are not kept, however many; a file of more than the bound of those a reader keeps is refused as damaged,
// and so by the probes of its root, which name it; up to the bound it is read whole. The folders count against a
// bound of their own, all the folder lists together.
TEST(AlbumSettingsTree, KeepsWhatItsReadersReadAndRefusesAFileOfMoreThanTheBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/現場.qma");
    const QByteArray plain = settingsFile(QStringLiteral("第1工区"), 2);
    const qsizetype many = kMostSettingsNodes + 1;
    // The file with `inner` put before the root's end.
    const auto beforeTheEnd = [&](const QByteArray& inner) {
        return QByteArray(plain).insert(plain.lastIndexOf("</OrvaneAlbum>"), inner);
    };
    // The file with a section made of `open`, `inner` and `close`: in place of the file's own section of its name,
    // which would be read in its place (a repeat is kept bare), or before the root's end.
    const auto inside = [&](const QByteArray& open, const QByteArray& inner, const QByteArray& close) {
        const QByteArray name = open.mid(1, open.indexOf('>') - 1).split(' ').first();
        qsizetype from = plain.indexOf("<" + name);
        while (from >= 0 && !QByteArrayView(" >/").contains(plain.at(from + name.size() + 1)))
            from = plain.indexOf("<" + name, from + 1);
        if (from < 0)
            return beforeTheEnd(open + inner + close);
        const qsizetype tagEnd = plain.indexOf('>', from) + 1;
        const QByteArray end = "</" + name + ">";
        const qsizetype to = plain.at(tagEnd - 2) == '/' ? tagEnd : plain.indexOf(end, from) + end.size();
        return QByteArray(plain).replace(from, to - from, open + inner + close);
    };
    const QByteArray small = QByteArray("<a/>").repeated(many);
    testsupport::writeFile(file, plain);
    const XmlDocument plainTree = ReadAlbumSettingsTree(file);
    ASSERT_TRUE(plainTree);
    const qint64 plainNodes = nodesOf(plainTree.documentElement());
    const struct {
        const char* where;
        QByteArray bytes;
        bool read;
        qint64 keptMore; // the nodes kept beyond those of the file without them (with its own section of the name in
                         // place of the file's); the bound passed, when not read
    } cases[] = {
        {"before the root's end", beforeTheEnd(small), true, 0},
        {"with texts and attributes", beforeTheEnd(QByteArray("<Note a=\"1\">x</Note>").repeated(many)), true, 0},
        // In place of the file's folder list (the list and the text of its one folder): the list alone.
        {"in the folder list, named otherwise", inside("<FolderList>", small, "</FolderList>"), true, -1},
        // The folders are held as the folder list's text: the list and one text node (the master's folder alone), as
        // the file's own list is.
        {"under a master's folder",
         inside("<FolderList><Folder Key=\"M\" FolderType=\"Master\" FolderNo=\"3\">",
                QByteArray("<Folder/>").repeated(many), "</Folder></FolderList>"),
         true, 0},
        // In place of the file's print layout (the element and its form's name): the element alone.
        {"in the print layout", inside("<ReportStyle>", small, "</ReportStyle>"), true, -1},
        // The lists of entries are held as their text, each entry bare: the list and one text node, however many
        // entries it holds (their readers take at most kMostSettingsEntries of them).
        {"in a list's entries", inside("<SetFolder><Property Key=\"k\">", small, "</Property></SetFolder>"), true, 2},
        {"as a list's entries", inside("<SetFolder>", small, "</SetFolder>"), true, 2},
        {"in the album's attributes",
         inside("<AlbumPropertyList>",
                platform::toCp932(QStringLiteral("<Property Key=\"アルバム名\" Value=\"第1工区\"/>"))
                    + QByteArray("<P K=\"\"/>").repeated(many / 2),
                "</AlbumPropertyList>"),
         true, 0},
        {"in a print selection",
         inside("<ReportStyle><PhotoPropertyList>", small, "</PhotoPropertyList></ReportStyle>"), true, 1},
        {"in the export options", inside("<ExportXML>", small, "</ExportXML>"), true, 1},
        {"in the photo list", inside("<PhotoList>", small, "</PhotoList>"), true, 0},
        // The index and labels' data are held as their text: the element and one text node, however much is inside.
        {"in the index data, up to the bound", inside("<Index>", QByteArray("<a/>").repeated(1000), "</Index>"), true,
         2},
        {"in the index data, as many as the grid editor hands back",
         inside("<Index>", QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes), "</Index>"), true, 2},
        {"in the labels' data, as many as the index data",
         inside("<PrintLabelData>", QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes), "</PrintLabelData>"),
         true, 2},
        {"in the index data", inside("<Index>", small, "</Index>"), false, XmlDocument::kMostKeptNodes},
        {"in the index data, more than the grid editor hands back",
         inside("<Index>", QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes + 1), "</Index>"), false,
         XmlDocument::kMostKeptNodes},
        {"in the labels' data", inside("<PrintLabelData>", small, "</PrintLabelData>"), false,
         XmlDocument::kMostKeptNodes},
        {"in the labels' data, more than the index data",
         inside("<PrintLabelData>", QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes + 1), "</PrintLabelData>"),
         false, XmlDocument::kMostKeptNodes},
        {"in the print layout's margins, as attributes",
         inside("<ReportStyle>", QByteArray("<ReportStyleAlbumInfo a=\"\"/>").repeated(many / 2), "</ReportStyle>"),
         false, kMostSettingsNodes},
        // The folders count apart from the rest.
        {"as folders", inside("<FolderList>", QByteArray("<Folder/>").repeated(many), "</FolderList>"), true, 0},
        {"as folders, more than their own bound",
         inside("<FolderList>", QByteArray("<Folder/>").repeated(kMostSettingsFolderNodes + 1), "</FolderList>"), false,
         kMostSettingsFolderNodes},
        // A second folder list is a repeat, never read: kept bare, its folders neither kept nor counted.
        {"as folders of two lists, more than their own bound together",
         inside("<FolderList>", QByteArray("<Folder/>").repeated(kMostSettingsFolderNodes / 2 + 1),
                "</FolderList><FolderList>" + QByteArray("<Folder/>").repeated(kMostSettingsFolderNodes / 2)
                    + "</FolderList>"),
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        testsupport::writeFile(file, c.bytes);
        bool tooLarge = false;
        const XmlDocument tree = ReadAlbumSettingsTree(file, &tooLarge);
        EXPECT_EQ(bool(tree), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        if (tree) {
            EXPECT_EQ(nodesOf(tree.documentElement()) - plainNodes, c.keptMore);
            // Held data made a tree is what the file holds.
            for (const XmlNode& section : tree.documentElement().childElements()) {
                if (section.name() == QLatin1String("FolderList")) {
                    // What the folder list keeps: the folders of the file without a master's, no other element.
                    for (const XmlNode& folder : XmlHeldElement(section).childElements())
                        EXPECT_EQ(folder.name(), QStringLiteral("Folder"));
                    if (c.bytes.contains("FolderType=\"Master\""))
                        EXPECT_EQ(XmlHeldElement(section).firstChildElement().childElements().size(), 0);
                } else if (section.name() == QLatin1String("Index") || section.name() == QLatin1String("PrintLabelData"))
                    EXPECT_EQ(XmlHeldElement(section).childElements().size(), c.bytes.count("<a/>"));
            }
            EXPECT_EQ(albumNameOf(tree), QStringLiteral("第1工区"));
            continue;
        }
        // The probes refuse it too: the root is not read, and the album's check says it cannot be read, naming it and
        // the bound it passed.
        EXPECT_EQ(ReadAlbumHeader(file).albumName, QString());
        ScriptedMessageSeam seam;
        CheckAlbumTemplate(file);
        EXPECT_EQ(seam.texts(), QStringList{AlbumBeyondBoundText(file, XmlTooManyNodesText(c.keptMore))});
    }
}

// The digest of a note is made by the saving process and checked by another: it is the same for the same bytes and
// key however they are handed in, and it does not change from one process to the next (these values were made by an
// earlier run). The key is this user's alone, kept from one process to the next.
TEST(AlbumSettingsTree, DigestIsTheSameInEveryProcessAndForEveryCut)
{
    QByteArray bytes(AlbumSettingsDigest::kPiece * 2 + 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + (i >> 9));
    AlbumSettingsDigest whole;
    whole.add(bytes);
    for (const qsizetype cut : {qsizetype(1), qsizetype(1000), AlbumSettingsDigest::kPiece - 1,
                                AlbumSettingsDigest::kPiece, AlbumSettingsDigest::kPiece + 3}) {
        SCOPED_TRACE(cut);
        AlbumSettingsDigest inParts;
        for (qsizetype at = 0; at < bytes.size(); at += cut)
            inParts.add(QByteArrayView(bytes).sliced(at, qMin(cut, bytes.size() - at)));
        EXPECT_EQ(inParts.value(), whole.value());
        EXPECT_EQ(inParts.size(), bytes.size());
    }
    const auto hex = [](const AlbumSettingsDigest::Value& v) {
        return QByteArray::number(v[0], 16) + '-' + QByteArray::number(v[1], 16);
    };
    EXPECT_EQ(hex(whole.value()).toStdString(), "fb5d8f960b7e7c31-fbc312784d7aa372");
    EXPECT_EQ(hex(AlbumSettingsDigest().value()).toStdString(), "7de0a38047d74950-f4f2ced447ab0242");

    const std::optional<AlbumSettingsDigest::Key> key = AlbumSettingsNoteKey();
    ASSERT_TRUE(key);
    EXPECT_NE(*key, AlbumSettingsDigest::Key{});
    const QString keyFile = platform::userDataLocation() + QStringLiteral("/pictorum/album-notes.key");
    EXPECT_EQ(testsupport::readFile(keyFile), QByteArray(reinterpret_cast<const char*>(key->data()), 16));
    EXPECT_EQ(QFileInfo(keyFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
