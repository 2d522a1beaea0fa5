#include "platform/gui/DialogPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/root/WelcomeView.h"
#include "ui/search/QuickSearchView.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Chips.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"

#include "ContrastReadings.h"
#include "FocusRingHost.h"
#include "ViewFixture.h"
#include "WindowDoubles.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace ContrastReadings;

// Every text colour the palette gives (secondary and tertiary text, the words of category and tag
// chips, a card's site line) reads at 4.5:1 on every surface it meets, in both appearances: the
// window and base colours, the backdrops in every tint the windows give them, the cards in every tint
// over them, and the highlighted rows.
namespace {

const char* nameOf(AppearanceChoice appearance)
{
    return appearance == AppearanceChoice::dark ? "dark" : "light";
}

// Runs `check` in the light appearance and in the dark one, then goes back to light.
void inBothAppearances(const std::function<void()>& check)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(nameOf(appearance));
        Appearance::apply(appearance);
        check();
    }
    Appearance::apply(AppearanceChoice::light);
}

// A category of each colour with a tagged bookmark in it, and a broken link.
void fillColours(ViewFixture& f)
{
    QList<BookmarkCategory> categories;
    QList<Bookmark> library;
    for (int index = 0; index < Palette::count; ++index) {
        categories.append(
            ViewFixture::category(QStringLiteral("Colour %1").arg(index), QStringLiteral("folder"), index));
        library.append(ViewFixture::bookmark(QStringLiteral("https://site%1.example/page").arg(index),
                                             QStringLiteral("Page %1").arg(index)));
        library.last().categoryID = categories.last().id;
        library.last().tags = QStringList{QStringLiteral("news"), QStringLiteral("daily")};
        library.last().dateAdded = f.clock->now().addYears(-(index % 3)).addDays(-index);
        library.last().isFavorite = index % 4 == 1;
    }
    Bookmark gone = ViewFixture::bookmark(QStringLiteral("https://gone.example/"), QStringLiteral("Gone"));
    gone.linkCheck = LinkCheck{f.clock->now(), true, QStringLiteral("Page not found (404)")};
    library.append(gone);
    f.store->setCategories(categories);
    f.store->setBookmarks(library);
}

// The main window in `appearance`.
std::unique_ptr<LibraryWindow> shownWindow(ViewFixture& f, AppearanceChoice appearance)
{
    Appearance::store(*f.settings, appearance); // which the window applies when it shows
    auto window =
        std::make_unique<LibraryWindow>(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window->resize(1180, 760);
    window->show();
    QApplication::processEvents();
    return window;
}

// The main window in `appearance`, showing a library of every colour.
std::unique_ptr<LibraryWindow> colouredWindow(ViewFixture& f, AppearanceChoice appearance)
{
    fillColours(f);
    return shownWindow(f, appearance);
}

// Every section of the sidebar, so the pane's backdrop takes every tint it has.
QList<SidebarItem> everySection(const LibraryStore& store)
{
    QList<SidebarItem> items{SidebarItem::all(),
                             SidebarItem::favorites(),
                             SidebarItem::recent(),
                             SidebarItem::unsorted(),
                             SidebarItem::broken(),
                             SidebarItem::tag(QStringLiteral("news")),
                             SidebarItem::source(BrowserKind::allCases()[0])};
    for (const BookmarkCategory& category : store.categories())
        items.append(SidebarItem::category(category.id));
    return items;
}

// The colours of a picture of a backdrop, once each, every few pixels.
QList<QColor> colorsOf(const QImage& picture, int step = 16)
{
    QSet<QRgb> seen;
    QList<QColor> colors;
    for (int y = 0; y < picture.height(); y += step)
        for (int x = 0; x < picture.width(); x += step)
            if (!seen.contains(picture.pixel(x, y))) {
                seen.insert(picture.pixel(x, y));
                colors.append(picture.pixelColor(x, y));
            }
    return colors;
}

// Of `colors`, the one that stands out most from `window`: where a backdrop is most tinted.
QColor mostTinted(const QList<QColor>& colors, const QColor& window)
{
    return *std::max_element(colors.cbegin(), colors.cend(), [&](const QColor& a, const QColor& b) {
        return Palette::contrastRatio(a, window) < Palette::contrastRatio(b, window);
    });
}

// Readings kept as the least of each kind: a surface of thousands of colours is one line.
struct Least {
    std::map<std::string, std::pair<double, double>> kinds; // what: least ratio, what it must reach

    void add(const std::string& what, double ratio, double least = 4.5)
    {
        const auto found = kinds.find(what);
        if (found == kinds.end() || ratio < found->second.first)
            kinds[what] = {ratio, least};
    }
    void text(const std::string& what, const QColor& ink, const QColor& under)
    {
        add(what, Palette::contrastRatio(Palette::over(ink, under), under));
    }
    void check() const
    {
        for (const auto& [what, reading] : kinds)
            EXPECT_GE(reading.first, reading.second) << what;
    }
};

// The colour a card's surface shows inside its band, painted over `under`.
QColor cardFill(const CollectionPresenter::CardLook& look, const QPalette& palette, const QColor& under)
{
    QImage card(80, 150, QImage::Format_ARGB32_Premultiplied);
    card.fill(under);
    {
        QPainter painter(&card);
        CardPainter::paintSurface(painter, QRect(10, 10, 60, CardPainter::height), look, palette,
                                  Palette::accent(), QRegion(card.rect()));
    }
    return card.pixelColor(40, 10 + CardPainter::height / 2);
}

} // namespace

