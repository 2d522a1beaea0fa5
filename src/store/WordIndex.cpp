#include "store/WordIndex.h"

#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "store/TypoDistance.h"

#include <QtConcurrent/QtConcurrentMap>

namespace SearchRanker {

namespace {

size_t hashOf(const char32_t* characters, size_t count)
{
    size_t hash = 1469598103934665603ULL;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ characters[i]) * 1099511628211ULL;
    return hash ^ (hash >> 29);
}

// A bit standing for a UTF-16 unit: a text holding a unit has its bit set, so a word with a bit the
// text lacks is nowhere in it. Letters and digits have bits of their own.
quint64 unitBit(char16_t unit)
{
    unsigned bit;
    if (unit >= u'a' && unit <= u'z')
        bit = unit - u'a';
    else if (unit >= u'0' && unit <= u'9')
        bit = 26 + (unit - u'0');
    else
        bit = 36 + unit % 28;
    return quint64(1) << bit;
}

} // namespace

quint64 unitBits(QStringView text, char16_t* any)
{
    quint64 bits = 0;
    char16_t all = 0;
    for (const QChar c : text) {
        bits |= unitBit(c.unicode());
        all |= c.unicode();
    }
    if (any)
        *any |= all;
    return bits;
}

quint32 Records::Tables::wordNumber(const char32_t* word, size_t count)
{
    if (table.size() < 2 * (words.size() + 1))
        grow();
    const size_t mask = table.size() - 1;
    for (size_t at = hashOf(word, count) & mask;; at = (at + 1) & mask) {
        const quint32 held = table[at];
        if (held == 0) {
            const auto number = static_cast<quint32>(words.size());
            words.push_back(WordRun{static_cast<quint32>(characters.size()), static_cast<quint32>(count)});
            characters.insert(characters.end(), word, word + count);
            table[at] = number + 1;
            return number;
        }
        const WordRun run = words[held - 1];
        if (run.count == count && std::equal(word, word + count, characters.data() + run.start))
            return held - 1;
    }
}

void Records::Tables::grow()
{
    size_t size = 1024; // a power of two
    while (size < 4 * (words.size() + 1))
        size *= 2;
    std::vector<quint32> larger(size, 0);
    const size_t mask = larger.size() - 1;
    for (size_t number = 0; number < words.size(); ++number) {
        size_t at = hashOf(characters.data() + words[number].start, words[number].count) & mask;
        while (larger[at] != 0)
            at = (at + 1) & mask;
        larger[at] = static_cast<quint32>(number + 1);
    }
    table = std::move(larger);
}

Index::Word::Word(const Records& records, const QueryWord& word) : m_records(records), m_word(word)
{
    const Records::Tables& t = *records.m_tables;
    m_units = unitBits(word.text);
    const char16_t only = word.text.size() == 1 ? word.text[0].unicode() : 0;
    m_letter = (only >= u'a' && only <= u'z') || (only >= u'0' && only <= u'9') ? only : 0;
    m_hostWeights = Weights(t.hostUnits.size());
    m_folderWeights = Weights(t.folderUnits.size());
    m_tagWeights = Weights(t.tagUnits.size());
}

void Index::Word::weighAllTables()
{
    for (quint32 i = 0; i < m_hostWeights.size; ++i)
        hostWeight(i);
    for (quint32 i = 0; i < m_folderWeights.size; ++i)
        folderWeight(i);
    for (quint32 i = 0; i < m_tagWeights.size; ++i)
        tagWeight(i);
}

void Index::Word::scanAll()
{
    const std::vector<Records::TextSpan>& starts = m_records.m_textSpans;
    const size_t n = starts.size();
    if (!m_records.m_inOrder || m_word.text.size() < 2 || n == 0 || n != m_records.m_entries.size())
        return;
    m_textWeights.assign(n, 0);
    const QStringView all = m_records.allText();
    const QStringView w = m_word.text;
    // Weighs records first ..< last, by their texts alone: a place where the word would run on into
    // the next record holds it in neither.
    auto scan = [&](size_t first, size_t last) {
        const QStringView texts = all.first(last < n ? qsizetype(starts[last].start) : all.size());
        size_t r = first;
        for (qsizetype at = Text::indexOf(texts, w, starts[first].start); at >= 0;) {
            // The record holding `at`: the last one starting at or before it, found by steps
            // doubling from the record before.
            size_t below = r, step = 1;
            while (below + step < last && starts[below + step].start <= at) {
                below += step;
                step *= 2;
            }
            r = static_cast<size_t>(
                    std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(below) + 1,
                                     starts.begin() +
                                         static_cast<std::ptrdiff_t>(std::min(last, below + step)),
                                     at, [](qsizetype a, Records::TextSpan s) { return a < s.start; }) -
                    starts.begin()) -
                1;
            // The record's texts run to where the next one's begin.
            const qsizetype start = starts[r].start;
            const qsizetype end = r + 1 < n ? qsizetype(starts[r + 1].start) : all.size();
            const QStringView title = all.sliced(start, starts[r].titleLength);
            m_textWeights[r] = static_cast<quint8>(
                textWeight(title, all.sliced(start + title.size(), end - start - title.size()), at - start));
            if (r + 1 >= last)
                break;
            // Later places in this record add nothing: go on from the next one.
            at = Text::indexOf(texts, w, std::max(at + 1, end));
        }
    };
    // A library's texts take about a millisecond to read through: in parts on several threads
    // when there are many, each part weighing its own records.
    constexpr size_t perPart = 16384;
    if (n < 2 * perPart || !BackgroundPool::isParallel()) {
        scan(0, n);
    } else {
        std::vector<size_t> parts;
        for (size_t first = 0; first < n; first += perPart)
            parts.push_back(first);
        QtConcurrent::blockingMap(BackgroundPool::instance(), parts,
                                  [&](size_t first) { scan(first, std::min(n, first + perPart)); });
    }
    m_scanned = true;
}

