#include "platform/core/Settings.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h> // umask, chmod

TEST(Settings, ValuesKeepTheirTypeInTheFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Tidewell/settings.json")); // the folder is made on writing
    {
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
    EXPECT_FALSE(Settings(path).contains("sortOrder"));
}

TEST(Settings, AnUnreadableFileGivesNoValues)
{
    TempFolder folder;
    folder.write("settings.json", "[1, 2");
    Settings settings(folder.file("settings.json"));
    EXPECT_FALSE(settings.contains("sortOrder"));
    settings.setBoolean("autoSync", false);
    EXPECT_EQ(Settings(folder.file("settings.json")).boolean("autoSync"), false);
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
    EXPECT_EQ(TempFolder::mode(folder.file(QStringLiteral("new/Tidewell"))), 0700u);
    EXPECT_EQ(TempFolder::mode(fresh), 0600u);

    // A folder written by an earlier version is closed when the settings are read.
    const QString old = folder.file(QStringLiteral("old/settings.json"));
    QDir(folder.path()).mkdir(QStringLiteral("old"));
    folder.write(QStringLiteral("old/settings.json"), "{}");
    ::chmod(QFile::encodeName(folder.file(QStringLiteral("old"))).constData(), 0755);
    ::chmod(QFile::encodeName(old).constData(), 0644);
    Settings settings(old);
    EXPECT_EQ(TempFolder::mode(folder.file(QStringLiteral("old"))), 0700u);
    EXPECT_EQ(TempFolder::mode(old), 0600u);
}
