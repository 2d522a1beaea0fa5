/*
 * Builds a titled group of form rows and paints the frame around them. A labelled row is assembled
 * first and then handed to the overload that takes a bare widget, so both kinds get the same
 * margins. That overload puts the row into the box's layout and also into its `rows` list, which
 * painting walks to place the hairlines.
 */
#include "ui/windows/FormSection.h"

#include "ui/theme/Look.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The rounded box; it draws the hairline above every visible row but the first.
class FormSection::Box : public QWidget {
public:
    using QWidget::QWidget;
    // In order of adding, which is also top to bottom; painting relies on this to find the first
    // visible row. The list owns nothing and isn't told of deletions, so take a row away by hiding
    // it.
    QList<QWidget*> rows;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Look::isDark(palette());
        // The half-pixel inset puts the centre of the 1-wide outline in the middle of the edge
        // pixels, so the stroke isn't clipped by the widget's bounds.
        const QPainterPath shape = Look::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, Look::sectionFill(palette()));
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(dark ? 0.14f : 0.1f);
        painter.setPen(QPen(line, 1));
        painter.drawPath(shape);
        // Without antialiasing a line at a whole y stays one crisp pixel high instead of blurring
        // over two.
        painter.setRenderHint(QPainter::Antialiasing, false);
        bool first = true;
        for (QWidget* row : rows) {
            // Hidden rows leave `first` alone: with the first of three rows hidden, only the third
            // gets a line.
            if (row->isHidden())
                continue;
            if (!first)
                painter.drawLine(10, row->y(), width() - 10, row->y());
            first = false;
        }
    }
};

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel* title = WindowText::label(header, Look::headline, QFont::DemiBold);
    title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(title);
    m_box = new Box(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_box);
}

QWidget* FormSection::addRow(const QString& label, QWidget* control, bool fills)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel* name = WindowText::label(label, Look::body, QFont::Normal, WindowText::Tone::primary, !fills);
    line->addWidget(name, fills ? 0 : 1);
    line->addWidget(control, fills ? 1 : 0, Qt::AlignRight | Qt::AlignVCenter);
    name->setBuddy(control);
    // A value shown as text says its text, the title being its label; a control is named by the title.
    if (qobject_cast<QLabel*>(control))
        control->setAccessibleDescription(label);
    else if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    QWidget* row = addRow(content);
    // A switch keeps room for its focus ring beyond its track: the track ends where the other controls do.
    if (qobject_cast<ToggleSwitch*>(control)) {
        QMargins margins = row->layout()->contentsMargins();
        margins.setRight(margins.right() - ToggleSwitch::ringRoom);
        row->layout()->setContentsMargins(margins);
    }
    return row;
}

QWidget* FormSection::addRow(QWidget* content)
{
    auto* row = new QWidget(m_box);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    content->setParent(row);
    layout->addWidget(content);
    m_rows->addWidget(row);
    m_box->rows.append(row);
    m_lastRow = row;
    return row;
}

// Needs a row added beforehand, as m_lastRow is null until then. The note lives in that row's own
// layout, so hiding the row hides the note too, and further notes stack below it.
QLabel* FormSection::addNote(const QString& text)
{
    QLabel* note =
        WindowText::label(text, Look::caption, QFont::Normal, WindowText::Tone::secondary, true, m_lastRow);
    m_lastRow->layout()->addWidget(note);
    return note;
}
