#pragma once

#include "platform/core/TaskHandle.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Scheduler;

// The control points and colours of the drifting backdrop: a pure function of the time, the tint
// and the scheme.
struct AmbientMesh {
    std::array<QPointF, 9> points; // row by row from the top, unit coordinates
    std::array<QColor, 9> colors;

    // t: seconds since 1 January 2001 UTC.
    static AmbientMesh at(double t, const QColor& tint, bool dark);
    // The mesh rasterised into a small image (drawn scaled with smoothing).
    QImage render(QSize size) const;
    // The colours a backdrop of `tint` shows at the points of its mesh, laid over `window` at
    // `intensity`: every colour it shows lies between them, wherever the points drift.
    static QList<QColor> shown(const QColor& tint, bool dark, double intensity, const QColor& window);
};

// The tinted mesh-gradient backdrop. It drifts only while a person can see it move: shown in the
// active window, not minimised, motion not reduced. Each step of the drift is drawn once into a
// frame kept for every paint until the next step, and repaints only what nothing above it covers.
class AmbientBackground : public QWidget {
    Q_OBJECT
public:
    // How strongly the windows show it: behind the collection pane, and alone (while the library
    // loads, behind the welcome screen).
    static constexpr double paneIntensity = 0.55, fullIntensity = 1.0;

    explicit AmbientBackground(QWidget* parent = nullptr);
    ~AmbientBackground() override;

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    // What it shows now, as AmbientMesh::shown() gives it: what lies under text drawn over it.
    QList<QColor> shownColors() const;

    // Where the steps of the drift and the time come from (the system's timers and clock until
    // set; tests pass virtual time).
    void setTimeSource(std::shared_ptr<Scheduler> scheduler, std::shared_ptr<Clock> clock);
    // What covers the backdrop, in its coordinates, asked at each step of the drift: the step
    // repaints the rest only.
    void setCovered(std::function<QRegion()> covered);
    bool isDrifting() const { return m_step.has_value(); }
    // The time between two steps: as long as the steepest place of the picture changes by no more
    // than one of the screen's 256 levels in it, at this intensity.
    std::chrono::milliseconds stepInterval() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    void scheduleStep();
    void step();
    void redraw();
    double now() const;

    QColor m_tint;
    double m_intensity = paneIntensity;
    double m_time = 0;
    QImage m_picture;
    QImage m_previous; // the picture of the tint before, fading out
    double m_fade = 1;
    bool m_pictureDark = false;
    QImage m_frame; // the backdrop at the widget's size, ready to draw
    FrameKey m_frameKey;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<Clock> m_clock;
    std::function<QRegion()> m_covered;
    std::optional<TaskHandle> m_step; // the next step, while drifting
    bool m_exposed = true;            // false while the window system hides it (minimised)
    QPointer<QWidget> m_watchedWindow;
};
