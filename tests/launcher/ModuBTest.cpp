/*
 * Checks ModuB's helpers one by one under a fixed clock: path trimming, reading a key's value from
 * a delimited list, where the trace log goes and how it starts anew, the error log's line and
 * file, folder creation, reading the default user's settings store, waiting on a started program,
 * and changing to the program folder. The seam records every box, so most tests end by checking
 * that none appeared.
 */
#include "launcher/ModuB.h"

#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include "EnvVar.h"
#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace launcher_ModuBTest {

using testsupport::EnvVar;

const QDateTime kNow(QDate(2024, 3, 9), QTime(7, 5, 4));

// Sets an environment variable for the test's life and puts the old value back.
class ModuBTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    // A fixed clock makes the stamps of trace and error log lines exact.
    ModuBTest() { setClock([] { return kNow; }); }
    ~ModuBTest() override
    {
        setClock({});
        // An empty folder clears what ErrorLog set, so later tests do not write into that test's
        // folder.
        ModuB::setErrLogFolder(QString());
    }
};

} // namespace launcher_ModuBTest
using namespace launcher_ModuBTest;

TEST_F(ModuBTest, PathNoEn)
{
    // Surrounding blanks are trimmed, then one trailing backslash is dropped, so "C:\Temp\\" keeps
    // one of its two. Blanks alone give an empty text.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" C:\\Temp\\ ", "C:\\Temp"},
        {"C:\\Temp\\\\", "C:\\Temp\\"},
        {"C:\\Temp", "C:\\Temp"},
        {"  ", ""},
    };
    for (const auto& c : cases) {
        QString path = QString::fromLatin1(c.in);
        EXPECT_EQ(ModuB::path_no_en(path), QString::fromLatin1(c.out)) << c.in;
        // The argument itself is changed too, not only the result.
        EXPECT_EQ(path, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST_F(ModuBTest, GetParamValue)
{
    // The key matches case-sensitively and only at the start or after the delimiter, so "path="
    // and "XPath=" miss. The first match wins, and an empty value reads as empty.
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"Path=C:\\x.qma,Mode=1", "Path", "C:\\x.qma"},
        {"_,Path=C:\\Site\\A.qma", "Path", "C:\\Site\\A.qma"},
        {"_,path=C:\\x.qma", "Path", ""},
        {"_,Path=", "Path", ""},
        {"_,XPath=C:\\x.qma", "Path", ""},
        {"Mode=1,Path=a,Path=b", "Path", "a"},
        {"", "Path", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuB::GetParamValue(QString::fromLatin1(c.text), QString::fromLatin1(c.key), ","),
                  QString::fromLatin1(c.value))
            << c.text;
}

// TEMP, else TMP, else the per-user log folder; an empty text starts the file anew with one line.
TEST_F(ModuBTest, TraceLog)
{
    const QString temp = state.dir() + "/temp";
    const QString tmp = state.dir() + "/tmp";
    QDir().mkpath(temp);
    QDir().mkpath(tmp);
    const QString stamp = GeneralDateText(kNow) + ":";
    {
        // TEMP is used after its blanks and trailing slash are dropped, even though TMP is set
        // too.
        EnvVar t("TEMP", " " + temp.toUtf8() + "/ ");
        EnvVar u("TMP", tmp.toUtf8());
        const QString log = temp + "/ORVANE12.LOG";
        // The old lines show that an empty text truncates the file to a single stamp line, while a
        // non-empty text is appended.
        testsupport::writeFile(log, "old line\r\nold line\r\n");
        ModuB::WriteTraceLog(QString());
        EXPECT_EQ(testsupport::readFile(log), platform::toCp932(stamp + "\r\n"));
        ModuB::WriteTraceLog(QStringLiteral("起動"));
        EXPECT_EQ(testsupport::readFile(log), platform::toCp932(stamp + "\r\n" + stamp + "起動\r\n"));
    }
    {
        // An empty TEMP falls back to TMP.
        EnvVar t("TEMP", "");
        EnvVar u("TMP", tmp.toUtf8());
        ModuB::WriteTraceLog(QString());
        EXPECT_EQ(testsupport::readFile(tmp + "/ORVANE12.LOG"), platform::toCp932(stamp + "\r\n"));
    }
    {
        EnvVar t("TEMP", QByteArray());
        // With TEMP given no value and TMP only blanks, the program's per-user log folder is used.
        EnvVar u("TMP", "  ");
        // The program's own per-user folder, not the root of the user's data location.
        const QString own = QuillonFolderPath(platform::userLogLocation(), "Orvane");
        EXPECT_TRUE(own.endsWith(QStringLiteral("/Quillon/Orvane/%1").arg(PICTORUM_VERSION_MAJOR)));
        EXPECT_EQ(ModuB::TraceLogFolder(), own);
        ModuB::WriteTraceLog(QString());
        EXPECT_TRUE(QFileInfo::exists(own + "/ORVANE12.LOG"));
        EXPECT_FALSE(QFileInfo::exists(platform::userLogLocation() + "/ORVANE12.LOG"));
    }
    {
        // A folder that cannot be written: nothing is reported.
        EnvVar t("TEMP", (state.dir() + "/no/such/file/ORVANE").toUtf8());
        // A file on the path keeps the log folder from being made; both writes then fail without a
        // box.
        testsupport::writeFile(state.dir() + "/no/such/file", "a file, not a folder");
        ModuB::WriteTraceLog(QString());
        ModuB::WriteTraceLog(QStringLiteral("x"));
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ModuBTest, ErrorLog)
{
    // A line holds the date and time, the text, the number in brackets, then the function and
    // information parts.
    EXPECT_EQ(ModuB::ErrLogLine(kNow, 5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。"),
                                QStringLiteral("path_no_en"), QStringLiteral("dir_name")),
              QStringLiteral("2024/03/09 07:05:04 プロシージャの呼び出し、または引数が不正です。[5] "
                             "(Func=path_no_en) (Info=dir_name)"));
    const QString folder = state.dir() + "/logs/Launch";
    // The folder does not exist yet; the reads below show that writing makes it and appends
    // CRLF-ended lines.
    ModuB::setErrLogFolder(folder);
    ModuB::WriteErrLog(5, QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("i"));
    ModuB::WriteErrLog(6, QStringLiteral("b"), QStringLiteral("g"), QStringLiteral("j"));
    EXPECT_EQ(testsupport::readFile(folder + "/Err_Log.err"),
              "2024/03/09 07:05:04 a[5] (Func=f) (Info=i)\r\n2024/03/09 07:05:04 b[6] (Func=g) (Info=j)\r\n");
    EXPECT_TRUE(seam.messages().isEmpty());

    // A log that cannot be written says so.
    QDir().mkpath(state.dir() + "/blocked/Err_Log.err");
    // A folder at the log file's name makes the write fail, which is reported in one box.
    ModuB::setErrLogFolder(state.dir() + "/blocked");
    ModuB::WriteErrLog(5, QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("i"));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("エラー処理が失敗しました。-")));
}

