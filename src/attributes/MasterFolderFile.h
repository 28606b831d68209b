#pragma once
// Master files as the master editor and the two folder browsers (the master browser, the CSV folder tree) read and
// write them, and the CSV folder list's conversion into the same form.
//
// A master file is XML: the root stands for the master's top folder (its name the folder's type, "Master" for the
// installation's masters, "MasterUser" for the user's; its attribute Name the master's name), every element below
// is a folder with its Name, nested as the folders are. The editor stores the masters it saves enciphered with the
// master-file password, in memory: no plain copy is written anywhere, and a master is replaced only by a complete
// new file. Readers decipher only files that carry the cipher's header (LoadXML).
//
// Names from files (masters, CSV lists) become folders only when they pass the folder-name test: not empty, none of
// the forbidden characters (so "\" never splits a name into levels). A folder that fails is left out with
// everything below it.
#include "album/AlbumLimits.h"
#include "album/FolderList.h"
#include "common/XmlDocument.h"
#include "platform/UserFile.h"

#include <QString>
#include <QStringList>

namespace MasterFolderFile {

// The largest master file or CSV folder list read: the folder tree of the largest works is well under a MiB (the
// text takes several times the file's size in memory while it is read). A larger file is refused with its message.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The most folders a master file gives: a master sorts the photos of an album, and no album holds more photos than
// kLargestAlbumPhotos. A file of more is refused whole when the next folder would be made, so that a reader takes a
// few times the file in memory however short its names (a folder takes some 200 bytes, the element of a
// one-character name 14).
inline constexpr int kLargestMasterFolders = kLargestAlbumPhotos;
// The reason a master of more folders is refused.
QString TooManyFoldersText();

// The list file of a masters folder.
inline const QString kMasterRowFile = QStringLiteral("MasterRow.ini");

// Whether a name from a file (a master, the blackboard data of a photo) may become a folder: not empty, none of
// the characters folder names may not contain.
bool IsAcceptedName(const QString& name);
// The folders of the elements below `element` (each named by its attribute Name, nested to any depth) as folders of
// `folderType` below `parent`, made by `container` (the tree's root). Names that are not accepted and repeated
// siblings (or names `parent` holds already) are left out with everything below them.
void AddFolders(FolderList& container, const XmlNode& element, FolderList* parent, const QString& folderType);
// The same for the elements below the root of the master XML `bytes` (ReadXmlBytes), read as a stream: no tree of
// the file is built, only the folders. `path` names the file in `error`. False, with `parent` emptied again, when the
// bytes are not XML that reads or would give more than kLargestMasterFolders folders; the bytes are filled with zeros
// once read.
bool ReadFolders(FolderList& container, QByteArray& bytes, const QString& path, FolderList* parent,
                 const QString& folderType, XmlParseError* error = nullptr);

// The user master text of the folder `top` and its sub-folders (CR LF line ends), before its Shift_JIS encoding.
QString Text(const FolderList& top);
// Writes `top` as the user master file `path`, enciphered, holding the file's lock, only over the file as `seen`
// says the editor read it (none for a new master): a master another program of the user added, changed or removed
// since is written over only once `overwrite` says yes (platform::ReplaceUserFileAsRead). Failed with the reason in
// `error`; the old file stays unless Written.
platform::AsReadWrite Save(const FolderList& top, const QString& path, platform::UserFileSeen& seen,
                           const platform::OverwriteQuestion& overwrite, QString* error, bool* replaced = nullptr);

// Reads the master file `path` (plain or enciphered; LoadXML's message when it does not load, or gives more than
// kLargestMasterFolders folders) into a new top folder of `container`: type the root's name, name its Name; below it
// folders of type "Master". nullptr when the file does not load or its name is not accepted.
// `seen` (when given) records what stood at `path` for a later Save over it.
FolderListPtr Load(FolderList& container, const QString& path, platform::UserFileSeen* seen = nullptr);
// Reads an XML file of the same form without deciphering and without a message (the CSV folder tree); the top
// folder's type is the root's local name.
FolderListPtr LoadPlain(FolderList& container, const QString& path);

// The masters of a folder in list order: the names (text before the first ";") of "MasterRow.ini" when it exists,
// else every file of the folder but the list file.
QStringList MasterNames(const QString& folder);

// The CSV folder list's header line.
inline const QString kCsvHeader = QStringLiteral("事業区分,工事区分,工種,種別,細別");
// Whether a line is the header, blanks at both ends trimmed.
bool IsCsvFolderHeader(const QString& line);
// Whether the first line of a CSV file (code page 932) is the header; only that line is decoded.
bool IsCsvFolderFile(const QString& csvPath);
// Henkan: converts the CSV folder list into the master form under the top "CSVインポートデータ", each line a folder
// at the level of its first non-empty column among 1 to 5 (6 when all five are empty) named by that column. The
// open elements are kept on a stack and exactly those are closed, so that any jump of levels stays well-formed.
// Lines without a name there, or whose name is not accepted, are skipped. The list is read a line at a time and the
// master written as it is made; a list of more than kLargestMasterFolders folder lines is refused
// (TooManyFoldersText) when the next one comes, and nothing is written. False with the reason in `error`.
bool Henkan(const QString& csvPath, const QString& xmlPath, QString* error = nullptr);

} // namespace MasterFolderFile
