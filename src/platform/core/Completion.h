#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A value that arrives once, for coroutines on the main thread to wait for. Completing it resumes
// every waiting coroutine at once, in the order they began to wait; waiting for a value that has
// arrived already does not suspend. Copies share one value. Main thread only.
template <typename T> class Completion {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isComplete() const { return m_state->value.has_value(); }
    const std::optional<T>& value() const { return m_state->value; }

    // The first call wins; later calls do nothing.
    void complete(T value) const
    {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        std::vector<std::coroutine_handle<>> waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const { return *state->value; }
    };
    // co_await completion.wait()
    Awaiter wait() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};
