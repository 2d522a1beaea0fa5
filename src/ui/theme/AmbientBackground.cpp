/*
 * Paints a slowly drifting mesh of faint colours over the window colour. The clock's time sets the
 * mesh's nine points, the mesh is rendered to a small picture, and that is blended with the window
 * colour, scaled to device pixels and kept as the finished frame. A null picture means it is out
 * of date: whatever changes the mesh clears it and asks for a repaint, and painting renders it
 * anew. The drift is a chain of single timer steps, each scheduling the next; a held step means
 * the drift is running, and one method starts or stops it.
 */
#include "ui/theme/AmbientBackground.h"

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "ui/theme/DitheredScale.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVariantAnimation>

#include <cmath>
#include <optional>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a; // premultiplied
};

// Colours are mixed in premultiplied form so that each counts by its alpha; mixed straight, a
// nearly transparent corner would pull the hue as strongly as an opaque one.
Rgba premultiplied(const QColor& color)
{
    const float a = color.alphaF();
    return {color.redF() * a, color.greenF() * a, color.blueF() * a, a};
}

Rgba mix(const Rgba& x, const Rgba& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Eases 0 to 1 with no slope at either end, so colours meet without a crease where two cells join.
// For example 0.25 gives 0.0625 * 2.5 = 0.156.
float smooth(float t)
{
    return t * t * (3 - 2 * t);
}

// One premultiplied picture over what lies below, at an opacity, as a painter draws it.
void drawOver(FloatPicture& below, const QImage& picture, float opacity)
{
    // The loop below reads 64-bit pixels, so another format must be converted first. Pictures from
    // AmbientMesh::render() already have this one.
    const QImage source = picture.format() == QImage::Format_RGBA64_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    float* out = below.rgb.data();
    for (int y = 0; y < below.size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgba64*>(source.constScanLine(y));
        for (int x = 0; x < below.size.width(); ++x, out += 3) {
            const QRgba64 c = line[x];
            // The colour is premultiplied, so it is only scaled by the opacity, while what lies
            // below keeps the rest: alpha 0.5 at opacity 0.5 leaves 0.75 of it.
            const float keep = 1 - c.alpha() / 65535.0f * opacity;
            out[0] = c.red() / 65535.0f * opacity + out[0] * keep;
            out[1] = c.green() / 65535.0f * opacity + out[1] * keep;
            out[2] = c.blue() / 65535.0f * opacity + out[2] * keep;
        }
    }
}

} // namespace

// Lays out three rows of three points in the unit square. The corners stay put and the edge points
// slide along their own edge by at most 0.1, so the four cells cover the whole square at any time.
// The colours depend on the tint and scheme but not on the time.
AmbientMesh AmbientMesh::at(double t, const QColor& tint, bool dark)
{
    const float a = float(0.1 * std::sin(0.21 * t));
    const float b = float(0.1 * std::cos(0.17 * t));
    AmbientMesh mesh;
    mesh.points = {QPointF(0, 0),       QPointF(0.5 + a, 0),       QPointF(1, 0),
                   QPointF(0, 0.5 + b), QPointF(0.5 - b, 0.5 + a), QPointF(1, 0.5 - a),
                   QPointF(0, 1),       QPointF(0.5 + b, 1),       QPointF(1, 1)};
    const QColor w = QColor::fromRgbF(dark ? 0.07f : 0.97f, dark ? 0.07f : 0.97f, dark ? 0.07f : 0.97f, 1);
    const QColor tinted = Palette::withAlpha(tint, dark ? 0.55 : 0.35);
    const QColor p1 = Palette::withAlpha(Palette::color(1), dark ? 0.35 : 0.22);
    const QColor p2 = Palette::withAlpha(Palette::color(2), (dark ? 0.3 : 0.18) * 0.6);
    const QColor tintedLow = Palette::withAlpha(tint, (dark ? 0.55 : 0.35) * 0.7);
    mesh.colors = {tinted, w, p1, w, p2, w, p1, w, tintedLow};
    return mesh;
}

// Time 0 serves for all times, since only the points move. The nine points share five colours at
// most, and those that come out equal over the window are listed once.
QList<QColor> AmbientMesh::shown(const QColor& tint, bool dark, double intensity, const QColor& window)
{
    QList<QColor> colors;
    for (const QColor& point : at(0, tint, dark).colors) {
        const QColor laid = Palette::over(Palette::withAlpha(point, point.alphaF() * intensity), window);
        if (!colors.contains(laid))
            colors.append(laid);
    }
    return colors;
}

