#include "platform/gui/DialogPrompter.h"
#include "platform/gui/ScreenFit.h"
#include "platform/testing/ManualScheduler.h"
#include "ui/LibraryWindow.h"
#include "ui/app/AboutDialog.h"
#include "ui/library/CategorySheets.h"
#include "ui/root/WelcomeView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "ViewFixture.h"
#include "WindowDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

static void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << point.x() << "," << point.y();
}

static void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

// Every sheet and window fits the available area of the screen it opens on, whatever the scale
// factor: on a small area it is no larger than the area, and its primary control can still be
// reached (in view, or scrolled into view); on a large one it is as designed.
namespace {

// Publishes the stores it was given.
class Found final : public BrowserSources {
public:
    explicit Found(QList<DetectedSource> sources) : m_sources(std::move(sources)) {}
    QCoro::Task<> discover(LibraryStore& store) override
    {
        store.setDetectedSources(m_sources);
        co_return;
    }
    void startAutoSync(LibraryStore&) override {}

private:
    QList<DetectedSource> m_sources;
};

QList<DetectedSource> manyStores()
{
    QList<DetectedSource> sources;
    for (int i = 0; i < 9; ++i) {
        DetectedSource source;
        source.kind = BrowserKind::allCases()[1];
        source.browserName = QStringLiteral("Chromium");
        source.profileName = QStringLiteral("Profile %1").arg(i + 1);
        source.fileURL = QStringLiteral("/home/someone/.config/chromium/Profile %1/Bookmarks").arg(i + 1);
        source.count = 100 + i;
        sources.append(source);
    }
    return sources;
}

// The main window over a library with history, with the application's other windows beside it.
struct Screen : ViewFixture {
    std::unique_ptr<LibraryWindow> window;
    std::unique_ptr<SecondaryWindows> windows;
    std::unique_ptr<TraySearch> tray;
    std::unique_ptr<QDialog> confirmation;

    Screen()
        : ViewFixture(false, [](ViewFixture& f) { f.browserSources = std::make_shared<Found>(manyStores()); })
    {
        fillLibrary();
        store->setDetectedSources(manyStores());
        window =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        window->show();
        windows = std::make_unique<SecondaryWindows>(*store, windowDoubles(folder));
        QApplication::processEvents();
    }
};

// A window that opens on the screen, the control of it that must be reachable, and the control at
// its end where that is another (the import sheet's checkbox below its buttons).
struct Opened {
    QWidget* window = nullptr;
    QWidget* primary = nullptr;
    QWidget* last = nullptr;
};

struct Case {
    const char* name;
    std::function<Opened(Screen&)> open;
};

template <typename Sheet> Sheet* shownSheet(Screen& s)
{
    QApplication::processEvents();
    return s.window->findChild<Sheet*>();
}

// The lowest label of a window without buttons: the end of what it shows.
QWidget* lowestLabel(QWidget* window)
{
    QWidget* lowest = nullptr;
    int bottom = -1;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const int at = label->mapTo(window, QPoint(0, label->height())).y();
        if (label->isVisibleTo(window) && at > bottom) {
            bottom = at;
            lowest = label;
        }
    }
    return lowest;
}

