#pragma once

#include "platform/core/LoginItem.h"
#include "platform/testing/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "ui/windows/SecondaryWindows.h"

#include <memory>

// The secondary windows' dependencies as the tests give them: confirmations answered by a script,
// the login item in `folder`, no hot key or icon cache touched, and feedback sent at once.
inline SecondaryWindows::Dependencies windowDoubles(const TempFolder& folder)
{
    SecondaryWindows::Dependencies result;
    result.makePrompter = [](QWidget*) { return std::make_unique<ScriptedPrompter>(); };
    result.loginItem = std::make_shared<LoginItem>(folder.file("autostart"), "/usr/bin/tidewell");
    result.applyHotKey = [] {};
    result.clearIconCache = [] {};
    result.sendFeedback = [](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return qint64(1); };
    return result;
}
