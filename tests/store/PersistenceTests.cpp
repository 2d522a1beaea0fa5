#include "platform/testing/FakeClock.h"
#include "store/LibraryFile.h"
#include "store/Persistence.h"
#include "support/NamedPipe.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <grp.h>          // setgroups
#include <sys/resource.h> // setrlimit
#include <sys/stat.h>     // umask, chmod
#include <unistd.h>       // setuid

#if defined(__SANITIZE_ADDRESS__)
// An allocation the address space cannot hold fails as it would without the sanitizer (a null
// pointer or std::bad_alloc) instead of ending the program: one test here runs out of memory on purpose.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace {

const QString stamp = QStringLiteral("2025-03-07T14-05-09"); // FakeClock's default time
const QString unreadableName = QStringLiteral("library-unreadable-") + stamp + QStringLiteral(".json");
const QString newerName = QStringLiteral("library-from-newer-version-") + stamp + QStringLiteral(".json");
const QString unreadableBackupName =
    QStringLiteral("library-backup-unreadable-") + stamp + QStringLiteral(".json");

QByteArray libraryOf(int bookmarkCount, qint64 version = 1)
{
    LibrarySnapshot s;
    s.version = version;
    for (int i = 0; i < bookmarkCount; ++i) {
        Bookmark b;
        b.url = *URL::fromString(QStringLiteral("https://example.com/") + QString::number(i));
        s.bookmarks.append(b);
    }
    return LibraryFile::encode(s);
}

struct Fixture {
    TempFolder folder;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    Persistence persistence{folder.path(), clock};

    void writeLibrary(const QByteArray& bytes) { folder.write(QStringLiteral("library.json"), bytes); }
    void writeBackup(const QByteArray& bytes) { folder.write(QStringLiteral("library.backup.json"), bytes); }
    QByteArray backup() const { return folder.read(QStringLiteral("library.backup.json")); }
};

// The address space this process has mapped now, in bytes.
rlim_t mappedNow()
{
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Reads as the system does, except that the files named fail with the errno given.
std::function<FileSystem::ReadResult(const QString&, qint64)> failingReads(QHash<QString, int> errors)
{
    return [errors](const QString& path, qint64 largest) {
        if (const auto it = errors.constFind(QFileInfo(path).fileName()); it != errors.cend())
            return FileSystem::ReadResult{{}, *it};
        return FileSystem::readFile(path, largest);
    };
}

Persistence::Setup readingWith(QHash<QString, int> errors)
{
    Persistence::Setup setup;
    setup.readFile = failingReads(std::move(errors));
    return setup;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

template <typename T> T as(Persistence::LoadResult result)
{
    if (!std::holds_alternative<T>(result))
        throw std::runtime_error("unexpected load result");
    return std::get<T>(std::move(result));
}

} // namespace

TEST(Persistence, EveryFileOfTheLibraryIsPrivate)
{
    ::umask(022); // the usual mask, which leaves new files readable by all
    TempFolder parent;
    const QString directory = parent.file(QStringLiteral("Tidewell"));
    auto clock = std::make_shared<FakeClock>();
    Persistence persistence(directory, clock);
    LibrarySnapshot newer;
    newer.version = 2;
    ASSERT_TRUE(persistence.saveNow(newer));
    ASSERT_TRUE(
        std::holds_alternative<Persistence::Loaded>(persistence.loadNow())); // copies it, rotates the backup
    QFile::resize(directory + QStringLiteral("/library.json"), 10);
    clock->advance(1000);
    ASSERT_TRUE(std::holds_alternative<Persistence::Recovered>(persistence.loadNow())); // sets it aside
    ASSERT_TRUE(persistence.saveNow(LibrarySnapshot{}));

    EXPECT_EQ(TempFolder::mode(directory), 0700u);
    const QStringList files = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 4) << files.join(u' ').toStdString();
    for (const QString& name : files)
        EXPECT_EQ(TempFolder::mode(directory + u'/' + name), 0600u) << name.toStdString();
}

