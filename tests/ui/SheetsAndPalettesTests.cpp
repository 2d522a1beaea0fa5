#include "platform/gui/ScreenFit.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/library/SidebarRowDelegate.h"
#include "ui/library/SidebarView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/theme/Chips.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/CardPainter.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/FeedbackWindow.h"

#include "ContrastReadings.h"
#include "FocusRingHost.h"
#include "ViewFixture.h"
#include "support/DefaultLocale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace ContrastReadings;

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
    auto window =
        std::make_unique<LibraryWindow>(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window->show();
    QApplication::processEvents();
    return window;
}

// The focus mark of `control` in `window`: of the pixels around it (and `margin` outside it) that
// change as it takes keyboard focus, the strongest contrast against what was there before.
double focusMark(QWidget& window, QWidget* control, int margin = 4)
{
    focusIn(window, control);
    window.setAttribute(Qt::WA_KeyboardFocusChange); // as after Tab: styles mark keyboard focus only
    const QRect around = rectIn(control, &window).adjusted(-margin, -margin, margin, margin);
    control->clearFocus();
    QApplication::processEvents();
    const QImage before = window.grab(around).toImage();
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage after = window.grab(around).toImage();
    double strongest = 1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            strongest =
                std::max(strongest, Palette::contrastRatio(after.pixelColor(x, y), before.pixelColor(x, y)));
    return strongest;
}

// The strongest contrast of the pixels inside `rect` of `shot` (its rounded corners left out) against
// `fill`: the words on a button.
double strongestInside(const QImage& shot, const QRect& rect, const QColor& fill)
{
    return strongestIn(shot, rect.adjusted(6, 3, -6, -3), fill);
}

// On the row `y` of `shot` across `cell`, a category chip on a selected row: its fill (the commonest
// colour there but the selection's) and its words and symbol (the strongest pixel between its ends).
void readChip(const QImage& shot, const QRect& cell, const QColor& selection, Readings& readings)
{
    QHash<QRgb, int> counts;
    for (int y = cell.center().y() - 6; y <= cell.center().y() + 6; ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shot.pixel(x, y) != selection.rgb())
                ++counts[shot.pixel(x, y)];
    ASSERT_FALSE(counts.isEmpty()) << "a chip in the cell";
    const QRgb fill = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                          return a.second < b.second;
                      })->first;
    readings.edge("a chip on a selected row, against the selection", Palette::contrastRatio(fill, selection));
    double ink = 1;
    for (int y = cell.center().y() - 3; y <= cell.center().y() + 3; ++y) {
        int first = cell.right(), last = cell.left();
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shot.pixel(x, y) == fill) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        for (int x = first + 2; x <= last - 2; ++x)
            ink = std::max(ink, Palette::contrastRatio(shot.pixelColor(x, y), fill));
    }
    readings.list.push_back({"a chip's words on a selected row", ink, 4.5});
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
    EXPECT_EQ(insights->summaryLabel()->text(),
              QStringLiteral("8 bookmarks from 8 sites, saved since 2016, gathered from 2 browsers."));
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
    EXPECT_EQ(TraySearch::popupPosition(QRect(3800, 0, 24, 24), size, QRect(1920, 0, 1920, 1080)),
              QPoint(3840 - 382, 24));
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

