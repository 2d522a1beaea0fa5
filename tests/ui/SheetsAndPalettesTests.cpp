#include "ui/LibraryWindow.h"
#include "ui/library/CategorySheets.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/views/BookmarkCollectionView.h"

#include "ViewFixture.h"
#include "support/DefaultLocale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A library with dates over several years and two sources, for the insights sheet.
void addHistory(ViewFixture& f)
{
    f.fillLibrary();
    f.store->updateBookmarks([&](QList<Bookmark>& list) {
        const int yearsAgo[] = {9, 7, 7, 5, 4, 2, 1, 0};
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i].dateAdded = f.clock->now().addYears(-yearsAgo[i % 8]).addDays(-static_cast<int>(i));
    });
}

std::unique_ptr<LibraryWindow> shownWindow(ViewFixture& f)
{
    auto window = std::make_unique<LibraryWindow>(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window->show();
    QApplication::processEvents();
    return window;
}

} // namespace

TEST(SheetsAndPalettesTest, EachOpensFromTheStoresValueAndGivesItBackOnClosing)
{
    ViewFixture f;
    addHistory(f);
    auto window = shownWindow(f);

    // The pane's "From Browsers…" asks for the import sheet.
    QMenu* importMenu = nullptr;
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->menu() && button->toolTip() == QStringLiteral("Import more bookmarks"))
            importMenu = button->menu();
    ASSERT_NE(importMenu, nullptr);
    importMenu->actions().first()->trigger();
    auto* import = window->findChild<ImportSheet*>();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    EXPECT_EQ(import->windowModality(), Qt::WindowModal);
    // Escape closes it (the sheet is the active window, as a sheet just opened is on screen).
    QApplication::setActiveWindow(import);
    import->closeButton()->setFocus();
    QTest::keyClick(import->closeButton(), Qt::Key_Escape);
    EXPECT_FALSE(import->isVisible());
    EXPECT_FALSE(f.store->presentedSheet().has_value());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<ImportSheet*>(), nullptr);

    f.store->setPresentedSheet(LibraryStore::PresentedSheet::insights);
    auto* insights = window->findChild<InsightsSheet*>();
    ASSERT_NE(insights, nullptr);
    EXPECT_EQ(insights->size(), QSize(720, 640));
    EXPECT_NE(insights->chart(), nullptr);
    EXPECT_EQ(insights->summaryLabel()->text(), QStringLiteral("8 bookmarks from 8 sites, saved since 2016, gathered from 2 browsers."));
    // A rediscovered bookmark opens and the sheet stays.
    ASSERT_FALSE(insights->rediscoverRows().isEmpty());
    insights->rediscoverRows().first()->click();
    EXPECT_EQ(f.workspace->openings.size(), 1);
    EXPECT_TRUE(insights->isVisible());
    // The store asking for another value closes it.
    f.store->setPresentedSheet(std::nullopt);
    EXPECT_FALSE(insights->isVisible());

    // Quick Open: a new palette for every presentation, closed by Escape, which opens nothing.
    f.store->setQuickOpenPresented(true);
    auto* palette = window->findChild<QuickOpenPalette*>();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->view()->field(), QStringLiteral("news"));
    EXPECT_EQ(palette->view()->model().query(), QStringLiteral("news"));
    EXPECT_FALSE(palette->view()->rows().isEmpty());
    QTest::keyClick(palette->view()->field(), Qt::Key_Escape);
    EXPECT_FALSE(f.store->isQuickOpenPresented());
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(f.workspace->openings.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    f.store->setQuickOpenPresented(true);
    palette = window->findChild<QuickOpenPalette*>();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->view()->field()->text(), QString());
    QTest::keyClicks(palette->view()->field(), QStringLiteral("news"));
    QTest::keyClick(palette->view()->field(), Qt::Key_Down);
    const Bookmark second = palette->view()->model().results().at(1);
    QTest::keyClick(palette->view()->field(), Qt::Key_Return);
    EXPECT_EQ(f.workspace->openings.size(), 2);
    EXPECT_EQ(f.workspace->openings.last().urls.value(0), second.url.toQUrl());
    EXPECT_FALSE(f.store->isQuickOpenPresented());
}

TEST(SheetsAndPalettesTest, PaletteRowsFollowTheModel)
{
    ViewFixture f;
    f.fillLibrary();
    QuickSearchView view(*f.store, QuickSearchModel::Flavor::quickOpen);
    view.field()->setText(QStringLiteral("zzzzqqqq"));
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_FALSE(view.emptyLabel()->isHidden());
    view.field()->setText(QStringLiteral("news"));
    EXPECT_EQ(view.rows().size(), view.model().results().size());
    EXPECT_TRUE(view.emptyLabel()->isHidden());
    // A click on a row opens that row's bookmark.
    view.show();
    QApplication::processEvents();
    const Bookmark first = view.model().results().at(0);
    QTest::mouseClick(view.rows().at(0), Qt::LeftButton);
    EXPECT_EQ(f.workspace->openings.value(0).urls.value(0), first.url.toQUrl());
}

