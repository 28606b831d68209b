#pragma once
// The rules of the automatic folder-name input window PhotoFolderKey: which photo attributes may be bound to a
// folder level, their default levels, the level entries of the grid's drop-down cells, and how the grid's choice
// goes back into the album's auto-sorting settings (SetFolder). No widget.
#include "album/Album.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace FolderKeyRules {

// The most folder levels an attribute can be bound to.
inline constexpr int kLevels = 10;

// The settings the window works on: `current` when it has items, else new settings with one item per visible
// photo attribute (print, delivery and file-name items left out) at its default level and the switch off.
std::shared_ptr<SetFolder> WorkingSettings(const std::shared_ptr<SetFolder>& current,
                                           const PropertyList& photoAttributes);

// The drop-down entries: "", then "第1階層" ... "第10階層"; entry n stands for level n.
QStringList LevelEntries();
// The level of a stored value ("0" ... "10"); anything else is 0.
int LevelOf(const QString& value);
// The level an entry text stands for; 0 for the empty entry and any other text.
int LevelOfEntry(const QString& entry);

// Whether `texts` (one per row, from 0) holds the non-blank text of row `row` in another row as well.
bool LevelTaken(const QStringList& texts, int row);
// The message of a level already taken.
QString LevelTakenText(const QString& entry);

// "設定": every item gets the level of its row's entry ("0" for an empty one), and the switch its state.
void Apply(SetFolder& settings, const QStringList& entries, bool moveEnabled);

} // namespace FolderKeyRules
