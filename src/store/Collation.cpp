#include "store/Collation.h"

#include "platform/core/BackgroundPool.h"

#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace {

// Below this many texts the threads cost more than they save.
constexpr size_t parallelTexts = 16384;
constexpr size_t textsPerChunk = 4096;

UCollator* collatorOf(void* collator)
{
    return static_cast<UCollator*>(collator);
}

// The first eight bytes of a key as a number that compares as the keys do (shorter keys padded
// with zeros, so equal numbers need the whole keys).
quint64 prefixOf(std::string_view key)
{
    quint64 prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

bool same(const QString& a, const QString& b)
{
    return a.isSharedWith(b) || a == b;
}

} // namespace

void NameCollation::Keys::append(std::string_view key)
{
    m_bytes.append(key);
    m_starts.push_back(m_bytes.size());
}

void NameCollation::Keys::reserve(size_t count, size_t bytes)
{
    m_starts.reserve(count + 1);
    m_bytes.reserve(bytes);
}

NameCollation::NameCollation() : m_locale(QLocale().name())
{
    const QLocale locale;
    // The C and POSIX locales (LANG=C.UTF-8) name no language: they get the root order, which sorts
    // as people read, where QCollator would compare bytes and put every capital letter first.
    const QByteArray name = locale.language() == QLocale::C
                                ? QByteArrayLiteral("root")
                                : locale.bcp47Name().replace(u'-', u'_').toLatin1();
    // The settings of QCollator with numeric mode on and letter case ignored.
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    // Text below U+0300 is in the form the collator checks for (FCD) already; without the check
    // its keys come the same, only sooner.
    UCollator* plain = U_SUCCESS(status) ? ucol_clone(collator, &status) : nullptr;
    ucol_setAttribute(plain, UCOL_NORMALIZATION_MODE, UCOL_OFF, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        ucol_close(plain);
        return;
    }
    m_collators = {collator, plain};
}

NameCollation::~NameCollation()
{
    close(m_collators);
}

NameCollation::Collators NameCollation::copy(const Collators& collators)
{
    // Each thread keys with collators of its own.
    if (!collators.checked)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    Collators made{ucol_clone(collatorOf(collators.checked), &status),
                   ucol_clone(collatorOf(collators.plain), &status)};
    if (U_FAILURE(status)) {
        close(made);
        return {};
    }
    return made;
}

void NameCollation::close(const Collators& collators)
{
    if (collators.checked)
        ucol_close(collatorOf(collators.checked));
    if (collators.plain)
        ucol_close(collatorOf(collators.plain));
}

void NameCollation::appendKey(const Collators& collators, QStringView text, std::string& buffer,
                              Keys& keys) const
{
    if (!collators.checked) { // no collator could be made: the UTF-8 bytes
        keys.append(text.toUtf8().toStdString());
        return;
    }
    const bool low = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
    void* collator = low ? collators.plain : collators.checked;
    const auto length = static_cast<int32_t>(text.size());
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    buffer.resize(buffer.capacity());
    int32_t size =
        ucol_getSortKey(collatorOf(collator), units, length, reinterpret_cast<uint8_t*>(buffer.data()),
                        static_cast<int32_t>(buffer.size()));
    if (static_cast<size_t>(size) > buffer.size()) {
        buffer.resize(static_cast<size_t>(size));
        size = ucol_getSortKey(collatorOf(collator), units, length, reinterpret_cast<uint8_t*>(buffer.data()),
                               static_cast<int32_t>(buffer.size()));
    }
    // The key ends with a zero byte and holds no other: without it, keys compare the same.
    keys.append(std::string_view(buffer.data(), size > 0 ? static_cast<size_t>(size - 1) : 0));
}

NameCollation::Keys NameCollation::keys(const std::vector<QStringView>& texts) const
{
    struct Chunk {
        size_t begin = 0;
        size_t end = 0;
        Keys keys;
    };
    auto make = [this, &texts](Chunk& chunk, const Collators& collators) {
        std::string buffer;
        buffer.reserve(256);
        chunk.keys.reserve(chunk.end - chunk.begin, (chunk.end - chunk.begin) * 48);
        for (size_t i = chunk.begin; i < chunk.end; ++i)
            appendKey(collators, texts[i], buffer, chunk.keys);
    };
    const int threads = BackgroundPool::instance()->maxThreadCount();
    if (texts.size() < parallelTexts || threads < 2) {
        Chunk all{0, texts.size(), {}};
        make(all, m_collators);
        return std::move(all.keys);
    }
    std::vector<Chunk> chunks;
    for (size_t begin = 0; begin < texts.size(); begin += textsPerChunk)
        chunks.push_back(Chunk{begin, std::min(texts.size(), begin + textsPerChunk), {}});
    QtConcurrent::blockingMap(BackgroundPool::instance(), chunks, [&](Chunk& chunk) {
        const Collators own = copy(m_collators);
        if (own.checked || !m_collators.checked)
            make(chunk, own);
        else // no copy: ICU allows keying with one collator on several threads
            make(chunk, m_collators);
        close(own);
    });
    Keys result;
    size_t bytes = 0;
    for (const Chunk& chunk : chunks)
        bytes += chunk.keys.m_bytes.size();
    result.reserve(texts.size(), bytes);
    for (const Chunk& chunk : chunks)
        for (size_t i = 0; i < chunk.keys.size(); ++i)
            result.append(chunk.keys.at(i));
    return result;
}

