#include "platform/core/LanguageModel.h"

namespace {

// Organizing stays on the computer: with no on-device model there is no request to make, and no
// remote service stands in for one.
class NoLanguageModel final : public LanguageModel {
public:
    Availability availability() const override { return {UnavailableReason::other}; }
    GeneratedContent respond(const Request&, const Cancellation&) override
    {
        throw Error(Error::Kind::unavailable, "no on-device language model on this platform");
    }
};

} // namespace

std::shared_ptr<LanguageModel> LanguageModel::platform()
{
    return std::make_shared<NoLanguageModel>();
}
