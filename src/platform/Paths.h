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
// The folder of what the program keeps for all its users, such as the diagnostic logs: a folder of the user's own,
// which the user can always write (no folder shared by all users needs to be writable then).
QString userLogLocation();
// The user's documents folder, without a trailing separator.
QString documentsFolder();
// The temporary folder: TEMP, else TMP (both trimmed), else `fallback`.
QString tempFolderFromEnvironment(const QString& fallback);
// The program's own temporary folder in the user's temporary location (QDir::tempPath()): "pictorum-" and the
// user's id, made for the user alone (mode 0700). A place there that is not such a folder of this user (a link,
// another owner, wider rights) is never used: the folder then lies in the user's cache location. "" when neither
// can be made.
QString privateTempFolder();
// The temporary folder of the program: TEMP, else TMP, else privateTempFolder(); never the program folder.
QString tempFolder();

// Where a file or folder dialog starts: `remembered` when it is an existing folder outside the program folder,
// else the user's documents folder when it exists, else the home folder.
QString startFolder(const QString& remembered = QString());

// The executable's own path.
QString executablePath();

} // namespace platform
