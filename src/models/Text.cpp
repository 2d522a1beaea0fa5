#include "models/Text.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace Text {

QString trimmed(const QString& text)
{
    return text.trimmed();
}

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// A UTF-16 unit moved so that units compare in code-point order: surrogates (code points beyond
// U+FFFF) rise above U+E000–U+FFFF.
char32_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

} // namespace

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

namespace {

// Where the text is cut after at most `count` characters and `units` units (see leftCharacters()).
// Whether a character ends at a place depends only on the text before it and the code point that
// starts there, so boundaries are found in a window of the text reaching one code point past the
// furthest place the cut may fall; it starts small and is widened only while it holds too few.
qsizetype characterCut(QStringView text, qsizetype count, qsizetype units)
{
    units = std::min(units, text.size());
    if (count <= 0 || units <= 0)
        return 0;
    // Never more characters than units.
    if (text.size() <= count && units == text.size())
        return units;
    const qsizetype furthest = std::min(text.size(), units + 2); // a surrogate pair past `units`
    qsizetype window = std::min(furthest, 2 * count + 2);
    for (;;) {
        const bool whole = window == text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), window);
        qsizetype cut = 0, seen = 0;
        bool past = false;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            // Beyond `units`, or where the code point that starts there may not be in the window whole.
            if (next > units || (!whole && next > window - 2)) {
                past = next > units;
                break;
            }
            cut = next;
            if (++seen == count)
                return cut;
        }
        // (In the widest window every place the window cannot judge lies past `units`.)
        if (past || whole || window == furthest) {
            if (cut > 0)
                return cut;
            // One character longer than `units`: cut between its code points.
            cut = units;
            if (cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
                --cut;
            return cut;
        }
        window = std::min(furthest, 2 * window);
    }
}

} // namespace

QString leftCharacters(const QString& text, qsizetype count)
{
    return leftCharacters(text, count, text.size());
}

QString leftCharacters(const QString& text, qsizetype count, qsizetype units)
{
    const qsizetype cut = characterCut(text, count, units);
    return cut == text.size() ? text : text.left(cut);
}

QString cutToLongestName(const QString& text)
{
    if (text.size() <= longestName)
        return text; // never more characters than units
    return leftCharacters(text, longestName, 4 * longestName);
}

qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    forEachCharacter(text, [&count](qsizetype, qsizetype) { ++count; });
    return count;
}

bool isWhiteSpace(char32_t character)
{
    return QChar::isSpace(character);
}

QString lowercased(const QString& text)
{
    return text.toLower(); // Qt applies the full (special-casing) mapping and ignores the locale
}

QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString searchForm(const QString& text)
{
    return composed(lowercased(text));
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareCanonical(const QString& a, const QString& b)
{
    return compareCodePoints(composed(a), composed(b));
}

quint64 codePointPrefix(QStringView text, qsizetype start)
{
    quint64 packed = 0;
    for (qsizetype i = start; i < start + 4; ++i)
        packed = (packed << 16) | (i < text.size() ? codePointRank(text[i].unicode()) : 0);
    return packed;
}

bool isLetterOrNumber(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint);
}

bool isCharacterBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return position == 0 || position == text.size();
    const char16_t before = text[position - 1].unicode();
    const char16_t after = text[position].unicode();
    if (before < 0x300 && after < 0x300)
        return !(before == u'\r' && after == u'\n');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.setPosition(position);
    return finder.isAtBoundary();
}

namespace {

// Of the places from i whose first two units match (two bits each in `mask`), the first where the
// rest of the part follows; −1 when none.
inline qsizetype firstWhole(const char16_t* h, qsizetype i, unsigned mask, const char16_t* p, qsizetype rest)
{
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        const qsizetype at = i + bit / 2;
        if (sameUnits(h + at + 2, p + 2, rest))
            return at;
        mask &= ~(3u << bit);
    }
    return -1;
}

#ifdef __SSE2__
// Eight places at a time, for the search for a part of two units or more: whether the first two
// units of the part stand at each place, two bits per place.
struct Lanes128 {
    static constexpr qsizetype places = 8;
    __m128i first;
    __m128i second;
    explicit Lanes128(const char16_t* p)
        : first(_mm_set1_epi16(static_cast<short>(p[0]))), second(_mm_set1_epi16(static_cast<short>(p[1])))
    {
    }
    unsigned pairs(const char16_t* at) const
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, second))));
    }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen places at a time, on processors with AVX2 (most since 2013): a search scans megabytes of
// text per keystroke. Only code compiled for AVX2 (pairSearch() inlined into indexOfWide()) uses it.
struct Lanes256 {
    static constexpr qsizetype places = 16;
    __m256i first;
    __m256i second;
    __attribute__((target("avx2"))) explicit Lanes256(const char16_t* p)
        : first(_mm256_set1_epi16(static_cast<short>(p[0]))),
          second(_mm256_set1_epi16(static_cast<short>(p[1])))
    {
    }
    __attribute__((target("avx2"))) unsigned pairs(const char16_t* at) const
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        return static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, second))));
    }
};
#endif

