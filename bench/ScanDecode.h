#pragma once
// The decode of the scans alone of many JPEG files, shared out to threads: what the data check and the export spend
// on reading pictures, without the rest of their work.
#include "common/PictureFileCheck.h"

#include <QFile>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

// Every file of `paths` opened and its scan decoded (DecodeJpegFile, nothing kept), the files taken in turn by
// `threads` threads: how many of them do not decode whole and sound.
inline int scanDecodeFailures(const QStringList& paths, int threads)
{
    std::atomic<int> next{0};
    std::atomic<int> damaged{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int n; (n = next.fetch_add(1)) < paths.size();) {
                const int fd = ::open(QFile::encodeName(paths.at(n)).constData(), O_RDONLY | O_CLOEXEC);
                JpegStructure jpeg;
                ScanVerdict scan = ScanVerdict::Sound;
                if (fd < 0 || DecodeJpegFile(fd, jpeg, scan) != 0 || scan != ScanVerdict::Sound || !jpeg.whole())
                    ++damaged;
                if (fd >= 0)
                    ::close(fd);
            }
        });
    for (std::thread& w : workers)
        w.join();
    return damaged.load();
}

} // namespace bench
