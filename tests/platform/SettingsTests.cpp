#include "platform/core/Settings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
