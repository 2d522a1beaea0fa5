#pragma once

#include <QtGlobal>

class Prompter;

// Every path that opens many bookmarks at once asks first from this many on, and opens nothing
// when the user cancels.
namespace OpenGuard {

inline constexpr qsizetype askFrom = 21;

// True when `count` bookmarks may open: at once below the limit, else after the user agreed.
bool mayOpen(Prompter& prompter, qsizetype count);

} // namespace OpenGuard
