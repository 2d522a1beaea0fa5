#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running Tidewell per user: two library stores writing one library file would lose edits. The
// first process listens on a local socket in the user's runtime folder; a later one connects,
// asks the first to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath`: where the socket lives (defaultSocketPath() for the application).
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // <runtime folder>/tidewell.socket; the runtime folder is the user's own ($XDG_RUNTIME_DIR).
    static QString defaultSocketPath();

    enum class Claim { first, another, failed };
    // `first`: this process runs the library and hears later starts (activationRequested).
    // `another`: a running process was asked to come forward; this one should end.
    // `failed`: neither listening nor reaching a running process worked; the caller runs anyway.
    Claim claim();

signals:
    // A later start asked this process to bring its window forward.
    void activationRequested();

private:
    bool askRunningInstance();
    bool listen();

    QString m_path;
    QLocalServer* m_server = nullptr;
};
