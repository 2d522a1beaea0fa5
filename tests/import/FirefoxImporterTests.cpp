/*
 * Writes Places databases into temporary folders, reads them through FirefoxImporter::read and
 * checks the bookmarks, tags, dates and paths that come back, or the ImportError. A second
 * temporary folder receives the importer's working copies, and several tests list it afterwards to
 * prove that success and failure both leave nothing behind. Most tests end the writer's scope
 * before reading; the write-ahead log test keeps it open on purpose. The last two tests cover the
 * cleanup of old working folders and the search for profiles.
 */
#include "import/FirefoxImporter.h"
#include "platform/core/ImportError.h"
#include "support/PlacesDatabase.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Places = PlacesDatabase;

// QDir sorts the entries by name, so callers can compare the result with a list in a fixed order.
QStringList workFolders(const QString& base)
{
    return QDir(base).entryList({FirefoxImporter::workFolderPrefix() + '*'},
                                QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(FirefoxImporter, ReadsFoldersAndTagsOfRealRootRows)
{
    TempFolder folder;
    const QString database = folder.file("places.sqlite");
    {
        // The inner scope destroys the writer before the importer reads the file.
        Places places(database);
        places.addRoots();
        places.place(100, "https://rust-lang.org/");
        places.place(101, "https://unfiled.example/");
        places.place(102, "javascript:alert(1)");
        places.place(103, "https://deep.example/");
        places.place(104, "https://root.example/");
        places.folder(10, 3, "Work");
        places.folder(11, 10, "menu"); // a person's own "menu" reads like the root of that name
        places.folder(12, 1, "tags");  // not the tags root: keeps its title
        places.folder(13, 11, "");     // adds no component
        // Folders under 4, the tags root, are tags. "Rust Lang" and "rust lang" both become
        // "rust-lang" and count once, and the blank title gives no tag.
        places.folder(20, 4, "Rust Lang");
        places.folder(21, 4, "reading");
        places.folder(22, 4, "rust lang");
        places.folder(23, 4, "   ");
        // Entries 31 to 34 point at the same place 100 from inside the tag folders. That shared
        // place is how the tags reach this bookmark, and those four rows do not appear as
        // bookmarks themselves.
        places.entry(30, 1, 10, 100, "Rust", 1700000000000000);
        places.entry(31, 1, 20, 100, "");
        places.entry(32, 1, 21, 100, "");
        places.entry(33, 1, 22, 100, "");
        places.entry(34, 1, 23, 100, "");
        places.entry(35, 1, 5, 101, "Unfiled", 0);
        places.entry(36, 3, 5, std::nullopt, "");         // separator
        places.entry(37, 1, 5, std::nullopt, "no place"); // bookmark without an address
        places.entry(38, 1, 5, 102, "bookmarklet");
        places.entry(39, 1, 13, 103, "Deep", 9000000000000000000LL); // a date no file can hold
        places.entry(40, 1, 12, 104, "In tags folder");
        places.entry(41, 1, 1, 104, "In root");
    }

    TempFolder work;
    const QList<RawBookmark> raws = FirefoxImporter::read(database, work.path());
    struct Expected {
        QString title;
        QStringList path;
        QStringList tags;
        std::optional<QDateTime> date;
    };
    // Rows come back in the order of their ids: 30, 35, 39, 40, 41. The date 1,700,000,000,000,000
    // counts microseconds from 1970 and gives 2023-11-14 22:13:20 UTC, while 0 and the oversized
    // value give no date. A bookmark directly in the root has an empty path.
    const Expected expected[] = {
        {"Rust",
         {"Bookmarks Toolbar", "Work"},
         {"rust-lang", "reading"},
         QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC)},
        {"Unfiled", {"Other Bookmarks"}, {}, std::nullopt},
        {"Deep", {"Bookmarks Toolbar", "Work", "Bookmarks Menu"}, {}, std::nullopt},
        {"In tags folder", {"tags"}, {}, std::nullopt},
        {"In root", {}, {}, std::nullopt},
    };
    // Stops the test on a wrong count, since the loop indexes raws by the expected rows.
    ASSERT_EQ(raws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(raws[i].title, expected[i].title);
        EXPECT_EQ(raws[i].path, expected[i].path);
        EXPECT_EQ(raws[i].tags, expected[i].tags);
        EXPECT_EQ(raws[i].dateAdded, expected[i].date);
        EXPECT_EQ(raws[i].source, BrowserKind::firefox);
    }
    EXPECT_TRUE(workFolders(work.path()).isEmpty());
}

TEST(FirefoxImporter, WithoutATagsRootEveryEntryIsABookmark)
{
    TempFolder folder;
    const QString database = folder.file("places.sqlite");
    {
        Places places(database);
        places.place(100, "https://a.example/");
        places.folder(1, 0, "", "root________");
        // The title "tags" alone does not make a tags root. With this guid the folder is an
        // ordinary one, so entry 31 is a second bookmark of place 100 with the path "tags",
        // "work".
        places.folder(4, 1, "tags", "tagsfolder_____"); // a name Firefox never uses
        places.folder(20, 4, "work");
        places.entry(30, 1, 1, 100, "A");
        places.entry(31, 1, 20, 100, "");
    }
    TempFolder work;
    const QList<RawBookmark> raws = FirefoxImporter::read(database, work.path());
    ASSERT_EQ(raws.size(), 2);
    EXPECT_TRUE(raws[0].tags.isEmpty());
    EXPECT_EQ(raws[1].path, (QStringList{"tags", "work"}));
}

TEST(FirefoxImporter, PathsHoldTheNearest64FoldersAndCyclesEnd)
{
    TempFolder folder;
    const QString database = folder.file("places.sqlite");
    {
        Places places(database);
        places.addRoots();
        places.place(100, "https://deep.example/");
        // Each folder becomes the parent of the next, so the bookmark ends up below f70, with 71
        // folders above it counting the toolbar.
        qint64 parent = 3;
        for (int level = 1; level <= 70; ++level) {
            places.folder(100 + level, parent, QStringLiteral("f%1").arg(level));
            parent = 100 + level;
        }
        places.entry(500, 1, parent, 100, "deep");
        // The two folders are each other's parent, so a walk upwards never meets a root and must
        // be stopped by the limit.
        places.folder(600, 601, "loop a");
        places.folder(601, 600, "loop b");
        places.entry(602, 1, 600, 100, "cycle");
    }
    TempFolder work;
    const QList<RawBookmark> raws = FirefoxImporter::read(database, work.path());
    ASSERT_EQ(raws.size(), 2);
    ASSERT_EQ(raws[0].path.size(), 64);
    // 64 components counted back from f70 reach f7; the toolbar and f1 to f6 are dropped.
    EXPECT_EQ(raws[0].path.first(), "f7");
    EXPECT_EQ(raws[0].path.last(), "f70");
    // The walk goes round the loop until the path is full, and the bookmark is kept.
    EXPECT_EQ(raws[1].path.size(), 64);
}

TEST(FirefoxImporter, ReadsChangesStillInTheWriteAheadLog)
{
    TempFolder folder;
    const QString database = folder.file("places.sqlite");
    // The browser keeps its connection open and has not checkpointed: everything is in "-wal".
    Places browser(database, /*wal=*/true);
    // The connection has to stay open until the read below: when the last connection closes,
    // SQLite moves the log into the main file and deletes it, and the test would prove nothing.
    browser.addRoots();
    browser.place(100, "https://wal.example/");
    browser.entry(30, 1, 3, 100, "From the log");
    ASSERT_TRUE(QFile::exists(database + "-wal"));

    // The main file alone has no bookmarks table yet.
    TempFolder alone;
    // A separate folder keeps the "-wal" file from lying beside this copy. The failure shows that
    // the rows read below can only come from the log.
    ASSERT_TRUE(QFile::copy(database, alone.file("places.sqlite")));
    EXPECT_THROW(FirefoxImporter::read(alone.file("places.sqlite"), alone.path()), ImportError);

    TempFolder work;
    const QList<RawBookmark> raws = FirefoxImporter::read(database, work.path());
    ASSERT_EQ(raws.size(), 1);
    EXPECT_EQ(raws[0].title, "From the log");
    EXPECT_EQ(raws[0].path, (QStringList{"Bookmarks Toolbar"}));
    EXPECT_TRUE(workFolders(work.path()).isEmpty());
}

TEST(FirefoxImporter, BadDatabasesFailAndLeaveNoWorkingCopy)
{
    TempFolder folder;
    folder.write("text.sqlite", "this is not a database");
    // SQLite takes a file of zero bytes for a valid empty database, so the reason is a missing
    // table and not damage.
    folder.write("empty.sqlite", "");
    {
        Places other(folder.file("other.sqlite"));
        other.exec("DROP TABLE moz_bookmarks;");
    }
    TempFolder work;
    const std::pair<const char*, QString> cases[] = {
        {"text.sqlite", UnreadableReason::damaged()},
        {"empty.sqlite", UnreadableReason::notBookmarks()},
        {"other.sqlite", UnreadableReason::notBookmarks()},
    };
    for (const auto& [name, reason] : cases) {
        try {
            FirefoxImporter::read(folder.file(name), work.path());
            ADD_FAILURE() << name;
        } catch (const ImportError& error) {
            EXPECT_EQ(error, ImportError::unreadable("Firefox bookmarks", reason)) << name;
        }
    }
    // The reason is left open here; a missing file just has to raise an ImportError.
    EXPECT_THROW(FirefoxImporter::read(folder.file("missing.sqlite"), work.path()), ImportError);
    EXPECT_TRUE(workFolders(work.path()).isEmpty());
}

TEST(FirefoxImporter, ADamagedOrCutOffDatabaseIsUnreadableNotShort)
{
    // Bookmarks written last fill the last pages: the damage below falls in the rows being read.
    TempFolder folder;
    const QString intact = folder.file("intact.sqlite");
    {
        Places places(intact);
        places.addRoots();
        // One transaction for all 4000 rows spares a commit to disk for each insert.
        places.exec("BEGIN;");
        for (int i = 0; i < 2000; ++i)
            places.place(1000 + i, QStringLiteral("https://site%1.example/").arg(i));
        for (int i = 0; i < 2000; ++i)
            places.entry(1000 + i, 1, 3, 1000 + i,
                         QStringLiteral("A bookmark with a title of some length, number %1").arg(i));
        places.exec("COMMIT;");
    }
    TempFolder work;
    // Proves that the undamaged file yields all 2000 bookmarks, so the failures below come from
    // the damage alone.
    ASSERT_EQ(FirefoxImporter::read(intact, work.path()).size(), 2000);
    const QByteArray whole = [&] {
        QFile file(intact);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // Guards the offset below: with more than 40 pages of 4096 bytes, three quarters of the file
    // is at least page 30, well past the start.
    ASSERT_GT(whole.size(), 40 * 4096);

    struct Case {
        const char* damage;
        QByteArray bytes;
    };
    const qsizetype page = 4096;
    // Dividing and multiplying by the page size rounds down to a page boundary: 163,841 bytes give
    // 122,880, exactly 30 pages.
    const qsizetype late = (whole.size() * 3 / 4) / page * page;
    // The first two cases shorten the file; the last two keep its length and replace a single
    // page, so a check of the size alone would not catch them.
    const std::vector<Case> cases{
        {"cut at a page boundary", whole.left(late)},
        {"cut inside a page", whole.left(late + 1234)},
        {"a page overwritten", whole.left(late) + QByteArray(page, '\xff') + whole.mid(late + page)},
        {"a page zeroed", whole.left(late) + QByteArray(page, '\0') + whole.mid(late + page)},
    };
    for (const Case& c : cases) {
        folder.write("damaged.sqlite", c.bytes);
        try {
            const QList<RawBookmark> read = FirefoxImporter::read(folder.file("damaged.sqlite"), work.path());
            // Reaching this line means that part of the bookmarks was lost without notice, so the
            // message tells how many were read.
            ADD_FAILURE() << c.damage << ": read " << read.size() << " bookmarks";
        } catch (const ImportError& error) {
            EXPECT_EQ(error, ImportError::unreadable("Firefox bookmarks", UnreadableReason::damaged()))
                << c.damage;
        }
    }
    EXPECT_TRUE(workFolders(work.path()).isEmpty());
}

TEST(FirefoxImporter, RemovesLeftoversOfEarlierRunsButNotFoldersInUse)
{
    TempFolder folder;
    {
        Places places(folder.file("places.sqlite"));
        places.addRoots();
    }
    TempFolder work;
    const QString prefix = FirefoxImporter::workFolderPrefix();
    auto makeOld = [&](const QString& name) {
        QDir(work.path()).mkpath(name + "/sub");
        work.write(name + "/places.sqlite", "history");
        // The times are set back an hour as the last step, because creating entries inside a
        // folder renews its modification time.
        const struct timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(work.file(name)).constData(), old, 0);
    };
    const QString crashed = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString busy = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    makeOld(crashed);
    QDir(work.path()).mkpath(busy);
    // The lock file is created before the folder is aged; the other way round, its creation would
    // make the folder look new again.
    const int lock =
        ::open(QFile::encodeName(work.file(busy + "/.lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    // The lock belongs to this open descriptor, so the importer meets it as held even though both
    // run in one process.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    makeOld(busy);
    // This folder has no lock, but it was made a moment ago, which is enough to keep it.
    const QString recent = prefix + "recent";
    QDir(work.path()).mkpath(recent);

    FirefoxImporter::read(folder.file("places.sqlite"), work.path());
    // The crashed folder is gone although it still had contents, and so is the folder of this
    // read. A UUID starts with a hex digit, which sorts before the "r" of "recent", so the order
    // is fixed.
    EXPECT_EQ(workFolders(work.path()), (QStringList{busy, recent}));
    ::close(lock);
}

TEST(FirefoxImporter, ListsProfilesWithADatabase)
{
    TempFolder profiles;
    QDir(profiles.path()).mkpath("abc.default");
    QDir(profiles.path()).mkpath("def.work");
    QDir(profiles.path()).mkpath("empty.profile");
    // Empty files will do, because the search looks for the database by name and does not read it.
    // The profile without one is left out.
    profiles.write("abc.default/places.sqlite", "");
    profiles.write("def.work/places.sqlite", "");
    QStringList found = FirefoxImporter::profileDatabases(profiles.path());
    // Sorted because the test does not rely on the order in which profiles are found.
    found.sort();
    EXPECT_EQ(found, (QStringList{profiles.file("abc.default/places.sqlite"),
                                  profiles.file("def.work/places.sqlite")}));
    // A profiles folder that does not exist gives an empty list instead of an error.
    EXPECT_TRUE(FirefoxImporter::profileDatabases(profiles.file("missing")).isEmpty());
}
