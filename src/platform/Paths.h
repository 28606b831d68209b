#pragma once
// Special folders: the program folder (where the installation's data lies), the user's data location, the
// documents folder, the temporary folder. The program folder is read-only at run time.
#include <QString>

namespace platform {

// The program folder without a trailing separator: the folder of the executable when the installation's data lies
// beside it (the build tree), otherwise the installed data folder (<prefix>/share/pictorum).
QString programFolder();
// Overrides the program folder (tests, and a start from another place).
void setProgramFolder(const QString& folder);

// The user's application-data location (the base of the per-user data folder).
QString userDataLocation();
// The per-user folder that receives what the Windows program wrote under the all-users data folder
// (the diagnostic logs).
QString userLogLocation();
// The user's documents folder, without a trailing separator.
QString documentsFolder();
// The temporary folder: TEMP, else TMP (both trimmed), else `fallback`.
QString tempFolderFromEnvironment(const QString& fallback);

// The executable's own path.
QString executablePath();

} // namespace platform
