// Names of files from outside data: only bare names inside their folder, only plain extensions.
#include "album/ImportSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(ImportSource, OnlyBareNamesInsideTheFolderAreFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("PIC"));
    touch(dir.filePath("PIC/P0000001.JPG"));
    touch(dir.filePath("secret.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), dir.filePath("PIC/link.JPG")));
    const QString folder = dir.filePath("PIC") + "/";

    const struct {
        QString name;
        bool followed;
    } cases[] = {
        {"P0000001.JPG", true},
        {"p0000001.jpg", true}, // written on Windows: found whatever its case
        {"P0000002.JPG", true}, // missing: the caller finds it so
        {"", false},
        {"../secret.txt", false},
        {"..\\secret.txt", false},
        {"sub/P.JPG", false},
        {"C:P.JPG", false},
        {dir.filePath("secret.txt"), false},
        {QString("P0000001.JPG") + QChar(0) + ".txt", false},
        {"link.JPG", false},       // a link that leads out of the folder
        {"P0000001.JPG\n", false}, // a control character anywhere in the name, a final line break too
        {"P0000001.JPG\r", false},
        {"P000\t0001.JPG", false},
        {QString("P0000001.JPG") + QChar(0x7F), false},
        {QString("P0000001.JPG") + QChar(0x1F), false},
    };
    for (const auto& c : cases) {
        const QString path = ImportSource::FileIn(folder, c.name);
        EXPECT_EQ(!path.isEmpty(), c.followed) << c.name.toStdString();
        if (c.followed)
            EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(ImportSource::FileIn(folder, "p0000001.jpg")).fileName(), "P0000001.JPG");
}

TEST(ImportSource, ExtensionsArePlain)
{
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"D0000001.png", "png"}, {"a.b.TIFF", "TIFF"}, {"x.jpeg", "jpeg"}, {"noext", ""},
        {"x.toolong", ""},       {"x.", ""},           {"x.j/g", ""},      {"x.JP G", ""},
        {"x.jpg\n", ""},         {"x.jpg\r\n", ""},    {"x.\njpg", ""},    {"x.jp\tg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportSource::ExtensionOf(c.name), c.extension) << c.name;
}

} // namespace
