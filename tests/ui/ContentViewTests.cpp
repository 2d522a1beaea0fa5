/*
 * Drives the root view of the main window over a fixture store and checks which page or floating
 * layer it shows, where the focus goes and what the title says. A test builds a Root, changes the
 * store or its run state by hand, moves the fixture's scheduler forward instead of waiting, and
 * reads the layers back through content(). A layer's accessor gives null once the layer is gone,
 * so pointers are fetched again after each change. Where a result depends on queued work, the
 * event loop has to be turned before looking.
 */
#include "models/Dates.h"
#include "platform/core/SearchIndex.h"
#include "store/Persistence.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/root/ContentView.h"
#include "ui/root/OrganizingPresenter.h"
#include "ui/root/RootPresenter.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Chips.h"
#include "ui/theme/Look.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include "platform/core/UndoManager.h"

#include "support/FakeHome.h"
#include "ui/library/LibraryView.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The root of the main window over a loaded store; also renders the welcome screen, the organizing
// overlay, the sorting pill, a toast and the banner (kept by scripts/screenshots).
namespace {

// A fixture with a window over its store. The base is built first, running prepare, so the store
// exists before the window refers to it; on destruction the window, a member of this struct, goes
// before the store.
struct Root : ViewFixture {
    std::unique_ptr<LibraryWindow> window;
    explicit Root(const std::function<void(ViewFixture&)>& prepare = {}) : ViewFixture(true, prepare)
    {
        // The deleter does nothing because the panels belong to the fixture: the shared pointer
        // merely lends them to the window.
        window =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        window->resize(1180, 760);
        // isVisible() on a child is true only once its window is shown, so the tests below depend
        // on this. The turn of the event loop lets the queued show and layout events run before a
        // test looks at the widgets.
        window->show();
        QApplication::processEvents();
    }
    ContentView& content() const { return *window->contentView(); }

