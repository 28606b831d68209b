/*
 * Works out the next row number or order place after a column's greatest value without wrapping
 * past the 32-bit maximum, and the warning shown when folder numbers are used up; NextFolderNo
 * joins these to the store's GetMaxFolderNo and FoldersNumbered.
 */
#include "album/AlbumStore.h"

#include "common/MessageSeam.h"

#include <algorithm>
#include <limits>

std::optional<qint32> NumberAfter(qint32 greatest)
{
    if (greatest == std::numeric_limits<qint32>::max())
        return std::nullopt;
    return greatest + 1;
}

qint32 OrderAfter(qint32 greatest)
{
    // At the maximum the place stays there: 2147483647 gives 2147483647, so the new row shares the
    // last row's order.
    return NumberAfter(greatest).value_or(greatest);
}

QString FolderNumbersUsedUpText(const QStringList& holders)
{
    QString text = QStringLiteral("フォルダ番号が上限（") + QString::number(std::numeric_limits<qint32>::max())
        + QStringLiteral("）に達しているため、フォルダを追加できません。");
    if (holders.isEmpty())
        return text;
    QStringList named;
    for (const QString& folder : holders)
        named << QStringLiteral("「") + folder + QStringLiteral("」");
    return text + QStringLiteral("\r\n\r\n上限の番号のフォルダ：") + named.join(QStringLiteral("、"))
        + QStringLiteral("\r\n\r\nこのフォルダの写真とフォルダをほかのフォルダへ移してから削除すると、"
                         "フォルダを追加できるようになります。");
}

std::optional<qint32> FolderNumberAfter(qint32 greatest)
{
    // 0 and 1 are the boxes' own, whether or not their rows are there now.
    return NumberAfter(std::max(greatest, 1));
}

std::optional<qint32> AlbumStore::NextFolderNo()
{
    const qint32 greatest = GetMaxFolderNo();
    const std::optional<qint32> next = FolderNumberAfter(greatest);
    if (!next)
        MsgBox(FolderNumbersUsedUpText(FoldersNumbered(greatest)), MB::OKOnly | MB::Exclamation);
    return next;
}
