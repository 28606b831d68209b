#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextCodec, MachineDependentCharactersSurvive)
{
    const QString text = QStringLiteral("①～髙ｱ㈱");
    bool lossless = false;
    const QByteArray bytes = platform::toCp932(text, &lossless);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(platform::fromCp932(bytes), text);
    // "～" is the full-width tilde 0x8160 in CP932.
    EXPECT_EQ(platform::toCp932(QStringLiteral("～")), QByteArray("\x81\x60"));
}

TEST(TextCodec, ReportsCharactersWithoutCp932Form)
{
    bool lossless = true;
    platform::toCp932(QString::fromUtf8("a😀"), &lossless);
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(platform::isCp932Encodable(QString::fromUtf8("😀")));
    // A failed conversion does not taint the next ones (the converters are kept from call to call).
    EXPECT_TRUE(platform::isCp932Encodable(QString::fromUtf8("写真")));
    EXPECT_EQ(platform::fromCp932(QByteArray("\x82\xa0", 2)), QString::fromUtf8("あ"));
    platform::fromCp932(QByteArray("\x82", 1));
    EXPECT_EQ(platform::fromCp932(QByteArray("\x82\xa0", 2)), QString::fromUtf8("あ"));
}

TEST(TextCodec, LinesAndAtomicWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/lines.txt";
    ASSERT_TRUE(platform::writeTextCp932(path, platform::joinCrLf({"一", "", "三"})));
    EXPECT_EQ(testsupport::readFile(path), platform::toCp932(QStringLiteral("一\r\n\r\n三\r\n")));
    bool ok = false;
    EXPECT_EQ(platform::readLinesCp932(path, &ok), QStringList({"一", "", "三"}));
    EXPECT_TRUE(ok);
    platform::readLinesCp932(dir.path() + "/missing", &ok);
    EXPECT_FALSE(ok);
}

// A write that fails part-way (a full disk, here a file-size limit) leaves the previous file as it was.
TEST(TextCodec, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/keep.txt";
    ASSERT_TRUE(platform::writeFileAtomic(path, QByteArray(100, 'a')));
    bool written = true;
    QString error;
    testsupport::withFileSizeLimit(512,
                                   [&] { written = platform::writeFileAtomic(path, QByteArray(5000, 'b'), &error); });
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), QByteArray(100, 'a'));
}
