#pragma once
// The update record the update server offers in its list file, and the rules that decide whether it announces a
// newer release.
//
// Layout (little-endian, each field right after the one before): kind (16-bit; 0 = download and open the setup),
// major, minor and revision (32-bit each), the length of the setup folder address (16-bit) and the address (ANSI),
// the length of the setup file name (16-bit) and the name (ANSI). Then the SHA-256 of the setup file (32 bytes) and
// an Ed25519 detached signature (64 bytes) over every byte before it, made with the release key. Bytes after the
// signature are not looked at.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace UpdateRecordFormat {
constexpr int kHashBytes = 32;
constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;
} // namespace UpdateRecordFormat

struct UpdateRecord {
    qint16 kind = 0;
    qint32 major = 0;
    qint32 minor = 0;
    qint32 revision = 0;
    QString setupFolder; // the address of the setup's folder, ending in "/"
    QString setupName;   // the setup's file name
    QByteArray setupSha256;

    // "major.minor.revision".
    QString versionText() const;
};

// The record in `bytes`, or nothing when they hold no complete record, the setup name is no bare ".exe" name, the
// setup folder is not on the update address's server (same scheme, host and port; http or https), or the
// signature does not verify with `publicKey` (32 bytes).
std::optional<UpdateRecord> ReadUpdateRecord(const QByteArray& bytes, const QByteArray& publicKey,
                                             const QUrl& updateAddress);

// A setup file name the launcher accepts: letters, digits, ".", "_" and "-", ending in ".exe" in any case.
bool IsSetupFileName(const QString& name);
// Whether `folder` lies on the server of `updateAddress`: http or https, the same scheme, host and port.
bool IsOnUpdateServer(const QString& folder, const QUrl& updateAddress);

// How a record's version stands to the installed one.
enum class VersionVerdict {
    OtherMajor, // the record is for another major version
    NotNewer,   // up to date, or the installed one is newer
    Newer,
};
VersionVerdict CompareWithInstalled(const UpdateRecord& record, int major, int minor, int revision);

// The public half of the release key from a file holding it as base64 on one line; empty when the file is missing
// or holds no 32-byte key.
QByteArray ReadReleasePublicKey(const QString& path);
