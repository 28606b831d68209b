/*
 * Shows each window of the join command modally over the stored parent, and reads the windows'
 * outcome after exec returns.
 */
#include "imaging/PhotoJoinDialogs.h"

#include "imaging/PhotoJoinPhotoSelectUI.h"
#include "imaging/PhotoJoinPhotoUI.h"
#include "imaging/PhotoJoinPhotoUI0.h"
#include "imaging/SelectConnect.h"

std::optional<QList<PhotoPtr>> PhotoJoinDialogs::pickTwo(const QList<PhotoPtr>& candidates)
{
    PhotoJoinPhotoSelectUI window(m_parent);
    window.setTempPhotoList(candidates);
    window.exec();
    if (window.Canceled())
        return std::nullopt;
    return window.SelectedPhotoList();
}

void PhotoJoinDialogs::chooseMethod()
{
    SelectConnect window(m_parent);
    // The window sets the process-wide method itself, so the result of exec is not needed.
    window.exec();
}

std::unique_ptr<PhotoJoinEditor> PhotoJoinDialogs::editor(bool moveRotate)
{
    // True gives the move-and-rotate editor PhotoJoinPhotoUI0, and false gives PhotoJoinPhotoUI.
    if (moveRotate)
        return std::make_unique<PhotoJoinPhotoUI0>(m_parent);
    return std::make_unique<PhotoJoinPhotoUI>(m_parent);
}
