#pragma once

#include "services/Feedback.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

class Workspace;

// What the feedback window shows and does: the report being written, the send and its phase, the
// e-mail fallback and the thank-you text. One report is in flight at a time.
class FeedbackPresenter : public QObject {
    Q_OBJECT
public:
    enum class Phase { editing, sending, sent, failed };
    // Sends a report; the application's sends through Feedback::send.
    using Sender = std::function<QCoro::Task<Feedback::Outcome>(Feedback::Report)>;

    struct Dependencies {
        Sender send;
        Workspace* workspace = nullptr; // the mail program, for "Email Instead"
        QString meta;                   // the line about the program and the system
        QString supportAddress;
    };

    explicit FeedbackPresenter(Dependencies dependencies, QObject* parent = nullptr);

    const Feedback::Report& report() const { return m_report; }
    Phase phase() const { return m_phase; }
    // Set in the failed phase.
    const std::optional<Feedback::SendError>& error() const { return m_error; }

    void setKind(Feedback::Kind kind);
    // Keeps at most the first Feedback::messageLimit characters (user-perceived). Whether it cut.
    bool setMessage(const QString& message);
    void setEmail(const QString& email);

    static QString placeholder(Feedback::Kind kind);
    QString placeholder() const { return placeholder(m_report.kind); }
    // "That doesn't look like an email address." shows.
    bool showsAddressWarning() const;
    // The send button is enabled.
    bool canSendNow() const;
    // The text of the failure label; empty unless failed.
    QString failureText() const;
    QString thanksText() const;

    // Sends the report unless it cannot be sent now; the phase follows the send.
    QCoro::Task<> send();
    // Opens a new mail with the report; nothing changes here.
    void emailInstead();
    // "Done" after a send: a fresh report of kind Other that keeps the address, then the window closes.
    void done();
    // "Cancel": the window closes, nothing else changes.
    void cancel();

    static inline const QString privacyNote =
        QStringLiteral("Sends only what you write here, plus the app and macOS versions.");
    static inline const QString addressWarning = QStringLiteral("That doesn't look like an email address.");

signals:
    void changed();
    void closeRequested();

private:
    void setPhase(Phase phase, std::optional<Feedback::SendError> error = std::nullopt);

    Dependencies m_dependencies;
    Feedback::Report m_report;
    Phase m_phase = Phase::editing;
    std::optional<Feedback::SendError> m_error;
};
