/*
 * Checks how settings are kept in a JSON file, from the first write to reading back after damage.
 * Most tests prepare a temporary folder, build a Settings on a path in it and then look at the
 * values and at what is left in the folder. Building the object already does work: it reads the
 * file, moves an unreadable one aside, narrows permissions and removes old temporary files. The
 * setters then report whether the value reached the file. A second Settings on the same path shows
 * what was really stored.
 */
#include "platform/core/Settings.h"
#include "platform/testing/FakeClock.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h> // umask, chmod

TEST(Settings, ValuesKeepTheirTypeInTheFile)
{
    TempFolder folder;
    const QString path =
        folder.file(QStringLiteral("Tidewell/settings.json")); // the folder is made on writing
    {
        // Gone at the end of this block, so the values read below can come only from the file.
        Settings settings(path);
        EXPECT_TRUE(settings.setString("sortOrder", "name"));
        EXPECT_TRUE(settings.setBoolean("shownFirstRunTip", true));
        EXPECT_TRUE(settings.setString("autoSync", "true"));
    }
    Settings reopened(path);
    EXPECT_EQ(reopened.string("sortOrder"), QStringLiteral("name"));
    EXPECT_EQ(reopened.boolean("shownFirstRunTip"), true);
    EXPECT_FALSE(reopened.boolean("autoSync")); // a text is not a Boolean, whatever it says
    EXPECT_FALSE(reopened.string("shownFirstRunTip"));
    EXPECT_FALSE(reopened.boolean("missing"));

    EXPECT_TRUE(reopened.remove("sortOrder"));
    // A fresh object is asked, since the one that removed the key would show only its own memory.
    EXPECT_FALSE(Settings(path).contains("sortOrder"));
}

TEST(Settings, AnUnreadableFileIsSetAsideAndTheDefaultsStart)
{
    // Broken in different ways: a list cut short, an empty file, valid JSON that is a list and not
    // an object, an object cut short, and bytes that are not UTF-8 text.
    const QByteArray cases[] = {"[1, 2", "", "[true]", "{\"sortOrder\":", QByteArray("\xff\xfe\x00{", 4)};
    auto clock = std::make_shared<FakeClock>();
    // The name carries the clock's time, so the test needs the fake clock to know it beforehand.
    const QString keptName = QStringLiteral("settings-unreadable-2025-03-07T14-05-09.json");
    for (const QByteArray& bad : cases) {
        TempFolder folder;
        folder.write("settings.json", bad);
        Settings settings(folder.file("settings.json"), clock);
        EXPECT_TRUE(settings.startedFromDefaults());
        EXPECT_FALSE(settings.contains("sortOrder"));
        EXPECT_EQ(settings.setAsidePath(), folder.file(keptName));
        EXPECT_EQ(folder.read(keptName), bad) << "kept byte for byte";

        EXPECT_TRUE(settings.setBoolean("autoSync", false));
        // With the clock unchanged, setting a file aside again would aim at the same name. The
        // checks below show that the new file is readable and the kept copy still holds the bad
        // bytes.
        Settings reopened(folder.file("settings.json"), clock);
        EXPECT_EQ(reopened.boolean("autoSync"), false);
        EXPECT_FALSE(reopened.startedFromDefaults());
        EXPECT_EQ(folder.read(keptName), bad) << "never written over";
    }
}

TEST(Settings, AnUnreadableFileThatCannotBeMovedIsNeverWrittenOver)
{
    TempFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("settings.json")); // not a file: never renamed
    Settings settings(folder.file("settings.json"));
    EXPECT_TRUE(settings.startedFromDefaults());
    EXPECT_TRUE(settings.setAsidePath().isEmpty());
    // False speaks of the file only: the value is still set for this object, as the next check
    // shows.
    EXPECT_FALSE(settings.setBoolean("autoSync", true));
    EXPECT_EQ(settings.boolean("autoSync"), true) << "kept in memory";
    EXPECT_TRUE(QFileInfo(folder.file("settings.json")).isDir());
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("settings.json")});

    EXPECT_FALSE(Settings(folder.file("missing.json")).startedFromDefaults())
        << "a missing file is a first start";
}

TEST(Settings, TheDefaultFileIsInTheConfigurationFolder)
{
    EXPECT_TRUE(Settings::defaultFilePath().endsWith(QStringLiteral("/Tidewell/settings.json")));
    EXPECT_TRUE(Settings::inMemory()->setBoolean("x", true));
}

