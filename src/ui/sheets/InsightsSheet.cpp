/*
 * Shows the library's statistics in a scrolling dialog, with a yearly chart, cards for sites and
 * categories, and rows that open old bookmarks. figuresOf() computes the numbers from the store,
 * and rebuild() turns them into a wholly new content widget while recording in m_drawn what that
 * content shows. When the store reports a change, libraryChanged() compares fresh figures with
 * m_drawn and rebuilds only on a difference. A rebuild carries the scroll position and the focus
 * over to the new content. Palette changes recolour the existing chart without a rebuild, and
 * done() tells the store that the sheet is gone.
 */
#include "ui/sheets/InsightsSheet.h"

#include "platform/core/Clock.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryInsights.h"
#include "store/LibraryStore.h"
#include "ui/sheets/InsightsPresenter.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Focus.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QAbstractButton>
#include <QHash>

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

using Look::plainLabel;

// A section on glass: 16 points of padding, corner radius 18.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 16, 16, 16);
    }
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Look::fillGlass(painter, Look::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18),
                        palette());
    }

private:
    QVBoxLayout* m_column;
};

// A category's size: a capsule in its colour, as long as its share of the biggest category.
class CategoryBar : public QWidget {
public:
    CategoryBar(qsizetype count, qsizetype largest, QColor color, QWidget* parent)
        : QWidget(parent), m_count(count), m_largest(largest), m_color(std::move(color))
    {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The length is worked out at paint time, so it follows the card's width: 30 of 120 on 240
        // points draws 60. The height of 5 gives end radii of 2.5, which makes the capsule.
        const QRectF bar(0, 0, InsightsPresenter::barWidth(m_count, m_largest, width()), height());
        painter.fillPath(Look::roundedRect(bar, height() / 2.0), Palette::gradient(m_color, bar));
    }

private:
    qsizetype m_count;
    qsizetype m_largest;
    QColor m_color;
};

// A bookmark to rediscover: the whole row opens it.
class RediscoverRow : public QAbstractButton {
public:
    RediscoverRow(const Bookmark& bookmark, const QString& date, QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Hover tracking makes Qt repaint the row as the pointer enters and leaves, which the
        // highlight in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // The button has no text of its own, since its words are in child labels, so assistive
        // tools need the name set here.
        setAccessibleName(BoundedText::cut(bookmark.displayTitle()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(10);
        row->addWidget(new FaviconView(bookmark.host(), 22, this));
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        // The label is made empty first because eliding the title to 460 points needs the metrics
        // of the font the label really uses.
        auto* title = plainLabel(QString(), Look::font(Look::body), Ink::primary(), this);
        title->setText(BoundedText::elided(bookmark.displayTitle(), title->fontMetrics(), 460));
        column->addWidget(title);
        auto* host = plainLabel(QString(), Look::font(Look::caption), Ink::secondary(), this);
        host->setText(BoundedText::elided(bookmark.readableHost(), host->fontMetrics(), 460));
        column->addWidget(host);
        row->addLayout(column);
        row->addStretch(1);
        if (!date.isEmpty())
            row->addWidget(plainLabel(date, Look::font(Look::caption), Ink::secondary(), this));
        auto* symbol = new QLabel(this);
        symbol->setPixmap(
            SymbolFont::icon(QStringLiteral("arrow.up.right.square"), Palette::accent(), 16).pixmap(16, 16));
        row->addWidget(symbol);
        // Mouse events must pass through the labels and icons to reach the button. This runs after
        // the last child is made, as a child added later would not be covered.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return opens the focused row, as Space does, rather than pressing the sheet's "Done".
        if (Focus::isReturn(event)) {
            click();
            // Returning leaves the event accepted, so it does not travel up to the dialog and its
            // default button.
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        // Only the hover fill and the focus ring are painted here; the child widgets draw the
        // content on top.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = palette().color(QPalette::WindowText);
            hover.setAlphaF(0.05f);
            painter.fillPath(Look::roundedRect(QRectF(rect()), 8), hover);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Look::focusRing(palette()), 2));
            // The 2 wide ring is inset by 1 so its outer edge meets the row's edge, and the radius
            // of 7 keeps it parallel to the hover shape's 8.
            painter.drawPath(Look::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7));
        }
    }
};

