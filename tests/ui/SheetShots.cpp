/*
 * Puts the interface into one state after another and saves a picture of each, named for the state
 * with a suffix for the appearance. Each pass of a test builds its own fixture and window, sets a
 * value on the shared store, looks up the widget that the window made in answer, and saves it. The
 * assertions here check that there is something to photograph; they compare no pictures. Since the
 * shots of a pass share one store, each state is taken back before an unrelated one is set up.
 */
#include "platform/gui/ScreenFit.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/theme/BusyIndicator.h"
#include "ui/windows/SecondaryWindows.h"

#include "ScreenshotFixture.h"
#include "WindowDoubles.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Pictures of the import and insights sheets, Quick Open and the tray search, light and dark; and
// of sheets and windows on a small screen.
namespace {

struct SheetShots : ScreenshotFixture {
    SheetShots()
    {
        // Years of history, opens and stores to import, so every section has something to show.
        store->updateBookmarks([this](QList<Bookmark>& list) {
            // Ages repeat every eight bookmarks, and the extra 20 days per index keep repeats
            // apart: bookmark 1 is 7 years and 20 days old, bookmark 9 is 7 years and 180 days.
            const int yearsAgo[] = {9, 7, 7, 5, 4, 2, 1, 0};
            for (qsizetype i = 0; i < list.size(); ++i) {
                list[i].dateAdded =
                    clock->now().addYears(-yearsAgo[i % 8]).addDays(-static_cast<int>(i) * 20);
                // Counts run 0, 3, 1, 4, 2 and repeat, so every fifth bookmark, from the first,
                // has no opens and its last-opened date is left as it was.
                list[i].openCount = (i * 3) % 5;
                if (list[i].openCount > 0)
                    list[i].lastOpened = clock->now().addDays(-static_cast<int>(i));
            }
        });
        DetectedSource chromium;
        // The kind is picked by its position in allCases() but the name is written by hand, so
        // reordering that list would make the two disagree.
        chromium.kind = BrowserKind::allCases()[1];
        chromium.browserName = QStringLiteral("Chromium");
        chromium.fileURL = QStringLiteral("/home/someone/.config/chromium/Default/Bookmarks");
        chromium.count = 1204;
        DetectedSource firefox;
        firefox.kind = BrowserKind::allCases()[2];
        firefox.browserName = QStringLiteral("Firefox");
        firefox.profileName = QStringLiteral("work");
        firefox.fileURL = QStringLiteral("/home/someone/.mozilla/firefox/work/places.sqlite");
        firefox.count = 312;
        store->setDetectedSources({chromium, firefox});
    }
};

// Presents `which` over `window` and returns the sheet it shows; none when none shows.
template <typename Sheet> Sheet* present(SheetShots& s, QWidget& window, LibraryStore::PresentedSheet which)
{
    // The lookup follows at once, without running the event loop, so it relies on the window
    // building the sheet while the store's value is being set. It finds by type alone: a closed
    // sheet of the same type that still awaits deletion could be returned instead.
    s.store->setPresentedSheet(which);
    return window.findChild<Sheet*>();
}

const char* suffix(AppearanceChoice appearance)
{
    return appearance == AppearanceChoice::dark ? "-dark" : "-light";
}

} // namespace

