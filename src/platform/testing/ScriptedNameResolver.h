#pragma once

#include "platform/core/Completion.h"
#include "platform/core/NameResolver.h"

#include <QList>

#include <functional>
#include <optional>

// A name resolver that answers from a script and never asks the system. Every lookup is recorded.
// The script answers a lookup on the next turn of the event loop when it gives an answer; otherwise
// the lookup stays open until the test answers it. A cancelled lookup answers false.
class ScriptedNameResolver final : public NameResolver {
public:
    using Script = std::function<std::optional<bool>(const QString& name)>;

    struct Call {
        QString name;
        Completion<bool> result;
        bool isOpen() const { return !result.isComplete(); }
    };

    Script script;

    QCoro::Task<bool> resolves(QString name, TaskHandle cancel) override;

    const QList<Call>& calls() const { return m_calls; }
    qsizetype openCount() const;
    // Answers an open lookup; the caller resumes before this returns.
    void answer(qsizetype index, bool resolved);

    // A script that answers every lookup alike.
    static Script always(bool resolved);

private:
    QList<Call> m_calls;
};