// The pointer resting over a row while the person types: the rows made for the new query appear under
// it and Qt tells the new row it is hovered, but nothing moved. The highlight and the Return marker go
// to the first row, and Return opens that; only a real move of the pointer highlights the row under it.
TEST(SheetsAndPalettesTest, TypingWithThePointerRestingOverARowHighlightsTheFirstRow)
{
    ViewFixture f;
    // "wiki" finds both kinds; "wikip" only the second, so the rows change under the pointer.
    QList<Bookmark> articles;
    for (int i = 0; i < 8; ++i)
        articles.append(ViewFixture::bookmark(QStringLiteral("https://wiki%1.example/").arg(i),
                                              QStringLiteral("Wiki farm %1").arg(i)));
    for (int i = 0; i < 8; ++i)
        articles.append(ViewFixture::bookmark(QStringLiteral("https://en.wikipedia.org/wiki/Page_%1").arg(i),
                                              QStringLiteral("Wikipedia page %1").arg(i)));
    f.store->setBookmarks(articles);
    auto window = shownWindow(f);
    const auto restOver = [](QWidget* row) {
        QCursor::setPos(row->mapToGlobal(row->rect().center()));
        QApplication::processEvents();
    };
    const auto check = [&f, &restOver](QuickSearchView& view, const char* name) {
        SCOPED_TRACE(name);
        QTest::keyClicks(view.field(), QStringLiteral("wiki"));
        QApplication::processEvents();
        ASSERT_GE(view.rows().size(), 6);
        restOver(view.rows().at(4));
        ASSERT_EQ(view.model().highlighted(), 4); // the pointer came here: a hover

        QTest::keyClicks(view.field(), QStringLiteral("p"));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_GE(view.rows().size(), 6);
        ASSERT_TRUE(view.model().results().at(0).title.startsWith(QStringLiteral("Wikipedia")));
        EXPECT_EQ(view.model().highlighted(), 0);

        // Moving the pointer, also within the row it rests on, is a hover again.
        QWidget* row = view.rows().at(2);
        QCursor::setPos(row->mapToGlobal(row->rect().center()));
        QApplication::processEvents();
        EXPECT_EQ(view.model().highlighted(), 2);
        QTest::keyClicks(view.field(), QStringLiteral("e"));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(view.model().highlighted(), 0);
        QCursor::setPos(row->mapToGlobal(row->rect().center()) + QPoint(3, 0));
        QApplication::processEvents();
        EXPECT_EQ(view.model().highlighted(), 2);
        view.field()->backspace();
        QApplication::processEvents();
        EXPECT_EQ(view.model().highlighted(), 0);

        const Bookmark first = view.model().results().at(0);
        QTest::keyClick(view.field(), Qt::Key_Return);
        ASSERT_FALSE(f.workspace->openings.isEmpty());
        EXPECT_EQ(f.workspace->openings.last().urls.value(0), first.url.toQUrl());
    };

    // Beside the main window: the offscreen pointer moves into the first window under it. That is off
    // the offscreen platform's small screen, so the screen fitter is given room for the palette there.
    ScreenFit::setAvailableAreaSource([](const QWidget&) { return QRect(0, 0, 4000, 3000); });
    const auto everyScreen = qScopeGuard([] { ScreenFit::setAvailableAreaSource({}); });
    f.store->setQuickOpenPresented(true);
    auto* palette = window->findChild<QuickOpenPalette*>();
    ASSERT_NE(palette, nullptr);
    palette->move(window->frameGeometry().right() + 40, 0);
    QApplication::setActiveWindow(palette);
    check(*palette->view(), "Quick Open");

    TraySearch tray(*f.store);
    tray.showPopup(QRect(100, 0, 24, 24));
    check(*tray.view(), "tray");
}

// A library over many years: the year labels thin out to every second, fifth or tenth year so each
// one reads whole (none "…"), and the bookmark counts on the other axis group their digits like the
// rest of the sheet.
TEST(SheetsAndPalettesTest, InsightsYearsReadOverManyYears)
{
    const DefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        int years;
        int busiest;
    };
    for (const Case c : {Case{3, 40}, Case{12, 1500}, Case{31, 2400}, Case{60, 12}}) {
        SCOPED_TRACE(std::to_string(c.years) + " years");
        ViewFixture f;
        QList<Bookmark> library;
        const int lastYear = f.clock->now().date().year();
        for (int year = lastYear - c.years + 1; year <= lastYear; ++year) {
            const int count = year == lastYear - 1 ? c.busiest : 1 + year % 3;
            for (int i = 0; i < count; ++i) {
                library.append(ViewFixture::bookmark(
                    QStringLiteral("https://y%1.example/%2").arg(year).arg(i), QStringLiteral("Page")));
                library.last().dateAdded = QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC);
            }
        }
        f.store->setBookmarks(library);
        InsightsSheet sheet(*f.store);
        sheet.show();
        QApplication::processEvents();
        ASSERT_NE(sheet.chart(), nullptr);
        QList<int> years;
        QStringList counts;
        for (const QGraphicsItem* item : sheet.chart()->scene()->items()) {
            const auto* label = dynamic_cast<const QGraphicsTextItem*>(item);
            if (!label || !label->isVisible())
                continue;
            const QString text = label->toPlainText();
            EXPECT_FALSE(text.contains(QChar(0x2026)) || text.contains(QStringLiteral("...")))
                << text.toStdString();
            bool isYear = false;
            const int year = text.toInt(&isYear);
            if (isYear && year > 1900)
                years.append(year);
            else
                counts.append(text);
        }
        std::sort(years.begin(), years.end());
        ASSERT_GE(years.size(), 2);
        const int step = years[1] - years[0];
        EXPECT_TRUE(step == 1 || step == 2 || step == 5 || step == 10) << step;
        for (qsizetype i = 1; i < years.size(); ++i)
            EXPECT_EQ(years[i] - years[i - 1], step);
        EXPECT_EQ(years.first() % step, 0);
        EXPECT_LT(years.first() - (lastYear - c.years + 1),
                  step); // no labelled year is left out at the start
        if (c.years <= 12) {
            EXPECT_EQ(step, 1) << "every year has room for its label";
        }
        if (c.busiest >= 1000) {
            EXPECT_TRUE(counts.contains(QStringLiteral("1,000"))) << counts.join(u' ').toStdString();
        }
    }
}

