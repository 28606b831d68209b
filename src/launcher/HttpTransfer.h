#pragma once
// One HTTP or HTTPS GET with limits, run to its end inside a local event loop so that the launcher's windows keep
// painting meanwhile. Nothing is taken from a cache; redirects are followed only on the same server.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    // Limits of one transfer; a value below 0 sets none.
    struct Limits {
        qint64 maxBytes = -1;  // more data than this ends the transfer as TooLarge
        int totalMsecs = -1;   // the whole transfer must end within this
        int stallMsecs = -1;   // no data for this long ends the transfer as TimedOut
    };

    enum class Outcome {
        Done,         // a success status and every byte received (and, for a file, written)
        HttpError,    // the server answered with an error status
        TooLarge,     // more data than allowed
        TimedOut,     // no end within the time, or no data for too long
        NetworkError, // no connection, a broken one, or an address that cannot be fetched
        WriteError,   // the target file could not be written
    };

    explicit HttpTransfer(QObject* parent = nullptr);

    // Fetches `url` into `data`.
    Outcome fetch(const QUrl& url, const Limits& limits, QByteArray* data);
    // Fetches `url` into the file `target`, which is replaced only by a complete transfer.
    Outcome fetchToFile(const QUrl& url, const Limits& limits, const QString& target);

    // The HTTP status of the last answer (0 when there was none).
    int httpStatus() const { return m_status; }
    // Why the last transfer failed.
    QString errorText() const { return m_error; }

signals:
    // Bytes received so far and bytes expected (0 when the server did not say).
    void progress(qint64 received, qint64 expected);

private:
    class Sink;
    Outcome run(const QUrl& url, const Limits& limits, Sink& sink);

    int m_status = 0;
    QString m_error;
};
