/*
 * Supplies a search index that reports itself unavailable; both operations call `done` with an
 * error before they return, on the caller's own thread.
 */
#include "platform/core/SearchIndex.h"

namespace {

class UnavailableSearchIndex final : public SearchIndex {
public:
    bool isIndexingAvailable() const override { return false; }
    void deleteAllItems(const QStringList&, Done done) override
    {
        done(QStringLiteral("indexing unavailable"));
    }
    void indexItems(const QList<SearchableItem>&, Done done) override
    {
        done(QStringLiteral("indexing unavailable"));
    }
};

} // namespace

std::shared_ptr<SearchIndex> SearchIndex::platform()
{
    return std::make_shared<UnavailableSearchIndex>();
}
