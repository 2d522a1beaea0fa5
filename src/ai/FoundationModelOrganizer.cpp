#include "ai/FoundationModelOrganizer.h"

#include "ai/PlatformHosts.h"

std::optional<LanguageModel::UnavailableReason> FoundationModelOrganizer::unavailableReason(const LanguageModel& model)
{
    return model.availability().unavailableReason;
}

const QSet<QString>& FoundationModelOrganizer::platformHosts()
{
    return PlatformHosts::all();
}
