#pragma once
// What a drop on the blackboard-data drop window (frm_XMP) collects, without a screen: the JPEG files dropped
// directly and the JPEG files inside dropped folders, in drop order.
#include <QString>
#include <QStringList>

#include <optional>

// CollectDroppedJpegs: the full paths of the JPEG files among `items` (local paths in drop order): a file whose
// extension (after its last ".", any case) is "jpg" or "jpeg"; for a folder, every JPEG file below it, a folder's
// files (by name) before its sub-folders. Any other file is refused with its name and ":JPEGファイル以外は登録できません。"
// and the others go on. Nothing (no import) when there are no items or an item is neither a file nor a folder.
std::optional<QStringList> CollectDroppedJpegs(const QStringList& items);