TEST(ContrastTest, PaletteTextsReadOnEverySurfaceTheyMeet)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(nameOf(appearance));
        ViewFixture f;
        const auto window = colouredWindow(f, appearance);
        const QPalette palette = QApplication::palette();
        const QColor windowColor = palette.color(QPalette::Window);

        // What text is drawn on, read from the windows that draw it: each kind of surface and its
        // colours, once each.
        std::map<std::string, QSet<QRgb>> surfaces{
            {"the window", {windowColor.rgb()}}, {"the base colour", {palette.color(QPalette::Base).rgb()}}};
        // The pane's backdrop in the tint of every section (as its header gives it) at the pane's
        // strength, drawn small: it shows the same colours in fewer pixels.
        QList<QColor> underCards{windowColor};
        const auto backdropOf = [&](const QColor& tint, double intensity) {
            AmbientBackground backdrop;
            backdrop.resize(160, 106);
            backdrop.setTint(tint);
            backdrop.setIntensity(intensity);
            return colorsOf(backdrop.grab().toImage(), 2);
        };
        for (const SidebarItem& item : everySection(*f.store)) {
            const CollectionPresenter::Header header =
                CollectionPresenter::header(item, f.store->categories());
            const QList<QColor> shown = backdropOf(header.color, window->pane()->backdrop()->intensity());
            for (const QColor& color : shown)
                surfaces["the pane's backdrop behind " + header.title.toStdString()].insert(color.rgb());
            if (!underCards.contains(mostTinted(shown, windowColor)))
                underCards.append(mostTinted(shown, windowColor));
        }
        WelcomeView welcome(*f.store, f.panels);
        const AmbientBackground* welcomeBackdrop = welcome.findChild<AmbientBackground*>();
        for (const QColor& color : backdropOf(welcomeBackdrop->tint(), welcomeBackdrop->intensity()))
            surfaces["the welcome screen's backdrop"].insert(color.rgb());

        // Cards of each colour, at rest, under the pointer, focused and selected, over the window and
        // where the backdrop is most tinted; their site lines and chips on them.
        Least least;
        for (const Bookmark& bookmark : f.store->bookmarks()) {
            const std::optional<BookmarkCategory> category = f.store->category(bookmark.categoryID);
            const QColor chip = category ? Palette::color(category->colorIndex) : QColor();
            for (const auto& [state, selected, focused, hovering] :
                 {std::tuple{"", false, false, false}, std::tuple{" under the pointer", false, false, true},
                  std::tuple{" with focus", false, true, false},
                  std::tuple{" selected", true, false, false}}) {
                const CollectionPresenter::CardLook look = CollectionPresenter::cardLook(
                    bookmark, category, selected, focused, hovering, false, Palette::accent());
                const CollectionPresenter::CardLook inBrokenLinks = CollectionPresenter::cardLook(
                    bookmark, category, selected, focused, hovering, true, Palette::accent());
                const std::string card = std::string("a card") + (category ? " of a category" : "") + state;
                // A chip's words read on its tint over whatever the card shows beneath it.
                const QList<QColor> beneath = CardPainter::surfaces(look, palette);
                const QColor chipInk = category ? Palette::chipText(chip, beneath) : QColor();
                const QColor tagInk = ChipPainter::tagInk(Palette::accent(), beneath);
                const QColor siteInk = CardPainter::siteInk(look, palette);
                const QColor reasonInk = CardPainter::siteInk(inBrokenLinks, palette);
                for (const QColor& under : underCards) {
                    const QColor fill = cardFill(look, palette, under);
                    surfaces[card].insert(fill.rgb());
                    least.text("the site on " + card, siteInk, fill);
                    least.text("a broken link's reason on " + card, reasonInk, fill);
                    if (category)
                        least.add("its category's chip on " + card,
                                  Palette::contrastRatio(chipInk, Palette::chipBackground(chip, fill)));
                    least.add(
                        "a tag on " + card,
                        Palette::contrastRatio(tagInk, ChipPainter::tagBackground(Palette::accent(), fill)));
                }
            }
        }

        // The highlighted rows of Quick Open and of the tray's search.
        for (const auto& [flavor, what] :
             {std::pair{QuickSearchModel::Flavor::quickOpen, "Quick Open's highlighted row"},
              std::pair{QuickSearchModel::Flavor::tray, "the tray's highlighted row"}}) {
            QuickSearchView search(*f.store, flavor);
            search.show();
            search.field()->setText(QStringLiteral("page"));
            QApplication::processEvents();
            ASSERT_FALSE(search.rows().isEmpty());
            QWidget* row = search.rows().at(search.model().highlighted());
            surfaces[what].insert(row->grab().toImage().pixel(3, row->height() / 2));
        }

        for (const auto& [what, colors] : surfaces) {
            for (const QRgb color : colors) {
                least.text("secondary text on " + what, Look::secondaryText(palette), QColor(color));
                least.text("tertiary text on " + what, Look::tertiaryText(palette), QColor(color));
            }
        }
        least.check();
    }
    Appearance::apply(AppearanceChoice::light);
}

