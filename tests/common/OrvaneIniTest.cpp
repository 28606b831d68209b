// The product INI file: the values read back for what the file holds (table), the writes and a write refused in
// the middle, and the long form of a path.
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "platform/Profile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace common_OrvaneIniTest {

// Each test gets a fresh directory from CleanState and a scripted seam that captures any message
// box, so a test can check whether none or exactly one was shown.
class OrvaneIniTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString ini() const { return state.dir() + QStringLiteral("/data/Orvane.ini"); }
    // Pointing DataFolder at the data subfolder makes OrvaneIniPath() resolve to ini(), so the
    // loads and saves below use that file.
    void SetUp() override { Glob().DataFolder = state.dir() + QStringLiteral("/data"); }
};

TEST_F(OrvaneIniTest, TheFileLivesInTheDataFolder)
{
    EXPECT_EQ(OrvaneIniPath(), ini());
}

TEST_F(OrvaneIniTest, WhatTheFileHoldsReadsBackAsTheTableSays)
{
    const QString photos = state.dir() + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    struct Case {
        const char* name;
        QString text; // the file's CP932 text; empty: no file at all
        QString device;
        bool getDate;
        bool getBoard;
        bool getFileCount;
        QString readPath;
    };
    const QString here = QDir::currentPath();
    // Absent or empty keys keep the defaults: no device, GetDate and GetFileCount true, GetBoard
    // false. A present value is true only when it reads exactly True, so true, TRUE, 1 and yes all
    // give false. ReadPath falls back to the current directory unless it names an existing folder
    // in this platform's form.
    const Case cases[] = {
        {"no file", "", "", true, false, true, here},
        {"keys present and empty", "[Twain]\r\nDevice=\r\nGetDate=\r\nGetBoard=\r\nGetFileCount=\r\n[Path]\r\nReadPath=\r\n",
         "", true, false, true, here},
        {"exact texts", "[Twain]\r\nDevice=スキャナ 1\r\nGetDate=False\r\nGetBoard=True\r\nGetFileCount=False\r\n"
                        "[Path]\r\nReadPath=" + photos + "/\r\n",
         "スキャナ 1", false, true, false, photos + "/"},
        {"true in lower case is not True", "[Twain]\r\nGetDate=true\r\nGetBoard=true\r\nGetFileCount=TRUE\r\n", "",
         false, false, false, here},
        {"any other text", "[Twain]\r\nGetDate=1\r\nGetBoard=yes\r\n", "", false, false, true, here},
        {"a stored folder that is gone", "[Path]\r\nReadPath=" + photos + "/gone/\r\n", "", true, false, true, here},
        {"a stored file is no folder", "[Path]\r\nReadPath=" + ini() + "\r\n", "", true, false, true, here},
        {"a stored path of the other platform", "[Path]\r\nReadPath=C:\\写真\\\r\n", "", true, false, true, here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps one case's text from leaking into the next, and an empty
        // text leaves no file at all.
        QFile::remove(ini());
        if (!c.text.isEmpty())
            testsupport::writeCp932(ini(), c.text);
        const OrvaneIniSettings s = LoadIniSettings();
        EXPECT_EQ(s.TwainSourceName, c.device);
        EXPECT_EQ(s.GetDate, c.getDate);
        EXPECT_EQ(s.GetBoard, c.getBoard);
        EXPECT_EQ(s.GetFileCount, c.getFileCount);
        EXPECT_EQ(s.ReadPath, c.readPath);
    }
    // No case shows a message, not even a bad stored path.
    EXPECT_TRUE(seam.texts().isEmpty());
    // A key the file does not keep reads as nothing.
    EXPECT_FALSE(ReadIniValue(QStringLiteral("Twain"), QStringLiteral("Other")).isValid());
}

TEST_F(OrvaneIniTest, SavedValuesReadBackAndTheFileIsCp932)
{
    const QString photos = state.dir() + QStringLiteral("/写真/現場");
    ASSERT_TRUE(QDir().mkpath(photos));
    OrvaneIniSettings s;
    s.TwainSourceName = QStringLiteral("スキャナ");
    s.GetDate = false;
    s.GetBoard = true;
    s.GetFileCount = false;
    // A path reached through "." comes back in its long form.
    s.ReadPath = state.dir() + QStringLiteral("/写真/./現場/");
    SaveIniSettings(s);
    EXPECT_TRUE(seam.texts().isEmpty());

    const OrvaneIniSettings back = LoadIniSettings();
    EXPECT_EQ(back.TwainSourceName, s.TwainSourceName);
    EXPECT_FALSE(back.GetDate);
    EXPECT_TRUE(back.GetBoard);
    EXPECT_FALSE(back.GetFileCount);
    // The trailing separator survives the conversion to the long form.
    EXPECT_EQ(back.ReadPath, photos + "/");
    // The raw bytes show the exact texts True and False, CRLF line ends and the device name in
    // CP932, which a round trip alone would not prove.
    const QByteArray bytes = testsupport::readFile(ini());
    EXPECT_TRUE(bytes.contains("GetDate=False\r\n"));
    EXPECT_TRUE(bytes.contains("GetBoard=True\r\n"));
    EXPECT_TRUE(bytes.contains(QByteArray("Device=\x83X\x83L\x83\x83\x83i")));
}

TEST_F(OrvaneIniTest, ARefusedWriteWarnsAndTheOtherKeysAreStillWritten)
{
    OrvaneIniSettings s;
    s.TwainSourceName = QStringLiteral("dev");
    s.GetDate = false;
    s.GetBoard = true;
    s.GetFileCount = false;
    s.ReadPath = state.dir();
    // The system refuses the write of one key.
    const IniWriter refuseBoard = [](const QString& section, const QString& key, const QString& value,
                                     const QString& path) {
        if (key == QLatin1String("GetBoard"))
            return false;
        return platform::WriteProfileString(section, key, value, path);
    };
    SaveIniSettings(s, ini(), refuseBoard);
    // The refusal gives exactly one warning. It is titled WriteIniFile, its text starts with
    // section, key and value joined by colons, and its icon is Exclamation.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, "WriteIniFile");
    EXPECT_TRUE(seam.messages().first().text.startsWith("Twain:GetBoard:True\r\n")) << seam.texts().first().toStdString();
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);

    const OrvaneIniSettings back = LoadIniSettings();
    // The keys other than GetBoard read back as saved, so the one refusal stops no other write.
    EXPECT_EQ(back.TwainSourceName, "dev");
    EXPECT_FALSE(back.GetDate);
    EXPECT_FALSE(back.GetBoard); // not written: the default
    EXPECT_FALSE(back.GetFileCount);
    EXPECT_EQ(back.ReadPath, state.dir());
}

TEST_F(OrvaneIniTest, TheLongFormOfAPath)
{
    const QString real = state.dir() + QStringLiteral("/a/b");
    ASSERT_TRUE(QDir().mkpath(real));
    // The link points at real, so the long form must follow it to its target.
    ASSERT_TRUE(QFile::link(real, state.dir() + QStringLiteral("/short")));
    EXPECT_EQ(GetLongPath(state.dir() + QStringLiteral("/a/./b")), real);
    EXPECT_EQ(GetLongPath(state.dir() + QStringLiteral("/short/")), real + "/");
    EXPECT_EQ(GetLongPath(state.dir() + QStringLiteral("\\A\\B\\")), real + "/"); // a stored path of any case
    // A path that does not exist, and an empty path, both give an empty string.
    EXPECT_EQ(GetLongPath(state.dir() + QStringLiteral("/missing")), "");
    EXPECT_EQ(GetLongPath(QString()), "");
}

} // namespace common_OrvaneIniTest
using namespace common_OrvaneIniTest;
