// Toasts: one at a time, each dismissed by itself after a few seconds; and the first-run tip.

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "store/LibraryStore.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto toastWithActionDuration = 6000ms;
constexpr auto toastDuration = 2600ms;
constexpr auto firstRunTipDelay = 3s;

} // namespace

void LibraryStore::showToast(const QString& symbol, const QString& message,
                             const std::optional<QString>& action, std::function<void()> perform)
{
    // The new toast replaces any toast on screen together with its action.
    setToastAction(std::move(perform));
    Toast toast;
    toast.symbol = symbol;
    toast.message = message;
    toast.actionTitle = action;
    if (m_pendingUndo)
        m_pendingUndo->toast = toast.id; // raised by the change of an undo step: undoing it dismisses it
    setToast(toast);
    m_toastTimerWaiting = isToastHeld();
    if (m_toastTimerWaiting)
        ++m_toastTimerStart; // an earlier toast's timer no longer counts
    else
        startToastTimer();
}

bool LibraryStore::showsSortingPill(bool isOrganizing, OrganizeProgress::Phase phase)
{
    return isOrganizing &&
           (phase == OrganizeProgress::Phase::sorting || phase == OrganizeProgress::Phase::finishing);
}

void LibraryStore::startToastTimer()
{
    if (!m_toast)
        return;
    // Each timer acts only for its own toast and its own start: a toast hidden by the pill meanwhile
    // gets a new timer when the pill goes. The wait depends on the title alone, not on whether an
    // action was given.
    const QUuid id = m_toast->id;
    const quint64 start = ++m_toastTimerStart;
    m_scheduler->after(
        m_toast->actionTitle ? toastWithActionDuration : toastDuration,
        [store = QPointer<LibraryStore>(this), id, start] {
            if (store && store->m_toast && store->m_toast->id == id && store->m_toastTimerStart == start)
                store->setToast(std::nullopt); // the action stays until the next toast replaces it
        });
}

void LibraryStore::updateToastHold()
{
    const bool held = isToastHeld();
    if (held && m_toast && !m_toastTimerWaiting) {
        // The pill came over a toast on screen: its time stops and starts again in full afterwards.
        m_toastTimerWaiting = true;
        ++m_toastTimerStart;
    } else if (!held && m_toastTimerWaiting) {
        m_toastTimerWaiting = false;
        startToastTimer();
    }
}

void LibraryStore::holdToast(const QUuid& id, bool held)
{
    if (held == (m_heldToast == id))
        return;
    if (held)
        m_heldToast = id;
    else
        m_heldToast = QUuid();
    updateToastHold();
}

void LibraryStore::dismissToast(const QUuid& id)
{
    if (!m_toast || m_toast->id != id)
        return; // a later toast stays
    setToastAction({});
    setToast(std::nullopt);
}

void LibraryStore::runToastAction()
{
    std::function<void()> action = std::move(m_toastAction);
    setToastAction({});
    setToast(std::nullopt);
    // After the toast is cleared, so a toast the action shows stays with its own timer.
    if (action)
        action();
}

void LibraryStore::showFirstRunTipLater()
{
    if (m_isPreview || m_settings->boolean(shownFirstRunTipKey).value_or(false))
        return;
    m_settings->setBoolean(shownFirstRunTipKey, true); // before waiting: one tip per user account
    m_scheduler->after(firstRunTipDelay, [store = QPointer<LibraryStore>(this)] {
        if (!store)
            return;
        if (store->m_toast && store->m_toast->actionTitle) {
            // Never hide a toast the user may still act on; offer the tip after the next run.
            store->m_settings->setBoolean(shownFirstRunTipKey, false);
            return;
        }
        store->showToast(QStringLiteral("lightbulb"), store->firstRunTipMessage(),
                         QStringLiteral("More Tips"), [weak = QPointer<LibraryStore>(store)] {
                             if (weak)
                                 weak->setTipsRequests(weak->m_tipsRequests + 1);
                         });
    });
}

QString LibraryStore::firstRunTipMessage() const
{
    return QStringLiteral("Tip: move a bookmark and Tidewell learns the site. ") + m_hotKeyText +
           QStringLiteral(" finds any bookmark from any app.");
}

void LibraryStore::setToast(const std::optional<Toast>& toast)
{
    assign(m_toast, toast, &LibraryStore::toastChanged);
}

void LibraryStore::setToastAction(std::function<void()> action)
{
    m_toastAction = std::move(action);
    emit toastActionChanged(); // actions have no equality
}
