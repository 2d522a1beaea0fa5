/*
 * Supplies browser sources whose discovery finishes at once and whose automatic sync does nothing,
 * leaving the store untouched.
 */
#include "store/BrowserSources.h"

namespace {

class NoBrowserSources final : public BrowserSources {
public:
    QCoro::Task<> discover(LibraryStore&) override { co_return; }
    void startAutoSync(LibraryStore&) override {}
};

} // namespace

std::shared_ptr<BrowserSources> BrowserSources::unavailable()
{
    return std::make_shared<NoBrowserSources>();
}
