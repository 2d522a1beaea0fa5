#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <utility>

// The handle of a piece of delayed or background work on the main thread. It can be cancelled,
// and two handles are equal when they refer to the same work.
class TaskHandle {
public:
    static TaskHandle create() { return TaskHandle(std::make_shared<State>()); }

    // Runs the cancellation callbacks once, in the order they were added.
    void cancel() const
    {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        std::map<quint64, std::function<void()>> callbacks = std::move(m_state->onCancel);
        m_state->onCancel.clear();
        for (auto& [key, callback] : callbacks)
            callback();
    }
    bool isCancelled() const { return m_state->cancelled; }
    void markFinished() const { m_state->finished = true; }
    bool isFinished() const { return m_state->finished; }

    // Work that must stop at once when the handle is cancelled (an open network request) registers
    // here; the callback runs at once when the handle is cancelled already. The returned key removes it.
    quint64 onCancel(std::function<void()> callback) const
    {
        const quint64 key = ++m_state->nextKey;
        if (m_state->cancelled)
            callback();
        else
            m_state->onCancel.emplace(key, std::move(callback));
        return key;
    }
    void removeOnCancel(quint64 key) const { m_state->onCancel.erase(key); }

    friend bool operator==(const TaskHandle& a, const TaskHandle& b) { return a.m_state == b.m_state; }

private:
    struct State {
        bool cancelled = false;
        bool finished = false;
        quint64 nextKey = 0;
        std::map<quint64, std::function<void()>> onCancel;
    };
    explicit TaskHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};