void Index::Word::prepareForgiving()
{
    const Records::Tables& tables = *m_records.m_tables;
    const QList<char32_t>& q = m_word.characters;
    const qsizetype n = q.size();
    const qsizetype tolerance = n > 6 ? 2 : 1;
    m_closeWords.assign(tables.words.size(), 0);
    for (size_t i = 0; i < tables.words.size(); ++i) {
        const Records::WordRun run = tables.words[i];
        const char32_t* letters = tables.characters.data() + run.start;
        if (static_cast<qsizetype>(run.count) < n - tolerance ||
            (letters[0] != q[0] && letters[0] != q[1])) // ruled out as closeToAWord rules it out
            continue;
        m_closeWords[i] = closeToWord(q.constData(), n, letters, run.count) ? 1 : 0;
    }
    auto anyClose = [&](Records::WordRun run) {
        for (quint32 k = run.start; k < run.start + run.count; ++k)
            if (m_closeWords[tables.otherWords[k]])
                return true;
        return false;
    };
    m_closeHosts.resize(tables.hostWords.size());
    for (size_t i = 0; i < tables.hostWords.size(); ++i)
        m_closeHosts[i] = anyClose(tables.hostWords[i]) ? 1 : 0;
    m_closeFolders.resize(tables.folders.size());
    for (size_t i = 0; i < tables.folders.size(); ++i)
        m_closeFolders[i] = anyClose(tables.folders[i].words) ? 1 : 0;
}

int Index::Word::weighHost(quint32 number) const
{
    const Records::Tables& t = *m_records.m_tables;
    if ((t.hostUnits[number] & m_units) != m_units)
        return 0;
    const QStringView host = Records::Tables::slice(t.hostText, t.hostStart, number);
    return Text::hasCharacterPrefix(host, m_word.text)   ? 10
           : Text::containsCharacters(host, m_word.text) ? 6
                                                         : 0;
}

int Index::Word::weighFolder(quint32 number) const
{
    const Records::Tables& t = *m_records.m_tables;
    return (t.folderUnits[number] & m_units) == m_units &&
                   Text::containsCharacters(Records::Tables::slice(t.folderText, t.folderStart, number),
                                            m_word.text)
               ? 4
               : 0;
}

int Index::Word::weighTags(quint32 number) const
{
    const Records::Tables& t = *m_records.m_tables;
    if ((t.tagUnits[number] & m_units) != m_units) // also no tags (0)
        return 0;
    int weight = 0;
    // Read as const: these lists are shared with the tables' keys, and a non-const begin()
    // would detach them, on several threads at once.
    for (const QString& tag : std::as_const(t.tagSets[number])) {
        if (Text::sameUnits(tag, m_word.text))
            return 11;
        if (Text::hasCharacterPrefix(tag, m_word.text))
            weight = 7;
    }
    return weight;
}

int Index::Word::textWeight(QStringView title, QStringView url, qsizetype at) const
{
    const QStringView w = m_word.text;
    const qsizetype n = w.size();
    // No place before `at` holds the units, so none in the title when they run past its end there.
    if (at + n <= title.size()) {
        const qsizetype inTitle =
            Text::isCharacterBoundary(title, at) && Text::isCharacterBoundary(title, at + n)
                ? at
                : Text::findCharacters(title, w);
        if (inTitle >= 0)
            return inTitle == 0 ? 12 : 8;
    }
    const qsizetype inURL = at - title.size();
    if (inURL >= 0 && inURL + n <= url.size() && Text::isCharacterBoundary(url, inURL) &&
        Text::isCharacterBoundary(url, inURL + n))
        return 3;
    return Text::containsCharacters(url, w) ? 3 : 0;
}

} // namespace SearchRanker