TEST(ScreenshotTest, SheetsAndPalettes)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        // Declared before the window and the tray search, so it is destroyed after them and the
        // store outlives what refers to it.
        SheetShots s;
        auto w = s.window(appearance);
        const QString tail = QString::fromLatin1(suffix(appearance));

        auto* import = present<ImportSheet>(s, *w, LibraryStore::PresentedSheet::importSources);
        ASSERT_NE(import, nullptr);
        s.save(*import, QStringLiteral("import-sheet") + tail);
        // Tab on the close button: its ring.
        import->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(import));
        import->closeButton()->setFocus(Qt::TabFocusReason);
        s.save(*import, QStringLiteral("import-sheet-focus") + tail);
        // A look and an import that last: their busy indicators.
        s.store->setDiscovering(true);
        s.store->setImporting(true);
        // Moves the fixture's scheduler on instead of waiting in real time; both flags are set
        // first so that the step covers both indicators.
        s.scheduler->advance(BusyIndicator::moment);
        s.save(*import, QStringLiteral("import-sheet-busy") + tail);
        s.store->setDiscovering(false);
        s.store->setImporting(false);
        s.store->setPresentedSheet(std::nullopt);

        auto* insights = present<InsightsSheet>(s, *w, LibraryStore::PresentedSheet::insights);
        ASSERT_NE(insights, nullptr);
        s.save(*insights, QStringLiteral("insights-sheet") + tail);
        // Calling first() on an empty list is invalid, so the rows are checked before one is
        // taken.
        ASSERT_FALSE(insights->rediscoverRows().isEmpty());
        insights->rediscoverRows().first()->setFocus(Qt::TabFocusReason);
        // The parent is saved rather than the row, so the picture shows the ring among the row's
        // surroundings.
        s.save(*insights->rediscoverRows().first()->parentWidget(),
               QStringLiteral("insights-rediscover-focus") + tail);
        s.store->setPresentedSheet(std::nullopt);

        // A history of 35 years with one busy year: every fifth year named, counts grouped.
        const QList<Bookmark> before = s.store->bookmarks();
        // The copy detaches when it is appended to, so `before` keeps the fixture's library for
        // restoring later.
        QList<Bookmark> history = before;
        for (int year = 0; year < 35; ++year)
            for (int i = 0; i < (year == 30 ? 1500 : 1 + year % 4); ++i) {
                history.append(
                    ViewFixture::bookmark(QStringLiteral("https://history%1.example/%2").arg(year).arg(i),
                                          QStringLiteral("Old page")));
                // Year 0 lands 34 years back and year 34 on today, so the busy year 30 is 4 years
                // ago. The other years get 1 to 4 pages each, which makes 1,583 pages added in
                // all.
                history.last().dateAdded = s.clock->now().addYears(-34 + year);
            }
        s.store->setBookmarks(history);
        // Without this the lookup below could return the old insights sheet, drawn for the short
        // history.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the sheet closed above
        insights = present<InsightsSheet>(s, *w, LibraryStore::PresentedSheet::insights);
        ASSERT_NE(insights, nullptr);
        s.save(*insights, QStringLiteral("insights-long-history") + tail);
        s.store->setPresentedSheet(std::nullopt);
        s.store->setBookmarks(before);

        s.store->setQuickOpenPresented(true);
        auto* palette = w->findChild<QuickOpenPalette*>();
        ASSERT_NE(palette, nullptr);
        s.save(*palette, QStringLiteral("quick-open") + tail);
        palette->view()->field()->setText(QStringLiteral("news"));
        // Pressed on the model itself, without a key event, so the picture shows the highlight
        // moved down from the first result.
        palette->view()->model().press(QuickSearchModel::Key::down);
        s.save(*palette, QStringLiteral("quick-open-typed") + tail);
        palette->view()->field()->setText(QStringLiteral("zzzzqqqq"));
        s.save(*palette, QStringLiteral("quick-open-no-matches") + tail);
        s.store->setQuickOpenPresented(false);

        TraySearch tray(*s.store);
        tray.showPopup(QRect(600, 0, 24, 24));
        s.save(*tray.popup(), QStringLiteral("tray-search") + tail);
        tray.view()->field()->setText(QStringLiteral("qt"));
        s.save(*tray.popup(), QStringLiteral("tray-search-typed") + tail);
        tray.view()->field()->setText(QStringLiteral("zzzzqqqq"));
        s.save(*tray.popup(), QStringLiteral("tray-search-no-matches") + tail);
        const QList<Bookmark> library = s.store->bookmarks();
        // Emptied while the popup is open, because a hidden one does not follow the library. The
        // unmatched query is still in the field for this shot.
        s.store->setBookmarks({});
        s.save(*tray.popup(), QStringLiteral("tray-search-empty-library") + tail);
        s.store->setBookmarks(library);
        tray.hidePopup();
    }
}

// Pictures of the insights sheet, the import sheet with nine stores and the tips window on a screen
// of 1600 × 1000 at twice the scale, less a panel. (How sheets and windows fit small screens is
// tested by ScreenFitTest.)
TEST(ScreenshotTest, SheetsAndWindowsOnASmallScreen)
{
    // 1600 × 1000 at twice the scale is 800 × 500 in logical pixels, and the panel takes 30 of the
    // height. Set before any window is made, so that it holds for both appearances.
    ScreenFit::setAvailableAreaSource([](const QWidget&) { return QRect(0, 0, 800, 470); });
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SheetShots s;
        QList<DetectedSource> stores;
        for (int i = 0; i < 9; ++i) {
            DetectedSource store = s.store->detectedSources().first();
            store.profileName = QStringLiteral("Profile %1").arg(i + 1);
            // Gives each copy its own path, ending in 0 to 8, while the profile names run from 1
            // to 9.
            store.fileURL += QString::number(i);
            stores.append(store);
        }
        s.store->setDetectedSources(stores);
        auto w = s.window(appearance);
        const QString tail = QString::fromLatin1(suffix(appearance));

        auto* insights = present<InsightsSheet>(s, *w, LibraryStore::PresentedSheet::insights);
        ASSERT_NE(insights, nullptr);
        s.save(*insights, QStringLiteral("small-screen-insights") + tail);
        s.store->setPresentedSheet(std::nullopt);

        // No deferred deletion needs flushing here, as the sheet just closed is of another type
        // and the lookup cannot pick it up.
        auto* import = present<ImportSheet>(s, *w, LibraryStore::PresentedSheet::importSources);
        ASSERT_NE(import, nullptr);
        s.save(*import, QStringLiteral("small-screen-import-sheet") + tail);
        s.store->setPresentedSheet(std::nullopt);

        SecondaryWindows windows(*s.store, windowDoubles(s.folder));
        QWidget* tips = windows.show(SecondaryWindows::tips);
        ASSERT_NE(tips, nullptr);
        s.save(*tips, QStringLiteral("small-screen-tips") + tail);
    }
    ScreenFit::setAvailableAreaSource({});
}
