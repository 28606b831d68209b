/*
 * Enciphers and deciphers whole buffers and files with a password using libsodium. Argon2id
 * derives the key from the password, a random salt and cost limits, and secretstream
 * XChaCha20-Poly1305 encrypts the text in 64 KiB chunks. The header holds the magic, the operation
 * and memory limits as little-endian 32-bit values (memory in KiB), the salt and the stream
 * header. The first chunk authenticates the whole header as additional data, so changing any
 * header byte makes decipher fail. The last chunk carries the final tag; the file functions read
 * the source whole and write the target through writeFileAtomic.
 */
#include "platform/FileCipher.h"

#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <sodium.h>

#include <array>
#include <cstring>

namespace platform::FileCipher {

namespace {

constexpr char kMagic[8] = {'P', 'C', 'T', 'M', 'C', 'F', '\0', '\1'};
constexpr qsizetype kChunk = 64 * 1024;
// The salt starts at 16: 8 magic bytes, 4 for the operation limit, 4 for the memory limit. With a
// 16-byte salt and a 24-byte stream header, kStreamHeaderOffset is 32 and kHeaderSize is 56.
constexpr qsizetype kSaltOffset = 8 + 4 + 4;
constexpr qsizetype kStreamHeaderOffset = kSaltOffset + crypto_pwhash_SALTBYTES;
constexpr qsizetype kHeaderSize = kStreamHeaderOffset + crypto_secretstream_xchacha20poly1305_HEADERBYTES;

// The cost a reader accepts from a header: at most what "moderate" asks, so a crafted file cannot make the
// program spend gigabytes on the key.
constexpr unsigned long long kMaxOps = crypto_pwhash_OPSLIMIT_MODERATE;
// The memory limit is kept in KiB so that it fits 32 bits. MODERATE's 256 MiB allows at most
// 262144.
constexpr size_t kMaxMemKiB = crypto_pwhash_MEMLIMIT_MODERATE / 1024;

bool ready()
{
    // sodium_init runs once, on the first call. If it failed, every encipher and decipher returns
    // nullopt.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

void putU32(unsigned char* p, quint32 v)
{
    // Little-endian whatever the host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

quint32 getU32(const unsigned char* p)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(p[i]) << (8 * i);
    return v;
}

class Key {
public:
    // The locked pages keep the key out of swap where the system permits; a failed lock is
    // ignored.
    Key() { sodium_mlock(m_key.data(), m_key.size()); }
    ~Key() { sodium_munlock(m_key.data(), m_key.size()); } // also wipes
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    unsigned char* data() { return m_key.data(); }

    bool derive(const QString& password, const unsigned char* salt, unsigned long long ops, size_t memBytes)
    {
        QByteArray pw = password.toUtf8();
        const int rc = crypto_pwhash(m_key.data(), m_key.size(), pw.constData(), pw.size(), salt, ops, memBytes,
                                     crypto_pwhash_ALG_ARGON2ID13);
        // The UTF-8 copy is zeroed whether or not the hash succeeded.
        sodium_memzero(pw.data(), pw.size());
        return rc == 0;
    }

private:
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES> m_key{};
};

} // namespace

QByteArray magic()
{
    return QByteArray(kMagic, sizeof kMagic);
}

bool isEnciphered(const QByteArray& data)
{
    // Data shorter than the 56-byte header never counts, even when it starts with the magic.
    return data.size() >= kHeaderSize && std::memcmp(data.constData(), kMagic, sizeof kMagic) == 0;
}

bool isEncipheredFile(const QString& path)
{
    QFile f;
    if (!openOutsideFile(path, f))
        return false;
    // Only the header's bytes are read. A file that cannot be opened counts as not enciphered.
    return isEnciphered(f.read(kHeaderSize));
}

std::optional<QByteArray> encipher(const QByteArray& plain, const QString& password)
{
    if (!ready())
        return std::nullopt;
    // Writing uses the interactive costs (2 operations, 64 MiB, stored as 65536 KiB), which fall
    // inside the bounds decipher accepts.
    const unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;

    QByteArray out(kHeaderSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(h, kMagic, sizeof kMagic);
    putU32(h + 8, quint32(ops));
    putU32(h + 12, quint32(mem / 1024));
    randombytes_buf(h + kSaltOffset, crypto_pwhash_SALTBYTES);

    Key key;
    if (!key.derive(password, h + kSaltOffset, ops, mem))
        return std::nullopt;
    crypto_secretstream_xchacha20poly1305_state st;
    crypto_secretstream_xchacha20poly1305_init_push(&st, h + kStreamHeaderOffset, key.data());

    // The first chunk authenticates the whole header as well.
    const QByteArray header = out;
    qsizetype pos = 0;
    bool first = true;
    // do-while, so an empty text still yields one empty chunk with the final tag: 56 + 17 = 73
    // bytes. 150000 bytes become chunks of 65536, 65536 and 18928, with only the last tagged
    // final, for 56 + 150000 + 3 × 17 = 150107 bytes.
    do {
        const qsizetype n = qMin(kChunk, plain.size() - pos);
        const bool last = pos + n >= plain.size();
        const qsizetype at = out.size();
        out.resize(at + n + crypto_secretstream_xchacha20poly1305_ABYTES);
        crypto_secretstream_xchacha20poly1305_push(
            &st, reinterpret_cast<unsigned char*>(out.data() + at), nullptr,
            reinterpret_cast<const unsigned char*>(plain.constData() + pos), n,
            first ? reinterpret_cast<const unsigned char*>(header.constData()) : nullptr, first ? header.size() : 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        pos += n;
        first = false;
    } while (pos < plain.size());
    sodium_memzero(&st, sizeof st);
    return out;
}

std::optional<QByteArray> decipher(const QByteArray& data, const QString& password)
{
    if (!ready() || !isEnciphered(data))
        return std::nullopt;
    const auto* h = reinterpret_cast<const unsigned char*>(data.constData());
    const unsigned long long ops = getU32(h + 8);
    const size_t memKiB = getU32(h + 12);
    // Costs outside [minimum, moderate] are refused before any key is derived, so a header cannot
    // demand more memory or time.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOps || memKiB < crypto_pwhash_MEMLIMIT_MIN / 1024
        || memKiB > kMaxMemKiB)
        return std::nullopt;

    Key key;
    if (!key.derive(password, h + kSaltOffset, ops, memKiB * 1024))
        return std::nullopt;
    crypto_secretstream_xchacha20poly1305_state st;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&st, h + kStreamHeaderOffset, key.data()) != 0)
        return std::nullopt;

