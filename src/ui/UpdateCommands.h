#pragma once

class QAction;
class QObject;
class Updates;

// The application menu's "Check for Updates…": runs a user-initiated check, and is enabled only
// while one can start.
namespace UpdateCommands {

QAction* makeCheckAction(Updates& updates, QObject* parent);

} // namespace UpdateCommands
