#include "platform/core/SingleInstance.h"
#include "support/AsyncTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The first instance of a library in this process, counting the later starts that asked it to come
// forward.
struct Running {
    TempFolder runtime;
    TempFolder library;
    SingleInstance instance{runtime.path(), library.path()};
    SingleInstance::Claim claim = instance.claim();
    int requests = 0;

    Running()
    {
        QObject::connect(&instance, &SingleInstance::activationRequested, [this] { ++requests; });
    }
};

} // namespace

TEST(SingleInstance, ALaterStartAsksTheRunningOneToComeForwardAndGivesWay)
{
    Running running;
    ASSERT_EQ(running.claim, SingleInstance::Claim::first);

    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(running.runtime.path(), running.library.path());
        EXPECT_EQ(later.claim(), SingleInstance::Claim::another);
        EXPECT_TRUE(runUntil([&] { return running.requests == start; }));
    }
}

TEST(SingleInstance, ASocketLeftBehindOrNoFolderToListenIn)
{
    TempFolder folder;
    TempFolder library;
    // A process that crashed leaves its socket file; nobody answers on it.
    folder.write(SingleInstance::socketName(library.path()), QByteArray());
    SingleInstance afterCrash(folder.path(), library.path());
    EXPECT_EQ(afterCrash.claim(), SingleInstance::Claim::first);

    TempFolder other;
    SingleInstance nowhere(folder.file(QStringLiteral("missing")), other.path());
    EXPECT_EQ(nowhere.claim(), SingleInstance::Claim::failed);
    EXPECT_TRUE(nowhere.problem().contains(folder.file(QStringLiteral("missing"))))
        << nowhere.problem().toStdString();
    EXPECT_TRUE(other.entries().isEmpty());
}

TEST(SingleInstance, TheSocketIsMadeOnlyInAFolderOfOurOwnThatNobodyElseMayEnter)
{
    TempFolder base;
    TempFolder library;
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const QString& path) {
            return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
    };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // false: cannot be made here
        const char* problem;
    } folders[] = {
        {"open", folderWithMode(0755), "mode is 0755"},
        {"shared", folderWithMode(01777), "mode is 1777"},
        {"link",
         [&base](const QString& path) {
             return QDir().mkdir(base.file("target")) &&
                    ::chmod(QFile::encodeName(base.file("target")).constData(), 0700) == 0 &&
                    QFile::link(base.file("target"), path);
         },
         "symbolic link"},
        {"file",
         [&base](const QString&) {
             base.write("file", "not a folder");
             return true;
         },
         "not a folder"},
        {"others",
         [&](const QString& path) {
             // Only the superuser can give a folder away.
             return folderWithMode(0700)(path) &&
                    ::chown(QFile::encodeName(path).constData(), 54321, 54321) == 0;
         },
         "another user"},
    };
    for (const auto& folder : folders) {
        const QString path = base.file(folder.name);
        if (!folder.make(path))
            continue;
        SingleInstance instance(path, library.path());
        EXPECT_EQ(instance.claim(std::chrono::milliseconds(0)), SingleInstance::Claim::failed) << folder.name;
        EXPECT_TRUE(instance.problem().contains(folder.problem)) << instance.problem().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + "/" + SingleInstance::socketName(library.path())))
            << folder.name;
        EXPECT_TRUE(library.entries().isEmpty()) << folder.name;
    }
}

TEST(SingleInstance, TheApplicationsFolderIsTheRuntimeFolderOrAPrivateOneOfItsOwn)
{
    TempFolder temporary;
    ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temporary.path()));
    const QString own = temporary.file(QStringLiteral("tidewell-%1").arg(::geteuid()));
    const auto found = [] {
        QString problem;
        const std::optional<QString> folder = SingleInstance::defaultFolder(&problem);
        return std::pair(folder.value_or(QString()), problem);
    };

    TempFolder runtime; // made 0700
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(found().first, runtime.path());
    EXPECT_FALSE(QFileInfo::exists(own));

    // A runtime folder that is missing, relative or open to others is ignored, as the XDG rules say.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("relative"),
          std::optional(QFile::encodeName(runtime.path()))}) {
        environment.set("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(found().first, own) << value.value_or("(unset)").toStdString();
        EXPECT_EQ(TempFolder::mode(own), 0700u);
    }

    // Our folder in the temporary folder made by someone else, or opened up since: no folder at all.
    for (const mode_t mode : {0755, 0777, 01777}) {
        ::chmod(QFile::encodeName(own).constData(), mode);
        const auto [folder, problem] = found();
        EXPECT_TRUE(folder.isEmpty()) << mode;
        EXPECT_TRUE(problem.contains(own)) << problem.toStdString();
        EXPECT_EQ(TempFolder::mode(own), unsigned(mode)); // left as found
    }
    QDir().rmdir(own);
    QFile::link(runtime.path(), own);
    EXPECT_TRUE(found().first.isEmpty());
    EXPECT_TRUE(found().second.contains("symbolic link")) << found().second.toStdString();
}

