// Where the program starts its dialogs and keeps its temporary files: never in the read-only program folder.
#include "platform/Paths.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace platform_PathsTest {

using testsupport::EnvVar;

class PathsTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QString program = state.dir() + QStringLiteral("/program");
    QString documents = platform::documentsFolder();

    void SetUp() override
    {
        QDir().mkpath(program + QStringLiteral("/Images"));
        platform::setProgramFolder(program);
    }
    void TearDown() override
    {
        platform::setProgramFolder(QString());
        QDir(documents).removeRecursively();
    }
};

// The remembered folder while it is usable, else the documents folder while it exists, else the home folder.
TEST_F(PathsTest, DialogsStartWhereTheUserWorks)
{
    ASSERT_TRUE(documents.startsWith(testsupport::userRoot()));
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString site = state.dir() + QStringLiteral("/site photos");
    QDir().mkpath(site);
    testsupport::writeFile(state.dir() + QStringLiteral("/a file"), "x");
    QDir(documents).removeRecursively();
    const struct {
        QString remembered;
        bool documentsExist;
        QString start;
    } cases[] = {
        {site, false, site},
        {site + QLatin1Char('/'), true, site},
        {QString(), false, home},
        {QString(), true, documents},
        {state.dir() + QStringLiteral("/missing"), true, documents},
        {state.dir() + QStringLiteral("/a file"), false, home},
        {program, true, documents},                         // the program folder: never
        {program + QStringLiteral("/Images"), false, home}, // nor a folder inside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString() + (c.documentsExist ? " with documents" : " without documents"));
        if (c.documentsExist)
            QDir().mkpath(documents);
        else
            QDir(documents).removeRecursively();
        EXPECT_EQ(platform::startFolder(c.remembered), c.start);
    }
}

// Without TEMP and TMP the temporary folder is the program's own folder in the user's temporary location, for the
// user alone; TEMP and TMP still come first.
TEST_F(PathsTest, TemporaryFolderIsPrivateAndNeverTheProgramFolder)
{
    const QString temp = state.dir() + QStringLiteral("/tmpdir");
    QDir().mkpath(temp);
    EnvVar tmpdir("TMPDIR", temp.toUtf8());
    {
        EnvVar t("TEMP", QByteArray());
        EnvVar u("TMP", QByteArray());
        const QString folder = platform::tempFolder();
        EXPECT_EQ(folder, temp + QStringLiteral("/pictorum-") + QString::number(::getuid()));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(platform::tempFolder(), folder); // found again
    }
    {
        EnvVar t("TEMP", " /from/temp ");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/from/temp"));
        EnvVar u("TMP", "/from/tmp");
        EnvVar v("TEMP", "");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/from/tmp"));
    }
}

// A place of that name that another could have made (a link, wider rights) is not taken: the folder then lies in
// the user's cache location.
TEST_F(PathsTest, APlantedTemporaryFolderIsNotTaken)
{
    const QString temp = state.dir() + QStringLiteral("/shared tmp");
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere");
    QDir().mkpath(temp);
    QDir().mkpath(elsewhere);
    EnvVar tmpdir("TMPDIR", temp.toUtf8());
    EnvVar t("TEMP", QByteArray());
    EnvVar u("TMP", QByteArray());
    const QString name = QStringLiteral("/pictorum-") + QString::number(::getuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + name;

    ASSERT_TRUE(QFile::link(elsewhere, temp + name));
    EXPECT_EQ(platform::privateTempFolder(), cache);
    QFile::remove(temp + name);

    QDir().mkpath(temp + name);
    QFile::setPermissions(temp + name,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther);
    EXPECT_EQ(platform::privateTempFolder(), cache);
}

} // namespace platform_PathsTest
using namespace platform_PathsTest;