namespace {

// The strongest contrast of the pixels of `rect` in `shot` against the colour at `background` in the
// same row: words drawn on a surface that may shade from one side to the other.
double wordsOn(const QImage& shot, const QRect& rect, int background)
{
    double strongest = 1;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QColor under = shot.pixelColor(background, y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, Palette::contrastRatio(shot.pixelColor(x, y), under));
    }
    return strongest;
}

} // namespace

// The same texts measured on the windows' pictures, where blending and drawing could take from what
// the colours promise: a card's site line, chips and tags, the section's count line, a table row's
// chips, tags and site, Quick Open's highlighted row, the welcome screen's tagline and the insights
// chart's axis labels.
TEST(ContrastTest, PaletteTextsReadWhereTheyAreDrawn)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(nameOf(appearance));
        ViewFixture f;
        const auto window = colouredWindow(f, appearance);
        auto* grid = window->pane()->findChild<BookmarkGridView*>();
        auto* table = window->findChild<BookmarkTableView*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(table, nullptr);
        Readings readings;
        // A few cards selected, the rest at rest.
        f.store->setSelectedBookmarks({f.at(1).id, f.at(6).id});
        for (const SidebarItem& item :
             {SidebarItem::all(), SidebarItem::favorites(), SidebarItem::broken()}) {
            f.store->setSelection(item);
            window->pane()->setViewMode(ViewMode::grid);
            QApplication::processEvents();
            ASSERT_TRUE(grid->isVisible());
            const QImage shot = window->grab().toImage();
            const QPoint cardsAt = grid->viewport()->mapTo(window.get(), QPoint(0, 0));
            const std::string section = grid->header()->header().title.toStdString();

            // The count line under the heading, on the backdrop left of it.
            const CollectionHeader* header = grid->header();
            const QRect heading = rectIn(header, window.get());
            const int countTop = heading.top() + heading.height() * 5 / 8;
            readings.text("the count under the heading of " + section,
                          wordsOn(shot,
                                  QRect(heading.left() + 66, countTop, 200, heading.bottom() - countTop),
                                  heading.left() + 62));

            for (int row = 0; row < grid->gridModel().rowCount(); ++row) {
                const QRect card = grid->cardRect(row).translated(cardsAt);
                if (card.bottom() >= shot.height() - 100 || card.right() >= shot.width())
                    continue;
                const CollectionPresenter::CardLook look = grid->look(row);
                const CardPainter::Geometry g =
                    CardPainter::geometry(QRectF(card), grid->gridModel().bookmark(row), look);
                const std::string what =
                    std::string(look.overlay == CollectionPresenter::CardLook::Overlay::selected
                                    ? "a selected card in "
                                    : "a card in ") +
                    section;
                const int padding = card.left() + 10; // between the card's band and its words: its fill
                readings.text("the site on " + what, wordsOn(shot, g.site.toAlignedRect(), padding));
                if (!g.chip.isEmpty()) {
                    const QRect chip = g.chip.toAlignedRect();
                    readings.text("the category chip on " + what,
                                  strongestIn(shot, chip.adjusted(7, 3, -4, -3),
                                              shot.pixelColor(chip.left() + 3, chip.center().y())));
                }
                for (const QRectF& tag : g.tagChips) {
                    const QRect r = tag.toAlignedRect();
                    readings.text("a tag on " + what,
                                  strongestIn(shot, r.adjusted(6, 2, -4, -2),
                                              shot.pixelColor(r.left() + 3, r.center().y())));
                }
            }

            // The same bookmarks as rows of the table, unselected, on the backdrop.
            f.store->setSelectedBookmarks({});
            window->pane()->setViewMode(ViewMode::list);
            QApplication::processEvents();
            ASSERT_TRUE(table->isVisible());
            const QImage rows = window->grab().toImage();
            const QPoint rowsAt = table->viewport()->mapTo(window.get(), QPoint(0, 0));
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const auto cell = [&](int column) {
                    return table->visualRect(table->model()->index(row, column)).translated(rowsAt);
                };
                if (cell(0).bottom() >= rows.height())
                    break;
                const QString category =
                    table->model()->index(row, BookmarkTableModel::category).data().toString();
                if (!category.isEmpty()) {
                    const QSize size = ChipPainter::categorySize(category, true);
                    const QRect chip(cell(BookmarkTableModel::category).left() + 6,
                                     cell(BookmarkTableModel::category).center().y() - size.height() / 2 + 1,
                                     size.width(), size.height());
                    readings.text("a category chip on a row of " + section,
                                  strongestIn(rows, chip.adjusted(7, 3, -4, -3),
                                              rows.pixelColor(chip.left() + 3, chip.center().y())));
                }
                for (const auto& [column, what] : {std::pair{BookmarkTableModel::tags, "the tags"},
                                                   std::pair{BookmarkTableModel::site, "the site"}})
                    if (!table->model()->index(row, column).data().toString().isEmpty())
                        readings.text(
                            std::string(what) + " on a row of " + section,
                            wordsOn(rows, cell(column).adjusted(6, 6, -6, -6), cell(column).left() + 2));
            }
            f.store->setSelectedBookmarks({f.at(1).id, f.at(6).id});
        }

        // Quick Open's highlighted row: the site under the title and the Return marker.
        QuickSearchView quickOpen(*f.store, QuickSearchModel::Flavor::quickOpen);
        quickOpen.show();
        quickOpen.field()->setText(QStringLiteral("page"));
        QApplication::processEvents();
        QWidget* highlighted = quickOpen.rows().at(quickOpen.model().highlighted());
        const QImage row = highlighted->grab().toImage();
        const QColor highlight = row.pixelColor(3, row.height() / 2);
        for (const QLabel* label : highlighted->findChildren<QLabel*>()) {
            const QRect r = rectIn(label, highlighted);
            if (label->text() == f.at(0).readableHost() || label->text().endsWith(QStringLiteral(".example")))
                readings.text("the site on Quick Open's highlighted row", strongestIn(row, r, highlight));
            else if (label->text().isEmpty() && !label->pixmap().isNull())
                readings.text("the Return marker on Quick Open's highlighted row",
                              strongestIn(row, r, highlight));
        }

        // The welcome screen's tagline on its backdrop.
        WelcomeView welcome(*f.store, f.panels);
        welcome.resize(1180, 760);
        welcome.show();
        QApplication::processEvents();
        const QImage welcomeShot = welcome.grab().toImage();
        for (const QLabel* label : welcome.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Every bookmark from every browser"))) {
                const QRect r = rectIn(label, &welcome);
                readings.text("the welcome screen's tagline", wordsOn(welcomeShot, r, r.left()));
            }

        // The insights chart's axis labels on their card.
        InsightsSheet insights(*f.store);
        insights.show();
        QApplication::processEvents();
        ASSERT_NE(insights.chart(), nullptr);
        const QImage sheet = insights.grab().toImage();
        const QRect chart = rectIn(insights.chart(), &insights);
        const QRectF plot = insights.chart()->chart()->plotArea();
        readings.text("the insights chart's year labels",
                      wordsOn(sheet,
                              QRect(chart.left() + int(plot.left()), chart.top() + int(plot.bottom()) + 2,
                                    int(plot.width()), 14),
                              chart.left() + 1));
        readings.check();
    }
    Appearance::apply(AppearanceChoice::light);
}

