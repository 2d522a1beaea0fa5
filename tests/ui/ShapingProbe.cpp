#include "ShapingProbe.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace {
std::atomic<qint64> shapedUnits{0};
} // namespace

// HarfBuzz's own function, which Qt calls with each piece of text it shapes: counted, then handed on.
extern "C" void hb_buffer_add_utf16(void* buffer, const std::uint16_t* text, int textLength,
                                    unsigned int itemOffset, int itemLength)
{
    using Next = void (*)(void*, const std::uint16_t*, int, unsigned int, int);
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "hb_buffer_add_utf16"));
    shapedUnits += itemLength >= 0 ? itemLength : qint64(textLength) - qint64(itemOffset);
    next(buffer, text, textLength, itemOffset, itemLength);
}

ShapingProbe::ShapingProbe() : m_before(shapedUnits.load()) {}

bool ShapingProbe::works()
{
    const ShapingProbe probe;
    static int round = 0; // a text no cache has seen
    const QString text = QStringLiteral("probe %1 of the text shaper").arg(++round);
    QFontMetricsF(QFont()).horizontalAdvance(text);
    return probe.units() >= text.size();
}

qint64 ShapingProbe::units() const
{
    return shapedUnits.load() - m_before;
}
