#pragma once

#include "platform/core/DesktopScheme.h"

#include <QPalette>
#include <QString>

#include <optional>

class Settings;

// Cards or table in the collection pane, kept under "viewMode".
enum class ViewMode { grid, list };
namespace ViewModes {
inline const QString key = QStringLiteral("viewMode");
QString rawValue(ViewMode mode);
std::optional<ViewMode> fromRawValue(const QString& text);
// The stored mode; grid when missing or unknown.
ViewMode current(const Settings& settings);
void store(Settings& settings, ViewMode mode);
} // namespace ViewModes

// The application's appearance, kept under "appearance".
enum class AppearanceChoice { system, light, dark };
namespace Appearance {
inline const QString key = QStringLiteral("appearance");
QString rawValue(AppearanceChoice choice);
// "light" and "dark"; anything else is system.
AppearanceChoice fromRawValue(const std::optional<QString>& text);
AppearanceChoice current(const Settings& settings);
void store(Settings& settings, AppearanceChoice choice); // and applies it
// Fusion with our light or dark palette; system takes the one the desktop asks for.
void apply(AppearanceChoice choice);
// What the desktop asks for (DesktopScheme::Watcher in the application), applied at once while the
// choice is system. None, the start: the palette the platform gave the application decides, dark
// when a platform theme made it dark, else light.
void setSystemScheme(std::optional<DesktopScheme::Scheme> scheme);
QPalette lightPalette();
QPalette darkPalette();
} // namespace Appearance
