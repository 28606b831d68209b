/*
 * Turns the pane's state flags into ordered lists of command keys and their enabled states for
 * three occasions, and holds small rules needing no screen: what the clipboard mode offers, the
 * multi-value input items, the photo before or after another, the move-amount check, the splitter
 * clamp, the picture column width and when a drag may start. The functions share no state; each
 * takes its inputs and returns a value, and the command lists are meant to be reported in the
 * order built.
 */
#include "photolist/PhotoListRules.h"

#include <algorithm>

PhotoCommandStates PhotoNodeCommandStates(const PhotoCommandInputs& in)
{
    const bool n = in.nodeSet;
    // Import depends on a folder being shown alone.
    PhotoCommandStates s = {{QStringLiteral("EditPhotoInportFile"), n}};
    for (const char* key :
         {"EditPhotoExportClipboard", "EditPhotoProperty", "EditPhotoImage", "EditCopy", "EditPaste", "EditAddValue",
          "EditDeleteValue", "PopupPrint", "PopupExportXML", "ToolPostwick", "EditPhotoCopy", "EditPhotoCut"})
        s.append({QLatin1String(key), false});
    // Paste and cut-insert need both a folder and a filled photo clipboard.
    s.append({QStringLiteral("EditPhotoPaste"), n && in.clipboard});
    s.append({QStringLiteral("EditPhotoCutIns"), n && in.clipboard});
    return s;
}

PhotoCommandStates PhotoEnabledCommandStates(const PhotoCommandInputs& in)
{
    const bool e = in.enabled;
    // Example: enabled with no photo selected turns import and both sorts on and the photo
    // commands off.
    const bool es = e && in.selectionHasPhoto;
    // Paste here looks at the clipboard, not at the selection.
    const bool paste = e && in.clipboard;
    // One key a line, in the order reported.
    // clang-format off
    return {
        {QStringLiteral("EditPhotoInportFile"), e},
        {QStringLiteral("EditPhotoExportClipboard"), es},
        {QStringLiteral("EditDelete"), es},
        {QStringLiteral("EditPhotoProperty"), es},
        {QStringLiteral("EditPhotoImage"), es},
        {QStringLiteral("EditPhotoJoinPhoto"), false},
        {QStringLiteral("EditPhotoCopy"), es},
        {QStringLiteral("EditPhotoPaste"), paste},
        {QStringLiteral("EditPhotoCut"), es},
        {QStringLiteral("EditPhotoCutIns"), paste},
        {QStringLiteral("mnuPhotoExifget"), es},
        {QStringLiteral("mnuProperty"), es},
        {QStringLiteral("mnuSortASC"), e},
        {QStringLiteral("mnuSortDESC"), e},
        {QStringLiteral("EditCopy"), es},
        {QStringLiteral("EditPaste"), es},
        {QStringLiteral("PopupPrint"), es},
        {QStringLiteral("PopupExportXML"), es},
        {QStringLiteral("ToolPostwick"), es},
    };
    // clang-format on
}

