#include "imaging/ImageEditing.h"

#include "common/Errors.h"
#include "imaging/PhotoImageUI.h"
#include "imaging/PhotoListManagerExportClipboardUI.h"

namespace ImageEditing {

bool EditImageFile(const QString& path, const QString& title, QWidget* parent)
{
    PhotoImageUI editor(parent);
    editor.setPhotoTittle(title);
    editor.setPhotoFullPath(path);
    editor.exec();
    return !editor.Canceled();
}

bool ExportPhotoToClipboard(const QString& path, const QString& title, QWidget* parent)
{
    try {
        PhotoListManagerExportClipboardUI window(parent);
        window.setPhotoFullPath(path);
        window.setPhotoTittle(title);
        window.exec();
        return true;
    } catch (const AppError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ImageEditing
