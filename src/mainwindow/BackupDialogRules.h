#pragma once
// The rules of the album backup dialog (frm_Backup) that need no screen: which controls the chosen way enables,
// where the target comes from, the size labels and the check of a split size typed by the user.
#include <QString>

#include <optional>

// The three ways of the dialog (opt_BackWay).
enum class BackupWay {
    Whole = 0,    // "　一括": the whole album into a folder
    ByMedium = 1, // "　メディア容量で分割": split by a medium of the media list
    BySize = 2,   // "　指定容量で分割": split by a size typed in MB
};

// Where the media of a split go (opt_BackUp).
enum class MediaPlacement {
    OneAfterAnother =
        0, // "メディアごとにバックアップデータを作成": one medium after the other at the chosen mount point
    AllInFolder = 1, // "指定したフォルダに一括で作成": numbered folders of the chosen folder
};

// The state of the controls for a way and a placement.
struct BackupControls {
    bool mediaListEnabled = false;  // cboMedia
    bool sizeEnabled = false;       // txt_DSize
    bool placementEnabled = false;  // both opt_BackUp options
    bool folderChooserShown = true; // Dir1; the target is the chosen folder while shown, else the mount point
    bool operator==(const BackupControls&) const = default;
};
BackupControls BackupControlsFor(BackupWay way, MediaPlacement placement);

// Choosing a way: the placement it selects (a split selects "all in the folder"); the whole backup keeps it.
MediaPlacement PlacementAfterChoosing(BackupWay way, MediaPlacement current);

// SetlblCaption: kind 1 "アルバムサイズ：　", kind 2 "ドライブ空き容量：　", then the bytes in MB (divided by 1024
// twice, rounded to two decimals, no trailing zeros) and " MB"; the initial text of the kind for a value that is
// not a number or negative.
QString SetlblCaption(int kind, double bytes);

// The capacity in bytes of a split size typed in MB: a number of at least 5 (times 1024 twice); nothing for any
// other text (the dialog then says "分割容量の設定が不正です。").
std::optional<double> SplitCapacityFromText(const QString& megabytes);
