#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a grouped form: a header above a rounded box whose rows are parted by hairlines.
// A row is a label with its control at the trailing edge, or a widget of its own; a note sits under
// the row before it, inside the same box.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    // The row's widget (hide it to take the row away). A control that `fills` takes the room the
    // label leaves (a text that wraps); otherwise the label does.
    QWidget* addRow(const QString& label, QWidget* control, bool fills = false);
    QWidget* addRow(QWidget* content);
    // A caption note under the last row; returns the note's label.
    QLabel* addNote(const QString& text);

private:
    class Box;
    Box* m_box;
    QVBoxLayout* m_rows;
    QWidget* m_lastRow = nullptr;
};
