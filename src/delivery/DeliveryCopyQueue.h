#pragma once
// The copies of one delivery export, made on a few threads while the writer goes on with PHOTO.XML. The writer
// opens each source once (its size and content decide the disk and the form), hands the open file or the converted
// bytes over with the target, and at its end waits for every copy. A JPEG is walked as it is copied, each piece read
// once into a buffer of the thread, walked and written from it. A target that could not be written whole, or whose
// source is damaged or could not be read, is removed; the failures are kept with their reasons (a source that could
// not be read told as a read, a target as a write), and a full medium stops taking further copies. A JPEG a verdict
// given to the queue found sound, unchanged since, is copied as it is without being walked or decoded again.
#include "common/PictureFileCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SoundJpegs;

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DeliveryCopyQueue {
public:
    // A copy that failed: the file it is told of - the source when it could not be read or is no whole picture, the
    // target when it could not be written (the medium full among them) - and why.
    struct Failure {
        QString file;
        QString reason;
    };

    // `threads` 0: a few, by the machine.
    explicit DeliveryCopyQueue(int threads = 0);
    ~DeliveryCopyQueue();
    DeliveryCopyQueue(const DeliveryCopyQueue&) = delete;
    DeliveryCopyQueue& operator=(const DeliveryCopyQueue&) = delete;

    // Copies the open file `sourceFd` (taken over, closed when done) to the new file `target` (native path);
    // `sourceName` names the source in a failure. With `wholeJpeg` the bytes are walked as a JPEG as they are
    // copied, and a source that is no whole JPEG fails as damaged. The source's reads fail as `readFault` says (the
    // read seam). Waits while many copies are pending.
    void copy(int sourceFd, const QString& target, const QString& sourceName, bool wholeJpeg = false,
              const ReadFaultAt& readFault = {});
    // The JPEGs found sound already (SoundJpegs): a copy with `wholeJpeg` of one of them, unchanged since, is made
    // as it is. Given before the first copy.
    void takeVerdicts(std::shared_ptr<const SoundJpegs> sound) { m_sound = std::move(sound); }
    // Writes `bytes` to the new file `target`.
    void write(QByteArray bytes, const QString& target, const QString& sourceName);

    // Waits until every copy taken is done.
    void finish();
    // Drops the copies not yet begun and waits for the running ones.
    void cancel();

    // After finish() or cancel(): the copies that failed, in the order they failed.
    QList<Failure> failures() const;
    // A copy found the medium full (no space, quota): the export cannot be completed.
    bool mediumFull() const { return m_full.load(); }

private:
    struct Job {
        int sourceFd = -1;
        bool wholeJpeg = false; // the source must be a whole JPEG
        QByteArray bytes;
        QByteArray target; // encoded file name
        QString sourceName;
        int fault = 0; // the error the test seam gives the write, 0 for none
        ReadFaultAt readFault; // how the test seam makes the source's reads fail
    };
    void enqueue(Job job);
    void work();
    void run(Job& job);
    // `reading`: the error came from reading the source, else from writing the target.
    void fail(const Job& job, int error, bool reading);

    int m_threadCount;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a job came, or the end
    std::condition_variable m_space; // a job was taken or done
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stopping = false;
    std::atomic<bool> m_full{false};
    QList<Failure> m_failures;
    std::shared_ptr<const SoundJpegs> m_sound;
};