    void shoot(const QString& name) const
    {
        // Without the variable the image goes to a "shots" folder inside the fixture's own folder,
        // so an ordinary run still checks that the window renders and the file can be written.
        QString folderPath = qEnvironmentVariable("TIDEWELL_SCREENSHOTS_DIR");
        if (folderPath.isEmpty())
            folderPath = folder.file(QStringLiteral("shots"));
        QDir().mkpath(folderPath);
        // Layout and text changes made just before the call may still be queued; they are handled
        // first so that the image shows the current state.
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        // A failed ASSERT leaves this function but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QDir(folderPath).filePath(name + QStringLiteral(".png"))));
    }
    // As shoot(), once in each appearance ("-light", "-dark"); the window is left light.
    void shootLightAndDark(const QString& name) const
    {
        // Dark comes first so that the last appearance applied is light, which the tests that
        // follow then start from.
        for (const AppearanceChoice appearance : {AppearanceChoice::dark, AppearanceChoice::light}) {
            Appearance::apply(appearance);
            shoot(name + (appearance == AppearanceChoice::dark ? QStringLiteral("-dark")
                                                               : QStringLiteral("-light")));
        }
    }
};

TEST(ContentViewTest, BackdropUntilLoadedThenWelcomeOrLibrary)
{
    // Declared before the store and the window so that it outlives both: they borrow its folder,
    // settings, scheduler and panels.
    ViewFixture doubles;
    LibraryStore::Dependencies dependencies;
    dependencies.libraryFolder = doubles.folder.path();
    dependencies.settings = doubles.settings;
    dependencies.scheduler = doubles.scheduler;
    dependencies.browserSources = BrowserSources::unavailable();
    LibraryStore loading(false, dependencies); // its load starts once the event loop runs
    LibraryWindow window(loading, std::shared_ptr<FilePanels>(&doubles.panels, [](FilePanels*) {}));
    // Nothing since the store was built has run the event loop in this test, so the library is
    // still unloaded. A web link, which the welcome screen accepts once loading is over, is
    // refused here.
    EXPECT_FALSE(window.contentView()->dropURLs({QUrl(QStringLiteral("https://example.org/early"))}));
    EXPECT_EQ(window.contentView()->currentContent(),
              static_cast<QWidget*>(window.contentView()->backdrop()));

    Root root;
    // Root's store has finished loading but holds no bookmarks, which is what selects the welcome
    // screen over the backdrop; filling it switches to the library without a turn of the event
    // loop.
    EXPECT_EQ(root.content().currentContent(), static_cast<QWidget*>(root.content().welcome()));
    ASSERT_NE(root.content().welcome(), nullptr);
    root.fillLibrary();
    EXPECT_EQ(root.content().currentContent(), root.content().library());
    EXPECT_TRUE(root.content().library()->isVisible());
    // Deleting the last bookmark brings the welcome screen back.
    root.store->setBookmarks({});
    EXPECT_EQ(root.content().currentContent(), static_cast<QWidget*>(root.content().welcome()));
    // The library page is hidden, not destroyed: library() still returns it after the welcome
    // screen has taken its place.
    EXPECT_FALSE(root.content().library()->isVisible());
}

OrganizeProgress sortingProgress()
{
    // A run exactly half done, 617 of 1234. The phase is what makes the root view show the pill
    // rather than the overlay, and the four-digit total makes the thousands separator appear in
    // the text, "Sorting 617 of 1,234".
    OrganizeProgress progress;
    progress.phase = OrganizeProgress::Phase::sorting;
    progress.total = 1234;
    progress.completed = 617;
    progress.recent = {{QUuid::createUuid(), QStringLiteral("QWidget Class | Qt Widgets 6.4"),
                        QStringLiteral("Development")}};
    return progress;
}

TEST(ContentViewTest, ToastRunsItsAction)
{
    Root root;
    root.fillLibrary();
    bool undone = false;
    root.store->showToast(QStringLiteral("trash"), QStringLiteral("Deleted 3 bookmarks"),
                          QStringLiteral("Undo"), [&undone] { undone = true; });
    ASSERT_NE(root.content().toastView(), nullptr);
    EXPECT_TRUE(root.content().toastView()->isVisible());
    root.shoot(QStringLiteral("root-toast"));
    ASSERT_NE(root.content().toastView()->actionButton(), nullptr);
    // The click runs the callback and clears the toast before it returns: the checks below follow
    // without a turn of the event loop, so a removal that was merely queued would fail them.
    root.content().toastView()->actionButton()->click();
    EXPECT_TRUE(undone);
    EXPECT_FALSE(root.store->toast());
    EXPECT_EQ(root.content().toastView(), nullptr);
}

// The pill takes the toast's place: a toast raised meanwhile waits unseen, then shows for its whole
// time once the pill goes; a toast on screen when a run starts sorting hides and comes back the same way.
TEST(ContentViewTest, ToastWaitsBehindThePillAndShowsForItsWholeTime)
{
    using namespace std::chrono_literals;
    // One order of events and the time expected for it. A toast with an action label is shown for
    // 6000 ms and one without for 2600 ms, counted from the moment the pill goes.
    struct Case {
        bool raisedBeforeTheRun;
        std::optional<QString> action;
        std::chrono::milliseconds shown;
    };
    for (const Case& c : {Case{false, QStringLiteral("Undo"), 6000ms}, Case{false, std::nullopt, 2600ms},
                          Case{true, QStringLiteral("Undo"), 6000ms}}) {
        SCOPED_TRACE(c.raisedBeforeTheRun);
        Root root;
        root.fillLibrary();
        // The same callback is passed in every case, so between the first two cases the label
        // alone makes the difference between 6000 ms and 2600 ms.
        const auto raise = [&root, &c] {
            root.store->showToast(QStringLiteral("tray.and.arrow.down"),
                                  QStringLiteral("Imported 6 bookmarks"), c.action, [] {});
        };
        if (c.raisedBeforeTheRun)
            raise();
        // The run is simulated by setting its state: first the flag, then a progress whose sorting
        // phase brings up the pill. No organizer works behind it, so it lasts until the flag is
        // cleared.
        root.store->organizeRunState().setOrganizing(true);
        root.store->organizeRunState().setProgress(sortingProgress());
        if (!c.raisedBeforeTheRun)
            raise();
        ASSERT_NE(root.content().pill(), nullptr);
        ASSERT_NE(root.content().toastView(), nullptr);
        // The toast view exists while the pill is up but is hidden, so a null check alone would
        // not tell waiting from showing.
        EXPECT_FALSE(root.content().toastView()->isVisible());
        EXPECT_EQ(root.content().pill()->statusLabel()->text(), QStringLiteral("Sorting 617 of 1,234"));
        if (!c.raisedBeforeTheRun)
            root.shoot(QStringLiteral("root-sorting-pill"));

        // Thirty seconds is several times the longest toast time, so a timer left running behind
        // the pill would have removed the toast by now.
        root.scheduler->advance(30s); // a long run: the toast is still waiting
        ASSERT_TRUE(root.store->toast().has_value());
        root.store->organizeRunState().setOrganizing(false);
        EXPECT_EQ(root.content().pill(), nullptr);
        ASSERT_NE(root.content().toastView(), nullptr);
        EXPECT_TRUE(root.content().toastView()->isVisible());
        // The two steps pin the end to the millisecond. With an action, the toast is still there
        // after 5999 ms and gone at 6000 ms, which also shows that the 30 seconds spent behind the
        // pill were not counted.
        root.scheduler->advance(c.shown - 1ms);
        EXPECT_TRUE(root.store->toast().has_value());
        root.scheduler->advance(1ms);
        EXPECT_FALSE(root.store->toast().has_value());
        EXPECT_EQ(root.content().toastView(), nullptr);
    }
}

// A toast stays while its action has the keyboard focus or the pointer is over it: its time stops and
// starts again in full once it is let go. When it goes, the focus goes back where it came from.
TEST(ContentViewTest, AHeldToastStaysAndGivesTheFocusBack)
{
    using namespace std::chrono_literals;
    Root root;
    root.fillLibrary();
    // Qt reports a focus widget only in the active window, and setFocus() in an inactive one gives
    // no focus until it is activated. The hold and the return of the focus both need this.
    QApplication::setActiveWindow(root.window.get());
    QWidget* grid = root.window->pane()->grid();
    // Raises a toast with an action and returns its button. The button belongs to that toast, so
    // the pointer must not be used after the toast has gone; each step below takes a new one.
    const auto raise = [&root](std::function<void()> action = [] {}) {
        root.store->showToast(QStringLiteral("trash"), QStringLiteral("Bookmark removed"),
                              QStringLiteral("Undo"), std::move(action));
        QApplication::processEvents();
        return root.content().toastView()->actionButton();
    };

    // Held by the focus: the toast waits, then leaves its full time after the focus left.
    grid->setFocus(Qt::TabFocusReason);
    QPushButton* undo = raise();
    undo->setFocus(Qt::TabFocusReason);
    root.scheduler->advance(30s);
    ASSERT_TRUE(root.store->toast().has_value());
    // Letting go starts the time again from zero: after 5999 ms the toast is still there, and at
    // 6000 ms it goes, whatever time had passed before it was held.
    grid->setFocus(Qt::BacktabFocusReason);
    root.scheduler->advance(6000ms - 1ms);
    EXPECT_TRUE(root.store->toast().has_value());
    root.scheduler->advance(1ms);
    EXPECT_FALSE(root.store->toast().has_value());

    // Held by the pointer.
    raise();
    // Enter and Leave are sent straight to the toast, so the result does not depend on where the
    // real pointer happens to be.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(root.content().toastView(), &enter);
    root.scheduler->advance(30s);
    ASSERT_TRUE(root.store->toast().has_value());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(root.content().toastView(), &leave);
    root.scheduler->advance(6s);
    EXPECT_FALSE(root.store->toast().has_value());

    // Undo pressed from the keyboard, and a toast that replaces the held one: the focus is back on
    // the grid, where it was before Tab reached the toast.
    bool undone = false;
    undo = raise([&undone] { undone = true; });
    undo->setFocus(Qt::TabFocusReason);
    // Space presses the focused button, so the toast disappears while one of its own children has
    // the focus. That is the case in which the focus has to be handed back rather than simply
    // lost.
    QTest::keyClick(undo, Qt::Key_Space);
    EXPECT_TRUE(undone);
    EXPECT_EQ(root.content().toastView(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    undo = raise();
    undo->setFocus(Qt::TabFocusReason);
    // This toast has no action and replaces one that is held. The hold must end with the old
    // toast, otherwise the new one would outlast its 2600 ms.
    root.store->showToast(QStringLiteral("star.fill"), QStringLiteral("Added to Favorites"));
    EXPECT_EQ(QApplication::focusWidget(), grid);
    root.scheduler->advance(2600ms);
    EXPECT_FALSE(root.store->toast().has_value()); // the new toast is not held
}

// The toast's action shows the focus ring only while it has the focus: unfocused, its edge is the
// edge of any other button.
TEST(ContentViewTest, TheToastActionShowsTheFocusRingOnlyWithTheFocus)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::light ? "light" : "dark");
        Root root;
        root.fillLibrary();
        // The appearance is changed after the window is built, so this also covers widgets that
        // have to follow a change while they are alive.
        Appearance::apply(appearance);
        QApplication::setActiveWindow(root.window.get());
        root.store->showToast(QStringLiteral("trash"), QStringLiteral("Bookmark removed"),
                              QStringLiteral("Undo"), [] {});
        QApplication::processEvents();
        QPushButton* undo = root.content().toastView()->actionButton();
        ASSERT_NE(undo, nullptr);
        // Takes the focus away from the toast before the first image, which has to show the button
        // unfocused.
        root.window->pane()->grid()->setFocus(Qt::TabFocusReason);
        // A plain button with the same text and font, in the same place.
        QPushButton plain(undo->text(), undo->parentWidget());
        plain.setFont(undo->font());
        // Sharing the parent, font and geometry leaves the two buttons alike in everything that
        // shapes the edge, so a difference in the pixels compared below comes from how the toast's
        // button is drawn.
        plain.setGeometry(undo->geometry());
        plain.lower();
        const QImage unfocused = undo->grab().toImage();
        const QImage reference = plain.grab().toImage();
        // Half way down the left side, clear of the corners, where rounding would blend the edge
        // with what lies behind. The outermost pixel and the one inside it are both compared.
        const QPoint edge(0, unfocused.height() / 2);
        const QColor ring = Look::focusRing(undo->palette());
        EXPECT_EQ(unfocused.pixelColor(edge), reference.pixelColor(edge));
        EXPECT_EQ(unfocused.pixelColor(edge.x() + 1, edge.y()), reference.pixelColor(edge.x() + 1, edge.y()));
        // Reached by Tab: the window marks that the keyboard moved the focus, as a Tab press does.
        root.window->setAttribute(Qt::WA_KeyboardFocusChange);
        undo->setFocus(Qt::TabFocusReason);
        const QImage focused = undo->grab().toImage();
        const QColor drawn = focused.pixelColor(edge.x() + 1, edge.y());
        // The differences of the three channels are added up and must stay under 60, which leaves
        // room for the ring being blended with its surroundings: differences of 20, 20 and 19 pass
        // with 59, while 20 in each channel makes 60 and fails.
        EXPECT_LT(std::abs(drawn.red() - ring.red()) + std::abs(drawn.green() - ring.green()) +
                      std::abs(drawn.blue() - ring.blue()),
                  60);
        // The appearance is not tied to this window and would outlast it, so it is set back to
        // light before the next turn or test.
        Appearance::apply(AppearanceChoice::light);
    }
}

