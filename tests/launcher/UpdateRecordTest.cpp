/*
 * Tests the launcher's update-record rules directly. ReadUpdateRecord parses a record and checks
 * its signature, and it also applies the setup-name and setup-folder checks. Other tests cover the
 * comparison of a record's version with the installed one and the reading of the release
 * public-key file. Records come from UpdateFixture, signed with key pairs made fresh in each test.
 * A record signed with another key, or changed after signing, must therefore be refused.
 */
#include "launcher/UpdateRecord.h"

#include "TestSupport.h"
#include "UpdateFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace updatefixture;

namespace {

// The folder has the same scheme, host and port as this address, so good records pass the folder
// check and only the case under test decides.
const QUrl kUpdateAddress(QStringLiteral("http://updates.example:8080/orvane/"));
const QByteArray kFolder = "http://updates.example:8080/orvane/setup/";

QByteArray goodRecord(const ReleaseKey& key, const QByteArray& name = "Setup16.exe")
{
    // The hash is of the bytes "setup", not of a file; the reader carries it through to
    // setupSha256 unchanged.
    return signedRecord(recordBody(0, 16, 0, 5, kFolder, name), sha256("setup"), key);
}

TEST(UpdateRecord, ReadsASignedRecord)
{
    const ReleaseKey key;
    // Bytes after the signature are not looked at.
    const auto r = ReadUpdateRecord(goodRecord(key) + "trailing", key.publicKey, kUpdateAddress);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, 0);
    EXPECT_EQ(r->versionText(), "16.0.5");
    EXPECT_EQ(r->setupFolder, QString::fromLatin1(kFolder));
    EXPECT_EQ(r->setupName, "Setup16.exe");
    EXPECT_EQ(r->setupSha256, sha256("setup"));
}

// A short file, an unsigned record, any changed byte and another key's signature are no update record.
TEST(UpdateRecord, RefusesWhatIsNotASignedRecord)
{
    const ReleaseKey key;
    const ReleaseKey other;
    const QByteArray good = goodRecord(key);
    EXPECT_FALSE(ReadUpdateRecord(goodRecord(other), key.publicKey, kUpdateAddress));
    // With an empty public key, even the good record is refused.
    EXPECT_FALSE(ReadUpdateRecord(good, QByteArray(), kUpdateAddress));
    const QByteArray unsignedRecord = recordBody(0, 16, 0, 5, kFolder, "Setup16.exe");
    EXPECT_FALSE(ReadUpdateRecord(unsignedRecord, key.publicKey, kUpdateAddress));
    // A body plus its hash without the signature is refused like any other short record.
    EXPECT_FALSE(ReadUpdateRecord(unsignedRecord + sha256("setup"), key.publicKey, kUpdateAddress));
    // Every proper prefix, from empty to one byte short, must be refused, so no record is accepted
    // before the signature's end.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(ReadUpdateRecord(good.left(n), key.publicKey, kUpdateAddress)) << "length " << n;
    // Flipping one bit in each byte in turn reaches the kind, the versions, the length prefixes,
    // the strings, the hash and the signature. The signature covers everything before it, so each
    // change must fail.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray flipped = good;
        flipped[i] = char(flipped.at(i) ^ 0x01);
        EXPECT_FALSE(ReadUpdateRecord(flipped, key.publicKey, kUpdateAddress)) << "byte " << i;
    }
}

TEST(UpdateRecord, SetupNames)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"Setup16.exe", true}, {"SETUP.EXE", true}, {"orv_16-0.5.Exe", true},
        {"Setup16", false}, {"Setup16.exe.zip", false}, {".exe", false}, {"", false},
        {"../Setup.exe", false}, {"dir/Setup.exe", false}, {"dir\\Setup.exe", false}, {"Set up.exe", false},
        {"Setup.exe\n", false},
    };
    // Names ending in ".exe", in any case and with something before it, pass. A path part, a
    // space, a newline, another extension or a bare ".exe" fails.
    for (const auto& c : cases)
        EXPECT_EQ(IsSetupFileName(QString::fromLatin1(c.name)), c.ok) << c.name;

    // A signed record with a name that is not a bare ".exe" name is refused as well.
    const ReleaseKey key;
    // A valid signature does not excuse a name that fails the check.
    EXPECT_FALSE(ReadUpdateRecord(goodRecord(key, "Setup16.msi"), key.publicKey, kUpdateAddress));
    EXPECT_TRUE(ReadUpdateRecord(goodRecord(key, "SETUP16.EXE"), key.publicKey, kUpdateAddress));
}

