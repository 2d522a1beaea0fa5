/*
 * Builds a menu action that starts an update check and follows canCheck(), read at creation and
 * again at each canCheckChanged.
 */
#include "ui/UpdateCommands.h"

#include "services/Updates.h"

#include <QAction>

namespace UpdateCommands {

QAction* makeCheckAction(Updates& updates, QObject* parent)
{
    auto* action = new QAction(QObject::tr("Check for Updates\u2026"), parent);
    action->setMenuRole(QAction::ApplicationSpecificRole);
    action->setEnabled(updates.canCheck());
    // With the action as context object, the connection ends with it and the captured pointer
    // never dangles.
    QObject::connect(&updates, &Updates::canCheckChanged, action,
                     [action, &updates] { action->setEnabled(updates.canCheck()); });
    QObject::connect(action, &QAction::triggered, &updates, [&updates] { updates.checkNow(); });
    return action;
}

} // namespace UpdateCommands