QImage AmbientMesh::render(QSize size) const
{
    const int width = size.width(), height = size.height();
    // Each pixel centre is found in its cell by inverting the cell's bilinear map, so every pixel
    // is coloured exactly once, whatever the cells' warp.
    struct Cell {
        QPointF origin, across, down, twist; // p00, p10 − p00, p01 − p00, p00 − p10 − p01 + p11
        Rgba c00, c10, c01, c11;
    };
    std::array<Cell, 4> cells;
    for (int cellRow = 0; cellRow < 2; ++cellRow) {
        for (int cellColumn = 0; cellColumn < 2; ++cellColumn) {
            // The index of the cell's top left point among the nine: the last cell starts at 4 and
            // uses 4, 5, 7 and 8.
            const size_t i = size_t(cellRow * 3 + cellColumn);
            const QPointF p00 = points[i], p10 = points[i + 1], p01 = points[i + 3], p11 = points[i + 4];
            cells[size_t(cellRow * 2 + cellColumn)] = {p00,
                                                       p10 - p00,
                                                       p01 - p00,
                                                       p00 - p10 - p01 + p11,
                                                       premultiplied(colors[i]),
                                                       premultiplied(colors[i + 1]),
                                                       premultiplied(colors[i + 3]),
                                                       premultiplied(colors[i + 4])};
        }
    }
    const auto cross = [](const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); };
    // The cell coordinates (u, v) of a point, when it lies in the cell (within a hair of its edges).
    const auto locate = [&cross](const Cell& cell,
                                 const QPointF& point) -> std::optional<std::pair<double, double>> {
        constexpr double slack = 1e-9;
        const QPointF h = point - cell.origin;
        // A point is h = across * u + down * v + twist * u * v from the origin. Taking the cross
        // product with across + twist * v removes u and leaves k2 * v² + k1 * v + k0 = 0. In an
        // unwarped cell of side 0.5, h = (0.25, 0.25) gives k2 = 0, k1 = 0.25 and k0 = -0.125, so
        // v is 0.5, and u follows as 0.5.
        const double k2 = cross(cell.twist, cell.down);
        const double k1 = cross(cell.across, cell.down) + cross(h, cell.twist);
        const double k0 = cross(h, cell.across);
        const auto uFor = [&](double v) {
            const double x = cell.across.x() + cell.twist.x() * v, y = cell.across.y() + cell.twist.y() * v;
            // Either coordinate gives u; the one with the larger divisor is used, since the other
            // may be zero, as y is along a level edge.
            return std::abs(x) > std::abs(y) ? (h.x() - cell.down.x() * v) / x
                                             : (h.y() - cell.down.y() * v) / y;
        };
        const auto inside = [](double u, double v) {
            return u >= -slack && u <= 1 + slack && v >= -slack && v <= 1 + slack;
        };
        // Without a twist against the down edge the equation is linear, and the quadratic formula
        // would divide by zero.
        if (std::abs(k2) < 1e-12) {
            if (std::abs(k1) < 1e-12)
                return std::nullopt;
            const double v = -k0 / k1, u = uFor(v);
            return inside(u, v) ? std::optional(std::pair(u, v)) : std::nullopt;
        }
        const double discriminant = k1 * k1 - 4 * k0 * k2;
        if (discriminant < 0)
            return std::nullopt;
        const double root = std::sqrt(discriminant);
        // Both roots can be real, but the second may belong to a point outside the cell, so each
        // is tested.
        for (const double v : {(-k1 - root) / (2 * k2), (-k1 + root) / (2 * k2)}) {
            const double u = uFor(v);
            if (inside(u, v))
                return std::pair(u, v);
        }
        return std::nullopt;
    };

    // 16 bits a channel: the faint tints would band at 8.
    QImage image(size, QImage::Format_RGBA64_Premultiplied);
    size_t last = 0; // neighbouring pixels mostly share a cell
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The first and last pixels fall exactly on the edges of the square: five columns give
            // 0, 0.25, 0.5, 0.75 and 1. A single row or column would divide by zero and takes 0.
            const QPointF point(width > 1 ? double(x) / (width - 1) : 0,
                                height > 1 ? double(y) / (height - 1) : 0);
            Rgba c{0, 0, 0, 0};
            for (size_t k = 0; k < cells.size(); ++k) {
                const Cell& cell = cells[(last + k) % cells.size()];
                if (const auto found = locate(cell, point)) {
                    last = (last + k) % cells.size();
                    // The search accepts points a hair outside the cell; clamping keeps the mixing
                    // weights within 0 to 1.
                    const float u = smooth(float(std::clamp(found->first, 0.0, 1.0)));
                    const float v = smooth(float(std::clamp(found->second, 0.0, 1.0)));
                    c = mix(mix(cell.c00, cell.c01, v), mix(cell.c10, cell.c11, v), u);
                    break;
                }
            }
            // Adding a half rounds to the nearest level: 0.5 becomes 32768.
            line[x] = QRgba64::fromRgba64(quint16(c.r * 65535 + 0.5f), quint16(c.g * 65535 + 0.5f),
                                          quint16(c.b * 65535 + 0.5f), quint16(c.a * 65535 + 0.5f));
        }
    }
    return image;
}

