/*
 * Derives the key with OpenSSL's PBKDF2 in a single call, using the fixed length and round count
 * below.
 */
#include "album/AlbumKeyDerivation.h"

#include <openssl/evp.h>

namespace {

constexpr int kDerivedKeyBytes = 32;
constexpr int kDerivationRounds = 64000;

} // namespace

QByteArray DeriveAlbumDatabaseKey(const QByteArray& password, const QByteArray& salt)
{
    QByteArray key(kDerivedKeyBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     kDerivationRounds, EVP_sha1(), kDerivedKeyBytes,
                                     reinterpret_cast<unsigned char*>(key.data()));
    // OpenSSL returns 1 on success; on any other result the uninitialized buffer is dropped, so
    // callers never receive unset bytes as a key.
    return ok == 1 ? key : QByteArray();
}
