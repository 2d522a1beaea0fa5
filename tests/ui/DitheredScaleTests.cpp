#include "ui/app/DisplayPreferences.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/DitheredScale.h"
#include "ui/theme/Palette.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A picture whose every row runs linearly from `from` to `to` (all three channels alike).
FloatPicture ramp(QSize size, float from, float to)
{
    FloatPicture picture{size, {}};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb.push_back(from + (to - from) * float(x) / float(size.width() - 1));
    return picture;
}

// The mean length of the stretches of identical pixels along the rows: bands make them long.
double meanRun(const QImage& image)
{
    qint64 runs = 0;
    for (int y = 0; y < image.height(); ++y) {
        runs += 1;
        for (int x = 1; x < image.width(); ++x)
            runs += image.pixel(x, y) != image.pixel(x - 1, y);
    }
    return double(image.width()) * image.height() / double(runs);
}

} // namespace

// Five 8-bit levels spread over 1,024 pixels: rounded, that is five flat bands about 200 pixels
// wide, whose blocks miss the ramp by up to half a level. Dithered, every 8×8 block averages to the
// exact level of the ramp.
TEST(DitheredScaleTest, FaintRampHasNoStepsAndKeepsItsLevel)
{
    const FloatPicture source = ramp(QSize(16, 4), 0.50f, 0.52f);
    const QImage image = smoothScaleDithered(source, QSize(1024, 64));
    ASSERT_EQ(image.size(), QSize(1024, 64));
    // Inside the ramp (the clamped edges flatten its ends) a cubic B-spline keeps a line a line.
    for (int blockX = 64; blockX < 1024 - 64; blockX += 8) {
        double sum = 0;
        for (int y = 16; y < 24; ++y)
            for (int x = blockX; x < blockX + 8; ++x)
                sum += qRed(image.pixel(x, y));
        const double centre = blockX + 4 - 0.5;
        const double sourceX = (centre + 0.5) * 16 / 1024 - 0.5;
        const double expected = (0.50 + 0.02 * sourceX / 15) * 255;
        EXPECT_NEAR(sum / 64, expected, 0.2) << "block at " << blockX;
    }
}

TEST(DitheredScaleTest, BlackWhiteAndDegenerateSizes)
{
    for (const float value : {0.0f, 1.0f}) {
        const QImage flat = smoothScaleDithered(ramp(QSize(3, 3), value, value), QSize(40, 30));
        const QRgb expected = value == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        bool uniform = true;
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x)
                uniform = uniform && flat.pixel(x, y) == expected;
        EXPECT_TRUE(uniform) << value; // no dither noise where there is nothing to dither
    }
    const QImage single = smoothScaleDithered(ramp(QSize(1, 1), 0.25f, 0.25f), QSize(5, 5));
    EXPECT_EQ(single.size(), QSize(5, 5));
    EXPECT_TRUE(smoothScaleDithered(ramp(QSize(4, 4), 0, 1), QSize(0, 10)).isNull());
    EXPECT_TRUE(smoothScaleDithered(FloatPicture{QSize(4, 4), {}}, QSize(10, 10)).isNull()); // too few values
}

// The backdrop at a window's size in both schemes: its faint gradients show no bands (drawn
// through 8 bits and scaled, they ran in flat stretches averaging 5 to 8 pixels).
TEST(DitheredScaleTest, BackdropShowsNoBands)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        Appearance::apply(appearance);
        AmbientBackground backdrop;
        backdrop.setTint(Palette::colors()[0]);
        backdrop.setIntensity(1.0);
        backdrop.resize(860, 560);
        const QImage image = backdrop.grab().toImage();
        EXPECT_LT(meanRun(image), 2.0) << int(appearance);
        // Drawn again unchanged, the same picture.
        EXPECT_EQ(backdrop.grab().toImage(), image);
    }
    Appearance::apply(AppearanceChoice::light);
}