TEST(ContentViewTest, PillStopsTheRun)
{
    Root root;
    root.fillLibrary();
    root.store->organizeRunState().setOrganizing(true);
    root.store->organizeRunState().setProgress(sortingProgress());
    ASSERT_NE(root.content().pill(), nullptr);
    EXPECT_EQ(root.content().overlay(), nullptr);
    // Stopping from the pill clears the organizing flag in the store, and the pill goes in
    // response. Both are checked straight after the click, with no event loop turn between them.
    root.content().pill()->stopButton()->click();
    EXPECT_FALSE(root.store->isOrganizing());
    EXPECT_EQ(root.content().pill(), nullptr);
}

// What the window shows on screen (its backing store), not a fresh rendering: a layer that went must
// leave no trace of its glass or its shadow.
QImage onScreen(QWidget& window)
{
    // Pending repaints have to reach the screen first, or the image would show the window as it
    // was before the last change.
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(ContentViewTest, FloatingLayersLeaveNothingBehind)
{
    using namespace std::chrono_literals;
    Root root;
    root.settings->setBoolean(RootPresenter::feedbackPromptAnsweredKey, true); // no card after the wait
    root.fillLibrary();
    // The images below are read from the screen, so the window must really be on it before the
    // reference image is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.window.get()));
    const QImage before = onScreen(*root.window);

    root.store->showToast(QStringLiteral("trash"), QStringLiteral("Deleted 3 bookmarks"),
                          QStringLiteral("Undo"), [] {});
    const QImage withToast = onScreen(*root.window);
    EXPECT_NE(withToast, before);
    // The whole shadow lies inside the widget: it fades out before the bottom and right edges.
    ToastView* toast = root.content().toastView();
    ASSERT_NE(toast, nullptr);
    const QImage toastAlone = toast->grab().toImage();
    // The top left corner gives the colour of a pixel without shadow. Every third pixel of the
    // last row and of the last column must equal it; a shadow that was still visible there would
    // end in a hard line.
    const QRgb clear = toastAlone.pixel(0, 0);
    for (int x = 0; x < toastAlone.width(); x += 3)
        EXPECT_EQ(toastAlone.pixel(x, toastAlone.height() - 1), clear) << "shadow cut at the bottom, x " << x;
    for (int y = 0; y < toastAlone.height(); y += 3)
        EXPECT_EQ(toastAlone.pixel(toastAlone.width() - 1, y), clear) << "shadow cut at the right, y " << y;
    // Six seconds is the whole time of a toast with an action, so it expires here and the window
    // has to match the image taken before it, pixel for pixel.
    root.scheduler->advance(6s);
    ASSERT_EQ(root.content().toastView(), nullptr);
    EXPECT_EQ(onScreen(*root.window), before);

    root.store->organizeRunState().setOrganizing(true);
    root.store->organizeRunState().setProgress(sortingProgress());
    EXPECT_NE(onScreen(*root.window), before);
    // A second progress with a longer title changes the pill while it is on screen. The final
    // comparison then also covers whatever a pill of another size left uncovered, not just the
    // area of the first one.
    OrganizeProgress later = sortingProgress();
    later.completed = 1200;
    later.recent = {{QUuid::createUuid(), QStringLiteral("A much longer title that widens the pill a lot"),
                     QStringLiteral("News")}};
    root.store->organizeRunState().setProgress(later);
    EXPECT_NE(onScreen(*root.window), before);
    root.store->organizeRunState().setOrganizing(false);
    EXPECT_EQ(onScreen(*root.window), before);
}

TEST(ContentViewTest, OverlayWhilePreparingAndDesigning)
{
    Root root;
    root.fillLibrary();
    OrganizeProgress progress;
    // The designing phase covers the window with the overlay, where sorting would show the pill;
    // the two are not shown together.
    progress.phase = OrganizeProgress::Phase::designing;
    progress.total = 1234;
    progress.categories = {QStringLiteral("Development"), QStringLiteral("News & Reading"),
                           QStringLiteral("Travel")};
    // The second recent item is filed under "Misc", which is not among the three categories of the
    // run. The comparison of the chips below therefore also shows that they follow the categories
    // and not the recent items.
    progress.recent = {{QUuid::createUuid(), QStringLiteral("Hacker News"), QStringLiteral("News & Reading")},
                       {QUuid::createUuid(), QStringLiteral("A page elsewhere"), QStringLiteral("Misc")}};
    root.store->organizeRunState().setOrganizing(true);
    root.store->organizeRunState().setProgress(progress);
    ASSERT_NE(root.content().overlay(), nullptr);
    EXPECT_EQ(root.content().pill(), nullptr);
    EXPECT_EQ(root.content().overlay()->titleLabel()->text(), QStringLiteral("Designing your categories"));
    EXPECT_EQ(root.content().overlay()->subtitleLabel()->text(),
              QStringLiteral("Reading 1,234 bookmarks for themes"));
    QStringList symbols;
    // The symbols are collected in child order and compared as a list, so a missing chip, an extra
    // one and a wrong order would each fail.
    for (const CategoryChip* chip : root.content().overlay()->findChildren<CategoryChip*>())
        symbols.append(chip->symbol());
    QStringList expected;
    for (const QString& name : progress.categories)
        expected.append(OrganizingPresenter::chipSymbol(root.store->symbolPicker(), name));
    EXPECT_EQ(symbols, expected);
    // The expected list comes from the presenter's own function, so a mistake in it would appear
    // on both sides above. One symbol written out in full guards against that.
    EXPECT_EQ(symbols.last(), QStringLiteral("airplane")); // "Travel"
    root.shoot(QStringLiteral("root-organizing-overlay"));
    root.content().overlay()->cancelButton()->click();
    EXPECT_FALSE(root.store->isOrganizing());
    EXPECT_EQ(root.content().overlay(), nullptr);
}

TEST(ContentViewTest, BannerRevealsAndDismissesAndTheTitleRemembers)
{
    // An unreadable library that cannot be moved aside: nothing may be saved over it.
    Root root([](ViewFixture& f) {
        f.folder.write(Persistence::libraryFileName, "{not json");
        // Takes the name that the unreadable file would be moved to. The name carries a time
        // stamp, and because the fixture's clock gives it, the test can work it out in advance.
        // With the name taken the file stays where it is, and the store blocks saving.
        f.folder.write(Persistence::unreadablePrefix + u'-' + Dates::fileStamp(f.clock->now()) +
                           QStringLiteral(".json"),
                       "taken");
    });
    ASSERT_TRUE(root.store->loadProblem());
    ASSERT_TRUE(root.store->savesBlocked());
    root.fillLibrary();
    ASSERT_NE(root.content().banner(), nullptr);
    root.shootLightAndDark(QStringLiteral("root-load-problem-banner"));
    // While the banner is up it carries the message alone; the title takes over once the banner
    // has been dismissed.
    EXPECT_FALSE(root.window->windowTitle().contains(RootPresenter::notSavingText));
    root.content().banner()->revealButton()->click();
    ASSERT_EQ(root.workspace->revealed.size(), 1);
    // Compared before OK is pressed, because dismissing the banner clears loadProblem() and the
    // path with it.
    EXPECT_EQ(root.workspace->revealed.first(), root.store->loadProblem()->keptAt);
    root.content().banner()->okButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(root.content().banner(), nullptr);
    EXPECT_FALSE(root.store->loadProblem());
    // Saving stays blocked after the banner is gone: the title keeps a sign of it.
    EXPECT_TRUE(root.window->windowTitle().endsWith(RootPresenter::notSavingText))
        << root.window->windowTitle().toStdString();
}

// A Chromium store in the fixture's folder holding `count` bookmarks.
DetectedSource chromiumSource(const Root& root, qsizetype count)
{
    DetectedSource chromium;
    chromium.kind = BrowserKind::allCases()[0];
    chromium.browserName = QStringLiteral("Chromium");
    // Only the path is put together; no file is written, so importing this source finds nothing to
    // read.
    chromium.fileURL = root.folder.file(QStringLiteral("Bookmarks"));
    chromium.count = count;
    return chromium;
}

TEST(ContentViewTest, WelcomeScreenListsSourcesAndDropsReachTheStore)
{
    Root root;
    // The four sources are copies that differ in what decides their treatment: one is readable
    // with 1204 bookmarks, one needs permission and has no count, one is empty with a count of 0,
    // and one has neither a count nor a need for permission. Each has its own file path, which is
    // what setExcluded goes by.
    const DetectedSource chromium = chromiumSource(root, 1204);
    DetectedSource locked = chromium;
    locked.browserName = QStringLiteral("Safari");
    locked.fileURL = root.folder.file(QStringLiteral("Bookmarks.plist"));
    locked.count.reset();
    locked.needsPermission = true;
    DetectedSource empty = chromium;
    empty.profileName = QStringLiteral("Work");
    empty.fileURL = root.folder.file(QStringLiteral("Work/Bookmarks"));
    empty.count = 0;
    DetectedSource unreadable = chromium; // there, but its reading failed: no count
    unreadable.kind = BrowserKind::firefox;
    unreadable.browserName = QStringLiteral("Firefox");
    unreadable.profileName = QStringLiteral("default-release");
    unreadable.fileURL = root.folder.file(QStringLiteral("places.sqlite"));
    unreadable.count.reset();
    root.store->setDetectedSources({chromium, locked, empty, unreadable});
    QApplication::processEvents();
    SourcePicker* picker = root.content().welcome()->picker();
    // The readable source supplies the whole number: the empty one adds 0 and the two without a
    // count add nothing, giving 1,204. The doubled ampersand is how a Qt button shows a single one
    // instead of marking a shortcut letter.
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Import && Organize 1,204"));
    EXPECT_TRUE(picker->primaryButton()->isEnabled());
    root.shoot(QStringLiteral("root-welcome"));
    // Leaving out the one source with bookmarks leaves nothing to import, so the button is
    // disabled and drops the number from its text, though three other sources are still listed.
    picker->setExcluded(chromium.fileURL, true);
    EXPECT_FALSE(picker->primaryButton()->isEnabled());
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Import && Organize"));

    // A link dropped anywhere on the window is added.
    EXPECT_FALSE(
        root.content().dropURLs({QUrl::fromLocalFile(root.folder.file(QStringLiteral("paper.pdf")))}));
    // The result tells whether something was taken from the drop: the local PDF above is refused,
    // while a web address is accepted even with the welcome screen up.
    EXPECT_TRUE(root.content().dropURLs({QUrl(QStringLiteral("https://example.org/dropped"))}));
}

// Return presses the welcome screen's primary button wherever focus is on the screen, and only
// while the button is enabled; the window carries the application's name until the library shows.
TEST(ContentViewTest, ReturnOnTheWelcomeScreenPressesThePrimaryButton)
{
    Root root;
    const DetectedSource chromium = chromiumSource(root, 12);
    root.store->setDetectedSources({chromium});
    root.window->activateWindow();
    // Key presses and focus changes need an active window, and activation is asynchronous on most
    // platforms, so the test waits for it before the first key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.window.get()));
    EXPECT_EQ(root.window->windowTitle(), QStringLiteral("Tidewell"));
    SourcePicker* picker = root.content().welcome()->picker();
    // Counts the requests at the picker, so a key press is counted even though the import it
    // starts brings nothing in.
    QSignalSpy imports(picker, &SourcePicker::importRequested);
    for (QWidget* focused :
         {static_cast<QWidget*>(picker->importFileButton()), static_cast<QWidget*>(picker->primaryButton()),
          static_cast<QWidget*>(root.content().welcome())}) {
        focused->setFocus(Qt::OtherFocusReason);
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Qt may report no focus widget, for example while the focused control is disabled.
            // The key then goes to the window itself, which has to handle it just the same.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root.window.get(),
                            key);
            // The import of the (missing) store runs, finds nothing and leaves the screen as it was.
            ASSERT_TRUE(runUntil([&root] { return !root.store->isImporting(); }));
        }
    }
    // Three places for the focus times two keys, Return and Enter, gives six requests, so no press
    // was lost and none was counted twice.
    EXPECT_EQ(imports.count(), 6);
    // With its one source excluded the primary button is disabled, and Return must not get round
    // that: the count stays at six.
    picker->setExcluded(chromium.fileURL, true);
    QTest::keyClick(root.window.get(), Qt::Key_Return);
    EXPECT_EQ(imports.count(), 6);

    root.fillLibrary();
    EXPECT_NE(root.window->windowTitle(), QStringLiteral("Tidewell"));
    root.store->setBookmarks({});
    EXPECT_EQ(root.window->windowTitle(), QStringLiteral("Tidewell"));
}

