#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Decimal numbers in bookmark files ("1700000000", "13300000000000000", "1.7e9").
namespace NumberText {

// The text as a floating-point number, as QString::toDouble reads it; none when it is not one.
// Plain digit strings, by far the most common, skip Qt's locale-aware parser, which is slow.
inline std::optional<double> toDouble(QStringView text)
{
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 value = 0;
        bool digitsOnly = true;
        for (QChar c : text) {
            if (c < u'0' || c > u'9') {
                digitsOnly = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digitsOnly)
            return static_cast<double>(value);
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace NumberText
