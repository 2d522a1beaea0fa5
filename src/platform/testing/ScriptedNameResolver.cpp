/*
 * Stands in for name lookups in tests. resolves() records the lookup, then waits on a completion
 * that cancellation, the script or answer() fulfils. A lookup cancelled beforehand is still
 * recorded, but the script is not asked about it.
 */
#include "platform/testing/ScriptedNameResolver.h"

#include <QTimer>

#include <algorithm>

QCoro::Task<bool> ScriptedNameResolver::resolves(QString name, TaskHandle cancel)
{
    Completion<bool> result;
    m_calls.append(Call{name, result});
    if (cancel.isCancelled())
        result.complete(false);
    std::optional<quint64> cancelKey;
    if (!result.isComplete())
        cancelKey =
            cancel.onCancel([result] { QTimer::singleShot(0, [result] { result.complete(false); }); });
    if (script && !result.isComplete())
        if (const std::optional<bool> scripted = script(name))
            QTimer::singleShot(0, [result, answer = *scripted] { result.complete(answer); });
    auto answered = result.wait();
    const bool resolved = co_await answered;
    // The lookup is over, so its handler must not stay behind on a handle that may outlive it.
    if (cancelKey)
        cancel.removeOnCancel(*cancelKey);
    co_return resolved;
}

qsizetype ScriptedNameResolver::openCount() const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(), [](const Call& call) { return call.isOpen(); });
}

void ScriptedNameResolver::answer(qsizetype index, bool resolved)
{
    // A copy, because the resumed caller may start another lookup and make m_calls reallocate.
    const Completion<bool> completion = m_calls.at(index).result;
    completion.complete(resolved);
}

ScriptedNameResolver::Script ScriptedNameResolver::always(bool resolved)
{
    return [resolved](const QString&) { return std::optional<bool>(resolved); };
}
