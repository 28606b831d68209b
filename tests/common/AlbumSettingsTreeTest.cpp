// The album settings file's tree shared by the readers of an open: one parse for the same bytes, a new one for any
// change, however small or deep in the file; each reader's own copy.
#include "common/AlbumSettingsTree.h"

#include "TestSupport.h"

#include "common/StandardDefinition.h"
#include "platform/TextCodec.h"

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

} // namespace