const Case cases[] = {
    {"the import sheet",
     [](Screen& s) {
         s.store->setPresentedSheet(LibraryStore::PresentedSheet::importSources);
         auto* sheet = shownSheet<ImportSheet>(s);
         return Opened{sheet, sheet ? sheet->picker()->primaryButton() : nullptr,
                       sheet ? sheet->sortAfterBox() : nullptr};
     }},
    {"the insights sheet",
     [](Screen& s) {
         s.store->setPresentedSheet(LibraryStore::PresentedSheet::insights);
         auto* sheet = shownSheet<InsightsSheet>(s);
         return Opened{sheet, sheet ? sheet->doneButton() : nullptr};
     }},
    {"the new category sheet",
     [](Screen& s) {
         s.store->setPresentedSheet(LibraryStore::PresentedSheet::newCategory);
         auto* sheet = shownSheet<NewCategorySheet>(s);
         return Opened{sheet, sheet ? sheet->createButton() : nullptr};
     }},
    {"the tag editor",
     [](Screen& s) {
         QSet<QUuid> all;
         for (const Bookmark& bookmark : s.store->bookmarks())
             all.insert(bookmark.id);
         s.store->editTags(all);
         auto* sheet = shownSheet<TagEditorSheet>(s);
         return Opened{sheet, sheet ? sheet->doneButton() : nullptr};
     }},
    {"Quick Open",
     [](Screen& s) {
         s.store->setQuickOpenPresented(true);
         auto* palette = shownSheet<QuickOpenPalette>(s);
         return Opened{palette, palette ? palette->view()->field() : nullptr};
     }},
    {"About",
     [](Screen& s) {
         auto* about = new AboutDialog(s.window.get());
         about->setAttribute(Qt::WA_DeleteOnClose);
         about->show();
         return Opened{about, about->findChild<QPushButton*>()};
     }},
    {"a confirmation",
     [](Screen& s) {
         Prompter::Confirmation question{
             QStringLiteral("Erase the whole library?"),
             QStringLiteral("Every bookmark, category and tag goes. ").repeated(12), QStringLiteral("Erase"),
             true};
         s.confirmation = DialogPrompter::dialogFor(DialogPrompter::question(question), s.window.get());
         s.confirmation->show();
         QPushButton* erase = nullptr;
         for (QPushButton* button : s.confirmation->findChildren<QPushButton*>())
             if (button->text() == QStringLiteral("Erase"))
                 erase = button;
         return Opened{s.confirmation.get(), erase};
     }},
    {"the tips window",
     [](Screen& s) {
         QWidget* tips = s.windows->show(SecondaryWindows::tips);
         return Opened{tips, tips ? lowestLabel(tips) : nullptr};
     }},
    {"the feedback window",
     [](Screen& s) {
         auto* feedback = qobject_cast<FeedbackWindow*>(s.windows->show(SecondaryWindows::feedback));
         return Opened{feedback, feedback ? feedback->sendButton() : nullptr};
     }},
    {"the settings window",
     [](Screen& s) {
         auto* settings = qobject_cast<SettingsWindow*>(s.windows->show(SecondaryWindows::settings));
         return Opened{settings, settings ? settings->tabs() : nullptr};
     }},
    {"the tray search",
     [](Screen& s) {
         s.tray = std::make_unique<TraySearch>(*s.store);
         s.tray->showPopup(QRect(40, 0, 24, 24));
         return Opened{s.tray->popup(), s.tray->view()->field()};
     }},
};

// Gives every screen the area `area` while it lives; the time a window is held where it was put
// runs only as the test advances it.
struct AvailableArea {
    std::shared_ptr<ManualScheduler> time = std::make_shared<ManualScheduler>();

    explicit AvailableArea(const QRect& area)
    {
        ScreenFit::setAvailableAreaSource([area](const QWidget&) { return area; });
        ScreenFit::setHoldScheduler(time);
    }
    ~AvailableArea()
    {
        ScreenFit::setAvailableAreaSource({});
        ScreenFit::setHoldScheduler({});
    }
};

// Of a text field (often wider than what holds it), its leading part, as wide as it is tall; of
// any other control, all of it.
QSize leading(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control)
               ? QSize(std::min(control->width(), control->height()), control->height())
               : control->size();
}

// Whether `control` shows inside its window as it stands: shown, and not cut by a scroll area's
// viewport or anything else around it.
bool visible(QWidget* window, QWidget* control)
{
    if (!control->isVisibleTo(window))
        return false;
    for (QWidget* above = control->parentWidget(); above && above != window; above = above->parentWidget()) {
        const QRect inside(control->mapTo(above, QPoint(0, 0)), leading(control));
        if (!above->rect().contains(inside))
            return false;
    }
    return window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), leading(control)));
}

// Whether `control` shows inside its window once every scroll area around it brought it into view,
// as a person scrolling (or Tab) would.
bool reachable(QWidget* window, QWidget* control)
{
    if (!control->isVisibleTo(window))
        return false;
    for (QWidget* above = control->parentWidget(); above && above != window; above = above->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(above))
            scroll->ensureWidgetVisible(control, 0, 0);
    QApplication::processEvents();
    return visible(window, control);
}

