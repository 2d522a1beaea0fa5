#pragma once

#include <QWidget>

class QHBoxLayout;
class QToolButton;

// A floating capsule row of controls: glass fill, hairline border and a soft shadow below.
class GlassBar : public QWidget {
    Q_OBJECT
public:
    explicit GlassBar(QWidget* parent = nullptr);
    // The room kept around the capsule for its shadow.
    QMargins shadowMargins() const;
    // Narrows the bar to `width` where it is wider (a small window): buttons show only their
    // symbols and stand closer; wide enough again, they show their titles.
    void fitWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    QHBoxLayout* row() const { return m_row; }
    // A button with the symbol and, unless `symbolOnly`, the title; the title stays its text for
    // accessibility either way.
    QToolButton* addButton(const QString& title, const QString& symbol, bool symbolOnly,
                           const QString& help = {});
    QWidget* addDivider();

private:
    void setCompact(bool compact);

    QHBoxLayout* m_row;
    bool m_compact = false;
};
