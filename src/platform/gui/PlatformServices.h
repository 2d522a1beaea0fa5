#pragma once

#include "platform/core/GlobalHotKey.h"

#include <functional>
#include <memory>

class Scheduler;
class Settings;

// The Linux implementations of the services' platform layers, for the application's start-up.
namespace PlatformServices {

// Installs the image decoder of the site-icon loader (QImageReader, Qt Svg).
void installIconImages();

// The global hot key over X11, registered by apply(); `reopenMainWindow` stands for the Window
// menu's "Tidewell" item. The caller keeps it alive and calls GlobalHotKey::install() with it.
std::unique_ptr<GlobalHotKey> makeGlobalHotKey(std::shared_ptr<Settings> settings,
                                               std::shared_ptr<Scheduler> scheduler,
                                               std::function<void()> reopenMainWindow);

} // namespace PlatformServices
