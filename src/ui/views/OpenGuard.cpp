/*
 * Holds back a bulk opening until the user agrees, once the count reaches the limit.
 */
#include "ui/views/OpenGuard.h"

#include "platform/core/Prompter.h"

#include <QString>

namespace OpenGuard {

bool mayOpen(Prompter& prompter, qsizetype count)
{
    // With the limit at 21, 20 bookmarks open at once and 21 ask.
    if (count < askFrom)
        return true;
    Prompter::Confirmation ask;
    ask.title = QStringLiteral("Open %1 bookmarks?").arg(count);
    ask.message = QStringLiteral("Each one opens in a new browser tab.");
    ask.action = QStringLiteral("Open %1 Tabs").arg(count);
    return prompter.confirm(ask);
}

} // namespace OpenGuard
