/*
 * Holds the folder-key window's rules as free functions over SetFolder and plain string lists:
 * WorkingSettings picks the settings to edit, the level helpers turn drop-down entries and stored
 * values into level numbers from 0 to kLevels, and Apply writes the chosen entries back in row
 * order.
 */
#include "attributes/FolderKeyRules.h"

#include "album/Property.h"
#include "album/PropertyList.h"

namespace FolderKeyRules {

std::shared_ptr<SetFolder> WorkingSettings(const std::shared_ptr<SetFolder>& current,
                                           const PropertyList& photoAttributes)
{
    // Settings with at least one item are edited in place; null or empty settings get fresh
    // defaults instead.
    if (current && current->PhotoPropertyList()->count() > 0)
        return current;
    auto settings = std::make_shared<SetFolder>();
    settings->FillDefaults(photoAttributes, false);
    settings->setSetFolderMoveEnabled(false);
    return settings;
}

QStringList LevelEntries()
{
    QStringList entries{QString()};
    for (int n = 1; n <= kLevels; ++n)
        entries << QStringLiteral("第%1階層").arg(n);
    return entries;
}

int LevelOf(const QString& value)
{
    bool ok = false;
    const int level = value.trimmed().toInt(&ok);
    // Trimmed digits within range count, so " 3 " gives 3, while "11", "-1" or "abc" give 0.
    return ok && level >= 0 && level <= kLevels ? level : 0;
}

int LevelOfEntry(const QString& entry)
{
    // indexOf gives -1 for unknown text and 0 for the empty entry, and both become 0.
    const int index = int(LevelEntries().indexOf(entry));
    return index > 0 ? index : 0;
}

bool LevelTaken(const QStringList& texts, int row)
{
    const QString text = texts.value(row);
    if (text.trimmed().isEmpty())
        return false;
    for (int i = 0; i < texts.size(); ++i)
        if (i != row && texts[i] == text)
            return true;
    return false;
}

QString LevelTakenText(const QString& entry)
{
    return entry + QStringLiteral("は既に選択されています");
}

void Apply(SetFolder& settings, const QStringList& entries, bool moveEnabled)
{
    const PropertyListPtr& items = settings.PhotoPropertyList();
    // Only the shorter of the two lists is walked; items past the last entry keep their values.
    for (int i = 0; i < items->count() && i < entries.size(); ++i)
        items->items()[i]->setValue(QString::number(LevelOfEntry(entries[i])));
    settings.setSetFolderMoveEnabled(moveEnabled);
}

} // namespace FolderKeyRules