namespace {

struct Entry {
    quint64 prefix; // eight bytes of the key from the offset sorted at
    quint32 index;
};

// Sorts entries whose keys agree before `offset` by the rest of their keys: by eight bytes at a
// time, packed into integers, so most comparisons are of two numbers.
void sortFrom(Entry* first, Entry* last, const NameCollation::Keys& keys, size_t offset)
{
    auto rest = [&](const Entry& e) {
        const std::string_view key = keys.at(e.index);
        return key.substr(std::min(offset, key.size()));
    };
    if (last - first < 32) {
        std::sort(first, last, [&](const Entry& a, const Entry& b) {
            const std::string_view x = rest(a), y = rest(b);
            return x != y ? x < y : keys.at(a.index).size() < keys.at(b.index).size();
        });
        return;
    }
    bool longer = false; // some key goes on past these eight bytes
    for (Entry* e = first; e != last; ++e) {
        const std::string_view key = rest(*e);
        e->prefix = prefixOf(key);
        longer = longer || key.size() > 8;
    }
    std::sort(first, last, [](const Entry& a, const Entry& b) { return a.prefix < b.prefix; });
    for (Entry* run = first; run != last;) {
        Entry* end = run + 1;
        while (end != last && end->prefix == run->prefix)
            ++end;
        if (end - run > 1) {
            if (longer)
                sortFrom(run, end, keys, offset + 8);
            else // equal bytes to the end: only a zero byte of padding can tell them apart
                std::sort(run, end, [&](const Entry& a, const Entry& b) {
                    return keys.at(a.index).size() < keys.at(b.index).size();
                });
        }
        run = end;
    }
}

} // namespace

std::vector<quint32> NameCollation::sorted(const Keys& keys)
{
    std::vector<Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        entries[i].index = static_cast<quint32>(i);
    sortFrom(entries.data(), entries.data() + entries.size(), keys, 0);
    std::vector<quint32> order(keys.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].index;
    return order;
}

std::vector<quint32> NameCollation::merged(const Keys& keys, const std::vector<quint32>& a,
                                           const std::vector<quint32>& b)
{
    std::vector<quint32> result(a.size() + b.size());
    std::merge(a.cbegin(), a.cend(), b.cbegin(), b.cend(), result.begin(),
               [&keys](quint32 x, quint32 y) { return keys.at(x) < keys.at(y); });
    return result;
}

std::vector<quint32> NameCollation::ranks(const Keys& keys, const std::vector<quint32>& sorted)
{
    std::vector<quint32> ranks(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys.at(sorted[i - 1]) != keys.at(sorted[i]))
            ++rank;
        ranks[sorted[i]] = rank;
    }
    return ranks;
}

std::vector<quint32> NameCollation::ranks(const std::vector<QString>& texts)
{
    const Keys made = NameCollation().keys(std::vector<QStringView>(texts.cbegin(), texts.cend()));
    return ranks(made, sorted(made));
}

