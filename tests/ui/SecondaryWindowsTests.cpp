/*
 * Checks the tips' texts and shortcut table, the layout of the tips window, and how
 * SecondaryWindows makes, shows and reopens the tips, feedback and settings windows. A window is
 * asked for by its identifier, either directly through show or by a signal from the library
 * window's content view once attach has joined the two. The tests rely on a closed window staying
 * alive, so that the next request returns the same object with its text and place. Positions must
 * also outlive the set of windows, which a second set over the same store proves.
 */
#include "platform/core/LoginItem.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/CommandKeys.h"
#include "ui/root/ContentView.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "ShownTexts.h"
#include "ViewFixture.h"
#include "WindowDoubles.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// The base class is built first, so the store and the folder exist by the time the windows are
// made from them.
struct WindowsFixture : ViewFixture {
    SecondaryWindows windows{*store, dependencies()};

    // Builds new dependencies over the same folder with each call; the reopening test calls it a
    // second time to act out a restart.
    SecondaryWindows::Dependencies dependencies() { return windowDoubles(folder); }
};

} // namespace

TEST(TipsContent, TheTablesNameKeysAsThisSystemWritesThem)
{
    const QList<Tip> tips = TipsContent::defaultTips();
    QStringList titles;
    for (const Tip& tip : tips)
        titles << tip.title;
    // The order counts as well as the wording, and the checks below pick tips by index.
    EXPECT_EQ(titles, (QStringList{"Organize", "Stays in sync", "Add links", "Broken links", "Undo",
                                   "Take it with you"}));
    EXPECT_EQ(tips[0].text,
              "Tidewell designs categories for your bookmarks and files them, on this computer. Move a "
              "bookmark by hand and it stays put; Tidewell also learns the site for next time.");
    EXPECT_TRUE(tips[2].text.endsWith("or copy a link and press Ctrl+Shift+V."))
        << tips[2].text.toStdString();

    // Compared as a whole list, so a shortcut that is added, dropped, moved or reworded has to be
    // changed here too.
    const QList<ShortcutTip> expected = {
        {"Quick Open", "Ctrl+K"},
        {"Quick Open from any app", "Ctrl+Alt+B"},
        {"Search", "Ctrl+F"},
        {"Grid / List", "Ctrl+1 / Ctrl+2"},
        {"Import from Browsers", "Ctrl+Shift+I"},
        {"Add Link from Clipboard", "Ctrl+Shift+V"},
        {"Sort New Bookmarks", "Ctrl+Shift+R"},
        {"Export", "Ctrl+E"},
        {"Filter by site or category", "site:github in:design"},
        {"Move between cards", "Arrow keys"},
        {"Open / Star / Delete", "Return / Space / Backspace"},
        {"Select several", "Ctrl+click, Shift+click"},
    };
    EXPECT_EQ(TipsContent::defaultShortcuts(), expected);
}

