#pragma once

#include <QtGlobal>

// Counts the text Qt hands to its shaper (the system's HarfBuzz): every string Qt elides, measures,
// lays out or draws passes through it whole, so the count tells how much text a widget made Qt lay
// out, whatever the path. The test program stands in for the HarfBuzz function that takes the text,
// and passes the text on.
class ShapingProbe {
public:
    ShapingProbe(); // counts from here
    // Whether the count sees Qt's shaping at all (it does when Qt uses the system's HarfBuzz).
    static bool works();
    // The UTF-16 units shaped since the probe was made.
    qint64 units() const;

private:
    qint64 m_before;
};
