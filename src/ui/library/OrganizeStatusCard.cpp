/*
 * Shows two live pieces of the sidebar: a card with the organizing state and its buttons, and a
 * row with a ring and a count for a running link check. Neither widget keeps progress of its own
 * as the source of truth: store signals lead to refresh(), which reads the store, has
 * SidebarPresenter turn the values into words and flags, and hands those to the child widgets.
 * Clicks travel the other way, to the store, the callback or the running task. The remaining code
 * supplies the focus ring and the interfaces for screen readers.
 */
#include "ui/library/OrganizeStatusCard.h"

#include "platform/core/Clock.h"
#include "platform/core/LanguageModel.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/library/SidebarView.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The buttons' corners, and the focus ring drawn around the focused one: its gap and its width.
constexpr int buttonRadius = 8;
constexpr qreal ringGap = 2;
constexpr qreal ringWidth = 2;

// Replaces the button's whole style sheet, so it can be called again whenever the prominence
// changes; refresh() relies on that for the Organize button.
void styleButton(QPushButton* button, bool prominent)
{
    // The accent as dark as the white words need to read on it.
    const QColor accent = Palette::readableOn(Palette::accent(), Qt::white);
    // The disabled background is the same accent at 40% opacity. It needs the HexArgb form of the
    // name, because the default form drops the alpha and would leave a disabled button looking
    // enabled.
    Inks::setStyleSheet(
        button, prominent
                    ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:"
                                     "%3px;padding:5px 10px;outline:none;font-weight:600}"
                                     "QPushButton:disabled{background:%2}")
                          .arg(accent.name(), Palette::withAlpha(accent, 0.4).name(QColor::HexArgb))
                          .arg(buttonRadius)
                    : QStringLiteral("QPushButton{background:rgba(127,127,127,40);border:1px solid "
                                     "rgba(127,127,127,60);border-radius:%1px;padding:5px 10px;outline:none}")
                          .arg(buttonRadius));
    button->setIconSize(QSize(14, 14));
}

} // namespace

