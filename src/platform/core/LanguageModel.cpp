#include "platform/core/LanguageModel.h"

namespace {

class NoLanguageModel final : public LanguageModel {
public:
    Availability availability() const override { return {UnavailableReason::other}; }
};

} // namespace

std::shared_ptr<LanguageModel> LanguageModel::platform()
{
    return std::make_shared<NoLanguageModel>();
}