TEST(SheetsAndPalettesTest, TraySearchViewWithoutATray)
{
    ViewFixture f;
    TraySearch tray(*f.store);
    tray.setVisible(true); // no tray offscreen: no icon, and nothing breaks
    EXPECT_FALSE(tray.hasIcon());
    QuickSearchView& view = *tray.view();
    EXPECT_EQ(view.field()->placeholderText(), QStringLiteral("Search 0 bookmarks"));
    EXPECT_NE(view.importButton(), nullptr);
    EXPECT_FALSE(view.importButton()->isHidden());

    f.fillLibrary();
    const QLocale locale;
    tray.showPopup(QRect(100, 0, 24, 24));
    EXPECT_EQ(view.field()->placeholderText(), QuickSearchView::trayPlaceholder(8, locale));
    EXPECT_TRUE(tray.popup()->isVisible());
    EXPECT_EQ(view.headingLabel()->text(), QStringLiteral("Favorites & frequent"));
    // Escape clears a query, then closes.
    QTest::keyClicks(view.field(), QStringLiteral("news"));
    QTest::keyClick(view.field(), Qt::Key_Escape);
    EXPECT_EQ(view.field()->text(), QString());
    EXPECT_TRUE(tray.popup()->isVisible());
    QTest::keyClick(view.field(), Qt::Key_Escape);
    EXPECT_FALSE(tray.popup()->isVisible());

    // Opening a bookmark closes it; "Open Tidewell" asks for the main window.
    tray.showPopup(QRect());
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_EQ(f.workspace->openings.size(), 1);
    EXPECT_FALSE(tray.popup()->isVisible());
    int requests = 0;
    QObject::connect(&tray, &TraySearch::mainWindowRequested, [&requests] { ++requests; });
    tray.showPopup(QRect());
    view.openAppButton()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(tray.popup()->isVisible());
    tray.setVisible(false);
    EXPECT_FALSE(tray.isVisible());

    // Hidden, it does not follow the library; shown again, it has caught up.
    const qsizetype shown = view.model().results().size();
    f.store->setBookmarks({});
    EXPECT_EQ(view.model().results().size(), shown);
    tray.showPopup(QRect());
    EXPECT_TRUE(view.model().results().isEmpty());
    EXPECT_FALSE(view.importButton()->isHidden());
}

TEST(SheetsAndPalettesTest, TrayPopupPlacement)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(382, 400);
    struct Case {
        const char* name;
        QRect icon;
        QPoint at;
    };
    const Case cases[] = {
        {"tray at the top: below the icon", QRect(1000, 0, 24, 24), QPoint(1000, 24)},
        {"tray at the bottom: above the icon", QRect(1000, 1056, 24, 24), QPoint(1000, 656)},
        {"at the right edge: moved inside", QRect(1900, 0, 20, 24), QPoint(1920 - 382, 24)},
        {"off screen: kept on it", QRect(-50, -50, 10, 10), QPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraySearch::popupPosition(c.icon, size, screen), c.at) << c.name;
    // A second screen to the right.
    EXPECT_EQ(TraySearch::popupPosition(QRect(3800, 0, 24, 24), size, QRect(1920, 0, 1920, 1080)), QPoint(3840 - 382, 24));
}

// A click opens the row clicked, not the one highlighted: in Quick Open and in the tray.
TEST(SheetsAndPalettesTest, AClickOpensTheClickedRowNotTheHighlightedOne)
{
    ViewFixture f;
    f.fillLibrary();
    auto window = shownWindow(f);
    // Down highlights the second row; the click goes to `row` without the pointer passing over it.
    const auto clickAnother = [&f](QuickSearchView& view, int row) {
        ASSERT_GT(view.rows().size(), std::max(1, row));
        QTest::keyClick(view.field(), Qt::Key_Down);
        ASSERT_EQ(view.model().highlighted(), 1);
        const Bookmark clicked = view.model().results().at(row);
        const qsizetype before = f.workspace->openings.size();
        QTest::mouseClick(view.rows().at(row), Qt::LeftButton);
        ASSERT_EQ(f.workspace->openings.size(), before + 1);
        EXPECT_EQ(f.workspace->openings.last().urls.value(0), clicked.url.toQUrl());
    };

    f.store->setQuickOpenPresented(true);
    auto* palette = window->findChild<QuickOpenPalette*>();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->view()->field(), QStringLiteral("e"));
    clickAnother(*palette->view(), 2);
    EXPECT_FALSE(f.store->isQuickOpenPresented());

    TraySearch tray(*f.store);
    tray.showPopup(QRect(100, 0, 24, 24)); // the two favourites
    clickAnother(*tray.view(), 0);
    EXPECT_FALSE(tray.popup()->isVisible());
}

