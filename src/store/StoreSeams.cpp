#include "store/BrowserSources.h"
#include "store/OrganizeRuns.h"

namespace {

class NoOrganizeRuns final : public OrganizeRuns {
public:
    void organize(LibraryStore&) override {}
    void sortUnsorted(LibraryStore&) override {}
};

class NoBrowserSources final : public BrowserSources {
public:
    QCoro::Task<> discover(LibraryStore&) override { co_return; }
    void startAutoSync(LibraryStore&) override {}
};

} // namespace

std::shared_ptr<OrganizeRuns> OrganizeRuns::unavailable()
{
    return std::make_shared<NoOrganizeRuns>();
}

std::shared_ptr<BrowserSources> BrowserSources::unavailable()
{
    return std::make_shared<NoBrowserSources>();
}