// To a screen reader a progress bar, named by its label, whose value is the count beside it.
class RingProgress : public QWidget {
public:
    // The class has no Q_OBJECT, so its meta-object reports the class name QWidget. The accessible
    // factory is therefore given for this one object, not for a class name.
    explicit RingProgress(QWidget* parent) : QWidget(parent)
    {
        Accessibility::provideFor(this, &create);
        setFixedSize(18, 18);
    }
    // Clamps the numbers before dividing: the total to at least 1, then done to between 0 and that
    // total. So 0 of 0 gives 0/1, an empty ring, and 7 of 5 gives 5/5, a full one. The text is
    // kept as passed, without clamping.
    void setValue(qint64 done, qint64 total, const QString& text)
    {
        m_done = qBound<qint64>(0, done, std::max<qint64>(total, 1));
        m_total = std::max<qint64>(total, 1);
        m_fraction = double(m_done) / double(m_total);
        m_text = text;
        update();
        // Sent last, so that a screen reader that answers the event by asking for the value or its
        // text gets the new ones.
        QAccessibleValueChangeEvent event(this, m_done);
        QAccessible::updateAccessibility(&event);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a 14 pixel circle in the 18 pixel widget. The 2.5 pixel pen reaches
        // 1.25 pixels beyond it, so the stroke isn't clipped at the edge.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Palette::withAlpha(Look::secondaryText(palette()), 0.3), 2.5));
        painter.drawEllipse(ring);
        painter.setPen(QPen(Palette::accent(), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 90 degrees with a negative span makes the ring fill clockwise from the top:
        // 3 of 4 gives -4320, three quarters of a turn.
        painter.drawArc(ring, 90 * 16, -int(360 * 16 * m_fraction));
    }

private:
    class Accessible : public QAccessibleWidget, public QAccessibleValueInterface {
    public:
        explicit Accessible(RingProgress* ring) : QAccessibleWidget(ring, QAccessible::ProgressBar) {}
        QString text(QAccessible::Text t) const override
        {
            // Only the value is answered here. The name is left to the base class, which finds it
            // through the label that has the ring as its buddy.
            return t == QAccessible::Value ? ring()->m_text : QAccessibleWidget::text(t);
        }
        void* interface_cast(QAccessible::InterfaceType type) override
        {
            // Qt asks for the value interface through this cast; inheriting from it isn't enough
            // to have it found.
            return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                       : QAccessibleWidget::interface_cast(type);
        }
        QVariant currentValue() const override { return ring()->m_done; }
        // Progress is read-only to assistive tools, so a request to change it is ignored.
        void setCurrentValue(const QVariant&) override {}
        QVariant maximumValue() const override { return ring()->m_total; }
        QVariant minimumValue() const override { return 0; }
        QVariant minimumStepSize() const override { return 1; }

    private:
        RingProgress* ring() const { return static_cast<RingProgress*>(widget()); }
    };
    static QAccessibleInterface* create(QObject* object)
    {
        return new Accessible(static_cast<RingProgress*>(object));
    }

    qint64 m_done = 0;
    qint64 m_total = 1;
    double m_fraction = 0;
    QString m_text;
};

// The Organize button gets its text, icon and style from the refresh() at the end, since they
// depend on the store. The Sort button's icon and style are fixed here because it is prominent
// whenever it shows.
OrganizeStatusCard::OrganizeStatusCard(LibraryStore& store, std::function<void()> organize, QWidget* parent)
    : QWidget(parent), m_store(store), m_organizeAction(std::move(organize))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* badge = new QHBoxLayout;
    badge->setSpacing(6);
    m_badgeIcon = new QLabel(this);
    m_badgeText = new QLabel(this);
    m_badgeText->setFont(Look::font(10, QFont::DemiBold));
    badge->addWidget(m_badgeIcon);
    badge->addWidget(m_badgeText, 1);
    layout->addLayout(badge);
    m_lastRun = new QLabel(this);
    m_lastRun->setFont(Look::font(10));
    Inks::setColor(m_lastRun, Ink::secondary());
    layout->addWidget(m_lastRun);
    m_sort = new QPushButton(this);
    m_sort->setIcon(SymbolFont::icon(QStringLiteral("tray.and.arrow.down"), Qt::white, 14));
    styleButton(m_sort, true);
    layout->addWidget(m_sort);
    m_organize = new QPushButton(this);
    layout->addWidget(m_organize);
    for (QPushButton* button : {m_sort, m_organize})
        button->installEventFilter(this);
    connect(m_sort, &QPushButton::clicked, this, [this] { m_store.sortUnsorted(); });
    connect(m_organize, &QPushButton::clicked, this, [this] { m_organizeAction(); });
    // The loop deduces one type for the whole list, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&LibraryStore::categoriesChanged, &LibraryStore::bookmarksChanged,
                        &LibraryStore::isOrganizingChanged, &LibraryStore::lastOrganizedChanged})
        connect(&store, signal, this, &OrganizeStatusCard::refresh);
    refresh();
}

// Rewrites every changing part of the card from one presenter result, so it can run at any time
// and in any signal order.
void OrganizeStatusCard::refresh()
{
    const auto card = SidebarPresenter::statusCard(
        m_store.enginePreference(), LanguageModel::platform()->availability().isAvailable(),
        m_store.lastOrganized(), m_store.clock().now(), m_store.unsortedCount(),
        !m_store.categories().isEmpty(), m_store.isOrganizing());
    m_badgeIcon->setPixmap(SymbolFont::icon(card.badge.symbol, Palette::accent(), 14).pixmap(14, 14));
    m_badgeText->setText(card.badge.text);
    // An absent optional hides the widget, which also gives its space in the layout back; the
    // empty text only replaces a stale one.
    m_lastRun->setVisible(card.lastRun.has_value());
    m_lastRun->setText(card.lastRun.value_or(QString()));
    m_sort->setVisible(card.sortLabel.has_value());
    m_sort->setText(card.sortLabel.value_or(QString()));
    m_organize->setText(card.organizeLabel);
    m_organize->setEnabled(card.organizeEnabled);
    m_organize->setIcon(SymbolFont::icon(QStringLiteral("sparkles"),
                                         card.organizeProminent ? QColor(Qt::white) : Palette::accent(), 14));
    // Prominence can change between calls, so the style is applied anew together with the icon's
    // colour: white on the accent, accent on the grey.
    styleButton(m_organize, card.organizeProminent);
}

