#include "platform/gui/DialogPrompter.h"
#include "platform/gui/ScreenFit.h"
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
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "ViewFixture.h"
#include "WindowDoubles.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <gtest/gtest.h>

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

// A window that opens on the screen, and the control of it that must be reachable.
struct Opened {
    QWidget* window = nullptr;
    QWidget* primary = nullptr;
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
         return Opened{sheet, sheet ? sheet->picker()->primaryButton() : nullptr};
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

// Gives every screen the area `area` while it lives.
struct AvailableArea {
    explicit AvailableArea(const QRect& area)
    {
        ScreenFit::setAvailableAreaSource([area](const QWidget&) { return area; });
    }
    ~AvailableArea() { ScreenFit::setAvailableAreaSource({}); }
};

// Whether `control` shows inside its window once every scroll area around it brought it into view,
// as a person scrolling (or Tab) would; of a text field (often wider than what holds it), its
// leading part, as wide as it is tall.
QSize leading(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control)
               ? QSize(std::min(control->width(), control->height()), control->height())
               : control->size();
}

bool reachable(QWidget* window, QWidget* control)
{
    if (!control->isVisibleTo(window))
        return false;
    for (QWidget* above = control->parentWidget(); above && above != window; above = above->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(above))
            scroll->ensureWidgetVisible(control, 0, 0);
    QApplication::processEvents();
    for (QWidget* above = control->parentWidget(); above && above != window; above = above->parentWidget()) {
        const QRect inside(control->mapTo(above, QPoint(0, 0)), leading(control));
        if (!above->rect().contains(inside))
            return false;
    }
    return window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), leading(control)));
}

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
        EXPECT_LE(opened.window->width() + frame.left() + frame.right(), area.width())
            << "designed " << designed.width() << "x" << designed.height();
        EXPECT_LE(opened.window->height() + frame.top() + frame.bottom(), area.height())
            << "designed " << designed.width() << "x" << designed.height();
        EXPECT_TRUE(reachable(opened.window, opened.primary));
    }
}
