#include "ui/theme/DitheredScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The taps of one output position: four source indices (clamped at the edges) and their weights.
struct Taps {
    std::array<int, 4> at;
    std::array<float, 4> weight;
};

// Cubic B-spline weights for the fraction t in [0, 1) between source samples 1 and 2 of four.
std::array<float, 4> bspline(float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return {(1 - t) * (1 - t) * (1 - t) / 6, (3 * t3 - 6 * t2 + 4) / 6, (-3 * t3 + 3 * t2 + 3 * t + 1) / 6,
            t3 / 6};
}

// Pixel centres map onto pixel centres, as a smooth scaled draw does.
std::vector<Taps> taps(int from, int to)
{
    std::vector<Taps> result(size_t(std::max(0, to)));
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double source = (i + 0.5) * scale - 0.5;
        const int base = int(std::floor(source));
        Taps& tap = result[size_t(i)];
        tap.weight = bspline(float(source - base));
        for (int k = 0; k < 4; ++k)
            tap.at[size_t(k)] = std::clamp(base - 1 + k, 0, from - 1);
    }
    return result;
}

// The 8×8 Bayer matrix as thresholds in [0, 1).
constexpr std::array<std::array<float, 8>, 8> bayer = [] {
    constexpr int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                             {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                             {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                             {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    std::array<std::array<float, 8>, 8> result{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            result[size_t(y)][size_t(x)] = (float(m[y][x]) + 0.5f) / 64;
    return result;
}();

// A value already scaled to 0…255 with its threshold added, cut to 8 bits.
int level(float scaled)
{
    return std::clamp(int(scaled), 0, 255);
}

// The hot loop of the scale: one output row from four wide rows per channel. Cloned for AVX2 where
// the processor has it (twice the lanes); the plain build is the fallback.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void blendRow(std::array<const float*, 4> red, std::array<const float*, 4> green, std::array<const float*, 4> blue,
              std::array<float, 4> w, const float* __restrict threshold, quint32* __restrict pixels, int width)
{
    const float* __restrict r0 = red[0], * __restrict r1 = red[1], * __restrict r2 = red[2], * __restrict r3 = red[3];
    const float* __restrict g0 = green[0], * __restrict g1 = green[1], * __restrict g2 = green[2], * __restrict g3 = green[3];
    const float* __restrict b0 = blue[0], * __restrict b1 = blue[1], * __restrict b2 = blue[2], * __restrict b3 = blue[3];
    for (int x = 0; x < width; ++x) {
        const float t = threshold[x];
        const int r = level(w[0] * r0[x] + w[1] * r1[x] + w[2] * r2[x] + w[3] * r3[x] + t);
        const int g = level(w[0] * g0[x] + w[1] * g1[x] + w[2] * g2[x] + w[3] * g3[x] + t);
        const int b = level(w[0] * b0[x] + w[1] * b1[x] + w[2] * b2[x] + w[3] * b3[x] + t);
        pixels[x] = 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
    }
}

} // namespace

QImage smoothScaleDithered(const FloatPicture& picture, QSize size)
{
    const int sourceWidth = picture.size.width(), sourceHeight = picture.size.height();
    const int width = size.width(), height = size.height();
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        picture.rgb.size() < size_t(sourceWidth) * size_t(sourceHeight) * 3)
        return {};
    const std::vector<Taps> across = taps(sourceWidth, width);
    const std::vector<Taps> down = taps(sourceHeight, height);

    // Across first: every source row at the full width, channels in planes so the second pass runs
    // over contiguous floats.
    const size_t plane = size_t(width) * size_t(sourceHeight);
    std::vector<float> wide(plane * 3);
    for (int y = 0; y < sourceHeight; ++y) {
        const float* row = picture.rgb.data() + size_t(y) * size_t(sourceWidth) * 3;
        for (int x = 0; x < width; ++x) {
            const Taps& tap = across[size_t(x)];
            for (size_t c = 0; c < 3; ++c) {
                float sum = 0;
                for (size_t k = 0; k < 4; ++k)
                    sum += tap.weight[k] * row[size_t(tap.at[k]) * 3 + c];
                wide[c * plane + size_t(y) * size_t(width) + size_t(x)] = sum;
            }
        }
    }

    // One row of thresholds for each row of the dither matrix, so the inner loop reads them in order.
    std::array<std::vector<float>, 8> thresholds;
    for (size_t row = 0; row < 8; ++row) {
        thresholds[row].resize(size_t(width));
        for (int x = 0; x < width; ++x)
            thresholds[row][size_t(x)] = bayer[row][size_t(x % 8)];
    }
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const Taps& tap = down[size_t(y)];
        // The weights carry the scale to 0…255.
        const float w0 = 255 * tap.weight[0], w1 = 255 * tap.weight[1], w2 = 255 * tap.weight[2],
                    w3 = 255 * tap.weight[3];
        const auto rows = [&](size_t c) {
            return std::array<const float*, 4>{wide.data() + c * plane + size_t(tap.at[0]) * size_t(width),
                                               wide.data() + c * plane + size_t(tap.at[1]) * size_t(width),
                                               wide.data() + c * plane + size_t(tap.at[2]) * size_t(width),
                                               wide.data() + c * plane + size_t(tap.at[3]) * size_t(width)};
        };
        blendRow(rows(0), rows(1), rows(2), {w0, w1, w2, w3}, thresholds[size_t(y % 8)].data(),
                 reinterpret_cast<quint32*>(image.scanLine(y)), width);
    }
    return image;
}