namespace {

// The user a claimer runs as: a normal one (uid 65534, the superuser's permissions would hide what
// the test is about) where the test runs as the superuser, else the test's own.
constexpr uid_t normalUser = 65534;

// Gives a file or folder to the user claimers run as.
void giveToNormalUser(const QString& path)
{
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), normalUser, normalUser), 0)
            << path.toStdString();
    }
}

// How a claimer runs besides its arguments.
struct Way {
    bool asNormalUser = false;  // as `normalUser` where the test runs as the superuser
    bool noFolderLocks = false; // as on a home folder on NFS: no lock on a folder
};

// A process of the claimer program (tests/support/InstanceClaimer.cpp) of the library in
// `libraryFolder`, with `folder` as its runtime folder.
class Claimer {
public:
    Claimer(const QString& folder, const QString& libraryFolder, const QString& gate = {},
            int patienceMs = 120'000, Way way = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (way.noFolderLocks) {
            environment.insert("LD_PRELOAD", QStringLiteral(TIDEWELL_NO_FOLDER_LOCKS));
            // The sanitizer's runtime need not come first among the loaded libraries.
            environment.insert("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0");
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{folder, libraryFolder, QString::number(patienceMs)};
        if (!gate.isEmpty())
            arguments.append(gate);
        QString program = QStringLiteral(TIDEWELL_INSTANCE_CLAIMER);
        if (way.asNormalUser && ::getuid() == 0) {
            arguments =
                QStringList{QStringLiteral("--reuid=%1").arg(normalUser),
                            QStringLiteral("--regid=%1").arg(normalUser), "--clear-groups", "--", program} +
                arguments;
            program = QStringLiteral("setpriv");
        }
        m_process.start(program, arguments);
    }
    ~Claimer()
    {
        end();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Claimer(const Claimer&) = delete;
    Claimer& operator=(const Claimer&) = delete;

    void send(const char* line) { m_process.write(QByteArray(line) + '\n'); }
    // Once it is ready, has it claim; its answer.
    std::string claim()
    {
        if (const std::string line = nextLine(); line != "ready")
            return "not ready: " + line;
        send("claim");
        return nextLine();
    }
    // The next line it prints; empty when it ended or said nothing for two minutes (a loaded machine).
    std::string nextLine()
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine()) {
            if (timer.elapsed() > 120000 || !m_process.waitForReadyRead(1000)) {
                if (m_process.state() == QProcess::NotRunning || timer.elapsed() > 120000)
                    return m_process.canReadLine() ? m_process.readLine().trimmed().toStdString()
                                                   : std::string();
            }
        }
        return m_process.readLine().trimmed().toStdString();
    }
    // Ends it as kill -9 does, wherever it is.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(120000);
    }
    // Closes its input, which ends it; true when it ended normally.
    bool end()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(120000) && m_process.exitStatus() == QProcess::NormalExit;
    }

private:
    QProcess m_process;
};

// A socket file nobody listens on, as a process killed while running leaves it.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

