#pragma once
// The ways into the delivery data check: the main window's "納品データチェック" (Command_ToolCheck) for the whole
// album or one folder, and the export dialog's check before an export, which runs the window without showing it.
// One check window exists at a time; a caller that opens it while it is open gets the open one.
#include "check/DataCheck.h"

#include <QPointer>
#include <QString>

class Album;
class QWidget;
class frm_Check;

namespace DataCheckEntry {

// The rules the check applies beyond its own attribute and character checks.
std::unique_ptr<CheckRuleSet> MakeCheckRules();
// The hooks with what the check needs of the album when the caller leaves it out: a photo's attribute values are
// written through the store of `album` (the album the check runs on).
CheckHooks WithAlbumDefaults(CheckHooks hooks, Album* album);

// The open check window; nullptr when none.
frm_Check* OpenCheckWindow();

// Command_ToolCheck: loads the check window (prepared; nullptr after the message of a failed preparation) or takes
// the open one, checks the whole album's delivery photos or those of the folder `folderKey` and its sub-folders,
// and shows it modeless.
frm_Check* Command_ToolCheck(Album* album, const QString& folderKey, CheckHooks hooks, QWidget* parent = nullptr);

// The export dialog's check: the window loaded (or taken) without being shown, the scope set (`allAlbum`: every
// photo, else the selected ones; `deliveryOnly`: only the photos to deliver), the index and photo boxes ticked, one
// run. The window stays loaded and hidden: the caller shows it (the user wants to see the findings) or closes it.
// `window` is null when the check could not be prepared (status NotPrepared) or is running already.
struct ExportCheck {
    QPointer<frm_Check> window;
    CheckRunResult result;
};
ExportCheck RunCheckForExport(Album* album, bool allAlbum, bool deliveryOnly, CheckHooks hooks,
                              QWidget* parent = nullptr);

} // namespace DataCheckEntry
