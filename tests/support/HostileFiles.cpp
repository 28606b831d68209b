#include "HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

const char* hostileFileName(HostileFile kind)
{
    switch (kind) {
    case HostileFile::DevZero: return "/dev/zero";
    case HostileFile::Fifo: return "FIFO";
    case HostileFile::Folder: return "folder";
    case HostileFile::Oversized: return "oversized";
    }
    return "";
}

QString hostileFileReason(HostileFile kind)
{
    return kind == HostileFile::Oversized ? QStringLiteral("ファイルが大きすぎます。")
                                          : QStringLiteral("通常のファイルではありません。");
}

void makeHostileFile(const QString& path, HostileFile kind, qint64 limit)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (kind) {
    case HostileFile::DevZero: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); break;
    case HostileFile::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
    case HostileFile::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case HostileFile::Oversized: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(limit + 1)); // sparse: nothing is written
        break;
    }
    }
}

namespace {

// The opens an inotify descriptor has queued since it was last drained.
int drainOpens(int watch)
{
    int opens = 0;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            return opens;
        for (const char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN)
                ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    }
}

} // namespace

int opensWhile(const QString& path, const std::function<void()>& action)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return -1;
    const QByteArray name = QFile::encodeName(path);
    int opens = -1;
    if (::inotify_add_watch(watch, name.constData(), IN_OPEN | IN_DONT_FOLLOW) >= 0) {
        // A look that opens nothing must not count here, or nothing can be told.
        if (const int looked = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC); looked >= 0)
            ::close(looked);
        if (drainOpens(watch) == 0) {
            action();
            opens = drainOpens(watch);
        }
    }
    ::close(watch);
    return opens;
}

void expectReturnsPromptly(const QString& path, const std::function<void()>& read)
{
    expectReturnsPromptly(QStringList{path}, read);
}

void expectReturnsPromptly(const QStringList& paths, const std::function<void()>& read)
{
    // The read runs here (it may make windows); a watchdog lets an open held on the FIFO go after half a minute, and
    // again as long as the read goes on: the other end opened and closed at once ends its wait (a reader then reads
    // an empty file, a writer finds nobody reading), and the test fails. Half a minute, not less: a read that only
    // syncs a busy disk (syncfs while other tests write) may take seconds without waiting on any FIFO.
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    bool heldUp = false;
    std::thread watchdog([&] {
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
            return;
        heldUp = true;
        do {
            for (const QString& path : paths) {
                struct stat st {};
                if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISFIFO(st.st_mode))
                    continue;
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    });
    read();
    finished.set_value();
    watchdog.join();
    EXPECT_FALSE(heldUp) << "the reader waited on " << paths.join(QStringLiteral(", ")).toStdString();
}

NameExchanger::NameExchanger(const QString& name, const QString& other)
    : m_name(QFile::encodeName(name)), m_other(QFile::encodeName(other))
{
}

NameExchanger::~NameExchanger()
{
    stop();
}

void NameExchanger::start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop) {
            if (::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, m_other.constData(), RENAME_EXCHANGE) == 0) {
                m_exchanged = !m_exchanged;
                ++m_exchanges;
            }
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_exchanges < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void NameExchanger::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    if (m_exchanged && ::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, m_other.constData(), RENAME_EXCHANGE) == 0)
        m_exchanged = false;
}

} // namespace testsupport
