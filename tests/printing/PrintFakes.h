#pragma once
// Stand-ins the print tests share: the album rows a page layout reads, and a progress window that records what it
// is told.
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "printing/PageDataReader.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace printfakes {

// The rows of the album database as the renderer reads them.
class FakeReader : public PageDataReader {
public:
    QHash<qint32, QHash<QString, QString>> rows;
    QHash<qint32, QStringList> drafts;

    std::optional<QHash<QString, QString>> PhotoColumns(qint32 photoNo) override
    {
        if (!rows.contains(photoNo))
            return std::nullopt;
        return rows.value(photoNo);
    }
    QStringList DraftFileNames(qint32 photoNo) override { return drafts.value(photoNo); }
};

// A progress window that records what it is told.
class RecordingProgress : public ProgressSink {
public:
    ProgressState state;
    int begun = 0;
    int ended = 0;
    bool open = false; // shown and not closed since
    ProgressState& begin() override
    {
        ++begun;
        open = true;
        return state;
    }
    void end() override
    {
        ++ended;
        open = false;
    }
};

} // namespace printfakes
