// The album settings file's tree shared by the readers of an open: one parse for the same bytes, a new one for any
// change, however small or deep in the file; each reader's own copy.
#include "common/AlbumSettingsTree.h"

#include "TestSupport.h"

#include "common/StandardDefinition.h"
#include "common/XmlStream.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QTemporaryDir>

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

QString rootAttribute(const XmlDocument& tree, const QString& name)
{
    return tree ? tree.documentElement().attribute(name) : QStringLiteral("<no tree>");
}

QString albumNameOf(const XmlDocument& tree)
{
    return tree ? tree.documentElement()
                      .firstChildElement(QStringLiteral("AlbumPropertyList"))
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
        sections << child.name() + QLatin1Char(':') + QString::number(child.childElements().size());
    EXPECT_EQ(
        sections,
        (QStringList{QStringLiteral("AlbumPropertyList:1"), QStringLiteral("FolderList:1"),
                     QStringLiteral("PhotoList:0"), QStringLiteral("DraftList:0"), QStringLiteral("ReportStyle:0")}));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("ReportStyle")).attribute(QStringLiteral("FormatName")),
              QStringLiteral("2"));

    const int before = AlbumSettingsTreeParses();
    XmlNode name = root.firstChildElement(QStringLiteral("AlbumPropertyList")).firstChildElement();
    name.setAttribute(QStringLiteral("Value"), QStringLiteral("書き換え"));
    root.firstChildElement(QStringLiteral("FolderList"))
        .removeChild(root.firstChildElement(QStringLiteral("FolderList")).firstChildElement());
    const XmlDocument second = ReadAlbumSettingsTree(file);
    EXPECT_EQ(AlbumSettingsTreeParses(), before);
    EXPECT_EQ(albumNameOf(second), QStringLiteral("第1工区"));
    EXPECT_EQ(second.documentElement().firstChildElement(QStringLiteral("FolderList")).childElements().size(), 1);
    EXPECT_EQ(albumNameOf(first), QStringLiteral("書き換え"));
}

// The sections of the tree with their numbers of children, the album name and the print layout's form: what the
// readers of an open take.
QString shapeOf(const XmlDocument& tree)
{
    if (!tree)
        return QStringLiteral("<no tree>");
    QStringList sections;
    for (const XmlNode& child : tree.documentElement().childElements())
        sections << child.name() + QLatin1Char(':') + QString::number(child.childElements().size());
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
    const QString wholeShape = shapeOf(ParseXmlPruned(body, &AlbumSettingsKeepsChildren));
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
        {"a range through the root's start tag, the digest right",
         withNote(body, {{rootTag + 3, rootTag + 40}}), wholeShape, Twice},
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
