/*
 * Opens the photo editor and the clipboard export window modally. Each refuses a file it cannot
 * handle with one message box that names the file, with native separators, and gives the reason
 * taken from the AppError. The editor's file is loaded before any window is made, so a refused
 * file leaves no window behind. For the export window, errors thrown while it is made, given its
 * photo or shown are all caught.
 */
#include "imaging/ImageEditing.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "imaging/EditedImageFile.h"
#include "imaging/PhotoImageUI.h"
#include "imaging/PhotoListManagerExportClipboardUI.h"

#include <QDir>

namespace ImageEditing {

bool EditImageFile(const QString& path, const QString& title, QWidget* parent)
{
    // Asked of the reader first: a window with nothing in it, every tool on, is never shown.
    EditedImageFile::Loaded loaded;
    try {
        // Loaded before the editor exists, so a refused file returns false without any window
        // having been made.
        loaded = EditedImageFile::Load(NativePath(path));
    } catch (const AppError& e) {
        MsgBox(EditRefusedText(path, e.description()), MB::OKOnly | MB::Exclamation, QStringLiteral("イメージ編集"));
        return false;
    }
    PhotoImageUI editor(parent);
    editor.setPhotoTittle(title);
    editor.setPhotoFullPath(path, std::move(loaded));
    editor.exec();
    // Read after exec() has returned, when the dialog is closed; a dialog that was not cancelled
    // counts as saved.
    return !editor.Canceled();
}

QString EditRefusedText(const QString& path, const QString& reason)
{
    return QStringLiteral("イメージを編集できません。\r\n") + VisibleName(QDir::toNativeSeparators(path))
        + QStringLiteral("\r\n") + reason;
}

bool ExportPhotoToClipboard(const QString& path, const QString& title, QWidget* parent)
{
    try {
        PhotoListManagerExportClipboardUI window(parent);
        window.setPhotoFullPath(path);
        window.setPhotoTittle(title);
        window.exec();
        return true;
    } catch (const AppError& e) {
        // The command says why it did nothing, naming the photo.
        MsgBox(ClipboardExportRefusedText(path, e.description()), MB::OKOnly | MB::Exclamation,
               QStringLiteral("クリップボードへの出力"));
        return false;
    } catch (const std::exception&) {
        // Any other standard exception also returns false, but shows no message box.
        return false;
    }
}

QString ClipboardExportRefusedText(const QString& path, const QString& reason)
{
    return QStringLiteral("写真をクリップボードへ出力できません。\r\n") + VisibleName(QDir::toNativeSeparators(path))
        + QStringLiteral("\r\n") + reason;
}

} // namespace ImageEditing
