/*
 * Checks how a light or dark preference is worked out from KDE's kdeglobals, GNOME's gsettings
 * listing, GTK's settings.ini files and GTK_THEME. The table test writes files into a throwaway
 * home, turns a made-up environment into Sources, fills in the GNOME listing by hand and reads
 * once. The folder test looks only at the paths derived from the environment. The watcher tests
 * start a Watcher on real files, rewrite them and run the event loop until the new answer arrives,
 * so there the order of writing, starting and waiting matters.
 */
#include "platform/core/DesktopScheme.h"

#include "support/AsyncTestSupport.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

using DesktopScheme::Scheme;

namespace {

// The window background 32,35,38 is dark and the scheme's name says the same, so this text alone
// does not show which of the two is used.
const QByteArray kdeDark =
    "[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\nBackgroundAlternate=42,46,50\n"
    "BackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n";
// The groups come in the opposite order to kdeDark, so a reader that expects [General] first would
// fail here.
const QByteArray kdeLight =
    "[Colors:Window]\nBackgroundNormal=239,240,241\n[General]\nColorScheme=BreezeLight\n";
// %1 takes the colour scheme and %2 the theme name. The single quotes belong to the listing, since
// gsettings prints strings that way, and the clock-format line is an unrelated key that has to be
// skipped.
const QString gnomeListing = QStringLiteral("org.gnome.desktop.interface clock-format '24h'\n"
                                            "org.gnome.desktop.interface color-scheme '%1'\n"
                                            "org.gnome.desktop.interface gtk-theme '%2'\n");

// A home whose configuration folder holds `files` (paths below ~/.config), and a system folder
// holding `systemFiles`.
struct FakeHome {
    TempFolder folder;

    // Opening with WriteOnly empties an existing file, so a second put() replaces the contents in
    // place. It throws rather than asserts, because a fatal gtest assertion would leave only this
    // helper and let the test go on with a missing file.
    void put(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = folder.file(relative);
        // QFile does not create folders, so the parents come first. A failure here shows up when
        // the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write test file");
    }

    // Starts from an empty environment instead of the process's own, so the desktop and theme of
    // the session running the tests cannot leak in. XDG_CONFIG_DIRS points into the temporary
    // folder to keep the machine's /etc/xdg out. A variable whose argument is empty is left unset.
    QProcessEnvironment environment(const QString& desktop = {}, const QString& gtkTheme = {}) const
    {
        QProcessEnvironment result;
        result.insert(QStringLiteral("HOME"), folder.path());
        result.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder.file(QStringLiteral("etc-xdg")));
        if (!desktop.isEmpty())
            result.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        if (!gtkTheme.isEmpty())
            result.insert(QStringLiteral("GTK_THEME"), gtkTheme);
        return result;
    }
};

struct Case {
    const char* name;
    QString desktop;
    QString gtkTheme;
    // The keys are relative to the home folder itself, not to .config, which is how a row can also
    // place a file in etc-xdg.
    std::map<QString, QByteArray> files; // below the home folder
    std::optional<QString> gnome;        // what gsettings lists
    // No value means that no source states a preference, which is a different answer from light.
    std::optional<Scheme> expected;
};

} // namespace

