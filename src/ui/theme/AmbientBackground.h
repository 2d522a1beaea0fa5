#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <array>

class QTimer;

// The control points and colours of the drifting backdrop: a pure function of the time, the tint
// and the scheme.
struct AmbientMesh {
    std::array<QPointF, 9> points; // row by row from the top, unit coordinates
    std::array<QColor, 9> colors;

    // t: seconds since 1 January 2001 UTC.
    static AmbientMesh at(double t, const QColor& tint, bool dark);
    // The mesh rasterised into a small image (drawn scaled with smoothing).
    QImage render(QSize size) const;
};

// The tinted mesh-gradient backdrop. Redraws at most ten times a second; stands still while the
// window is inactive or motion is reduced.
class AmbientBackground : public QWidget {
    Q_OBJECT
public:
    explicit AmbientBackground(QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the last frame was made from; a paint with the same key draws it again as it is.
    struct FrameKey {
        QSize pixels;
        qreal ratio = 1;
        double intensity = 0;
        double fade = 0;
        qint64 picture = 0;
        qint64 previous = 0;
        QRgb window = 0;
        bool operator==(const FrameKey&) const = default;
    };
    static constexpr QSize meshSize{160, 106};

    QImage frame(QSize pixels) const;
    void updateRunning();
    void redraw();
    double now() const;

    QColor m_tint;
    double m_intensity = 0.55;
    double m_time = 0;
    QImage m_picture;
    QImage m_previous; // the picture of the tint before, fading out
    double m_fade = 1;
    bool m_pictureDark = false;
    QImage m_frame; // the backdrop at the widget's size, ready to draw
    FrameKey m_frameKey;
    QTimer* m_timer = nullptr;
};
