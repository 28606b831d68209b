#pragma once
// The ways into image editing for the windows that open it: the photo list, the photo information window (its
// picture and its drawings) and the photo list's clipboard export.
#include <QString>

class QWidget;

namespace ImageEditing {

// Opens the photo editor modally on a photo or drawing file, captioned with `title` (the photo's "写真タイトル").
// The file is read and judged by the one reader before the editor is made: one that cannot be loaded (not there,
// unreadable, damaged, too large for this machine, no picture) is refused in one box naming the file and why
// (EditRefusedText), and no editor window opens. True when the edited image was written over the file (the opener
// then remakes what depends on it); false when the editor was closed without saving, or the file was refused.
bool EditImageFile(const QString& path, const QString& title, QWidget* parent = nullptr);
// The box of a file the editor refuses: "イメージを編集できません。", the file and the reason, each on a line.
QString EditRefusedText(const QString& path, const QString& reason);

// Opens the clipboard export window modally on the photo file, captioned with `title`. True once the window was
// shown (whether the user put the photo on the clipboard or cancelled); false without a window when the photo cannot
// be loaded (damaged, unreadable, a picture its file cannot hold) or has a side longer than 32767 pixels, after one
// box naming the file and why (ClipboardExportRefusedText).
bool ExportPhotoToClipboard(const QString& path, const QString& title, QWidget* parent = nullptr);
// The box of a photo the clipboard export refuses: "写真をクリップボードへ出力できません。", the file and the reason,
// each on a line.
QString ClipboardExportRefusedText(const QString& path, const QString& reason);

} // namespace ImageEditing