    QByteArray plain;
    qsizetype pos = kHeaderSize;
    bool first = true;
    bool final = false;
    const qsizetype cipherChunk = kChunk + crypto_secretstream_xchacha20poly1305_ABYTES;
    // Each cipher chunk is at most 65536 + 17 bytes, and only the last is shorter, so this split
    // matches encipher's. A remainder under 17 bytes breaks out and then fails the final check.
    while (pos < data.size() && !final) {
        const qsizetype n = qMin(cipherChunk, data.size() - pos);
        if (n < qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES))
            break;
        const qsizetype at = plain.size();
        plain.resize(at + n - crypto_secretstream_xchacha20poly1305_ABYTES);
        unsigned long long got = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(
                &st, reinterpret_cast<unsigned char*>(plain.data() + at), &got, &tag,
                reinterpret_cast<const unsigned char*>(data.constData() + pos), n,
                first ? h : nullptr, first ? kHeaderSize : 0)
            != 0) {
            // Text from chunks that already passed is wiped when a later chunk fails
            // authentication, for example with a wrong password or changed bytes.
            sodium_memzero(plain.data(), plain.size());
            sodium_memzero(&st, sizeof st);
            return std::nullopt;
        }
        // got is n − 17 here. The resize trims to what was actually produced.
        plain.resize(at + qsizetype(got));
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        pos += n;
        first = false;
    }
    sodium_memzero(&st, sizeof st);
    // A stream cut short (no final chunk) or with bytes after the final chunk is not accepted.
    if (!final || pos != data.size()) {
        sodium_memzero(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

bool encipherFile(const QString& source, const QString& target, const QString& password)
{
    const std::optional<QByteArray> plain = readOutsideFile(source);
    if (!plain)
        return false;
    const auto out = encipher(*plain, password);
    // The target is untouched when enciphering fails.
    return out && writeFileAtomic(target, *out);
}

bool decipherFile(const QString& source, const QString& target, const QString& password)
{
    const std::optional<QByteArray> data = readOutsideFile(source);
    if (!data)
        return false;
    auto plain = decipher(*data, password);
    if (!plain)
        return false;
    const bool written = writeFileAtomic(target, *plain);
    // The plain copy in memory is wiped whether or not the write held.
    sodium_memzero(plain->data(), plain->size());
    return written;
}

} // namespace platform::FileCipher
