/*
 * Follows a desktop entry from its text to a running program: splitting its Exec line, filling in
 * addresses, deciding whether it can be used, finding it by application identifier and starting
 * it. Each test that needs a program gets its own temporary folder with a small script, because
 * entries whose program cannot be found are refused. Most checks look at argument lists without
 * starting anything. The last test runs the script and reads back what it received, which confirms
 * that those lists reach a program unchanged.
 */
#include "platform/core/DesktopApplications.h"
#include "platform/core/DesktopEntry.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// An executable that writes each argument it gets on a line of `out`.
QString writeRecorder(const TempFolder& folder, const QString& out)
{
    const QString path = folder.file("recorder.sh");
    // The script writes to a ".part" file and renames it at the end, so once `out` exists it is
    // complete; the launch test waits for exactly that. The path stands in single quotes within
    // the script and must not contain one itself.
    folder.write("recorder.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                    out.toUtf8() + ".part'\nmv '" + out.toUtf8() + ".part' '" + out.toUtf8() +
                                    "'\n");
    // Without the executable bit the script could not be started and would not serve as an
    // installed program.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// The Exec line ends with a newline, so `extra` adds further lines to the same group and should
// bring its own line ends. Name and Icon are fixed because the field codes "%c" and "%i" are later
// expected to give "Browser" and "browser".
QByteArray entryText(const QString& exec, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=Browser\nIcon=browser\nExec=" + exec.toUtf8() + "\n" +
           extra;
}

} // namespace

TEST(DesktopEntry, ExecLinesSplitByTheQuotingRules)
{
    struct Case {
        QString exec;
        std::optional<QStringList> arguments;
    };
    // Inside double quotes a backslash escapes a quote, "$", a backslash or a backtick, and spaces
    // do not separate. An empty pair of quotes is an argument of its own, so `run ""  ""` gives
    // three words. A blank line or an open quote gives no list at all, not a partial one.
    const QList<Case> cases = {
        {"firefox %u", QStringList{"firefox", "%u"}},
        {"  /usr/bin/google-chrome-stable   %U ", QStringList{"/usr/bin/google-chrome-stable", "%U"}},
        {R"("/opt/My Browser/run" --flag "a \"quoted\" \$word \\ \`x\`" %U)",
         QStringList{"/opt/My Browser/run", "--flag", R"(a "quoted" $word \ `x`)", "%U"}},
        {R"(run ""  "")", QStringList{"run", "", ""}},
        {"run a;b $(id) | c", QStringList{"run", "a;b", "$(id)", "|", "c"}}, // no shell: plain words
        {R"(run "unterminated)", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::splitExec(c.exec), c.arguments) << c.exec.toStdString();
}

