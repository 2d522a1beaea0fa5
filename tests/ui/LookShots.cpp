/*
 * Builds windows and menus in states that need special data and saves a picture of each. The
 * long-name library fills the store first, then one window is resized, selected in and saved for
 * each appearance. The toast is grabbed from the screen twice, with the fixture's scheduler moved
 * on in between, and the menus are saved while open in a dark window.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkMenu.h"

#include "ScreenshotFixture.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>

// The looks that need a state of their own: cards with long category names at both window widths,
// every category colour's chip in both palettes, a toast and the same window after it expired, and a
// dark menu with disabled entries.
namespace {

// Adds a library whose texts are long enough to test how cards shorten and wrap them.
struct LookShots : ScreenshotFixture {
    // Twelve categories with long names, one per colour, each holding a bookmark with a long host, some
    // with long tags, and a bookmark on an address written as numbers.
    void fillLongNames()
    {
        const QStringList names = {
            QStringLiteral("Productivity & Tools"),       QStringLiteral("Development & Engineering"),
            QStringLiteral("News & Long Reads"),          QStringLiteral("Travel Planning Ideas"),
            QStringLiteral("Personal Finance & Banking"), QStringLiteral("Design Inspiration"),
            QStringLiteral("Cooking & Recipes"),          QStringLiteral("Health & Fitness"),
            QStringLiteral("Entertainment & Streaming"),  QStringLiteral("Shopping Lists"),
            QStringLiteral("Learning & Courses"),         QStringLiteral("Home & Garden Projects")};
        // Paired with the names by position, so both lists must have the same length; a shorter
        // one here would be read past its end.
        const QStringList hosts = {
            QStringLiteral("1password.com"),       QStringLiteral("developer.mozilla.org"),
            QStringLiteral("www.theatlantic.com"), QStringLiteral("www.lonelyplanet.com"),
            QStringLiteral("www.nerdwallet.com"),  QStringLiteral("dribbble.com"),
            QStringLiteral("www.seriouseats.com"), QStringLiteral("www.strava.com"),
            QStringLiteral("www.netflix.com"),     QStringLiteral("www.amazon.co.uk"),
            QStringLiteral("www.coursera.org"),    QStringLiteral("www.gardenersworld.com")};
        QList<BookmarkCategory> categories;
        QList<Bookmark> bookmarks;
        for (int i = 0; i < names.size(); ++i) {
            // The position is also the colour index, 0 to 11, so no two categories share one.
            categories.append(category(names[i], QStringLiteral("folder"), i));
            Bookmark b = bookmark(QStringLiteral("https://") + hosts[i] + QStringLiteral("/"),
                                  names[i] + QStringLiteral(" — a page worth keeping"));
            // Taken from the category just appended, which ties the bookmark to it.
            b.categoryID = categories.last().id;
            // Positions 0, 3, 6 and 9 get short tags, 1, 4, 7 and 10 long ones, and 2, 5, 8 and 11
            // none, so cards with and without tags stand side by side.
            if (i % 3 == 0)
                b.tags = QStringList{QStringLiteral("work"), QStringLiteral("later"), QStringLiteral("read")};
            if (i % 3 == 1)
                b.tags = QStringList{QStringLiteral("javascript"), QStringLiteral("typescript"),
                                     QStringLiteral("webdev")};
            // Positions 1, 5 and 9 are favorites: two with long tags... no, 1 has long tags, 5
            // none and 9 short ones, so the star appears with each kind.
            b.isFavorite = i % 4 == 1;
            bookmarks.append(b);
        }
        // A site on an address written as numbers: its tile shows a globe.
        bookmarks.append(
            bookmark(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("Local dashboard")));
        // Categories go in first, so the ids the bookmarks refer to are known when these arrive.
        store->setCategories(categories);
        store->setBookmarks(bookmarks);
    }
};

} // namespace

TEST(ScreenshotTest, GridWithLongCategoryNames)
{
    LookShots s;
    s.fillLongNames();
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        auto w = s.window(appearance);
        const QString look =
            appearance == AppearanceChoice::light ? QStringLiteral("light") : QStringLiteral("dark");
        // The wide size is saved before the narrow one, with the same window resized in between;
        // its height stays the same.
        for (const int width : {1440, 1180}) {
            w->resize(width, 760);
            // Lets the grid lay out its cards for the new width before the picture is taken.
            QApplication::processEvents();
            // Gives names such as "grid-long-names-1440-light", one for each width and look.
            s.save(*w, QStringLiteral("grid-long-names-%1-%2").arg(width).arg(look));
        }
        // Selects the first two bookmarks at the narrower width, the last one set by the loop.
        s.store->setSelectedBookmarks({s.store->bookmarks()[0].id, s.store->bookmarks()[1].id});
        s.save(*w, QStringLiteral("grid-long-names-selected-%1").arg(look));
        // The store is shared by both rounds; without this the dark pictures would start with two
        // selected cards.
        s.store->setSelectedBookmarks({});
    }
}

TEST(ScreenshotTest, ToastBeforeAndAfterExpiry)
{
    using namespace std::chrono_literals;
    LookShots s;
    auto w = s.window(AppearanceChoice::light);
    // The toast needs an action to show its button; it does nothing because nobody presses it.
    s.store->showToast(QStringLiteral("sparkles"), QStringLiteral("Sorted 300 bookmarks into 14 categories"),
                       QStringLiteral("Undo"), [] {});
    QApplication::processEvents();
    // Takes the window's pixels from the screen after pending events have run, so the picture has
    // what is painted at that moment.
    const auto onScreen = [&w] {
        QApplication::processEvents();
        return w->screen()->grabWindow(w->winId());
    };
    ASSERT_TRUE(onScreen().save(QDir(s.folderPath).filePath(QStringLiteral("toast-shown.png"))));
    // Moves the fixture's scheduler on by six seconds instead of waiting, so the second picture is
    // taken at once.
    s.scheduler->advance(6s);
    ASSERT_TRUE(onScreen().save(QDir(s.folderPath).filePath(QStringLiteral("toast-expired.png"))));
}

TEST(ScreenshotTest, DarkMenuWithDisabledEntries)
{
    LookShots s;
    auto w = s.window(AppearanceChoice::dark);
    // Declared after the window, so it is destroyed first and its parent never deletes it.
    QMenu menu(w.get());
    menu.addAction(QStringLiteral("Undo Delete"));
    menu.addAction(QStringLiteral("Redo"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"));
    menu.addAction(QStringLiteral("Open All in Browser"))->setEnabled(false);
    // Gives the menu its full size before it is shown and saved.
    menu.adjustSize();
    menu.show();
    s.save(menu, QStringLiteral("menu-dark-disabled"));
    menu.close();
    // The real context menu of the second bookmark, for comparison with the one put together by
    // hand above.
    QMenu* context = BookmarkMenu::build(*s.store, s.at(1), w.get());
    context->adjustSize();
    context->show();
    s.save(*context, QStringLiteral("context-menu-dark"));
    context->close();
}