TEST(SingleInstance, OfStartsAtTheSameMomentExactlyOneClaimsTheLibrary)
{
    constexpr int starts = 5;
    constexpr int rounds = 20;
    const struct {
        const char* left;
        std::function<void(const TempFolder&, const QString&)> make;
    } beforehand[] = {
        {"nothing", [](const TempFolder&, const QString&) {}},
        {"a socket of a killed process",
         [](const TempFolder& folder, const QString& socket) { leaveStaleSocket(folder.file(socket)); }},
        {"a file in the socket's place",
         [](const TempFolder& folder, const QString& socket) { folder.write(socket, {}); }},
    };
    for (const auto& before : beforehand) {
        for (int round = 0; round < rounds; ++round) {
            TempFolder folder;
            TempFolder library;
            before.make(folder, SingleInstance::socketName(library.path()));
            // Each start waits on the gate; closing it lets them all claim at the same moment.
            TempFolder gateFolder;
            const QByteArray gate = QFile::encodeName(gateFolder.file("gate"));
            ASSERT_EQ(::mkfifo(gate.constData(), 0600), 0);
            const int gateWriter = ::open(gate.constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(gateWriter, 0);
            std::vector<std::unique_ptr<Claimer>> claimers;
            for (int i = 0; i < starts; ++i)
                claimers.push_back(
                    std::make_unique<Claimer>(folder.path(), library.path(), gateFolder.file("gate")));
            for (auto& claimer : claimers)
                EXPECT_EQ(claimer->nextLine(), "ready");
            ::close(gateWriter);
            QStringList outcomes;
            for (auto& claimer : claimers)
                outcomes.append(QString::fromStdString(claimer->nextLine()));
            EXPECT_EQ(outcomes.count("first"), 1)
                << before.left << ", round " << round << ": " << outcomes.join(' ').toStdString();
            EXPECT_EQ(outcomes.count("another"), starts - 1) << before.left << ", round " << round;
            if (outcomes.count("first") != 1)
                break;
            // Every later start reached the first.
            Claimer& first = *claimers[size_t(outcomes.indexOf("first"))];
            for (int i = 1; i < starts; ++i)
                EXPECT_EQ(first.nextLine(), "activated");
        }
    }
}

TEST(SingleInstance, AnEndingInstanceHoldsTheLibraryUntilItsProcessEnds)
{
    // The process of the first goes on after its event loop and its objects: it may be writing the
    // library. Nobody may ask it to come forward then; later starts wait for its end.
    const struct {
        const char* command;
        const char* answer;
    } endings[] = {{"quit", "quitting"}, {"release", "released"}};
    for (const auto& ending : endings) {
        TempFolder folder;
        TempFolder library;
        Claimer first(folder.path(), library.path());
        ASSERT_EQ(first.claim(), "first");
        first.send(ending.command);
        ASSERT_EQ(first.nextLine(), ending.answer);
        EXPECT_FALSE(folder.exists(SingleInstance::socketName(library.path()))) << ending.command;

        // A start that does not wait gives up; one that waits runs the library once the first has ended.
        Claimer impatient(folder.path(), library.path(), {}, 0);
        EXPECT_EQ(impatient.claim(), "busy") << ending.command;
        Claimer waiting(folder.path(), library.path(), {}, 600'000);
        ASSERT_EQ(waiting.nextLine(), "ready");
        waiting.send("claim");

        ASSERT_TRUE(first.end());
        EXPECT_EQ(waiting.nextLine(), "first") << ending.command;
    }
}

TEST(SingleInstance, OneLibraryHasOneHolderWhateverTheRuntimeFolder)
{
    // Starts from a desktop session, a shell without one, su or ssh see different runtime folders.
    TempFolder library;
    TempFolder desktop;
    TempFolder shell;
    Claimer first(desktop.path(), library.path());
    ASSERT_EQ(first.claim(), "first");

    // Patient as it is, a start that cannot reach the holder does not wait for it: it cannot come.
    Claimer unreachable(shell.path(), library.path());
    EXPECT_EQ(unreachable.claim(), "elsewhere");
    // One that can still brings it forward.
    Claimer reachable(desktop.path(), library.path());
    EXPECT_EQ(reachable.claim(), "another");
    EXPECT_EQ(first.nextLine(), "activated");

    // Once the holder has ended (killed too: its record stays in the lock file), any start runs the
    // library.
    first.kill();
    Claimer next(shell.path(), library.path(), {}, 0);
    EXPECT_EQ(next.claim(), "first");
    Claimer fromTheDesktop(desktop.path(), library.path(), {}, 0);
    EXPECT_EQ(fromTheDesktop.claim(), "elsewhere");
}

TEST(SingleInstance, StartsOnTwoLibrariesBothRunAndEachBringsForwardItsOwn)
{
    TempFolder runtime;
    TempFolder libraries;
    ASSERT_TRUE(QDir(libraries.path()).mkdir("one"));
    ASSERT_TRUE(QDir(libraries.path()).mkdir("two"));
    // A library folder written another way (through a link) is the same library.
    ASSERT_TRUE(QFile::link(libraries.file("two"), libraries.file("two-linked")));
    Claimer one(runtime.path(), libraries.file("one"));
    Claimer two(runtime.path(), libraries.file("two"));
    for (Claimer* claimer : {&one, &two})
        EXPECT_EQ(claimer->claim(), "first");
    const struct {
        const char* library;
        Claimer& runningIt;
    } laterStarts[] = {{"two-linked", two}, {"one", one}, {"two", two}};
    for (const auto& start : laterStarts) {
        Claimer later(runtime.path(), libraries.file(start.library), {}, 0);
        EXPECT_EQ(later.claim(), "another") << start.library;
        EXPECT_EQ(start.runningIt.nextLine(), "activated") << start.library;
    }
    // Neither was asked for the other's library: the next thing each says answers what it is told.
    for (Claimer* claimer : {&one, &two}) {
        claimer->send("release");
        EXPECT_EQ(claimer->nextLine(), "released");
    }
}

namespace {

// A library file of `count` bookmarks, as the store writes it.
QByteArray libraryOf(int count)
{
    QByteArray bookmarks;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            bookmarks += ',';
        bookmarks += R"({"id":")" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
                     R"(","title":"Page )" + QByteArray::number(i) + R"(","url":"https://example.com/)" +
                     QByteArray::number(i) +
                     R"(","sources":[],"originalPath":[],"isManuallyPlaced":false,"isFavorite":false,)"
                     R"("openCount":0})";
    }
    return R"({"version":1,"bookmarks":[)" + bookmarks +
           R"(],"categories":[],"deletedKeys":[],"syncedSources":{},"syncBlockedKeys":[]})";
}

