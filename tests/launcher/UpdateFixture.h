/*
 * Builds update records in the byte layout the launcher reads and signs them with libsodium, so
 * tests can make valid records and tampered ones. recordBody writes the kind and the version
 * numbers as little-endian integers, followed by the folder and the setup name, each with a length
 * prefix. signedRecord appends the setup's SHA-256 and an Ed25519 detached signature over the body
 * and that hash. A ReleaseKey makes the key pair a test signs with, and its public key is what the
 * launcher is given to check against.
 */
#pragma once
// Update records as a release writes them, signed with a key pair made in the test.
#include <QByteArray>
#include <QtEndian>

#include <sodium.h>

namespace updatefixture {

// A fresh Ed25519 key pair.
struct ReleaseKey {
    QByteArray publicKey;
    QByteArray secretKey;
    ReleaseKey()
        : publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized)
        , secretKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized)
    {
        // libsodium must be initialised before any other call, so a failure here aborts instead of
        // making keys.
        if (sodium_init() < 0)
            abort();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
};

template <typename T>
void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    // The bytes are little-endian whatever the host's order: a qint32 of 16 becomes the bytes
    // 0x10, 0, 0, 0.
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

// The record without hash and signature.
inline QByteArray recordBody(qint16 kind, qint32 major, qint32 minor, qint32 revision, const QByteArray& folder,
                             const QByteArray& name)
{
    QByteArray out;
    put<qint16>(out, kind);
    put<qint32>(out, major);
    put<qint32>(out, minor);
    put<qint32>(out, revision);
    // Each string is preceded by its byte count as a quint16. The 41-byte setup folder of the
    // record tests gets the prefix 0x29, 0x00.
    put<quint16>(out, quint16(folder.size()));
    out += folder;
    put<quint16>(out, quint16(name.size()));
    out += name;
    return out;
}

inline QByteArray sha256(const QByteArray& bytes)
{
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return digest;
}

// Body, the setup's hash and the signature over both.
inline QByteArray signedRecord(const QByteArray& body, const QByteArray& setupSha256, const ReleaseKey& key)
{
    QByteArray signedPart = body + setupSha256;
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(signedPart.constData()),
                         static_cast<unsigned long long>(signedPart.size()),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    // The layout is body, then the 32-byte hash, then the 64-byte signature. A 70-byte body gives
    // a 166-byte record.
    return signedPart + signature;
}

} // namespace updatefixture