TEST(Settings, TheFileAndItsFolderArePrivate)
{
    ::umask(022);
    TempFolder folder;
    const QString fresh = folder.file(QStringLiteral("new/Tidewell/settings.json"));
    EXPECT_TRUE(Settings(fresh).setBoolean("autoSync", true));
    // Under umask 022 a folder made the plain way would get 0755 and a file 0644, so these modes
    // show that Settings asks for narrower ones itself.
    EXPECT_EQ(TempFolder::mode(folder.file(QStringLiteral("new/Tidewell"))), 0700u);
    EXPECT_EQ(TempFolder::mode(fresh), 0600u);

    // A folder written by an earlier version is closed when the settings are read.
    const QString old = folder.file(QStringLiteral("old/settings.json"));
    QDir(folder.path()).mkdir(QStringLiteral("old"));
    folder.write(QStringLiteral("old/settings.json"), "{}");
    // Begins with "settings" like the real file, so picking files by that beginning alone would
    // change its mode too.
    const QString theirs = folder.file(QStringLiteral("old/settings for my other tools.txt"));
    folder.write(QStringLiteral("old/settings for my other tools.txt"), "not ours");
    ::chmod(QFile::encodeName(folder.file(QStringLiteral("old"))).constData(), 0755);
    ::chmod(QFile::encodeName(old).constData(), 0644);
    ::chmod(QFile::encodeName(theirs).constData(), 0644);
    Settings settings(old);
    EXPECT_EQ(TempFolder::mode(folder.file(QStringLiteral("old"))), 0700u);
    EXPECT_EQ(TempFolder::mode(old), 0600u);
    EXPECT_EQ(TempFolder::mode(theirs), 0644u) << "only files Tidewell names itself";
}

// No settings file is anywhere near 16 MB: a larger one is never read into memory, but set aside as
// unreadable like a broken one, and the settings start from the defaults.
TEST(Settings, AFileTooLargeForAnySettingsIsSetAsideUnread)
{
    TempFolder folder;
    // Well-formed JSON with a known key, so nothing but its size can get it refused. The padding
    // alone is as long as the limit, and the text around it takes the file over.
    const QByteArray huge = QByteArray("{\"sortOrder\":\"name\",\"padding\":\"") +
                            QByteArray(Settings::largestFile, 'x') + QByteArray("\"}");
    folder.write(QStringLiteral("settings.json"), huge);
    Settings settings(folder.file(QStringLiteral("settings.json")), std::make_shared<FakeClock>());
    EXPECT_TRUE(settings.startedFromDefaults());
    EXPECT_FALSE(settings.contains(QStringLiteral("sortOrder")));
    EXPECT_EQ(settings.setAsidePath(),
              folder.file(QStringLiteral("settings-unreadable-2025-03-07T14-05-09.json")));
    EXPECT_EQ(QFileInfo(settings.setAsidePath()).size(), huge.size()) << "kept whole";

    // The same key in a small file is read, in the place the large one was moved from.
    folder.write(QStringLiteral("settings.json"), "{\"sortOrder\":\"name\"}");
    EXPECT_EQ(Settings(folder.file(QStringLiteral("settings.json"))).string(QStringLiteral("sortOrder")),
              QStringLiteral("name"));
}

// What a crash in the middle of writing the settings leaves behind is removed when they are read
// again, once it is old enough that no write can still be under way.
TEST(Settings, TemporaryFilesLeftByACrashAreRemoved)
{
    TempFolder folder;
    folder.write(QStringLiteral("settings.json"), "{}");
    // The time is set after the content, because writing would move it back to now. A failed
    // ASSERT_TRUE leaves only this lambda: the test is marked as failed but goes on.
    const auto write = [&](const QString& name, const QDateTime& when) {
        folder.write(name, "{\"half");
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-600);
    // Of these three only the first goes: it has the settings file's name with an ending and is
    // 600 seconds old. The second has such a name but is new, and the third is as old but belongs
    // to another file.
    write(QStringLiteral("settings.json.aBcDeF"), old);
    write(QStringLiteral("settings.json.Fresh1"), QDateTime::currentDateTimeUtc());
    write(QStringLiteral("notes.json.aBcDeF"), old);

    Settings settings(folder.file(QStringLiteral("settings.json")));
    EXPECT_FALSE(settings.startedFromDefaults());
    EXPECT_EQ(folder.entries(), (QStringList{"notes.json.aBcDeF", "settings.json", "settings.json.Fresh1"}));
}
