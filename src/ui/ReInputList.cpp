/*
 * Refills the history completion list on every call and shows it only when the typed text has
 * matches.
 */
#include "ui/ReInputList.h"

#include "common/AppState.h"
#include "common/ReInput.h"

#include <QFontMetrics>
#include <QListWidget>

void ShowReInputList(QListWidget* list, const QString& typed, const QFont& font)
{
    // The list is cleared and hidden first, so every early return, such as when there is no
    // history, leaves it empty and hidden.
    list->clear();
    list->hide();
    const auto& history = Glob().InputHistory;
    if (!history)
        return;
    const QStringList matches = ReInputMatches(*history, typed);
    if (matches.isEmpty())
        return;
    list->addItems(matches);
    // The height is the number of rows from ReInputListLines times the font's line height.
    list->setFixedHeight(ReInputListLines(int(matches.size())) * QFontMetrics(font).height());
    list->show();
}
