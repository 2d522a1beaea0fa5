#pragma once

#include <memory>
#include <optional>

// The on-device language model of the platform. Only its availability is read so far; Linux has
// no such model, so its implementation reports it unavailable for another reason and organizing
// uses the built-in rule sorter. Availability is read afresh every time; nothing caches it.
class LanguageModel {
public:
    enum class UnavailableReason { deviceNotEligible, appleIntelligenceNotEnabled, modelNotReady, other };

    struct Availability {
        std::optional<UnavailableReason> unavailableReason; // none: available
        bool isAvailable() const { return !unavailableReason; }
        friend bool operator==(const Availability&, const Availability&) = default;
    };

    virtual ~LanguageModel() = default;
    virtual Availability availability() const = 0;

    // The platform's model: on Linux always unavailable with the reason `other`.
    static std::shared_ptr<LanguageModel> platform();
};
