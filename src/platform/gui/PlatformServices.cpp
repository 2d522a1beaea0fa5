/*
 * Chooses the concrete Qt and X11 classes behind the platform interfaces and wires them together,
 * so that start-up code needs only the interfaces.
 */
#include "platform/gui/PlatformServices.h"

#include "platform/gui/QtIconImages.h"
#include "platform/gui/QtWindowSystem.h"
#include "platform/gui/X11HotKeyBackend.h"

namespace PlatformServices {

void installIconImages()
{
    IconImages::setPlatform(std::make_shared<QtIconImages>());
}

std::unique_ptr<GlobalHotKey> makeGlobalHotKey(std::shared_ptr<Settings> settings,
                                               std::shared_ptr<Scheduler> scheduler,
                                               std::function<void()> reopenMainWindow)
{
    // An empty `reopenMainWindow` is accepted: the window system then reports that it has no such
    // menu item.
    return std::make_unique<GlobalHotKey>(std::make_shared<X11HotKeyBackend>(),
                                          std::make_shared<QtWindowSystem>(std::move(reopenMainWindow)),
                                          std::move(settings), std::move(scheduler));
}

} // namespace PlatformServices