namespace {

// The library, the settings window shown and the feedback window to come.
struct ControlWindows : ViewFixture {
    SecondaryWindows windows{*store, windowDoubles(folder)};
    SettingsWindow* settings = nullptr;

    ControlWindows()
    {
        fillLibrary();
        settings = qobject_cast<SettingsWindow*>(windows.show(SecondaryWindows::settings));
        if (!settings)
            ADD_FAILURE() << "no settings window";
    }
    FeedbackWindow* feedback()
    {
        return qobject_cast<FeedbackWindow*>(windows.show(SecondaryWindows::feedback));
    }
};

// A switch without focus, off and on: its track on the line down into it (away from its knob)
// against what is around it, and its knob against the track.
void readSwitch(const std::string& what, QWidget& window, ToggleSwitch* toggle, Readings& readings)
{
    toggle->clearFocus();
    for (const bool on : {false, true}) {
        toggle->setChecked(on);
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        const QRect r = rectIn(toggle, &window)
                            .adjusted(ToggleSwitch::ringRoom, ToggleSwitch::ringRoom, -ToggleSwitch::ringRoom,
                                      -ToggleSwitch::ringRoom);
        const int track = r.left() + int(r.width() * (on ? 0.33 : 0.67));
        const int knob = r.left() + int(r.width() * (on ? 0.75 : 0.25));
        const std::string state = on ? " that is on" : " that is off";
        readings.edge(what + state + ": its track",
                      boundary(shot, QPoint(track, r.top() - 2), QPoint(track, r.center().y())));
        readings.edge(what + state + ": its knob on the track",
                      Palette::contrastRatio(shot.pixelColor(knob, r.center().y()),
                                             shot.pixelColor(track, r.center().y())));
    }
}

} // namespace

