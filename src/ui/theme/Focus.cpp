/*
 * Answers what kind of widget or key press the focus code is dealing with, and moves, follows and
 * draws the keyboard focus. Nothing is stored here: the focus is read from the application at each
 * call, and keepInView() leaves a connection behind that lives as long as its area.
 */
#include "ui/theme/Focus.h"

#include "ui/theme/Look.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

namespace Focus {

bool isTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    // QPlainTextEdit does not derive from QTextEdit, so it needs its own test below.
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isReturn(const QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier; Shift+Return
    // still gives false.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void handBack(QWidget* holder, QWidget* origin)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, so the holder is compared separately.
    if (!holder || !focus || (focus != holder && !holder->isAncestorOf(focus)))
        return;
    // `origin` must be null or still alive, as it is a plain pointer.
    if (origin && origin->isVisible() && origin->isEnabled() && origin->window() == holder->window()) {
        origin->setFocus(Qt::OtherFocusReason);
        return;
    }
    holder->hide();
}

void keepInView(QScrollArea* area)
{
    // With `area` as context the connection ends when the area is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        QWidget* content = area->widget();
        if (now && content && content->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
}

void drawRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so one pixel falls outside `shape`.
    painter.setPen(QPen(Look::focusRing(palette), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace Focus
