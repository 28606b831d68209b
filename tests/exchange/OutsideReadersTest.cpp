// Every reader of a file from outside, fed a link to /dev/zero, a FIFO without a writer, a folder and a file over
// its own limit (the text readers' limits fit what they read, far below the gate's): each refuses at once with its
// own message (the file and the gate's reason in it where the reader names one), reads nothing and never waits. The
// readers of attribute values refuse a value longer than any item holds the same way.
#include "album/Album.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "album/Property.h"
#include "attributes/MasterFolderFile.h"
#include "common/MessageSeam.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "delivery/AlbumPersisterHtml.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace exchange_OutsideReadersTest {

using testsupport::HostileFile;

struct Reader {
    const char* name;
    const char* fileName; // the name the reader is given the file under
    qint64 limit;         // the reader's limit
    // Runs the reader on `path`: what it showed (the messages joined by "|") or, for a reader that only reports
    // back, the reason it handed back.
    std::function<QString(const QString& path, ScriptedMessageSeam& seam)> run;
    // What it is expected to say for `kind` at `path`.
    std::function<QString(HostileFile kind, const QString& path)> expected;
    // For a reader of attribute values: the file's text (a CP932 text under its limit) with `value` in a value's
    // place, and what the reader says at `path` of a value longer than any item holds.
    std::function<QString(const QString& value)> withValue = {};
    std::function<QString(const QString& path)> overlongExpected = {};
};

// The refusal of the mail listing, as "PHOTO.HTML 読込みエラー (" + reason + ")".
QString listingError(const QString& reason)
{
    return QStringLiteral("PHOTO.HTML 読込みエラー (") + reason + QLatin1Char(')');
}

const Reader kReaders[] = {
    {"mail listing", "photo.html", AlbumPersisterHtml::kMaxFileBytes,
     [](const QString& path, ScriptedMessageSeam& seam) {
         AlbumPersisterHtml reader;
         reader.setConnectionString(path);
         Album album;
         if (album.HTMLOpen(reader))
             return QStringLiteral("read %1 photos").arg(album.photoList()->count());
         EXPECT_EQ(album.photoList()->count(), 0);
         return seam.texts().join('|');
     },
     [](HostileFile kind, const QString&) { return listingError(testsupport::hostileFileReason(kind)); },
     [](const QString& value) {
         return QStringLiteral("<TITLE>Orvane\r\n<P>\r\n<IMG SRC=\"P0000001.JPG\">\r\n写真タイトル\r\n") + value
             + QStringLiteral("\r\n</P>\r\n");
     },
     [](const QString&) { return listingError(kValueTooLongText); }},
    {"delivery XML", "PHOTO.XML", kMaxDeliveryXmlBytes,
     [](const QString& path, ScriptedMessageSeam&) {
         QString refusal;
         const bool read = ReadDeliveryXml(path, &refusal).has_value();
         EXPECT_EQ(read, refusal.isEmpty());
         return refusal;
     },
     [](HostileFile kind, const QString& path) {
         return UnreadableXmlText(path, testsupport::hostileFileReason(kind));
     },
     [](const QString& value) {
         return QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<photodata><写真情報><撮影工種区分>"
                               "<写真タイトル>")
             + value + QStringLiteral("</写真タイトル></撮影工種区分></写真情報></photodata>\r\n");
     },
     [](const QString& path) { return UnreadableXmlText(path, kValueTooLongText); }},
    {"XML file", "settings.xml", platform::kMaxOutsideFileBytes,
     [](const QString& path, ScriptedMessageSeam&) {
         XmlParseError error;
         EXPECT_FALSE(XmlDocument::load(path, &error));
         return error.reason;
     },
     [](HostileFile kind, const QString&) { return testsupport::hostileFileReason(kind); }},
    {"master file", "Master1", MasterFolderFile::kMaxFileBytes,
     [](const QString& path, ScriptedMessageSeam& seam) {
         FolderList container;
         EXPECT_FALSE(MasterFolderFile::Load(container, path));
         EXPECT_EQ(container.ChildsCount(), 0);
         return seam.texts().join('|').section(QStringLiteral("エラー内容："), 1);
     },
     [](HostileFile kind, const QString&) { return testsupport::hostileFileReason(kind); }},
    {"CSV folder list", "folders.csv", MasterFolderFile::kMaxFileBytes,
     [](const QString& path, ScriptedMessageSeam& seam) {
         EXPECT_FALSE(MasterFolderFile::IsCsvFolderFile(path));
         QString error;
         EXPECT_FALSE(MasterFolderFile::Henkan(path, path + QStringLiteral(".xml"), &error));
         EXPECT_TRUE(seam.texts().isEmpty());
         return error;
     },
     [](HostileFile kind, const QString&) {
         return QStringLiteral("ファイルを読み込めません。(") + testsupport::hostileFileReason(kind) + QLatin1Char(')');
     }},
    {"control file", "ctl.csv", mdl_Zelkor::kMaxControlFileBytes,
     [](const QString& path, ScriptedMessageSeam& seam) {
         EXPECT_FALSE(mdl_Zelkor::CheckCSVImportFile(path));
         mdl_Zelkor::State() = mdl_Zelkor::ImportState{};
         return seam.texts().join('|');
     },
     [](HostileFile kind, const QString& path) {
         return mdl_Zelkor::UnreadableControlFileText(path, testsupport::hostileFileReason(kind));
     },
     [](const QString& value) {
         return QStringLiteral("out.qma\r\nREAD\r\n2\r\nフォルダ,ファイル,写真タイトル\r\n写真タイトル\r\n.,a.jpg,") + value
             + QStringLiteral("\r\n");
     },
     [](const QString&) { return mdl_Zelkor::ValueTooLongText(); }},
    {"mail uid", "uid.txt", platform::kMaxOutsideFileBytes,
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
        testsupport::makeHostileFile(path, kind, reader.limit);
        ScriptedMessageSeam seam;
        testsupport::expectReturnsPromptly(path,
                                           [&] { EXPECT_EQ(reader.run(path, seam), reader.expected(kind, path)); });
    }
}

// A value one character longer than any item holds is refused with the reader's message before anything is made;
// one of the longest length is read.
TEST_P(OutsideReaders, RefuseAValueLongerThanAnyItemHolds)
{
    const Reader& reader = GetParam();
    if (!reader.withValue)
        GTEST_SKIP() << "reads no attribute values";
    const QString path = state.dir() + QStringLiteral("/values/") + QString::fromLatin1(reader.fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const qsizetype length : {kLongestValue, kLongestValue + 1}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(platform::writeTextCp932(path, reader.withValue(QString(length, QChar(0x5199)))));
        ScriptedMessageSeam seam;
        QString said;
        testsupport::expectReturnsPromptly(path, [&] { said = reader.run(path, seam); });
        if (length > kLongestValue)
            EXPECT_EQ(said, reader.overlongExpected(path));
        else
            EXPECT_FALSE(said.contains(kValueTooLongText)) << said.toStdString();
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

} // namespace exchange_OutsideReadersTest
using namespace exchange_OutsideReadersTest;
