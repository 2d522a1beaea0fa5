#pragma once

#include "platform/core/LanguageModel.h"

#include <QSet>
#include <QString>

#include <optional>

// The organizing engine over the on-device language model. What exists so far is what a run
// needs to choose its engine: whether the model can be used, and the shared-platform hosts.
class FoundationModelOrganizer {
public:
    // The reason the model cannot be used now, read afresh; none when it is available.
    static std::optional<LanguageModel::UnavailableReason> unavailableReason(const LanguageModel& model);
    // Hosts of shared platforms, whose pages have no common subject (PlatformHosts::all()).
    static const QSet<QString>& platformHosts();
};