// A rediscover row is a button: its host and date still read in the secondary colour (not the
// button's text colour), its title in the primary one, and Tab shows where the focus is.
TEST(SheetsAndPalettesTest, RediscoverRowsReadAsDesignedAndShowTheirFocus)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        ViewFixture f;
        addHistory(f);
        Appearance::apply(appearance);
        InsightsSheet sheet(*f.store);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QApplication::processEvents();
        ASSERT_FALSE(sheet.rediscoverRows().isEmpty());
        QAbstractButton* row = sheet.rediscoverRows().first();
        const QColor primary = sheet.palette().color(QPalette::WindowText);
        const QColor secondary = Look::secondaryText(sheet.palette());
        QStringList inks; // the colours the labels draw their text in
        for (const QLabel* label : row->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                inks.append(label->palette().color(label->foregroundRole()).name(QColor::HexArgb));
        const QString title = primary.name(QColor::HexArgb), other = secondary.name(QColor::HexArgb);
        EXPECT_EQ(inks, QStringList({title, other, other})) << "the title, the host and the date";

        EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
        const QImage unfocused = row->grab().toImage();
        row->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(row->hasFocus());
        const QImage focused = row->grab().toImage();
        // The ring runs along the row's edge in the accent colour.
        const auto accentOnEdge = [](const QImage& image) {
            int count = 0;
            const QColor accent = Palette::accent();
            for (int x = 0; x < image.width(); ++x)
                for (const int y : {1, image.height() - 2}) {
                    const QColor c = image.pixelColor(x, y);
                    count += std::abs(c.hue() - accent.hue()) < 12 && c.saturation() > 100;
                }
            return count;
        };
        EXPECT_EQ(accentOnEdge(unfocused), 0);
        EXPECT_GT(accentOnEdge(focused), unfocused.width());
    }
    Appearance::apply(AppearanceChoice::light);
}

// "No matches" keeps its padding of 20 on every side in Quick Open and in the tray, also after the
// palette is shown and laid out (and after a change of look), so neither collapses around it.
TEST(SheetsAndPalettesTest, NoMatchesKeepsItsPadding)
{
    ViewFixture f;
    f.fillLibrary();
    QuickOpenPalette palette(*f.store);
    TraySearch tray(*f.store);
    for (QuickSearchView* view : {palette.view(), tray.view()}) {
        SCOPED_TRACE(view == palette.view() ? "Quick Open" : "tray");
        if (view == palette.view())
            palette.show();
        else
            tray.showPopup(QRect(600, 0, 24, 24));
        QApplication::processEvents();
        view->field()->setText(QStringLiteral("zzzzqqqq"));
        Appearance::apply(AppearanceChoice::dark);
        QApplication::processEvents();
        Appearance::apply(AppearanceChoice::light);
        QApplication::processEvents();
        QLabel* empty = view->emptyLabel();
        ASSERT_TRUE(empty->isVisible());
        ASSERT_EQ(empty->text(), QStringLiteral("No matches"));
        // Where the text is drawn, inside the label (its contents, less its own margin).
        const int margin = empty->margin();
        const QRect text = QStyle::alignedRect(
            Qt::LeftToRight, empty->alignment(), empty->fontMetrics().size(Qt::TextSingleLine, empty->text()),
            empty->contentsRect().adjusted(margin, margin, -margin, -margin));
        const QRect inView(empty->mapTo(view, text.topLeft()), text.size());
        EXPECT_GE(inView.top() - view->field()->geometry().bottom(), 20);
        EXPECT_GE(view->height() - inView.bottom(), 20);
        EXPECT_GE(inView.left(), 20);
        EXPECT_GE(empty->height(), text.height() + 40);
        view->window()->hide();
    }
}

