/*
 * Each set() first appends the variable's present state to one list, which the destructor undoes
 * from the back.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// Sets or removes environment variables for one test and puts back what was there before.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        // Newest first matters when a name is set twice: for an unset variable set to 1 and then
        // 2, the list holds none, then 1, and only ending on none leaves it unset.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    // None: removed.
    void set(const char* name, const std::optional<QByteArray>& value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
