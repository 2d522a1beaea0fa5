/*
 * Keeps deletions and indexings in one list, where an entry's position is the index that
 * complete() takes. record() appends before it completes, so a callback already finds its own
 * request listed. Both counts include held operations.
 */
#include "platform/testing/FakeSearchIndex.h"

#include <algorithm>

void FakeSearchIndex::deleteAllItems(const QStringList& domains, Done done)
{
    record(Operation{true, domains, {}, std::move(done)});
}

void FakeSearchIndex::indexItems(const QList<SearchableItem>& items, Done done)
{
    record(Operation{false, {}, items, std::move(done)});
}

void FakeSearchIndex::record(Operation operation)
{
    m_operations.append(std::move(operation));
    if (!holdCompletions)
        complete(m_operations.size() - 1);
}

void FakeSearchIndex::complete(qsizetype index, std::optional<QString> error)
{
    Operation& operation = m_operations[index];
    if (operation.completed)
        return;
    // Set before the callback runs, so a nested complete() for this index returns early and the
    // callback runs once.
    operation.completed = true;
    const Done done = operation.done; // the completion may record further operations
    done(std::move(error));
}

qsizetype FakeSearchIndex::indexings() const
{
    return std::count_if(m_operations.cbegin(), m_operations.cend(),
                         [](const Operation& o) { return !o.isDeletion; });
}

qsizetype FakeSearchIndex::deletions() const
{
    return std::count_if(m_operations.cbegin(), m_operations.cend(),
                         [](const Operation& o) { return o.isDeletion; });
}
