// Every reader of a file from outside, fed a link to /dev/zero, a FIFO without a writer, a folder and a file over
// its limit: each refuses at once with its own message (the gate's reason in it where the reader names one), reads
// nothing and never waits.
#include "album/Album.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/MasterFolderFile.h"
#include "common/MessageSeam.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "delivery/AlbumPersisterHtml.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "platform/OutsideFile.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::HostileFile;

// The gate's reason for a hostile file.
QString reasonFor(HostileFile kind)
{
    return kind == HostileFile::Oversized ? QStringLiteral("ファイルが大きすぎます。")
                                          : QStringLiteral("ファイルを開けません。");
}

struct Reader {
    const char* name;
    const char* fileName; // the name the reader is given the file under
    // Runs the reader on `path`: what it showed (the messages joined by "|") or, for a reader that only reports
    // back, the reason it handed back.
    std::function<QString(const QString& path, ScriptedMessageSeam& seam)> run;
    // What it is expected to say for `kind` at `path`.
    std::function<QString(HostileFile kind, const QString& path)> expected;
};

const Reader kReaders[] = {
    {"mail listing", "photo.html",
     [](const QString& path, ScriptedMessageSeam& seam) {
         AlbumPersisterHtml reader;
         reader.setConnectionString(path);
         Album album;
         EXPECT_FALSE(album.HTMLOpen(reader));
         EXPECT_EQ(album.photoList()->count(), 0);
         return seam.texts().join('|');
     },
     [](HostileFile kind, const QString&) {
         return QStringLiteral("PHOTO.HTML 読込みエラー (") + reasonFor(kind) + QLatin1Char(')');
     }},
    {"XML file", "PHOTO.XML",
     [](const QString& path, ScriptedMessageSeam&) {
         XmlParseError error;
         EXPECT_FALSE(XmlDocument::load(path, &error));
         return error.reason;
     },
     [](HostileFile kind, const QString&) { return reasonFor(kind); }},
    {"master file", "Master1",
     [](const QString& path, ScriptedMessageSeam& seam) {
         FolderList container;
         EXPECT_FALSE(MasterFolderFile::Load(container, path));
         EXPECT_EQ(container.ChildsCount(), 0);
         return seam.texts().join('|').section(QStringLiteral("エラー内容："), 1);
     },
     [](HostileFile kind, const QString&) { return reasonFor(kind); }},
    {"CSV folder list", "folders.csv",
     [](const QString& path, ScriptedMessageSeam& seam) {
         EXPECT_FALSE(MasterFolderFile::IsCsvFolderFile(path));
         QString error;
         EXPECT_FALSE(MasterFolderFile::Henkan(path, path + QStringLiteral(".xml"), &error));
         EXPECT_TRUE(seam.texts().isEmpty());
         return error;
     },
     [](HostileFile kind, const QString&) {
         return QStringLiteral("ファイルを読み込めません。(") + reasonFor(kind) + QLatin1Char(')');
     }},
    {"control file", "ctl.csv",
     [](const QString& path, ScriptedMessageSeam& seam) {
         EXPECT_FALSE(mdl_Zelkor::CheckCSVImportFile(path));
         mdl_Zelkor::State() = mdl_Zelkor::ImportState{};
         return seam.texts().join('|');
     },
     [](HostileFile kind, const QString& path) {
         return kind == HostileFile::Oversized
             ? QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（") + path + QStringLiteral("を読み込めません)")
             : mdl_Zelkor::kNoControlFileText;
     }},
    {"mail uid", "uid.txt",
     [](const QString& path, ScriptedMessageSeam&) {
         bool ok = true;
         EXPECT_TRUE(MailStore::ReadUid(QFileInfo(path).absolutePath(), &ok).isEmpty());
         return ok ? QStringLiteral("read") : QStringLiteral("refused");
     },
     [](HostileFile, const QString&) { return QStringLiteral("refused"); }},
};

class OutsideReaders : public ::testing::TestWithParam<Reader> {
protected:
    testsupport::CleanState state;
};

TEST_P(OutsideReaders, RefuseHostileFilesAtOnce)
{
    const Reader& reader = GetParam();
    int n = 0;
    for (const HostileFile kind : testsupport::kHostileFiles) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        const QString path = state.dir() + QStringLiteral("/%1/").arg(++n) + QString::fromLatin1(reader.fileName);
        testsupport::makeHostileFile(path, kind, platform::kMaxOutsideFileBytes);
        ScriptedMessageSeam seam;
        testsupport::expectReturnsPromptly(path,
                                           [&] { EXPECT_EQ(reader.run(path, seam), reader.expected(kind, path)); });
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, OutsideReaders, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
