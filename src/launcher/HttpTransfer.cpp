/*
 * Runs one GET to its end in a local event loop and hands each received chunk to a Sink, which
 * either fills a caller's byte array or writes a platform::SaveFile. fetch and fetchToFile only
 * choose the sink. run resets the last status and error, opens the sink, starts the request and
 * timers, and waits. It then folds the timer, size and write flags and the reply's status into one
 * Outcome and finishes the sink. The sink is thus opened once, written zero or more times, and
 * finished once, in that order, on every path past the address check.
 */
#include "launcher/HttpTransfer.h"

#include "platform/SaveFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// Where the received bytes go.
class HttpTransfer::Sink {
public:
    // Exactly one of the two targets is set: this one borrows the caller's array and does not own
    // it.
    explicit Sink(QByteArray* memory)
        : m_memory(memory)
    {
    }
    explicit Sink(const QString& file)
        : m_file(std::make_unique<platform::SaveFile>(file))
    {
    }
    bool open()
    {
        if (m_memory) {
            // Cleared at open so that bytes of an earlier use never mix with this transfer's.
            m_memory->clear();
            return true;
        }
        return m_file->open(QIODevice::WriteOnly);
    }
    bool write(const QByteArray& bytes)
    {
        if (m_memory) {
            m_memory->append(bytes);
            return true;
        }
        return m_file->write(bytes) == bytes.size();
    }
    bool finish(bool complete)
    {
        if (m_memory) {
            // An incomplete transfer leaves the caller's array empty.
            if (!complete)
                m_memory->clear();
            return true;
        }
        if (!complete) {
            m_file->cancelWriting();
            // The commit's result is not reported here: an incomplete transfer always finishes as
            // true, so a failed download never turns into a WriteError.
            m_file->commit();
            return true;
        }
        return m_file->commit();
    }
    // Empty for the memory sink, which cannot fail.
    QString errorText() const { return m_file ? m_file->errorString() : QString(); }

private:
    QByteArray* m_memory = nullptr;
    std::unique_ptr<platform::SaveFile> m_file;
};

HttpTransfer::HttpTransfer(QObject* parent)
    : QObject(parent)
{
}

HttpTransfer::Outcome HttpTransfer::fetch(const QUrl& url, const Limits& limits, QByteArray* data)
{
    Sink sink(data);
    return run(url, limits, sink);
}

HttpTransfer::Outcome HttpTransfer::fetchToFile(const QUrl& url, const Limits& limits, const QString& target)
{
    Sink sink(target);
    return run(url, limits, sink);
}

HttpTransfer::Outcome HttpTransfer::run(const QUrl& url, const Limits& limits, Sink& sink)
{
    // Status and error belong to the last call only, so they are reset before any early return.
    m_status = 0;
    m_error.clear();
    const QString scheme = url.scheme().toLower();
    // A non-HTTP scheme or a URL without a host ends as NetworkError before the sink is opened or
    // anything is sent.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_error = QStringLiteral("アドレスが正しくありません。(") + url.toDisplayString() + QLatin1Char(')');
        return Outcome::NetworkError;
    }
    // The target is opened before the request, so a file that cannot be written costs no network
    // traffic.
    if (!sink.open()) {
        m_error = sink.errorText();
        return Outcome::WriteError;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    QTimer total;
    QTimer stall;
    total.setSingleShot(true);
    stall.setSingleShot(true);
    qint64 received = 0;
    bool timedOut = false;
    bool tooLarge = false;
    bool writeFailed = false;

    // The flag is set before abort, because aborting finishes the reply, which quits the loop; the
    // flag then tells the outcome why it ended.
    auto abortWith = [&](bool& flag) {
        flag = true;
        reply->abort();
    };
    // Both timers set the same flag, so an overall timeout and a stall both report as TimedOut.
    connect(&total, &QTimer::timeout, reply, [&] { abortWith(timedOut); });
    connect(&stall, &QTimer::timeout, reply, [&] { abortWith(timedOut); });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Every chunk restarts the stall timer, so the stall limit measures the gap between
        // chunks.
        if (limits.stallMsecs >= 0)
            stall.start(limits.stallMsecs);
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // The count includes error pages. With maxBytes 1000 and chunks of 600 and 600, the second
        // chunk brings the count to 1200 and aborts as TooLarge; the first 600 bytes were already
        // written.
        if (limits.maxBytes >= 0 && received > limits.maxBytes) {
            abortWith(tooLarge);
            return;
        }
        // Error pages are read away but not kept.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The status is checked chunk by chunk, so bytes of a non-2xx answer are counted against
        // the limit but never reach the sink.
        if (status >= 200 && status < 300 && !sink.write(chunk))
            abortWith(writeFailed);
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 bytes, qint64 expected) {
        // Qt gives -1 for an unknown size; the signal passes 0 instead.
        emit progress(bytes, expected > 0 ? expected : 0);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (limits.totalMsecs >= 0)
        total.start(limits.totalMsecs);
    if (limits.stallMsecs >= 0)
        stall.start(limits.stallMsecs);
    // The loop only runs when the reply has not already finished, since a finished reply would
    // never emit the signal that quits it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    total.stop();
    stall.stop();

    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Outcome outcome = Outcome::Done;
    // The flags are tested first, so an abort wins over whatever status came with it. An error
    // status wins over a reply error, and a status of 0 (no HTTP answer at all) counts as
    // NetworkError even without a reply error.
    if (timedOut) {
        outcome = Outcome::TimedOut;
        m_error = QStringLiteral("サーバーの応答がありません。");
    } else if (tooLarge) {
        outcome = Outcome::TooLarge;
        m_error = QStringLiteral("受信したデータが大きすぎます。");
    } else if (writeFailed) {
        outcome = Outcome::WriteError;
        m_error = sink.errorText();
    } else if (m_status != 0 && (m_status < 200 || m_status >= 300)) {
        outcome = Outcome::HttpError;
        m_error = QStringLiteral("HTTP ") + QString::number(m_status) + QLatin1Char(' ')
            + reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    } else if (reply->error() != QNetworkReply::NoError || m_status == 0) {
        outcome = Outcome::NetworkError;
        m_error = reply->errorString();
    }
    const bool complete = outcome == Outcome::Done;
    // finish runs on every path; only a commit failure after a complete transfer turns Done into
    // WriteError.
    if (!sink.finish(complete) && complete) {
        outcome = Outcome::WriteError;
        m_error = sink.errorText();
    }
    // The reply goes with the manager; nothing of it may reach the handlers above any more.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    return outcome;
}