TEST(TipsWindow, TwoColumnsSizedToTheirContent)
{
    QList<Tip> tips = TipsContent::defaultTips();
    // 23 characters times 12 makes 276, far too many for one line of the 360 pixel column, so this
    // tip has to wrap.
    tips[1].text = QStringLiteral("A long tip that wraps. ").repeated(12);
    TipsWindow window(tips);
    // Not shown at all, yet its height is compared below: the window must have its final size as
    // soon as it is constructed.
    const TipsWindow plain;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 28 + 360 + 28 + the keys' column + 28, the keys' column at least 250 and wide enough for every row.
    EXPECT_GE(window.shortcutsColumnWidth(), 250);
    // With the keys' column at its minimum of 250 this comes to 28 + 360 + 28 + 250 + 28 = 694.
    EXPECT_EQ(window.width(), 28 + 360 + 28 + window.shortcutsColumnWidth() + 28);
    EXPECT_GT(window.height(), plain.height()); // the long tip pushed the rows below it down
    // Equal limits mean that the user can't resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.tipsColumn()->count(), 6 + 1); // six rows and the closing stretch
    EXPECT_EQ(window.shortcutGrid()->rowCount(), 12);
    // Nothing is cut short: each wrapped text is as tall as its lines.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // A wrapped label's size hint says little about the width it was given, so its height is
        // checked against the height its text needs at that width. An unwrapped label needs the
        // full width of its hint instead.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        // Labels with text must not be left on Qt's default AutoText, which would render text that
        // looks like markup as rich text. Picture labels are exempt.
        if (label->pixmap().isNull()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST(SecondaryWindows, OneWindowPerIdentifierMadeOnFirstRequest)
{
    WindowsFixture f;
    for (const QString& id :
         {SecondaryWindows::tips, SecondaryWindows::feedback, SecondaryWindows::settings}) {
        // Looking a window up doesn't make it; only show does.
        EXPECT_EQ(f.windows.window(id), nullptr);
        QWidget* first = f.windows.show(id);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(first->isWindow());
        // Closing must hide the window without deleting it, or the pointer compared on the next
        // line would dangle.
        first->close();
        EXPECT_EQ(f.windows.show(id), first); // shown again, not made again
        EXPECT_TRUE(first->isVisible());
    }
    // The plain strings reach the windows made through the constants, so the two spellings must
    // stay equal.
    EXPECT_NE(qobject_cast<TipsWindow*>(f.windows.window("tips")), nullptr);
    EXPECT_NE(qobject_cast<FeedbackWindow*>(f.windows.window("feedback")), nullptr);
    EXPECT_NE(qobject_cast<SettingsWindow*>(f.windows.window("settings")), nullptr);
    // An unknown identifier yields null and no window.
    EXPECT_EQ(f.windows.show("main-menu"), nullptr);
}

TEST(SecondaryWindows, TheRootsRequestsOpenTipsAndFeedback)
{
    WindowsFixture f;
    f.fillLibrary();
    // The deleter does nothing because the panels belong to the fixture. The window is declared
    // after the fixture and so is gone before them.
    LibraryWindow main(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    f.windows.attach(main);
    // Emitting the signal by hand takes the place of a click in the content view; the request then
    // travels through the connection made by attach.
    emit main.contentView()->windowRequested(QStringLiteral("tips"));
    ASSERT_NE(f.windows.window("tips"), nullptr);
    EXPECT_TRUE(f.windows.window("tips")->isVisible());
    emit main.contentView()->windowRequested(QStringLiteral("feedback"));
    ASSERT_NE(f.windows.window("feedback"), nullptr);
    EXPECT_TRUE(f.windows.window("feedback")->isVisible());

    // The feedback window's Cancel closes it; the next request shows the same one with its text.
    auto* feedback = qobject_cast<FeedbackWindow*>(f.windows.window("feedback"));
    QTest::keyClicks(feedback->messageEditor(), "Draft");
    QTest::mouseClick(feedback->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(feedback->isVisible());
    emit main.contentView()->windowRequested(QStringLiteral("feedback"));
    EXPECT_TRUE(feedback->isVisible());
    EXPECT_EQ(feedback->messageEditor()->toPlainText(), "Draft");

    QList<QString> keys;
    QObject::connect(&f.windows, &SecondaryWindows::settingChanged,
                     [&keys](const QString& key) { keys << key; });
    auto* settings = qobject_cast<SettingsWindow*>(f.windows.show(SecondaryWindows::settings));
    ASSERT_NE(settings, nullptr);
    // One click must report exactly one key. The switch is called a tray icon here, but its
    // setting is stored as showMenuBarExtra.
    QTest::mouseClick(settings->trayIconSwitch(), Qt::LeftButton);
    EXPECT_EQ(keys, QList<QString>{"showMenuBarExtra"});
}

TEST(SecondaryWindows, NoWindowNamesWhatThisSystemLacks)
{
    WindowsFixture f;
    f.fillLibrary();
    LibraryWindow main(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    f.windows.attach(main);
    main.show();
    // Gathers the texts of the main window, then those of the three others and the tips.
    // namingAnotherSystem returns the offending ones, so an empty list passes.
    QStringList texts = shownTexts(&main);
    for (const QString& id : {SecondaryWindows::tips, SecondaryWindows::feedback, SecondaryWindows::settings})
        texts += shownTexts(f.windows.show(id));
    for (const Tip& tip : TipsContent::defaultTips())
        texts += tip.text;
    EXPECT_EQ(namingAnotherSystem(texts), QStringList());

    // The welcome screen of an emptied library.
    f.store->resetLibrary();
    // Lets the window react to the emptied store before its texts are read again.
    QApplication::processEvents();
    EXPECT_EQ(namingAnotherSystem(shownTexts(&main)), QStringList());
}

// Settings, Tips and Feedback reopen where they were left, also after a restart (a new set of
// windows over the same settings); being of fixed size, they offer no maximising.
TEST(SecondaryWindows, ReopenWhereTheyWereLeft)
{
    WindowsFixture f;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::map<QString, QPoint> left;
    // Gives each window its own place: the offsets from the area's corner are (5, 40), (12, 47)
    // and (19, 54) while the width leaves room. In an area 700 wide, a window of 694 is held to
    // 700 - 4 - 694 = 2 across; a wider one than fits goes to 0.
    int step = 0;
    for (const QString& id :
         {SecondaryWindows::tips, SecondaryWindows::feedback, SecondaryWindows::settings}) {
        SCOPED_TRACE(id.toStdString());
        QWidget* window = f.windows.show(id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
        // Somewhere the window fits with its frame, not where it first opened (a window wider
        // than the test's small screen goes to its left edge).
        const QPoint somewhere =
            area.topLeft() +
            QPoint(std::clamp(5 + 7 * step, 0, std::max(0, area.width() - 4 - window->width())),
                   40 + 7 * step);
        ++step;
        window->move(somewhere);
        // move() places the frame, while geometry() leaves the frame out. Reading the position
        // back after the move lets the later comparisons use the same measure.
        const QPoint inside = window->geometry().topLeft();
        window->close();
        EXPECT_EQ(f.windows.show(id)->geometry().topLeft(), inside);
        window->close();
        left[id] = inside;
    }
    // The new set has no windows yet, so a matching position can only come from what was saved
    // when the first set's windows closed.
    SecondaryWindows again(*f.store, f.dependencies());
    // The map is sorted by identifier, so the windows open as feedback, settings, tips. That
    // differs from the first round, and a place can't match merely through the order of opening.
    for (const auto& [id, inside] : left) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(again.show(id)->geometry().topLeft(), inside);
    }
}
