/*
 * Works out whether the desktop wants a light or a dark appearance and keeps that answer current.
 * Small parsers turn the text of settings files and of the gsettings listing into an optional
 * scheme, where none means "says nothing" and lets the next source speak. read() runs them in
 * order of precedence over a Sources value and keeps no state. The Watcher owns such a value: file
 * changes and theme events start one short timer, its timeout calls refresh(), and settle() reads
 * again and emits changed() only when the answer differs. gsettings runs as a child process whose
 * output is stored in the Sources before settling.
 */
#include "platform/core/DesktopScheme.h"

#include "platform/core/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace DesktopScheme {

namespace {

// Settings files are small; anything larger is not one.
constexpr qint64 largestSettingsFile = 1 << 20;

// The value of `key` in `[group]` of an INI-style file (KDE's and GTK's), unquoted and trimmed.
std::optional<QString> iniValue(const QByteArray& bytes, const QString& group, const QString& key)
{
    // Keys that stand before the first group header belong to no group and are passed over.
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // The whole trimmed line has to match, case included; a different header ends the
            // group, and a later header of the same name opens it again.
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup)
            continue;
        // Only the first equals sign divides the line, so a value may contain more of them. A
        // commented-out key keeps its "#" in the name and so does not match.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // The size check keeps a value of one lone quote, which is both front and back, from being
        // cut.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        // The first match wins. A key with nothing after the equals sign gives an empty string,
        // not none, so callers have to check for that.
        return value;
    }
    return std::nullopt;
}

std::optional<QByteArray> readSettings(const QString& path)
{
    // A file that is absent, unreadable or over the limit gives none, which firstAnswer() treats
    // like a file that says nothing.
    const FileSystem::ReadResult read = FileSystem::readFile(path, largestSettingsFile);
    return read.ok() ? std::optional<QByteArray>(read.bytes) : std::nullopt;
}

// The first answer of `answer` over the file `relative` in the user's configuration folder, then
// in the system's.
template <typename Answer>
std::optional<Scheme> firstAnswer(const Sources& sources, const QString& relative, Answer answer)
{
    // Files are not merged key by key: the first file that yields any scheme decides alone. A
    // user's file without a useful key does not stop the search in the system folders.
    for (const QString& folder : QStringList{sources.configHome} + sources.configDirs) {
        // An empty folder would turn the path into one at the root, such as "/kdeglobals".
        if (folder.isEmpty())
            continue;
        if (const std::optional<QByteArray> bytes = readSettings(folder + u'/' + relative))
            if (const std::optional<Scheme> scheme = answer(*bytes))
                return scheme;
    }
    return std::nullopt;
}

Scheme byLightness(int red, int green, int blue)
{
    // The weights add up to 1, so channels of 0 to 255 give a lightness in the same range, split
    // at the middle. For 35,38,41 the sum is 10.465 + 22.306 + 4.674 = 37.445, which is dark; for
    // 239,240,241 it is about 239.8, which is light.
    return 0.299 * red + 0.587 * green + 0.114 * blue < 128 ? Scheme::dark : Scheme::light;
}

// A theme name as GTK takes it: "Adwaita-dark", "Breeze-Dark", "Adwaita:dark" (GTK_THEME's variant).
std::optional<Scheme> fromThemeName(const QString& name)
{
    const QString theme = name.trimmed().toLower();
    if (theme.isEmpty())
        return std::nullopt;
    // Every name that isn't blank gets an answer: without one of these endings it counts as light,
    // even when "dark" stands elsewhere in it, as in "Adwaita-dark-compact".
    return theme.endsWith(QLatin1String(":dark")) || theme.endsWith(QLatin1String("-dark")) ||
                   theme.endsWith(QLatin1String("_dark"))
               ? Scheme::dark
               : Scheme::light;
}

