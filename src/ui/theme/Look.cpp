#include "ui/theme/Look.h"

#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QCache>
#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Look {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(weight);
    return result;
}

QFont roundedBold(qreal pixelSize)
{
    return font(pixelSize, QFont::Bold);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {

// Opaque colours once each, as they reach the screen (8 bits a channel).
QList<QColor> distinct(const QList<QColor>& colors)
{
    QSet<QRgb> seen;
    QList<QColor> result;
    for (const QColor& color : colors)
        if (!seen.contains(color.rgb())) {
            seen.insert(color.rgb());
            result.append(QColor(color.rgb()));
        }
    return result;
}

// Every colour the collection pane's backdrop takes (a category's, or a section's own).
QList<QColor> paneTints()
{
    QList<QColor> tints(Palette::colors().cbegin(), Palette::colors().cend());
    tints << Palette::accent() << Palette::yellow() << Palette::teal() << Palette::gray() << Palette::red()
          << Palette::orange() << Palette::green();
    return tints;
}

// What a palette's surfaces are worked out from, and the lists kept for it: painting asks for them
// all the time, and the palette seldom changes.
struct SurfacesKey {
    QRgb window = 0, base = 0, button = 0, buttonText = 0;
    bool operator==(const SurfacesKey&) const = default;
};

SurfacesKey keyOf(const QPalette& palette)
{
    return {palette.color(QPalette::Window).rgba(), palette.color(QPalette::Base).rgba(),
            palette.color(QPalette::Button).rgba(), palette.color(QPalette::ButtonText).rgba()};
}

// What make() gives for `palette`, kept for the palette: the `which` of them.
template <typename Value, typename Make> Value kept(const QPalette& palette, int which, Make&& make)
{
    struct Known {
        SurfacesKey key;
        int which = -1;
        Value value;
    };
    static thread_local std::array<Known, 8> known{};
    static thread_local std::size_t next = 0;
    const SurfacesKey key = keyOf(palette);
    for (const Known& entry : known)
        if (entry.which == which && entry.key == key)
            return entry.value;
    const Value value = make(); // (which may keep values of its own first)
    known[next] = {key, which, value};
    next = (next + 1) % known.size();
    return value;
}

enum KeptValue { underGlassKept, surfacesKept, focusRingKept };

// How a faded colour is laid on what it is drawn over: words are drawn onto the surface they are read
// against, so the text can stay translucent and darken with it; an edge runs between two surfaces
// and is read against both, so it is opaque, the text mixed into the window colour.
enum class Laid { translucent, opaque };

// The window's text colour at `opacity`, or as much more as it takes to reach `contrast` on each of
// `surfaces`.
QColor faded(const QPalette& palette, float opacity, double contrast, const QList<QColor>& surfaces,
             Laid laid = Laid::translucent)
{
    const QColor text = palette.color(QPalette::WindowText);
    struct Known {
        QRgb text;
        SurfacesKey key;
        float opacity;
        double contrast;
        Laid laid;
        QColor result;
    };
    static thread_local std::array<Known, 8> known{};
    static thread_local std::size_t next = 0;
    const SurfacesKey key = keyOf(palette);
    for (const Known& entry : known)
        if (entry.text == text.rgba() && entry.key == key && entry.opacity == opacity &&
            entry.contrast == contrast && entry.laid == laid && entry.result.isValid())
            return entry.result;
    const QColor window = palette.color(QPalette::Window);
    const auto inkAt = [&](double alpha) {
        const QColor ink = Palette::withAlpha(text, alpha);
        return laid == Laid::opaque ? Palette::over(ink, window) : ink;
    };
    const auto reads = [&](double alpha) {
        const QColor ink = inkAt(alpha);
        return std::all_of(surfaces.cbegin(), surfaces.cend(), [&](const QColor& surface) {
            return Palette::contrastRatio(Palette::over(ink, surface), surface) >= contrast;
        });
    };
    // The least opacity that reads (more always reads better): halved down to a two-hundredth.
    double alpha = opacity;
    if (!reads(alpha)) {
        double low = alpha, high = 1;
        while (high - low > 0.005) {
            const double middle = (low + high) / 2;
            (reads(middle) ? high : low) = middle;
        }
        alpha = high;
    }
    const QColor result = inkAt(alpha);
    known[next] = {text.rgba(), key, opacity, contrast, laid, result};
    next = (next + 1) % known.size();
    return result;
}

} // namespace

QColor glassOver(const QColor& under, const QPalette& palette)
{
    return Palette::over(Palette::withAlpha(palette.color(QPalette::Window), glassOpacity), under);
}

QList<QColor> underGlass(const QPalette& palette)
{
    return kept<QList<QColor>>(palette, underGlassKept, [&] {
        const QColor window = palette.color(QPalette::Window);
        QList<QColor> under{window};
        for (const QColor& tint : paneTints())
            under += AmbientMesh::shown(tint, isDark(palette), AmbientBackground::paneIntensity, window);
        return distinct(under);
    });
}

QList<QColor> cardSurfaces(const QColor& tint, const QPalette& palette)
{
    QList<QColor> list;
    for (const QColor& under : underGlass(palette))
        list.append(Palette::over(tint, glassOver(under, palette)));
    return distinct(list);
}

QList<QColor> surfaces(const QPalette& palette)
{
    return kept<QList<QColor>>(palette, surfacesKept, [&] {
        const QColor window = palette.color(QPalette::Window);
        QList<QColor> list = underGlass(palette);
        list.append(palette.color(QPalette::Base));
        list += AmbientMesh::shown(Palette::colors()[0], isDark(palette), AmbientBackground::fullIntensity,
                                   window);
        QList<QColor> cardTints{Palette::withAlpha(Palette::accent(), cardTintSelected)};
        for (const QColor& color : Palette::colors())
            cardTints << Palette::withAlpha(color, cardTint) << Palette::withAlpha(color, cardTintHovered);
        for (const QColor& under : underGlass(palette)) {
            const QColor glass = glassOver(under, palette);
            list.append(glass);
            for (const QColor& tint : cardTints)
                list.append(Palette::over(tint, glass));
        }
        for (const double highlight : {quickOpenHighlight, trayHighlight})
            list.append(Palette::over(Palette::withAlpha(Palette::accent(), highlight), window));
        return distinct(list);
    });
}

QColor secondaryText(const QPalette& palette)
{
    return faded(palette, 0.6f, textContrast, surfaces(palette));
}

QColor tertiaryText(const QPalette& palette)
{
    return faded(palette, 0.35f, textContrast, surfaces(palette));
}

QColor sectionFill(const QPalette& palette)
{
    return isDark(palette) ? QColor(255, 255, 255, 14) : palette.color(QPalette::Base);
}

QColor buttonFill(const QPalette& palette, bool hovered, bool pressed)
{
    // Deeper in both palettes: towards the text in a light one, towards black in a dark one.
    const QColor deeper = isDark(palette) ? QColor(Qt::black) : palette.color(QPalette::ButtonText);
    const double wash = pressed ? 0.1 : (hovered ? 0.04 : 0);
    return Palette::over(Palette::withAlpha(deeper, wash), palette.color(QPalette::Button));
}

QList<QColor> controlSurfaces(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    return {window,
            palette.color(QPalette::Base),
            Palette::over(sectionFill(palette), window),
            buttonFill(palette, false, false),
            buttonFill(palette, true, false),
            buttonFill(palette, false, true)};
}

QColor fieldEdge(const QPalette& palette)
{
    return faded(palette, 0.15f, edgeContrast, controlSurfaces(palette), Laid::opaque);
}

QColor focusRing(const QPalette& palette)
{
    return kept<QColor>(palette, focusRingKept, [&] {
        return Palette::readableOn(Palette::accent(), surfaces(palette) + controlSurfaces(palette),
                                   edgeContrast);
    });
}

void fillGlass(QPainter& painter, const QPainterPath& shape, const QPalette& palette)
{
    painter.save();
    QColor fill = palette.color(QPalette::Window);
    // Without a blur behind it, a lighter fill lets the text underneath compete with the panel's own.
    fill.setAlphaF(float(glassOpacity));
    painter.fillPath(shape, fill);
    QColor border = isDark(palette) ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 170);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
    painter.restore();
}

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Its own role: inside a button a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel* plainLabel(const QString& text, const QFont& font, const Ink& ink, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    Inks::setColor(label, ink);
    return label;
}