// The year axis names every year, or every second, fifth, tenth… where the bars are too narrow for
// each year's name (a long history), so that no name is cut to "…".
void nameYears(QCategoryAxis* axis, const QList<LibraryInsights::YearCount>& perYear, int step)
{
    // The old names go first, since the axis ignores a label it already holds and takes new ones
    // in rising order of position. categoriesLabels() returns a copy, so removing inside the loop
    // does not disturb it.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    // The test is on the year but the position is the index: for 2011 to 2022 without gaps and a
    // step of 5, 2015 is named at 4 and 2020 at 9.
    for (qsizetype i = 0; i < perYear.size(); ++i)
        if (perYear[i].year % step == 0)
            axis->append(QString::number(perYear[i].year), qreal(i));
}

// The axes' labels and lines in the secondary text colour of `palette`, and the bars of the years but
// the busiest in the faded accent, as much darker (or lighter) as it takes to stand out from the card
// at 3:1.
void colourChart(QChart* chart, const QPalette& palette)
{
    const QColor ink = Look::secondaryText(palette);
    const QColor grid = Palette::withAlpha(ink, 0.2);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(ink);
        axis->setLinePenColor(grid);
        axis->setGridLineColor(grid);
    }
    // The colour the card really shows is glass laid over the window colour. The faded accent is
    // flattened onto it too, so that the contrast is measured between two opaque colours.
    const QColor card = Look::glassOver(palette.color(QPalette::Window), palette);
    const QColor bar = Palette::readableOn(Palette::over(Palette::withAlpha(Palette::accent(), 0.45), card),
                                           card, Look::edgeContrast);
    // setColor() leaves a set's selected colour alone, so the busiest year keeps the full accent
    // given in yearsChart().
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            for (QBarSet* set : bars->barSets())
                set->setColor(bar);
}

// Builds the chart and returns its view without a parent, which the caller must supply. The view
// owns the chart, and the chart owns its series and axes. Bar colours are left to colourChart(),
// apart from the selected one.
QChartView* yearsChart(const QList<LibraryInsights::YearCount>& perYear, qsizetype busiest)
{
    auto* set = new QBarSet(QStringLiteral("Bookmarks"));
    for (const LibraryInsights::YearCount& year : perYear)
        set->append(static_cast<qreal>(year.count));
    set->setBorderColor(Qt::transparent);
    set->setSelectedColor(Palette::accent());
    set->selectBar(static_cast<int>(busiest));
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);

    auto* chart = new QChart;
    // The series has to be in the chart before an axis can be attached to it, and so does each
    // axis, hence addAxis() before attachAxis() below.
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(Look::reduceMotion() ? QChart::NoAnimation : QChart::SeriesAnimations);
    // Counts read as everywhere else in the sheet: "1,500".
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    // Bar i stands at i on a value axis; the years named sit under their bars.
    auto* xAxis = new QCategoryAxis;
    // Half a unit on either side gives the first and last bars their full room: five years run
    // from -0.5 to 4.5, with bars centred on 0 to 4.
    xAxis->setRange(-0.5, qreal(perYear.size()) - 0.5);
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setTitleText(QString());
    xAxis->setLabelsFont(Look::font(Look::caption));
    xAxis->setGridLineVisible(false);
    chart->addAxis(xAxis, Qt::AlignBottom);
    series->attachAxis(xAxis);
    // Four digits stand for the width of a year's name, and the extra 12 points keep neighbouring
    // names apart.
    const qreal labelWidth =
        QFontMetricsF(Look::font(Look::caption)).horizontalAdvance(QStringLiteral("0000")) + 12;
    nameYears(xAxis, perYear, 1);
    // The plot's width is known only after layout and changes with it, so the step is chosen in
    // this handler. It keeps its own copy of perYear because it outlives this function, and the
    // axis as context ends the connection with the axis.
    QObject::connect(chart, &QChart::plotAreaChanged, xAxis,
                     [xAxis, perYear, labelWidth, shown = 1](const QRectF& area) mutable {
                         const int step =
                             InsightsPresenter::yearLabelStep(perYear.size(), area.width(), labelWidth);
                         // Naming the years anew can itself alter the plot area and bring the
                         // signal back; an unchanged step stops that round. The initial 1 matches
                         // the names set just above.
                         if (step == shown)
                             return;
                         shown = step;
                         nameYears(xAxis, perYear, step);
                     });
    auto* yAxis = new QValueAxis;
    qsizetype most = 0;
    for (const LibraryInsights::YearCount& year : perYear)
        most = std::max(most, year.count);
    // Whole numbers only: a step of 1, 2 or 5 times a power of ten, about four of them.
    qreal step = 1;
    // The leading digit drives the series: 2 times 2.5 gives 5, while 1 and 5 double. A highest
    // count of 1,500 goes through 1, 2, 5, 10 and on to 500, where 1,500 / 500 is 3.
    while (most / step > 5)
        step *= (QString::number(step).front() == u'2') ? 2.5 : 2;
    // The top is rounded up to a whole step: a highest count of 7 has step 2 and ends at 8. Taking
    // at least 1 keeps the range from collapsing when all counts are zero.
    yAxis->setRange(0, std::ceil(static_cast<qreal>(std::max<qsizetype>(most, 1)) / step) * step);
    // Dynamic ticks follow the anchor and interval set next, instead of dividing the range by a
    // fixed tick count.
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(step);
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    yAxis->setLabelsFont(Look::font(Look::caption));
    yAxis->setLineVisible(false);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(yAxis);

    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(170);
    view->setFrameShape(QFrame::NoFrame);
    // The chart, the view's brush and its style sheet are all without a background, so the card's
    // glass shows behind the bars.
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setFocusPolicy(Qt::NoFocus); // a picture: nothing in it answers a key
    return view;
}

