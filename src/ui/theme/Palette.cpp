/*
 * Supplies the fixed colours and the arithmetic that keeps text legible on them. An index or a
 * host name is reduced to a slot of one shared table. The legibility path runs from chipText,
 * which tints each surface, to readableOn, which moves a colour towards black or white until
 * contrastRatio accepts it. Contrast and OKLab mixing work on linear light and so pass through
 * toLinear first, while over blends the encoded channels directly.
 */
#include "ui/theme/Palette.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace Palette {

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Hosts are mapped by position too, so moving an entry recolours them as well as stored
// categories.
const std::array<QColor, count>& colors()
{
    static const std::array<QColor, count> list{
        QColor::fromRgbF(0.42f, 0.36f, 0.98f), QColor::fromRgbF(0.12f, 0.62f, 0.98f),
        QColor::fromRgbF(0.98f, 0.42f, 0.55f), QColor::fromRgbF(1.0f, 0.62f, 0.2f),
        QColor::fromRgbF(0.16f, 0.76f, 0.62f), QColor::fromRgbF(0.7f, 0.4f, 0.95f),
        QColor::fromRgbF(0.95f, 0.78f, 0.18f), QColor::fromRgbF(0.2f, 0.78f, 0.9f),
        QColor::fromRgbF(0.94f, 0.33f, 0.3f),  QColor::fromRgbF(0.45f, 0.8f, 0.3f),
        QColor::fromRgbF(0.55f, 0.55f, 0.95f), QColor::fromRgbF(0.8f, 0.5f, 0.35f),
    };
    return list;
}

int wrappedIndex(qint64 index)
{
    // The % operator keeps the sign of its left side: -1 stays -1, and adding count makes it 11.
    // The second % brings 12 back to 0 when the index was a multiple of count.
    return int(((index % count) + count) % count);
}

QColor color(qint64 index)
{
    return colors()[size_t(wrappedIndex(index))];
}

quint64 hostHash(const QString& host)
{
    quint64 hash = 14695981039346656037ULL;
    const QByteArray bytes = host.toUtf8();
    for (const char byte : bytes) {
        // The cast to quint8 matters where char is signed: a byte above 127 would otherwise spread
        // its sign over the upper bits and change the hash.
        hash ^= quint64(quint8(byte));
        hash *= 1099511628211ULL;
    }
    return hash;
}

int hostIndex(const QString& host)
{
    return int(hostHash(host) % count);
}

QColor hostColor(const QString& host)
{
    return colors()[size_t(hostIndex(host))];
}

QColor accent()
{
    return QColor(0, 122, 255);
}

QColor yellow()
{
    return QColor(255, 204, 0);
}

QColor teal()
{
    return QColor(48, 176, 199);
}

QColor gray()
{
    return QColor(142, 142, 147);
}

QColor red()
{
    return QColor(255, 59, 48);
}

QColor orange()
{
    return QColor(255, 149, 0);
}

QColor green()
{
    return QColor(52, 199, 89);
}

QLinearGradient gradient(const QColor& color, const QRectF& rect)
{
    QLinearGradient result(rect.topLeft(), rect.bottomLeft());
    result.setColorAt(0, color.lighter(118));
    result.setColorAt(1, color);
    return result;
}

namespace {

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toSrgb(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

} // namespace

QColor mixedWithBlack(const QColor& color, double amount)
{
    // OKLab: black is (0, 0, 0), so the mix scales every coordinate.
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double keep = 1 - amount;
    const double L = (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s) * keep;
    const double A = (1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s) * keep;
    const double B = (0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s) * keep;
    // Cubing undoes the cube roots above, so linear light shrinks by keep cubed: white mixed by
    // 0.5 keeps 0.125 of its light, about 0.39 once encoded.
    const double l2 = std::pow(L + 0.3963377774 * A + 0.2158037573 * B, 3);
    const double m2 = std::pow(L - 0.1055613458 * A - 0.0638541728 * B, 3);
    const double s2 = std::pow(L - 0.0894841775 * A - 1.2914855480 * B, 3);
    return QColor::fromRgbF(float(toSrgb(4.0767416621 * l2 - 3.3077115913 * m2 + 0.2309699292 * s2)),
                            float(toSrgb(-1.2684380046 * l2 + 2.6097574011 * m2 - 0.3413193965 * s2)),
                            float(toSrgb(-0.0041960863 * l2 - 0.7034186147 * m2 + 1.7076147010 * s2)),
                            color.alphaF());
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return float(t * a + b * (1 - a)); };
    // The alpha of `bottom` is not read and the result is opaque: black at 0.14 over white gives
    // 0.86 in each channel.
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const auto luminance = [](const QColor& c) {
        return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) + 0.0722 * toLinear(c.blueF());
    };
    const double a = luminance(first), b = luminance(second);
    // Putting the lighter one on top makes the argument order irrelevant; black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor chipBackground(const QColor& color, const QColor& surface)
{
    return over(withAlpha(color, chipTintOpacity), surface);
}

QColor chipText(const QColor& color, const QColor& surface)
{
    // Contrast is measured against the tinted chip, not the bare surface, because the tint brings
    // the background closer to the text.
    return readableOn(color, chipBackground(color, surface));
}

QColor chipText(const QColor& color, const QList<QColor>& surfaces)
{
    QList<QColor> backgrounds;
    backgrounds.reserve(surfaces.size());
    for (const QColor& surface : surfaces)
        backgrounds.append(chipBackground(color, surface));
    return readableOn(color, backgrounds);
}

QColor readableOn(const QColor& color, const QColor& background, double contrast)
{
    return readableOn(color, QList<QColor>{background}, contrast);
}

QColor readableOn(const QColor& color, const QList<QColor>& backgrounds, double contrast)
{
    // With nothing to read against, the colour is returned as it is; first() below needs at least
    // one element.
    if (backgrounds.isEmpty())
        return color;
    // The colour itself where it reads well enough; otherwise darkened (on light backgrounds) or
    // lightened (on dark ones) step by step until it does on the least favourable of them.
    const bool darkBackground = backgrounds.first().lightnessF() < 0.5;
    const auto reads = [&](const QColor& text) {
        return std::all_of(backgrounds.cbegin(), backgrounds.cend(), [&](const QColor& background) {
            return contrastRatio(text, background) >= contrast;
        });
    };
    QColor text = color;
    for (int step = 1; step <= 20 && !reads(text); ++step) {
        const double amount = step * 0.05;
        // Each step mixes from the original `color`, so amounts do not compound: step 3 is 15
        // percent, and step 20 is plain white or black, which is returned without another test.
        text = darkBackground ? over(withAlpha(Qt::white, amount), color) : mixedWithBlack(color, amount);
    }
    return text;
}

} // namespace Palette