std::optional<bool> iniBoolean(const std::optional<QString>& value)
{
    // Three outcomes: a missing key and an unknown word both give none, which fromGtkSettings()
    // tells apart from an explicit false.
    if (!value)
        return std::nullopt;
    const QString text = value->toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// KDE's colour scheme: the window background it paints with, else the scheme's name.
std::optional<Scheme> fromKdeGlobals(const QByteArray& bytes)
{
    if (const std::optional<QString> background =
            iniValue(bytes, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"))) {
        // Expects "red,green,blue" in decimal; parts after the third are ignored. With fewer
        // parts, or one that is not a number, the scheme's name below decides.
        const QStringList parts = background->split(u',');
        if (parts.size() >= 3) {
            bool ok[3] = {};
            const int red = parts[0].trimmed().toInt(&ok[0]);
            const int green = parts[1].trimmed().toInt(&ok[1]);
            const int blue = parts[2].trimmed().toInt(&ok[2]);
            if (ok[0] && ok[1] && ok[2])
                return byLightness(red, green, blue);
        }
    }
    // Here "dark" may stand anywhere, since a name such as "BreezeDark" has no separator for
    // fromThemeName() to find.
    if (const std::optional<QString> name =
            iniValue(bytes, QStringLiteral("General"), QStringLiteral("ColorScheme")))
        if (!name->isEmpty())
            return name->contains(QLatin1String("dark"), Qt::CaseInsensitive) ? Scheme::dark : Scheme::light;
    return std::nullopt;
}

// GTK's settings.ini: the dark variant asked for, or the theme's name.
std::optional<Scheme> fromGtkSettings(const QByteArray& bytes)
{
    const std::optional<bool> preferDark = iniBoolean(
        iniValue(bytes, QStringLiteral("Settings"), QStringLiteral("gtk-application-prefer-dark-theme")));
    // An empty optional equals neither true nor false, so a missing key passes both this test and
    // the last one.
    if (preferDark == true)
        return Scheme::dark;
    if (const std::optional<QString> theme =
            iniValue(bytes, QStringLiteral("Settings"), QStringLiteral("gtk-theme-name")))
        if (const std::optional<Scheme> scheme = fromThemeName(*theme))
            return scheme;
    // An explicit false counts only when no theme is named: false together with "Adwaita-dark" has
    // already returned dark.
    return preferDark == false ? std::optional<Scheme>(Scheme::light) : std::nullopt;
}

// One key of "gsettings list-recursively org.gnome.desktop.interface": "… color-scheme 'prefer-dark'".
std::optional<QString> gnomeValue(const QString& listing, const QString& key)
{
    for (const QString& line : listing.split(u'\n')) {
        // The words are schema, key and then the value, which may itself hold spaces and is joined
        // again; runs of spaces in it shrink to one.
        const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 3 && words[1] == key) {
            QString value = words.mid(2).join(u' ');
            if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

std::optional<Scheme> fromGnome(const QString& listing)
{
    const std::optional<QString> colorScheme = gnomeValue(listing, QStringLiteral("color-scheme"));
    if (colorScheme == QLatin1String("prefer-dark"))
        return Scheme::dark;
    if (colorScheme == QLatin1String("prefer-light"))
        return Scheme::light;
    // "default": the theme decides, and only a dark one says anything (the default theme's name is
    // there on desktops that never use it).
    if (const std::optional<QString> theme = gnomeValue(listing, QStringLiteral("gtk-theme")))
        if (fromThemeName(*theme) == Scheme::dark)
            return Scheme::dark;
    return std::nullopt;
}

// The order matters: read() searches every folder for the first file before it tries the second,
// so a system-wide GTK 4 answer comes before the user's GTK 3 one.
const QStringList gtkSettingsFiles = {QStringLiteral("gtk-4.0/settings.ini"),
                                      QStringLiteral("gtk-3.0/settings.ini")};
const QString kdeGlobals = QStringLiteral("kdeglobals");

} // namespace

Sources Sources::fromEnvironment(const QProcessEnvironment& environment)
{
    // gnomeInterface stays none here; the Watcher fills it in once the program has answered.
    Sources sources;
    sources.currentDesktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    sources.gtkThemeOverride = environment.value(QStringLiteral("GTK_THEME"));
    sources.configHome = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    // An unset variable is empty and therefore not absolute, so it takes the same fallback as a
    // relative path. Without HOME the folder stays empty, and the loops over the folders skip it.
    if (!QDir::isAbsolutePath(sources.configHome)) {
        const QString home = environment.value(QStringLiteral("HOME"));
        sources.configHome = home.isEmpty() ? QString() : home + QStringLiteral("/.config");
    }
    for (const QString& folder :
         environment.value(QStringLiteral("XDG_CONFIG_DIRS")).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            sources.configDirs.append(folder);
    // Also reached when the variable was set but held only relative paths.
    if (sources.configDirs.isEmpty())
        sources.configDirs = {QStringLiteral("/etc/xdg")};
    return sources;
}

bool Sources::isKDE() const
{
    // The variable is a colon-separated list, so whole elements are compared rather than a part of
    // the text.
    return currentDesktop.split(u':').contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

bool Sources::keepsGnomeSettings() const
{
    static const QStringList desktops = {QStringLiteral("GNOME"),      QStringLiteral("Unity"),
                                         QStringLiteral("Budgie"),     QStringLiteral("Pantheon"),
                                         QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon"),
                                         QStringLiteral("MATE")};
    // One matching element is enough: "GNOME-Flashback:GNOME" is accepted through its second
    // element.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (desktops.contains(desktop, Qt::CaseInsensitive) ||
            desktop.endsWith(QLatin1String("GNOME"), Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<Scheme> read(const Sources& sources)
{
    // On KDE a kdeglobals without an answer is not the end; the GTK sources below are still tried.
    if (sources.isKDE())
        if (const std::optional<Scheme> scheme = firstAnswer(sources, kdeGlobals, fromKdeGlobals))
            return scheme;
    // Any GTK_THEME that isn't blank settles the matter here, as fromThemeName() answers light for
    // names without a dark ending.
    if (const std::optional<Scheme> scheme = fromThemeName(sources.gtkThemeOverride))
        return scheme;
    if (sources.gnomeInterface)
        if (const std::optional<Scheme> scheme = fromGnome(*sources.gnomeInterface))
            return scheme;
    for (const QString& file : gtkSettingsFiles)
        if (const std::optional<Scheme> scheme = firstAnswer(sources, file, fromGtkSettings))
            return scheme;
    // GNOME's settings answered with the default scheme and a light theme.
    if (sources.gnomeInterface && sources.keepsGnomeSettings())
        return Scheme::light;
    return std::nullopt;
}

QStringList watchedPaths(const Sources& sources)
{
    // Paths are listed whether or not they exist; watch() sorts that out. The dconf database is
    // never parsed, its change only prompts a new question to gsettings.
    QStringList paths;
    for (const QString& folder : QStringList{sources.configHome} + sources.configDirs) {
        if (folder.isEmpty())
            continue;
        paths.append(folder + u'/' + kdeGlobals);
        for (const QString& file : gtkSettingsFiles)
            paths.append(folder + u'/' + file);
    }
    if (!sources.configHome.isEmpty())
        paths.append(sources.configHome + QStringLiteral("/dconf/user"));
    return paths;
}

Watcher::Watcher(const QProcessEnvironment& environment, const QString& gsettings, QObject* parent)
    : QObject(parent), m_sources(Sources::fromEnvironment(environment)),
      m_files(new QFileSystemWatcher(this)), m_soon(new QTimer(this))
{
    // GNOME's settings live behind a program only where the desktop keeps them, never on KDE.
    if (!m_sources.isKDE())
        m_gsettings = gsettings;
    // Several writes (a file replaced, then its folder listed) make one reading.
    m_soon->setSingleShot(true);
    m_soon->setInterval(150);
    connect(m_soon, &QTimer::timeout, this, &Watcher::refresh);
    // Each signal restarts the timer, so a burst of writes is read once, 150 ms after the last of
    // them.
    connect(m_files, &QFileSystemWatcher::fileChanged, m_soon, qOverload<>(&QTimer::start));
    connect(m_files, &QFileSystemWatcher::directoryChanged, m_soon, qOverload<>(&QTimer::start));
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    // The first reading waits for GNOME's settings where the desktop keeps its appearance there, so
    // the first window opens in the right one; later ones never wait.
    if (!m_gsettings.isEmpty() && m_sources.keepsGnomeSettings()) {
        // Holds up the constructor for about half a second at most if the program hangs. Without a
        // good answer gnomeInterface stays none and the files decide until a later refresh() asks
        // again.
        QProcess asking;
        asking.start(m_gsettings,
                     {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.desktop.interface")});
        if (asking.waitForFinished(500) && asking.exitStatus() == QProcess::NormalExit &&
            asking.exitCode() == 0)
            m_sources.gnomeInterface = QString::fromUtf8(asking.readAllStandardOutput());
        else
            asking.kill();
        m_scheme = read(m_sources);
        watch();
    } else {
        // The files give scheme() a value at once; the answer from gsettings arrives later through
        // settle().
        m_scheme = read(m_sources);
        watch();
        if (!m_gsettings.isEmpty())
            askGnome();
    }
}

Watcher::~Watcher()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // Disconnected before the kill, because the wait would otherwise deliver finished() to a
    // handler that uses this half-destroyed object and may start another process.
    if (m_asking) {
        m_asking->disconnect(this);
        m_asking->kill();
        m_asking->waitForFinished(1000);
    }
}

QString Watcher::gsettingsProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

void Watcher::refresh()
{
    // Settles on the files with the last known GNOME listing; the new listing settles a second
    // time, so one refresh may emit changed() twice.
    settle();
    if (!m_gsettings.isEmpty())
        askGnome();
}

bool Watcher::eventFilter(QObject*, QEvent* event)
{
    // The platform's theme changed (every window hears of it): read once, a moment later.
    if (event->type() == QEvent::ThemeChange && !m_soon->isActive())
        m_soon->start();
    // The event is only observed; returning false lets it go on to its receiver.
    return false;
}

void Watcher::askGnome()
{
    if (m_asking) {
        // The running program may have read the settings before the latest change. However many
        // requests come in meanwhile, they make one further run.
        m_askAgain = true;
        return;
    }
    m_asking = new QProcess(this);
    connect(m_asking, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Cleared before settle(), so that a slot of changed() calling refresh(), or the repeat
        // below, can start a new process. The old one is still emitting its signal, hence
        // deleteLater().
        QProcess* asking = std::exchange(m_asking, nullptr);
        asking->deleteLater();
        if (status == QProcess::NormalExit && code == 0)
            m_sources.gnomeInterface = QString::fromUtf8(asking->readAllStandardOutput());
        else
            m_sources.gnomeInterface.reset();
        settle();
        if (std::exchange(m_askAgain, false))
            askGnome();
    });
    connect(m_asking, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end comes through finished
        QProcess* asking = std::exchange(m_asking, nullptr);
        asking->deleteLater();
        m_gsettings.clear(); // no program to ask: leave GNOME's settings out from now on
        m_sources.gnomeInterface.reset();
        settle();
    });
    // Started after both connections are made, so that an early failure still reaches its handler.
    m_asking->start(m_gsettings,
                    {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.desktop.interface")});
}

void Watcher::settle()
{
    // Watching comes before reading, so a change made during the reading still raises a signal and
    // leads to another one.
    watch();
    const std::optional<Scheme> scheme = read(m_sources);
    if (scheme == m_scheme)
        return;
    // Stored before the signal, so a slot that calls scheme() sees the new answer. Going from a
    // scheme to none counts as a change too.
    m_scheme = scheme;
    emit changed();
}

void Watcher::watch()
{
    // A file replaced by a rename is no longer watched: watch every file and folder there is, again.
    QStringList paths;
    for (const QString& path : watchedPaths(m_sources)) {
        const QFileInfo file(path);
        if (file.exists())
            paths.append(file.absoluteFilePath());
        // The folder is watched so that a file created later is noticed. If gtk-4.0 itself is
        // missing, its creation shows up in the configuration folder, which is watched as the
        // parent of kdeglobals, and the next call adds it.
        const QString folder = file.absolutePath();
        if (QFileInfo(folder).isDir())
            paths.append(folder);
    }
    // A folder named both as configHome and in configDirs would give its paths twice.
    paths.removeDuplicates();
    const QStringList watched = m_files->files() + m_files->directories();
    QStringList added;
    for (const QString& path : paths)
        if (!watched.contains(path))
            added.append(path);
    // addPaths() prints a warning when it is given an empty list.
    if (!added.isEmpty())
        m_files->addPaths(added);
}

} // namespace DesktopScheme
