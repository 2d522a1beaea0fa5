#include "ui/theme/BoundedText.h"

#include "models/Text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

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

namespace {

// A text laid out as wrapped() gives it: the first `kept` lines of `layout` hold the text of theirs,
// and `elided`, when not null, is the last line.
struct Wrapping {
    QString shown;
    std::unique_ptr<QTextLayout> layout;
    int kept = 0;
    QString elided;
};

Wrapping wrap(const QString& text, const QFont& font, qreal width, int maxLines)
{
    Wrapping wrapping;
    if (maxLines <= 0 || text.isEmpty())
        return wrapping;
    wrapping.shown = cut(text, charactersFor(width, maxLines));
    const QString& shown = wrapping.shown;
    wrapping.layout = std::make_unique<QTextLayout>(shown, font);
    QTextLayout& layout = *wrapping.layout;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    while (wrapping.kept < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(1, width));
        if (wrapping.kept == maxLines - 1 && line.textStart() + line.textLength() < shown.size()) {
            wrapping.elided = QFontMetricsF(font).elidedText(shown.mid(line.textStart()).simplified(),
                                                             Qt::ElideRight, width);
            break;
        }
        ++wrapping.kept;
    }
    layout.endLayout();
    return wrapping;
}

} // namespace

QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines)
{
    const Wrapping wrapping = wrap(text, font, width, maxLines);
    QStringList lines;
    for (int i = 0; i < wrapping.kept; ++i) {
        const QTextLine line = wrapping.layout->lineAt(i);
        lines.append(wrapping.shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    if (!wrapping.elided.isNull())
        lines.append(wrapping.elided);
    return lines;
}

void drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QPointF& topLeft,
                 qreal width, int maxLines)
{
    const Wrapping wrapping = wrap(text, font, width, maxLines);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Each line's baseline where the font's own lies, whatever fonts stand in for its characters.
    qreal baseline = topLeft.y() + metrics.ascent();
    for (int i = 0; i < wrapping.kept; ++i) {
        const QTextLine line = wrapping.layout->lineAt(i);
        line.draw(&painter, QPointF(topLeft.x(), baseline - line.ascent()) - line.position());
        baseline += metrics.lineSpacing();
    }
    if (!wrapping.elided.isNull())
        painter.drawText(QPointF(topLeft.x(), baseline), wrapping.elided);
}

QString menuText(const QString& text)
{
    return cut(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace BoundedText
