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

protected:
    void paintEvent(QPaintEvent* event) override;
    QHBoxLayout* row() const { return m_row; }
    // A button with the symbol and, unless `symbolOnly`, the title; the title stays its text for
    // accessibility either way.
    QToolButton* addButton(const QString& title, const QString& symbol, bool symbolOnly,
                           const QString& help = {});
    QWidget* addDivider();

private:
    QHBoxLayout* m_row;
};
