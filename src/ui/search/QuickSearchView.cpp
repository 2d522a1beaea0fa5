/*
 * Shows the search field and the bookmark rows of a QuickSearchModel and passes keys, hovers and
 * clicks to it. Text goes from the field to the model, whose changed signal comes back to
 * refresh(). That rebuilds the rows only when the bookmarks or categories differ, and otherwise
 * just moves the highlight. A row's index is its position in the model's results, which is why
 * rows and results must be replaced together. The field keeps the focus, so an event filter on it
 * catches the arrows and Escape. Pointer reports pass through the view, which drops those from a
 * pointer that stands still.
 */
#include "ui/search/QuickSearchView.h"

#include "platform/gui/ScreenFit.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using Look::plainLabel;

// What differs between the two searches' looks.
struct Metrics {
    int width;
    int searchSpacing;
    int searchPadding;
    int listPadding;
    int rowSide;
    int rowTopBottom;
    qreal highlightRadius;
    qreal highlightOpacity;
    int iconSize;
    int columnSpacing;
};

Metrics metrics(QuickSearchModel::Flavor flavor)
{
    // The values follow the order of the fields in Metrics, so a new field needs its place in both
    // lists. Quick Open, for example, is 560 wide with 8 around the list and 24 for the icon.
    if (flavor == QuickSearchModel::Flavor::quickOpen)
        return {560, 10, 16, 8, 12, 7, 10, Look::quickOpenHighlight, 24, 1};
    return {380, 8, 12, 6, 10, 6, 8, Look::trayHighlight, 22, 0};
}

// One bookmark: site icon, title over host, its category and, in Quick Open, the Return marker on
// the highlighted row. The whole rectangle takes the pointer. To a screen reader it is an item of the
// list, selected while highlighted.
class SearchRow : public QWidget {
public:
    // The texts are cut to fit once, here, and the row keeps no bookmark. A changed bookmark
    // therefore needs a new row, which the view's rebuildRows() makes.
    SearchRow(const Bookmark& bookmark, const std::optional<BookmarkCategory>& category, int index,
              QuickSearchModel& model, std::function<void(int, QPoint)> pointerOver, QWidget* parent)
        : QWidget(parent), m_index(index), m_model(model), m_pointerOver(std::move(pointerOver)),
          m_metrics(metrics(model.flavor()))
    {
        Accessibility::provideFor(this, &create);
        const bool quickOpen = model.flavor() == QuickSearchModel::Flavor::quickOpen;
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true); // moves within the row count too
        setAccessibleName(BoundedText::cut(bookmark.displayTitle()));
        // The category shows as a chip or, in the tray, a symbol alone: a screen reader hears it here.
        setAccessibleDescription(
            BoundedText::cut(bookmark.readableHost()) +
            (category ? QStringLiteral(", ") + BoundedText::cut(category->name) : QString()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(m_metrics.rowSide, m_metrics.rowTopBottom, m_metrics.rowSide,
                                m_metrics.rowTopBottom);
        row->setSpacing(10);
        row->addWidget(new FaviconView(bookmark.host(), m_metrics.iconSize, this));
        auto* column = new QVBoxLayout;
        column->setSpacing(m_metrics.columnSpacing);
        // What is left for the texts beside the icon, the category and the marker.
        const int categoryWidth =
            !category ? 0 : (quickOpen ? ChipPainter::categorySize(category->name, true).width() : 14) + 16;
        // In Quick Open without a category this is 560 - 16 - 24 - 24 - 10 - 0 - 22 = 464; the 22
        // is the marker's 12 and the gap of 10 before it. In the tray with a category it is 380 -
        // 12 - 20 - 22 - 10 - 30 = 286. A change to the spacings or the marker below has to be
        // matched here.
        const int textWidth = m_metrics.width - 2 * m_metrics.listPadding - 2 * m_metrics.rowSide -
                              m_metrics.iconSize - 10 - categoryWidth - (quickOpen ? 22 : 0);
        auto* title = plainLabel(QString(), Look::font(Look::body), Ink::primary(), this);
        // The label is made empty first because the text is shortened with the label's own font
        // metrics.
        title->setText(BoundedText::elided(bookmark.displayTitle(), title->fontMetrics(), textWidth));
        auto* host = plainLabel(QString(), Look::font(Look::caption), Ink::secondary(), this);
        host->setText(BoundedText::elided(bookmark.readableHost(), host->fontMetrics(), textWidth));
        column->addWidget(title);
        column->addWidget(host);
        row->addLayout(column);
        row->addStretch(1);
        if (!quickOpen)
            row->addSpacing(6);
        if (category) {
            const QColor color = Palette::color(category->colorIndex);
            if (quickOpen) {
                m_chip = new CategoryChip(category->name, category->symbol, color, true, this);
                row->addWidget(m_chip);
            } else {
                auto* symbol = new QLabel(this);
                symbol->setPixmap(SymbolFont::icon(category->symbol, color, 14).pixmap(14, 14));
                symbol->setToolTip(BoundedText::cut(category->name));
                row->addWidget(symbol);
            }
        }
        if (quickOpen) {
            m_marker = new QLabel(this);
            m_marker->setFixedWidth(12);
            row->addWidget(m_marker);
        }
        // Sets the marker and chip to their plain look. The flag is already false, so no
        // accessibility event goes out for a row still being built.
        setHighlighted(false);
    }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        // The view calls this for every row on each change, so the events are limited to real
        // transitions. Moving from row 2 to row 3 sends one removal and one selection. The flag is
        // stored before the event because the accessible state reads it.
        const bool changed = highlighted != m_highlighted;
        m_highlighted = highlighted;
        if (changed) { // a screen reader follows the highlight while focus stays in the field
            QAccessibleEvent event(this, highlighted ? QAccessible::Selection : QAccessible::SelectionRemove);
            QAccessible::updateAccessibility(&event);
        }
        if (m_chip) // it reads on the highlight
            m_chip->setSurface(
                highlighted ? std::optional(Palette::over(highlight(), palette().color(QPalette::Window)))
                            : std::nullopt);
        if (m_marker) // keeps its room, so the row does not shift
            Inks::setSymbol(m_marker, highlighted ? QStringLiteral("return") : QString(), Ink::secondary(),
                            12);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_highlighted)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Look::roundedRect(QRectF(rect()), m_metrics.highlightRadius), highlight());
    }
    // Hover and mouse moves are both single-point events, so the cast holds for the two types let
    // through. The report goes to the view rather than straight to the model, because the view
    // knows where the pointer was last.
    bool event(QEvent* event) override
    {
        // Not the hover-enter: Qt sends one, with no position, to a row made under a resting pointer.
        if (event->type() == QEvent::HoverMove || event->type() == QEvent::MouseMove)
            m_pointerOver(m_index, static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint());
        return QWidget::event(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the row opens nothing. The click can change the library and so replace
        // this very row, which is why nothing is done with the row afterwards.
        if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton)
            m_model.click(m_index);
    }