// Every control's edge and mark stands out at 3:1 from both its fill and what is around it, in both
// appearances, read off the windows the controls live in: a check box unchecked and checked, a switch
// off and on, a drop-down, a push button, a text field and a field of several lines.
TEST(ContrastTest, ControlEdgesAndMarksStandOut)
{
    inBothAppearances([] {
        ControlWindows f;
        Readings readings;

        // Settings: a switch and a drop-down in a form's box.
        SettingsWindow* settings = f.settings;
        readSwitch("a switch", *settings, settings->autoSyncSwitch(), readings);
        {
            const QImage shot = settings->grab().toImage();
            const QRect combo = rectIn(settings->appearancePicker(), settings);
            const int x = combo.left() + combo.width() * 3 / 5;
            readings.edge("a drop-down's edge",
                          boundary(shot, QPoint(x, combo.top() - 3), QPoint(x, combo.top() + 4)));
        }

        // The import sheet's check box, unchecked and checked.
        ImportSheet import(*f.store, f.panels);
        import.show();
        QApplication::processEvents();
        QCheckBox* box = import.sortAfterBox();
        box->clearFocus();
        for (const bool checked : {false, true}) {
            box->setChecked(checked);
            QApplication::processEvents();
            const QImage shot = import.grab().toImage();
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()
                                        ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                        .translated(rectIn(box, &import).topLeft());
            if (checked)
                readings.edge("a check box's mark",
                              strongestIn(shot, indicator.adjusted(2, 2, -2, -2),
                                          shot.pixelColor(indicator.left() + 2, indicator.top() + 2)));
            else
                readings.edge(
                    "an unchecked check box's edge",
                    boundary(shot, QPoint(indicator.left() - 3, indicator.center().y()), indicator.center()));
        }

        // A confirmation's push button, and the feedback window's e-mail field.
        const std::unique_ptr<QDialog> confirmation = DialogPrompter::dialogFor(
            DialogPrompter::question(Prompter::Confirmation{QStringLiteral("Delete?"), QString(),
                                                            QStringLiteral("Delete"), false}),
            nullptr);
        confirmation->show();
        QApplication::processEvents();
        for (QPushButton* button : confirmation->findChildren<QPushButton*>())
            button->clearFocus();
        {
            const QImage shot = confirmation->grab().toImage();
            const QRect r =
                rectIn(confirmation->findChildren<QPushButton*>().constFirst(), confirmation.get());
            readings.edge("a push button's edge", boundary(shot, QPoint(r.left() + 6, r.top() - 3),
                                                           QPoint(r.left() + 6, r.top() + 4)));
        }
        FeedbackWindow* feedback = f.feedback();
        ASSERT_NE(feedback, nullptr);
        feedback->cancelButton()->setFocus();
        {
            const QImage shot = feedback->grab().toImage();
            const QRect field = rectIn(feedback->emailField(), feedback);
            readings.edge("a text field's edge", boundary(shot, QPoint(field.left() - 8, field.center().y()),
                                                          QPoint(field.left() + 1, field.center().y())));
        }

        // A category's "What belongs here": a field of several lines.
        NewCategorySheet sheet(*f.store);
        sheet.show();
        sheet.nameField()->setFocus();
        QApplication::processEvents();
        {
            const QImage shot = sheet.grab().toImage();
            const QRect field = rectIn(sheet.summaryField(), &sheet);
            readings.edge("a field of several lines' edge",
                          boundary(shot, QPoint(field.center().x(), field.bottom() + 3),
                                   QPoint(field.center().x(), field.bottom() - 3)));
        }
        readings.check();
    });
}