TEST(Persistence, ALibraryFolderOfAnEarlierVersionIsMadePrivateAtLoad)
{
    Fixture f;
    f.writeLibrary(libraryOf(2));
    f.writeBackup(libraryOf(2));
    f.folder.write(QStringLiteral("notes.txt"), "not ours");
    const QString mine = f.folder.file(QStringLiteral("library-unreadable-2024-01-01T00-00-00.json"));
    f.folder.write(QFileInfo(mine).fileName(), "{");
    for (const QString& name : f.folder.entries())
        QFile::setPermissions(f.folder.file(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ::chmod(QFile::encodeName(f.folder.path()).constData(), 0755);

    ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(f.persistence.loadNow()));
    EXPECT_EQ(TempFolder::mode(f.folder.path()), 0700u);
    EXPECT_EQ(TempFolder::mode(f.folder.file(QStringLiteral("library.json"))), 0600u);
    EXPECT_EQ(TempFolder::mode(f.folder.file(QStringLiteral("library.backup.json"))), 0600u);
    EXPECT_EQ(TempFolder::mode(mine), 0600u);
    EXPECT_EQ(TempFolder::mode(f.folder.file(QStringLiteral("notes.txt"))), 0644u)
        << "only our own files are changed";
}

TEST(Persistence, FirstStartIsEmptyAndTheFirstSaveCreatesTheFolder)
{
    TempFolder parent;
    const QString directory = parent.file(QStringLiteral("deep/Tidewell"));
    Persistence persistence(directory, std::make_shared<FakeClock>());
    EXPECT_TRUE(std::holds_alternative<Persistence::Empty>(persistence.loadNow()));

    LibrarySnapshot s;
    Bookmark b;
    b.url = *URL::fromString(QStringLiteral("https://example.com"));
    s.bookmarks = {b};
    EXPECT_TRUE(persistence.saveNow(s));
    EXPECT_EQ(QDir(directory).entryList(QDir::Files), QStringList({QStringLiteral("library.json")}));

    const auto loaded = as<Persistence::Loaded>(persistence.loadNow());
    EXPECT_EQ(loaded.snapshot.bookmarks, s.bookmarks);
    EXPECT_FALSE(loaded.savingBlocked);
}

TEST(Persistence, UnreadableLibraryIsSetAsideWithItsBytesAndTheBackupOffered)
{
    Fixture f;
    const QByteArray broken = libraryOf(4).left(50);
    f.writeLibrary(broken);
    f.writeBackup(libraryOf(0));

    const auto recovered = as<Persistence::Recovered>(f.persistence.loadNow());
    ASSERT_TRUE(recovered.snapshot);
    EXPECT_TRUE(recovered.snapshot->bookmarks.isEmpty()) << "a backup without bookmarks is still offered";
    EXPECT_EQ(recovered.keptAt, f.folder.file(unreadableName));
    EXPECT_TRUE(recovered.backupDate);
    EXPECT_FALSE(f.folder.exists(QStringLiteral("library.json")));
    EXPECT_EQ(f.folder.read(unreadableName), broken);
}

TEST(Persistence, UnreadableLibraryWithoutBackup)
{
    Fixture f;
    f.writeLibrary(QByteArray(R"({"version":1,"bookmarks":[{"id":1}],"categories":[]})"));
    const auto recovered = as<Persistence::Recovered>(f.persistence.loadNow());
    EXPECT_FALSE(recovered.snapshot);
    EXPECT_EQ(recovered.keptAt, f.folder.file(unreadableName));
    EXPECT_FALSE(recovered.backupDate);
    EXPECT_FALSE(recovered.backupUnreadable);
}

// A backup that is there but cannot be read either is told apart from none, and left as it is.
TEST(Persistence, UnreadableLibraryAndUnreadableBackup)
{
    for (const QByteArray& backup : {QByteArray("garbage"), QByteArray(R"({"bookmarks":[{"id":1}]})")}) {
        SCOPED_TRACE(backup.toStdString());
        Fixture f;
        f.writeLibrary("{ broken");
        f.writeBackup(backup);
        const auto recovered = as<Persistence::Recovered>(f.persistence.loadNow());
        EXPECT_FALSE(recovered.snapshot);
        EXPECT_TRUE(recovered.backupUnreadable);
        EXPECT_EQ(recovered.keptAt, f.folder.file(unreadableName));
        EXPECT_EQ(f.folder.read(unreadableName), QByteArray("{ broken"));
        EXPECT_EQ(f.backup(), backup);
    }
}

TEST(Persistence, MissingLibraryFallsBackToABackupWithBookmarksOnly)
{
    Fixture empty;
    empty.writeBackup(libraryOf(0));
    EXPECT_TRUE(std::holds_alternative<Persistence::Empty>(empty.persistence.loadNow()));

    Fixture three;
    three.writeBackup(libraryOf(3));
    const auto recovered = as<Persistence::Recovered>(three.persistence.loadNow());
    ASSERT_TRUE(recovered.snapshot);
    EXPECT_EQ(recovered.snapshot->bookmarks.size(), 3);
    EXPECT_EQ(recovered.keptAt, three.folder.file(QStringLiteral("library.backup.json")));
    EXPECT_TRUE(recovered.backupDate);
    EXPECT_TRUE(three.folder.exists(QStringLiteral("library.backup.json")));

    Fixture broken;
    broken.writeBackup("not json");
    EXPECT_TRUE(std::holds_alternative<Persistence::Empty>(broken.persistence.loadNow()));
}

TEST(Persistence, UnreadableLibraryThatCannotBeMovedIsLockedAndUntouched)
{
    Fixture f;
    const QByteArray broken("{ not json");
    f.writeLibrary(broken);
    // A second failure within the same second finds the stamped name taken.
    f.folder.write(unreadableName, "earlier");
    f.writeBackup(libraryOf(2));

    const auto locked = as<Persistence::Locked>(f.persistence.loadNow());
    EXPECT_EQ(locked.url, f.folder.file(QStringLiteral("library.json")));
    EXPECT_EQ(f.folder.read(QStringLiteral("library.json")), broken);
    EXPECT_EQ(f.folder.read(unreadableName), QByteArray("earlier"));
}

TEST(Persistence, NewerVersionIsLoadedAndCopiedFirst)
{
    Fixture f;
    const QByteArray newer = libraryOf(2, 2);
    f.writeLibrary(newer);
    const auto loaded = as<Persistence::Loaded>(f.persistence.loadNow());
    EXPECT_EQ(loaded.snapshot.version, 2);
    EXPECT_FALSE(loaded.savingBlocked);
    EXPECT_EQ(f.folder.read(newerName), newer);
    EXPECT_EQ(f.backup(), newer) << "the rotation runs as after any good load";
    EXPECT_TRUE(f.persistence.saveNow(LibrarySnapshot{}));
}

TEST(Persistence, NewerVersionWithoutACopyBlocksSaving)
{
    Fixture f;
    const QByteArray newer = libraryOf(2, 3);
    f.writeLibrary(newer);
    f.folder.write(newerName, "taken");

    const auto loaded = as<Persistence::Loaded>(f.persistence.loadNow());
    EXPECT_TRUE(loaded.savingBlocked);
    EXPECT_TRUE(f.persistence.isSavingBlocked());
    EXPECT_FALSE(f.persistence.saveNow(LibrarySnapshot{}));
    EXPECT_EQ(f.folder.read(QStringLiteral("library.json")), newer);
}

// An unreadable backup is replaced too, but never written over: it may hold what a person could
// mend by hand (the start that found it beside an unreadable library began with an empty one, which
// the next start would otherwise rotate over it). Its bytes are set aside first.
TEST(Persistence, BackupRotation)
{
    struct Case {
        int loaded;
        QByteArray backup; // empty: no backup file
        bool replaced;
        bool setAside = false; // the backup's bytes are kept as library-backup-unreadable-<stamp>.json
    };
    const Case cases[] = {
        {100, libraryOf(250), false}, // more than twice as large: kept
        {125, libraryOf(250), true},  // exactly twice: replaced
        {100, libraryOf(201), false},
        {100, libraryOf(200), true},
        {1, QByteArray(R"({"bookmarks":[1,2,3,4,5]})"), true, true}, // large but unreadable
        {1, QByteArray("garbage"), true, true},
        {0, QByteArray("garbage"), true, true}, // the empty library begun beside it
        {0, QByteArray(R"({"version":1,"bookmarks":[{"id":1}],"categories":[]})"), true, true},
        {3, QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backup.left(40).toStdString());
        Fixture f;
        const QByteArray library = libraryOf(c.loaded);
        f.writeLibrary(library);
        if (!c.backup.isEmpty())
            f.writeBackup(c.backup);
        ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(f.persistence.loadNow()));
        EXPECT_EQ(f.backup(), c.replaced ? library : c.backup) << c.loaded << " loaded";
        EXPECT_EQ(f.folder.exists(unreadableBackupName), c.setAside);
        if (c.setAside) {
            EXPECT_EQ(f.folder.read(unreadableBackupName), c.backup);
        }
    }

    // A backup too large for any real library is set aside unread; where its set-aside name is taken,
    // it stays as it is.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "name taken" : "name free");
        Fixture f;
        const QByteArray library = libraryOf(2);
        f.writeLibrary(library);
        f.writeBackup("huge");
        if (taken)
            f.folder.write(unreadableBackupName, "earlier");
        Persistence persistence(f.folder.path(), f.clock,
                                readingWith({{QStringLiteral("library.backup.json"), EFBIG}}));
        ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(persistence.loadNow()));
        EXPECT_EQ(f.backup(), taken ? QByteArray("huge") : library);
        EXPECT_EQ(f.folder.read(unreadableBackupName), taken ? QByteArray("earlier") : QByteArray("huge"));
    }
}