qsizetype bookmarksIn(const QByteArray& library)
{
    return library.count(R"("url":)");
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

} // namespace

TEST(SingleInstance, ALibraryFolderThatCannotBeMadeIsSaid)
{
    TempFolder runtime;
    TempFolder root;
    root.write("plain", "a file, where a folder cannot be made");
    const QString library = root.file("plain/Tidewell");
    SingleInstance instance(runtime.path(), library);
    EXPECT_EQ(instance.claim(std::chrono::milliseconds(0)), SingleInstance::Claim::failed);
    EXPECT_TRUE(instance.problem().startsWith("The library folder " + library + " cannot be made: "))
        << instance.problem().toStdString();
    EXPECT_TRUE(runtime.entries().isEmpty());
}

// The library folder could not be written when the first copy started (a person made it 0500 for a
// while), so no lock file could be made: that copy holds the folder's lock alone, or, where no
// folder can be locked (NFS), nothing at all. It runs all the same, and cannot save. Then the folder
// opens up, as its "can't save" banner invites, and Tidewell is started again. The second start
// must not become a second writer: it brings the first forward. Where nothing told it of the first
// (NFS, another runtime folder) it runs and writes, and then the first writes nothing over what it
// wrote. Permissions do not stop the superuser, so the copies run as a normal user.
TEST(SingleInstance, AFirstStartInAFolderItCannotWriteStaysTheOnlyWriterOnceTheFolderOpens)
{
    const QString anotherCopy = QStringLiteral(
        "not saved: Another copy of Tidewell is running on this library, so changes here can't be saved.");
    const QString savedMeanwhile =
        QStringLiteral("not saved: Another copy of Tidewell has saved this library since this one opened it, "
                       "so changes here can't be saved.");
    for (const bool nfs : {false, true}) {
        SCOPED_TRACE(nfs ? "no lock on a folder (NFS)" : "a local folder");
        const Way way{true, nfs};
        TempFolder base;
        setMode(base.path(), 0755);
        for (const char* name : {"run", "other run", "library"}) {
            ASSERT_TRUE(QDir(base.path()).mkdir(name));
            setMode(base.file(name), 0700);
            giveToNormalUser(base.file(name));
        }
        const QString library = base.file("library");
        base.write("library/library.json", libraryOf(300));
        giveToNormalUser(base.file("library/library.json"));
        setMode(base.file("library/library.json"), 0600);
        setMode(library, 0500);
        const auto bookmarksOnDisk = [&] { return bookmarksIn(base.read("library/library.json")); };

        Claimer first(base.file("run"), library, {}, 0, way);
        ASSERT_EQ(first.claim(), "first");
        EXPECT_FALSE(base.exists("library/library.lock"));
        first.send("load");
        EXPECT_EQ(first.nextLine(), "loaded 300");
        first.send("add 1");
        EXPECT_EQ(first.nextLine(), "not saved: Permission denied");

        setMode(library, 0700);
        {
            Claimer second(base.file("run"), library, {}, 0, way);
            EXPECT_EQ(second.claim(), "another");
            EXPECT_EQ(first.nextLine(), "activated");
        }
        EXPECT_TRUE(base.exists("run/" + SingleInstance::socketName(library)))
            << "the first one's socket stays";

        if (!nfs) {
            // A start that cannot reach it does not run either: the folder is locked.
            Claimer unreachable(base.file("other run"), library, {}, 0, way);
            EXPECT_EQ(unreachable.claim(), "busy");
            // The one writer. Holding the lock file now, it says there where it listens.
            first.send("add 1");
            EXPECT_EQ(first.nextLine(), "saved");
            EXPECT_EQ(bookmarksOnDisk(), 302);
            Claimer elsewhere(base.file("other run"), library, {}, 0, way);
            EXPECT_EQ(elsewhere.claim(), "elsewhere");
            continue;
        }
        Claimer other(base.file("other run"), library, {}, 0, way);
        ASSERT_EQ(other.claim(), "first");
        other.send("load");
        EXPECT_EQ(other.nextLine(), "loaded 300");
        other.send("add 20");
        EXPECT_EQ(other.nextLine(), "saved");
        EXPECT_EQ(bookmarksOnDisk(), 320);
        first.send("add 1");
        EXPECT_EQ(first.nextLine(), anotherCopy.toStdString());
        EXPECT_EQ(bookmarksOnDisk(), 320);
        // Once the other has ended, the lock is free, but the library on disk is no longer the one
        // the first read.
        ASSERT_TRUE(other.end());
        first.send("add 1");
        EXPECT_EQ(first.nextLine(), savedMeanwhile.toStdString());
        EXPECT_EQ(bookmarksOnDisk(), 320);
    }
}

