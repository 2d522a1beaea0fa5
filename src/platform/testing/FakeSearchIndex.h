#pragma once

#include "platform/core/SearchIndex.h"

#include <QList>

// A search index that records what it is asked. It completes each request at once without an
// error, unless `holdCompletions` is set; then the test completes them, in any order.
class FakeSearchIndex final : public SearchIndex {
public:
    struct Operation {
        bool isDeletion = false;
        QStringList domains;
        QList<SearchableItem> items;
        Done done;
        bool completed = false;
    };

    bool available = true;
    bool holdCompletions = false;

    bool isIndexingAvailable() const override { return available; }
    void deleteAllItems(const QStringList& domains, Done done) override;
    void indexItems(const QList<SearchableItem>& items, Done done) override;

    const QList<Operation>& operations() const { return m_operations; }
    qsizetype indexings() const;
    qsizetype deletions() const;
    // Completes a held operation.
    void complete(qsizetype index, std::optional<QString> error = std::nullopt);

private:
    void record(Operation operation);
    QList<Operation> m_operations;
};