// A held rotation waits for rotateBackup(), the next save or the end of the object, whichever comes
// first, runs once, and always writes the library as read, never a later save.
TEST(Persistence, HeldBackupRotationRunsOnceBeforeAnySave)
{
    enum class Then { askedFor, saved, destroyed };
    for (const Then then : {Then::askedFor, Then::saved, Then::destroyed}) {
        TempFolder folder;
        const QByteArray original = libraryOf(5);
        folder.write(QStringLiteral("library.json"), original);
        folder.write(QStringLiteral("library.backup.json"), "old backup");
        {
            Persistence persistence(folder.path(), std::make_shared<FakeClock>());
            QFuture<Persistence::LoadResult> load = persistence.load(Persistence::Rotation::held);
            load.waitForFinished();
            ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(load.result()));
            EXPECT_EQ(folder.read(QStringLiteral("library.backup.json")), QByteArray("old backup"))
                << "held until asked for";

            if (then == Then::askedFor) {
                persistence.rotateBackup();
                persistence.save(LibrarySnapshot{}).waitForFinished(); // only to wait for the worker
            } else if (then == Then::saved) {
                LibrarySnapshot later;
                later.version = 1;
                EXPECT_TRUE(persistence.save(later).result().written);
            }
            if (then != Then::destroyed) {
                EXPECT_EQ(folder.read(QStringLiteral("library.backup.json")), original) << int(then);
                // Asked for again after it ran, and after a later save: nothing more is written.
                folder.write(QStringLiteral("library.backup.json"), "replaced by hand");
                persistence.rotateBackup();
                persistence.save(LibrarySnapshot{}).waitForFinished();
                EXPECT_EQ(folder.read(QStringLiteral("library.backup.json")), QByteArray("replaced by hand"));
                folder.write(QStringLiteral("library.backup.json"), original);
            }
        }
        EXPECT_EQ(folder.read(QStringLiteral("library.backup.json")), original) << int(then);
    }
}

