#pragma once
// The program's icon: a picture drawn for this program, installed as "Images/Pictorum.svg" in the program folder,
// which every window of the program carries in its title bar and the desktop shows for the program.
#include <QIcon>
#include <QString>

// The icon's file in the program folder.
QString ProgramIconPath();
// The icon drawn at the sizes title bars, task bars and the desktop use; a null icon when the file is missing or
// unreadable.
QIcon ProgramIcon();
// One of the program's own drawings in its "Images" folder (`fileName`, an SVG) as an icon, drawn at whatever size
// it is shown. The program's drawings are drawn here and in the grid's pictures (attributes/GridPictures.cpp) only;
// a picture from elsewhere is read by the one picture reader (common/PictureReader.h).
QIcon ProgramPicture(const QString& fileName);
