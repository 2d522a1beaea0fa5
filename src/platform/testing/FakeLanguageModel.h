#pragma once

#include "platform/core/LanguageModel.h"

#include <QList>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// A language model whose availability and answers the test sets. Answers are scripted per
// request (any JSON, also forms the schema forbids, or any error); an answer may wait on a gate the
// test opens, to fix the order in which answers arrive. Every request is recorded, and the
// requests in flight and in total are counted.
class FakeLanguageModel final : public LanguageModel {
public:
    // A latch: `respond` waits on it until the test opens it.
    class Gate {
    public:
        void open();
        void wait();

    private:
        std::mutex m_mutex;
        std::condition_variable m_opened;
        bool m_open = false;
    };

    struct Answer {
        std::variant<QString, std::exception_ptr> outcome; // JSON text, or the error to throw
        std::shared_ptr<Gate> gate;                        // none: answer at once

        static Answer json(QString text, std::shared_ptr<Gate> gate = {});
        template <typename E> static Answer failure(E error, std::shared_ptr<Gate> gate = {})
        {
            return {std::make_exception_ptr(std::move(error)), std::move(gate)};
        }
    };

    // Gives an answer for a request, or none to let the next script try.
    using Script = std::function<std::optional<Answer>(const Request&)>;

    Availability current{UnavailableReason::other};
    mutable int reads = 0;

    Availability availability() const override;
    GeneratedContent respond(const Request& request, const Cancellation& cancelled) override;

    // Scripts are tried in the order added; a request no script answers fails with Error::Kind::other.
    void script(Script script);
    // Answers every request whose prompt contains `part` (all requests when it is empty).
    void answerPromptContaining(const QString& part, Answer answer);

    int inFlight() const;
    int maxInFlight() const;
    int total() const;
    QList<Request> requests() const;
    // Waits, bounded, until at least `count` requests are in flight / have been made.
    bool waitForInFlight(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForTotal(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<Script> m_scripts;
    QList<Request> m_requests;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};
