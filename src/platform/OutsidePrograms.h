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
// Whether the installation of this platform ships the outside programs: the maker's programs exist for Windows
// only, so elsewhere a missing one is no fault of the installation.
bool outsideProgramsShipped();

} // namespace platform
