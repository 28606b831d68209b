#pragma once
// The per-user data folder: "Quillon" under the user's data location, the branding's data-folder name (default
// "Orvane") and the major version. It is refreshed at every start from the installation's deployment list
// "QuillonFiles.xml"; a copy of the list in the data folder records which version of each item was deployed.
//
// The list: a root element whose child elements are entries with "path" (a folder relative to the program folder
// and to the data folder, "" the folder itself, one trailing "\" ignored) and "ver". An entry without child nodes
// deploys every file of its folder; otherwise its child elements name files (element text) with "ver",
// "default" ("True": required, copied over the user's copy) and "Update" ("True": a line file the user may extend,
// merged). Element names are not looked at.
#include <QString>

// The deployment list's file name.
inline const QString kDeploymentListName = QStringLiteral("QuillonFiles.xml");

// Shell folder identifiers GetSpecialFolder answers.
namespace Csidl {
constexpr int Personal = 0x0005;      // the documents folder
constexpr int AppData = 0x001A;       // the user's application data
constexpr int LocalAppData = 0x001C;  // the same on this platform
constexpr int CommonAppData = 0x0023; // the logs' folder
} // namespace Csidl

// The path of a special folder, or "" after a warning titled "SHGetFolderPath".
QString GetSpecialFolder(int csidl);
// True when the folder exists afterwards; false after a warning titled "CreateFullPathFolder".
bool CreateFullPathFolder(const QString& folder);
// 0 when every level of the folder exists afterwards, -1 after a warning titled "SHCreateDirectoryEx".
int CreateFolderChain(const QString& folder);

// The per-user data folder for `name` under the user's data location `base` (the branding's data-folder name wins
// when set), not made.
QString QuillonFolderPath(const QString& base, const QString& name);
// The per-user data folder for `name` (the branding's data-folder name wins when set); created when missing.
// The program folder when `name` is empty or the folder cannot be made.
QString GetQuillonFolderPath(const QString& name);
// Refreshes the data folder (Glob().DataFolder) from the installation. Returns false after its own message when
// the installation is incomplete (the program then ends); true otherwise, also after a deployment error (shown).
bool SetQuillonFolder();
// True when the installation's list and every listed folder and required file exist in the program folder;
// otherwise false after the critical message titled "CheckInstallQuillonFile".
bool CheckInstallQuillonFile();
// True when the installed file `fileName` of the entry `path` must be deployed at `version`: the installed file
// exists and the data folder has no copy, no recorded version, or a recorded version other than `version`.
bool CheckIniCopy(const QString& path, const QString& version, const QString& fileName);
// Records a deployed version in the data folder's list; an empty `fileName` records the entry's version.
void UpdIniCopy(const QString& path, const QString& version, const QString& fileName);
// Merges the lines of `source` into `target`: the source's lines in order, then the target's lines the source
// does not hold; empty lines dropped. The target is replaced whole. False after a message.
bool Update_IniFile(const QString& target, const QString& source);

// Compares two versions ("1.10", "1.0.1") number by number, the shorter padded with zeros: -1, 0 or 1.
// `ok` is false when a part is not a whole number.
int CompareVersions(const QString& a, const QString& b, bool* ok = nullptr);
