#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests, answering each path with canned bytes. It runs
// on the test's own event loop. Header-only.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <stdexcept>

class LocalHttpServer {
public:
    struct Reply {
        QByteArray status = "200 OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool silent = false;  // accept the connection and never answer
        bool endless = false; // after the body, keep sending filler for ever
        bool stalls = false;  // announce a longer body, send this one and go quiet, connection open

        static Reply silence()
        {
            Reply reply;
            reply.silent = true;
            return reply;
        }
        static Reply stalling(QByteArray status, QByteArray body)
        {
            Reply reply{std::move(status), {}, std::move(body)};
            reply.stalls = true;
            return reply;
        }
        static Reply endlessAfter(QByteArray body)
        {
            Reply reply{"200 OK", {}, std::move(body)};
            reply.endless = true;
            return reply;
        }
    };

    LocalHttpServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("cannot listen on 127.0.0.1");
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QHash<QString, Reply> routes;
    QByteArray version = "HTTP/1.1"; // of every reply; the connection is closed after each reply either way
    bool headWithoutBody = false;    // answer HEAD with the head alone, as HTTP says (else with the body too)
    bool closesFirstAsks = false;    // close the connection of the first request for each path unanswered
    int requests = 0;
    int closedUnanswered = 0;
    QSet<QString> askedPaths; // of every request read
    QByteArray lastRequest;
    qint64 endlessBytesSent = 0;

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            ++requests;
            lastRequest = buffer->left(end);
            const QList<QByteArray> firstLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString path = firstLine.size() > 1 ? QString::fromLatin1(firstLine[1]) : QString();
            const bool first = !askedPaths.contains(path);
            askedPaths.insert(path);
            if (closesFirstAsks && first) {
                ++closedUnanswered;
                socket->disconnectFromHost();
                return;
            }
            const Reply reply = routes.value(path, Reply{"404 Not Found", {}, "no route"});
            if (reply.silent)
                return;
            QByteArray head = version + ' ' + reply.status + "\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            if (!reply.endless)
                head +=
                    "Content-Length: " + QByteArray::number(reply.body.size() + (reply.stalls ? 1000 : 0)) +
                    "\r\n";
            head += "Content-Type: text/html\r\nConnection: close\r\n\r\n";
            socket->write(headWithoutBody && firstLine[0] == "HEAD" ? head : head + reply.body);
            if (reply.endless) {
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                    if (socket->bytesToWrite() < 65536 &&
                        socket->state() == QAbstractSocket::ConnectedState) {
                        socket->write(QByteArray(16384, 'x'));
                        endlessBytesSent += 16384;
                    }
                });
            } else if (!reply.stalls) {
                socket->disconnectFromHost();
            }
        });
    }

    QTcpServer m_server;
};