// A held rotation reads the library file again: when another program changed it since the load,
// what it holds now was never read, and the backup is left alone; a file that still holds the bytes
// loaded is kept as before.
TEST(Persistence, HeldBackupRotationKeepsOnlyTheBytesLoaded)
{
    const QByteArray original = libraryOf(5);
    const QByteArray sameSize = QByteArray(original).replace("example.com/1", "example.com/9");
    ASSERT_EQ(sameSize.size(), original.size());
    const struct {
        const char* name;
        QByteArray onDisk; // empty: the file is gone
        bool kept;
    } cases[] = {
        {"unchanged", original, true},
        {"rewritten with the same bytes", original, true},
        {"other bytes of the same size", sameSize, false},
        {"another library", libraryOf(6), false},
        {"removed", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.writeLibrary(original);
        f.writeBackup("old backup");
        QFuture<Persistence::LoadResult> load = f.persistence.load(Persistence::Rotation::held);
        load.waitForFinished();
        ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(load.result()));
        if (c.onDisk.isEmpty())
            QFile::remove(f.folder.file(QStringLiteral("library.json")));
        else if (qstrcmp(c.name, "unchanged") != 0)
            f.writeLibrary(c.onDisk);
        f.persistence.rotateBackup();
        f.persistence.save(LibrarySnapshot{}).waitForFinished(); // waits for the worker
        EXPECT_EQ(f.backup(), c.kept ? original : QByteArray("old backup"));
    }
}

// A backup that already holds the library as read is not written again, whichever way the rotation
// runs; one that differs in a single byte is replaced.
TEST(Persistence, BackupHoldingTheLibraryIsLeftAsItIs)
{
    const QByteArray library = libraryOf(5);
    const QByteArray oneByteOff = QByteArray(library).replace("example.com/1", "example.com/9");
    ASSERT_EQ(oneByteOff.size(), library.size());
    const QDateTime written(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC);
    enum class Way { now, afterLoad, held };
    for (const Way way : {Way::now, Way::afterLoad, Way::held}) {
        for (const bool same : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "way " << int(way) << (same ? ", same bytes" : ", one byte off"));
            Fixture f;
            f.writeLibrary(library);
            f.writeBackup(same ? library : oneByteOff);
            const QString backupPath = f.folder.file(QStringLiteral("library.backup.json"));
            {
                QFile backup(backupPath);
                ASSERT_TRUE(backup.open(QIODevice::ReadWrite));
                ASSERT_TRUE(backup.setFileTime(written, QFileDevice::FileModificationTime));
            }
            if (way == Way::now) {
                ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(f.persistence.loadNow()));
            } else {
                QFuture<Persistence::LoadResult> load = f.persistence.load(
                    way == Way::held ? Persistence::Rotation::held : Persistence::Rotation::afterLoad);
                load.waitForFinished();
                ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(load.result()));
                f.persistence.rotateBackup();
                f.persistence.save(LibrarySnapshot{}).waitForFinished(); // waits for the worker
            }
            EXPECT_EQ(f.backup(), library);
            EXPECT_EQ(QFileInfo(backupPath).lastModified().toUTC() == written, same);
        }
    }
}

TEST(Persistence, SaveNeverTouchesTheBackup)
{
    Fixture f;
    f.writeBackup("backup bytes");
    EXPECT_TRUE(f.persistence.saveNow(LibrarySnapshot{}));
    EXPECT_EQ(f.backup(), QByteArray("backup bytes"));
    EXPECT_EQ(f.folder.entries(),
              QStringList({QStringLiteral("library.backup.json"), QStringLiteral("library.json")}));
}

TEST(Persistence, SaveFailureIsReportedWithItsReason)
{
    Fixture f;
    QDir(f.folder.path()).mkdir(QStringLiteral("library.json")); // a folder where the file belongs
    QString reason;
    EXPECT_FALSE(f.persistence.saveNow(LibrarySnapshot{}, &reason));
    EXPECT_FALSE(reason.isEmpty());

    // A library folder below a file cannot be made, whoever runs the program.
    f.folder.write(QStringLiteral("plain"), "x");
    Persistence below(f.folder.file(QStringLiteral("plain/Tidewell")), f.clock);
    const Persistence::SaveResult result = below.save(LibrarySnapshot{}).result();
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.reason, QStringLiteral("Not a directory"));
}

