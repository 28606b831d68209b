#pragma once
// The master files of the folder tree, without a screen: the writer of a master from the estimation program's
// folder hierarchy (MakeMaster) and the reader of a master into a sub-tree of folders in memory
// (LoadMasterFolderList). A master file is a Shift_JIS XML file in the user's master folder: the root "MasterUser"
// with the master's "Name", nested "f" elements each with the "Name" of one folder; the folder's "MasterRow.ini"
// lists the masters, the newest first.
//
// Names from outside are taken with care: the master's name becomes a file name only as a bare name inside the
// master folder, and a folder name of a master becomes a folder only when the tree accepts it as a folder name (no
// forbidden character, a "\" never splitting it into levels, not empty). Master files are parsed without network,
// entities or DTDs, and a master is replaced only by a complete new file.
#include "album/FolderList.h"
#include "common/XmlDocument.h"

#include <QString>

// MakeMaster: writes the folder hierarchy `makeEle` (its first "基本情報" names the master, the child elements of its
// first "body" nested to any depth are the folders, each with its "Name") as the master file of that name in
// `masterFolder`, replacing an existing master only once the new file is complete, and puts it first in the
// folder's "MasterRow.ini". A folder whose path (the master's name and every level down to it) was written before
// is skipped with everything below it. False after "マスタの登録に失敗しました。 " and the reason.
bool MakeMaster(const XmlNode& makeEle, const QString& masterFolder);

// The text MakeMaster writes for `makeEle` (CR LF line ends), before its encoding to Shift_JIS.
QString MasterFileText(const XmlNode& makeEle);

// The file name a master's name gets: the name with each of \ / : , ; * ? " < > | replaced by "@" (as the album
// loader takes master names); "" when that is empty, "." or "..", or holds a control character.
QString MasterFileName(const QString& masterName);

// LoadMasterFolderList: the master `key` (its file name in `masterFolder`) as a "User" folder at the top of `root`
// with the master's folders below it, in memory only (no rows). "(マスタなし)" adds nothing; a master file that is
// missing leaves the top folder empty, and so does one that is refused (not a regular file, larger than
// MasterFolderFile::kMaxFileBytes) or does not load, after the parse-error message. Folders whose names the tree does not accept are left out
// with everything below them, and so are repeated sibling names (MasterFolderFile::AddFolders).
void LoadMasterFolderList(FolderList& root, const QString& key, const QString& masterFolder);

// A new folder `name` of `folderType` ("User" when empty) with root `root`, under `parent` or at the top of root;
// no row is written.
FolderListPtr AddMasterFolder(FolderList& root, const QString& name, const QString& folderType = QString(),
                              FolderList* parent = nullptr);
