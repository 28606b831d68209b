#pragma once
// The rules of the photo list pane that need no screen: which of its commands are possible (the tables sent when a
// folder is set, when the pane is enabled and when the selection changes), the photo before or after another in
// the order shown, the move amount the box accepts, where the splitter above the help strip may stand, the measures
// of the picture column and when a drag of thumbnails may start.
#include <QList>
#include <QString>

#include <utility>

// One command key and its new state, in the order the pane reports them.
using PhotoCommandStates = QList<std::pair<QString, bool>>;

// What the command states are decided from.
struct PhotoCommandInputs {
    bool enabled = false;           // E: the pane is enabled (an album is open)
    bool selectionHasPhoto = false; // A: a photo is among the selection (SelectionHasPhoto)
    bool photoKind = false;         // P: the selection's kind is "Photo" (SelectedItemKind)
    bool nodeSet = false;           // N: a folder is shown
    bool clipboard = false;         // C: the photo clipboard holds a photo
    bool gridShown = false;         // G: the grid is the view shown
    bool unsortedNode = false;      // the folder shown is the unsorted box
};

// Setting the current node: the import possible with a folder, the photo commands off, paste and cut-insert with
// a folder and a filled photo clipboard.
PhotoCommandStates PhotoNodeCommandStates(const PhotoCommandInputs& in);
// Enabled: the states sent when the pane is enabled or disabled.
PhotoCommandStates PhotoEnabledCommandStates(const PhotoCommandInputs& in);
// SetSelectionCommands: the states sent when the selection changed (`in.selectionHasPhoto` is the new A).
PhotoCommandStates PhotoSelectionCommandStates(const PhotoCommandInputs& in);

// The grid's right-button press: what the photo clipboard's mode offers in the menu (0: neither paste nor the
// cut-insert, 1 copied: no cut-insert, 2 cut: no paste).
PhotoCommandStates ClipboardModeCommandStates(int photoClipboardMode);
// The input-field items of a column whose attribute takes several values ("EditAddValue" on, "EditDeleteValue" on
// unless the attribute is the first of them, key ending in "001"); both off for other columns.
PhotoCommandStates MultiValueCommandStates(bool multiValue, const QString& attributeKey);

// One row of the grid or one item of the thumbnail view, in display order.
struct PhotoListEntry {
    bool photo = false; // a photo (else a sub-folder)
    QString key;        // the photo key (photos only)
};
// GetNextKey: with mode "next" (any case) the key of the first photo after the photo `curKey`, with any other mode
// the last photo before it; sub-folders are passed over. "" when there is none or `curKey` is not shown.
QString NextPhotoKey(const QList<PhotoListEntry>& entries, const QString& curKey, const QString& mode);

// The move amount box keeps a text that is a number from 1 to 999 without a point; any other text is replaced by
// the one it held when it was entered.
bool MoveAmountAccepted(const QString& text);

// The splitter between the grid and the help strip (twips from the pane's top): at least 400 below the grid's top
// and at most the pane's height less 100 (the second bound wins in a pane too low for both).
constexpr int kSplitterBelowGridTop = 400;
constexpr int kSplitterAbovePaneBottom = 100;
int SplitterTopTwips(int wantedTwips, int gridTopTwips, int paneHeightTwips);

// What column 1 of the grid shows of a photo: the small photo icon, its thumbnail or its blackboard picture.
enum class PictureView { SmallIcon, Thumbnail, Board };
// Measures of the grid (column widths in characters, row heights in points).
constexpr double kSmallPictureWidth = 2.0;  // column 1 with the small icons, and beside sub-folders only
constexpr double kLargePictureWidth = 20.0; // column 1 with thumbnails or blackboard pictures
constexpr double kPictureRowHeight = 100.0; // photo rows with thumbnails or blackboard pictures
constexpr double kFolderRowHeight = 10.0;   // sub-folder rows (taller when the name needs it)
constexpr double kDraftColumnWidth = 2.1;   // column 2
constexpr double kRowHeaderMinWidth = 4.0;  // column 0
// The width of column 1 after a fill: wide when a photo row shows a thumbnail or blackboard picture, else narrow.
double PictureColumnWidth(PictureView view, bool hasPhotoRows);

// Thumbnails may be dragged when no modifier key is held and a photo is among the selected items.
bool ThumbnailDragAllowed(bool modifierHeld, bool selectionHasPhoto);
