/*
 * Hands out an index whose updates do nothing, so callers need no separate case for this platform.
 */
#include "platform/core/SpotlightIndex.h"

namespace {

class NoSpotlightIndex final : public SpotlightIndex {
public:
    void update(const QList<Bookmark>&, const QList<BookmarkCategory>&) override {}
};

} // namespace

std::shared_ptr<SpotlightIndex> SpotlightIndex::platform()
{
    return std::make_shared<NoSpotlightIndex>();
}