// The rows fix which source wins. GTK_THEME beats GNOME's listing: "Adwaita" with prefer-dark
// gives light. A stated color-scheme beats the theme's name: prefer-light with Adwaita-dark gives
// light, while "default" with the same theme gives dark. On KDE the window colour beats GTK's
// settings, which count only when kdeglobals has no colours. In the last row put() makes
// kdeglobals a folder holding a file x, so there is no settings file to read.
TEST(DesktopSchemeTest, ReadsTheDesktopsAnswer)
{
    const QString gtk3 = QStringLiteral(".config/gtk-3.0/settings.ini");
    const QString gtk4 = QStringLiteral(".config/gtk-4.0/settings.ini");
    const QString kde = QStringLiteral(".config/kdeglobals");
    const std::optional<QString> none;
    // clang-format off
    const std::vector<Case> cases = {
        {"nothing anywhere", {}, {}, {}, none, std::nullopt},
        {"KDE, dark window colour", "KDE", {}, {{kde, kdeDark}}, none, Scheme::dark},
        {"KDE, light window colour", "KDE", {}, {{kde, kdeLight}}, none, Scheme::light},
        {"KDE, only the scheme's name", "KDE", {}, {{kde, "[General]\nColorScheme=BreezeDark\n"}}, none, Scheme::dark},
        {"KDE rules over GTK's settings", "KDE", {},
         {{kde, kdeLight}, {gtk3, "[Settings]\ngtk-application-prefer-dark-theme=1\n"}}, none, Scheme::light},
        {"KDE's system-wide colours", "KDE", {}, {{QStringLiteral("etc-xdg/kdeglobals"), kdeDark}}, none, Scheme::dark},
        {"KDE without colours falls to GTK's settings", "KDE", {},
         {{kde, "[KDE]\nSingleClick=false\n"}, {gtk3, "[Settings]\ngtk-theme-name=Breeze-Dark\n"}}, none, Scheme::dark},
        {"kdeglobals left on a GNOME desktop says nothing", "GNOME", {}, {{kde, kdeDark}}, none, std::nullopt},
        {"a window colour that is no colour", "KDE", {}, {{kde, "[Colors:Window]\nBackgroundNormal=dark\n"}}, none,
         std::nullopt},
        {"GNOME prefers dark", "ubuntu:GNOME", {}, {}, gnomeListing.arg("prefer-dark", "Yaru"), Scheme::dark},
        {"GNOME prefers light over a dark theme", "GNOME", {}, {}, gnomeListing.arg("prefer-light", "Adwaita-dark"),
         Scheme::light},
        {"GNOME's default scheme with a dark theme", "GNOME", {}, {}, gnomeListing.arg("default", "Adwaita-dark"),
         Scheme::dark},
        {"GNOME's default scheme and theme", "GNOME", {}, {}, gnomeListing.arg("default", "Adwaita"), Scheme::light},
        {"GNOME's defaults on a desktop that does not use them", "XFCE", {}, {}, gnomeListing.arg("default", "Adwaita"),
         std::nullopt},
        {"GTK_THEME's dark variant", "GNOME", "Adwaita:dark", {}, gnomeListing.arg("default", "Adwaita"), Scheme::dark},
        {"GTK_THEME names a light theme", "GNOME", "Adwaita", {}, gnomeListing.arg("prefer-dark", "Adwaita"),
         Scheme::light},
        {"GTK 3 asks for the dark variant", "XFCE", {},
         {{gtk3, "[Settings]\ngtk-application-prefer-dark-theme = true\n"}}, none, Scheme::dark},
        {"GTK 4 names a dark theme", {}, {}, {{gtk4, "[Settings]\ngtk-theme-name=\"Arc-Dark\"\n"}}, none, Scheme::dark},
        {"GTK names a light theme", {}, {}, {{gtk3, "[Settings]\ngtk-theme-name=Arc\n"}}, none, Scheme::light},
        {"GTK's key outside its group", {}, {}, {{gtk3, "gtk-application-prefer-dark-theme=1\n[Other]\n"}}, none,
         std::nullopt},
        {"a folder where the settings file should be", "KDE", {}, {{kde + QStringLiteral("/x"), "y"}}, none,
         std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each row, so files from an earlier row cannot answer for a later one.
        FakeHome home;
        for (const auto& [path, bytes] : c.files)
            home.put(path, bytes);
        DesktopScheme::Sources sources =
            DesktopScheme::Sources::fromEnvironment(home.environment(c.desktop, c.gtkTheme));
        // The listing is handed over directly, so the result does not depend on a gsettings
        // program being installed.
        sources.gnomeInterface = c.gnome;
        EXPECT_EQ(DesktopScheme::read(sources), c.expected);
    }
}

// The paths are compared as text and the test creates none of them. One environment is built up
// step by step, so HOME is still set when the XDG variables are added.
TEST(DesktopSchemeTest, ConfigurationFolderFromTheEnvironment)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/ana"));
    EXPECT_EQ(DesktopScheme::Sources::fromEnvironment(environment).configHome,
              QStringLiteral("/home/ana/.config"));
    EXPECT_EQ(DesktopScheme::Sources::fromEnvironment(environment).configDirs,
              QStringList{QStringLiteral("/etc/xdg")});
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QStringLiteral("relative/config")); // not absolute: ignored
    EXPECT_EQ(DesktopScheme::Sources::fromEnvironment(environment).configHome,
              QStringLiteral("/home/ana/.config"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/srv/config"));
    // Splits into "/opt/xdg", an empty part, "relative" and "/etc/xdg". The empty and the relative
    // part are dropped and the other two keep their order, which is their order of precedence.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/opt/xdg::relative:/etc/xdg"));
    const DesktopScheme::Sources sources = DesktopScheme::Sources::fromEnvironment(environment);
    EXPECT_EQ(sources.configHome, QStringLiteral("/srv/config"));
    EXPECT_EQ(sources.configDirs, (QStringList{QStringLiteral("/opt/xdg"), QStringLiteral("/etc/xdg")}));
    EXPECT_TRUE(DesktopScheme::watchedPaths(sources).contains(QStringLiteral("/srv/config/kdeglobals")));
    // GNOME's settings are read through a program, but dconf stores them in this file, so a change
    // to it is the sign to ask again.
    EXPECT_TRUE(DesktopScheme::watchedPaths(sources).contains(QStringLiteral("/srv/config/dconf/user")));
}

// The watcher follows the files while running: a scheme changed in the desktop's settings reaches
// the application without a restart.
TEST(DesktopSchemeTest, WatcherFollowsChangedSettings)
{
    FakeHome home;
    home.put(QStringLiteral(".config/kdeglobals"), kdeLight);
    // The file has to exist by now: the next line expects the answer straight after construction,
    // before the event loop has run.
    DesktopScheme::Watcher watcher(home.environment(QStringLiteral("KDE")), QString());
    EXPECT_EQ(watcher.scheme(), Scheme::light);
    int changed = 0;
    QObject::connect(&watcher, &DesktopScheme::Watcher::changed, [&changed] { ++changed; });

    // Written as KDE writes it: a new file renamed over the old one. The replaced file is watched
    // too, so the next change is seen as well.
    const auto replace = [&home](const QByteArray& bytes) {
        const QString path = home.folder.file(QStringLiteral(".config/kdeglobals"));
        // The new text is complete under a neighbouring name before it takes the old one's place,
        // so a half-written kdeglobals is never seen.
        home.put(QStringLiteral(".config/kdeglobals.new"), bytes);
        // QFile::rename does not overwrite, so the old file goes first and for a moment there is
        // no kdeglobals. A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
    };
    replace(kdeDark);
    // This has to be fatal: the watcher starts out light, so if dark never arrived, the later wait
    // for light would succeed at once and prove nothing.
    ASSERT_TRUE(runUntil([&] { return watcher.scheme() == Scheme::dark; }));
    // Removing and renaming may be noticed separately, so more than one signal is allowed.
    EXPECT_GE(changed, 1);
    replace(kdeLight);
    EXPECT_TRUE(runUntil([&] { return watcher.scheme() == Scheme::light; }));
}

// GNOME's settings come from the gsettings program: asked before the first window on GNOME, and
// again when dconf's database changes.
TEST(DesktopSchemeTest, WatcherAsksGnomesSettings)
{
    FakeHome home;
    // The script below prints whatever this file holds, so rewriting it changes GNOME's answer.
    home.put(QStringLiteral("scheme"), "prefer-dark");
    const QString program = home.folder.file(QStringLiteral("gsettings"));
    home.put(QStringLiteral("gsettings"),
             QStringLiteral(
                 "#!/bin/sh\n[ \"$1 $2\" = \"list-recursively org.gnome.desktop.interface\" ] || exit 1\n"
                 "echo \"org.gnome.desktop.interface color-scheme '$(cat '%1')'\"\n")
                 .arg(home.folder.file(QStringLiteral("scheme")))
                 .toUtf8());
    // put() does not make a file executable, so the script could not be started without this.
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    home.put(QStringLiteral(".config/dconf/user"), "1");

    DesktopScheme::Watcher watcher(home.environment(QStringLiteral("GNOME")), program);
    EXPECT_EQ(watcher.scheme(), Scheme::dark); // no light first window

    // The answer changes before the dconf file does. The other way round, the watcher could ask in
    // between and get the old scheme. "default" without a theme line counts as light on GNOME.
    home.put(QStringLiteral("scheme"), "default");
    home.put(QStringLiteral(".config/dconf/user"), "2");
    EXPECT_TRUE(runUntil([&] { return watcher.scheme() == Scheme::light; }));

    // A program that fails leaves GNOME's settings out: nothing is said.
    DesktopScheme::Watcher failing(home.environment(QStringLiteral("GNOME")), QStringLiteral("/bin/false"));
    EXPECT_EQ(failing.scheme(), std::nullopt);
    // A program that cannot be started at all ends the same way as one that starts and fails.
    DesktopScheme::Watcher missing(home.environment(QStringLiteral("GNOME")),
                                   home.folder.file(QStringLiteral("nothing")));
    EXPECT_EQ(missing.scheme(), std::nullopt);
}
