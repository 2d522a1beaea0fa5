#include "platform/core/SingleInstance.h"

#include "platform/core/FileSystem.h"
#include "platform/core/PrivateFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr unsigned long retryMs = 20;
const QByteArray activateMessage = QByteArrayLiteral("activate\n");

} // namespace

SingleInstance::SingleInstance(QString folder, QString libraryFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_libraryFolder(std::move(libraryFolder))
{
}

SingleInstance::~SingleInstance()
{
    delete m_server; // removes the socket
}

void SingleInstance::holdLockUntilExit()
{
    if (m_lock)
        m_lock->keepUntilExit();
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

QString SingleInstance::socketName(const QString& libraryFolder)
{
    // The folder's device and inode: every path to it (links, bind mounts) names the same one.
    QByteArray key;
    struct stat info {};
    if (::stat(QFile::encodeName(libraryFolder).constData(), &info) == 0) {
        key = "folder " + QByteArray::number(quint64(info.st_dev)) + ' ' +
              QByteArray::number(quint64(info.st_ino));
    } else {
        const QFileInfo path(libraryFolder);
        key = QFile::encodeName(path.canonicalFilePath().isEmpty() ? QDir::cleanPath(path.absoluteFilePath())
                                                                   : path.canonicalFilePath());
    }
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return QStringLiteral("tidewell-%1.socket").arg(QString::fromLatin1(digest.toHex().left(16)));
}

bool SingleInstance::inOwnFolder(const QString& socketPath) const
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    return folder == m_folder ||
           QFileInfo(folder).canonicalFilePath() == QFileInfo(m_folder).canonicalFilePath();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    m_problem.clear();
    if (!PrivateFolder::isPrivate(m_folder, &m_problem))
        return Claim::failed;
    QString reason;
    if (!FileSystem::createPrivateFolder(m_libraryFolder, &reason)) {
        m_problem = QStringLiteral("The library folder %1 cannot be made: %2").arg(m_libraryFolder, reason);
        return Claim::failed;
    }
    m_socketPath = m_folder + u'/' + socketName(m_libraryFolder);
    auto lock = std::make_shared<LibraryLock>(m_libraryFolder);
    lock->setRecord(QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(m_socketPath) + '\n');
    const QDeadlineTimer deadline(patience);
    for (;;) {
        switch (lock->tryClaim(&m_problem)) {
        case LibraryLock::Claim::failed:
            return Claim::failed;
        case LibraryLock::Claim::taken:
            // Where the system refuses a lock on the folder (NFS), a copy that started when the
            // lock file could not be made holds nothing a later start can see; it still answers.
            if (!lock->holdsFolder() && askRunningInstance(m_socketPath)) {
                lock->release();
                return Claim::another;
            }
            m_lock = std::move(lock);
            // Only the holder of the lock touches the socket: one found now was left by a process
            // that ended without removing it.
            QLocalServer::removeServer(m_socketPath);
            if (!listen())
                m_problem = QStringLiteral("Later starts cannot reach this one: %1 cannot be made.")
                                .arg(m_socketPath);
            return Claim::first;
        case LibraryLock::Claim::held:
            break;
        }
        // The holder is starting (not listening yet), running, or ending (no longer listening).
        if (askRunningInstance(m_socketPath))
            return Claim::another;
        if (const auto holder = lock->recordedHolder(); holder && holder->second != m_socketPath) {
            // Its socket is in this start's own folder under another name (a holder that reached the
            // library through another mount of it, or one of an earlier version, which named sockets
            // by path): a folder only this user may enter, so asking there is safe.
            if (inOwnFolder(holder->second)) {
                if (askRunningInstance(holder->second))
                    return Claim::another;
            } else {
                m_problem =
                    QStringLiteral("Tidewell is running on the library in %1 as process %2, started with "
                                   "another runtime folder (it listens on %3), where this start cannot "
                                   "reach it.")
                        .arg(m_libraryFolder, QString::number(holder->first), holder->second);
                return Claim::elsewhere;
            }
        }
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("Tidewell is running on the library in %1 but did not answer.")
                            .arg(m_libraryFolder);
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
    if (!server->listen(m_socketPath)) {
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

bool SingleInstance::askRunningInstance(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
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
