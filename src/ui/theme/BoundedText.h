#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QFontMetrics;
class QFontMetricsF;
class QPainter;
class QPointF;

// Library texts (titles, addresses, hosts, folder names, tags, category names and descriptions) may
// be a mebibyte long, and Qt shapes the whole of a string before it elides, measures, lays out or
// draws it: one such title held the window for seconds at every paint. Whatever shows a library
// text hands Qt only what could be seen: the first characters that could fill its lines, cut
// between characters, with an ellipsis after a cut. Editors may hold a whole text.
namespace BoundedText {

// The characters of a text shown without a width of its own: tooltips, names heard by a screen
// reader, menu entries and window titles (a line as wide as a screen, or a few lines of a tooltip).
inline constexpr qsizetype lineCharacters = 400;

// The most characters `lines` lines `width` pixels wide can show: no glyph of the fonts used here
// (10 pixels and up) is narrower than 1.5 pixels, zero-width marks apart. A line of those shows
// the ellipsis early.
qsizetype charactersFor(qreal width, int lines = 1);

// The first `characters` characters (grapheme clusters) of the text, and "…" after them when there
// were more. A character counts for at most 8 UTF-16 units, so marks piled onto one letter are cut
// too; only the units kept and two beyond them are read.
QString cut(const QString& text, qsizetype characters = lineCharacters);

// The text elided at its end to fit `width`, as QFontMetrics::elidedText(text, Qt::ElideRight,
// width) gives it, having laid out no more than the line can show.
QString elided(const QString& text, const QFontMetricsF& metrics, qreal width);
QString elided(const QString& text, const QFontMetrics& metrics, int width);

// The text wrapped to `width` (between words, or anywhere in a word longer than a line) in at most
// `maxLines` lines, the last one elided when text is left over; each line trimmed. None for an
// empty text.
QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines);
// Draws those lines from `topLeft` down, a line spacing of the font apart, each laid out once.
void drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QPointF& topLeft,
                 qreal width, int maxLines);

// A menu entry's text: cut, and with "&" doubled, which a menu would read as the mark of its key.
QString menuText(const QString& text);

} // namespace BoundedText
