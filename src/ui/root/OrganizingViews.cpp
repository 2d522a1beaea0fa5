/*
 * Shows a running organize in two forms: a veiled overlay with a card, and a compact pill. Both
 * build their widgets in the constructor, then connect the store's progressChanged to refresh,
 * which reads the store's progress and passes it through OrganizingPresenter. Labels and bars are
 * updated in place, while the overlay's chips and recent rows are torn down and rebuilt at each
 * refresh. Cancelling goes the other way, straight to the store; neither view hides itself.
 */
#include "ui/root/OrganizingViews.h"

#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/root/GlassPanel.h"
#include "ui/root/OrganizingPresenter.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A progress bar counts in whole numbers, so fractions are shown in thousandths: 0.32 becomes 320.
constexpr int barScale = 1000;
// No on-device language model on this platform: the built-in engine's symbol.
const QString engineSymbol = QStringLiteral("wand.and.stars");

QLabel* plainLabel(QWidget* parent, const QFont& font, const Ink& ink = Ink::primary())
{
    return Look::plainLabel(QString(), font, ink, parent);
}

QProgressBar* makeBar(QWidget* parent, int width)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, barScale);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, Palette::colors()[0]);
    bar->setPalette(palette);
    return bar;
}

// Clamped so that a fraction outside 0 to 1 still moves the bar to its nearest end; QProgressBar
// ignores a value outside its range.
void setFraction(QProgressBar* bar, double fraction)
{
    bar->setValue(std::clamp(qRound(fraction * barScale), 0, barScale));
}

QFont digitsFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    QFont font = Look::font(size, weight);
    font.setStyleHint(QFont::Monospace); // digits of one width, so counts do not jump
    return font;
}
} // namespace

OrganizingOverlay::OrganizingOverlay(LibraryStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    // Lets the overlay itself hold keyboard focus, so Escape can reach keyPressEvent even when
    // Cancel isn't focused.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new GlassPanel(30, 0.15, 30, 16, this);
    card->setGlassWidth(460);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(34, 34, 34, 34);
    column->setSpacing(20);
    column->setAlignment(Qt::AlignHCenter);

    auto* symbol = new QLabel(card);
    symbol->setPixmap(SymbolFont::icon(engineSymbol, Palette::colors()[0], 46).pixmap(46, 46));
    symbol->setFixedHeight(56);
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    m_title = plainLabel(card, Look::roundedBold(22));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle = plainLabel(card, digitsFont(Look::callout), Ink::secondary());
    m_subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    column->addLayout(titles);

    m_bar = makeBar(card, 320);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    m_chips = new QWidget(card);
    m_chips->setFixedWidth(380);
    new FlowLayout(m_chips, 6);
    column->addWidget(m_chips, 0, Qt::AlignHCenter);

    m_recent = new QWidget(card);
    // A fixed height keeps the card from growing and shrinking as rows come and go.
    m_recent->setFixedSize(380, 130);
    auto* recentLayout = new QVBoxLayout(m_recent);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(6);
    recentLayout->setAlignment(Qt::AlignTop);
    column->addWidget(m_recent, 0, Qt::AlignHCenter);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), card);
    connect(m_cancel, &QPushButton::clicked, &store, [&store] { store.cancelOrganize(); });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(&store, &LibraryStore::progressChanged, this, &OrganizingOverlay::refresh);
    // Fills the labels from the current progress, since the signal reports later changes.
    refresh();
}

void OrganizingOverlay::refresh()
{
    const OrganizeProgress& progress = m_store.progress();
    const QLocale locale;
    m_title->setText(OrganizingPresenter::title(progress.phase));
    m_subtitle->setText(OrganizingPresenter::subtitle(progress, m_store.timeLeftText(), locale));
    setFraction(m_bar, OrganizingPresenter::fraction(progress));

    auto* flow = m_chips->layout();
    // takeAt hands over the item and returns null once the layout is empty. Chip and item are
    // separate objects: deleting the item alone would leave the chip on screen as a child of
    // m_chips.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The position i picks the chip's colour, and categoryIndex looks up the position by name for
    // the rows below, so a category's chip and rows start from the same palette colour.
    for (qsizetype i = 0; i < progress.categories.size(); ++i)
        flow->addWidget(
            new CategoryChip(progress.categories[i],
                             OrganizingPresenter::chipSymbol(m_store.symbolPicker(), progress.categories[i]),
                             Palette::color(i), true, m_chips));
    m_chips->setVisible(!progress.categories.isEmpty());

    auto* rows = m_recent->layout();
    // Each entry here is a nested row layout. Deleting a layout doesn't delete the widgets it
    // arranges, because they belong to m_recent, so the labels go first. A stretch has no widget,
    // and deleting null does nothing.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (item->layout())
            while (QLayoutItem* inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item->widget();
        delete item;
    }
    for (const OrganizeProgress::Placement& placement : progress.recent) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* title = plainLabel(m_recent, Look::font(Look::caption));
        title->setText(BoundedText::elided(placement.title, title->fontMetrics(), 220));
        auto* arrow = new QLabel(m_recent);
        Inks::setSymbol(arrow, QStringLiteral("arrow.right"), Ink::tertiary(), 10);
        // A category that isn't among the designed names has no index and gets the secondary ink.
        const auto index = OrganizingPresenter::categoryIndex(progress, placement.category);
        auto* category = plainLabel(m_recent, Look::font(Look::caption, QFont::Medium),
                                    index ? Ink::readable(Palette::color(*index)) : Ink::secondary());
        category->setText(BoundedText::elided(placement.category, category->fontMetrics(), 220));
        row->addWidget(title);
        row->addStretch();
        row->addWidget(arrow);
        row->addWidget(category);
        // QLayout has no addLayout of its own; the cast holds because the constructor gave
        // m_recent a QVBoxLayout.
        static_cast<QVBoxLayout*>(rows)->addLayout(row);
    }
}

