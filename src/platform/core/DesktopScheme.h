#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class QFileSystemWatcher;
class QProcess;
class QTimer;

// Whether the desktop asks for a light or a dark appearance, read from its own settings: Qt 6.4
// has no colour-scheme hint, and without a platform theme plugin Qt's palette is always light.
namespace DesktopScheme {

enum class Scheme { light, dark };

// What a reading looks at: the environment, configuration files, and the GNOME settings as the
// gsettings program prints them.
struct Sources {
    QString currentDesktop;   // XDG_CURRENT_DESKTOP, such as "KDE" or "ubuntu:GNOME"
    QString gtkThemeOverride; // GTK_THEME, such as "Adwaita:dark"
    QString configHome;       // XDG_CONFIG_HOME, else ~/.config
    QStringList configDirs;   // XDG_CONFIG_DIRS, else /etc/xdg
    // "gsettings list-recursively org.gnome.desktop.interface"; none where there is no answer.
    std::optional<QString> gnomeInterface;

    static Sources fromEnvironment(const QProcessEnvironment& environment);
    bool isKDE() const;
    // Desktops whose appearance is kept in GNOME's settings (GNOME, Unity, Budgie, Cinnamon…).
    bool keepsGnomeSettings() const;
};

// The desktop's answer; none when it says nothing either way (then the platform's palette decides).
// On KDE its colour scheme rules (the window background of kdeglobals); elsewhere GTK_THEME, then
// GNOME's colour scheme ("prefer-dark", "prefer-light") and theme name, then GTK's settings.ini
// (gtk-application-prefer-dark-theme, a theme named "…-dark").
std::optional<Scheme> read(const Sources& sources);

// The files and folders whose change may change the answer (kdeglobals, the GTK settings, the
// database dconf keeps GNOME's settings in).
QStringList watchedPaths(const Sources& sources);

// The reading of the running desktop, kept current: files are watched, GNOME's settings are asked
// of the gsettings program without waiting for it, and the platform's theme changes (an event
// the application receives) make it read again. `changed` is sent when the answer changes.
class Watcher : public QObject {
    Q_OBJECT
public:
    // `gsettings`: the program to ask, none to leave GNOME's settings out.
    Watcher(const QProcessEnvironment& environment, const QString& gsettings, QObject* parent = nullptr);
    ~Watcher() override;
    static QString gsettingsProgram(); // found on PATH; empty when there is none

    std::optional<Scheme> scheme() const { return m_scheme; }
    // Reads again now (files at once, GNOME's settings when the program answers).
    void refresh();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askGnome();
    void settle();
    void watch();

    Sources m_sources;
    QString m_gsettings;
    std::optional<Scheme> m_scheme;
    QFileSystemWatcher* m_files;
    QProcess* m_asking = nullptr;
    bool m_askAgain = false;
    QTimer* m_soon;
};

} // namespace DesktopScheme
