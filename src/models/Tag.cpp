/*
 * Turns typed text into tags: parse() cuts it into pieces, normalize() gives each its one form or
 * drops it, and unique() runs last because repeats may show only after normalizing.
 */
#include "models/Tag.h"

#include "models/Text.h"

#include <QSet>

std::optional<QString> Tag::normalize(const QString& text)
{
    QString lowered = Text::trimmed(text).toLower();
    qsizetype start = 0;
    while (start < lowered.size() && lowered[start] == u'#')
        ++start;

    QString joined;
    joined.reserve(lowered.size() - start);
    bool pendingSeparator = false;
    for (qsizetype i = start; i < lowered.size(); ++i) {
        const QChar c = lowered[i];
        if (c == u',' || c.isSpace()) {
            // Separators before the first kept character add no hyphen, and one at the end is
            // never written: "a , b," gives "a-b".
            pendingSeparator = !joined.isEmpty();
            continue;
        }
        if (pendingSeparator) {
            joined.append(u'-');
            pendingSeparator = false;
        }
        joined.append(c);
    }

    QString tag = Text::leftCharacters(joined, maximumLength);
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

QStringList Tag::unique(const QStringList& tags)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& tag : tags) {
        if (!seen.contains(tag)) {
            seen.insert(tag);
            result.append(tag);
        }
    }
    return result;
}

QStringList Tag::parse(const QString& text)
{
    QString spaced = text;
    // A "#" starts a new piece even without a space: "a#b" becomes "a,#b", two tags.
    spaced.replace(u'#', QStringLiteral(",#"));
    QStringList tags;
    for (const QString& piece : spaced.split(u',', Qt::SkipEmptyParts)) {
        if (auto tag = normalize(piece))
            tags.append(*tag);
    }
    return unique(tags);
}