private:
    class Accessible : public QAccessibleWidget {
    public:
        explicit Accessible(SearchRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
        // Selection is read from the row at the moment of asking, so it needs no copy that could
        // fall behind the highlight.
        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.selectable = true;
            state.selected = static_cast<SearchRow*>(widget())->isHighlighted();
            return state;
        }
    };
    static QAccessibleInterface* create(QObject* object)
    {
        return new Accessible(static_cast<SearchRow*>(object));
    }

    // One translucent color serves both the painted background and the chip's surface, so the chip
    // matches what lies behind it.
    QColor highlight() const { return Palette::withAlpha(Palette::accent(), m_metrics.highlightOpacity); }

    int m_index;
    QuickSearchModel& m_model;
    std::function<void(int, QPoint)> m_pointerOver;
    Metrics m_metrics;
    // Null in the tray, which has no marker.
    QLabel* m_marker = nullptr;
    // Null in the tray and for a bookmark without a category.
    CategoryChip* m_chip = nullptr;
    bool m_highlighted = false;
};

} // namespace

QuickSearchView::QuickSearchView(LibraryStore& store, QuickSearchModel::Flavor flavor, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(new QuickSearchModel(store, flavor, this))
{
    const Metrics m = metrics(flavor);
    const bool quickOpen = flavor == QuickSearchModel::Flavor::quickOpen;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize); // as tall as its rows
    column->addStrut(m.width);                        // and as wide as the design says

    auto* search = new QHBoxLayout;
    search->setContentsMargins(m.searchPadding, m.searchPadding, m.searchPadding, m.searchPadding);
    search->setSpacing(m.searchSpacing);
    auto* glass = new QLabel(this);
    const int glassSize = quickOpen ? 17 : 14;
    Inks::setSymbol(glass, QStringLiteral("magnifyingglass"), Ink::secondary(), glassSize);
    search->addWidget(glass);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(Look::font(Look::title3));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    // The tray's count of 0 only fills the place until the refresh() at the end of the constructor
    // puts in the real number.
    m_field->setPlaceholderText(quickOpen ? QStringLiteral("Jump to a bookmark…")
                                          : trayPlaceholder(0, QLocale()));
    // The filter sees the arrows and Escape before the line edit does, so they can work on the
    // list while the focus stays in the field.
    m_field->installEventFilter(this);
    search->addWidget(m_field, 1);
    column->addLayout(search);
    column->addWidget(Look::divider(this));

    // On a screen too low for every row the list gives way, down to about one row, and scrolls
    // under the field (ScreenFit); keys stay in the field.
    auto* listScroll = new ScreenFit::ShrinkingScrollArea(this);
    m_listScroll = listScroll;
    m_listScroll->setFocusPolicy(Qt::NoFocus);
    // The least height is one row with its paddings. In Quick Open that is 2 * 8 + 2 * 7 = 30 plus
    // the taller of the 24 icon and the two lines of text.
    listScroll->setHeights(2 * m.listPadding + 2 * m.rowTopBottom +
                           std::max(m.iconSize, QFontMetrics(Look::font(Look::body)).height() +
                                                    QFontMetrics(Look::font(Look::caption)).height()));
    m_list = new QWidget;
    Accessibility::provideFor(m_list, &Accessibility::withRole<QAccessible::List>);
    m_list->setAccessibleName(QStringLiteral("Bookmarks"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(m.listPadding, m.listPadding, m.listPadding, m.listPadding);
    m_listLayout->setSpacing(2);
    m_listScroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // setWidget() turns it on
    // The heading is a child of the list and so scrolls with the rows. Quick Open has none, and
    // later code tests the pointer for that.
    if (!quickOpen) {
        m_heading =
            plainLabel(QString(), Look::font(Look::caption, QFont::DemiBold), Ink::secondary(), m_list);
        m_heading->setContentsMargins(10, 4, 10, 0);
    }
    m_empty = plainLabel(QString(), Look::font(Look::body), Ink::secondary(), this);
    m_empty->setAlignment(Qt::AlignCenter);
    // The label's own margin: Qt sets a label's contents margins anew when the label is first shown.
    m_empty->setMargin(20);
    column->addWidget(m_listScroll);
    column->addWidget(m_empty);

    if (!quickOpen) {
        m_emptyLibrary = new QWidget(this);
        auto* emptyColumn = new QVBoxLayout(m_emptyLibrary);
        emptyColumn->setContentsMargins(20, 20, 20, 20);
        emptyColumn->setSpacing(8);
        emptyColumn->addWidget(plainLabel(QStringLiteral("No bookmarks yet"),
                                          Look::font(Look::headline, QFont::DemiBold), Ink::primary(),
                                          m_emptyLibrary),
                               0, Qt::AlignHCenter);
        m_import = new GlassButton(QStringLiteral("Open Tidewell to Import"), GlassButton::Kind::prominent,
                                   GlassButton::Size::regular, m_emptyLibrary);
        connect(m_import, &QPushButton::clicked, this, &QuickSearchView::mainWindowRequested);
        emptyColumn->addWidget(m_import, 0, Qt::AlignHCenter);
        column->addWidget(m_emptyLibrary);

        column->addWidget(Look::divider(this));
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(12, 8, 12, 8);
        m_openApp = new QPushButton(QStringLiteral("Open Tidewell"), this);
        m_openApp->setFlat(true);
        // In a dialog, Qt makes push buttons automatic defaults, and Return in the field could
        // then press this one.
        m_openApp->setAutoDefault(false);
        connect(m_openApp, &QPushButton::clicked, this, &QuickSearchView::mainWindowRequested);
        footer->addWidget(m_openApp);
        footer->addStretch();
        footer->addWidget(
            plainLabel(QStringLiteral("↩ open  ↑↓ move"), Look::font(Look::caption2), Ink::tertiary(), this));
        column->addLayout(footer);
    }

    connect(m_field, &QLineEdit::textChanged, m_model, &QuickSearchModel::setQuery);
    // The line edit reports both Return and the keypad's Enter through this signal, so the event
    // filter has no case for them.
    connect(m_field, &QLineEdit::returnPressed, m_model,
            [this] { m_model->press(QuickSearchModel::Key::enter); });
    connect(m_model, &QuickSearchModel::changed, this, &QuickSearchView::refresh);
    connect(m_model, &QuickSearchModel::dismissRequested, this, &QuickSearchView::dismissRequested);
    // The comparison ends the loop between field and model. Escape on "abc" empties the model's
    // query, the field is set to the same, and that sets the query once more; this time the two
    // agree and nothing follows.
    connect(m_model, &QuickSearchModel::changed, this, [this] {
        // The query was cleared by Escape in the tray: the field follows.
        if (m_field->text() != m_model->query())
            m_field->setText(m_model->query());
    });
    // The model filled its results in its own constructor, before the connections above existed,
    // so the first rows have to be fetched by hand.
    refresh();
}

// The number is grouped as the locale has it: 1234 in US English reads "Search 1,234 bookmarks".
QString QuickSearchView::trayPlaceholder(qsizetype count, const QLocale& locale)
{
    return QStringLiteral("Search ") + locale.toString(count) + QStringLiteral(" bookmarks");
}

// Without the comparison, rows rebuilt or scrolled beneath a still pointer would take the
// highlight away from the row chosen with the keys.
void QuickSearchView::pointerOver(int row, QPoint global)
{
    // Only a pointer that moved hovers: a row can be told of a pointer that stands still.
    if (global == m_pointer)
        return;
    m_pointer = global;
    m_model->hover(row);
}

void QuickSearchView::showEvent(QShowEvent* event)
{
    // Opening under a resting pointer is no move either.
    m_pointer = QCursor::pos();
    QWidget::showEvent(event);
}

// Clearing a field that holds text also resets the model through textChanged, which brings back
// the suggestions and highlights the first row.
void QuickSearchView::prepareToShow()
{
    m_field->setFocus();
    m_field->clear();
}

bool QuickSearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Shift, Control and the like stay with the field for selecting and editing. The
        // keypad flag is ignored because macOS sets it on the arrow keys.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        // A key the model takes returns true and stops here, so the cursor does not move and an
        // enclosing dialog does not act on Escape itself.
        case Qt::Key_Down:
            return m_model->press(QuickSearchModel::Key::down);
        case Qt::Key_Up:
            return m_model->press(QuickSearchModel::Key::up);
        case Qt::Key_Escape:
            return m_model->press(QuickSearchModel::Key::escape);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickSearchView::refresh()
{
    // The number is the size of the whole library, not of the matches, so it follows bookmarks
    // being added and removed.
    if (m_model->flavor() == QuickSearchModel::Flavor::tray)
        m_field->setPlaceholderText(trayPlaceholder(m_store.bookmarks().size(), QLocale()));
    m_field->setAccessibleName(m_field->placeholderText()); // the field's only words
    // A hover or an arrow key changes only the highlight and keeps the row widgets. Categories are
    // compared as well, because a new name or color alters a row whose bookmark is the same.
    if (m_model->results() != m_shown || m_store.categories() != m_shownCategories)
        rebuildRows();
    // The cast relies on rebuildRows() being the one place that adds to the list, and it adds only
    // SearchRow objects.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        static_cast<SearchRow*>(m_rows[i])->setHighlighted(i == m_model->highlighted());
    // Where the list scrolls: the highlighted row in view, once the rows are laid out.
    QTimer::singleShot(0, this, [this] {
        const int highlighted = m_model->highlighted();
        // The highlight is read when the timer fires, not when it was set, and the rows may have
        // been replaced in between, so the index is checked again. An empty list scrolls nowhere.
        if (highlighted >= 0 && highlighted < m_rows.size())
            m_listScroll->ensureWidgetVisible(m_rows[highlighted], 0, metrics(m_model->flavor()).listPadding);
    });

    const bool emptyLibrary = m_model->showsEmptyLibrary();
    if (m_emptyLibrary)
        m_emptyLibrary->setVisible(emptyLibrary);
    if (m_heading) {
        m_heading->setText(m_model->suggestionsTitle());
        m_heading->setVisible(!m_model->suggestionsTitle().isEmpty());
    }
    // Of the list, the empty text and the empty-library panel, exactly one is meant to show. Quick
    // Open never reports an empty library, so with no bookmarks at all it shows "No matches".
    m_listScroll->setVisible(!emptyLibrary && !m_rows.isEmpty());
    m_empty->setText(m_model->emptyText());
    m_empty->setVisible(!emptyLibrary && m_rows.isEmpty());
}

void QuickSearchView::rebuildRows()
{
    // A row may be the one whose click led here: rows go once the event is done.
    for (QWidget* row : std::as_const(m_rows)) {
        // Deletion comes later, so the old row leaves the layout and is hidden at once; otherwise
        // it would remain visible beside the new ones.
        m_listLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // Emptied right away so that a scroll timer still pending cannot reach a row about to be
    // deleted.
    m_rows.clear();
    // These two copies are what refresh() compares against, so they have to be taken whenever the
    // rows are made.
    m_shown = m_model->results();
    m_shownCategories = m_store.categories();
    // With the old rows gone, adding the heading again puts it first. On the first run it is in no
    // layout yet, and removing it does nothing.
    if (m_heading) {
        m_listLayout->removeWidget(m_heading);
        m_listLayout->addWidget(m_heading);
    }
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        // The category is looked up now and its looks are fixed in the row. The index stays right
        // because a different result list brings a new set of rows.
        auto* row = new SearchRow(
            m_shown[i], m_store.category(m_shown[i].categoryID), static_cast<int>(i), *m_model,
            [this](int index, QPoint global) { pointerOver(index, global); }, m_list);
        m_listLayout->addWidget(row);
        // A child added to a visible parent starts hidden, and layouts leave hidden widgets out of
        // their size. Showing it here makes the row count in the height asked for below.
        row->show();
        m_rows.append(row);
    }
    m_listScroll->updateGeometry(); // as tall as the new rows, without waiting for them to be laid out
}