TEST(Persistence, WorkerRunsCallsInOrderAndRotatesBeforeTheFirstSave)
{
    Fixture f;
    const QByteArray original = libraryOf(5);
    f.writeLibrary(original);

    QFuture<Persistence::LoadResult> load = f.persistence.load();
    load.waitForFinished();
    ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(load.result()));

    QList<QFuture<Persistence::SaveResult>> saves;
    for (int i = 1; i <= 20; ++i) {
        LibrarySnapshot s;
        s.version = i;
        saves.append(f.persistence.save(s));
    }
    for (QFuture<Persistence::SaveResult>& save : saves)
        EXPECT_TRUE(save.result().written);

    EXPECT_EQ(f.backup(), original) << "the backup holds the library as read, not a later save";
    const std::optional<LibrarySnapshot> last =
        LibraryFile::decode(f.folder.read(QStringLiteral("library.json")));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->version, 20) << "the last save called is the last written";
}

TEST(Persistence, BadLibraryFilesAreKeptAsideByteForByte)
{
    const QByteArray good = libraryOf(3);
    QByteArray wrongType = good;
    wrongType.replace("\"isFavorite\":false", "\"isFavorite\":\"no\"");
    QByteArray bigNumber = good;
    bigNumber.replace("\"openCount\":0", "\"openCount\":123456789012345678901234567890");
    const QByteArray cases[] = {
        good.left(good.size() / 2),
        QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16),
        wrongType,
        bigNumber,
        QByteArray(R"({"version":1,"bookmarks":[],"categories":[],"deep":)") + QByteArray(100000, '[') +
            QByteArray(100000, ']') + '}',
    };
    for (const QByteArray& bad : cases) {
        ASSERT_NE(bad, good);
        Fixture f;
        f.writeLibrary(bad);
        f.writeBackup(good);
        const auto recovered = as<Persistence::Recovered>(f.persistence.loadNow());
        ASSERT_TRUE(recovered.snapshot);
        EXPECT_EQ(recovered.snapshot->bookmarks.size(), 3);
        EXPECT_EQ(f.folder.read(unreadableName), bad);
    }
}

TEST(Persistence, ALibraryThatIsNoRegularFileIsUnreadableAndStaysWhereItIs)
{
    for (const char* kind : {"named pipe", "folder"}) {
        Fixture f;
        const QString library = f.folder.file(QStringLiteral("library.json"));
        if (kind == std::string_view("named pipe"))
            NamedPipe::make(library);
        else
            QDir().mkpath(library);
        const QByteArray backup = libraryOf(3);
        f.writeBackup(backup);

        bool hung = false;
        const Persistence::LoadResult result = NamedPipe::runWithoutHanging(
            {library}, [&] { return f.persistence.loadNow(); }, &hung);
        EXPECT_FALSE(hung) << kind;
        ASSERT_TRUE(std::holds_alternative<Persistence::Locked>(result)) << kind;
        EXPECT_EQ(std::get<Persistence::Locked>(result).url, library);
        // Never renamed, and the backup is left alone.
        EXPECT_EQ(QDir(f.folder.path())
                      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"library.backup.json", "library.json"}))
            << kind;
        EXPECT_TRUE(NamedPipe::isPipe(library) || QFileInfo(library).isDir());
        EXPECT_EQ(f.backup(), backup);
    }
}

TEST(Persistence, ALibraryFileTooLargeForAnyRealLibraryIsSetAsideUnread)
{
    Fixture f;
    f.writeLibrary(libraryOf(1));
    f.writeBackup(libraryOf(3));
    // Sparse: nothing is written to disk, and nothing may be read into memory.
    ASSERT_TRUE(
        QFile::resize(f.folder.file(QStringLiteral("library.json")), Persistence::largestLibraryFile + 1));

    const auto recovered = as<Persistence::Recovered>(f.persistence.loadNow());
    ASSERT_TRUE(recovered.snapshot);
    EXPECT_EQ(recovered.snapshot->bookmarks.size(), 3);
    EXPECT_EQ(recovered.keptAt, f.folder.file(unreadableName));
    EXPECT_EQ(QFileInfo(recovered.keptAt).size(), Persistence::largestLibraryFile + 1);
}