namespace {

// The ring `control` takes with keyboard focus in `window`, on the line from `outside` to `inside`
// (window coordinates): against what lies on either side of it.
double focusRingOf(QWidget& window, QWidget* control, QPoint outside, QPoint inside)
{
    window.setAttribute(Qt::WA_KeyboardFocusChange); // as after Tab: styles mark keyboard focus only
    control->clearFocus();
    QApplication::processEvents();
    const QImage without = window.grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return ring(without, window.grab().toImage(), outside, inside);
}

// The same across the top edge of `control` (a ring may lie a little outside it), `across` pixels in
// from its left.
double ringAtTop(QWidget& window, QWidget* control, int across)
{
    const QRect r = rectIn(control, &window);
    return focusRingOf(window, control, QPoint(r.left() + across, r.top() - 6),
                       QPoint(r.left() + across, r.top() + 6));
}

} // namespace

// Every focus ring lies on whole pixels and stands out at 3:1 from what lies on either side of it, in
// both appearances, in the windows the controls live in: a tab of the settings, a switch, a field of
// several lines, the feedback kinds, a glass button and a prominent one, whose ring keeps a pixel
// apart from its fill.
TEST(ContrastTest, FocusRingsStandOutOnWholePixels)
{
    inBothAppearances([] {
        ControlWindows f;
        Readings readings;
        SettingsWindow* settings = f.settings;
        focusIn(*settings, settings->tabs()->tabBar());
        QTabBar* tabs = settings->tabs()->tabBar();
        const QRect tab = tabs->tabRect(tabs->currentIndex()).translated(tabs->mapTo(settings, QPoint(0, 0)));
        readings.edge("a settings tab's ring, on the tab",
                      focusRingOf(*settings, tabs, QPoint(tab.left() + 6, tab.top()),
                                  QPoint(tab.left() + 6, tab.center().y())));
        readings.edge("a switch's ring", ringAtTop(*settings, settings->autoSyncSwitch(),
                                                   settings->autoSyncSwitch()->width() / 2));

        f.store->setDetectedSources({f.readSource(QStringLiteral("Chrome"))});
        ImportSheet import(*f.store, f.panels);
        focusIn(import, import.sortAfterBox());
        QPushButton* importButton = nullptr; // "Import 3"
        for (auto* button : import.findChildren<GlassButton*>())
            if (button->kind() == GlassButton::Kind::prominent)
                importButton = button;
        ASSERT_NE(importButton, nullptr);
        ASSERT_TRUE(importButton->isEnabled());
        readings.edge("a prominent button's ring",
                      ringAtTop(import, importButton, importButton->width() / 2));

        FeedbackWindow* feedback = f.feedback();
        ASSERT_NE(feedback, nullptr);
        focusIn(*feedback, feedback->emailField());
        readings.edge("a glass button's ring",
                      ringAtTop(*feedback, feedback->cancelButton(), feedback->cancelButton()->width() / 2));
        readings.edge("a feedback kind's ring", ringAtTop(*feedback, feedback->kindButton(0), 6));

        NewCategorySheet sheet(*f.store);
        focusIn(sheet, sheet.nameField());
        const QRect summary = rectIn(sheet.summaryField(), &sheet);
        readings.edge("a field of several lines' ring",
                      focusRingOf(sheet, sheet.summaryField(),
                                  QPoint(summary.center().x(), summary.bottom() + 3),
                                  QPoint(summary.center().x(), summary.bottom() - 3)));
        readings.check();
    });
}

