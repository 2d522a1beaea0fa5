// What the main window paints, and how often: a keystroke in the search field paints what changed
// once, and a window that rests paints nothing but its drifting backdrop, and that only while a
// person can see it.
#include "ui/LibraryWindow.h"
#include "ui/library/LibraryView.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include "ViewFixture.h"
#include "support/ScopedEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the paint events each widget receives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int of(const QWidget* widget) const { return m_counts.value(widget); }
    // The most paint events any one widget received.
    int most() const
    {
        int most = 0;
        for (const int count : m_counts)
            most = std::max(most, count);
        return most;
    }
    // The most paint events any one widget received, leaving out `apart`, what it holds and paints
    // of no more than what lies under it.
    int mostApartFrom(const QWidget* apart) const
    {
        int most = 0;
        for (auto it = m_events.cbegin(); it != m_events.cend(); ++it) {
            if (it.key() == apart || apart->isAncestorOf(it.key()))
                continue;
            const QPoint offset = it.key()->mapToGlobal(QPoint(0, 0)) - apart->mapToGlobal(QPoint(0, 0));
            int count = 0;
            for (const QRegion& region : it.value())
                if (!QRegion(apart->rect()).contains(region.translated(offset).boundingRect()))
                    ++count;
            most = std::max(most, count);
        }
        return most;
    }
    // The class and name of the widget painted most often apart from `apart`, for failure messages.
    std::string mostPainted(const QWidget* apart) const
    {
        const QWidget* most = nullptr;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            if (it.key() != apart && !apart->isAncestorOf(it.key()) &&
                (!most || it.value() > m_counts.value(most)))
                most = it.key();
        return most ? std::string(most->metaObject()->className()) + " " + most->objectName().toStdString()
                    : std::string();
    }
    QRegion regionOf(const QWidget* widget) const { return m_regions.value(widget); }
    void clear()
    {
        m_counts.clear();
        m_regions.clear();
        m_events.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(watched);
            ++m_counts[widget];
            m_regions[widget] += static_cast<QPaintEvent*>(event)->region();
            m_events[widget].append(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }

private:
    QHash<const QWidget*, int> m_counts;
    QHash<const QWidget*, QRegion> m_regions;
    QHash<const QWidget*, QList<QRegion>> m_events;
};

