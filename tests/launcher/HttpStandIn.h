#pragma once
// A small HTTP server on the loopback interface that answers the launcher's requests from a table of hand-written
// answers: a status, a body sent in chunks (with or without its length), a stall after some bytes, or no answer at
// all. It runs on the test's own thread; the launcher's transfers keep its events going.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

class HttpStandIn : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool sendLength = true;  // false: the size is unknown, the end is the closed connection
        int chunks = 1;          // the body is sent in this many parts ...
        int chunkDelayMsecs = 0; // ... this far apart
        qint64 stallAfter = -1;  // send only this many bytes of the body, then nothing more
        bool silent = false;     // read the request and never answer
    };

    HttpStandIn();
    ~HttpStandIn() override;

    // The answer for `path` ("/upd/orv16.dat"); other paths get 404.
    void serve(const QString& path, const Answer& answer);
    // The address of `path` on this server.
    QString url(const QString& path) const;
    quint16 port() const;

    // Connections accepted and request paths seen, in order.
    int connections() const { return m_connections; }
    QStringList requests() const { return m_requests; }

    // An address where nothing listens (the port was just given up).
    static QString deadUrl(const QString& path);

private:
    void answer(QTcpSocket* socket, const QString& path);
    QTcpServer* m_server = nullptr;
    QHash<QString, Answer> m_answers;
    int m_connections = 0;
    QStringList m_requests;
};
