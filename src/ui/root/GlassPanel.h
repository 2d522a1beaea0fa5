#pragma once

#include <QWidget>

// A floating glass surface with a drop shadow: a capsule (radius < 0) or a rounded rectangle.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    GlassPanel(qreal radius, qreal shadowOpacity, qreal shadowBlur, qreal shadowOffset, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};