QScrollArea* transparentScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    return scroll;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    Inks::setColor(line, Ink(QPalette::WindowText, 0.25), QPalette::Window);
    return line;
}

void paintShadowAsPaths(QPainter& painter, const QRectF& shape, qreal radius, qreal opacity, qreal blur,
                        qreal offset)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    for (qreal spread = blur; spread > 0; spread -= 2) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(float(opacity * (1.0 - spread / blur) / 3.0));
        const QRectF r = shape.adjusted(-spread / 2, -spread / 2 + offset, spread / 2, spread / 2 + offset);
        painter.fillPath(roundedRect(r, radius < 0 ? r.height() / 2 : radius + spread / 2), shade);
    }
    painter.restore();
}

namespace {

// What a shadow image is drawn from, in device pixels: the shape's size and where it starts within
// its first pixel, and the shadow's own measures.
struct ShadowKey {
    qint64 width = 0, height = 0, left = 0, top = 0; // in 1/256 of a device pixel
    qint64 radius = 0, blur = 0, offset = 0, scale = 0;
    qint64 opacity = 0;
    friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

size_t qHash(const ShadowKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.left, key.top, key.radius, key.blur, key.offset,
                      key.scale, key.opacity);
}

qint64 fixed(qreal value)
{
    return qRound64(value * 256);
}

// The copies' darkness added up pixel by pixel. Each copy is the shape grown by e on every side with
// its corner radius grown by e too, so its edge lies exactly e beyond the shape's: at a pixel whose
// centre lies d from the shape's edge (negative inside), copy i covers clamp(0.5 - d + e_i, 0, 1) of
// it, and the copies laid over each other leave 1 - Π(1 - alpha_i × coverage_i) of darkness.
QImage shadowImage(const QRectF& shape, qreal radius, qreal opacity, qreal blur, qreal offset, qreal scale,
                   QPoint& origin)
{
    struct Copy {
        qreal grown, alpha;
    };
    std::vector<Copy> copies;
    for (qreal spread = blur; spread > 0; spread -= 2)
        copies.push_back({spread / 2 * scale, opacity * (1.0 - spread / blur) / 3.0});
    const qreal reach = blur / 2 * scale + 1;
    const QRectF lowered = shape.translated(0, offset * scale);
    const QRect area = lowered.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    origin = area.topLeft();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    const qreal halfWidth = lowered.width() / 2, halfHeight = lowered.height() / 2;
    const qreal corner = std::clamp<qreal>(radius < 0 ? lowered.height() / 2 : radius * scale, 0,
                                           std::min(halfWidth, halfHeight));
    const QPointF centre = lowered.center() - QPointF(area.topLeft());
    auto darkness = [&](qreal distance) {
        qreal clear = 1;
        for (const Copy& copy : copies)
            clear *= 1 - copy.alpha * std::clamp<qreal>(0.5 - distance + copy.grown, 0, 1);
        return 1 - clear;
    };
    const quint32 inside = quint32(qRound(darkness(-reach) * 255)) << 24;
    const qreal innermost = copies.empty() ? 0 : copies.back().grown;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const qreal qy = std::abs(y + 0.5 - centre.y()) - (halfHeight - corner);
        for (int x = 0; x < image.width(); ++x) {
            const qreal qx = std::abs(x + 0.5 - centre.x()) - (halfWidth - corner);
            const qreal distance =
                (qx > 0 && qy > 0 ? std::sqrt(qx * qx + qy * qy) : std::max(qx, qy)) - corner;
            if (distance <= innermost - 0.5)
                row[x] = inside;
            else
                row[x] = quint32(qRound(darkness(distance) * 255)) << 24;
        }
    }
    return image;
}

} // namespace

void paintShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal opacity, qreal blur,
                 qreal offset)
{
    // Worked out pixel by pixel once, and kept: the copies drawn as paths cover the whole panel
    // again and again, many milliseconds for a large one, at every repaint of anything on it.
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (device.type() > QTransform::TxScale || scale != device.m22() || scale <= 0 || blur <= 0 ||
        shape.isEmpty()) {
        paintShadowAsPaths(painter, shape, radius, opacity, blur, offset);
        return;
    }
    const QRectF mapped = device.mapRect(shape);
    const QPointF start(mapped.left() - std::floor(mapped.left()), mapped.top() - std::floor(mapped.top()));
    const ShadowKey key{fixed(mapped.width()), fixed(mapped.height()), fixed(start.x()),
                        fixed(start.y()),      fixed(radius),          fixed(blur),
                        fixed(offset),         fixed(scale),           qRound64(opacity * 65536)};
    struct Kept {
        QImage image;
        QPoint origin; // from the shape's first whole pixel
    };
    // The shadows of the panels and bars on screen: a few hundred kilobytes each.
    static QCache<ShadowKey, Kept> kept(16 * 1024);
    Kept* shadow = kept.object(key);
    if (!shadow) {
        auto* made = new Kept;
        made->image =
            shadowImage(QRectF(start, mapped.size()), radius, opacity, blur, offset, scale, made->origin);
        const qsizetype kibibytes = std::max<qsizetype>(1, made->image.sizeInBytes() / 1024);
        if (!kept.insert(key, made, kibibytes)) {
            paintShadowAsPaths(painter, shape, radius, opacity, blur, offset);
            return;
        }
        shadow = kept.object(key);
    }
    const QPoint at = QPoint(int(std::floor(mapped.left())), int(std::floor(mapped.top()))) + shadow->origin;
    painter.save();
    painter.setTransform(QTransform());
    // (Drawn in device pixels: whatever the widget's own scale, the image lands pixel for pixel.)
    const QTransform undo = painter.deviceTransform().inverted();
    painter.setTransform(undo);
    painter.drawImage(QPointF(at), shadow->image);
    painter.restore();
}

QMargins shadowMargins(qreal blur, qreal offset)
{
    const int side = qCeil(blur / 2) + 1;
    return QMargins(side, std::max(0, side - qFloor(offset)), side, side + qCeil(offset));
}

bool reduceMotion()
{
    return qEnvironmentVariable("TIDEWELL_REDUCE_MOTION") == QLatin1String("1");
}

std::optional<int> wholePixelScale(const QPainter& painter, const QRectF& rect)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22())
        return std::nullopt;
    const qreal scale = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    if (scale < 1 || scale != std::round(scale) || corner.x() != std::round(corner.x()) ||
        corner.y() != std::round(corner.y()) || rect.width() != std::round(rect.width()) ||
        rect.height() != std::round(rect.height()))
        return std::nullopt;
    return int(scale);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace Look
