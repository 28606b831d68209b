#pragma once
// The loop every drop on a photo pane runs: the entries one by one, in the order given, with the progress window
// "写真を登録中です" (for more than one entry) whose stop asks first; an entry whose row could not be written ends it,
// and so does an error, which is shown. The files the intake prepared ahead are let go at the end.
#include "common/DragEntries.h"
#include "photolist/PhotoArrivals.h"

#include <QList>

#include <functional>

class PhotoListManager;
class QWidget;

void RunDropEntries(QWidget* owner, PhotoListManager& intake, const QList<DragEntry>& entries,
                    const std::function<ArrivalOutcome(const DragEntry& entry)>& take);