// A holder whose socket has another name in this start's own runtime folder (one that reached the
// library through another mount of it, or one of an earlier version) is asked there: the lock file
// records it, and the folder is this user's alone. Only a holder in another runtime folder is said to
// be there.
TEST(SingleInstance, AHolderRecordedInTheSameRuntimeFolderIsAskedThere)
{
    Running running;
    ASSERT_EQ(running.claim, SingleInstance::Claim::first);
    const TempFolder& runtime = running.runtime;
    const TempFolder& library = running.library;
    const auto recordHolder = [&](const QString& socket) {
        QFile lock(library.file(SingleInstance::lockName));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(socket) + '\n');
    };
    const QString renamed = runtime.file("tidewell-renamed.socket");
    ASSERT_TRUE(QFile::rename(runtime.file(SingleInstance::socketName(library.path())), renamed));
    recordHolder(renamed);

    SingleInstance later(runtime.path(), library.path());
    EXPECT_EQ(later.claim(std::chrono::milliseconds(0)), SingleInstance::Claim::another);
    EXPECT_TRUE(runUntil([&] { return running.requests == 1; }));

    recordHolder(runtime.file("tidewell-nobody.socket"));
    SingleInstance unanswered(runtime.path(), library.path());
    EXPECT_EQ(unanswered.claim(std::chrono::milliseconds(0)), SingleInstance::Claim::busy);
    EXPECT_TRUE(unanswered.problem().contains("did not answer")) << unanswered.problem().toStdString();
}

// Two paths to one folder through a bind mount are one library: one socket, and a later start through
// the other path brings the first forward. Making a bind mount needs a mount namespace of one's own
// (the superuser's, or a user namespace's); where neither can be had, the test is skipped.
TEST(SingleInstance, TwoPathsToOneFolderThroughABindMountAreOneLibrary)
{
    TempFolder runtime;
    TempFolder base;
    ASSERT_TRUE(QDir(base.path()).mkdir("library"));
    ASSERT_TRUE(QDir(base.path()).mkdir("mounted"));
    const QByteArray library = QFile::encodeName(base.file("library"));
    const QByteArray mounted = QFile::encodeName(base.file("mounted"));
    // In a process of its own: the namespace is the child's only.
    const auto bindMount = [&] {
        const int namespaces = ::getuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        return ::unshare(namespaces) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(library.constData(), mounted.constData(), nullptr, MS_BIND, nullptr) == 0;
    };
    const pid_t probe = ::fork();
    ASSERT_GE(probe, 0);
    if (probe == 0)
        std::_Exit(bindMount() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "no bind mount can be made here";

    const auto startTwice = [&] {
        if (!bindMount())
            std::_Exit(3);
        if (SingleInstance::socketName(base.file("library")) !=
            SingleInstance::socketName(base.file("mounted")))
            std::_Exit(4);
        SingleInstance running(runtime.path(), base.file("library"));
        if (running.claim() != SingleInstance::Claim::first)
            std::_Exit(5);
        SingleInstance later(runtime.path(), base.file("mounted"));
        const SingleInstance::Claim claim = later.claim(std::chrono::milliseconds(0));
        std::fprintf(stderr, "%s\n", later.problem().toLocal8Bit().constData());
        std::_Exit(claim == SingleInstance::Claim::another ? 0 : 6);
    };
    EXPECT_EXIT(startTwice(), testing::ExitedWithCode(0), "");
}