// Selected rows of the table with its focus ring, the search field with focus, and a glass button, a
// push button, a drop-down, a check box and a tab with keyboard focus, and the organize card's Sort
// button, in light and dark: the rows' words read on the selection at 4.5:1, and every ring stands
// out at 3:1 from what lies on either side of it.
TEST(ContrastTest, SelectedRowsAndFocusRingsRead)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(nameOf(appearance));
        ViewFixture f;
        f.fillLibrary();
        f.store->updateBookmarks([&](QList<Bookmark>& list) {
            for (qsizetype i = 0; i < list.size(); ++i)
                list[i].dateAdded = f.clock->now().addDays(-int(i));
        });
        const auto window = shownWindow(f, appearance);
        Readings readings;
        window->pane()->setViewMode(ViewMode::list);
        auto* table = window->findChild<BookmarkTableView*>();
        ASSERT_NE(table, nullptr);
        focusIn(*window, table);
        table->setCurrentIndex(table->model()->index(2, 0));
        for (const int row : {1, 2, 4})
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        const QPoint rowsAt = table->viewport()->mapTo(window.get(), QPoint(0, 0));
        const auto cell = [&](int row, int column) {
            return table->visualRect(table->model()->index(row, column)).translated(rowsAt);
        };
        for (const int row : {1, 2, 4}) {
            for (const auto& [column, what] :
                 {std::pair{BookmarkTableModel::title, "title"}, std::pair{BookmarkTableModel::site, "site"},
                  std::pair{BookmarkTableModel::tags, "tags"},
                  std::pair{BookmarkTableModel::added, "date"}}) {
                if (table->model()->index(row, column).data().toString().isEmpty())
                    continue;
                const QRect r = cell(row, column);
                readings.text(std::string("a selected row's ") + what,
                              wordsOn(shot,
                                      r.adjusted(column == BookmarkTableModel::title ? 32 : 6, 6, -6, -6),
                                      r.right() - 2));
            }
        }
        // The table's ring on its current row: a selected one under a selected one, and one not
        // selected under a selected one.
        const int x = cell(2, BookmarkTableModel::site).center().x();
        readings.edge(
            "the table's ring on a selected row",
            focusRingOf(*window, table, QPoint(x, cell(1, 0).center().y()), QPoint(x, cell(2, 0).top() + 6)));
        table->selectionModel()->setCurrentIndex(table->model()->index(3, 0), QItemSelectionModel::NoUpdate);
        readings.edge(
            "the table's ring on a row not selected",
            focusRingOf(*window, table, QPoint(x, cell(2, 0).center().y()), QPoint(x, cell(3, 0).top() + 6)));

        // The search field's ring, between the toolbar and the field.
        QLineEdit* search = window->libraryView()->searchField();
        const QRect field = rectIn(search, window.get());
        readings.edge("the search field's ring",
                      focusRingOf(*window, search, QPoint(field.center().x(), field.top() - 4),
                                  QPoint(field.center().x(), field.top() + 4)));

        // The organize card's Sort button.
        auto* card = window->findChild<OrganizeStatusCard*>();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->sortButton()->isVisible());
        readings.edge("the organize card's Sort button's ring",
                      ringAtTop(*window, card->sortButton(), card->sortButton()->width() / 2));

        // Controls of each kind with keyboard focus.
        FocusRingHost host;
        focusIn(host.widget, host.button);
        readings.edge("a glass button's ring", ringAtTop(host.widget, host.button, host.button->width() / 2));
        for (const auto& [what, control] :
             {std::pair{"a push button's ring", static_cast<QWidget*>(host.push)},
              std::pair{"a drop-down's ring", static_cast<QWidget*>(host.combo)},
              std::pair{"a tab's ring", static_cast<QWidget*>(host.tabs)}})
            readings.edge(what, ringAtTop(host.widget, control, 6));
        // A check box's ring frames its words: across its top, above the letters.
        const QRect check = host.check->geometry();
        readings.edge("a check box's ring",
                      focusRingOf(host.widget, host.check, QPoint(check.center().x(), check.top() - 3),
                                  QPoint(check.center().x(), check.top() + 3)));
        readings.check();
    }
    Appearance::apply(AppearanceChoice::light);
}