TEST_F(ModuBTest, CreatePathFolders)
{
    const QString a = state.dir() + "/A";
    QDir().mkpath(a);
    testsupport::writeFile(a + "/keep.txt", "keep");
    const QDateTime before = QFileInfo(a).lastModified();
    // An existing folder gives 0 and is left as it is: neither its time nor its contents change.
    EXPECT_EQ(ModuB::CreatePathFolders(a), 0);
    EXPECT_EQ(QFileInfo(a).lastModified(), before);
    EXPECT_EQ(QDir(a).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"keep.txt"});

    // Both missing levels are made in one call.
    EXPECT_EQ(ModuB::CreatePathFolders(a + "/B/C"), 0);
    EXPECT_TRUE(QFileInfo(a + "/B").isDir());
    EXPECT_TRUE(QFileInfo(a + "/B/C").isDir());
    EXPECT_TRUE(seam.messages().isEmpty());

    // Below a file nothing can be made.
    EXPECT_EQ(ModuB::CreatePathFolders(a + "/keep.txt/D"), -1);
    // The failure gives -1 and one box titled with the failing call's name.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("SHCreateDirectoryEx"));
}

TEST_F(ModuBTest, ReadRegistryValueOfTheDefaultUser)
{
    auto store = platform::SettingsStore::defaultUser("orv16");
    store.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "23");
    // Only the default user's store of the given name is read; a missing value or another store
    // name gives the default.
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "ﾌﾟﾛｸﾞﾗﾑNo", "d"), "23");
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "missing", "d"), "d");
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16X", "system", "ﾌﾟﾛｸﾞﾗﾑNo", "d"), "d");
    // The current user's store is not read.
    platform::SettingsStore("orv16").write("system", "only-current", "1");
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "only-current", "d"), "d");
    // 255 bytes fit the buffer, 256 do not.
    store.write("system", "long", QString(255, QLatin1Char('x')));
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "long", "d"), QString(255, QLatin1Char('x')));
    store.write("system", "long", QString(256, QLatin1Char('x')));
    EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "long", "d"), "d");
}