void OrganizeStatusCard::showEvent(QShowEvent* event)
{
    // The engine setting and "yesterday" change without a signal: read them afresh when shown.
    refresh();
    QWidget::showEvent(event);
}

void OrganizeStatusCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Look::fillGlass(painter, Look::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16), palette());
    // The buttons' style sheet draws no focus: the ring goes around the focused one, on the card.
    for (const QPushButton* button : {m_sort, m_organize}) {
        if (!button->isVisible() || !button->hasFocus())
            continue;
        // The pen is centred on its path, so half its width is added to the gap: 2 + 1 = 3 pixels
        // out. The stroke then covers 2 to 4 pixels from the button, within the layout's margin of
        // 12 and spacing of 8, and the corner radius grows from 8 to 11 to stay concentric.
        const qreal out = ringGap + ringWidth / 2;
        painter.setPen(QPen(Look::focusRing(palette()), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            Look::roundedRect(QRectF(button->geometry()).adjusted(-out, -out, out, out), buttonRadius + out));
    }
}

// The focus ring lies outside the buttons, so a button repainting itself wouldn't draw or erase
// it; the card must repaint too. The event is passed on, and the button still handles it.
bool OrganizeStatusCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

namespace {

// The link-check row stands in a row of the sidebar's list, whose interface lists only its cells:
// the sidebar lists it instead.
class LinkCheckRowAccessible : public QAccessibleWidget {
public:
    explicit LinkCheckRowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::Grouping) {}
    static QAccessibleInterface* create(QObject* object)
    {
        return new LinkCheckRowAccessible(static_cast<QWidget*>(object));
    }
    // Climbs the widget tree to the sidebar, so that the parent reported here matches the one that
    // lists this row as a child. Outside a sidebar the ordinary parent is given.
    QAccessibleInterface* parent() const override
    {
        for (QWidget* above = widget()->parentWidget(); above; above = above->parentWidget())
            if (qobject_cast<SidebarView*>(above))
                return QAccessible::queryAccessibleInterface(above);
        return QAccessibleWidget::parent();
    }
};

} // namespace

LinkCheckRow::LinkCheckRow(LibraryStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    // Registered under the class name as a string: renaming LinkCheckRow means changing it here as
    // well.
    Accessibility::provide("LinkCheckRow", &LinkCheckRowAccessible::create);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 10, 0); // lines up with the symbols of the other rows
    layout->setSpacing(8);
    m_ring = new RingProgress(this);
    layout->addWidget(m_ring);
    auto* title = new QLabel(QStringLiteral("Checking"), this);
    title->setBuddy(m_ring); // names the ring
    layout->addWidget(title);
    layout->addStretch(1);
    m_progress = new QLabel(this);
    QFont digits = Look::font(10);
    digits.setStyleHint(QFont::Monospace);
    m_progress->setFont(digits);
    layout->addWidget(m_progress);
    auto* stopButton = new QToolButton(this);
    stopButton->setAutoRaise(true);
    stopButton->setIcon(Inks::icon(QStringLiteral("xmark.circle.fill"), Ink::secondary(), 14));
    stopButton->setAccessibleName(QStringLiteral("Stop checking links"));
    stopButton->setToolTip(QStringLiteral("Stop checking"));
    layout->addWidget(stopButton);
    connect(stopButton, &QToolButton::clicked, this, &LinkCheckRow::stop);
    // Done and total arrive as separate signals, so a refresh between them can pair a new number
    // with an old one. The clamping in setValue() keeps the ring within its range meanwhile.
    connect(&store, &LibraryStore::linkCheckDoneChanged, this, &LinkCheckRow::refresh);
    connect(&store, &LibraryStore::linkCheckTotalChanged, this, &LinkCheckRow::refresh);
    refresh();
}

void LinkCheckRow::refresh()
{
    // One string serves both the label and the ring, so what is heard is what is seen.
    const QString progress =
        SidebarPresenter::linkCheckProgressText(m_store.linkCheckDone(), m_store.linkCheckTotal());
    m_ring->setValue(m_store.linkCheckDone(), m_store.linkCheckTotal(), progress);
    m_progress->setText(progress);
}

// Does nothing when no task exists. It only asks the task to cancel; the ring and the count change
// when the store signals.
void LinkCheckRow::stop()
{
    if (const auto& task = m_store.linkCheckTask())
        task->cancel();
}