// Running out of memory says nothing of the file: it is neither set aside as damaged nor replaced by
// the backup, and nothing is saved over it this run. The load runs in a child process that may map
// only a little more than it has: enough to read the file, not to parse it.
TEST(Persistence, ALibraryTheMemoryCannotHoldStaysWhereItIsAndIsNotSavedOver)
{
    Fixture f;
    const QByteArray library = libraryOf(25000);
    ASSERT_GT(library.size(), 4 << 20);
    f.writeLibrary(library);
    const QByteArray backup = libraryOf(3);
    f.writeBackup(backup);

    auto loadInLittleMemory = [&f] {
        const rlimit limit{mappedNow() + (rlim_t(16) << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(3);
        const Persistence::LoadResult result = f.persistence.loadNow();
        const auto* locked = std::get_if<Persistence::Locked>(&result);
        std::_Exit(!locked ? 1 : locked->url == f.folder.file(QStringLiteral("library.json")) ? 0 : 2);
    };
    EXPECT_EXIT(loadInLittleMemory(), testing::ExitedWithCode(0), "");

    EXPECT_EQ(f.folder.read(QStringLiteral("library.json")), library);
    EXPECT_EQ(f.backup(), backup);
    EXPECT_FALSE(QFileInfo::exists(f.folder.file(unreadableName)));
}

// A read that fails for a reason of the moment (the disk, a network home, the descriptors or the
// memory at hand) says nothing of the file: it stays where it is, nothing is loaded in its place,
// nothing is saved over it, and the system's reason is told. The backup is neither offered nor
// touched.
TEST(Persistence, AReadErrorOfTheMomentLeavesTheLibraryWhereItIs)
{
    const QByteArray library = libraryOf(5);
    const QByteArray backup = libraryOf(3);
    for (const int error : {EIO, EMFILE, ESTALE, ENOMEM, EACCES, EAGAIN}) {
        SCOPED_TRACE(systemText(error).toStdString());
        TempFolder folder;
        folder.write(QStringLiteral("library.json"), library);
        folder.write(QStringLiteral("library.backup.json"), backup);
        Persistence persistence(folder.path(), std::make_shared<FakeClock>(),
                                readingWith({{QStringLiteral("library.json"), error}}));

        const auto locked = as<Persistence::Locked>(persistence.loadNow());
        EXPECT_EQ(locked.url, folder.file(QStringLiteral("library.json")));
        EXPECT_EQ(locked.reason, systemText(error));
        EXPECT_FALSE(persistence.saveNow(LibrarySnapshot{})) << "never saved over";
        EXPECT_EQ(folder.read(QStringLiteral("library.json")), library);
        EXPECT_EQ(folder.read(QStringLiteral("library.backup.json")), backup);
        EXPECT_EQ(folder.entries(), (QStringList{"library.backup.json", "library.json"}));
    }
}

// The same rule for the backup: one that cannot be read just now is not taken for a missing or
// broken one, so the library does not start empty in its place, and the rotation after a good load
// leaves it as it is. A backup that is missing, too large or broken still counts as none.
TEST(Persistence, ABackupThatCannotBeReadJustNowIsNeitherMissingNorReplaced)
{
    const QString backupName = QStringLiteral("library.backup.json");
    const QByteArray backup = libraryOf(3);
    {
        SCOPED_TRACE("no library file");
        Fixture f;
        f.writeBackup(backup);
        Persistence persistence(f.folder.path(), f.clock, readingWith({{backupName, EIO}}));
        const auto locked = as<Persistence::Locked>(persistence.loadNow());
        EXPECT_EQ(locked.url, f.folder.file(backupName));
        EXPECT_EQ(locked.reason, systemText(EIO));
        EXPECT_FALSE(persistence.saveNow(LibrarySnapshot{}));
        EXPECT_EQ(f.folder.entries(), QStringList{backupName});
    }
    {
        SCOPED_TRACE("a broken library file");
        Fixture f;
        f.writeLibrary("{ broken");
        f.writeBackup(backup);
        Persistence persistence(f.folder.path(), f.clock, readingWith({{backupName, ESTALE}}));
        const auto locked = as<Persistence::Locked>(persistence.loadNow());
        EXPECT_EQ(locked.url, f.folder.file(backupName));
        EXPECT_EQ(locked.reason, systemText(ESTALE));
        EXPECT_EQ(f.folder.read(unreadableName), QByteArray("{ broken"))
            << "the broken file is set aside as before";
        EXPECT_EQ(f.backup(), backup);
    }
    for (const Persistence::Rotation rotation :
         {Persistence::Rotation::afterLoad, Persistence::Rotation::held}) {
        SCOPED_TRACE(rotation == Persistence::Rotation::held ? "held rotation" : "rotation after the load");
        Fixture f;
        const QByteArray library = libraryOf(1);
        f.writeLibrary(library);
        f.writeBackup(backup);
        Persistence persistence(f.folder.path(), f.clock, readingWith({{backupName, EIO}}));
        ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(persistence.load(rotation).result()));
        persistence.rotateBackup();
        EXPECT_TRUE(persistence.save(LibrarySnapshot{}).result().written);
        EXPECT_EQ(f.backup(), backup);
    }
    {
        SCOPED_TRACE("a backup too large is no backup");
        Fixture f;
        f.writeBackup(backup);
        Persistence persistence(f.folder.path(), f.clock, readingWith({{backupName, EFBIG}}));
        EXPECT_TRUE(std::holds_alternative<Persistence::Empty>(persistence.loadNow()));
    }
}

// Running out of memory while encoding is a failed save with its reason, never the end of the
// process; the next save is written as usual.
TEST(Persistence, ASaveThatCannotAllocateFailsWithItsReason)
{
    TempFolder folder;
    auto failing = std::make_shared<std::atomic<bool>>(true);
    Persistence::Setup setup;
    setup.encode = [failing](const LibrarySnapshot& snapshot) {
        if (*failing)
            throw std::bad_alloc();
        return LibraryFile::encode(snapshot);
    };
    Persistence persistence(folder.path(), std::make_shared<FakeClock>(), setup);

    const Persistence::SaveResult result = persistence.save(LibrarySnapshot{}).result();
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.reason, QStringLiteral("Not enough memory to write the library file."));
    QString reason;
    EXPECT_FALSE(persistence.saveNow(LibrarySnapshot{}, &reason));
    EXPECT_EQ(reason, result.reason);
    EXPECT_FALSE(folder.exists(QStringLiteral("library.json")));

    *failing = false;
    EXPECT_TRUE(persistence.save(LibrarySnapshot{}).result().written);
}

