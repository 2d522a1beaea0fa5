#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// An opaque picture with floating-point channels (0…1, three per pixel, row by row): what a soft
// gradient is computed in before it is cut to the 256 levels of the screen.
struct FloatPicture {
    QSize size;
    std::vector<float> rgb;
};

// The picture scaled to `size` (Format_RGB32). The scaling is a cubic B-spline, so the slopes of a
// gradient stay smooth where the source pixels meet (linear scaling leaves faint ridges there), and
// each channel gets an 8×8 ordered dither before it is rounded to 8 bits: a faint gradient then
// shows no steps, and the average of every 8×8 block keeps the exact level.
QImage smoothScaleDithered(const FloatPicture& picture, QSize size);
