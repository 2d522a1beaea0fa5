#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int connectTimeoutMs = 2000;
const QByteArray activateMessage = QByteArrayLiteral("activate\n");

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_path(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("tidewell.socket"));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (listen())
        return Claim::first;
    if (askRunningInstance())
        return Claim::another;
    // Nobody answers: the socket was left behind by a process that ended without removing it.
    QLocalServer::removeServer(m_path);
    if (listen())
        return Claim::first;
    // Two starts at the same moment: the other one may have just claimed it.
    return askRunningInstance() ? Claim::another : Claim::failed;
}

bool SingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    // No access options: with them Qt binds elsewhere and renames the socket into place, which
    // replaces a running instance's socket instead of failing. The runtime folder is the user's own.
    if (!server->listen(m_path)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // The request may arrive in pieces, and the caller may hang up as soon as it is sent.
            auto received = std::make_shared<QByteArray>();
            const auto read = [this, socket, received] {
                received->append(socket->readAll());
                if (received->startsWith(activateMessage)) {
                    received->clear();
                    emit activationRequested();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
                read();
                socket->deleteLater();
            });
            read();
        }
    });
    return true;
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateMessage);
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}
