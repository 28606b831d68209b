#pragma once
// Where the maker's outside programs (the index-data grid editor, the mail sender and receiver) are looked for:
// the program folder, under their program names; and how the grid editor and the mail sender are started.
#include "platform/Process.h"

#include <QString>

namespace platform {

// Program names of the outside programs.
inline const QString kGridEditor = QStringLiteral("Ostrabin");
inline const QString kMailSender = QStringLiteral("Postwick");
inline const QString kMailReceiver = QStringLiteral("Postfetch");

// The file of outside program `name` in the program folder ("Ostrabin.exe" on Windows, "Ostrabin" elsewhere), or in
// the folder set with setOutsideProgramFolder.
QString outsideProgramPath(const QString& name);
// "Ostrabin が存在しません。": the file name of an outside program that is not there, and " が存在しません。".
QString OutsideProgramMissingText(const QString& programPath);
// Whether the outside program `name` is installed: its file (outsideProgramPath) is there.
bool outsideProgramInstalled(const QString& name);
// Where the outside programs are looked for instead of the program folder (tests put stand-ins there); "" restores
// the program folder.
void setOutsideProgramFolder(const QString& folder);
// Whether the installation of this platform ships the outside programs: the maker's programs exist for Windows
// only, so elsewhere a missing one is no fault of the installation.
bool outsideProgramsShipped();

// The name of the index-data exchange file the grid editor is handed.
inline const QString kIndexDataFileName = QStringLiteral("IndexData.xml");
// The name of the mail sender's data file.
inline const QString kMailDataFileName = QStringLiteral("PostwickData.dat");

// The grid editor on the index data: "/YKF=" and the works definition file name, "/DATA=" and the exchange file's
// name, "/orv=orvane", "/ver=" and the program's major version, each one argument; it works in `exchangeFolder`, the
// folder of the exchange file.
OutsideLaunch GridEditorLaunch(const QString& worksDefinition, const QString& exchangeFolder, int majorVersion);
// The mail sender on the data file `dataFile`: its temporary folder (TEMP and TMP) is the data file's folder, where
// it finds the file under its name; `partnerAddress`, when not empty, follows as one argument.
OutsideLaunch MailSenderLaunch(const QString& dataFile, const QString& partnerAddress);
// The mail receiver on the order file `orderFile`, its one argument; its temporary folder (TEMP and TMP) is the
// order file's folder.
OutsideLaunch MailReceiverLaunch(const QString& orderFile);

} // namespace platform
