/*
 * Keeps one feedback report and moves it through editing, sending, and sent or failed. The setters
 * and setPhase() emit changed() only on a real change, so a view can write back what it has just
 * read without starting a loop. send() suspends until the sender answers and then sets the phase
 * for the outcome. The window is never closed from here, only asked to close through
 * closeRequested().
 */
#include "ui/windows/FeedbackPresenter.h"

#include "models/Text.h"
#include "platform/core/Workspace.h"

#include <QPointer>

FeedbackPresenter::FeedbackPresenter(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

void FeedbackPresenter::setKind(Feedback::Kind kind)
{
    if (m_report.kind == kind)
        return;
    m_report.kind = kind;
    emit changed();
}

bool FeedbackPresenter::setMessage(const QString& message)
{
    // No more characters than UTF-16 units: a short text is never counted.
    const QString kept = Text::leftCharacters(message, Feedback::messageLimit);
    // The result matters even when nothing is emitted: with the stored message already at the
    // limit, one more typed character leaves it as it was, and only this tells the view that its
    // field holds too much.
    const bool cut = kept.size() != message.size();
    if (m_report.message != kept) {
        m_report.message = kept;
        emit changed();
    }
    return cut;
}

void FeedbackPresenter::setEmail(const QString& email)
{
    if (m_report.email == email)
        return;
    m_report.email = email;
    emit changed();
}

QString FeedbackPresenter::placeholder(Feedback::Kind kind)
{
    switch (kind) {
    case Feedback::Kind::bug:
        return QStringLiteral("What happened, and what did you expect?");
    case Feedback::Kind::feature:
        return QStringLiteral("What would make Tidewell better for you?");
    case Feedback::Kind::praise:
        return QStringLiteral("What do you like about it?");
    case Feedback::Kind::general:
        break;
    }
    return QStringLiteral("What's on your mind?");
}

bool FeedbackPresenter::showsAddressWarning() const
{
    const QString address = Text::trimmed(m_report.email);
    return !address.isEmpty() && !Feedback::looksLikeAddress(address);
}

bool FeedbackPresenter::canSendNow() const
{
    // Only a send under way blocks another; after a failure the same report can go again.
    return m_phase != Phase::sending && m_report.canSend();
}

QString FeedbackPresenter::failureText() const
{
    return m_phase == Phase::failed && m_error ? m_error->description() : QString();
}

QString FeedbackPresenter::thanksText() const
{
    const QString address = Text::trimmed(m_report.email);
    if (address.isEmpty())
        return QStringLiteral("We read every message, and this one helps decide what we work on next.");
    return QStringLiteral("We read every message, and we'll reply to ") + address +
           QStringLiteral(" if there's anything to follow up.");
}

QCoro::Task<> FeedbackPresenter::send()
{
    if (!canSendNow() || !m_dependencies.send)
        co_return;
    // Set before the wait, so that a second call meanwhile stops at canSendNow().
    setPhase(Phase::sending);
    QPointer<FeedbackPresenter> self(this);
    // The sender takes the report by value, so edits made during the wait do not reach it.
    QCoro::Task<Feedback::Outcome> sending = m_dependencies.send(m_report);
    const Feedback::Outcome outcome = co_await sending;
    if (!self) // the window went away while the report travelled
        co_return;
    if (const auto* error = std::get_if<Feedback::SendError>(&outcome))
        setPhase(Phase::failed, *error);
    else
        setPhase(Phase::sent);
}

void FeedbackPresenter::emailInstead()
{
    const std::optional<QUrl> mail =
        Feedback::mailURL(m_report, m_dependencies.meta, m_dependencies.supportAddress);
    if (mail && m_dependencies.workspace)
        m_dependencies.workspace->openMail(*mail);
}

void FeedbackPresenter::done()
{
    m_report.kind = Feedback::Kind::general;
    m_report.message.clear();
    setPhase(Phase::editing);
    // setPhase() stays silent if the phase was editing already, so the emptied report is announced
    // here.
    emit changed();
    emit closeRequested();
}

void FeedbackPresenter::cancel()
{
    emit closeRequested();
}

void FeedbackPresenter::setPhase(Phase phase, std::optional<Feedback::SendError> error)
{
    if (m_phase == phase && m_error == error)
        return;
    m_phase = phase;
    // Without a new error the old one is dropped, so sending again also clears the failure text.
    m_error = std::move(error);
    emit changed();
}
