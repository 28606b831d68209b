#pragma once
// Connects the photo list pane's photo information command to the photo information window: the window gets the
// album's kind, the pane's order of photos, the photo editor, the thumbnail rule of the intake service, the
// blackboard window (fBoard) and the file-properties window (frm_FileProperty).
#include "photolist/ListPhotoFolderCtl.h"

#include <functional>

class Album;
class PhotoPropertyUI;
class QWidget;

// How the window is shown (modally by default; tests drive it).
using PhotoPropertyRunner = std::function<void(PhotoPropertyUI& window)>;

// Gives `pane` its opener. `album` answers the open album (nullptr: none); `owner` parents the windows.
void ConnectPhotoPropertyWindow(ListPhotoFolderCtl* pane, std::function<Album*()> album, PhotoListManager* intake,
                                QWidget* owner, PhotoPropertyRunner runner = {});
