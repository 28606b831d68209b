#pragma once
// The key of an album database as the cipher engine derives it from the password and the file's salt under the
// settings every album database is written with (cipher compatibility 3): PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes.
// The open gives the engine this key, so that the engine does not derive it again at every open.
#include <QByteArray>

// The salt: the first bytes of the database file.
inline constexpr int kAlbumDatabaseSaltBytes = 16;

// The 32 bytes of the key of `password` over `salt`; empty when the cipher library cannot derive it.
QByteArray DeriveAlbumDatabaseKey(const QByteArray& password, const QByteArray& salt);
