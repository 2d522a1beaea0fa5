#include "ui/app/DisplayPreferences.h"

#include "platform/core/Settings.h"

#include <QApplication>
#include <QStyle>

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
    case AppearanceChoice::system:
        break;
    }
    return QStringLiteral("system");
}

AppearanceChoice fromRawValue(const std::optional<QString>& text)
{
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
    settings.setString(key, rawValue(choice));
    apply(choice);
}

QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(246, 246, 248));
    p.setColor(QPalette::WindowText, QColor(29, 29, 31));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(244, 244, 246));
    p.setColor(QPalette::Text, QColor(29, 29, 31));
    p.setColor(QPalette::Button, QColor(250, 250, 252));
    p.setColor(QPalette::ButtonText, QColor(29, 29, 31));
    p.setColor(QPalette::Highlight, QColor(0, 122, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    p.setColor(QPalette::ToolTipText, QColor(29, 29, 31));
    p.setColor(QPalette::PlaceholderText, QColor(29, 29, 31, 110));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(29, 29, 31, 110));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(29, 29, 31, 110));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(29, 29, 31, 110));
    return p;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(30, 30, 32));
    p.setColor(QPalette::WindowText, QColor(235, 235, 240));
    p.setColor(QPalette::Base, QColor(24, 24, 26));
    p.setColor(QPalette::AlternateBase, QColor(38, 38, 40));
    p.setColor(QPalette::Text, QColor(235, 235, 240));
    p.setColor(QPalette::Button, QColor(52, 52, 56));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(52, 52, 56));
    p.setColor(QPalette::ToolTipText, QColor(235, 235, 240));
    p.setColor(QPalette::PlaceholderText, QColor(235, 235, 240, 110));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(235, 235, 240, 110));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(235, 235, 240, 110));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(235, 235, 240, 110));
    return p;
}

void apply(AppearanceChoice choice)
{
    if (!qApp)
        return;
    switch (choice) {
    case AppearanceChoice::light:
        QApplication::setPalette(lightPalette());
        break;
    case AppearanceChoice::dark:
        QApplication::setPalette(darkPalette());
        break;
    case AppearanceChoice::system:
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    }
}

} // namespace Appearance