void OrganizingOverlay::paintEvent(QPaintEvent*)
{
    // A thin veil over the library: the overlay takes every click, so the library waits.
    QPainter painter(this);
    // The veil lets 28 percent of the library through and the tint 92 percent of that, so about 26
    // percent remains. The colour is read at each paint and so follows the palette.
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(0.72);
    painter.fillRect(rect(), veil);
    QColor tint = Palette::colors()[0];
    tint.setAlphaF(0.08);
    painter.fillRect(rect(), tint);
}

// Escape ends here and isn't passed on. Other keys go to QWidget, which leaves them for the
// parent.
void OrganizingOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_store.cancelOrganize();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The radius of -1 asks GlassPanel for a capsule, whose ends follow the height.
SortingPill::SortingPill(LibraryStore& store, QWidget* parent)
    : GlassPanel(-1, 0.15, 16, 8, parent), m_store(store)
{
    GlassPanel* glass = this;
    auto* row = new QHBoxLayout(glass);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    auto* symbol = new QLabel(glass);
    symbol->setPixmap(SymbolFont::icon(engineSymbol, Palette::colors()[0], 16).pixmap(16, 16));
    row->addWidget(symbol);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_status = plainLabel(glass, digitsFont(Look::callout, QFont::DemiBold));
    m_timeLeft = plainLabel(glass, Look::font(Look::caption), Ink::secondary());
    m_latest = plainLabel(glass, Look::font(Look::caption), Ink::secondary());
    // Matches the width that refresh cuts the text to; change both together.
    m_latest->setMaximumWidth(220);
    line->addWidget(m_status);
    line->addWidget(m_timeLeft);
    line->addWidget(m_latest);
    line->addStretch();
    column->addLayout(line);
    m_bar = makeBar(glass, 280);
    column->addWidget(m_bar);
    row->addLayout(column);

    m_stop = new QPushButton(glass);
    m_stop->setIcon(Inks::icon(QStringLiteral("xmark"), QPalette::ButtonText, 14));
    m_stop->setFixedSize(28, 28);
    m_stop->setToolTip(QStringLiteral("Stop sorting"));
    m_stop->setAccessibleName(QStringLiteral("Stop organizing"));
    // The radius is half of the fixed side of 28, which makes the button a circle.
    Inks::setStyleSheet(
        m_stop, QStringLiteral("QPushButton { border-radius: 14px; border: 1px solid palette(mid); }"));
    connect(m_stop, &QPushButton::clicked, &store, [&store] { store.cancelOrganize(); });
    row->addWidget(m_stop);

    connect(&store, &LibraryStore::progressChanged, this, &SortingPill::refresh);
    refresh();
}

void SortingPill::refresh()
{
    const OrganizeProgress& progress = m_store.progress();
    const QLocale locale;
    m_status->setText(OrganizingPresenter::pillStatus(progress, locale));
    const auto timeLeft = m_store.timeLeftText();
    // With no estimate the label is hidden, so the text left from an earlier refresh isn't seen.
    m_timeLeft->setVisible(timeLeft.has_value());
    if (timeLeft)
        m_timeLeft->setText(QStringLiteral("· ") + *timeLeft);
    const auto latest = OrganizingPresenter::pillLatest(progress);
    m_latest->setVisible(latest.has_value());
    // The dot is joined on before the cut, so it counts towards the 220.
    if (latest)
        m_latest->setText(BoundedText::elided(QStringLiteral("· ") + *latest, m_latest->fontMetrics(), 220));
    setFraction(m_bar, OrganizingPresenter::fraction(progress));
}
