#pragma once
// The delivery export as the export dialog's OK starts it, without the window: the last output folder kept, the
// capacity, the data check before the export, the style sheet, the output folder made and held, the album settings
// file saved, the delivery persister run with the export's state, options and index writers, and the outcome
// reported. The dialog reads its controls once into DeliveryExportChoices; nothing reads a control while the export
// runs.
//
// The export is a replacement into its output folder (Replacement, ReplacementPlan::intoFolder): the folder is held
// from its check to the end - another export into it (another window, another program) is refused while this one
// runs - what an export killed there left is undone first, the disks and the files beside them are built in a marked
// folder inside it and put in place together, every file and folder forced to the disk, before
// "納品ｲﾒｰｼﾞを作成しました。" is said. A stop or a failure leaves nothing of the export in the folder, and a folder
// the export made for it goes again. Nor does it write into a folder another program writes in, around or into (a
// split backup's media there, a backup into it), nor does any of those begin while an export holds the folder.
#include "album/PartialCopies.h"
#include "check/DataCheck.h"
#include "delivery/DeliveryOptions.h"

#include <QString>
#include <QStringList>

#include <functional>

class Album;
class ProgressSink;
class QWidget;

// What the dialog's controls say when OK is pressed.
struct DeliveryExportChoices {
    QString folder;                   // the folder chosen in the folder tree (dirControl)
    int split = 2;                    // opt_Separate: 0 by the medium, 1 by the typed capacity, 2 no split
    double mediaCapacity = 613416960; // the capacity of the medium chosen in cboMedia
    QString typedCapacity;            // txt_Volume, in MB
    bool dataCheck = true;            // ChkImage "データチェックをおこなう"
    bool styleSheet = false;          // ChkXSL "スタイルシートを使用する"
    bool indent = true;               // chk_XML "管理ファイルを改行で整形"
    bool emptySoftwareTags = false;   // chkSoftMTag "ｿﾌﾄﾒｰｶTAG 空欄にする"
    bool deliveryOnly = true;         // optXMLSelect(0): only the photos marked for delivery
    bool newFolderTicked = true;      // ChkFolder "フォルダ作成"
    QString newFolderName;            // txtMakeFol
};

// The data check run before an export (the check window loaded without being shown).
struct ExportDataCheck {
    // One run over the album's scope: every photo or the selected ones, only those to deliver or all.
    std::function<CheckRunResult(Album& album, bool allAlbum, bool deliveryOnly)> run;
    // The user wants to see the findings: the check window shown modeless.
    std::function<void()> showFindings;
    // The check window unloaded.
    std::function<void()> close;
    // The first `count` findings of the last run, one line each, named in the question; unset: none named.
    std::function<QStringList(int count)> firstFindings;
};

// What the export needs of the program around the dialog. Members left empty get their defaults
// (AlbumExportContext::withDefaults).
struct AlbumExportContext {
    QString albumFilePath;         // the album's settings file (its files folder gives the album's size)
    QString photoStandard;         // the photo settings file the album's standard names ("" for the built-in groups)
    QString workStandard;          // the works settings file ("" for none: no index files)
    DeliveryStatusCallback status; // the main window's status-bar text ("" clears it)
    ExportDataCheck dataCheck;     // default: the check window (DataCheckEntry::RunCheckForExport)
    // The silent save of the album settings file; default: the album's SavePro through its settings-file persister.
    std::function<bool(Album& album)> saveSettings;
    // Shows the finished delivery folder; default: the desktop's file manager (OpenExplorer).
    std::function<void(const QString& folder)> openFolder;
    // The window the check window belongs to when it is shown (null: a window of its own).
    QWidget* checkParent = nullptr;
    // Shows the export's progress (photo n of N, the disk) with its stop button while it runs; null: nothing shown
    // and no stop.
    ProgressSink* progress = nullptr;

    // The chosen standard's settings files of the running program, and `albumFilePath`.
    static AlbumExportContext current(const QString& albumFilePath);
    // The same context with every empty member given its default.
    AlbumExportContext withDefaults() const;
};

namespace DeliveryExport {

// How OK ended: the dialog stays open with the user's entries (a refusal or an error, after its message), or closes
// (the export ran, or the user stopped it at a question).
enum class Outcome { Stay, Close };

// The export dialog's OK. `context` must have its defaults (withDefaults). `allAlbum` is the dialog's scope.
Outcome Run(Album& album, const AlbumExportContext& context, bool allAlbum, const DeliveryExportChoices& choices);

// What an export with `choices` replaces: its output folder (ExportRules::OutputFolderOf), written into as a folder
// that stays (IntoFolderPlan); the place empty when the choices name no folder (Run refuses them first).
ReplacementPlan OutputReplacementOf(const DeliveryExportChoices& choices);

} // namespace DeliveryExport
