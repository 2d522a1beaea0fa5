#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QLocalServer;

// One running Tidewell per user: two library stores writing one library file would lose edits. The
// first process takes a lock (flock on tidewell.lock) in a folder only this user may enter and
// keeps it until it ends; the kernel lets it go when the process dies, however it dies. It listens
// on a socket beside the lock (tidewell.socket); a later start that finds the lock taken asks the
// holder through it to come forward, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString lockName = QStringLiteral("tidewell.lock");
    static inline const QString socketName = QStringLiteral("tidewell.socket");
    // How long a start waits for a holder of the lock that does not answer (it is starting or ending).
    static constexpr std::chrono::milliseconds defaultPatience{10'000};

    // `folder`: where the lock and the socket live (defaultFolder() for the application).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is private to this user, else
    // "tidewell-<uid>" in the temporary folder, made private. None when that one is not private
    // (another user made it, or it was opened up): a folder another user can write to lets them
    // take the lock or answer in our place. `problem` then says why.
    static std::optional<QString> defaultFolder(QString* problem = nullptr);

    enum class Claim { first, another, busy, failed };
    // `first`: this process holds the lock, runs the library and hears later starts
    //   (activationRequested); without a socket (it could not listen) later starts only wait.
    // `another`: a running process was asked to come forward; this one should end.
    // `busy`: another process holds the lock and did not answer within `patience`.
    // `failed`: no lock could be taken (problem() says why).
    Claim claim(std::chrono::milliseconds patience = defaultPatience);
    // Why the last claim failed, or why a first claim could not listen; a sentence.
    const QString& problem() const { return m_problem; }

    // Keeps the lock when this object (and its socket) goes, until the process ends: what the
    // process still does then (Qt's own clean-up) is still this instance, and a start meanwhile
    // waits for it instead of running beside it.
    void holdLockUntilExit() { m_holdLockUntilExit = true; }

signals:
    // A later start asked this process to bring its window forward.
    void activationRequested();

private:
    QString path(const QString& name) const { return m_folder + u'/' + name; }
    bool askRunningInstance();
    bool listen();

    QString m_folder;
    QString m_problem;
    int m_lock = -1;
    bool m_holdLockUntilExit = false;
    QLocalServer* m_server = nullptr;
};
