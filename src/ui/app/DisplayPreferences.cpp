/*
 * Turns the view mode and the appearance choice into the words kept in Settings and back, and
 * builds and installs the application's palette. Reading tolerates a missing or unknown word by
 * falling back to a default. Storing an appearance also applies it, while storing a view mode just
 * writes it. apply() and setSystemScheme() share one remembered state, the last choice applied and
 * the last scheme the desktop reported, so either can change first and the palette is worked out
 * from both.
 */
#include "ui/app/DisplayPreferences.h"

#include "platform/core/Settings.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>

namespace ViewModes {

QString rawValue(ViewMode mode)
{
    return mode == ViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

std::optional<ViewMode> fromRawValue(const QString& text)
{
    if (text == QLatin1String("grid"))
        return ViewMode::grid;
    if (text == QLatin1String("list"))
        return ViewMode::list;
    return std::nullopt;
}

ViewMode current(const Settings& settings)
{
    // The first fallback turns a missing setting into a text that fromRawValue() rejects like any
    // unknown word; the second turns that rejection into the grid.
    return fromRawValue(settings.string(key).value_or(QString())).value_or(ViewMode::grid);
}

void store(Settings& settings, ViewMode mode)
{
    settings.setString(key, rawValue(mode));
}

} // namespace ViewModes

namespace Appearance {

QString rawValue(AppearanceChoice choice)
{
    switch (choice) {
    case AppearanceChoice::light:
        return QStringLiteral("light");
    case AppearanceChoice::dark:
        return QStringLiteral("dark");
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    // Without a default label, a compiler that checks enum switches can point out a choice added
    // later.
    case AppearanceChoice::system:
        break;
    }
    return QStringLiteral("system");
}

AppearanceChoice fromRawValue(const std::optional<QString>& text)
{
    // An empty optional compares unequal to any text, so a missing setting passes both tests and
    // ends as system.
    if (text == QStringLiteral("light"))
        return AppearanceChoice::light;
    if (text == QStringLiteral("dark"))
        return AppearanceChoice::dark;
    return AppearanceChoice::system;
}

AppearanceChoice current(const Settings& settings)
{
    return fromRawValue(settings.string(key));
}

void store(Settings& settings, AppearanceChoice choice)
{
    // The choice is written even when there is no application object yet; apply() then returns
    // without doing anything.
    settings.setString(key, rawValue(choice));
    apply(choice);
}

namespace {

// Every role of every colour group, so nothing falls back to another palette's colours: bevels and
// separators (light, mid, dark, shadow) and the disabled group, which menus and buttons read.
struct Colors {
    // A QColor that is not set is invalid, and paletteOf() passes the fields on unchecked, so a
    // palette must fill in each one.
    QColor window, text, base, alternateBase, button, tooltip, tooltipText;
    QColor light, midlight, mid, dark, shadow;
    QColor disabledText, disabledButton, placeholder, highlight, disabledHighlight, link;
};

QPalette paletteOf(const Colors& c)
{
    // The arguments go by position: window text, button, light, dark, mid, text, bright text,
    // base, window. All are colours, so a swapped pair still compiles. This constructor fills all
    // three groups alike.
    QPalette p(c.text, c.button, c.light, c.dark, c.mid, c.text, Qt::white, c.base, c.window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Midlight, c.midlight);
        p.setColor(group, QPalette::Shadow, c.shadow);
        p.setColor(group, QPalette::AlternateBase, c.alternateBase);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::ToolTipBase, c.tooltip);
        p.setColor(group, QPalette::ToolTipText, c.tooltipText);
        p.setColor(group, QPalette::PlaceholderText, c.placeholder);
        p.setColor(group, QPalette::Highlight, c.highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, c.link);
        p.setColor(group, QPalette::LinkVisited, c.link);
    }
    // The disabled colours come after the loop because the loop has just given the disabled group
    // the normal button text, highlight and highlighted text; in the other order they would be
    // overwritten.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, c.disabledButton);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.disabledHighlight);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Light, c.window); // no etched highlight under disabled text
    return p;
}

} // namespace