PhotoCommandStates PhotoSelectionCommandStates(const PhotoCommandInputs& in)
{
    const bool e = in.enabled;
    const bool a = in.selectionHasPhoto;
    // The photo commands need the selection's kind to be a photo too, and the cell commands (copy,
    // paste, add and delete value) also need the grid to be the view shown.
    const bool eap = e && a && in.photoKind;
    const bool eapg = eap && in.gridShown;
    // Paste here depends on the folder and the clipboard, not on the pane being enabled.
    const bool paste = in.nodeSet && in.clipboard;
    PhotoCommandStates s = {
        {QStringLiteral("EditPhotoInportFile"), e && in.nodeSet},
        {QStringLiteral("EditPhotoExportClipboard"), eap},
        {QStringLiteral("EditPhotoExportDisk"), eap},
        {QStringLiteral("EditDelete"), e && a},
        {QStringLiteral("EditPhotoJoinPhoto"), false},
        {QStringLiteral("EditPhotoPaste"), paste},
        {QStringLiteral("EditPhotoCutIns"), paste},
        {QStringLiteral("EditPhotoImage"), eap},
        {QStringLiteral("EditPhotoExportClipboard"), eap},
        {QStringLiteral("EditPhotoExportDisk"), eap},
        {QStringLiteral("EditPhotoProperty"), eap},
        {QStringLiteral("EditCopy"), eapg},
        {QStringLiteral("EditPhotoCopy"), eap},
        {QStringLiteral("EditPhotoCut"), eap},
        {QStringLiteral("ToolPrintDigest"), eap},
        {QStringLiteral("EditPaste"), eapg},
        {QStringLiteral("EditAddValue"), eapg},
        {QStringLiteral("EditDeleteValue"), eapg},
        {QStringLiteral("PopupPrint"), eap},
        {QStringLiteral("mnuPhotoExifget"), e && a},
        {QStringLiteral("mnuProperty"), e && a},
    };
    // With no folder the XML export is left out of the list rather than reported off; for the
    // unsorted box it is off.
    if (in.nodeSet)
        s.append({QStringLiteral("PopupExportXML"), eap && !in.unsortedNode});
    s.append({QStringLiteral("ToolPostwick"), eap});
    return s;
}

PhotoCommandStates ClipboardModeCommandStates(int photoClipboardMode)
{
    // An unknown mode gives an empty list, changing nothing.
    switch (photoClipboardMode) {
    case 0: return {{QStringLiteral("EditPhotoPaste"), false}, {QStringLiteral("EditPhotoCutIns"), false}};
    case 1: return {{QStringLiteral("EditPhotoCutIns"), false}};
    case 2: return {{QStringLiteral("EditPhotoPaste"), false}};
    default: return {};
    }
}

PhotoCommandStates MultiValueCommandStates(bool multiValue, const QString& attributeKey)
{
    return {{QStringLiteral("EditAddValue"), multiValue},
            {QStringLiteral("EditDeleteValue"), multiValue && !attributeKey.endsWith(QLatin1String("001"))}};
}

QString NextPhotoKey(const QList<PhotoListEntry>& entries, const QString& curKey, const QString& mode)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only a photo entry can match; a sub-folder with the same key is passed over.
        if (entries[i].photo && entries[i].key == curKey) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return {};
    // "NEXT" counts as next too; any other mode, an empty one included, searches backwards.
    if (mode.compare(QLatin1String("next"), Qt::CaseInsensitive) == 0) {
        for (qsizetype i = at + 1; i < entries.size(); ++i) {
            if (entries[i].photo)
                return entries[i].key;
        }
        return {};
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (entries[i].photo)
            return entries[i].key;
    }
    return {};
}

bool MoveAmountAccepted(const QString& text)
{
    // A point is refused before parsing, so "5.0" fails even though it is 5.
    if (text.contains(QLatin1Char('.')))
        return false;
    bool ok = false;
    // Spaces around the number are allowed: " 12 " is accepted.
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= 1 && value <= 999;
}

int SplitterTopTwips(int wantedTwips, int gridTopTwips, int paneHeightTwips)
{
    int top = std::max(wantedTwips, gridTopTwips + kSplitterBelowGridTop);
    // Example: wanted 300, grid top 200, pane 2000 gives max(300, 600) = 600 and min(600, 1900) =
    // 600; in a pane of 500 the bound 400 wins.
    return std::min(top, paneHeightTwips - kSplitterAbovePaneBottom);
}

double PictureColumnWidth(PictureView view, bool hasPhotoRows)
{
    // Example: thumbnails with only sub-folder rows still give the narrow width.
    return view != PictureView::SmallIcon && hasPhotoRows ? kLargePictureWidth : kSmallPictureWidth;
}

bool ThumbnailDragAllowed(bool modifierHeld, bool selectionHasPhoto)
{
    return !modifierHeld && selectionHasPhoto;
}
