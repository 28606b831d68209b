#pragma once
// The recent-album list "usedfile.ini" of the per-user data folder: five slots, newest first, each an album
// path and the date it was recorded (one line per used slot: path, TAB, date). The program's copy is
// RecentAlbums of the process-wide state.
#include <QString>

// A date of the list in the one form the list is written in, "yyyy/MM/dd" (the albums' home platform's short date,
// whatever the locale here); a date an earlier version wrote in the locale's short form ("14 Dec 2026") is read and
// given in that form; a text that is no date is kept as it is.
QString RecentAlbumDate(const QString& text);
// The list file in the data folder.
QString UsedFilePath();
// Reloads RecentAlbums from the file: all five slots cleared, then one line per slot in order; a line with an
// empty path uses its slot up and leaves it empty; lines after the fifth are ignored.
void GetUsedFileInfo();
// Records `albumPath` as the newest entry with today's date, "yyyy/MM/dd" (an entry of the same path, compared
// exactly, moves up; the oldest falls out) in the list as it stands in the file (read holding the file's lock, so
// that what another program recorded meanwhile stays), and rewrites the file; RecentAlbums becomes that list.
// Called after an album was opened or created.
void SetUsedFileInfo(const QString& albumPath);
// Mode 1 empties the list; any other mode removes the first entry whose path, without surrounding blanks,
// equals `albumPath`, from the list as it stands in the file. The file is replaced whole and RecentAlbums reloaded
// from it. False after the message
// "usedfile.ini更新エラー　..." when the file cannot be written; nothing changes then.
bool RemoveUsedFile(int mode, const QString& albumPath);