namespace {

// Along the row `row` of `shot` (a line one pixel high), each run of pixels apart from `card`: the
// contrast of the faintest run's middle pixel against the card.
double faintestBar(const QImage& shot, const QRect& row, const QColor& card)
{
    double faintest = 21;
    int start = -1;
    for (int x = row.left(); x <= row.right() + 1; ++x) {
        const bool bar =
            x <= row.right() && Palette::contrastRatio(shot.pixelColor(x, row.top()), card) > 1.05;
        if (bar && start < 0)
            start = x;
        if (!bar && start >= 0) {
            faintest = std::min(
                faintest, Palette::contrastRatio(shot.pixelColor((start + x - 1) / 2, row.top()), card));
            start = -1;
        }
    }
    return faintest;
}

} // namespace

// The insights chart's bars, the busiest year's and the others' (a paler accent), stand out at 3:1
// from the card they stand on, in both appearances.
TEST(ContrastTest, InsightsBarsStandOutFromTheirCard)
{
    inBothAppearances([] {
        ViewFixture f;
        f.fillLibrary();
        f.store->updateBookmarks([&](QList<Bookmark>& list) {
            const int yearsAgo[] = {0, 1, 1, 2, 2, 2, 3, 3};
            for (qsizetype i = 0; i < list.size(); ++i)
                list[i].dateAdded = f.clock->now().addYears(-yearsAgo[i % 8]);
        });
        InsightsSheet insights(*f.store);
        insights.show();
        QApplication::processEvents();
        ASSERT_NE(insights.chart(), nullptr);
        const QImage shot = insights.grab().toImage();
        const QRect chart = rectIn(insights.chart(), &insights);
        const QRectF plot = insights.chart()->chart()->plotArea();
        const int above = chart.top() + int(plot.bottom()) - 3; // just above the axis
        const QColor card = shot.pixelColor(chart.left() + 1, above);
        const double faintest =
            faintestBar(shot, QRect(chart.left() + int(plot.left()), above, int(plot.width()), 1), card);
        EXPECT_GE(faintest, 3.0) << "the faintest bar against the card " << card.name().toStdString();
    });
}