// The window with its frame, where it stands.
QRect framed(const QWidget& window)
{
    return window.geometry().marginsAdded(ScreenFit::frameOf(window));
}

std::string text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Small screens in device-independent pixels: a scale factor makes a screen smaller by as much.
struct SmallScreen {
    const char* name;
    QRect area;
};
const SmallScreen screen1280at15{"1280x720 at 1.5", QRect(0, 0, 853, 480)};
const SmallScreen screen1024{"1024x600 at 1", QRect(0, 0, 1024, 600)};
const SmallScreen screen1280at2{"1280x720 at 2", QRect(0, 0, 640, 360)};
// The one the pictures of sheets and windows on a small screen are taken on.
const SmallScreen screen1600at2{"1600x1000 at 2, less a panel", QRect(0, 0, 800, 470)};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(ScreenFitTest, EverySheetAndWindowFitsTheAvailableAreaAndItsPrimaryControlCanBeReached)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSize designed;
        QMargins frame;
        {
            const AvailableArea large(QRect(0, 0, 2400, 1600));
            Screen s;
            const Opened opened = c.open(s);
            ASSERT_NE(opened.window, nullptr);
            ASSERT_NE(opened.primary, nullptr);
            settle();
            designed = opened.window->size();
            frame = ScreenFit::frameOf(*opened.window);
            EXPECT_EQ(ScreenFit::scrollArea(*opened.window), nullptr) << "a window that fits is left as made";
            EXPECT_TRUE(reachable(opened.window, opened.primary));
        }
        // Three quarters of its width and two thirds of its height, with room for its frame.
        const QRect area(QPoint(30, 20),
                         QSize(designed.width() * 3 / 4, designed.height() * 2 / 3).grownBy(frame));
        const AvailableArea small(area);
        Screen s;
        const Opened opened = c.open(s);
        ASSERT_NE(opened.window, nullptr);
        settle();
        EXPECT_TRUE(area.contains(framed(*opened.window)))
            << "designed " << designed.width() << "x" << designed.height();
        EXPECT_TRUE(reachable(opened.window, opened.primary));
    }
}

// On each small screen every sheet and window opens wholly inside the available area, with its
// primary control (and the import sheet's checkbox under it) in view as it opens: not cut by the
// screen, by the window or by a scroll area it would have to be scrolled in.
TEST(ScreenFitTest, OnSmallScreensEverySheetAndWindowOpensInsideTheAreaWithItsPrimaryControlInView)
{
    for (const SmallScreen& screen : {screen1280at15, screen1024, screen1600at2})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
            const AvailableArea small(screen.area);
            Screen s;
            s.window->setGeometry(screen.area.marginsRemoved(ScreenFit::frameOf(*s.window)));
            const Opened opened = c.open(s);
            ASSERT_NE(opened.window, nullptr);
            ASSERT_NE(opened.primary, nullptr);
            settle();
            EXPECT_TRUE(screen.area.contains(framed(*opened.window))) << text(framed(*opened.window));
            EXPECT_TRUE(visible(opened.window, opened.primary));
            if (opened.last) {
                EXPECT_TRUE(visible(opened.window, opened.last));
            }
        }
}

// The import sheet with nine stores on small screens: its list of stores gives up height and
// scrolls, so Import and the checkbox under it show as the sheet opens, and every store can still
// be scrolled to.
TEST(ScreenFitTest, TheImportSheetsListOfStoresGivesWaySoImportAndItsCheckboxShow)
{
    for (const SmallScreen& screen : {screen1280at15, screen1280at2, screen1600at2}) {
        SCOPED_TRACE(screen.name);
        const AvailableArea small(screen.area);
        Screen s;
        s.window->setGeometry(screen.area.marginsRemoved(ScreenFit::frameOf(*s.window)));
        s.store->setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        auto* sheet = shownSheet<ImportSheet>(s);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_TRUE(screen.area.contains(sheet->geometry())) << text(sheet->geometry());
        EXPECT_EQ(ScreenFit::scrollArea(*sheet), nullptr) << "the sheet itself does not scroll";
        EXPECT_TRUE(visible(sheet, sheet->picker()->primaryButton()));
        EXPECT_TRUE(visible(sheet, sheet->sortAfterBox()));
        const QList<ToggleSwitch*> switches = sheet->picker()->findChildren<ToggleSwitch*>();
        ASSERT_EQ(switches.size(), 9);
        EXPECT_FALSE(visible(sheet, switches.last())) << "the list is lower than its rows";
        EXPECT_TRUE(reachable(sheet, switches.last()));
    }
}