// In both palettes: Quick Open's chips read on the row they sit on (the highlighted one too), the
// tray's key hint reads at WCAG AA, and the feedback window's e-mail field shows its edge (3:1). On
// what is drawn: placeholders read at 4.5:1, the search field's edge against the toolbar and every
// focus ring at 3:1; on the selected rows of the sidebar and the table, the count, the title and the
// category chips (against the selection, their words against them).
TEST(SheetsAndPalettesTest, ChipsHintsAndFieldEdgesReadInBothPalettes)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        const QColor window = QApplication::palette().color(QPalette::Window);

        ViewFixture f;
        QList<BookmarkCategory> categories;
        QList<Bookmark> library;
        for (int index = 0; index < Palette::count; ++index) {
            categories.append(ViewFixture::category(QStringLiteral("Colour %1").arg(index),
                                                    QStringLiteral("folder"), index));
            library.append(ViewFixture::bookmark(QStringLiteral("https://c%1.example/").arg(index),
                                                 QStringLiteral("Page")));
            library.last().categoryID = categories.last().id;
        }
        f.store->setCategories(categories);
        f.store->setBookmarks(library);
        QuickSearchView quickOpen(*f.store, QuickSearchModel::Flavor::quickOpen);
        quickOpen.show();
        for (const QString& query :
             {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4"),
              QStringLiteral("c5"), QStringLiteral("c6"), QStringLiteral("c7"), QStringLiteral("c8"),
              QStringLiteral("c9"), QStringLiteral("c0"), QStringLiteral("page")}) {
            quickOpen.field()->setText(query);
            for (int step = 0; step < 2; ++step) {
                for (qsizetype i = 0; i < quickOpen.rows().size(); ++i) {
                    const auto* chip = quickOpen.rows()[i]->findChild<CategoryChip*>();
                    ASSERT_NE(chip, nullptr);
                    const bool highlighted = i == quickOpen.model().highlighted();
                    const QColor row =
                        highlighted ? Palette::over(Palette::withAlpha(Palette::accent(), 0.16), window)
                                    : window;
                    const auto category = f.store->category(quickOpen.model().results()[i].categoryID);
                    ASSERT_TRUE(category.has_value());
                    const QColor color = Palette::color(category->colorIndex);
                    EXPECT_GE(Palette::contrastRatio(chip->ink(), Palette::chipBackground(color, row)), 4.5)
                        << query.toStdString() << ", row " << i << (highlighted ? ", highlighted" : "");
                }
                quickOpen.model().press(QuickSearchModel::Key::down);
            }
        }

        QuickSearchView tray(*f.store, QuickSearchModel::Flavor::tray);
        const QList<QLabel*> hints = tray.findChildren<QLabel*>();
        const auto hint = std::find_if(hints.begin(), hints.end(), [](const QLabel* label) {
            return label->text().startsWith(QStringLiteral("↩ open"));
        });
        ASSERT_NE(hint, hints.end());
        const QColor hintInk = (*hint)->palette().color((*hint)->foregroundRole());
        EXPECT_GE(Palette::contrastRatio(Palette::over(hintInk, window), window), 4.5);

        FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return {}; },
                                     f.workspace.get(), QString(), QStringLiteral("help@example.org")});
        FeedbackWindow feedback(presenter);
        auto* message = feedback.findChild<QPlainTextEdit*>();
        ASSERT_NE(message, nullptr);
        focusIn(feedback, message);
        Readings readings;
        QImage shot = feedback.grab().toImage();
        // Across the field's middle, from a little before it to a little inside it: its edge.
        const QRect field = rectIn(feedback.emailField(), &feedback);
        // (Short of the text, where the cursor blinks while the field has focus.)
        const QPoint beforeField(field.left() - 8, field.center().y()),
            inField(field.left() - 1, field.center().y());
        readings.edge("the e-mail field's edge", strongestOnLine(shot, beforeField, inField, window));
        readings.text("the e-mail field's placeholder",
                      feedback.emailField()->palette().color(QPalette::PlaceholderText),
                      shot.pixelColor(field.right() - 4, field.center().y()));
        const QRect box = rectIn(message, &feedback);
        readings.text("the message's placeholder", message->palette().color(QPalette::PlaceholderText),
                      shot.pixelColor(box.right() - 8, box.bottom() - 8));
        focusIn(feedback, feedback.emailField());
        shot = feedback.grab().toImage();
        readings.edge("the e-mail field's focus ring", strongestOnLine(shot, beforeField, inField, window));

        // The library window: the search field in the toolbar, the selected sidebar row and rows of
        // the table, each of the twelve colours on its chip.
        Appearance::store(*f.settings, appearance); // which the window applies when it shows
        const auto libraryWindow = shownWindow(f);
        libraryWindow->resize(1180, 760);
        libraryWindow->pane()->setViewMode(ViewMode::list);
        QLineEdit* search = libraryWindow->libraryView()->searchField();
        auto* table = libraryWindow->findChild<BookmarkTableView*>();
        ASSERT_NE(table, nullptr);
        focusIn(*libraryWindow, table);
        table->selectAll();
        QApplication::processEvents();
        shot = libraryWindow->grab().toImage();
        const QRect searchRect = rectIn(search, libraryWindow.get());
        const int middle = searchRect.center().y();
        const QColor toolbar = shot.pixelColor(searchRect.left() - 3, middle);
        const QPoint beforeSearch(searchRect.left() - 2, middle), inSearch(searchRect.left() + 2, middle);
        readings.text("the search field's placeholder", search->palette().color(QPalette::PlaceholderText),
                      shot.pixelColor(searchRect.right() - 6, middle));
        readings.edge("the search field's edge, against the toolbar",
                      strongestOnLine(shot, beforeSearch, inSearch, toolbar));

        const QTreeView* tree = libraryWindow->libraryView()->sidebar()->tree();
        ASSERT_FALSE(tree->selectionModel()->selectedIndexes().isEmpty());
        const QRect sidebarRow = tree->visualRect(tree->selectionModel()->selectedIndexes().first())
                                     .translated(tree->viewport()->mapTo(libraryWindow.get(), QPoint(0, 0)));
        readings.text("the count on the selected sidebar row",
                      SidebarRowDelegate::countColor(tree->palette(), true),
                      shot.pixelColor(sidebarRow.right() - 40, sidebarRow.center().y()));

        const QPoint rowsAt = table->viewport()->mapTo(libraryWindow.get(), QPoint(0, 0));
        int chips = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QRect site = table->visualRect(table->model()->index(row, BookmarkTableModel::site));
            if (site.bottom() >= table->viewport()->height())
                break;
            const QColor selection = shot.pixelColor(rowsAt + QPoint(site.right() - 3, site.center().y()));
            readings.text("a selected row's title", table->palette().color(QPalette::HighlightedText),
                          selection);
            readChip(shot,
                     table->visualRect(table->model()->index(row, BookmarkTableModel::category))
                         .translated(rowsAt),
                     selection, readings);
            ++chips;
        }
        EXPECT_EQ(chips, Palette::count) << "every colour's chip was read";

        focusIn(*libraryWindow, search);
        shot = libraryWindow->grab().toImage();
        readings.edge("the search field's focus ring",
                      strongestOnLine(shot, beforeSearch, inSearch, toolbar));

        // The focus rings of a button, a switch and an insights row, from just outside them inwards.
        FocusRingHost host;
        for (const auto& [what, control, depth] :
             {std::tuple{"a button's focus ring", static_cast<QWidget*>(host.button), 1},
              std::tuple{"a switch's focus ring", static_cast<QWidget*>(host.toggle),
                         ToggleSwitch::ringRoom - 1}}) {
            focusIn(host.widget, control);
            const QRect r = control->geometry();
            readings.edge(what,
                          strongestOnLine(host.widget.grab().toImage(), QPoint(r.left() - 2, r.center().y()),
                                          QPoint(r.left() + depth, r.center().y()), window));
        }
        ViewFixture history;
        addHistory(history);
        InsightsSheet insights(*history.store);
        ASSERT_FALSE(insights.rediscoverRows().isEmpty());
        QAbstractButton* rediscover = insights.rediscoverRows().first();
        focusIn(insights, rediscover);
        insights.scrollArea()->ensureWidgetVisible(rediscover);
        QApplication::processEvents();
        shot = insights.grab().toImage();
        const QRect rowRect = rectIn(rediscover, &insights);
        readings.edge("an insights row's focus ring",
                      strongestOnLine(shot, QPoint(rowRect.center().x(), rowRect.top() - 2),
                                      QPoint(rowRect.center().x(), rowRect.top() + 2),
                                      shot.pixelColor(rowRect.center().x(), rowRect.top() - 3)));
        // A card with keyboard focus on the window colour: its ring against the card's glass inside it.
        CollectionPresenter::CardLook focusedCard;
        focusedCard.tint = Qt::transparent;
        focusedCard.overlay = CollectionPresenter::CardLook::Overlay::focusRing;
        QImage card(260, 160, QImage::Format_ARGB32_Premultiplied);
        card.fill(window);
        {
            QPainter painter(&card);
            CardPainter::paintSurface(painter, QRect(10, 10, 220, CardPainter::height), focusedCard,
                                      QApplication::palette(), Palette::accent(), QRegion(card.rect()));
        }
        const int cardMiddle = 10 + CardPainter::height / 2;
        readings.edge("a card's focus ring",
                      strongestOnLine(card, QPoint(10, cardMiddle), QPoint(13, cardMiddle),
                                      card.pixelColor(10 + CardPainter::surfaceBand, cardMiddle)));
        readings.check();
    }
    Appearance::apply(AppearanceChoice::light);
}

