/*
 * Turns the unsorted box's inputs (pane enabled, a selection, clipboard contents, item count) into
 * command states, and words the delete question. The selection list differs from the enabled list
 * only by adding ToolPrintDigest.
 */
#include "photolist/TempPhotoFolderRules.h"

namespace {

// The joined photo needs two photos of the box, selected or not.
bool joinable(const UnsortedBoxInputs& in)
{
    // Counts all items, not selected ones: two items with nothing selected turn the join on.
    return in.enabled && in.items >= 2;
}

} // namespace

PhotoCommandStates UnsortedBoxEnabledStates(const UnsortedBoxInputs& in)
{
    const bool e = in.enabled;
    // Export, delete and copy need both an enabled pane and a selection; the new folder is off in
    // every case.
    const bool es = e && in.selection;
    return {
        {QStringLiteral("EditPhotoInportFile"), e},
        {QStringLiteral("EditPhotoExportClipboard"), es},
        {QStringLiteral("EditFolderNew"), false},
        {QStringLiteral("EditDelete"), es},
        {QStringLiteral("EditPhotoCopy"), es},
        {QStringLiteral("EditPhotoPaste"), e && in.clipboard},
        {QStringLiteral("EditPhotoJoinPhoto"), joinable(in)},
    };
}

PhotoCommandStates UnsortedBoxSelectionStates(const UnsortedBoxInputs& in)
{
    const bool e = in.enabled;
    const bool es = e && in.selection;
    return {
        {QStringLiteral("EditPhotoInportFile"), e},
        {QStringLiteral("EditPhotoExportClipboard"), es},
        {QStringLiteral("EditFolderNew"), false},
        {QStringLiteral("EditDelete"), es},
        {QStringLiteral("EditPhotoJoinPhoto"), joinable(in)},
        {QStringLiteral("EditPhotoCopy"), es},
        {QStringLiteral("ToolPrintDigest"), es},
        {QStringLiteral("EditPhotoPaste"), e && in.clipboard},
    };
}

QString UnsortedBoxDeleteQuestion(int count, const QString& firstTitle)
{
    // Only a count of exactly one names the title; any other count, zero included, gives the
    // number.
    if (count == 1)
        return firstTitle + QStringLiteral(" を削除します、よろしいですか？");
    return QString::number(count) + QStringLiteral(" 個の写真を削除します、よろしいですか？");
}