// A library folder the person named is theirs: neither it nor the files in it are changed at load,
// while what Tidewell writes there is private. In its own folder Tidewell closes only files it
// names itself.
TEST(Persistence, OnlyOurOwnFolderAndOurOwnFilesAreMadePrivate)
{
    const QStringList ours = {"library.json", "library.backup.json",
                              "library-unreadable-2024-01-01T00-00-00.json"};
    const QStringList theirs = {"notes.txt", "library notes.txt", "library.md", "library-list.txt"};
    for (const bool ownsFolder : {true, false}) {
        SCOPED_TRACE(ownsFolder ? "our folder" : "a folder named by the person");
        TempFolder folder;
        for (const QString& name : ours + theirs) {
            folder.write(name, name == "library.json" ? libraryOf(2) : QByteArray("x"));
            ::chmod(QFile::encodeName(folder.file(name)).constData(), 0644);
        }
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        Persistence::Setup setup;
        setup.ownsFolder = ownsFolder;
        Persistence persistence(folder.path(), std::make_shared<FakeClock>(), setup);
        ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(persistence.loadNow()));

        EXPECT_EQ(TempFolder::mode(folder.path()), ownsFolder ? 0700u : 0755u);
        for (const QString& name : ours) {
            if (name != "library.backup.json") { // written by the rotation: private either way
                EXPECT_EQ(TempFolder::mode(folder.file(name)), ownsFolder ? 0600u : 0644u)
                    << name.toStdString();
            }
        }
        for (const QString& name : theirs)
            EXPECT_EQ(TempFolder::mode(folder.file(name)), 0644u) << name.toStdString();

        ASSERT_TRUE(persistence.saveNow(LibrarySnapshot{}));
        EXPECT_EQ(TempFolder::mode(folder.file("library.json")), 0600u);
        EXPECT_EQ(TempFolder::mode(folder.file("library.backup.json")), 0600u);
    }
}

// Making the library folder private takes permissions away from others only. A library file its
// owner cannot read (a mode of 000, or write only) stays so: it is a read error with the system's
// reason, never made readable, never saved over. Permissions do not stop root, so the load runs in
// a child process as another user, the owner of the folder and the file.
TEST(Persistence, ALibraryFileItsOwnerMadeUnreadableStaysUnreadableAndIsNeverSavedOver)
{
    for (const mode_t unreadable : {0000, 0200}) {
        SCOPED_TRACE(unreadable);
        const QByteArray library = libraryOf(3);
        TempFolder folder;
        folder.write(QStringLiteral("library.json"), library);
        const QByteArray folderPath = QFile::encodeName(folder.path());
        const QByteArray filePath = QFile::encodeName(folder.file(QStringLiteral("library.json")));
        constexpr uid_t owner = 65534;
        if (::getuid() == 0) {
            ASSERT_EQ(::chown(folderPath.constData(), owner, owner), 0);
            ASSERT_EQ(::chown(filePath.constData(), owner, owner), 0);
        }
        ::chmod(folderPath.constData(), 0755);
        ::chmod(filePath.constData(), unreadable);

        const auto loadAsTheOwner = [&] {
            if (::getuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(owner) != 0 || ::setuid(owner) != 0))
                std::_Exit(3);
            Persistence::Setup setup;
            setup.ownsFolder = true;
            Persistence persistence(folder.path(), std::make_shared<FakeClock>(), setup);
            const Persistence::LoadResult result = persistence.loadNow();
            const auto* locked = std::get_if<Persistence::Locked>(&result);
            if (!locked) {
                std::fprintf(stderr, "the library was read\n");
                std::_Exit(1);
            }
            std::fprintf(stderr, "reason: %s\n", locked->reason.toLocal8Bit().constData());
            if (locked->reason != systemText(EACCES) || persistence.saveNow(LibrarySnapshot{}))
                std::_Exit(2);
            std::_Exit(0);
        };
        EXPECT_EXIT(loadAsTheOwner(), testing::ExitedWithCode(0), "");
        EXPECT_EQ(TempFolder::mode(folder.path()), 0700u) << "others' permissions are taken away";
        EXPECT_EQ(TempFolder::mode(folder.file(QStringLiteral("library.json"))), unsigned(unreadable));
        ::chmod(filePath.constData(), 0600);
        EXPECT_EQ(folder.read(QStringLiteral("library.json")), library);
        EXPECT_EQ(folder.entries(), QStringList{"library.json"});
    }
}