TEST(SheetsAndPalettesTest, FocusMarksOfStyledControlsAndTheOrganizeCardReadInBothPalettes)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        Readings readings;

        // The controls the application's style draws, focused by Tab.
        FocusRingHost host;
        for (const auto& [what, control] :
             {std::pair{"a push button's focus ring", static_cast<QWidget*>(host.push)},
              std::pair{"a drop-down's focus ring", static_cast<QWidget*>(host.combo)},
              std::pair{"a check box's focus ring", static_cast<QWidget*>(host.check)},
              std::pair{"a tab's focus ring", static_cast<QWidget*>(host.tabs)}})
            readings.edge(what, focusMark(host.widget, control));

        // The sidebar's organize card, with bookmarks to sort: its buttons' words on their fills, and
        // their focus rings on the card.
        ViewFixture f;
        f.fillLibrary();
        OrganizeStatusCard card(*f.store, [] {});
        card.resize(220, card.sizeHint().height());
        focusIn(card, card.organizeButton());
        ASSERT_TRUE(card.sortButton()->isVisible());
        const QImage shot = card.grab().toImage();
        for (const auto& [what, button] :
             {std::pair{std::string("\"Sort N New\""), card.sortButton()},
              std::pair{std::string("\"Re-organize…\""), card.organizeButton()}}) {
            const QRect r = button->geometry();
            const QColor fill = shot.pixelColor(r.left() + 5, r.center().y());
            readings.text(what + "'s words on its fill", strongestInside(shot, r, fill));
            readings.edge(what + "'s focus ring", focusMark(card, button, 6));
        }
        readings.check();
    }
    Appearance::apply(AppearanceChoice::light);
}