TEST(ContentViewTest, EditMenuFollowsTheWindowUndoManager)
{
    Root root;
    UndoManager* manager = root.window->undoManager();
    // The window and the store share one manager, so what the store registers appears in the
    // window's Edit menu. The cap on the levels is the store's constant, applied to that shared
    // manager.
    EXPECT_EQ(root.store->undoManager(), manager);
    EXPECT_EQ(manager->levelsOfUndo(), LibraryStore::undoLevelCap);
    EXPECT_FALSE(root.window->undoAction()->isEnabled());
    // The integer plays the part of an edit: it is 1 after the change and goes back to 0 when the
    // registered closure runs.
    int value = 0;
    manager->registerUndo([&value] { value = 0; });
    manager->setActionName(QStringLiteral("Delete"));
    value = 1;
    EXPECT_TRUE(root.window->undoAction()->isEnabled());
    // The action's name is added to the menu text, and the ampersand marks the shortcut letter.
    // The text is already up to date here, without a turn of the event loop.
    EXPECT_EQ(root.window->undoAction()->text(), QStringLiteral("&Undo Delete"));
    EXPECT_EQ(root.window->undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    root.window->undoAction()->trigger();
    EXPECT_EQ(value, 0);
}

// The overlay takes the keys while it covers the window (Escape cancels the run); when it goes, as the
// run moves on to sorting or is cancelled, the focus is back where it was, and when that control is
// gone meanwhile it goes on to another of the window, never to nothing.
TEST(ContentViewTest, TheOverlayGivesTheFocusBackWhenItGoes)
{
    Root root;
    root.fillLibrary();
    QApplication::setActiveWindow(root.window.get());
    QWidget* grid = root.window->pane()->grid();
    // Starts a run in the preparing phase, which brings up the overlay, and checks that the
    // overlay has taken the focus. It expects no run to be going, so each use below is followed by
    // the end of its run before the next.
    const auto cover = [&root] {
        OrganizeProgress progress;
        progress.phase = OrganizeProgress::Phase::preparing;
        root.store->organizeRunState().setOrganizing(true);
        root.store->organizeRunState().setProgress(progress);
        QApplication::processEvents();
        EXPECT_NE(root.content().overlay(), nullptr);
        // The focus may be on the overlay or on a control inside it. Both have to be asked, since
        // isAncestorOf() is false for the widget itself.
        EXPECT_TRUE(root.content().overlay()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == root.content().overlay());
    };

    grid->setFocus(Qt::TabFocusReason);
    cover();
    // Moving from preparing to sorting removes the overlay while the run continues, so the focus
    // has to come back even though nothing was cancelled.
    root.store->organizeRunState().setProgress(sortingProgress());
    ASSERT_EQ(root.content().overlay(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    root.store->organizeRunState().setOrganizing(false);

    cover();
    // Sent to whichever widget holds the focus, as a real key press would be, so it also shows
    // that Escape reaches the overlay from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(root.content().overlay(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // The grid gave way to the table while the overlay was up.
    cover();
    // Changing the view mode takes away the widget the focus would return to. The checks that
    // follow ask only that the focus lands somewhere in the window, not on which control.
    root.window->pane()->setViewMode(ViewMode::list);
    root.store->organizeRunState().setOrganizing(false);
    ASSERT_EQ(root.content().overlay(), nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(root.window->isAncestorOf(QApplication::focusWidget()));
}

TEST(ContentViewTest, EscapeCancelsTheRunAndDragsShowTheHighlight)
{
    Root root;
    root.fillLibrary();
    OrganizeProgress progress;
    progress.phase = OrganizeProgress::Phase::preparing;
    root.store->organizeRunState().setOrganizing(true);
    root.store->organizeRunState().setProgress(progress);
    ASSERT_NE(root.content().overlay(), nullptr);
    QTest::keyClick(root.content().overlay(), Qt::Key_Escape);
    EXPECT_FALSE(root.store->isOrganizing());

    // Any URL item lights the window up, even one the store will refuse; leaving clears it.
    QMimeData data;
    // The same kind of file that dropURLs() refuses. The highlight depends on the drag carrying
    // URLs and not on whether the store would take them.
    data.setUrls({QUrl::fromLocalFile(root.folder.file(QStringLiteral("paper.pdf")))});
    // The drag events are built by hand and sent straight to the view, so no real drag is needed.
    // An event keeps a pointer to the data without owning it, so the data is declared first and
    // outlives it.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&root.content(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(root.content().isDropTargeted());
    root.shoot(QStringLiteral("root-drop-highlight"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&root.content(), &leave);
    EXPECT_FALSE(root.content().isDropTargeted());

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent words(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared in advance, so that an accepted event afterwards could only be the view's doing.
    words.setAccepted(false);
    QApplication::sendEvent(&root.content(), &words);
    EXPECT_FALSE(words.isAccepted());
    EXPECT_FALSE(root.content().isDropTargeted());
}

// The card asking for feedback: shown a few seconds after a trigger, never over the banner, a sheet or
// a run, and never again once answered.
struct Prompted : Root {
    // Initialized after the Root base, when the content view exists, and before the constructor's
    // body fills the library, so requests made during the filling would be recorded too.
    QSignalSpy requests{&content(), &ContentView::windowRequested};
    Prompted() { fillLibrary(); }
    void activate()
    {
        // Triggers the check and lets exactly its waiting time pass; the event loop turn then
        // handles what was queued. Tests that look at the moment before the end of the wait call
        // the steps themselves.
        content().applicationBecameActive();
        scheduler->advance(RootPresenter::feedbackPromptDelay);
        QApplication::processEvents();
    }
    bool answered() const
    {
        // A setting that was never written counts as not answered.
        return settings->boolean(RootPresenter::feedbackPromptAnsweredKey).value_or(false);
    }
};

TEST(ContentViewTest, FeedbackPromptWaitsForAFreeWindow)
{
    Prompted root;
    // Shown over an empty library at first: the check then found nothing to ask about.
    EXPECT_FALSE(root.content().isFeedbackPromptDue());
    root.content().applicationBecameActive();
    // The wait is split to find its exact end: one millisecond before it there is no card, and
    // with the last one the card is there.
    root.scheduler->advance(RootPresenter::feedbackPromptDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(root.content().feedbackCard(), nullptr);
    root.scheduler->advance(std::chrono::milliseconds(1));
    ASSERT_NE(root.content().feedbackCard(), nullptr);
    EXPECT_TRUE(root.content().feedbackCard()->isVisible());
    root.shoot(QStringLiteral("root-feedback-prompt"));

    // The banner wins; the card comes back once it is dismissed.
    LibraryStore::LoadProblem problem;
    problem.keptAt = root.folder.file(QStringLiteral("library-unreadable.json"));
    // The card gives way at once but stays due, so clearing the problem brings it back without
    // another trigger or another wait.
    root.store->setLoadProblem(problem);
    EXPECT_EQ(root.content().feedbackCard(), nullptr);
    EXPECT_TRUE(root.content().isFeedbackPromptDue());
    root.store->setLoadProblem(std::nullopt);
    ASSERT_NE(root.content().feedbackCard(), nullptr);
    EXPECT_TRUE(root.content().considerFeedbackPrompt().isFinished()); // already due: nothing to wait for
}

TEST(ContentViewTest, FeedbackPromptHoldsWhileASheetOrRunClaimsTheWindow)
{
    Prompted root;
    root.store->setPresentedSheet(LibraryStore::PresentedSheet::insights);
    // The whole wait passes while the sheet is open, so the card is held back by the sheet and not
    // by a wait that has yet to end.
    root.activate();
    EXPECT_EQ(root.content().feedbackCard(), nullptr);
    root.store->setPresentedSheet(std::nullopt); // a sheet closing asks again
    root.scheduler->advance(RootPresenter::feedbackPromptDelay);
    EXPECT_NE(root.content().feedbackCard(), nullptr);

    // A second fixture starts with its own settings and store, so the card shown above has no
    // influence on the case of the run.
    Prompted running;
    running.store->organizeRunState().setOrganizing(true);
    running.activate();
    EXPECT_EQ(running.content().feedbackCard(), nullptr);
    running.store->organizeRunState().setOrganizing(false); // so does a run ending
    running.scheduler->advance(RootPresenter::feedbackPromptDelay);
    EXPECT_NE(running.content().feedbackCard(), nullptr);
}

TEST(ContentViewTest, FeedbackPromptNeverOverTheBannerOrAnEmptyLibrary)
{
    {
        SCOPED_TRACE("an empty library");
        // A plain Root, since Prompted would fill the library in its constructor.
        Root root;
        root.content().applicationBecameActive();
        root.scheduler->advance(RootPresenter::feedbackPromptDelay);
        QApplication::processEvents();
        EXPECT_FALSE(root.content().isFeedbackPromptDue());
        EXPECT_EQ(root.content().feedbackCard(), nullptr);
    }
    {
        SCOPED_TRACE("the banner when the wait ends");
        Prompted root;
        LibraryStore::LoadProblem problem;
        problem.keptAt = root.folder.file(QStringLiteral("library-unreadable.json"));
        root.store->setLoadProblem(problem);
        root.activate();
        // Here the problem was set before the wait began, so the prompt did not become due at all.
        // That is why clearing it brings no card, unlike a card that was already due when the
        // banner appeared.
        EXPECT_FALSE(root.content().isFeedbackPromptDue());
        root.store->setLoadProblem(std::nullopt); // the check has passed: only a later trigger asks again
        EXPECT_EQ(root.content().feedbackCard(), nullptr);
    }
}

TEST(ContentViewTest, WhileSavesFailABannerAndTheTitleSaySoAndNoFeedbackIsAsked)
{
    Prompted root;
    ASSERT_TRUE(
        QDir(root.folder.path()).mkdir(Persistence::libraryFileName)); // cannot be written, even as root
    root.store->scheduleSave();
    // The save is put on the scheduler and does not start by itself; moving time on by 400 ms lets
    // it begin. Its result arrives through the event loop, hence the waiting in the next step.
    root.scheduler->advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(runUntil([&] { return root.store->saveProblem().has_value(); }));
    QApplication::processEvents();

    ASSERT_NE(root.content().saveBanner(), nullptr);
    EXPECT_TRUE(root.content().saveBanner()->isVisible());
    EXPECT_TRUE(root.content().saveBanner()->accessibleDescription().contains(*root.store->saveProblem()));
    // For a failing save the title says so while the banner is up, where a load problem is left to
    // its banner until that is dismissed.
    EXPECT_TRUE(root.window->windowTitle().endsWith(RootPresenter::notSavingText));
    root.activate();
    // A full trigger and wait have passed, so the failing save is what keeps the card away; the
    // last lines of the test show that the same steps succeed without it.
    EXPECT_EQ(root.content().feedbackCard(), nullptr);
    root.shootLightAndDark(QStringLiteral("root-save-problem-banner"));
    root.content().saveBanner()->revealButton()->click();
    EXPECT_EQ(root.workspace->revealed, QStringList{root.store->persistence().libraryFilePath()});

    // The first write that succeeds takes every sign away and frees the window for the prompt.
    ASSERT_TRUE(QDir(root.folder.path()).rmdir(Persistence::libraryFileName));
    // The folder that stood in the way of the file has been removed, so the path is free and the
    // retried save can go through.
    root.content().saveBanner()->retryButton()->click();
    ASSERT_TRUE(runUntil([&] { return !root.store->saveProblem(); }));
    QApplication::processEvents();
    EXPECT_EQ(root.content().saveBanner(), nullptr);
    EXPECT_FALSE(root.window->windowTitle().contains(RootPresenter::notSavingText));
    // Triggers the prompt anew, since the earlier check ended without a card.
    root.activate();
    EXPECT_NE(root.content().feedbackCard(), nullptr);
}

TEST(ContentViewTest, FeedbackPromptAnswersAreFinal)
{
    // The button to press, named as the user sees it, and whether pressing it should ask for the
    // feedback window. All three answers must count as final.
    struct Case {
        const char* button;
        bool opensFeedback;
    };
    for (const Case& c : {Case{"Send Feedback", true}, Case{"Not Now", false}, Case{"Close", false}}) {
        SCOPED_TRACE(c.button);
        Prompted root;
        root.activate();
        FeedbackPromptCard* card = root.content().feedbackCard();
        ASSERT_NE(card, nullptr);
        const QString button = QString::fromLatin1(c.button);
        if (button == QStringLiteral("Close")) {
            // The name is checked for accessibility, because the text read out for this button is
            // what tells its purpose to someone who cannot see it.
            EXPECT_EQ(card->closeButton()->accessibleName(), QStringLiteral("Close"));
            card->closeButton()->click();
        } else if (c.opensFeedback) {
            card->feedbackButton()->click();
        } else {
            card->notNowButton()->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(root.content().feedbackCard(), nullptr);
        EXPECT_TRUE(root.answered());
        // Exactly one request for sending feedback and none for the other two. The size is
        // asserted before first() is used, which needs a non-empty list.
        ASSERT_EQ(root.requests.size(), c.opensFeedback ? 1 : 0);
        if (c.opensFeedback) {
            EXPECT_EQ(root.requests.first().first().toString(), QStringLiteral("feedback"));
        }
        // Goes through another trigger and its whole wait: the answer is stored in the settings
        // and keeps the card from coming back.
        root.activate();
        EXPECT_EQ(root.content().feedbackCard(), nullptr);
    }
}

TEST(ContentViewTest, FeedbackExplanationWrapsInsteadOfBeingCut)
{
    // The card is built alone, without a window or a store. adjustSize() gives it and its labels
    // their real widths, which the height check below relies on.
    FeedbackPromptCard card;
    card.adjustSize();
    EXPECT_LE(card.glassSizeHint().width(), 520);
    const auto labels = card.findChildren<QLabel*>();
    const auto explanation = std::find_if(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text().startsWith(QStringLiteral("Anything we could do better"));
    });
    ASSERT_NE(explanation, labels.end());
    EXPECT_TRUE((*explanation)->wordWrap());
    // At its present width the text needs more height than a single line of its font, so it really
    // wraps; the wordWrap flag alone would not prove that.
    EXPECT_GT((*explanation)->heightForWidth((*explanation)->width()),
              QFontMetrics((*explanation)->font()).height());
}

// Counts the discoveries asked for; finds nothing.
struct CountingSources : BrowserSources {
    int discoveries = 0;
    // A QCoro task starts running when it is called, so the count goes up even before the result
    // is awaited; co_return makes this a coroutine that finishes at once.
    QCoro::Task<> discover(LibraryStore&) override
    {
        ++discoveries;
        co_return;
    }
    void startAutoSync(LibraryStore&) override {}
};

TEST(ContentViewTest, ActivationLooksForLockedStoresAgain)
{
    auto sources = std::make_shared<CountingSources>();
    // The sources are handed over before the fixture builds its store, and the test keeps a shared
    // pointer of its own to read the counter afterwards.
    Root root([&sources](ViewFixture& f) { f.browserSources = sources; });
    // Loading already looks for browsers, so later counts are compared with this starting value
    // instead of with zero.
    const int atLoad = sources->discoveries;
    DetectedSource readable;
    readable.kind = BrowserKind::allCases()[0];
    readable.fileURL = root.folder.file(QStringLiteral("Bookmarks"));
    readable.count = 3;
    root.store->setDetectedSources({readable});
    root.content().applicationBecameActive();
    EXPECT_EQ(sources->discoveries, atLoad); // every store readable: only the browser check

    DetectedSource locked = readable;
    locked.fileURL = root.folder.file(QStringLiteral("Bookmarks.plist"));
    // One locked source among readable ones is enough to make an activation look again: permission
    // may have been granted while the application was in the background. The count goes up by
    // exactly one.
    locked.needsPermission = true;
    root.store->setDetectedSources({readable, locked});
    root.content().applicationBecameActive();
    EXPECT_EQ(sources->discoveries, atLoad + 1);
}

TEST(ContentViewTest, ASearchResultOpensItsBookmark)
{
    Root root;
    root.fillLibrary();
    // Copied by value, so that its openCount still holds the value from before the opening when
    // the two are compared at the end.
    const Bookmark chosen = root.at(2);
    const auto activity = [](const QString& type, const QVariant& identifier) {
        return UserActivity{type, {{SearchIndex::searchableItemIdentifierKey, identifier}}};
    };
    // Three activities that must open nothing: the right type with an unknown identifier, another
    // type with a valid identifier, and the right type without an identifier.
    root.content().continueUserActivity(
        activity(SearchIndex::searchableItemActionType, QUuid::createUuid().toString()));
    root.content().continueUserActivity(activity(QStringLiteral("other"), chosen.id.toString()));
    root.content().continueUserActivity(UserActivity{SearchIndex::searchableItemActionType, {}});
    EXPECT_TRUE(root.workspace->openings.isEmpty());
    root.content().continueUserActivity(
        activity(SearchIndex::searchableItemActionType, chosen.id.toString()));
    ASSERT_EQ(root.workspace->openings.size(), 1);
    EXPECT_EQ(root.workspace->openings.first().urls, QList<QUrl>{chosen.url.toQUrl()});
    // Opening through a search result counts as a use of the bookmark like any other and raises
    // its count by one.
    EXPECT_EQ(root.store->bookmarks().at(2).openCount, chosen.openCount + 1);
}

TEST(ContentViewTest, TipsRequestsAndTheHotKey)
{
    Root root;
    QSignalSpy requests(&root.content(), &ContentView::windowRequested);
    // "More Tips" on the first-run tip asks for the tips window.
    root.store->showFirstRunTipLater();
    // The tip waits on the scheduler, and three seconds are enough for it to appear as a toast.
    // The library is still empty at this point.
    root.scheduler->advance(std::chrono::seconds(3));
    ASSERT_TRUE(root.store->toast());
    // Runs the action through the store, without the toast's button; the request still comes out
    // of the content view as a signal that carries the name of the window.
    root.store->runToastAction();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().first().toString(), QStringLiteral("tips"));

    root.content().quickOpenHotKeyPressed(); // an empty library: nothing to open
    EXPECT_FALSE(root.store->isQuickOpenPresented());
    root.fillLibrary();
    root.content().quickOpenHotKeyPressed();
    EXPECT_TRUE(root.store->isQuickOpenPresented());
}

} // namespace

TEST(ContentViewTest, AnErasedLibraryKeepsNoSearchAndItsWelcomeScreenLooksForTheBrowsersAgain)
{
    auto sources = std::make_shared<CountingSources>();
    Root root([&sources](ViewFixture& f) { f.browserSources = sources; });
    EXPECT_EQ(sources->discoveries, 1); // the load's; the first welcome screen asks for no second one
    root.fillLibrary();
    // Sets everything that could narrow the library or point at a bookmark: a category, a search,
    // a selection, the keyboard focus and the anchor. Each is looked at again after the reset,
    // where a leftover would refer to things that no longer exist.
    root.store->setSelection(SidebarItem::category(root.store->categories().at(0).id));
    root.window->libraryView()->searchField()->setText(QStringLiteral("site:wikipedia tide"));
    root.store->setSelectedBookmarks({root.at(0).id, root.at(1).id});
    root.store->setKeyboardFocus(root.at(1).id);
    root.store->setSelectionAnchor(root.at(0).id);
    // Confirms that the text typed into the field reached the store; otherwise the empty search
    // after the reset would prove nothing.
    ASSERT_EQ(root.store->searchText(), QStringLiteral("site:wikipedia tide"));

    root.store->resetLibrary();
    QApplication::processEvents();
    EXPECT_EQ(root.content().currentContent(), static_cast<QWidget*>(root.content().welcome()));
    EXPECT_EQ(sources->discoveries, 2); // the counts the welcome screen shows are read afresh
    EXPECT_EQ(root.store->searchText(), QString());
    EXPECT_EQ(root.window->libraryView()->searchField()->text(), QString());
    EXPECT_EQ(root.store->selection(), SidebarItem::all());
    EXPECT_TRUE(root.store->selectedBookmarks().isEmpty());
    EXPECT_EQ(root.store->keyboardFocus(), std::nullopt);
    EXPECT_EQ(root.store->selectionAnchor(), std::nullopt);

    // "Import a File…" next shows everything it brought.
    root.folder.write(
        QStringLiteral("in.html"),
        FakeHome::bookmarkHTML({{QStringLiteral("Rust"), QStringLiteral("https://www.rust-lang.org/")},
                                {QStringLiteral("Go"), QStringLiteral("https://go.dev/")}}));
    bool imported = false;
    // The coroutine takes its values as parameters and captures nothing. The lambda is a temporary
    // that is gone after this statement, while parameters are copied into the coroutine's frame
    // and last until the import has finished. The pointers stay valid because the store and the
    // flag outlive the wait below.
    [](LibraryStore* store, QString path, bool* done) -> QCoro::Task<> {
        QCoro::Task<qsizetype> importing = store->importHTML(path);
        co_await importing;
        *done = true;
    }(root.store.get(), root.folder.file(QStringLiteral("in.html")), &imported);
    ASSERT_TRUE(runUntil([&imported] { return imported; }));
    EXPECT_EQ(root.store->bookmarks().size(), 2);
    // Equal to the number of all bookmarks, which holds only if no earlier search or category
    // still filters the list: "site:wikipedia tide" would have hidden both.
    EXPECT_EQ(root.store->visibleBookmarks().size(), 2);
}