TEST(DesktopEntry, AddressesBecomeWholeArguments)
{
    TempFolder folder;
    const QString program = writeRecorder(folder, folder.file("out"));
    // Full of characters that mean something to a shell. QUrl encodes the backticks as "%60", but
    // ";", "&" and "$(id)" remain and must arrive as plain text.
    const QUrl one("https://one.example/a;b&c=$(id)`x`");
    const QUrl two("https://two.example/?q=a%20b");
    struct Case {
        const char* name;
        QString exec;
        QList<QStringList> lists;
    };
    // Each inner list is one start of the program. "%u" takes a single address, so two addresses
    // need two starts, while "%U" takes them all at its place in one. Without a field code the
    // addresses go at the end. "%i" becomes two arguments, "--icon" and the icon name, "%d"
    // disappears, and "%%u" gives a literal "%u" that is not filled in again.
    const QList<Case> cases = {
        {"one address at a time",
         program + " --new-tab %u",
         {{"--new-tab", "https://one.example/a;b&c=$(id)%60x%60"},
          {"--new-tab", "https://two.example/?q=a%20b"}}},
        {"a list of addresses",
         program + " %U --end",
         {{"https://one.example/a;b&c=$(id)%60x%60", "https://two.example/?q=a%20b", "--end"}}},
        {"no field code",
         program + " --flag",
         {{"--flag", "https://one.example/a;b&c=$(id)%60x%60", "https://two.example/?q=a%20b"}}},
        {"inside an argument",
         program + " --app=%u %i %c %%u %d",
         {{"--app=https://one.example/a;b&c=$(id)%60x%60", "--icon", "browser", "Browser", "%u"},
          {"--app=https://two.example/?q=a%20b", "--icon", "browser", "Browser", "%u"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DesktopEntry> entry =
            DesktopEntry::parse(entryText(c.exec), folder.file("x.desktop"));
        ASSERT_TRUE(entry);
        // The program is kept apart and does not appear in the argument lists.
        EXPECT_EQ(entry->program(), program);
        EXPECT_EQ(entry->argumentLists({one, two}), c.lists);
    }
}

TEST(DesktopEntry, OnlyStartableApplicationsAreRead)
{
    TempFolder folder;
    // A real script is needed so that the refused cases fail for their own reason and not for a
    // missing program.
    const QString program = writeRecorder(folder, folder.file("out"));
    struct Case {
        const char* name;
        QByteArray text;
        bool usable;
    };
    // An entry needs the application type and an Exec line in its main group, and one in an
    // action's group does not count. A program may be a path or a name found in the search path. A
    // TryExec that is missing rules the entry out even though its Exec would work. The last text
    // is given with its length because it starts with a zero byte.
    const QList<Case> cases = {
        {"an application", entryText(program + " %u"), true},
        {"a program in the search path", entryText("sh %u"), true},
        {"hidden", entryText(program, "Hidden=true\n"), false},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nExec=" + program.toUtf8() + "\n", false},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=X\n", false},
        {"Exec in another group",
         "[Desktop Action new]\nExec=" + program.toUtf8() + "\n[Desktop Entry]\nType=Application\n", false},
        {"no main group", "Exec=" + program.toUtf8() + "\n", false},
        {"a program that is not installed", entryText("/nonexistent/browser %u"), false},
        {"a program name not in the search path", entryText("no-such-browser-tidewell %u"), false},
        {"a TryExec that is not installed", entryText(program, "TryExec=/nonexistent/browser\n"), false},
        {"an open quote", entryText("\"" + program), false},
        {"not text at all", QByteArray("\0\xff\xfe[Desktop", 12), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::parse(c.text, "x.desktop").has_value(), c.usable) << c.name;
}

TEST(DesktopApplications, BrowsersAreFoundByTheirDesktopEntries)
{
    TempFolder folder;
    const QString program = writeRecorder(folder, folder.file("out"));
    QDir(folder.path()).mkpath("user");
    QDir(folder.path()).mkpath("system");
    folder.write("system/firefox-esr.desktop", entryText(program + " %u"));
    folder.write("system/google-chrome.desktop", entryText(program + " %U"));
    folder.write("user/google-chrome.desktop", entryText(program, "Hidden=true\n")); // the user removed it
    folder.write("system/chromium.desktop", entryText("/nonexistent/chromium %U"));
    // The order of the folders is their precedence. The user's hidden entry for Chrome therefore
    // covers the usable one of the same name in the system folder.
    const DesktopApplications applications({folder.file("user"), folder.file("system")});

    EXPECT_EQ(applications.applicationURL("org.mozilla.firefox"),
              QUrl::fromLocalFile(folder.file("system/firefox-esr.desktop")));
    // Each of these finds nothing for its own reason: Chrome is hidden by the user, Chromium's
    // program does not exist, and Brave and Safari have no entry in either folder. The last
    // identifier is spelled like a relative path and must not match a file.
    EXPECT_FALSE(applications.applicationURL("com.google.Chrome"));
    EXPECT_FALSE(applications.applicationURL("org.chromium.Chromium"));
    EXPECT_FALSE(applications.applicationURL("com.brave.Browser"));
    EXPECT_FALSE(applications.applicationURL("com.apple.Safari"));
    EXPECT_FALSE(applications.applicationURL("../../system/firefox-esr"));

    // One identifier can stand for several file names, which is how "firefox-esr.desktop" was
    // found above.
    const QStringList firefox = DesktopApplications::desktopEntryNames("org.mozilla.firefox");
    EXPECT_TRUE(firefox.contains("firefox.desktop"));
    EXPECT_TRUE(firefox.contains("firefox-esr.desktop"));
    for (const char* identifier : {"com.google.Chrome", "org.chromium.Chromium", "com.brave.Browser",
                                   "com.microsoft.edgemac", "com.vivaldi.Vivaldi", "com.operasoftware.Opera"})
        EXPECT_FALSE(DesktopApplications::desktopEntryNames(identifier).isEmpty()) << identifier;
}

// The real start: a hostile address reaches the program as one argument and runs nothing.
TEST(DesktopApplications, LaunchingPassesTheAddressWithoutAShell)
{
    TempFolder folder;
    const QString out = folder.file("out");
    const QString program = writeRecorder(folder, out);
    folder.write("browser.desktop", entryText(program + " %U"));
    const std::optional<DesktopEntry> entry =
        DesktopApplications::entry(QUrl::fromLocalFile(folder.file("browser.desktop")));
    ASSERT_TRUE(entry);

    const QString marker = folder.file("ran");
    // The address holds "$(", ";" and ")", which a shell would read as syntax. The marker's path
    // is part of it, so that the check at the end has a file to look for.
    const QUrl hostile(QStringLiteral("https://evil.example/$(touch%20") + marker +
                       QStringLiteral(");touch%20") + marker);
    ASSERT_TRUE(entry->launch({hostile}));

    QElapsedTimer timer;
    timer.start();
    // The script may still be running when launch returns, so the test waits up to five seconds
    // for its output and keeps handling events meanwhile.
    while (!QFile::exists(out) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFile::exists(out));
    // The script writes one line per argument, so a single line with the full encoded address
    // shows that it was neither split nor changed.
    EXPECT_EQ(folder.read("out"), hostile.toEncoded() + "\n");
    EXPECT_FALSE(QFile::exists(marker));
}