TEST(SheetsAndPalettesTest, InsightsStayWhereTheyWereWhenARediscoveredBookmarkOpens)
{
    ViewFixture f;
    addHistory(f);
    InsightsSheet sheet(*f.store);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0); // the rediscover card is below the fold
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_FALSE(sheet.rediscoverRows().isEmpty());
    QAbstractButton* row = sheet.rediscoverRows().last();
    const QWidget* content = sheet.scrollArea()->widget();

    // Opening counts a visit, which the sheet does not show: nothing is built again.
    row->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.workspace->openings.size(), 1);
    EXPECT_EQ(sheet.scrollArea()->widget(), content);
    EXPECT_EQ(sheet.rediscoverRows().last(), row);
    EXPECT_EQ(bar->value(), scrolled);

    // A change the sheet shows is drawn where the reader is.
    const QString before = sheet.summaryLabel()->text();
    f.store->deleteBookmarks({f.store->bookmarks().at(7).id}); // of this year: no rediscover row
    QApplication::processEvents();
    EXPECT_NE(sheet.summaryLabel()->text(), before);
    EXPECT_EQ(bar->value(), std::min(scrolled, bar->maximum()));
    EXPECT_GT(bar->value(), 0);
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

// Insights by keyboard: the sheet opens on "Done"; Tab goes down the rediscover rows and back to
// "Done", never to the statistics or the chart, which show no focus; the list scrolls to the row with
// the focus; Return opens the focused row, as Space does, and leaves the sheet open; the keys that
// scroll read the statistics from "Done" too.
TEST(SheetsAndPalettesTest, InsightsByKeyboard)
{
    ViewFixture f;
    addHistory(f);
    InsightsSheet opened(*f.store);
    opened.show();
    opened.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), opened.doneButton()) << "it opens on \"Done\"";
    const QList<QAbstractButton*> rows = opened.rediscoverRows();
    ASSERT_GE(rows.size(), 2);
    QScrollBar* bar = opened.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    QList<QWidget*> expected(rows.begin(), rows.end());
    expected << opened.doneButton();
    QList<QWidget*> reached;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* stop = QApplication::focusWidget();
        reached.append(stop);
        if (const auto* row = qobject_cast<QAbstractButton*>(stop); row && rows.contains(row)) {
            const QRect inView(row->mapTo(opened.scrollArea()->viewport(), QPoint(0, 0)), row->size());
            EXPECT_TRUE(opened.scrollArea()->viewport()->rect().contains(inView))
                << "row " << rows.indexOf(row) << " is scrolled into view";
        }
    }
    EXPECT_EQ(reached, expected);

    // Return on a row opens it and the sheet stays.
    rows.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows.first(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(f.workspace->openings.size(), 1);
    EXPECT_TRUE(opened.isVisible());
    QTest::keyClick(rows.first(), Qt::Key_Space);
    EXPECT_EQ(f.workspace->openings.size(), 2);
    EXPECT_EQ(f.workspace->openings[0], f.workspace->openings[1]) << "Return opens what Space opens";

    // From "Done": Home, Page Down and End scroll.
    opened.doneButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opened.doneButton(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(opened.doneButton(), Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(opened.doneButton(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(opened.isVisible());
    EXPECT_EQ(f.workspace->openings.size(), 2);
}

// The sidebar's current row and the Categories header's "+" show the keyboard focus, in both
// appearances: the row a ring besides the selection's fill, the "+" a ring; and only while they have
// it.
TEST(SheetsAndPalettesTest, SidebarRowsAndNewCategoryShowFocusOnlyWhileTheyHaveIt)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        ViewFixture f;
        f.fillLibrary();
        SidebarView sidebar(*f.store);
        sidebar.resize(240, 640);
        QTreeView* tree = sidebar.tree();
        QToolButton* plus = sidebar.newCategoryButton();
        focusIn(sidebar, plus);
        const QModelIndex current = tree->currentIndex();
        ASSERT_TRUE(current.isValid());
        ASSERT_TRUE(tree->selectionModel()->isSelected(current)) << "the selected row is the current one";
        const QRect row =
            tree->visualRect(current).translated(tree->viewport()->mapTo(&sidebar, QPoint(0, 0)));
        const auto grabbed = [&sidebar](const QRect& area) {
            QApplication::processEvents();
            return sidebar.grab(area).toImage();
        };
        const QImage plusFocused = grabbed(plus->geometry());
        const QImage rowUnfocused = grabbed(row);

        tree->setFocus(Qt::TabFocusReason);
        const QImage rowFocused = grabbed(row);
        const QImage plusUnfocused = grabbed(plus->geometry());
        EXPECT_NE(rowFocused, rowUnfocused) << "the focused sidebar row shows it";
        EXPECT_NE(plusFocused, plusUnfocused) << "the focused \"+\" shows it";
        // The ring runs along the row's edge, where the selection's fill alone draws nothing.
        const QColor ring = Look::focusRing(sidebar.palette());
        const auto ringAt = [&ring](const QImage& image, int y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += Palette::contrastRatio(image.pixelColor(x, y), ring) < 1.3;
            return count;
        };
        EXPECT_GT(ringAt(rowFocused, 2), row.width() / 2);
        EXPECT_LT(ringAt(rowUnfocused, 2), row.width() / 10);

        plus->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(grabbed(row), rowUnfocused) << "the row's ring goes with the focus";
        EXPECT_EQ(grabbed(plus->geometry()), plusFocused);
    }
    Appearance::apply(AppearanceChoice::light);
}