// Shown again with a query left in its field, the tray popup starts afresh, as each showing does:
// the query cleared, the suggestions under their heading, the first of them highlighted.
TEST(SheetsAndPalettesTest, TrayPopupReopenedWithAQueryLeftInIt)
{
    ViewFixture f;
    f.fillLibrary();
    TraySearch tray(*f.store);
    QuickSearchView& view = *tray.view();
    tray.showPopup(QRect(100, 0, 24, 24));
    const QList<Bookmark> suggestions = view.model().results();
    QTest::keyClicks(view.field(), QStringLiteral("e"));
    QTest::keyClick(view.field(), Qt::Key_Down);
    ASSERT_EQ(view.model().highlighted(), 1);
    tray.hidePopup(); // a click elsewhere closes it with the query in it

    tray.showPopup(QRect(100, 0, 24, 24));
    EXPECT_EQ(view.field()->text(), QString());
    EXPECT_EQ(view.model().query(), QString());
    EXPECT_EQ(ViewFixture::titles(view.model().results()), ViewFixture::titles(suggestions));
    EXPECT_EQ(view.rows().size(), suggestions.size());
    EXPECT_FALSE(view.headingLabel()->isHidden());
    EXPECT_EQ(view.headingLabel()->text(), QStringLiteral("Favorites & frequent"));
    EXPECT_EQ(view.model().highlighted(), 0);
    QTest::keyClick(view.field(), Qt::Key_Return);
    ASSERT_EQ(f.workspace->openings.size(), 1);
    EXPECT_EQ(f.workspace->openings.last().urls.value(0), suggestions.first().url.toQUrl());
}

// The tray's placeholder counts the library in the locale's digits, grouped; there is no singular.
TEST(SheetsAndPalettesTest, TrayPlaceholderGroupsTheCount)
{
    struct Case {
        QLocale locale;
        qsizetype count;
        QString placeholder;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {english, 12345, QStringLiteral("Search 12,345 bookmarks")},
        {english, 1234567, QStringLiteral("Search 1,234,567 bookmarks")},
        {english, 1, QStringLiteral("Search 1 bookmarks")},
        {english, 0, QStringLiteral("Search 0 bookmarks")},
        {QLocale(QLocale::German, QLocale::Germany), 12345, QStringLiteral("Search 12.345 bookmarks")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickSearchView::trayPlaceholder(c.count, c.locale), c.placeholder) << c.count;

    // The popup says it for the library it searches, in the default locale.
    const DefaultLocale locale(english);
    ViewFixture f;
    QList<Bookmark> many;
    for (int i = 0; i < 12345; ++i)
        many.append(ViewFixture::bookmark(QStringLiteral("https://site%1.example/").arg(i),
                                          QStringLiteral("Page %1").arg(i)));
    f.store->setBookmarks(many);
    TraySearch tray(*f.store);
    tray.showPopup(QRect(100, 0, 24, 24));
    EXPECT_EQ(tray.view()->field()->placeholderText(), QStringLiteral("Search 12,345 bookmarks"));
}

// Of eleven categories the insights sheet names the ten biggest, equal counts in category order.
TEST(SheetsAndPalettesTest, InsightsSheetShowsTheTenBiggestOfElevenCategories)
{
    ViewFixture f;
    QList<BookmarkCategory> categories;
    QList<Bookmark> library;
    const int sizes[] = {4, 9, 2, 7, 2, 5, 8, 3, 6, 10, 1}; // the smallest, "Category 10", is left out
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        categories.append(
            ViewFixture::category(QStringLiteral("Category %1").arg(i), QStringLiteral("folder"), i));
        for (int j = 0; j < sizes[i]; ++j) {
            library.append(ViewFixture::bookmark(QStringLiteral("https://c%1.example/%2").arg(i).arg(j),
                                                 QStringLiteral("Page")));
            library.last().categoryID = categories.last().id;
        }
    }
    f.store->setCategories(categories);
    f.store->setBookmarks(library);
    InsightsSheet sheet(*f.store);
    QStringList shown;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Category ")))
            shown.append(label->text());
    EXPECT_EQ(shown, QStringList({"Category 9", "Category 1", "Category 6", "Category 3", "Category 8",
                                  "Category 5", "Category 0", "Category 7", "Category 2", "Category 4"}));
}

// Sheets and palettes are dialogs of the main window drawn without the window manager's frame, so
// they show their own title and close button once and offer no minimising or maximising.
TEST(SheetsAndPalettesTest, SheetsAndPalettesAreFramelessDialogs)
{
    ViewFixture f;
    f.fillLibrary();
    auto window = shownWindow(f);
    const auto expectSheet = [&window](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Its edge is drawn: the outermost pixels differ from the middle of its background.
        const QImage picture = dialog->grab().toImage();
        EXPECT_NE(picture.pixelColor(picture.width() / 2, 0), picture.pixelColor(picture.width() / 2, 6));
    };
    f.store->setPresentedSheet(LibraryStore::PresentedSheet::importSources);
    expectSheet(window->findChild<ImportSheet*>());
    f.store->setPresentedSheet(LibraryStore::PresentedSheet::insights);
    expectSheet(window->findChild<InsightsSheet*>());
    f.store->setPresentedSheet(LibraryStore::PresentedSheet::newCategory);
    expectSheet(window->findChild<NewCategorySheet*>());
    f.store->setPresentedSheet(std::nullopt);
    f.store->setQuickOpenPresented(true);
    expectSheet(window->findChild<QuickOpenPalette*>());
}
