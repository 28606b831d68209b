#pragma once
// The completion list of the input history (common/ReInput.h) under the attribute field being edited.
#include <QString>

class QFont;
class QListWidget;

// Fills `list` with the matches of InputHistory for `typed`, shows it when there is one and sizes it to
// ReInputListLines rows of the height of "A" in `font` (the attribute window's font); hides it otherwise.
void ShowReInputList(QListWidget* list, const QString& typed, const QFont& font);
