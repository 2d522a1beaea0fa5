#pragma once

#include <functional>

class QObject;

// Work that should not take the thread from anything already waiting there: it runs on `context`'s
// thread once every event posted there before it has been handled, the drawing of the windows
// included (Qt posts that at low priority; this comes lower still). Nothing runs when `context` is
// gone first.
namespace AfterPendingEvents {

void run(QObject* context, std::function<void()> work);

} // namespace AfterPendingEvents
