#pragma once

#include "ui/theme/Palette.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Contrast read off what is drawn: text at 4.5:1 (WCAG AA), edges, marks and focus rings at 3:1.
namespace ContrastReadings {

inline QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The pixels of `shot` on the straight line from `from` to `to`, both ends included.
inline std::vector<QColor> line(const QImage& shot, QPoint from, QPoint to)
{
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    std::vector<QColor> pixels;
    for (QPoint at = from;; at += step) {
        pixels.push_back(shot.pixelColor(at));
        if (at == to)
            return pixels;
    }
}

// The strongest contrast against `under` of the pixels of `shot` on the line from `from` to `to`:
// where an edge or a ring crosses it.
inline double strongestOnLine(const QImage& shot, QPoint from, QPoint to, const QColor& under)
{
    double strongest = 1;
    for (const QColor& pixel : line(shot, from, to))
        strongest = std::max(strongest, Palette::contrastRatio(pixel, under));
    return strongest;
}

// How well a control's boundary shows on the line from `outside` (its surroundings) to `inside` (its
// fill): an edge crossed on the way, against both; or the fill itself, against the surroundings.
inline double boundary(const QImage& shot, QPoint outside, QPoint inside)
{
    const QColor around = shot.pixelColor(outside), fill = shot.pixelColor(inside);
    double best = Palette::contrastRatio(around, fill);
    for (const QColor& pixel : line(shot, outside, inside))
        best = std::max(best,
                        std::min(Palette::contrastRatio(pixel, around), Palette::contrastRatio(pixel, fill)));
    return best;
}

// A focus ring crossed on the line from `outside` to `inside`, in `with` (focused) against `without`:
// the pixel that changed most, against what lies next to the ring on either side of it in `with`. A
// ring laid straight onto a fill of its own colour, or smudged over half pixels, reads low.
inline double ring(const QImage& without, const QImage& with, QPoint outside, QPoint inside)
{
    const std::vector<QColor> before = line(without, outside, inside), after = line(with, outside, inside);
    std::size_t core = 0;
    double most = 1;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const double change = Palette::contrastRatio(after[i], before[i]);
        if (change > most) {
            most = change;
            core = i;
        }
    }
    if (most <= 1.05)
        return 1; // no ring
    // The ring's pixels: those next to its core of much its colour.
    const auto same = [&](std::size_t i) { return Palette::contrastRatio(after[i], after[core]) < 1.3; };
    std::size_t first = core, last = core;
    while (first > 0 && same(first - 1))
        --first;
    while (last + 1 < after.size() && same(last + 1))
        ++last;
    if (first == 0 || last + 1 == after.size())
        return 1; // the line does not cross it
    return std::min(Palette::contrastRatio(after[core], after[first - 1]),
                    Palette::contrastRatio(after[core], after[last + 1]));
}

// The strongest contrast of the pixels inside `rect` of `shot` against `fill`: words drawn there.
inline double strongestIn(const QImage& shot, const QRect& rect, const QColor& fill)
{
    double strongest = 1;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, Palette::contrastRatio(shot.pixelColor(x, y), fill));
    return strongest;
}

// Shows `widget` as the active window and gives keyboard focus to `control` within it, as Tab does.
inline void focusIn(QWidget& widget, QWidget* control)
{
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    widget.setAttribute(Qt::WA_KeyboardFocusChange); // styles mark keyboard focus only
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(control->hasFocus());
}

// Contrasts, each with what it must reach; check() reports every one short of it.
struct Readings {
    struct Reading {
        std::string what;
        double ratio, least;
    };
    std::vector<Reading> list;

    // Words in `ink` (maybe translucent) on `under`.
    void text(const std::string& what, const QColor& ink, const QColor& under)
    {
        list.push_back({what, Palette::contrastRatio(Palette::over(ink, under), under), 4.5});
    }
    // Words measured on a picture: their strongest pixel.
    void text(const std::string& what, double ratio) { list.push_back({what, ratio, 4.5}); }
    void edge(const std::string& what, double ratio) { list.push_back({what, ratio, 3.0}); }
    void check() const
    {
        for (const Reading& reading : list)
            EXPECT_GE(reading.ratio, reading.least) << reading.what;
    }
};

} // namespace ContrastReadings
