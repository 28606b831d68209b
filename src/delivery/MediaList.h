#pragma once
// The media list "Media.ini" of the installation: one medium per line, whose position is the index by which the
// export dialog and the album backup window pick a capacity.
#include <QStringList>

// The lines of "Media.ini" in the folder "IniFiles" of the program folder, each trimmed of blanks, empty lines kept
// at their places; into `items`, replacing what it held. False after the message "環境設定ﾌｧｲﾙ(Media.ini)がありません"
// when the file is missing (or cannot be read).
bool Fn_SetMediaList(QStringList& items);
