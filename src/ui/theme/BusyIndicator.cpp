/*
 * Shows a turning arc while a step is under way, once the step has lasted a moment. setBusy()
 * records the state and starts or cancels one delayed task on the scheduler; that task, or the end
 * of the step, calls setShown(). There the widget's visibility, its turning animation and the
 * shownChanged signal change together. The animation only moves m_angle and asks for a repaint,
 * and paintEvent() draws from it.
 */
#include "ui/theme/BusyIndicator.h"

#include "platform/core/Scheduler.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

BusyIndicator::BusyIndicator(Scheduler& scheduler, const Ink& ink, int side, QWidget* parent)
    : QWidget(parent), m_scheduler(scheduler), m_ink(ink), m_side(side)
{
    Accessibility::provide("BusyIndicator", &Accessibility::withRole<QAccessible::Animation>);
    setAccessibleName(QStringLiteral("Working"));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, so that showing the parent does not show it too.
    QWidget::setVisible(false);
}

BusyIndicator::~BusyIndicator()
{
    if (m_waiting)
        m_waiting->cancel();
}

void BusyIndicator::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_waiting) {
        m_waiting->cancel();
        m_waiting.reset();
    }
    if (!busy) {
        setShown(false);
        return;
    }
    QPointer<BusyIndicator> self(this);
    m_waiting = m_scheduler.after(moment, [self] {
        if (self && self->m_busy) {
            // The task has run, so its handle is dropped before anything is shown.
            self->m_waiting.reset();
            self->setShown(true);
        }
    });
}

void BusyIndicator::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    setVisible(shown);
    if (shown && !Look::reduceMotion()) {
        auto* turning = new QVariantAnimation(this);
        turning->setStartValue(0.0);
        turning->setEndValue(360.0);
        turning->setDuration(900);
        // Loops until stopped; 360 degrees looks the same as 0, so the turn has no jump.
        turning->setLoopCount(-1);
        connect(turning, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
            m_angle = angle.toReal();
            update();
        });
        m_turning = turning;
        turning->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!shown && m_turning) {
        m_turning->stop();
    }
    emit shownChanged(shown);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 16 the pen is 2 pixels wide and the ring 12 across.
    const qreal pen = std::max(1.5, m_side / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    const QColor color = m_ink.in(palette());
    painter.setPen(QPen(Palette::withAlpha(color, color.alphaF() * 0.25), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock: a quarter turn of arc
    // going round clockwise.
    painter.drawArc(ring, int((90 - m_angle) * 16), -90 * 16);
}
