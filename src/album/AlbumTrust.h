#pragma once
// Albums the program does not trust: written by a newer program or in another encoding, or with a database that
// leads out of the album or whose journal is not its own. Such an album is refused before anything is read through it
// or written.
#include <QString>

// Whether an album written by program version `albumVersion` is newer than this program: its numbers compared in
// turn with GetAppVersionText() ("" and a text that is no version are not newer).
bool IsNewerThanProgram(const QString& albumVersion);
// The refusal of an album written by a newer program.
QString NewerAlbumText(const QString& albumFile, const QString& albumVersion);
// Why the files folder `filesFolder` of an album (or of a template, or of another album to import) is not the album's:
// a symbolic link at its name, wherever it leads (even to another album's files folder of the same name), or
// something else than a folder there (a file, a FIFO, a device). The message names it; "" when it is a folder, or
// nothing is there (which the open calls a damaged album). Nothing is followed or opened.
QString UntrustedFilesFolderText(const QString& filesFolder);
// Why the album file `albumFile` (a regular file) and its database `databasePath` in the files folder `filesFolder`
// must not be opened, read or written: a files folder that is no folder of its own (UntrustedFilesFolderText), a
// settings file in UTF-16 (or UTF-32), a settings file whose "Version" is
// newer than the program's, a database file that is a symbolic link leading out of the files folder, or a side file of
// the database that is not its own (UntrustedSideFileText). One message naming what is wrong; "" when none of these
// holds. Reads the head of the settings file only.
QString UntrustedAlbumText(const QString& albumFile, const QString& filesFolder, const QString& databasePath);
// Why the database `databasePath` must not be opened: a file the engine keeps beside it (SqlSideFiles: the journal a
// write goes through) is there as something else than a regular file of that one name - a link (leading anywhere, or
// nowhere), a hard link to another file, a folder, a device. The message names it; "" when none is.
QString UntrustedSideFileText(const QString& databasePath);
// Why a new album must not be made in the files folder `filesFolder` (a folder of that name may be there already,
// left by an earlier album) with its database `databasePath`: a symbolic link at the files folder's name or anywhere
// in it - at a sub-folder (as the open refuses: LinkedSubFolders), at the database's name, among the files - or a side
// file of the database that is not its own (UntrustedSideFileText). One message naming them; "" when there is none.
// Nothing is followed or changed.
QString UntrustedNewAlbumText(const QString& filesFolder, const QString& databasePath);
