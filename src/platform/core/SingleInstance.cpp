#include "platform/core/SingleInstance.h"

#include "platform/core/PrivateFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr unsigned long retryMs = 20;
const QByteArray activateMessage = QByteArrayLiteral("activate\n");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    delete m_server; // removes the socket
    if (m_lock >= 0 && !m_holdLockUntilExit)
        ::close(m_lock);
}

std::optional<QString> SingleInstance::defaultFolder(QString* problem)
{
    if (std::optional<QString> runtime = PrivateFolder::runtimeFolder())
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tidewell-") + QString::number(::geteuid());
    if (!PrivateFolder::makePrivate(own, problem))
        return std::nullopt;
    return own;
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    m_problem.clear();
    if (!PrivateFolder::isPrivate(m_folder, &m_problem))
        return Claim::failed;
    const QString lockPath = path(lockName);
    const int lock =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) {
        m_problem = QStringLiteral("The lock %1 cannot be opened: %2").arg(lockPath, systemError());
        return Claim::failed;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            m_lock = lock;
            // Only the holder of the lock touches the socket: one found now was left by a process
            // that ended without removing it.
            QLocalServer::removeServer(path(socketName));
            if (!listen())
                m_problem = QStringLiteral("Later starts cannot reach this one: %1 cannot be made.")
                                .arg(path(socketName));
            return Claim::first;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_problem = QStringLiteral("The lock %1 cannot be taken: %2").arg(lockPath, systemError());
            ::close(lock);
            return Claim::failed;
        }
        // The holder is starting (not listening yet), running, or ending (no longer listening).
        if (askRunningInstance()) {
            ::close(lock);
            return Claim::another;
        }
        if (deadline.hasExpired()) {
            ::close(lock);
            return Claim::busy;
        }
        QThread::msleep(retryMs);
    }
}

bool SingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    // No access options: with them Qt binds elsewhere and renames the socket into place. The folder
    // is private, so the socket is too.
    if (!server->listen(path(socketName))) {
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
    // Once the application is ending nobody may ask it to come forward: a start meanwhile waits
    // for the lock and runs the library itself.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            delete m_server;
            m_server = nullptr;
        });
    return true;
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(path(socketName));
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