// A default user's store with lines that do not read (a comment a user wrote by hand, a line without "=") gives the
// values that read; one that cannot be read at all gives the default and says why, naming the file.
TEST_F(ModuBTest, ReadRegistryValueTakesWhatReadsAndNamesAStoreThatCannotBeRead)
{
    auto store = platform::SettingsStore::defaultUser("orv16");
    ASSERT_TRUE(store.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "23"));
    const QByteArray written = testsupport::readFile(store.fileName());
    // Each text keeps the written section intact and adds lines that cannot be read as values.
    const struct {
        const char* name;
        QByteArray text;
    } stores[] = {
        {"a comment line before the sections", "# 既定の番号 (手で書いた注記)\n" + written},
        {"a comment line among the values", written + "\n#memo\nother=1\n"},
        {"a line without a value", written + "\nsomething without equals\n"},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(store.fileName(), c.text);
        QString why;
        EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "ﾌﾟﾛｸﾞﾗﾑNo", "d", &why), "23");
        EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "missing", "d", &why), "d");
        // Lines that do not read are skipped without a reason, so why stays empty.
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
    for (const auto kind : {testsupport::HostileFile::Fifo, testsupport::HostileFile::DevZero,
                            testsupport::HostileFile::Folder}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        QFile::remove(store.fileName());
        // Each kind stands at the store's name after the old file is removed. The read gives the
        // default, and the reason names the file.
        testsupport::makeHostileFile(store.fileName(), kind, 0);
        QString why;
        EXPECT_EQ(ModuB::ReadRegistryValue("orv16", "system", "ﾌﾟﾛｸﾞﾗﾑNo", "d", &why), "d");
        EXPECT_EQ(why, platform::unreadableUserFileText(store.fileName(), testsupport::hostileFileReason(kind)));
        // A folder needs recursive removal; the other kinds are single entries.
        if (kind == testsupport::HostileFile::Folder)
            QDir(store.fileName()).removeRecursively();
        else
            QFile::remove(store.fileName());
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ModuBTest, ShellWaitsAndReportsAStartFailure)
{
    const QString marker = state.dir() + "/ran";
    // Exit code 3 still gives 0, because the result tells whether the program started. The marker
    // shows the call waited for the program to end.
    EXPECT_EQ(ModuB::Shell_WT("/bin/sh", {"-c", "sleep 0.2; : > '" + marker + "'; exit 3"}), 0);
    EXPECT_TRUE(QFileInfo::exists(marker)); // it had ended when the wait returned
    EXPECT_TRUE(seam.messages().isEmpty());
    // A program that cannot start gives -1 and one box whose text ends with the function's name.
    EXPECT_EQ(ModuB::Shell_WT(state.dir() + "/missing", {}), -1);
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().endsWith(" (Shell_WT)"));
}

TEST_F(ModuBTest, ChangeToAppFolder)
{
    // Puts the current folder back when the test ends.
    const testsupport::CurrentFolder before;
    const QString prog = state.dir() + "/prog dir";
    QDir().mkpath(prog);
    platform::setProgramFolder(prog);
    EXPECT_TRUE(ModuB::ChangeToAppFolder());
    // Compared with the canonical path, so a linked temporary folder still matches.
    EXPECT_EQ(QDir::currentPath(), QDir(prog).canonicalPath());
}