CollationKeys::CollationKeys(Text text, const QList<Bookmark>& bookmarks, const CollationKeys* previous)
    : m_text(text), m_locale(QLocale().name()), m_library(bookmarks)
{
    const NameCollation collation;
    const bool sameKeys = previous && previous->m_locale == m_locale && previous->m_text == text;
    const auto count = static_cast<size_t>(bookmarks.size());

    // Which positions take over a key, which need one made.
    constexpr quint32 none = 0xFFFFFFFF;
    std::vector<quint32> takenFrom(count, none);                                // the previous position
    std::vector<quint32> takenBy(sameKeys ? previous->m_keys.size() : 0, none); // by previous position
    std::vector<quint32> toMake;                                                // positions
    std::vector<QStringView> texts;                                             // the texts to key
    std::vector<quint32> textOf;                                                // by entry of `toMake`
    std::vector<QString> hosts;     // the texts that are not a bookmark's own (views stay put as it grows)
    QHash<QString, quint32> hostAt; // hosts repeat: each is keyed once
    for (qsizetype position = 0; position < bookmarks.size(); ++position) {
        const Bookmark& bookmark = bookmarks[position];
        const std::optional<size_t> old = sameKeys ? previous->slotOf(bookmark, position) : std::nullopt;
        if (old && takenBy[*old] == none && previous->madeFrom(*old, bookmark)) {
            takenBy[*old] = static_cast<quint32>(position);
            takenFrom[static_cast<size_t>(position)] = static_cast<quint32>(*old);
            ++m_reused;
            continue;
        }
        toMake.push_back(static_cast<quint32>(position));
        const QStringView title =
            text == Text::displayTitle ? QStringView(bookmark.title).trimmed() : QStringView();
        if (!title.isEmpty()) { // Bookmark::displayTitle() without a copy
            textOf.push_back(static_cast<quint32>(texts.size()));
            texts.push_back(title);
            continue;
        }
        QString host = bookmark.host();
        const auto known = hostAt.constFind(host);
        if (known != hostAt.cend()) {
            textOf.push_back(*known);
            continue;
        }
        textOf.push_back(static_cast<quint32>(texts.size()));
        hostAt.insert(host, static_cast<quint32>(texts.size()));
        // An untitled bookmark is titled by its host as read.
        hosts.push_back(text == Text::displayTitle ? readableHost(host) : std::move(host));
        texts.push_back(hosts.back());
    }

    // The keys by position, in one block.
    NameCollation::Keys made = collation.keys(texts);
    if (m_reused == 0 && made.size() == count) {
        m_keys = std::move(made); // every text keyed once, in list order
    } else {
        m_keys.reserve(count, made.bytes() + (sameKeys ? previous->m_keys.bytes() : 0));
        for (size_t position = 0, next = 0; position < count; ++position) {
            if (takenFrom[position] != none)
                m_keys.append(previous->m_keys.at(takenFrom[position]));
            else
                m_keys.append(made.at(textOf[next++]));
        }
    }

    // The order: keys taken over keep theirs, the new ones are sorted and merged in.
    if (m_reused > 0) {
        std::vector<quint32> kept;
        kept.reserve(static_cast<size_t>(m_reused));
        for (const quint32 old : previous->m_order)
            if (takenBy[old] != none)
                kept.push_back(takenBy[old]);
        NameCollation::Keys fresh;
        fresh.reserve(toMake.size(), made.bytes());
        for (const quint32 position : toMake)
            fresh.append(m_keys.at(position));
        std::vector<quint32> added = NameCollation::sorted(fresh);
        for (quint32& entry : added)
            entry = toMake[entry];
        m_order = NameCollation::merged(m_keys, kept, added);
    } else {
        m_order = NameCollation::sorted(m_keys);
    }
    m_ranks = NameCollation::ranks(m_keys, m_order);
}

std::optional<size_t> CollationKeys::slotOf(const Bookmark& bookmark, qsizetype position) const
{
    if (position >= 0 && position < m_library.size() && m_library[position].id == bookmark.id)
        return static_cast<size_t>(position);
    // Found by id only when the list moved; most lists never need the index.
    std::call_once(m_indexed, [this] {
        m_index.reserve(m_library.size());
        for (qsizetype position = m_library.size(); position-- > 0;)
            m_index.insert(m_library[position].id,
                           static_cast<quint32>(position)); // the first of equal ids wins
    });
    const auto found = m_index.constFind(bookmark.id);
    return found == m_index.cend() ? std::nullopt : std::optional<size_t>(*found);
}

bool CollationKeys::madeFrom(size_t position, const Bookmark& bookmark) const
{
    // The display title is the title, or the host when the title is blank: both texts decide.
    const Bookmark& source = m_library[static_cast<qsizetype>(position)];
    return same(source.url.absoluteString(), bookmark.url.absoluteString()) &&
           (m_text == Text::host || same(source.title, bookmark.title));
}

std::optional<quint32> CollationKeys::rank(const Bookmark& bookmark, qsizetype position) const
{
    const std::optional<size_t> slot = slotOf(bookmark, position);
    if (!slot || !madeFrom(*slot, bookmark))
        return std::nullopt;
    return m_ranks[*slot];
}

std::vector<quint32> stableOrderByRank(const std::vector<quint32>& ranks, bool descending)
{
    // A counting sort: ranks are dense, so one pass counts and one places.
    quint32 highest = 0;
    for (const quint32 rank : ranks)
        highest = std::max(highest, rank);
    std::vector<quint32> start(ranks.empty() ? 0 : static_cast<size_t>(highest) + 2, 0);
    auto bucket = [&](quint32 rank) { return static_cast<size_t>(descending ? highest - rank : rank); };
    for (const quint32 rank : ranks)
        ++start[bucket(rank) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<quint32> order(ranks.size());
    for (size_t i = 0; i < ranks.size(); ++i)
        order[start[bucket(ranks[i])]++] = static_cast<quint32>(i);
    return order;
}
