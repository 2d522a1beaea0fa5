// What the main window paints, and how often: a keystroke in the search field paints what changed
// once, and a window that rests paints nothing but its drifting backdrop, and that only while a
// person can see it.
#include "ui/LibraryWindow.h"
#include "ui/library/LibraryView.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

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
    QRegion regionOf(const QWidget* widget) const { return m_regions.value(widget); }
    void clear()
    {
        m_counts.clear();
        m_regions.clear();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(watched);
            ++m_counts[widget];
            m_regions[widget] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

  private:
    QHash<const QWidget*, int> m_counts;
    QHash<const QWidget*, QRegion> m_regions;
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
    ViewFixture fixture;
    LibraryWindow window{*fixture.store, std::shared_ptr<FilePanels>(&fixture.panels, [](FilePanels*) {})};

    ShownWindow()
    {
        fixture.fillLibrary();
        window.resize(1180, 760);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
    }
    QLineEdit* search() const { return window.libraryView()->searchField(); }
    QWidget* cards() const { return window.pane()->grid()->viewport(); }
};

} // namespace

// Each keystroke that changes the results paints the cards once, in one pass with everything else
// it changed, and one that leaves them as they were paints no card; nothing paints twice for it.
TEST(WindowPaintingTest, AKeystrokePaintsWhatChangedOnce)
{
    ShownWindow shown;
    shown.search()->setFocus(Qt::OtherFocusReason);
    PaintCounter paints;
    for (const char* key : {"g", "i", "t", "h", "u", "b"}) {
        const QList<QUuid> before = shown.fixture.store->visibleBookmarks().ids();
        paints.clear();
        QTest::keyClicks(shown.search(), QString::fromLatin1(key));
        settle();
        const bool changed = shown.fixture.store->visibleBookmarks().ids() != before;
        EXPECT_EQ(paints.of(shown.cards()), changed ? 1 : 0) << "after " << key;
        EXPECT_LE(paints.most(), 1) << "after " << key;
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