namespace {

// A frameless dialog laid out at its content's size, as sheets and palettes are; its content
// grows on demand, and its last control is at the bottom.
struct Growing {
    QDialog window;
    QWidget* content;
    QPushButton* last;

    explicit Growing(QSize size)
    {
        window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetFixedSize);
        content = new QWidget(&window);
        content->setFixedSize(size);
        column->addWidget(content);
        last = new QPushButton(QStringLiteral("Done"), &window);
        last->setFixedHeight(30);
        column->addWidget(last);
        ScreenFit::install(window);
    }
};

// Moves the window, as soon as it takes the size `size`, to the screen's corner, as a window
// system may answer a window that grows (or Qt may ask it to, from a place it had wrong).
class CornerOnGrowth : public QObject {
public:
    CornerOnGrowth(QWidget& window, QSize size) : m_window(window), m_size(size)
    {
        window.installEventFilter(this); // before the fitter's, as the window system comes first
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_window.size() == m_size && !m_done) {
            m_done = true;
            m_window.windowHandle()->setPosition(0, 0);
        }
        return false;
    }

private:
    QWidget& m_window;
    QSize m_size;
    bool m_done = false;
};

} // namespace

// A window that grows while shown stays inside the area, where it was: moved only as far as it
// must be, and back there when the window system puts it elsewhere as it shows or grows (as X11
// may report a window at the screen's corner before it was framed, and Qt then sends it there as
// it grows); taller than the area, it is as tall as the area and scrolls inside.
TEST(ScreenFitTest, AWindowThatGrowsWhileShownStaysInsideTheAreaMovedOnlyAsFarAsItMust)
{
    const QRect area(100, 50, 800, 500); // right edge 900, bottom edge 550
    enum class Corner { never, asItShows, asItGrows };
    const struct {
        const char* name;
        QPoint at;
        QSize from, to;
        QPoint expected;
        Corner corner = Corner::never;
    } cases[] = {
        {"near the bottom edge, growing taller", {300, 400}, {300, 100}, {300, 300}, {300, 550 - 330}},
        {"near the right edge, growing wider", {650, 200}, {200, 100}, {400, 100}, {900 - 400, 200}},
        {"near both, growing both ways", {650, 400}, {200, 100}, {400, 300}, {900 - 400, 550 - 330}},
        {"inside, growing within the area", {300, 100}, {200, 100}, {300, 300}, {300, 100}},
        {"near the bottom edge, put in the screen's corner as it shows",
         {300, 400},
         {300, 100},
         {300, 300},
         {300, 550 - 330},
         Corner::asItShows},
        {"near the bottom edge, put in the screen's corner as it grows",
         {300, 400},
         {300, 100},
         {300, 300},
         {300, 550 - 330},
         Corner::asItGrows},
        {"inside, growing taller than the area", {300, 100}, {300, 100}, {300, 700}, {300, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AvailableArea available(area);
        Growing growing(c.from);
        QWidget& window = growing.window;
        window.move(c.at);
        window.show();
        if (c.corner == Corner::asItShows)
            window.windowHandle()->setPosition(0, 0);
        settle();
        ASSERT_EQ(window.geometry(), QRect(c.at, c.from + QSize(0, 30))) << "it fits as it opens";
        ASSERT_EQ(window.windowHandle()->position(), c.at);
        std::unique_ptr<CornerOnGrowth> corner;
        if (c.corner == Corner::asItGrows)
            corner = std::make_unique<CornerOnGrowth>(window, c.to + QSize(0, 30));
        growing.content->setFixedSize(c.to);
        settle();
        EXPECT_TRUE(area.contains(window.geometry())) << text(window.geometry());
        EXPECT_EQ(window.pos(), c.expected);
        EXPECT_EQ(window.windowHandle()->position(), c.expected) << "the window system is told so";
        EXPECT_EQ(window.width(), c.to.width());
        EXPECT_EQ(window.height(), std::min(c.to.height() + 30, area.height()));
        EXPECT_TRUE(reachable(&window, growing.last));
    }
}

namespace {

// Swallows what the window system tells of a window's place and size while it lives, as a window
// system that answers nothing where nothing changed.
class Unanswered : public QObject {
public:
    explicit Unanswered(QWindow& handle) { handle.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Move || event->type() == QEvent::Resize;
    }
};

} // namespace

// A window the person moved stays where they put it once the window system has had its while to
// answer its showing, even where it answered nothing; growing there, it is moved only as far as it
// must be to stay inside the area.
TEST(ScreenFitTest, AWindowMovedByThePersonStaysWhereTheyPutIt)
{
    const QRect area(100, 50, 800, 500); // bottom edge 550
    const AvailableArea available(area);
    Growing growing(QSize(300, 100));
    QWidget& window = growing.window;
    window.move(300, 100);
    window.show();
    {
        const Unanswered silence(*window.windowHandle());
        settle();
    }
    available.time->advance(std::chrono::seconds(2));
    window.windowHandle()->setPosition(500, 350); // dragged by the person
    settle();
    EXPECT_EQ(window.pos(), QPoint(500, 350));
    growing.content->setFixedSize(300, 200);
    settle();
    EXPECT_EQ(window.pos(), QPoint(500, 550 - 230));
    EXPECT_EQ(window.windowHandle()->position(), QPoint(500, 550 - 230));
}

// An area smaller than a window in one dimension only: the window is made smaller in that one and
// keeps the other as made, stays inside the area, and every control of it can still be reached.
TEST(ScreenFitTest, AnAreaSmallerInOneDimensionOnlyTakesOnlyThatOneFromAWindow)
{
    struct Made {
        std::unique_ptr<QWidget> window;
        QWidget* first;
        QWidget* last;
    };
    const struct {
        const char* name;
        std::function<Made()> make;
    } windows[] = {
        {"a window of fixed size, whose content scrolls",
         [] {
             auto window = std::make_unique<QWidget>();
             auto* grid = new QGridLayout(window.get());
             QPushButton* buttons[16];
             for (int i = 0; i < 16; ++i) {
                 buttons[i] = new QPushButton(QStringLiteral("Button %1").arg(i + 1), window.get());
                 buttons[i]->setFixedSize(110, 60);
                 grid->addWidget(buttons[i], i / 4, i % 4);
             }
             window->setFixedSize(window->sizeHint());
             ScreenFit::install(*window);
             return Made{std::move(window), buttons[0], buttons[15]};
         }},
        {"a window whose list gives up room",
         [] {
             auto window = std::make_unique<QWidget>();
             auto* column = new QVBoxLayout(window.get());
             auto* list = new QListWidget(window.get());
             for (int i = 0; i < 40; ++i)
                 list->addItem(QStringLiteral("Item %1").arg(i + 1));
             column->addWidget(list);
             auto* done = new QPushButton(QStringLiteral("Done"), window.get());
             column->addWidget(done, 0, Qt::AlignRight);
             window->resize(520, 420);
             ScreenFit::install(*window);
             return Made{std::move(window), list, done};
         }},
    };
    for (const auto& w : windows) {
        QSize designed;
        QMargins frame;
        {
            const AvailableArea large(QRect(0, 0, 2400, 1600));
            const Made made = w.make();
            made.window->show();
            settle();
            designed = made.window->size();
            frame = ScreenFit::frameOf(*made.window);
        }
        for (const bool narrower : {true, false}) {
            SCOPED_TRACE(std::string(w.name) +
                         (narrower ? ", narrower but tall enough" : ", lower but wide enough"));
            const Made made = w.make();
            const QSize room = narrower ? QSize(designed.width() * 3 / 4, designed.height() * 2)
                                        : QSize(designed.width() * 2, designed.height() * 2 / 3);
            const QRect area(QPoint(40, 30), room.grownBy(frame));
            const AvailableArea available(area);
            made.window->show();
            settle();
            EXPECT_TRUE(area.contains(framed(*made.window))) << text(framed(*made.window));
            if (narrower) {
                EXPECT_LE(made.window->width(), room.width());
                EXPECT_EQ(made.window->height(), designed.height());
            } else {
                EXPECT_EQ(made.window->width(), designed.width());
                EXPECT_LE(made.window->height(), room.height());
            }
            EXPECT_TRUE(reachable(made.window.get(), made.first));
            EXPECT_TRUE(reachable(made.window.get(), made.last));
        }
    }
}

namespace {

// A few hundred bookmarks whose titles say "guide", none ever opened or dated: Quick Open opens
// on "No matches" and fills its list as "guide" is typed.
QList<Bookmark> guides()
{
    QList<Bookmark> list;
    for (int i = 0; i < 300; ++i)
        list.append(
            ViewFixture::bookmark(QStringLiteral("https://site%1.example/guide/%2").arg(i % 40).arg(i),
                                  QStringLiteral("Guide number %1 to things").arg(i)));
    return list;
}

} // namespace

// Quick Open opens small in the middle of the main window and grows as typing brings results: it
// stays where it was, moved up only as far as it must to stay inside the area. Where the area is
// too low for every row the list scrolls inside, under the field, to the highlighted row.
TEST(ScreenFitTest, QuickOpenGrowingWithItsResultsStaysInsideTheAreaWhereItWas)
{
    for (const SmallScreen& screen : {screen1280at15, screen1024, screen1280at2}) {
        SCOPED_TRACE(screen.name);
        const AvailableArea small(screen.area);
        Screen s;
        s.store->setBookmarks(guides());
        s.window->setGeometry(screen.area.marginsRemoved(ScreenFit::frameOf(*s.window)));
        s.store->setQuickOpenPresented(true);
        auto* palette = shownSheet<QuickOpenPalette>(s);
        ASSERT_NE(palette, nullptr);
        settle();
        const QRect opened = palette->geometry();
        ASSERT_TRUE(palette->view()->rows().isEmpty());
        ASSERT_TRUE(screen.area.contains(opened)) << text(opened);

        palette->view()->field()->setText(QStringLiteral("guide"));
        settle();
        const QRect grown = palette->geometry();
        const QList<QWidget*> rows = palette->view()->rows();
        ASSERT_EQ(rows.size(), 8);
        EXPECT_GT(grown.height(), opened.height());
        EXPECT_TRUE(screen.area.contains(grown)) << text(grown);
        EXPECT_EQ(grown.x(), opened.x());
        EXPECT_EQ(grown.y(), std::min(opened.y(), screen.area.bottom() + 1 - grown.height()))
            << "moved up only as far as it must";
        EXPECT_EQ(palette->windowHandle()->geometry(), grown) << "the window system is told so";
        EXPECT_EQ(ScreenFit::scrollArea(*palette), nullptr) << "only the list scrolls";
        EXPECT_TRUE(visible(palette, palette->view()->field()));
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(visible(palette, rows[i])) << "highlighted row " << i;
            palette->view()->model().press(QuickSearchModel::Key::down);
            settle();
        }
    }
}

// The tips window on a screen a little lower than it (as 1280 × 720 at 1.5 is, with a title bar):
// its column of tips takes more of the screen's width, so the tips wrap onto fewer lines and every
// line of them shows, nothing scrolled.
TEST(ScreenFitTest, TheTipsWindowOnAScreenALittleLowerThanItIsWiderAndShowsEveryLine)
{
    QSize designed;
    QMargins frame;
    {
        const AvailableArea large(QRect(0, 0, 2400, 1600));
        Screen s;
        QWidget* tips = s.windows->show(SecondaryWindows::tips);
        settle();
        designed = tips->size();
        frame = ScreenFit::frameOf(*tips);
    }
    const QRect area(0, 0, 853, designed.height() + frame.top() + frame.bottom() - 24);
    const AvailableArea small(area);
    Screen s;
    QWidget* tips = s.windows->show(SecondaryWindows::tips);
    settle();
    EXPECT_TRUE(area.contains(framed(*tips))) << text(framed(*tips));
    EXPECT_GT(tips->width(), designed.width());
    EXPECT_EQ(ScreenFit::scrollArea(*tips), nullptr);
    EXPECT_EQ(tips->minimumSize(), tips->maximumSize()) << "still not resizable";
    for (QLabel* label : tips->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(visible(tips, label));
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line cut";
        }
    }
}
