// Tidewell as an installed desktop application: what `cmake --install` puts into a prefix, checked
// by the desktop's own validators when they are installed, and the installed-program behaviours
// seen from outside: one running instance per user, and a normal end on SIGTERM.

#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
};

std::optional<Finished> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return Finished{process.exitCode(), QString::fromUtf8(process.readAll())};
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix = new TempFolder;
        installed = run(QStringLiteral(TIDEWELL_CMAKE_COMMAND),
                        {QStringLiteral("--install"), QStringLiteral(TIDEWELL_BUILD_DIR),
                         QStringLiteral("--prefix"), prefix->path()});
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
    }
    static QString path(const QString& relative) { return QDir(prefix->path()).filePath(relative); }

    static inline TempFolder* prefix = nullptr;
    static inline std::optional<Finished> installed;
};

TEST_F(Installed, TheProgramItsDesktopEntryIconsAndMetadata)
{
    ASSERT_TRUE(installed.has_value());
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    EXPECT_TRUE(QFileInfo(path("bin/tidewell")).isExecutable());
    EXPECT_TRUE(QFile::exists(path("share/icons/hicolor/scalable/apps/tidewell.svg")));
    EXPECT_TRUE(QFile::exists(path("share/metainfo/com.larkspire.tidewell.metainfo.xml")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage icon(path(QStringLiteral("share/icons/hicolor/%1x%1/apps/tidewell.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    QFile entry(path("share/applications/tidewell.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // The entry starts the installed program, shows its icon, and matches the window's class.
    for (const char* line : {"Exec=tidewell", "Icon=tidewell", "StartupWMClass=Tidewell"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    // It names one of the menus' main categories, so it shows in one menu only.
    const QStringList categories = lines.filter(QRegularExpression(QStringLiteral("^Categories=")));
    ASSERT_EQ(categories.size(), 1);
    const QStringList main = {"AudioVideo", "Audio",    "Video",   "Development", "Education",
                              "Game",       "Graphics", "Network", "Office",      "Science",
                              "Settings",   "System",   "Utility"};
    const QStringList named =
        categories.first().mid(int(qstrlen("Categories="))).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const auto mainNamed =
        std::count_if(named.begin(), named.end(), [&](const QString& c) { return main.contains(c); });
    EXPECT_EQ(mainNamed, 1) << categories.first().toStdString();
}

TEST_F(Installed, TheDesktopsValidatorsAcceptTheFiles)
{
    ASSERT_TRUE(installed.has_value() && installed->exitCode == 0);
    const QString desktopValidator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (desktopValidator.isEmpty() && appstream.isEmpty())
        GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed";
    if (!desktopValidator.isEmpty()) {
        const auto checked = run(desktopValidator, {path("share/applications/tidewell.desktop")});
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(checked->exitCode, 0) << checked->output.toStdString();
        // Not even a hint: every line it prints is something to mend.
        EXPECT_TRUE(checked->output.trimmed().isEmpty()) << checked->output.toStdString();
    }
    if (!appstream.isEmpty()) {
        const auto checked = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             path("share/metainfo/com.larkspire.tidewell.metainfo.xml")});
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(checked->exitCode, 0) << checked->output.toStdString();
    }
}

// The program over a home of its own.
struct Home {
    TempFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Home()
    {
        for (const char* name : {"home", "run", "config", "data", "cache"})
            QDir(folder.path()).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(folder.file("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert("HOME", folder.file("home"));
        environment.insert("XDG_RUNTIME_DIR", folder.file("run"));
        environment.insert("XDG_CONFIG_HOME", folder.file("config"));
        environment.insert("XDG_DATA_HOME", folder.file("data"));
        environment.insert("XDG_CACHE_HOME", folder.file("cache"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TIDEWELL_REDUCE_MOTION", "1");
        environment.remove("XCTestConfigurationFilePath");
        // The program is built with the sanitizers: its leak report at exit is not this test's subject.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    }

    // A library of one bookmark whose host name, like every name under "stuck.test", is looked up
    // for good (tests/support/StuckLookups.cpp): the file "lookups" appears when the lookup of its
    // site icon has begun, once the window shows the library.
    void lookUpNamesThatNeverAnswer()
    {
        QDir(folder.path()).mkpath("data/Tidewell");
        folder.write("data/Tidewell/library.json",
                     R"({"version":1,"bookmarks":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC96400",)"
                     R"("title":"Stuck","url":"https://site.stuck.test/","sources":[],"originalPath":[],)"
                     R"("isManuallyPlaced":false,"isFavorite":false,"openCount":0}],"categories":[],)"
                     R"("deletedKeys":[],"syncedSources":{},"syncBlockedKeys":[]})");
        environment.insert("LD_PRELOAD", QStringLiteral(TIDEWELL_STUCK_LOOKUPS));
        environment.insert("STUCK_LOOKUPS_MARK", folder.file("lookups"));
        // The sanitizer's runtime need not come first among the loaded libraries.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0");
    }

    // The sockets in the runtime folder through which later starts reach a running program, one per
    // library.
    QStringList sockets(const QString& runtime = QStringLiteral("run")) const
    {
        return QDir(folder.file(runtime))
            .entryList({QStringLiteral("tidewell*.socket")}, QDir::System | QDir::Files | QDir::Hidden);
    }

    void start(QProcess& process, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(channels);
        process.start(QStringLiteral(TIDEWELL_EXECUTABLE), {});
    }
};

// Waits for a state of another process; a generous bound, since a loaded machine starts programs slowly.
bool waitFor(const std::function<bool()>& condition, int pollMs = 20)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 120000)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

TEST(InstalledProgram, ASecondStartGivesWayAndSigtermEndsTheFirstNormally)
{
    Home home;
    QProcess first;
    home.start(first);
    ASSERT_TRUE(first.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] { return !home.sockets().isEmpty() || first.state() == QProcess::NotRunning; }));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    home.start(second);
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate(); // SIGTERM, as a session manager sends it
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(home.sockets(), QStringList());
}

// Whether the process has a handler of its own for `signalNumber` (the SigCgt mask in /proc).
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

// Waits for the program to end by itself, killing it when it does not; whether it ended.
bool ends(QProcess& program)
{
    const bool ended = program.waitForFinished(120000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    return ended;
}

// Waits for the program to show it runs: its socket, `sockets` in all in the runtime folder.
bool runs(const Home& home, QProcess& program, qsizetype sockets = 1, const QString& runtime = "run")
{
    return program.waitForStarted(60000) && waitFor([&] {
               return home.sockets(runtime).size() == sockets || program.state() == QProcess::NotRunning;
           }) &&
           program.state() == QProcess::Running;
}

// Ends the program as a session manager does; true when it ended normally.
bool endedNormally(QProcess& program)
{
    program.terminate();
    return program.waitForFinished(120000) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
}

TEST(InstalledProgram, OneLibraryRunsOnceWhateverTheRuntimeFolder)
{
    // A desktop session and a shell without one (su, ssh) see different runtime folders.
    Home home;
    QProcess first;
    home.start(first);
    ASSERT_TRUE(runs(home, first));

    QDir(home.folder.path()).mkdir("shell-run");
    QFile::setPermissions(home.folder.file("shell-run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    home.environment.insert("XDG_RUNTIME_DIR", home.folder.file("shell-run"));
    QProcess second;
    home.start(second, QProcess::MergedChannels);
    ASSERT_TRUE(ends(second)) << "a second copy runs on the library";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromUtf8(second.readAll());
    EXPECT_TRUE(said.contains("not started")) << said.toStdString();
    EXPECT_TRUE(said.contains(home.folder.file("data/Tidewell"))) << said.toStdString();
    EXPECT_EQ(home.sockets("shell-run"), QStringList());

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(endedNormally(first));
}

TEST(InstalledProgram, StartsOnTwoLibrariesBothRun)
{
    Home home;
    QProcess first;
    home.start(first);
    ASSERT_TRUE(runs(home, first));

    home.environment.insert("TIDEWELL_LIBRARY_DIR", home.folder.file("other library"));
    QProcess second;
    home.start(second);
    ASSERT_TRUE(runs(home, second, 2)) << "gave way to the copy of another library";
    // A later start of the second library gives way to the copy that runs it.
    QProcess third;
    home.start(third);
    ASSERT_TRUE(third.waitForFinished(120000));
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 0);

    EXPECT_TRUE(endedNormally(second));
    EXPECT_TRUE(endedNormally(first));
    EXPECT_EQ(home.sockets(), QStringList());
}

TEST(InstalledProgram, ASigtermDuringTheStartEndsTheProgramNormally)
{
    // The signal comes the moment the handler is in (before the application object), or the moment
    // the socket is there (while the window is still being made).
    const struct {
        const char* moment;
        std::function<bool(const Home&, const QProcess&)> reached;
    } moments[] = {
        {"handler",
         [](const Home&, const QProcess& program) { return catches(program.processId(), SIGTERM); }},
        {"socket", [](const Home& home, const QProcess&) { return !home.sockets().isEmpty(); }},
    };
    for (const auto& moment : moments) {
        Home home;
        QProcess program;
        home.start(program);
        ASSERT_TRUE(program.waitForStarted(60000));
        ASSERT_TRUE(waitFor(
            [&] { return moment.reached(home, program) || program.state() == QProcess::NotRunning; }, 1));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << moment.moment;
        EXPECT_EQ(program.exitCode(), 0) << moment.moment;
        EXPECT_EQ(home.sockets(), QStringList()) << moment.moment;
    }
}

TEST(InstalledProgram, WithoutAPrivateFolderForItsSocketItDoesNotStart)
{
    // No runtime folder, and the folder of its own in the temporary folder is open to everyone.
    Home home;
    home.environment.remove("XDG_RUNTIME_DIR");
    QDir(home.folder.path()).mkpath("tmp/tidewell-" + QString::number(::geteuid()));
    QFile::setPermissions(home.folder.file("tmp/tidewell-" + QString::number(::geteuid())),
                          QFileDevice::Permissions(0x7777));
    home.environment.insert("TMPDIR", home.folder.file("tmp"));
    QProcess program;
    home.start(program, QProcess::MergedChannels);
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString said = QString::fromUtf8(program.readAll());
    EXPECT_TRUE(said.contains("not started")) << said.toStdString();
    EXPECT_TRUE(said.contains(home.folder.file("tmp/tidewell-"))) << said.toStdString();
    EXPECT_EQ(QDir(home.folder.file("tmp/tidewell-" + QString::number(::geteuid())))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST(InstalledProgram, QuittingWhileANameLookupHangsEndsTheProgram)
{
    // The site icon of the one bookmark is fetched at start, and the lookup of its host never ends.
    Home home;
    home.lookUpNamesThatNeverAnswer();
    QProcess program;
    home.start(program);
    ASSERT_TRUE(program.waitForStarted(60000));
    // The mark file is made before its line is written: wait for the line.
    ASSERT_TRUE(waitFor([&] {
        return home.folder.read("lookups").endsWith('\n') || program.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(home.folder.read("lookups"), "site.stuck.test\n");

    program.terminate();
    ASSERT_TRUE(ends(program)) << "still running, waiting for the lookup";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(home.sockets(), QStringList());
    EXPECT_TRUE(home.folder.read("data/Tidewell/library.json").contains("https://site.stuck.test/"));
}

// The number of bookmarks in a library file.
qsizetype bookmarksIn(const QByteArray& library)
{
    return library.count(R"("url":)");
}

// The library folder could not be written when the first copy started (a person made it 0500 for a
// while), then opens up, as the first copy's "can't save" banner invites, and Tidewell is started
// again to import a file. The second start brings the first forward instead of running beside it and
// importing, and the first, the one writer, saves its library when its session ends. The copies run
// as a normal user: permissions do not stop the superuser.
TEST(InstalledProgram, AFirstStartInALibraryFolderItCannotWriteStaysTheOnlyCopyOnceItOpens)
{
    constexpr uid_t normalUser = 65534;
    Home home;
    home.lookUpNamesThatNeverAnswer(); // its mark tells when the first copy shows the library
    // The stuck one first (shown at once), then 300 more, one of them twice: the first copy folds it
    // at load and saves the library without it.
    QByteArray library = home.folder.read("data/Tidewell/library.json");
    QByteArray more;
    for (int i = 0; i < 300; ++i)
        more +=
            QByteArrayLiteral(R"(,{"id":")") +
            QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
            R"(","title":"Page","url":"https://example.com/)" + QByteArray::number(i % 299) +
            R"(","sources":[],"originalPath":[],"isManuallyPlaced":false,"isFavorite":false,"openCount":0})";
    library.replace(R"(],"categories")", more + R"(],"categories")");
    home.folder.write("data/Tidewell/library.json", library);
    QByteArray links = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < 20; ++i)
        links += "<DT><A HREF=\"https://imported" + QByteArray::number(i) + ".example.org/\">Imported</A>\n";
    home.folder.write("links.html", links + "</DL><p>\n");
    QString program = QStringLiteral(TIDEWELL_EXECUTABLE);
    QStringList arguments;
    if (::getuid() == 0) {
        ::chmod(QFile::encodeName(home.folder.path()).constData(), 0755);
        QProcess owner;
        owner.start("chown", {"-R", QStringLiteral("%1:%1").arg(normalUser), home.folder.path()});
        ASSERT_TRUE(owner.waitForFinished(60000) && owner.exitCode() == 0);
        arguments = {QStringLiteral("--reuid=%1").arg(normalUser),
                     QStringLiteral("--regid=%1").arg(normalUser), "--clear-groups", "--", program};
        program = QStringLiteral("setpriv");
    }
    const QString libraryFolder = home.folder.file("data/Tidewell");
    ::chmod(QFile::encodeName(libraryFolder).constData(), 0500);
    const auto onDisk = [&] { return home.folder.read("data/Tidewell/library.json"); };

    QProcess first;
    first.setProcessEnvironment(home.environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, arguments);
    ASSERT_TRUE(first.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] {
        return home.folder.read("lookups").endsWith('\n') || first.state() == QProcess::NotRunning;
    })) << first.readAll().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAll().toStdString();
    const QStringList sockets = home.sockets();
    EXPECT_EQ(sockets.size(), 1);

    ::chmod(QFile::encodeName(libraryFolder).constData(), 0700);
    QProcessEnvironment environment = home.environment;
    environment.remove("STUCK_LOOKUPS_MARK");
    environment.insert("TIDEWELL_STARTUP_PROBE", "x");
    environment.insert("TIDEWELL_STARTUP_PROBE_THEN", "import=" + home.folder.file("links.html"));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, arguments);
    ASSERT_TRUE(ends(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAll());
    EXPECT_FALSE(said.contains("imported")) << said.toStdString();
    EXPECT_FALSE(onDisk().contains("imported"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(home.sockets(), sockets) << "the first one's socket stays";

    first.terminate();
    ASSERT_TRUE(ends(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(bookmarksIn(onDisk()), 300) << first.readAll().toStdString();
}

// The folders named `prefix`… in `folder`.
QStringList foldersIn(const QString& folder, const QString& prefix)
{
    return QDir(folder).entryList({prefix + "*"},
                                  QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::CaseSensitive);
}

// The names in `folder` that start with `prefix`, for a message.
std::string entriesOf(const QString& folder, const QString& prefix = {})
{
    return QDir(folder)
        .entryList({prefix + "*"},
                   QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::CaseSensitive)
        .join(' ')
        .toStdString();
}

TEST(InstalledProgram, OnlyAPreviewMakesAWorkingFolderAndALaterOneClearsItAfterAKill)
{
    Home home;
    QDir(home.folder.path()).mkpath("tmp");
    home.environment.insert("TMPDIR", home.folder.file("tmp"));
    const auto killed = [](QProcess& program) {
        program.kill();
        return program.waitForFinished(120000);
    };

    // Outside preview mode: nothing in the temporary or runtime folder but the lock and the socket,
    // seen once the window shows the library.
    {
        home.lookUpNamesThatNeverAnswer();
        QProcess program;
        home.start(program);
        ASSERT_TRUE(program.waitForStarted(60000));
        ASSERT_TRUE(waitFor(
            [&] { return home.folder.exists("lookups") || program.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(killed(program));
        EXPECT_EQ(entriesOf(home.folder.file("tmp")), "");
        EXPECT_EQ(entriesOf(home.folder.file("run"), "Tidewell"), "");
    }

    // A preview keeps fetched icons and its autostart entry in a private folder of the runtime folder.
    home.environment.insert("XCTestConfigurationFilePath", "");
    const QString run = home.folder.file("run");
    QString leftover;
    {
        QProcess program;
        home.start(program);
        ASSERT_TRUE(program.waitForStarted(60000));
        ASSERT_TRUE(waitFor([&] {
            return !foldersIn(run, "Tidewell-preview-").isEmpty() || program.state() == QProcess::NotRunning;
        }));
        ASSERT_TRUE(killed(program));
        ASSERT_EQ(foldersIn(run, "Tidewell-preview-").size(), 1);
        leftover = foldersIn(run, "Tidewell-preview-").constFirst();
        EXPECT_EQ(TempFolder::mode(run + "/" + leftover), 0700u);
    }
    // The next preview removes it (once it is older than a minute: it is not another's in use) and
    // removes its own at its end.
    const QByteArray leftoverPath = QFile::encodeName(run + "/" + leftover);
    const struct timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(leftoverPath.constData(), twoMinutesAgo), 0);
    QProcess program;
    home.start(program);
    ASSERT_TRUE(program.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] {
        const QStringList folders = foldersIn(run, "Tidewell-preview-");
        return (!folders.isEmpty() && !folders.contains(leftover)) || program.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(entriesOf(run, "Tidewell-preview-"), "");
    EXPECT_EQ(entriesOf(home.folder.file("tmp")), "");
}

} // namespace
