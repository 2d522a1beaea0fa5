#include "ui/theme/AmbientBackground.h"

#include "ui/theme/DitheredScale.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a; // premultiplied
};

Rgba premultiplied(const QColor& color)
{
    const float a = color.alphaF();
    return {color.redF() * a, color.greenF() * a, color.blueF() * a, a};
}

Rgba mix(const Rgba& x, const Rgba& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

float smooth(float t)
{
    return t * t * (3 - 2 * t);
}

QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

// One premultiplied picture over what lies below, at an opacity, as a painter draws it.
void drawOver(FloatPicture& below, const QImage& picture, float opacity)
{
    const QImage source = picture.format() == QImage::Format_RGBA64_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    float* out = below.rgb.data();
    for (int y = 0; y < below.size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgba64*>(source.constScanLine(y));
        for (int x = 0; x < below.size.width(); ++x, out += 3) {
            const QRgba64 c = line[x];
            const float keep = 1 - c.alpha() / 65535.0f * opacity;
            out[0] = c.red() / 65535.0f * opacity + out[0] * keep;
            out[1] = c.green() / 65535.0f * opacity + out[1] * keep;
            out[2] = c.blue() / 65535.0f * opacity + out[2] * keep;
        }
    }
}

} // namespace

AmbientMesh AmbientMesh::at(double t, const QColor& tint, bool dark)
{
    const float a = float(0.1 * std::sin(0.21 * t));
    const float b = float(0.1 * std::cos(0.17 * t));
    AmbientMesh mesh;
    mesh.points = {QPointF(0, 0),         QPointF(0.5 + a, 0),         QPointF(1, 0),
                   QPointF(0, 0.5 + b),   QPointF(0.5 - b, 0.5 + a),   QPointF(1, 0.5 - a),
                   QPointF(0, 1),         QPointF(0.5 + b, 1),         QPointF(1, 1)};
    const QColor w = QColor::fromRgbF(dark ? 0.07f : 0.97f, dark ? 0.07f : 0.97f, dark ? 0.07f : 0.97f, 1);
    const QColor tinted = Palette::withAlpha(tint, dark ? 0.55 : 0.35);
    const QColor p1 = Palette::withAlpha(Palette::color(1), dark ? 0.35 : 0.22);
    const QColor p2 = Palette::withAlpha(Palette::color(2), (dark ? 0.3 : 0.18) * 0.6);
    const QColor tintedLow = Palette::withAlpha(tint, (dark ? 0.55 : 0.35) * 0.7);
    mesh.colors = {tinted, w, p1, w, p2, w, p1, w, tintedLow};
    return mesh;
}

QImage AmbientMesh::render(QSize size) const
{
    const int width = size.width(), height = size.height();
    // Every sample landing on a pixel is averaged, so the warped cells leave no moiré.
    std::vector<Rgba> sums(size_t(width) * size_t(height), Rgba{0, 0, 0, 0});
    std::vector<int> hits(sums.size(), 0);
    const int steps = 2 * std::max(width, height);
    // The same fractions and eased fractions serve every line of every cell.
    std::vector<double> fractions(size_t(steps) + 1);
    std::vector<float> eased(size_t(steps) + 1);
    for (int s = 0; s <= steps; ++s) {
        fractions[size_t(s)] = double(s) / steps;
        eased[size_t(s)] = smooth(float(fractions[size_t(s)]));
    }
    for (int cellRow = 0; cellRow < 2; ++cellRow) {
        for (int cellColumn = 0; cellColumn < 2; ++cellColumn) {
            const int i = cellRow * 3 + cellColumn;
            const QPointF p00 = points[size_t(i)], p10 = points[size_t(i + 1)], p01 = points[size_t(i + 3)],
                          p11 = points[size_t(i + 4)];
            const Rgba c00 = premultiplied(colors[size_t(i)]), c10 = premultiplied(colors[size_t(i + 1)]),
                       c01 = premultiplied(colors[size_t(i + 3)]), c11 = premultiplied(colors[size_t(i + 4)]);
            for (int v = 0; v <= steps; ++v) {
                const double fv = fractions[size_t(v)];
                // The line's ends in pixels, so each sample's pixel is one interpolation away.
                const QPointF left = lerp(p00, p01, fv), right = lerp(p10, p11, fv);
                const double leftX = left.x() * (width - 1), leftY = left.y() * (height - 1);
                const double spanX = right.x() * (width - 1) - leftX, spanY = right.y() * (height - 1) - leftY;
                const Rgba leftColor = mix(c00, c01, eased[size_t(v)]);
                const Rgba rightColor = mix(c10, c11, eased[size_t(v)]);
                for (int u = 0; u <= steps; ++u) {
                    const double fu = fractions[size_t(u)];
                    const int x = std::clamp(int(leftX + spanX * fu + 0.5), 0, width - 1);
                    const int y = std::clamp(int(leftY + spanY * fu + 0.5), 0, height - 1);
                    const Rgba c = mix(leftColor, rightColor, eased[size_t(u)]);
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    Rgba& sum = sums[at];
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                    ++hits[at];
                }
            }
        }
    }
    // 16 bits a channel: the faint tints would band at 8.
    QImage image(size, QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            const float n = float(std::max(1, hits[at]));
            const Rgba& c = sums[at];
            line[x] = QRgba64::fromRgba64(quint16(c.r / n * 65535 + 0.5f), quint16(c.g / n * 65535 + 0.5f),
                                          quint16(c.b / n * 65535 + 0.5f), quint16(c.a / n * 65535 + 0.5f));
        }
    }
    return image;
}

AmbientBackground::AmbientBackground(QWidget* parent) : QWidget(parent), m_tint(Palette::accent())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_time = now();
        redraw();
    });
    m_time = Look::reduceMotion() ? 0 : now();
}

double AmbientBackground::now() const
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

void AmbientBackground::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    // Moving to another section cross-fades from the old tint (about 0.8 s, no overshoot).
    if (!Look::reduceMotion() && isVisible() && !m_picture.isNull()) {
        m_previous = m_picture;
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(800);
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

void AmbientBackground::setIntensity(double intensity)
{
    if (intensity == m_intensity)
        return;
    m_intensity = intensity;
    update();
}

void AmbientBackground::redraw()
{
    m_picture = QImage();
    update();
}

void AmbientBackground::updateRunning()
{
    const bool run = !Look::reduceMotion() && isVisible() && window() && window()->isActiveWindow();
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

void AmbientBackground::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        updateRunning();
    if (event->type() == QEvent::PaletteChange)
        redraw();
    QWidget::changeEvent(event);
}

void AmbientBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateRunning();
}

void AmbientBackground::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateRunning();
}

void AmbientBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Look::isDark(palette());
    if (m_picture.isNull() || m_pictureDark != dark) {
        m_picture = AmbientMesh::at(m_time, m_tint, dark).render(meshSize);
        m_pictureDark = dark;
    }
    const FrameKey key{(QSizeF(size()) * devicePixelRatioF()).toSize(), devicePixelRatioF(), m_intensity, m_fade,
                       m_picture.cacheKey(), m_previous.cacheKey(), palette().color(QPalette::Window).rgba()};
    if (m_frame.isNull() || !(key == m_frameKey)) {
        m_frame = frame(key.pixels);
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
    if (!m_previous.isNull() && m_previous.size() == meshSize) {
        drawOver(picture, m_previous, float(m_intensity * (1 - m_fade)));
        drawOver(picture, m_picture, float(m_intensity * m_fade));
    } else {
        drawOver(picture, m_picture, float(m_intensity));
    }
    return smoothScaleDithered(picture, pixels);
}