TEST(UpdateRecord, SetupFolderMustBeOnTheUpdateServer)
{
    const struct {
        const char* folder;
        bool ok;
    } cases[] = {
        {"http://updates.example:8080/other/", true},
        {"http://UPDATES.example:8080/", true},
        {"https://updates.example:8080/", false},
        {"http://updates.example/", false},
        {"http://elsewhere.example:8080/", false},
        {"http://user@updates.example:8080/", false},
        {"ftp://updates.example:8080/", false},
        {"file:///tmp/", false},
        {"/setup/", false},
        {"", false},
    };
    // Only the scheme, the host in any case and the port must match the address; the path may
    // differ. User info, another scheme or a relative or empty folder fails.
    for (const auto& c : cases)
        EXPECT_EQ(IsOnUpdateServer(QString::fromLatin1(c.folder), kUpdateAddress), c.ok) << c.folder;
    // The default port counts as given.
    EXPECT_TRUE(IsOnUpdateServer("https://u.example:443/s/", QUrl("https://u.example/list/")));
    // For http and https, the default port written out equals the port left out, whichever side
    // gives it.
    EXPECT_TRUE(IsOnUpdateServer("http://u.example/s/", QUrl("http://u.example:80/")));
}

TEST(UpdateRecord, VersionAgainstTheInstalledOne)
{
    const struct {
        int major, minor, revision;
        VersionVerdict verdict;
    } cases[] = {
        {16, 0, 4, VersionVerdict::NotNewer}, {16, 0, 3, VersionVerdict::NotNewer},
        {16, 1, 0, VersionVerdict::Newer},    {16, 0, 5, VersionVerdict::Newer},
        {17, 0, 0, VersionVerdict::OtherMajor}, {15, 9, 9, VersionVerdict::OtherMajor},
    };
    for (const auto& c : cases) {
        UpdateRecord r;
        r.major = c.major;
        r.minor = c.minor;
        r.revision = c.revision;
        // Against 16.0.4, only a larger minor, or the same minor with a larger revision, is Newer.
        // Any other major, higher or lower, is OtherMajor.
        EXPECT_EQ(CompareWithInstalled(r, 16, 0, 4), c.verdict) << r.versionText().toStdString();
    }
    UpdateRecord older;
    older.major = 16;
    older.minor = 0;
    older.revision = 9;
    // At 16.0.9 against 16.1.0, the minor is compared first, so the larger revision does not make
    // it newer.
    EXPECT_EQ(CompareWithInstalled(older, 16, 1, 0), VersionVerdict::NotNewer);
}

TEST(UpdateRecord, ReleaseKeyFile)
{
    QTemporaryDir dir;
    const ReleaseKey key;
    const QString path = dir.path() + "/key.pub";
    testsupport::writeFile(path, key.publicKey.toBase64() + "\r\n");
    EXPECT_EQ(ReadReleasePublicKey(path), key.publicKey);
    // Thirty-one bytes decode but are not a key's length, so the result is empty, as it is for
    // text that is not base64 or for a missing file.
    testsupport::writeFile(path, key.publicKey.left(31).toBase64());
    EXPECT_TRUE(ReadReleasePublicKey(path).isEmpty());
    testsupport::writeFile(path, "not base64 at all!");
    EXPECT_TRUE(ReadReleasePublicKey(path).isEmpty());
    EXPECT_TRUE(ReadReleasePublicKey(dir.path() + "/missing.pub").isEmpty());
    // The installed key is a key.
    EXPECT_EQ(ReadReleasePublicKey(testsupport::builtProgramFolder() + "/Update/update-ed25519.pub").size(), 32);
}

} // namespace