AmbientBackground::AmbientBackground(QWidget* parent)
    : QWidget(parent), m_tint(Palette::accent()), m_scheduler(Scheduler::timers()), m_clock(Clock::system())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel is drawn from the finished frame (laid over the window colour): nothing beneath
    // it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With reduced motion the time stays 0, so the mesh keeps one fixed shape.
    m_time = Look::reduceMotion() ? 0 : now();
}

AmbientBackground::~AmbientBackground()
{
    if (m_step)
        m_step->cancel();
}

double AmbientBackground::now() const
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(m_clock->now())) / 1000.0;
}

// The pending step belongs to the old scheduler, so it is cancelled before that is replaced.
// Clearing it also makes updateRunning() see a stopped drift and start again on the new scheduler.
void AmbientBackground::setTimeSource(std::shared_ptr<Scheduler> scheduler, std::shared_ptr<Clock> clock)
{
    if (m_step)
        m_step->cancel();
    m_step.reset();
    m_scheduler = std::move(scheduler);
    m_clock = std::move(clock);
    if (!Look::reduceMotion())
        m_time = now();
    updateRunning();
}

void AmbientBackground::setCovered(std::function<QRegion()> covered)
{
    m_covered = std::move(covered);
}

std::chrono::milliseconds AmbientBackground::stepInterval() const
{
    // Measured over the drift in both schemes with every palette tint: a step of 0.15 s at
    // intensity 1, and of 0.33 s at the pane's 0.55, changes no pixel by more than one level (which
    // the dither hides); the change grows with the intensity, so the step shortens between them.
    const double seconds = 0.15 + 0.22 * (1 / std::max(m_intensity, 0.01) - 1);
    return std::chrono::milliseconds(std::clamp(qRound64(seconds * 1000), qint64(150), qint64(350)));
}

void AmbientBackground::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    // Moving to another section cross-fades from the old tint (about 0.8 s, no overshoot).
    if (!Look::reduceMotion() && isVisible() && !m_picture.isNull()) {
        // The old picture must be taken before redraw() clears it below. It stays still during the
        // fade, while the new one goes on drifting.
        m_previous = m_picture;
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(800);
        // The curve moves fast at first: after 400 ms the fade is already at 0.875.
        fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_fade = value.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, [this] {
            m_previous = QImage();
            update();
        });
        m_fade = 0;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_tint = tint;
    redraw();
}

QList<QColor> AmbientBackground::shownColors() const
{
    return AmbientMesh::shown(m_tint, Look::isDark(palette()), m_intensity,
                              palette().color(QPalette::Window));
}

void AmbientBackground::setIntensity(double intensity)
{
    if (intensity == m_intensity)
        return;
    // The mesh picture does not depend on the intensity and is kept; the frame's key does, so
    // painting blends a new frame.
    m_intensity = intensity;
    update();
}

void AmbientBackground::redraw()
{
    m_picture = QImage();
    update();
}

