#pragma once
// The file cipher of the master files: authenticated encryption (XChaCha20-Poly1305 secret stream) under a key
// derived from a password (Argon2id). An enciphered file begins with its own header, so a reader can tell an
// enciphered file from any other before trying a password; a wrong password or a changed byte is detected and
// gives no output at all.
//
// Layout: "PCTMCF" 0x00 0x01 (8 bytes), Argon2id operations (u32 LE), memory in KiB (u32 LE), salt (16),
// stream header (24); then the stream in chunks of at most 64 KiB of plain text, the last one tagged final.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

namespace FileCipher {

// The header magic.
QByteArray magic();
// True when `data` begins with the cipher's header.
bool isEnciphered(const QByteArray& data);
// True when the file at `path` begins with the cipher's header.
bool isEncipheredFile(const QString& path);

// Enciphers `plain` under `password`; nullopt when the cipher cannot run.
std::optional<QByteArray> encipher(const QByteArray& plain, const QString& password);
// Deciphers data written by encipher(); nullopt for a wrong password, damaged or truncated data, or data without
// the header.
std::optional<QByteArray> decipher(const QByteArray& data, const QString& password);

// The component's two operations: read `source`, write `target` (replaced whole, only on success). False when the
// source cannot be read, the password is wrong or the target cannot be written.
bool encipherFile(const QString& source, const QString& target, const QString& password);
bool decipherFile(const QString& source, const QString& target, const QString& password);

} // namespace FileCipher

} // namespace platform
