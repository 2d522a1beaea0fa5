#include "platform/gui/DialogFilePanels.h"

#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

// File panels start in the home folder (never the process's working folder), then where the last
// chosen file was, as long as that folder still exists.
TEST(PanelFolderTest, HomeFirstThenTheLastFolderUsed)
{
    TempFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("exports")));
    PanelFolder panel;
    EXPECT_EQ(panel.start(), QDir::homePath());
    panel.remember({});
    EXPECT_EQ(panel.start(), QDir::homePath());
    panel.remember(
        {folder.file(QStringLiteral("exports/Tidewell.html")), folder.file(QStringLiteral("other.html"))});
    EXPECT_EQ(panel.start(), QDir(folder.file(QStringLiteral("exports"))).absolutePath());
    panel.remember({folder.file(QStringLiteral("gone/bookmarks.html"))});
    EXPECT_EQ(panel.start(), QDir::homePath());
}
