/*
 * Implements the bulk selection rules: the scope test, the texts of the confirmation question, and
 * the run. Run walks the photo list in order and skips photos that are out of scope or lack the
 * target attribute. For each remaining photo it derives the new value from the command, sets it,
 * and writes the row through the list's store. The first failed write restores that photo's old
 * value and ends the run.
 */
#include "photolist/BulkSelection.h"

#include "album/AlbumStore.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"

namespace BulkSelection {

namespace {

const QString kPrint = QStringLiteral("印刷対象");
const QString kDelivery = QStringLiteral("電子納品対象");
const QString kYes = QStringLiteral("する");
const QString kNo = QStringLiteral("しない");

} // namespace

bool InScope(const QString& photoFolder, const QString& current, Scope scope)
{
    switch (scope) {
    case Scope::Folder:
        // An empty current folder puts no photo in scope for Folder or FolderAndBelow.
        return !current.isEmpty() && photoFolder == current;
    case Scope::FolderAndBelow:
        // Example: current "K1" takes "K1" and "K1\A" but not "K10", because the prefix must be
        // followed by a backslash.
        return !current.isEmpty()
            && (photoFolder == current || photoFolder.startsWith(current + QLatin1Char('\\')));
    case Scope::All:
        break;
    }
    // Scope::All, and any value outside the enum, puts every photo in scope.
    return true;
}

QString ActionText(Command command)
{
    switch (command) {
    case Command::PrintAll:
        return QStringLiteral("印刷をする");
    case Command::PrintNone:
        return QStringLiteral("印刷をしない");
    case Command::PrintFromDelivery:
        return QStringLiteral("電子納品対象のみ印刷対象とする");
    case Command::DeliveryAll:
        return QStringLiteral("電子納品をする");
    case Command::DeliveryNone:
        return QStringLiteral("電子納品をしない");
    case Command::DeliveryFromPrint:
        break;
    }
    // DeliveryFromPrint, and any value outside the enum, reaches this text.
    return QStringLiteral("印刷対象のみ電子納品対象とする");
}

QString ScopeText(Scope scope, const QString& current)
{
    switch (scope) {
    case Scope::Folder:
        return QStringLiteral("「") + current + QStringLiteral("」フォルダ内の写真");
    case Scope::FolderAndBelow:
        return QStringLiteral("「") + current + QStringLiteral("」フォルダ以下の全写真");
    case Scope::All:
        break;
    }
    return QStringLiteral("アルバム内の全写真");
}

QString ConfirmText(Command command, Scope scope, const QString& current)
{
    return QStringLiteral("以下の条件で写真の選択状態を変更します。よろしいですか？\r\n\r\n動作： ") + ActionText(command)
        + QStringLiteral("\r\n対象： ") + ScopeText(scope, current);
}

Outcome Run(PhotoList& photos, Command command, Scope scope, const QString& current)
{
    // The three print commands set 印刷対象; the three others set 電子納品対象.
    const bool print = command == Command::PrintAll || command == Command::PrintNone
        || command == Command::PrintFromDelivery;
    const QString& target = print ? kPrint : kDelivery;
    Outcome outcome;
    for (const PhotoPtr& photo : photos) {
        if (!InScope(photo->FolderKey(), current, scope))
            continue;
        const PropertyListPtr& items = photo->propertyList();
        // A photo with no property list or no target item is skipped and not counted as processed.
        const PropertyPtr item = items ? items->Item(target) : nullptr;
        if (!item)
            continue;
        QString value;
        switch (command) {
        case Command::PrintAll:
        case Command::DeliveryAll:
            value = kYes;
            break;
        case Command::PrintNone:
        case Command::DeliveryNone:
            value = kNo;
            break;
        case Command::PrintFromDelivery:
        case Command::DeliveryFromPrint: {
            // The copying commands take the other attribute's text. When the photo lacks that
            // attribute, the target becomes empty.
            const PropertyPtr source = items->Item(print ? kDelivery : kPrint);
            value = source ? source->text() : QString();
            break;
        }
        }
        // The old value is kept so that a failed write can undo the change on the photo.
        const QVariant old = item->value();
        item->setValue(value);
        AlbumStore* store = photos.store();
        // Without a store the value is changed only in memory and is still counted as processed.
        if (store && !store->UpdatePhotoData(*photo)) {
            item->setValue(old);
            MsgBox(QStringLiteral("写真「") + photo->key() + QStringLiteral("」をアルバムに保存できませんでした。"),
                   MB::OKOnly | MB::Exclamation, QStringLiteral("cmdSel_Click"));
            outcome.failed = true;
            // Photos written before this one keep their change; processed counts only those.
            return outcome;
        }
        ++outcome.processed;
    }
    return outcome;
}

} // namespace BulkSelection
