/*
 * Writes a library into a temporary folder, loads it through Persistence and checks the count that
 * StartupWindow shows for the result.
 */
#include "platform/testing/FakeClock.h"
#include "store/LibraryFile.h"
#include "store/Persistence.h"
#include "support/TempFolder.h"
#include "ui/StartupWindow.h"

#include <gtest/gtest.h>

TEST(StartupWindow, ShowsHowManyBookmarksTheLibraryFolderHolds)
{
    TempFolder folder;
    LibrarySnapshot library;
    // Four digits, so that the status text has to group them.
    for (int i = 0; i < 1234; ++i) {
        Bookmark b;
        b.url = *URL::fromString(QStringLiteral("https://example.com/") + QString::number(i));
        library.bookmarks.append(b);
    }
    folder.write(QStringLiteral("library.json"), LibraryFile::encode(library));

    Persistence persistence(folder.path(), std::make_shared<FakeClock>());
    StartupWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tidewell"));
    window.showResult(persistence.loadNow());
    EXPECT_EQ(window.statusText(), QStringLiteral("1,234 bookmarks"));

    // Unset, the variable reads as empty and no picture is saved.
    const QString shot = qEnvironmentVariable("TIDEWELL_SCREENSHOT_DIR");
    if (!shot.isEmpty())
        window.grab().save(shot + QStringLiteral("/startup-window.png"));

    // A second result on the same window must replace the first count.
    window.showResult(Persistence::Empty{});
    EXPECT_EQ(window.statusText(), QStringLiteral("0 bookmarks"));
}
