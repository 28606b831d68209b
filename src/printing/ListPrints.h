#pragma once
// The ways in for the main window's list prints, one per output: the photo list (window "一覧表印刷設定" for the
// current folder), the album information sheet (printed without showing the window) and the digest (window
// "ダイジェスト版作成"). Each works on the open album and returns when its window is closed.
#include <QString>

class Album;
class QWidget;

// The photo list of `album`; `folderKey` is the folder tree's current folder ("" when none).
void ShowPhotoListPrint(Album& album, const QString& folderKey, QWidget* parent = nullptr);
// The album information sheet of `album`: the print dialog, then the sheet printed.
void PrintAlbumInformation(Album& album, QWidget* parent = nullptr);
// The digest window of `album`.
void ShowDigestPrint(Album& album, QWidget* parent = nullptr);