QPalette lightPalette()
{
    Colors c;
    c.window = QColor(246, 246, 248);
    c.text = QColor(29, 29, 31);
    c.base = Qt::white;
    c.alternateBase = QColor(244, 244, 246);
    c.button = QColor(250, 250, 252);
    c.tooltip = QColor(255, 255, 240);
    c.tooltipText = c.text;
    c.light = Qt::white;
    c.midlight = QColor(236, 236, 238);
    c.mid = QColor(200, 200, 204);
    c.dark = QColor(160, 160, 166);
    c.shadow = QColor(110, 110, 116);
    // The text colour at 110 of 255, about 43 percent opaque, so it blends with whatever lies
    // behind it.
    c.disabledText = QColor(29, 29, 31, 110);
    c.disabledButton = QColor(240, 240, 242);
    c.placeholder = QColor(29, 29, 31, 160);                           // 4.5:1 on the window and base colours
    c.highlight = Palette::readableOn(QColor(0, 122, 255), Qt::white); // white text reads on it
    c.disabledHighlight = QColor(200, 200, 204);
    c.link = QColor(0, 102, 214);
    return paletteOf(c);
}

QPalette darkPalette()
{
    Colors c;
    c.window = QColor(30, 30, 32);
    c.text = QColor(235, 235, 240);
    c.base = QColor(24, 24, 26);
    c.alternateBase = QColor(38, 38, 40);
    c.button = QColor(52, 52, 56);
    c.tooltip = QColor(52, 52, 56);
    c.tooltipText = c.text;
    c.light = QColor(78, 78, 84);
    c.midlight = QColor(64, 64, 68);
    c.mid = QColor(44, 44, 48);
    c.dark = QColor(18, 18, 20);
    c.shadow = QColor(0, 0, 0);
    c.disabledText = QColor(235, 235, 240, 100);
    c.disabledButton = QColor(40, 40, 44);
    c.placeholder = QColor(235, 235, 240, 135); // 4.5:1 on the window and base colours
    c.highlight = Palette::readableOn(QColor(10, 132, 255), Qt::white); // white text reads on it
    c.disabledHighlight = QColor(64, 64, 68);
    c.link = QColor(64, 156, 255);
    return paletteOf(c);
}

namespace {

struct Applied {
    AppearanceChoice choice = AppearanceChoice::system;
    std::optional<DesktopScheme::Scheme> systemScheme;
};

// One state for the whole process, made at the first call, so apply() and setSystemScheme() see
// the same values.
Applied& applied()
{
    static Applied state;
    return state;
}

} // namespace

void apply(AppearanceChoice choice)
{
    // Without an application there is no palette to set, and the choice is not remembered either.
    // Returning here also keeps platformDark, which is set once, from being read too early.
    if (!qApp)
        return;
    // Read before the first palette of ours replaces it.
    static const bool platformDark = Look::isDark(QGuiApplication::palette());
    applied().choice = choice;
    bool dark = choice == AppearanceChoice::dark;
    if (choice == AppearanceChoice::system) {
        const std::optional<DesktopScheme::Scheme> scheme = applied().systemScheme;
        // A reported scheme outweighs the platform's palette: with a dark platform and a light
        // scheme the result is light. With no scheme, platformDark decides.
        dark = scheme ? *scheme == DesktopScheme::Scheme::dark : platformDark;
    }
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
}

void setSystemScheme(std::optional<DesktopScheme::Scheme> scheme)
{
    // Kept even while the choice is light or dark, so a later switch to system finds it.
    applied().systemScheme = scheme;
    // The remembered choice starts as system, so a scheme that arrives before the first apply()
    // takes effect too.
    if (applied().choice == AppearanceChoice::system)
        apply(AppearanceChoice::system);
}

} // namespace Appearance
