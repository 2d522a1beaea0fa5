#pragma once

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
// Fusion with our palettes; system keeps the platform's palette.
void apply(AppearanceChoice choice);
QPalette lightPalette();
QPalette darkPalette();
} // namespace Appearance
