/*
 * Reads and checks the signed update record: a FieldReader walks its little-endian fields in
 * order, the setup name and folder are checked against the update address, and only then is the
 * Ed25519 signature over the bytes before it verified with libsodium. CompareWithInstalled judges
 * the version, and ReadReleasePublicKey supplies the key from its base64 file.
 */
#include "launcher/UpdateRecord.h"

#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <sodium.h>

namespace {

// Reads the fields one after the other; any read past the end marks the whole record as short.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    template <typename T>
    T number()
    {
        // A short read yields 0 and leaves the reader failed, so the caller checks ok() once after
        // the last field.
        if (!take(sizeof(T)))
            return 0;
        return qFromLittleEndian<T>(m_bytes.constData() + m_pos - sizeof(T));
    }
    QByteArray bytes(qsizetype n)
    {
        if (!take(n))
            return {};
        return m_bytes.mid(m_pos - n, n);
    }
    qsizetype position() const { return m_pos; }
    bool ok() const { return m_ok; }

private:
    bool take(qsizetype n)
    {
        // Comparing against the remaining length avoids overflowing m_pos + n; once failed, every
        // later take fails, so nothing past a short field is read.
        if (!m_ok || n > m_bytes.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

bool sodiumReady()
{
    // sodium_init runs on the first call only; its failure is remembered and refuses every later
    // verification.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString UpdateRecord::versionText() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

bool IsSetupFileName(const QString& name)
{
    // Anchored, so the whole name must match: "setup-1.2.exe" passes, while "a/b.exe" and "x.exe "
    // fail, so the name carries no folder part.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+\\.exe")),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

bool IsOnUpdateServer(const QString& folder, const QUrl& updateAddress)
{
    const QUrl url(folder, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == updateAddress.scheme().toLower() && !url.host().isEmpty()
        && url.host().compare(updateAddress.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort) == updateAddress.port(defaultPort) && url.userInfo().isEmpty();
}

std::optional<UpdateRecord> ReadUpdateRecord(const QByteArray& bytes, const QByteArray& publicKey,
                                             const QUrl& updateAddress)
{
    using namespace UpdateRecordFormat;
    FieldReader in(bytes);
    UpdateRecord r;
    r.kind = in.number<qint16>();
    r.major = in.number<qint32>();
    r.minor = in.number<qint32>();
    r.revision = in.number<qint32>();
    const quint16 folderLength = in.number<quint16>();
    r.setupFolder = platform::fromCp932(in.bytes(folderLength));
    const quint16 nameLength = in.number<quint16>();
    r.setupName = platform::fromCp932(in.bytes(nameLength));
    r.setupSha256 = in.bytes(kHashBytes);
    // The signed part ends here: with a 20-byte folder and a 9-byte name it is 2 + 12 + 2 + 20 + 2
    // + 9 + 32 = 79 bytes.
    const qsizetype signedLength = in.position();
    const QByteArray signature = in.bytes(kSignatureBytes);
    if (!in.ok())
        return std::nullopt;
    if (!IsSetupFileName(r.setupName) || !IsOnUpdateServer(r.setupFolder, updateAddress))
        return std::nullopt;
    if (publicKey.size() != kPublicKeyBytes || !sodiumReady())
        return std::nullopt;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<unsigned long long>(signedLength),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()))
        != 0)
        return std::nullopt;
    return r;
}

VersionVerdict CompareWithInstalled(const UpdateRecord& record, int major, int minor, int revision)
{
    if (record.major != major)
        return VersionVerdict::OtherMajor;
    // Installed 2.3.5 against a record of 2.3.5 or 2.2.9 gives NotNewer; against 2.3.6 or 2.4.0 it
    // gives Newer.
    if (record.minor < minor || (record.minor == minor && record.revision <= revision))
        return VersionVerdict::NotNewer;
    return VersionVerdict::Newer;
}

QByteArray ReadReleasePublicKey(const QString& path)
{
    // Through the gate: a key file is a small regular file; nothing else at its name is read, nor waited on.
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, nullptr, platform::OutsideFileLimits{64 * 1024});
    if (!bytes)
        return {};
    // Only the first 1024 bytes count, trimmed of surrounding whitespace such as a final newline;
    // any non-base64 character fails the decode instead of being skipped.
    const QByteArray text = bytes->left(1024).trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != UpdateRecordFormat::kPublicKeyBytes)
        return {};
    return decoded.decoded;
}
