#pragma once

#include <memory>

// The handle of a piece of delayed or background work on the main thread. It can be cancelled,
// and two handles are equal when they refer to the same work.
class TaskHandle {
public:
    static TaskHandle create() { return TaskHandle(std::make_shared<State>()); }

    void cancel() const { m_state->cancelled = true; }
    bool isCancelled() const { return m_state->cancelled; }
    void markFinished() const { m_state->finished = true; }
    bool isFinished() const { return m_state->finished; }

    friend bool operator==(const TaskHandle& a, const TaskHandle& b) { return a.m_state == b.m_state; }

private:
    struct State {
        bool cancelled = false;
        bool finished = false;
    };
    explicit TaskHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};
