#pragma once

#include "platform/core/LibraryLock.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;

// One running Tidewell per library: two library stores writing one library file would lose edits.
// The first process takes the library's lock (LibraryLock: flock on library.lock beside library.json,
// and on the library folder itself) and keeps it until it ends; the kernel lets it go when the
// process dies, however it dies. Being in the library's own folder, the lock holds whatever runtime
// folder a start sees (a desktop session, a shell without one, su, ssh). The holder listens on a
// socket in its runtime folder named after the library folder (tidewell-<key>.socket, the key made
// from the folder's device and inode, so every path to it names one socket), and writes its process
// and that socket into the lock file. A later start of the same library that finds either lock
// taken asks the holder through the socket (or through the socket the lock file records, when that
// is in its own runtime folder) to come forward, and ends; one whose runtime folder differs cannot
// reach it and says so. Starts with other library folders never meet: other locks, other sockets.
//
// A start in a library folder it cannot write in holds the folder's lock only (where the system
// allows one; on NFS nothing): it runs, and takes the lock file before it writes anything there
// (the store's Persistence asks lock()), writing nothing while another process holds it. Where the
// folder cannot be locked, a start that took the lock file asks the socket before it runs, so a copy
// that runs without either lock is brought forward instead of joined by a second one.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString lockName = LibraryLock::fileName;
    // How long a start waits for a holder of the lock that does not answer (it is starting or ending).
    static constexpr std::chrono::milliseconds defaultPatience{10'000};

    // `folder`: where the socket lives (defaultFolder() for the application); `libraryFolder`: the
    // folder of the library this process would run (made, as the first save would make it, when
    // missing), where the lock lives.
    SingleInstance(QString folder, QString libraryFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is private to this user, else
    // "tidewell-<uid>" in the temporary folder, made private. None when that one is not private
    // (another user made it, or it was opened up): a folder another user can write to lets them
    // answer in our place. `problem` then says why.
    static std::optional<QString> defaultFolder(QString* problem = nullptr);

    // The name of the socket of a library folder: one per library, whatever way its path is written
    // (links, bind mounts).
    static QString socketName(const QString& libraryFolder);

    enum class Claim { first, another, busy, elsewhere, failed };
    // `first`: this process holds the lock (what of it can be had here), runs the library and hears
    //   later starts (activationRequested); without a socket (it could not listen) later starts only
    //   wait.
    // `another`: a running process of the same library was asked to come forward; this one should end.
    // `busy`: another process holds the lock and did not answer within `patience`.
    // `elsewhere`: another process holds the lock and listens in another runtime folder, where this
    //   one cannot reach it.
    // `failed`: no lock could be taken.
    // problem() says why for every claim but `another`.
    Claim claim(std::chrono::milliseconds patience = defaultPatience);
    // Why the last claim failed or the library is held by a process that could not be reached, or
    // why a first claim could not listen; a sentence.
    const QString& problem() const { return m_problem; }

    // Keeps the lock when this object (and its socket) goes, until the process ends: what the
    // process still does then (Qt's own clean-up) is still this instance, and a start meanwhile
    // waits for it instead of running beside it.
    void holdLockUntilExit();

    // After a first claim: the library's lock, for the store to take the lock file before it writes
    // (a start in a folder it could not write in runs without it). None otherwise.
    const std::shared_ptr<LibraryLock>& lock() const { return m_lock; }

signals:
    // A later start asked this process to bring its window forward.
    void activationRequested();

private:
    bool askRunningInstance(const QString& socketPath);
    bool listen();
    // Whether the socket is in this start's own runtime folder.
    bool inOwnFolder(const QString& socketPath) const;

    QString m_folder;
    QString m_libraryFolder;
    QString m_socketPath;
    QString m_problem;
    std::shared_ptr<LibraryLock> m_lock;
    QLocalServer* m_server = nullptr;
};
