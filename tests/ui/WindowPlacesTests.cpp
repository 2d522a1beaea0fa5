/*
 * Checks how a window's place is turned into text and back, fitted to the screens present, and
 * carried from one window to the next. The first two tests call encode, decode and fit with plain
 * values and need no window. The later ones build the main window on a fixture, whose settings
 * object links one window to the next: hiding the first writes the place, and restoring the second
 * reads it.
 */
#include "platform/core/Settings.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/WindowPlaces.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

using WindowPlaces::Place;

TEST(WindowPlacesTest, PlacesReadBackAndDamagedOnesAreNone)
{
    // The text is x, y, width and height parted by spaces, with a fifth word when maximized.
    // Negative positions are legal, as on a screen left of the primary one.
    EXPECT_EQ(WindowPlaces::encode({QRect(10, -20, 900, 600), false}), QStringLiteral("10 -20 900 600"));
    EXPECT_EQ(WindowPlaces::encode({QRect(0, 0, 900, 600), true}), QStringLiteral("0 0 900 600 maximized"));
    for (const Place& place : {Place{QRect(-1600, 30, 1180, 760), false}, Place{QRect(5, 6, 7, 8), true}})
        EXPECT_EQ(WindowPlaces::decode(WindowPlaces::encode(place)), place);
    // Decoding is all or nothing: a wrong count of fields, an unknown fifth word, letters or
    // fractions, a width or height below one, or a huge width gives no place rather than a
    // repaired one.
    for (const char* damaged : {"", "10 20 30", "10 20 30 40 50", "10 20 30 40 minimized", "a b c d",
                                "1 2 0 40", "1 2 30 -4", "1 2 999999999 40", "1.5 2 30 40"})
        EXPECT_EQ(WindowPlaces::decode(QString::fromLatin1(damaged)), std::nullopt) << damaged;
}

TEST(WindowPlacesTest, WindowsFitTheAvailableAreaOfAScreenThereIsNow)
{
    // The frame lies outside the geometry but must fit as well, so the laptop leaves x 2 to 1598
    // and y 30 to 998, which is 1596 × 968. Centring 1180 × 760 there gives x = 2 + 416 / 2 = 210
    // and y = 30 + 208 / 2 = 134. A window 900 wide that runs past 1598 moves back to x = 698.
    const QMargins frame(2, 30, 2, 2);
    const QRect laptop(0, 0, 1600, 1000);
    const QRect monitor(1600, 0, 1920, 1080);
    // 1920 × 1080 at 200 %, less a panel of 28 points.
    const QRect scaled(0, 28, 960, 512);
    const QSize design(1180, 760);
    struct Case {
        const char* name;
        std::optional<QRect> remembered;
        bool resizable;
        QList<QRect> areas;
        QRect expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"first time: centred", std::nullopt, true, {laptop}, QRect(210, 134, 1180, 760)},
        {"first time on a small screen: no larger than it", std::nullopt, true, {scaled}, QRect(2, 58, 956, 480)},
        {"where it was left", QRect(100, 80, 900, 640), true, {laptop}, QRect(100, 80, 900, 640)},
        {"on the second screen", QRect(1700, 100, 1000, 700), true, {laptop, monitor}, QRect(1700, 100, 1000, 700)},
        {"its screen is gone: centred with its size", QRect(1700, 100, 1000, 700), true, {laptop},
         QRect(300, 164, 1000, 700)},
        {"partly past the right edge: moved back", QRect(1200, 50, 900, 600), true, {laptop}, QRect(698, 50, 900, 600)},
        {"above the top: its title bar brought back", QRect(100, -200, 900, 600), true, {laptop},
         QRect(100, 30, 900, 600)},
        {"larger than its screen now: shrunk", QRect(0, 30, 2360, 1520), true, {laptop}, QRect(2, 30, 1596, 968)},
        {"a window of fixed size keeps its size", QRect(100, 80, 300, 200), false, {laptop}, QRect(100, 80, 1180, 760)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlaces::fit(c.remembered, design, c.resizable, c.areas, c.areas.first(), frame),
                  c.expected);
    }
}

// The main window opens where it was left, maximised when it was, and is remembered when it is
// hidden; at any scale it opens no larger than the screen, its smallest size too.
TEST(WindowPlacesTest, TheMainWindowOpensWhereItWasLeft)
{
    ViewFixture f;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString key = QStringLiteral("mainWindowPlace");
    {
        // The panels belong to the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete a member of f.
        LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}),
                             std::make_shared<ScriptedPrompter>());
        WindowPlaces::restore(window, *f.settings, key, QSize(1180, 760));
        WindowPlaces::remember(window, *f.settings, key);
        EXPECT_TRUE(area.contains(window.geometry())) << "never larger than the screen";
        EXPECT_LE(window.minimumWidth(), area.width());
        EXPECT_LE(window.minimumHeight(), area.height());
        window.show();
        QApplication::processEvents();
        // Moved once the window is shown, so that the stored place differs from the one restore
        // chose and must come from the hiding.
        window.setGeometry(QRect(area.topLeft() + QPoint(40, 50), QSize(720, 480)));
        window.hide();
        EXPECT_EQ(WindowPlaces::decode(f.settings->string(key).value_or(QString())),
                  (Place{QRect(area.topLeft() + QPoint(40, 50), QSize(720, 480)), false}));
    }
    {
        LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}),
                             std::make_shared<ScriptedPrompter>());
        WindowPlaces::restore(window, *f.settings, key, QSize(1180, 760));
        EXPECT_EQ(window.geometry(), QRect(area.topLeft() + QPoint(40, 50), QSize(720, 480)));
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
    // This rectangle ends near x = -4300, y = -4500, clear of the primary screen. The position has
    // to be replaced while the maximized flag survives.
    f.settings->setString(key, WindowPlaces::encode({QRect(-5000, -5000, 700, 500), true}));
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}),
                         std::make_shared<ScriptedPrompter>());
    WindowPlaces::restore(window, *f.settings, key, QSize(1180, 760));
    EXPECT_TRUE(area.contains(window.geometry()));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

// The smallest main window fits a 1920 × 1080 screen at 200 % (960 × 540) with its frame and a panel.
TEST(WindowPlacesTest, TheSmallestMainWindowFitsAScreenAtTwiceTheScale)
{
    ViewFixture f;
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}),
                         std::make_shared<ScriptedPrompter>());
    // The frame takes 2 + 2 of the width and 30 + 2 of the height, leaving 956 × 480, the same
    // room fit finds on the scaled screen above.
    EXPECT_LE(window.minimumWidth(), 960 - 4);
    EXPECT_LE(window.minimumHeight(), 540 - 28 - 32);
}
