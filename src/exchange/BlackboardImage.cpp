/*
 * Carries out the blackboard window's actions for one photo. boardFolder derives the blackboard
 * folder from DPath, and imageFile builds the bitmap path from PKey, keeping it only when that
 * file exists. Query and Delete both start from these two. Query reruns the recogniser through
 * QueryBoardImage and then checks the disk again. FitRect uses none of the photo fields.
 */
#include "exchange/BlackboardImage.h"

#include "album/AlbumFiles.h"
#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "exchange/BlackboardSearch.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

QString BlackboardImage::boardFolder() const
{
    if (DPath.isEmpty())
        return QString();
    return BoardFolder(DPath);
}

QString BlackboardImage::imageFile() const
{
    const QString folder = boardFolder();
    // A bitmap name that is not bare, such as a key containing '/', is refused instead of being
    // joined to the folder.
    if (folder.isEmpty() || !IsBareFileName(BoardBitmapName(PKey)))
        return QString();
    const QString path = NativePath(folder + QLatin1Char('/') + BoardBitmapName(PKey));
    return FileExists(path) ? path : QString();
}

BlackboardImage::QueryOutcome BlackboardImage::Query() const
{
    const QString folder = boardFolder();
    if (folder.isEmpty() || !IsBareFileName(BoardBitmapName(PKey)))
        return QueryOutcome::Failed;
    if (QueryBoardImage(iPath, folder, PKey) != 0)
        return QueryOutcome::Failed;
    // A zero code alone does not show that an image was written, so the file is looked up again
    // after the search.
    return imageFile().isEmpty() ? QueryOutcome::NothingWritten : QueryOutcome::Found;
}

void BlackboardImage::SearchDoneMessage()
{
    MsgBox(QStringLiteral("黒板画像の検索が完了しました"), MB::OKOnly, QStringLiteral("黒板検索確認"));
}

bool BlackboardImage::Delete() const
{
    const QString file = imageFile();
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("黒板画像はありません"), MB::OKOnly);
        return false;
    }
    if (MsgBox(QStringLiteral("黒板画像を削除しますか？"), MB::YesNo | MB::Exclamation, QStringLiteral("黒板削除確認"))
        != MsgResult::Yes)
        return false;
    RemoveAlbumFile(file); // beneath the album's files handle; an error is ignored
    return true;
}

bool BlackboardImage::CheckImageFile(const QString& path)
{
    if (FileExists(path))
        return true;
    MsgBox(QStringLiteral("イメージファイル ") + path.trimmed() + QStringLiteral(" がありません"), MB::OKOnly);
    return false;
}

QRect BlackboardImage::FitRect(const QSize& view, const QSize& image)
{
    if (view.isEmpty() || image.isEmpty())
        return QRect();
    // Example: a 400x300 view and an 800x400 image give ratios 0.5 and 0.75, so the scale is 0.5
    // and the drawn size is 400x200.
    const double scale = std::min(double(view.width()) / image.width(), double(view.height()) / image.height());
    const int width = std::max(1, int(std::lround(image.width() * scale)));
    const int height = std::max(1, int(std::lround(image.height() * scale)));
    // Rounding can push a side one pixel past the view, so each side is clamped to the view's
    // size.
    return QRect(0, 0, std::min(width, view.width()), std::min(height, view.height()));
}