// The library's statistics now, and the bookmarks of the rediscover card.
struct Figures {
    LibraryInsights insights;
    QList<Bookmark> rows;
};

// Computes everything the sheet shows from the store as it is now. Both callers use it, so the
// comparison in libraryChanged() and the content in rebuild() follow the same rules.
Figures figuresOf(const LibraryStore& store)
{
    LibraryInsights insights(store.bookmarks(), store.categories(), LibraryInsights::sheetTopSiteCount);
    const QList<Bookmark> picks =
        LibraryInsights::rediscover(store.bookmarks(), LibraryInsights::sheetRediscoverYears,
                                    LibraryInsights::sheetRediscoverCount, store.clock().now());
    // insights.oldest is read here, before the return below moves insights away.
    QList<Bookmark> rows = InsightsPresenter::rediscoverRows(picks, insights.oldest);
    return {std::move(insights), std::move(rows)};
}

} // namespace

InsightsSheet::InsightsSheet(LibraryStore& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Library Insights"));
    setFixedSize(720, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so the cards fill the sheet and only the height
    // scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The statistics hold nothing to act on, so Tab goes to the rows and "Done" only (the list scrolls
    // to the row with focus); the keys that scroll work wherever the focus is (keyPressEvent).
    m_scroll->setFocusPolicy(Qt::NoFocus);
    Focus::keepInView(m_scroll);
    column->addWidget(m_scroll, 1);
    column->addWidget(Look::divider(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 14, 14, 14);
    footer->addStretch();
    m_done = new GlassButton(QStringLiteral("Done"), GlassButton::Kind::prominent, GlassButton::Size::regular,
                             this);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(m_done);
    column->addLayout(footer);

    // The chart draws its axes in colours of its own: they follow the sheet's palette.
    Inks::follow(this, QStringLiteral("chart"), [this] {
        // m_chart is null while fewer than two years have counts, and there is then nothing to
        // recolour.
        if (m_chart)
            colourChart(m_chart->chart(), palette());
    });
    connect(&store, &LibraryStore::bookmarksChanged, this, &InsightsSheet::libraryChanged);
    connect(&store, &LibraryStore::categoriesChanged, this, &InsightsSheet::libraryChanged);
    // The first build comes last because it uses m_scroll and m_done.
    rebuild();
}

void InsightsSheet::libraryChanged()
{
    // These figures serve the comparison alone; rebuild() computes its own when it is needed.
    const Figures figures = figuresOf(m_store);
    if (InsightsPresenter::drawn(figures.insights, figures.rows, QLocale()) != m_drawn)
        rebuild();
}

// Builds the new content completely beside the old one, then swaps the two in the scroll area. The
// order matters near the end: the focused row and the scroll position are read before the old
// content leaves, and restored after the new one is in place.
void InsightsSheet::rebuild()
{
    const QLocale locale;
    const Ink ink = Ink::primary();
    const Ink secondary = Ink::secondary();
    const auto [insights, rows] = figuresOf(m_store);
    // Recorded from the same figures as the widgets below, so the next library change is compared
    // with what is really on screen.
    m_drawn = InsightsPresenter::drawn(insights, rows, locale);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(26, 26, 26, 26);
    stack->setSpacing(22);

    auto* headline = new QVBoxLayout;
    headline->setSpacing(6);
    headline->addWidget(
        plainLabel(QStringLiteral("Your Library"), Look::font(Look::largeTitle, QFont::Bold), ink, content));
    m_summary = plainLabel(InsightsPresenter::summary(insights, locale), Look::font(Look::title3), secondary,
                           content);
    m_summary->setWordWrap(true);
    headline->addWidget(m_summary);
    stack->addLayout(headline);

    // The old chart goes away with the old content, so the pointer must not survive a rebuild that
    // makes no new chart; the palette handler would otherwise use it.
    m_chart = nullptr;
    // A single year offers nothing to compare, so the chart and its sentence need at least two.
    if (insights.perYear.size() >= 2) {
        auto* card = new Card(content);
        card->column()->setSpacing(8);
        card->column()->addWidget(plainLabel(QStringLiteral("Saved per year"),
                                             Look::font(Look::headline, QFont::DemiBold), ink, card));
        const std::optional<qsizetype> busiest = InsightsPresenter::busiestYear(insights.perYear);
        if (busiest)
            card->column()->addWidget(
                plainLabel(InsightsPresenter::busiestSentence(insights.perYear[*busiest], locale),
                           Look::font(Look::callout), secondary, card));
        m_chart = yearsChart(insights.perYear, busiest.value_or(-1));
        // A new chart starts with the chart library's colours, so it is coloured here and not left
        // waiting for the next palette change.
        colourChart(m_chart->chart(), palette());
        m_chart->setParent(card);
        card->column()->addWidget(m_chart);
        stack->addWidget(card);
    }

    auto* pair = new QHBoxLayout;
    pair->setSpacing(18);
    auto* sites = new Card(content);
    sites->column()->setSpacing(10);
    sites->column()->addWidget(plainLabel(QStringLiteral("Most-saved sites"),
                                          Look::font(Look::headline, QFont::DemiBold), ink, sites));
    for (const LibraryInsights::SiteCount& site : insights.topSites) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new FaviconView(site.host, 20, sites));
        auto* host = plainLabel(QString(), Look::font(Look::callout), ink, sites);
        host->setText(BoundedText::elided(readableHost(site.host), host->fontMetrics(), 200));
        row->addWidget(host);
        row->addStretch(1);
        row->addWidget(plainLabel(locale.toString(site.count), Look::font(Look::callout), secondary, sites));
        sites->column()->addLayout(row);
    }
    sites->column()->addStretch(1);
    auto* categories = new Card(content);
    categories->column()->setSpacing(10);
    categories->column()->addWidget(plainLabel(QStringLiteral("Categories"),
                                               Look::font(Look::headline, QFont::DemiBold), ink, categories));
    if (insights.categories.isEmpty())
        categories->column()->addWidget(
            plainLabel(QStringLiteral("Organize your library to see how it breaks down."),
                       Look::font(Look::callout), secondary, categories));
    // The list comes largest first, so its first count is the full length for the bars. The 1
    // merely fills in when there are no categories, and the loop below then does not run.
    const qsizetype largest = insights.categories.isEmpty() ? 1 : insights.categories.first().count;
    for (const LibraryInsights::CategoryCount& entry : InsightsPresenter::categoryBars(insights.categories)) {
        auto* item = new QVBoxLayout;
        item->setSpacing(3);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        const QColor color = Palette::color(entry.category.colorIndex);
        auto* symbol = new QLabel(categories);
        symbol->setPixmap(SymbolFont::icon(entry.category.symbol, color, 13).pixmap(13, 13));
        line->addWidget(symbol);
        auto* name = plainLabel(QString(), Look::font(Look::callout), ink, categories);
        name->setText(BoundedText::elided(entry.category.name, name->fontMetrics(), 200));
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(
            plainLabel(locale.toString(entry.count), Look::font(Look::callout), secondary, categories));
        item->addLayout(line);
        item->addWidget(new CategoryBar(entry.count, largest, color, categories));
        categories->column()->addLayout(item);
    }
    categories->column()->addStretch(1);
    // Equal stretch gives the two cards the same width, while the top alignment lets each keep its
    // own height.
    pair->addWidget(sites, 1, Qt::AlignTop);
    pair->addWidget(categories, 1, Qt::AlignTop);
    stack->addLayout(pair);

    // A row with the focus is made anew: the focus stays at its place, or goes to "Done".
    const qsizetype focusedRow = m_rediscover.indexOf(qobject_cast<QAbstractButton*>(focusWidget()));
    // These pointers belong to the content about to be deleted, so none may stay in the list.
    m_rediscover.clear();
    if (!rows.isEmpty()) {
        auto* card = new Card(content);
        card->column()->setSpacing(10);
        card->column()->addWidget(
            plainLabel(QStringLiteral("Rediscover"), Look::font(Look::headline, QFont::DemiBold), ink, card));
        card->column()->addWidget(plainLabel(QStringLiteral("Saved years ago and maybe forgotten."),
                                             Look::font(Look::callout), secondary, card));
        for (const Bookmark& bookmark : rows) {
            auto* row = new RediscoverRow(
                bookmark, InsightsPresenter::dateText(bookmark, insights.oldest, locale), card);
            // The handler holds its own copy of the bookmark, since the rows computed here end
            // with this method.
            connect(row, &QAbstractButton::clicked, this, [this, bookmark] { m_store.open(bookmark); });
            card->column()->addWidget(row);
            m_rediscover.append(row);
        }
        stack->addWidget(card);
    }
    stack->addStretch(1);
    // The old content goes once the event that led here is done (a click on one of its rows).
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Read while the old content still sets the bar's range; without a widget the range shrinks
    // and the value is lost.
    const int scrolled = bar->value();
    // takeWidget() hands the old content over for delayed deletion, whereas setWidget() on its own
    // would delete it at once.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Tab follows the sheet down: the rows, then "Done".
    for (qsizetype i = 0; i < m_rediscover.size(); ++i)
        setTabOrder(m_rediscover[i], i + 1 < m_rediscover.size() ? m_rediscover[i + 1] : m_done);
    // The reader stays where they were (as far as the new content reaches).
    bar->setValue(scrolled);
    // With the third row focused (index 2) and two rows left, the focus goes to "Done"; with three
    // or more it goes to the new third row. A value of -1 leaves the focus alone.
    if (focusedRow >= 0)
        (focusedRow < m_rediscover.size() ? static_cast<QWidget*>(m_rediscover[focusedRow]) : m_done)
            ->setFocus(Qt::OtherFocusReason);
}

void InsightsSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The sheet opens on "Done", so Return closes it as before a row is chosen.
    if (!m_shown)
        m_done->setFocus(Qt::OtherFocusReason);
    // Showing the sheet again, for example after it was hidden, leaves the focus where the reader
    // had put it.
    m_shown = true;
}

void InsightsSheet::keyPressEvent(QKeyEvent* event)
{
    // Keys no control used: those that scroll scroll the statistics, wherever the focus is.
    static const QHash<int, QAbstractSlider::SliderAction> scrolling{
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    const auto action = scrolling.constFind(event->key());
    // Arrow and paging keys can carry the keypad modifier, which is ignored here. With Shift,
    // Control or another modifier the key is not taken for scrolling and goes on to the dialog.
    if (action != scrolling.cend() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_scroll->verticalScrollBar()->triggerAction(*action);
        return;
    }
    // The dialog's own handling stays in force for the rest, such as Escape to close and Return
    // for the default button.
    QDialog::keyPressEvent(event);
}

void InsightsSheet::done(int result)
{
    // Accepting and rejecting both end here, so the store learns of the closing either way. The
    // check leaves the store's value alone if it already names another sheet.
    if (m_store.presentedSheet() == LibraryStore::PresentedSheet::insights)
        m_store.setPresentedSheet(std::nullopt);
    QDialog::done(result);
}
