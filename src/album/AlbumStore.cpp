#include "album/AlbumStore.h"

#include "common/MessageSeam.h"

#include <limits>

std::optional<qint32> NumberAfter(qint32 greatest)
{
    if (greatest == std::numeric_limits<qint32>::max())
        return std::nullopt;
    return greatest + 1;
}

QString FolderNumbersUsedUpText()
{
    return QStringLiteral("フォルダ番号が上限（") + QString::number(std::numeric_limits<qint32>::max())
        + QStringLiteral("）に達しているため、フォルダを追加できません。");
}

std::optional<qint32> AlbumStore::NextFolderNo()
{
    const std::optional<qint32> next = NumberAfter(GetMaxFolderNo());
    if (!next)
        MsgBox(FolderNumbersUsedUpText(), MB::OKOnly | MB::Exclamation);
    return next;
}
