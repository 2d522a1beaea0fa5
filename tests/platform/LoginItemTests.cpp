/*
 * Checks the autostart entry that starts the program at login: how its path is escaped, how the
 * file is written, read back, switched off and removed, and which folder it belongs in. Tests that
 * write pass their own temporary folder to LoginItem, so the person's real autostart folder stays
 * untouched; the test of the standard folder only compares paths.
 */
#include "platform/core/DesktopEntry.h"
#include "platform/core/LoginItem.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h> // umask

TEST(LoginItem, ExecValuesQuoteWhatTheFormatReserves)
{
    // Two layers apply in turn: quoting for the command line, then escaping for the file's string
    // values. For a\b quoting gives a\\b and the value escape a\\\\b; $ becomes \$ and then \\$. A
    // percent sign is doubled because it starts a field code, and that needs no quotes. The last
    // program holds a real tab, while the raw string expected for it holds a backslash and a t.
    const struct {
        QString program, exec;
    } cases[] = {
        {"/usr/bin/tidewell", "/usr/bin/tidewell"},
        {"/opt/My Apps/tidewell", R"("/opt/My Apps/tidewell")"},
        {"/opt/50%/tidewell", "/opt/50%%/tidewell"},
        {R"(/opt/a\b/tidewell)", R"("/opt/a\\\\b/tidewell")"}, // quoting doubles it, the value escape again
        {"/opt/$HOME/tidewell", R"("/opt/\\$HOME/tidewell")"},
        {R"(/opt/"q"/tidewell)", R"("/opt/\\"q\\"/tidewell")"},
        {"/opt/tab\there", R"("/opt/tab\there")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::execValue({c.program}), c.exec) << c.program.toStdString();
}

TEST(LoginItem, TheEntryStartsTheProgramWhereverItLives)
{
    // Programs in folders whose names need every kind of quoting; the reader finds each one again.
    const QStringList folders = {"plain",      "with space", R"(back\slash)",      "dollar$sign",
                                 R"(quote"d)", "tick`s",     "semi;colon & (more)"};
    for (const QString& name : folders) {
        TempFolder home;
        ASSERT_TRUE(QDir(home.path()).mkpath(name));
        const QString program = home.file(name + "/tidewell");
        home.write(name + "/tidewell", "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        // The autostart folder does not exist yet: the item reads as off, and turning it on has to
        // create the folder.
        const LoginItem item(home.file("autostart"), program);
        EXPECT_FALSE(item.isEnabled());
        // setEnabled() returns the error text, so no value means success.
        EXPECT_EQ(item.setEnabled(true), std::nullopt) << name.toStdString();
        EXPECT_TRUE(item.isEnabled());
        const std::optional<DesktopEntry> entry = DesktopEntry::read(item.filePath());
        ASSERT_TRUE(entry.has_value()) << name.toStdString();
        // Reading has to undo both layers of escaping to arrive at the same path.
        EXPECT_EQ(entry->program(), program);
        EXPECT_TRUE(entry->arguments().isEmpty());

        EXPECT_EQ(item.setEnabled(false), std::nullopt);
        EXPECT_FALSE(item.isEnabled());
        EXPECT_FALSE(QFile::exists(item.filePath()));
        EXPECT_EQ(item.setEnabled(false), std::nullopt); // nothing left to remove
    }
}

TEST(LoginItem, AnEntryMarkedHiddenIsOff)
{
    TempFolder home;
    const LoginItem item(home.path(), "/usr/bin/tidewell");
    const struct {
        QByteArray contents;
        bool enabled;
    } cases[] = {
        {LoginItem::entry("/usr/bin/tidewell"), true},
        {"[Desktop Entry]\nType=Application\nExec=tidewell\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=tidewell\nHidden=false\n", true},
        {"not a desktop entry", false},
    };
    // One item is asked again after each rewrite of the file, so isEnabled() must look at the file
    // every time and not remember an answer. Text that is no desktop entry counts as off.
    for (const auto& c : cases) {
        home.write(LoginItem::fileName, c.contents);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.contents.toStdString();
    }
    // Turning it on again writes a whole new entry over the hidden one.
    home.write(LoginItem::fileName, "[Desktop Entry]\nHidden=true\n");
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
}

TEST(LoginItem, AFolderThatCannotBeMadeReportsWhy)
{
    // Root may write anywhere, so the folder is blocked by a file of that name.
    TempFolder home;
    home.write("autostart", "a file, not a folder");
    const LoginItem item(home.file("autostart"), "/usr/bin/tidewell");
    const std::optional<QString> error = item.setEnabled(true);
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(item.isEnabled());
}

TEST(LoginItem, TheAutostartFolderFollowsAnAbsoluteConfigHomeOnly)
{
    // The XDG rules: a relative path in $XDG_CONFIG_HOME is invalid and is ignored.
    ScopedEnvironment environment;
    environment.set("HOME", "/home/person");
    const struct {
        // No value removes the variable instead of setting it to something.
        std::optional<QByteArray> configHome;
        QString folder;
    } cases[] = {
        {std::nullopt, "/home/person/.config/autostart"},
        {"", "/home/person/.config/autostart"},
        {"config", "/home/person/.config/autostart"},
        {"./config", "/home/person/.config/autostart"},
        {"~/config", "/home/person/.config/autostart"},
        {"../person/.config", "/home/person/.config/autostart"},
        {"/srv/config", "/srv/config/autostart"},
        {"/srv/config/", "/srv/config/autostart"},
        {"/srv/other/../config", "/srv/config/autostart"},
    };
    // "~/config" counts as relative, since only a shell expands the tilde. Absolute paths are
    // tidied before use: /srv/other/../config and /srv/config/ both end up as /srv/config.
    for (const auto& c : cases) {
        environment.set("XDG_CONFIG_HOME", c.configHome);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(LoginItem::standardFolder().toStdString(), c.folder.toStdString())
            << c.configHome.value_or("(unset)").toStdString();
        EXPECT_EQ(LoginItem::standard().filePath().toStdString(),
                  (c.folder + "/tidewell.desktop").toStdString());
    }
}

// Under a umask of 000 the autostart folder and the configuration folder made for it are still the
// person's own: anyone who could write there could start programs as them.
TEST(LoginItem, TheFoldersMadeForTheEntryArePrivate)
{
    // The umask belongs to the whole process, so it is put back before the modes are checked. 0
    // masks nothing, so the private modes below can only come from the code that makes the folders
    // and the file.
    const mode_t mask = ::umask(0);
    TempFolder home;
    const LoginItem item(home.file(QStringLiteral(".config/autostart")), QStringLiteral("/usr/bin/tidewell"));
    // False means that no error came back. The check is not fatal, so the line that restores the
    // umask is reached even if it fails.
    EXPECT_FALSE(item.setEnabled(true));
    ::umask(mask);
    EXPECT_EQ(TempFolder::mode(home.file(QStringLiteral(".config"))), 0700u);
    EXPECT_EQ(TempFolder::mode(home.file(QStringLiteral(".config/autostart"))), 0700u);
    // The entry is read, not run, so its owner needs no execute permission.
    EXPECT_EQ(TempFolder::mode(item.filePath()), 0600u);
}
