#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A floating glass surface with a drop shadow: a capsule (radius < 0) or a rounded rectangle. The
// widget keeps room for the shadow around the glass (its contents margins), so showing, moving or
// hiding it repaints everything it ever painted.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    GlassPanel(qreal radius, qreal shadowOpacity, qreal shadowBlur, qreal shadowOffset,
               QWidget* parent = nullptr);
    // The glass's own size, without the shadow's room; and placing the glass at `glass`.
    QSize glassSizeHint() const;
    void setGlassGeometry(const QRect& glass);
    void setGlassWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

    // The layout of the message cards at the top of the window (the load-problem banner, the
    // feedback prompt): a 22-point symbol, then a headline, an explanation wrapped to the card's
    // 520-point width and a row of buttons. Buttons go into `buttons`; the row takes anything after
    // the text column (a close button).
    struct MessageLayout {
        QHBoxLayout* row;
        QVBoxLayout* column;
        QHBoxLayout* buttons;
        QLabel* explanation;
    };
    MessageLayout layOutMessage(const QPixmap& symbol, const QString& title, const QString& explanation,
                                int trailingWidth = 0);

private:
    qreal m_radius;
    qreal m_shadowOpacity;
    qreal m_shadowBlur;
    qreal m_shadowOffset;
};