// The search for a part of two units or more, Lanes::places places at a time: where the first two
// units both match, the rest is compared. The place found, or −1 with `i` where the places left
// are fewer than Lanes::places. Always inline, so that it is compiled for the instructions of the
// function it is inlined into.
template <typename Lanes>
__attribute__((always_inline)) inline qsizetype pairSearch(const char16_t* h, qsizetype& i, qsizetype last,
                                                           const char16_t* p, qsizetype rest)
{
    const Lanes lanes(p);
    for (; i + Lanes::places <= last + 1; i += Lanes::places) {
        const unsigned mask = lanes.pairs(h + i);
        if (const qsizetype at = mask ? firstWhole(h, i, mask, p, rest) : -1; at >= 0)
            return at;
    }
    return -1;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) qsizetype indexOfWide(const char16_t* h, qsizetype& i, qsizetype last,
                                                      const char16_t* p, qsizetype rest)
{
    return pairSearch<Lanes256>(h, i, last, p, rest);
}
#endif

Vectors widestOffered()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2"))
        return Vectors::avx2;
#endif
#ifdef __SSE2__
    return Vectors::sse2;
#else
    return Vectors::none;
#endif
}

const Vectors widest = widestOffered();

} // namespace

Vectors widestVectors()
{
    return widest;
}

qsizetype indexOf(QStringView text, QStringView part, qsizetype from)
{
    return indexOf(text, part, from, widest);
}

qsizetype indexOf(QStringView text, QStringView part, qsizetype from, Vectors vectors)
{
    vectors = std::min(vectors, widest);
    const qsizetype length = part.size();
    if (from < 0)
        from = 0;
    if (length == 0)
        return from <= text.size() ? from : -1;
    const qsizetype last = text.size() - length;
    const char16_t* h = text.utf16();
    const char16_t* p = part.utf16();
    if (length == 1) {
        qsizetype i = from;
#ifdef __SSE2__
        const __m128i unit = _mm_set1_epi16(static_cast<short>(p[0]));
        for (; vectors >= Vectors::sse2 && i + 8 <= text.size(); i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(a, unit)));
            if (mask != 0)
                return i + __builtin_ctz(mask) / 2;
        }
#endif
        for (; i < text.size(); ++i)
            if (h[i] == p[0])
                return i;
        return -1;
    }
    const qsizetype rest = length - 2;
    qsizetype i = from;
#if defined(__x86_64__) && defined(__GNUC__)
    if (vectors >= Vectors::avx2) {
        const qsizetype found = indexOfWide(h, i, last, p, rest);
        if (found >= 0)
            return found;
    }
#endif
#ifdef __SSE2__
    if (vectors >= Vectors::sse2) {
        const qsizetype found = pairSearch<Lanes128>(h, i, last, p, rest);
        if (found >= 0)
            return found;
    }
#endif
    for (; i <= last; ++i)
        if (h[i] == p[0] && h[i + 1] == p[1] && sameUnits(h + i + 2, p + 2, rest))
            return i;
    return -1;
}

bool hasCharacterPrefix(QStringView text, QStringView prefix)
{
    // Unit by unit, inline (QStringView::startsWith() goes through a general comparison): searches
    // ask this of every record.
    return text.size() >= prefix.size() && sameUnits(text.utf16(), prefix.utf16(), prefix.size()) &&
           isCharacterBoundary(text, prefix.size());
}

qsizetype findCharacters(QStringView text, QStringView part)
{
    if (part.isEmpty())
        return 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = indexOf(text, part, from);
        if (at < 0)
            return -1;
        if (isCharacterBoundary(text, at) && isCharacterBoundary(text, at + part.size()))
            return at;
        from = at + 1;
    }
}

char32_t characterID(QStringView character)
{
    if (character.size() == 1 && !character[0].isSurrogate())
        return character[0].unicode();
    if (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    // Longer clusters are rare (combining marks, emoji sequences): number them once each.
    static QMutex mutex;
    static QHash<QString, char32_t> numbers;
    const QMutexLocker locker(&mutex);
    const QString key = character.toString();
    auto found = numbers.constFind(key);
    if (found != numbers.cend())
        return *found;
    const char32_t number = 0x110000 + static_cast<char32_t>(numbers.size());
    numbers.insert(key, number);
    return number;
}

QList<char32_t> characterIDs(QStringView text)
{
    QList<char32_t> ids;
    ids.reserve(text.size());
    forEachCharacter(text, [&](qsizetype start, qsizetype length) {
        ids.append(characterID(text.sliced(start, length)));
    });
    return ids;
}

} // namespace Text
