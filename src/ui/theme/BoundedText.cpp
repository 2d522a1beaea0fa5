#include "ui/theme/BoundedText.h"

#include "models/Text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace BoundedText {

namespace {

constexpr qsizetype unitsPerCharacter = 8;
constexpr qreal narrowestAdvance = 1.5;
constexpr char16_t ellipsis = u'…';

// The length in UTF-16 units of the first `characters` characters of the text, at most `maxUnits`
// units; a first character longer than that is cut between code points.
qsizetype prefixLength(QStringView text, qsizetype characters, qsizetype maxUnits)
{
    // Whether a character ends at a place depends on the units before it and on the code point
    // after it: two units beyond the limit tell it for every place up to the limit.
    const QStringView window = text.first(std::min(text.size(), maxUnits + 2));
    qsizetype end = 0;
    qsizetype count = 0;
    bool full = false;
    Text::forEachCharacter(window, [&](qsizetype start, qsizetype length) {
        if (full || count == characters || start + length > maxUnits) {
            full = true;
            return;
        }
        end = start + length;
        ++count;
    });
    if (count == 0) {
        end = std::min(text.size(), maxUnits);
        if (end > 1 && end < text.size() && text[end - 1].isHighSurrogate())
            --end;
    }
    return end;
}

} // namespace

qsizetype charactersFor(qreal width, int lines)
{
    const qreal perLine = std::ceil(std::max<qreal>(0, width) / narrowestAdvance) + 1;
    return qsizetype(perLine) * std::max(1, lines);
}

QString cut(const QString& text, qsizetype characters)
{
    if (text.size() <= characters) // never more characters than units
        return text;
    if (characters <= 0)
        return QString(QChar(ellipsis));
    const qsizetype end = prefixLength(text, characters, characters * unitsPerCharacter);
    if (end >= text.size())
        return text;
    return text.left(end) + QChar(ellipsis);
}

QString elided(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    return metrics.elidedText(cut(text, charactersFor(width)), Qt::ElideRight, width);
}

QString elided(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(cut(text, charactersFor(width)), Qt::ElideRight, width);
}

QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (maxLines <= 0 || text.isEmpty())
        return lines;
    const QString shown = cut(text, charactersFor(width, maxLines));
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF metrics(font);
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(1, width));
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < shown.size()) {
            lines.append(metrics.elidedText(shown.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QString menuText(const QString& text)
{
    return cut(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace BoundedText