// A write cut short by a crash leaves the temporary file of an atomic write behind. The load
// removes those of its own files, once they are old enough that no write can still be under way;
// anything else is left alone.
TEST(Persistence, TemporaryFilesLeftByACrashAreRemovedAtLoad)
{
    Fixture f;
    f.writeLibrary(libraryOf(1));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto write = [&](const QString& name, const QDateTime& when) {
        f.folder.write(name, "part of a write");
        QFile file(f.folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QStringList stale = {"library.json.Ab12Cd", "library.backup.json.zZ09yY"};
    const QStringList kept = {"library.json.bak", "library.json.Ab12Cd.old", "notes.json.Ab12Cd",
                              "library.json.Ab-2Cd"};
    for (const QString& name : stale + kept)
        write(name, old);
    write(QStringLiteral("library.json.Fresh1"), QDateTime::currentDateTimeUtc()); // a write may be under way
    QDir(f.folder.path()).mkdir(QStringLiteral("library.json.Folder"));
    QFile::link(f.folder.file("library.json.bak"), f.folder.file("library.json.Linked"));

    ASSERT_TRUE(std::holds_alternative<Persistence::Loaded>(f.persistence.loadNow()));
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo(f.folder.file(name)).exists()) << name.toStdString();
    for (const QString& name :
         kept + QStringList{"library.json.Fresh1", "library.json.Folder", "library.json.Linked"})
        EXPECT_TRUE(QFileInfo(f.folder.file(name)).exists() || QFileInfo(f.folder.file(name)).isSymLink())
            << name.toStdString();
}

// With a home folder that cannot be written, the reason of the failed save is the folder that could
// not be made ("Permission denied"), not the file that could not be written inside it. Permissions
// do not stop root, so the save runs in a child process as another user.
TEST(Persistence, AFolderThatCannotBeMadeIsTheReasonOfAFailedSave)
{
    TempFolder root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("home")));
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    ::chmod(QFile::encodeName(root.file(QStringLiteral("home"))).constData(), 0555);
    const QString directory = root.file(QStringLiteral("home/.local/share/Tidewell"));

    const auto saveAsAnotherUser = [&] {
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(3);
        Persistence persistence(directory, std::make_shared<FakeClock>());
        QString reason;
        if (persistence.saveNow(LibrarySnapshot{}, &reason))
            std::_Exit(4);
        std::fprintf(stderr, "reason: %s\n", reason.toLocal8Bit().constData());
        std::_Exit(reason == systemText(EACCES) ? 0 : 1);
    };
    EXPECT_EXIT(saveAsAnotherUser(), testing::ExitedWithCode(0), "");
}

// When a session ends with changes the library file cannot take, the whole library goes to a file
// of its own: in the first unsaved folder that exists or can be made (private, as the file is),
// never over another file, and listed oldest first for the next start.
TEST(Persistence, AnUnsavedLibraryIsKeptInAFileOfItsOwn)
{
    TempFolder root;
    root.write(QStringLiteral("plain"), "a file, where a folder cannot be made");
    Persistence::Setup setup;
    setup.unsavedFolders = {root.file(QStringLiteral("plain/state/Tidewell")),
                            root.file(QStringLiteral("cache/Tidewell"))};
    auto clock = std::make_shared<FakeClock>();
    Persistence persistence(root.file(QStringLiteral("library")), clock, setup);
    const std::optional<LibrarySnapshot> library = LibraryFile::decode(libraryOf(4));
    ASSERT_TRUE(library);

    const Persistence::KeepResult first = persistence.keepUnsaved(*library).result();
    EXPECT_EQ(first.path,
              root.file(QStringLiteral("cache/Tidewell/library-unsaved-") + stamp + QStringLiteral(".json")));
    const std::optional<LibrarySnapshot> kept =
        LibraryFile::decode(root.read(QStringLiteral("cache/Tidewell/") + QFileInfo(first.path).fileName()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bookmarks, library->bookmarks);
    EXPECT_EQ(TempFolder::mode(first.path), 0600u);
    EXPECT_EQ(TempFolder::mode(root.file(QStringLiteral("cache"))), 0700u);
    EXPECT_EQ(TempFolder::mode(root.file(QStringLiteral("cache/Tidewell"))), 0700u);
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("library"))))
        << "the library folder is not touched";

    // Within the same second: a name of its own, the first one left as it is.
    const Persistence::KeepResult second = persistence.keepUnsaved(LibrarySnapshot{}).result();
    EXPECT_EQ(Persistence::unsavedStamp(second.path), stamp + QStringLiteral("-2"));
    EXPECT_EQ(
        LibraryFile::decode(root.read(QStringLiteral("cache/Tidewell/") + QFileInfo(first.path).fileName()))
            ->bookmarks.size(),
        4);
    clock->advance(60 * 1000);
    const Persistence::KeepResult third = persistence.keepUnsaved(LibrarySnapshot{}).result();
    EXPECT_EQ(Persistence::unsavedStamp(third.path), QStringLiteral("2025-03-07T14-06-09"));
    root.write(QStringLiteral("cache/Tidewell/library-unsaved-notes.txt"), "not one of ours");
    EXPECT_EQ(persistence.unsavedLibraries().result(), (QStringList{first.path, second.path, third.path}));

    // Nowhere to write: the reason of the last folder tried.
    Persistence::Setup nowhere;
    nowhere.unsavedFolders = {root.file(QStringLiteral("plain/Tidewell"))};
    Persistence stuck(root.file(QStringLiteral("library")), clock, nowhere);
    const Persistence::KeepResult none = stuck.keepUnsaved(*library).result();
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_EQ(none.reason, QStringLiteral("Not a directory"));
    EXPECT_TRUE(stuck.unsavedLibraries().result().isEmpty());
}
