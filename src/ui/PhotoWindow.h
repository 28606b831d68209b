#pragma once
// The floating photo window: ShowPhotoWindow builds the design text of a photo and hands it to the viewer
// (ui/PhotoViewer.h), which shows the photo large beside the photo list; ClosePhotoWindow closes it (many
// windows and commands close it first). The window is a tool window above the main window; where the user leaves
// it is kept for the next showing and the next run (the setting "PhotoWindowPlacement").
#include <QRect>

#include <functional>
#include <QString>

class PhotoViewer;
class QWidget;

// The value of the section "system" that keeps the window's placement: "left,top,width,height".
inline const QString kPhotoWindowPlacementValue = QStringLiteral("PhotoWindowPlacement");

// Whether a file of that extension is shown (compared without regard to case): bmp, tiff, jpeg, jpg, ico, gif, png.
bool IsPhotoWindowType(const QString& extension);

// The placement a showing uses: a width or height below 400 becomes 400, a negative left or top 20.
QRect PhotoWindowPlacement(const QRect& current);

// The design text for the photo file `photoPath` (folder up to and including its last separator, name up to its
// first ".", extension after its last "." in lower case), captioned with the photo's `title` and, when given, "("
// `itemText` ")", at `placement`.
QString PhotoWindowDesign(const QString& photoPath, const QString& itemText, const QString& title,
                          const QRect& placement);

// ShowPhotoWindow: shows the photo file in the floating window at the viewer's placement (the stored one when no
// viewer is open yet). False, with nothing shown, for a file type the window does not show.
bool ShowPhotoWindow(const QString& photoPath, const QString& itemText, const QString& title);
// ClosePhotoWindow: hides and closes the floating window, keeping its placement; nothing when none is open.
void ClosePhotoWindow();

// The viewer while one exists; nullptr otherwise.
PhotoViewer* PhotoWindowViewer();
// What the program does when the user closes the window with its title bar's close button (ClosePhotoWindow does
// not call it): the switch of the photo window goes off, as its toolbar button does. Called after the close is done.
void setPhotoWindowClosedByUser(std::function<void()> handler);
// The window the photo window stays above; by default the program's main window.
void setPhotoWindowOwner(QWidget* owner);
// The placement kept in the settings; a default one when none is kept.
QRect StoredPhotoWindowPlacement();
