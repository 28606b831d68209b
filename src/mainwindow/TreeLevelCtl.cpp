#include "mainwindow/TreeLevelCtl.h"

#include "album/Album.h"
#include "album/FolderList.h"
#include "album/Photo.h"
#include "album/PropertyList.h"

namespace {

const QString kWorkContentKey = QStringLiteral("作業内容");
const QString kWorkTypeKey = QStringLiteral("工種");
const QString kInspectionKey = QStringLiteral("中間検査");

bool isCustomerEditionCode(const QString& code)
{
    return code.startsWith(QLatin1Char('1'));
}

// The level bound to an attribute: its value as a whole number, 0 when it is none.
int boundLevel(const Property& level)
{
    bool ok = false;
    const int v = level.text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void fillOrdinary(Photo& photo, const QString& newKey, const TreeLevelSettings& settings)
{
    if (!settings.levels)
        return;
    bool anyBound = false;
    for (const PropertyPtr& level : *settings.levels) {
        if (level->text() != QLatin1String("0")) {
            anyBound = true;
            break;
        }
    }
    if (!anyBound)
        return;
    const int depth = FolderDepth(newKey);
    const QStringList names = newKey.split(QLatin1Char('\\'));
    const PropertyListPtr& attributes = photo.propertyList();
    if (!attributes)
        return;
    for (const PropertyPtr& level : *settings.levels) {
        const int v = boundLevel(*level);
        if (v <= 0 || v > depth + 1)
            continue;
        const PropertyPtr attribute = attributes->Item(level->key());
        if (!attribute)
            continue;
        if (settings.moveEnabled || attribute->text().trimmed().isEmpty())
            attribute->setValue(names.at(v - 1));
    }
}

void fillCustomer(Photo& photo, const QString& newKey, const TreeLevelSettings& settings)
{
    const PropertyListPtr& attributes = photo.propertyList();
    if (!attributes)
        return;
    QString workContent;
    QString workType;
    if (FolderDepth(newKey) == 2) {
        // The third level names the work content, the second the work type; the top level gives nothing. The
        // names come from the key the photo goes to, so a photo re-keyed by the rename of a higher folder takes
        // the names of its own folder and its parent.
        const QStringList names = newKey.split(QLatin1Char('\\'));
        auto take = [&attributes](const QString& key, const QString& name, QString& remembered) {
            const PropertyPtr attribute = attributes->Item(key);
            if (attribute && attribute->text().trimmed().isEmpty()) {
                attribute->setValue(name);
                remembered = name;
            }
        };
        take(kWorkContentKey, names.at(2), workContent);
        take(kWorkTypeKey, names.at(1), workType);
    }
    // The inspection value of the work content under the work type, when this call named them both.
    for (const CustomerComboEntry& type : settings.customerComboList) {
        if (type.Name != workType)
            continue;
        for (const CustomerComboItem& item : type.items) {
            if (item.Name != workContent)
                continue;
            if (const PropertyPtr inspection = attributes->Item(kInspectionKey))
                inspection->setValue(item.Check);
        }
    }
}

} // namespace

TreeLevelSettings TreeLevelSettings::Make(const PropertyList* levels, bool moveEnabled, const QString& editionCode)
{
    TreeLevelSettings s;
    s.levels = levels;
    s.moveEnabled = moveEnabled;
    s.editionCode = editionCode;
    s.customerComboList = Glob().CustomerComboList;
    return s;
}

TreeLevelSettings TreeLevelSettings::FromAlbum(const Album* album)
{
    if (!album)
        return Make(nullptr, false, QString());
    if (!album->setFolder())
        return Make(nullptr, false, album->editionCode());
    SetFolder& settings = *album->setFolder();
    return Make(settings.PhotoPropertyList().get(), settings.SetFolderMoveEnabled(), album->editionCode());
}

int FolderDepth(const QString& folderKey)
{
    return static_cast<int>(folderKey.count(QLatin1Char('\\')));
}

void FillTreeLevelAttributes(Photo& photo, const QString& newFolderKey, const FolderList*, const TreeLevelSettings& settings)
{
    if (isCustomerEditionCode(settings.editionCode))
        fillCustomer(photo, newFolderKey, settings);
    else
        fillOrdinary(photo, newFolderKey, settings);
}

void SetTreeLevelProperty(Photo& photo, const QString& newFolderKey, const FolderList* folder,
                          const TreeLevelSettings& settings)
{
    FillTreeLevelAttributes(photo, newFolderKey, folder, settings);
    photo.setFolderKey(newFolderKey);
}
