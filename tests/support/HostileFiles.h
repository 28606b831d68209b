#pragma once
// Files from outside that no reader may take, and a guard that a reader given one returns at once.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace testsupport {

// The files from outside that no reader may take: a link to /dev/zero, a FIFO without a writer, a folder, and a
// sparse file one byte over a reader's limit (platform/OutsideFile.h).
enum class HostileFile { DevZero, Fifo, Folder, Oversized };
inline constexpr HostileFile kHostileFiles[] = {HostileFile::DevZero, HostileFile::Fifo, HostileFile::Folder,
                                                HostileFile::Oversized};
const char* hostileFileName(HostileFile kind);
// The reason a reader names for `kind`: "ファイルが大きすぎます。" for the oversized file, "通常のファイルではありません。"
// for the others.
QString hostileFileReason(HostileFile kind);
// Makes `kind` at `path` (which must not exist); `limit` is the reader's limit for the oversized file.
void makeHostileFile(const QString& path, HostileFile kind, qint64 limit);
// Runs `read`, which is handed a hostile file at `path`, and fails the test when it has not returned within a few
// seconds (an open waiting on the FIFO is then let go by its other end opened and closed at once, as often as the
// read goes on, so that a fault shows as a failure, not as a hang).
void expectReturnsPromptly(const QString& path, const std::function<void()>& read);
// The same for a FIFO that may stand at any of `paths` (one exchanged with another name while the read runs).
void expectReturnsPromptly(const QStringList& paths, const std::function<void()>& read);

// How many times what stands at `path` (a FIFO, a device: not followed when a link) was opened while `action` ran, as
// the system tells a watcher of it (IN_OPEN); a look at it that opens nothing (O_PATH) is not counted. -1 where the
// system cannot tell (no watch, or one that counts such looks too: an older kernel).
int opensWhile(const QString& path, const std::function<void()>& action);

// Exchanges what stands at `name` with what stands at `other` (a link, a FIFO made beside it) again and again, as fast
// as it can, from start() until stop(): whoever looks at the name meanwhile finds the one or the other. Stopped (or
// gone), each name holds what it held first.
class NameExchanger {
public:
    NameExchanger(const QString& name, const QString& other);
    ~NameExchanger();
    NameExchanger(const NameExchanger&) = delete;
    NameExchanger& operator=(const NameExchanger&) = delete;
    // Returns once the exchanges are under way.
    void start();
    void stop();
    int exchanges() const { return m_exchanges; }

private:
    QByteArray m_name;
    QByteArray m_other;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_exchanged = false;
    std::atomic<int> m_exchanges{0};
};

} // namespace testsupport
