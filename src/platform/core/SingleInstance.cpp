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

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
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

SingleInstance::SingleInstance(QString folder, QString libraryFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_libraryFolder(std::move(libraryFolder))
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

QString SingleInstance::socketName(const QString& libraryFolder)
{
    const QFileInfo info(libraryFolder);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(key), QCryptographicHash::Sha256);
    return QStringLiteral("tidewell-%1.socket").arg(QString::fromLatin1(digest.toHex().left(16)));
}

int SingleInstance::openLock(const QString& lockPath)
{
    const int lock =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 || (errno != EACCES && errno != EROFS))
        return lock;
    // A library folder nobody may write in (read-only media): no library can be saved in it either,
    // and the folder itself is the lock; no holder is recorded.
    const int error = errno;
    const int folder =
        ::open(QFile::encodeName(m_libraryFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    errno = error;
    return folder;
}

void SingleInstance::recordHolder(int lock) const
{
    const QByteArray holder =
        QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(m_socketPath) + '\n';
    // Written or not (a start that cannot read it waits as for a holder still starting), it is only
    // a help to a later start.
    if (::ftruncate(lock, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(lock, holder.constData(), size_t(holder.size()), 0);
    }
}

std::optional<std::pair<qint64, QString>> SingleInstance::recordedHolder(int lock) const
{
    char buffer[4096];
    const ssize_t read = ::pread(lock, buffer, sizeof buffer, 0);
    if (read <= 0)
        return std::nullopt;
    const QList<QByteArray> lines = QByteArray(buffer, read).split('\n');
    if (lines.size() < 3 || lines[1].isEmpty())
        return std::nullopt; // none yet, or a holder still writing it
    bool isNumber = false;
    const qint64 pid = lines[0].toLongLong(&isNumber);
    // Left by a process that has ended; the holder that took the lock since has not written yet.
    if (!isNumber || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return std::nullopt;
    return std::pair(pid, QFile::decodeName(lines[1]));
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
    const QString lockPath = m_libraryFolder + u'/' + lockName;
    const int lock = openLock(lockPath);
    if (lock < 0) {
        m_problem = QStringLiteral("The lock %1 cannot be opened: %2").arg(lockPath, systemError());
        return Claim::failed;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            m_lock = lock;
            recordHolder(lock);
            // Only the holder of the lock touches the socket: one found now was left by a process
            // that ended without removing it.
            QLocalServer::removeServer(m_socketPath);
            if (!listen())
                m_problem = QStringLiteral("Later starts cannot reach this one: %1 cannot be made.")
                                .arg(m_socketPath);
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
        if (const auto holder = recordedHolder(lock); holder && holder->second != m_socketPath) {
            m_problem = QStringLiteral("Tidewell is running on the library in %1 as process %2, started with "
                                       "another runtime folder (it listens on %3), where this start cannot "
                                       "reach it.")
                            .arg(m_libraryFolder, QString::number(holder->first), holder->second);
            ::close(lock);
            return Claim::elsewhere;
        }
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("Tidewell is running on the library in %1 but did not answer.")
                            .arg(m_libraryFolder);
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

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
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
