/*
 * Serves canned HTTP answers on loopback. Each accepted socket buffers bytes until the blank line
 * that ends the request head. The path from the request line is recorded, and answer() writes the
 * entry serve() stored for that path, or a 404. Bodies go out in timed parts, and the connection
 * closes after the last part unless the answer stalls or stays silent.
 */
#include "HttpStandIn.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

HttpStandIn::HttpStandIn()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() and url() then report.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            auto* request = new QByteArray;
            connect(socket, &QObject::destroyed, [request] { delete request; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                // This is checked before appending: once a head has been seen, later bytes are
                // ignored, so each connection is answered at most once.
                const bool complete = request->contains("\r\n\r\n");
                request->append(socket->readAll());
                if (complete || !request->contains("\r\n\r\n"))
                    return;
                // The path is the second word of the request line; "GET /a.dat HTTP/1.1" gives
                // "/a.dat". A line without a second word records an empty path.
                const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
                const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
                m_requests << path;
                answer(socket, path);
            });
        }
    });
}

HttpStandIn::~HttpStandIn() = default;

void HttpStandIn::serve(const QString& path, const Answer& answer)
{
    m_answers.insert(path, answer);
}

quint16 HttpStandIn::port() const
{
    return m_server->serverPort();
}

QString HttpStandIn::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QString HttpStandIn::deadUrl(const QString& path)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

void HttpStandIn::answer(QTcpSocket* socket, const QString& path)
{
    Answer a;
    if (m_answers.contains(path)) {
        a = m_answers.value(path);
    } else {
        a.status = 404;
        a.body = "<html>Not Found</html>";
    }
    if (a.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") + "\r\n";
    if (a.sendLength)
        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray body = a.stallAfter >= 0 ? a.body.left(a.stallAfter) : a.body;
    const int chunks = qMax(1, a.chunks);
    // Ceiling division makes the parts cover the whole body: 10 bytes in 3 chunks give parts of 4,
    // 4 and 2.
    const qsizetype size = (body.size() + chunks - 1) / chunks;
    for (int i = 0; i < chunks; ++i) {
        const QByteArray part = body.mid(i * size, size);
        const bool last = i == chunks - 1;
        // A stalled answer never closes, so the client is left waiting for the rest of the body.
        const bool close = last && a.stallAfter < 0;
        QTimer::singleShot(i * a.chunkDelayMsecs, socket, [socket, part, close] {
            socket->write(part);
            socket->flush();
            if (close)
                socket->disconnectFromHost();
        });
    }
}
