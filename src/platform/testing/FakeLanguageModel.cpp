/*
 * Answers requests from scripts and lets a test watch and steer how they overlap. Each request is
 * recorded and counted under the mutex, matched to a script, held at its gate if it has one, and
 * then counted out before its result is returned or thrown. Both count changes wake the threads in
 * the waitFor methods.
 */
#include "platform/testing/FakeLanguageModel.h"

void FakeLanguageModel::Gate::open()
{
    {
        // The flag changes under the mutex, so a waiter cannot miss it between its check and its
        // sleep. The gate never closes again, so later waits return at once.
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}

void FakeLanguageModel::Gate::wait()
{
    std::unique_lock lock(m_mutex);
    // Bounded, so a test that forgets a gate fails instead of hanging.
    m_opened.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
}

FakeLanguageModel::Answer FakeLanguageModel::Answer::json(QString text, std::shared_ptr<Gate> gate)
{
    return {std::move(text), std::move(gate)};
}

LanguageModel::Availability FakeLanguageModel::availability() const
{
    std::lock_guard lock(m_mutex);
    ++reads;
    return current;
}

GeneratedContent FakeLanguageModel::respond(const Request& request, const Cancellation&)
{
    std::optional<Answer> answer;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        // The peak stays: two overlapping requests leave 2 here after both have ended.
        m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);
        // Scripts run with the mutex held, so a script must not call this model's counters or
        // script(), which lock it again.
        for (const Script& script : m_scripts)
            if ((answer = script(request)))
                break;
    }
    m_changed.notify_all();
    // The wait is outside the lock, so other requests can enter and be counted meanwhile.
    if (answer && answer->gate)
        answer->gate->wait();
    {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
    }
    m_changed.notify_all();
    if (!answer)
        throw Error(Error::Kind::other, "no scripted answer");
    if (const auto* error = std::get_if<std::exception_ptr>(&answer->outcome))
        std::rethrow_exception(*error);
    return GeneratedContent::fromJson(std::get<QString>(answer->outcome));
}

void FakeLanguageModel::script(Script script)
{
    std::lock_guard lock(m_mutex);
    m_scripts.append(std::move(script));
}

void FakeLanguageModel::answerPromptContaining(const QString& part, Answer answer)
{
    script([part, answer](const Request& request) -> std::optional<Answer> {
        if (request.prompt.contains(part))
            return answer;
        return std::nullopt;
    });
}

int FakeLanguageModel::inFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int FakeLanguageModel::maxInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_maxInFlight;
}

int FakeLanguageModel::total() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

QList<LanguageModel::Request> FakeLanguageModel::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool FakeLanguageModel::waitForInFlight(int count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // False when the limit passes first. This count can fall again, so requests need a gate to be
    // seen reliably; the total only grows.
    return m_changed.wait_for(lock, limit, [&] { return m_inFlight >= count; });
}

bool FakeLanguageModel::waitForTotal(int count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
}
