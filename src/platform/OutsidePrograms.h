#pragma once
// Where the maker's outside programs (the index-data grid editor, the mail sender and receiver) are looked for:
// the program folder, under their program names.
#include <QString>

namespace platform {

// Program names of the outside programs.
inline const QString kGridEditor = QStringLiteral("Ostrabin");
inline const QString kMailSender = QStringLiteral("Postwick");
inline const QString kMailReceiver = QStringLiteral("Postfetch");

// The file of outside program `name` in the program folder ("Ostrabin.exe" on Windows, "Ostrabin" elsewhere).
QString outsideProgramPath(const QString& name);

} // namespace platform