// Runs the event loop until a round of it delivers nothing: everything a change set off is done.
void settle()
{
    class Delivered : public QObject {
    public:
        Delivered() { qApp->installEventFilter(this); }
        ~Delivered() override { qApp->removeEventFilter(this); }
        int count = 0;

    protected:
        bool eventFilter(QObject*, QEvent*) override
        {
            ++count;
            return false;
        }
    } delivered;
    for (int before = -1; before != delivered.count;) {
        before = delivered.count;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

struct ShownWindow {
    // Before it shows, its backdrop takes its steps from `steps` and its time from `clock`.
    explicit ShownWindow(std::shared_ptr<Scheduler> steps = std::make_shared<ManualScheduler>(),
                         std::shared_ptr<Clock> clock = std::make_shared<FakeClock>())
    {
        window.pane()->backdrop()->setTimeSource(std::move(steps), std::move(clock));
        show();
    }

    ViewFixture fixture;
    LibraryWindow window{*fixture.store, std::shared_ptr<FilePanels>(&fixture.panels, [](FilePanels*) {})};

    void show()
    {
        fixture.fillLibrary();
        window.resize(1180, 760);
        window.show();
        activate(window);
    }
    static void activate(QWidget& widget)
    {
        widget.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
        settle();
    }
    QLineEdit* search() const { return window.libraryView()->searchField(); }
    QWidget* cards() const { return window.pane()->grid()->viewport(); }
};

// A shown window whose backdrop takes its steps and time from virtual ones, motion reduced or not.
struct DriftingWindow {
    explicit DriftingWindow(bool reduceMotion)
    {
        environment.set("TIDEWELL_REDUCE_MOTION", QByteArray(reduceMotion ? "1" : "0"));
        shown = std::make_unique<ShownWindow>(steps, clock);
    }
    AmbientBackground& backdrop() const { return *shown->window.pane()->backdrop(); }

    ScopedEnvironment environment;
    std::shared_ptr<ManualScheduler> steps = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<ShownWindow> shown;
};

} // namespace

// Each keystroke that changes the results paints the cards once, in one pass with everything else
// it changed, and one that leaves them as they were paints no card; nothing paints twice for it.
TEST(WindowPaintingTest, AKeystrokePaintsWhatChangedOnce)
{
    // The text cursor blinks on a real-time timer: on a busy machine a blink falls between a key and
    // the end of its paints. It stands still here.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    ShownWindow shown;
    shown.search()->setFocus(Qt::OtherFocusReason);
    QWidget* toolbar = shown.search();
    while (toolbar->parentWidget() && !qobject_cast<QToolBar*>(toolbar))
        toolbar = toolbar->parentWidget();
    PaintCounter paints;
    for (const char* key : {"g", "i", "t", "h", "u", "b"}) {
        const QList<QUuid> before = shown.fixture.store->visibleBookmarks().ids();
        paints.clear();
        QTest::keyClicks(shown.search(), QString::fromLatin1(key));
        settle();
        const bool changed = shown.fixture.store->visibleBookmarks().ids() != before;
        EXPECT_EQ(paints.of(shown.cards()), changed ? 1 : 0) << "after " << key;
        // The toolbar around the field is the field's own business: its text, its cursor and its
        // clear button's fade (on real-time timers) repaint there.
        EXPECT_LE(paints.mostApartFrom(toolbar), 1) << "after " << key << ": " << paints.mostPainted(toolbar);
    }
    EXPECT_EQ(shown.search()->text(), "github");
    EXPECT_EQ(shown.fixture.store->visibleBookmarks().size(), 1);
}

// Setting the backdrop to what it shows already paints nothing.
TEST(WindowPaintingTest, AnUnchangedBackdropIsNotPaintedAgain)
{
    AmbientBackground backdrop;
    backdrop.resize(300, 200);
    backdrop.show();
    settle();
    PaintCounter paints;
    backdrop.setIntensity(backdrop.intensity());
    backdrop.setTint(backdrop.tint());
    settle();
    EXPECT_EQ(paints.of(&backdrop), 0);
    backdrop.setIntensity(0.3);
    settle();
    EXPECT_EQ(paints.of(&backdrop), 1);
}

// The backdrop paints every pixel of itself: nothing beneath it is painted first.
TEST(WindowPaintingTest, NothingBeneathTheBackdropIsPaintedForIt)
{
    ShownWindow shown;
    AmbientBackground& backdrop = *shown.window.pane()->backdrop();
    PaintCounter paints;
    backdrop.setIntensity(0.3);
    settle();
    EXPECT_EQ(paints.of(&backdrop), 1);
    EXPECT_EQ(paints.of(shown.window.pane()), 0);
    EXPECT_EQ(paints.of(&shown.window), 0);
}

// The backdrop drifts only while a person can see it move: in the active window, shown and not
// minimised. Each step repaints what the cards leave of it and paints no card's content.
TEST(WindowPaintingTest, TheBackdropDriftsOnlyWhileItsWindowIsActiveAndShown)
{
    DriftingWindow drifting(false);
    ShownWindow& shown = *drifting.shown;
    AmbientBackground& backdrop = drifting.backdrop();
    ManualScheduler& steps = *drifting.steps;
    const auto interval = backdrop.stepInterval();
    EXPECT_GE(interval, std::chrono::milliseconds(150));

    PaintCounter paints;
    const auto stepOnce = [&] {
        paints.clear();
        drifting.clock->advance(interval.count());
        steps.advance(interval);
        settle();
    };
    ASSERT_TRUE(backdrop.isDrifting());
    for (int i = 0; i < 3; ++i) {
        stepOnce();
        EXPECT_EQ(paints.of(&backdrop), 1);
        EXPECT_EQ(shown.window.pane()->grid()->lastPaintedRows(), 0); // surfaces only
        const QWidget* cards = shown.cards();
        const QRegion covered = shown.window.pane()->grid()->coveredRegion().translated(
            cards->mapTo(shown.window.pane(), QPoint()) - backdrop.pos());
        EXPECT_FALSE(covered.isEmpty());
        EXPECT_FALSE(paints.regionOf(&backdrop).intersects(covered));
    }

    // Another window active: it stands still, and nothing waits to draw it.
    QWidget other;
    other.resize(200, 100);
    other.show();
    ShownWindow::activate(other);
    EXPECT_FALSE(backdrop.isDrifting());
    EXPECT_EQ(steps.pendingCount(), 0);
    stepOnce();
    EXPECT_EQ(paints.of(&backdrop), 0);

    ShownWindow::activate(shown.window);
    EXPECT_TRUE(backdrop.isDrifting());
    stepOnce();
    EXPECT_EQ(paints.of(&backdrop), 1);

    shown.window.showMinimized();
    settle();
    EXPECT_FALSE(backdrop.isDrifting());
    EXPECT_EQ(steps.pendingCount(), 0);
    shown.window.showNormal();
    ShownWindow::activate(shown.window);
    EXPECT_TRUE(backdrop.isDrifting());

    shown.window.hide();
    settle();
    EXPECT_FALSE(backdrop.isDrifting());
    EXPECT_EQ(steps.pendingCount(), 0);
    stepOnce();
    EXPECT_EQ(paints.of(&backdrop), 0);
}

// With motion reduced the backdrop never drifts.
TEST(WindowPaintingTest, TheBackdropStandsStillWithMotionReduced)
{
    const DriftingWindow still(true);
    EXPECT_FALSE(still.backdrop().isDrifting());
    EXPECT_EQ(still.steps->pendingCount(), 0);
}