// May be called at any time: it compares whether the drift should run with whether a step is held,
// and does nothing when they agree. Anything that changes one of the conditions has to lead here.
// Once stopped, the last picture stays in place.
void AmbientBackground::updateRunning()
{
    const QWidget* top = window();
    const bool run = !Look::reduceMotion() && isVisible() && m_exposed && top && top->isActiveWindow() &&
                     !top->isMinimized();
    if (run && !m_step) {
        // Resumed from the time now, not from where it stopped.
        m_time = now();
        m_picture = QImage();
        update();
        scheduleStep();
    } else if (!run && m_step) {
        m_step->cancel();
        m_step.reset();
    }
}

void AmbientBackground::scheduleStep()
{
    // The step fires once, and the guard makes it harmless if the widget is gone by then. The
    // interval is worked out afresh each time, so a changed intensity counts from the next step.
    m_step = m_scheduler->after(stepInterval(), [guard = QPointer<AmbientBackground>(this)] {
        if (guard)
            guard->step();
    });
}

void AmbientBackground::step()
{
    m_time = now();
    m_picture = QImage();
    // The region is in this widget's coordinates and is asked for at every step. What is covered
    // is not repainted for the drift alone; without a function set, the whole widget is.
    const QRegion covered = m_covered ? m_covered() : QRegion();
    update(QRegion(rect()) - covered);
    scheduleStep();
}

bool AmbientBackground::event(QEvent* event)
{
    // A child hears of its window's activation through these (ActivationChange reaches the window only).
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateRunning();
    return QWidget::event(event);
}

bool AmbientBackground::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the window as usual.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void AmbientBackground::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        updateRunning();
    // The palette decides both the scheme and the window colour, so the picture is made again.
    if (event->type() == QEvent::PaletteChange)
        redraw();
    QWidget::changeEvent(event);
}

void AmbientBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_exposed = true;
    // Minimising is said to the window alone.
    if (window() != m_watchedWindow) {
        // After a move to another window the old one must no longer report here.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    updateRunning();
}

void AmbientBackground::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window the window system hides (minimised) leaves its widgets visible to Qt.
    if (event->spontaneous())
        m_exposed = false;
    updateRunning();
}

void AmbientBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Look::isDark(palette());
    // The scheme is compared as well, since the mesh's colours and alphas differ between dark and
    // light.
    if (m_picture.isNull() || m_pictureDark != dark) {
        m_picture = AmbientMesh::at(m_time, m_tint, dark).render(meshSize);
        m_pictureDark = dark;
    }
    // The key holds what the finished frame is made from, so a repaint that changes none of it
    // draws the kept frame. A newly rendered picture has a new cache key. The size is in device
    // pixels: 800 by 600 at a ratio of 1.5 makes 1200 by 900.
    const FrameKey key{(QSizeF(size()) * devicePixelRatioF()).toSize(),
                       devicePixelRatioF(),
                       m_intensity,
                       m_fade,
                       m_picture.cacheKey(),
                       m_previous.cacheKey(),
                       palette().color(QPalette::Window).rgba()};
    if (m_frame.isNull() || !(key == m_frameKey)) {
        m_frame = frame(key.pixels);
        // Makes the image draw at the widget's logical size, one image pixel to each device pixel.
        m_frame.setDevicePixelRatio(key.ratio);
        m_frameKey = key;
    }
    painter.drawImage(QPointF(0, 0), m_frame);
}

QImage AmbientBackground::frame(QSize pixels) const
{
    // The window colour and the mesh pictures are blended at the mesh's size in floating point
    // (blending and scaling are both linear, so the order does not matter), then scaled smoothly
    // and dithered once: the faint tints never pass through 8 bits before the screen.
    const QColor window = palette().color(QPalette::Window);
    FloatPicture picture{meshSize, {}};
    picture.rgb.resize(size_t(meshSize.width()) * size_t(meshSize.height()) * 3);
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] = window.redF();
        picture.rgb[i + 1] = window.greenF();
        picture.rgb[i + 2] = window.blueF();
    }
    // drawOver() walks the mesh's size in both images, so a previous picture of another size must
    // not reach it.
    if (!m_previous.isNull() && m_previous.size() == meshSize) {
        // The two weights add up to the intensity: at 0.55 and a fade of 0.875, the old picture is
        // laid at 0.069, then the new at 0.481.
        drawOver(picture, m_previous, float(m_intensity * (1 - m_fade)));
        drawOver(picture, m_picture, float(m_intensity * m_fade));
    } else {
        drawOver(picture, m_picture, float(m_intensity));
    }
    return smoothScaleDithered(picture, pixels);
}
