#pragma once

#include <QIcon>

// The application's icon (a scalable drawing), as the window, the About box and the tray show it;
// the same drawing is installed for the desktop's launchers.
namespace AppIcon {
QIcon icon();
}
