#include "album/AlbumKeyDerivation.h"

#include <algorithm>
#include <cstring>

// The rounds go straight through the block function, which the library keeps for this use.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace {

constexpr int kDerivedKeyBytes = 32;
constexpr int kDerivationRounds = 64000;

} // namespace

QByteArray DeriveAlbumDatabaseKey(const QByteArray& password, const QByteArray& saltBytes)
{
    // The two pad states are hashed once and every round takes a single block through each: the engine's library
    // spends several times as long on the same rounds.
    const auto* salt = reinterpret_cast<const unsigned char*>(saltBytes.constData());
    QByteArray key(kDerivedKeyBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(key.data());
    unsigned char hmacKey[SHA_CBLOCK] = {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()), hmacKey);
    else
        std::memcpy(hmacKey, password.constData(), size_t(password.size()));
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner;
    SHA_CTX outer;
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = hmacKey[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = hmacKey[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, sizeof pad);
    // A round's message (a digest) after the pad block, padded to a whole block: the digest, 0x80, zeros, and the
    // length in bits of pad and digest.
    unsigned char block[SHA_CBLOCK] = {};
    constexpr int kBits = (SHA_CBLOCK + SHA_DIGEST_LENGTH) * 8;
    block[SHA_DIGEST_LENGTH] = 0x80;
    block[SHA_CBLOCK - 2] = kBits >> 8;
    block[SHA_CBLOCK - 1] = kBits & 0xFF;
    const auto digestOf = [](const SHA_CTX& c, unsigned char* to) {
        const SHA_LONG h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
        for (int i = 0; i < 5; ++i) {
            to[4 * i] = static_cast<unsigned char>(h[i] >> 24);
            to[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
            to[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
            to[4 * i + 3] = static_cast<unsigned char>(h[i]);
        }
    };
    unsigned char u[SHA_DIGEST_LENGTH];
    unsigned char t[SHA_DIGEST_LENGTH];
    for (int done = 0, index = 1; done < kDerivedKeyBytes; ++index) {
        const unsigned char number[4] = {0, 0, 0, static_cast<unsigned char>(index)};
        SHA_CTX c = inner;
        SHA1_Update(&c, salt, size_t(saltBytes.size()));
        SHA1_Update(&c, number, sizeof number);
        SHA1_Final(u, &c);
        c = outer;
        SHA1_Update(&c, u, sizeof u);
        SHA1_Final(u, &c);
        std::memcpy(t, u, sizeof t);
        for (int round = 1; round < kDerivationRounds; ++round) {
            std::memcpy(block, u, sizeof u);
            c = inner;
            SHA1_Transform(&c, block);
            digestOf(c, block);
            c = outer;
            SHA1_Transform(&c, block);
            digestOf(c, u);
            for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
                t[i] ^= u[i];
        }
        const int n = std::min(SHA_DIGEST_LENGTH, kDerivedKeyBytes - done);
        std::memcpy(out + done, t, size_t(n));
        done += n;
    }
    OPENSSL_cleanse(hmacKey, sizeof hmacKey);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return key;
}

