#include "store/LibraryFile.h"

#include "models/Dates.h"
#include "platform/core/LargePages.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Unwinds the whole decode at the first value of the wrong form.
struct Malformed {};

[[noreturn]] void fail()
{
    throw Malformed{};
}

bool isNull(element value)
{
    return value.type() == element_type::NULL_VALUE;
}

std::string_view text(element value)
{
    std::string_view view;
    if (value.get_string().get(view) != simdjson::SUCCESS || view.size() > size_t(LibraryFile::longestString))
        fail();
    return view;
}

QString string(element value)
{
    const std::string_view view = text(value);
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

bool boolean(element value)
{
    bool result = false;
    if (value.get_bool().get(result) != simdjson::SUCCESS)
        fail();
    return result;
}

qint64 integer(element value)
{
    switch (value.type()) {
    case element_type::INT64: {
        int64_t result = 0;
        if (value.get_int64().get(result) != simdjson::SUCCESS)
            fail();
        return result;
    }
    case element_type::DOUBLE: {
        // "1e3" is a whole number written with an exponent; a fraction is not an integer.
        double result = 0;
        if (value.get_double().get(result) != simdjson::SUCCESS)
            fail();
        if (!std::isfinite(result) || result != std::trunc(result) || result < -9223372036854775808.0 ||
            result >= 9223372036854775808.0)
            fail();
        return static_cast<qint64>(result);
    }
    default: // UINT64 only holds values beyond the signed range
        fail();
    }
}

// The value of each hexadecimal digit, 0xFF for every other byte.
constexpr std::array<quint8, 256> hexValues = [] {
    std::array<quint8, 256> table{};
    table.fill(0xFF);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = static_cast<quint8>(c);
    for (int c = 0; c < 6; ++c) {
        table['a' + c] = static_cast<quint8>(10 + c);
        table['A' + c] = static_cast<quint8>(10 + c);
    }
    return table;
}();

// The 36-character hyphenated form, in either letter case. Parsed by hand: a library holds one
// identifier per bookmark, and this runs at every start.
QUuid uuid(element value)
{
    const std::string_view view = text(value);
    if (view.size() != 36 || view[8] != '-' || view[13] != '-' || view[18] != '-' || view[23] != '-')
        fail();
    // Where each byte's two digits start.
    static constexpr std::array<quint8, 16> starts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<quint8, 16> bytes{};
    unsigned invalid = 0;
    for (size_t i = 0; i < 16; ++i) {
        const quint8 high = hexValues[static_cast<quint8>(view[starts[i]])];
        const quint8 low = hexValues[static_cast<quint8>(view[starts[i] + 1])];
        invalid |= high | low;
        bytes[i] = static_cast<quint8>(high << 4 | low);
    }
    if (invalid & 0xF0)
        fail();
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), 16));
}

QDateTime date(element value)
{
    std::optional<QDateTime> result = Dates::fromLibraryText(text(value));
    if (!result)
        fail();
    return *result;
}

// An optional date: a well-formed date the library cannot hold (before 1970-01-01T00:00:01Z, say)
// counts as no date; anything malformed fails the document.
std::optional<QDateTime> optionalDate(element value)
{
    const std::string_view view = text(value);
    std::optional<QDateTime> result = Dates::fromLibraryText(view);
    if (!result && !Dates::isWellFormedLibraryText(view))
        fail();
    return result;
}

URL url(element value)
{
    std::optional<URL> result = URL::fromString(string(value));
    if (!result)
        fail();
    return *result;
}

array arrayOf(element value)
{
    array result;
    if (value.get_array().get(result) != simdjson::SUCCESS)
        fail();
    return result;
}

object objectOf(element value)
{
    object result;
    if (value.get_object().get(result) != simdjson::SUCCESS)
        fail();
    return result;
}

QStringList strings(element value)
{
    const array items = arrayOf(value);
    QStringList result;
    result.reserve(static_cast<qsizetype>(items.size()));
    for (element item : items)
        result.append(string(item));
    return result;
}

QSet<QUuid> uuidSet(element value)
{
    QSet<QUuid> result;
    for (element item : arrayOf(value))
        result.insert(uuid(item));
    return result;
}

// Whether a member's name is `name`; a comparison the compiler writes out, as every member of
// every bookmark goes through a few.
template <size_t N> bool is(std::string_view key, const char (&name)[N])
{
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// A required member: present and not null.
element required(element value)
{
    if (isNull(value))
        fail();
    return value;
}

template <typename T, typename Read> void optionalMember(element value, std::optional<T>& slot, Read read)
{
    if (isNull(value))
        slot.reset();
    else
        slot = read(value);
}

void requireAll(std::initializer_list<bool> present)
{
    for (bool p : present)
        if (!p)
            fail();
}

// Texts that repeat across a library are made once and shared: the bookmarks of one folder hold
// the same path, and a library has few distinct folder names and tags. So are whole lists: a
// folder's path or a set of tags is one list, made once however many bookmarks hold it. Equal values
// either way; sharing spares allocations (and their memory) per repeat.
class SharedTexts {
public:
    QString interned(std::string_view view)
    {
        const auto found = m_texts.find(view);
        if (found != m_texts.end())
            return found->second;
        QString made = QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
        if (m_texts.size() < remembered)
            m_texts.emplace(view, made);
        return made;
    }

    QStringList list(element value)
    {
        const array items = arrayOf(value);
        m_views.clear();
        size_t hash = 0;
        for (element item : items) {
            const std::string_view view = text(item);
            m_views.push_back(view);
            hash = hash * 1000003 ^ std::hash<std::string_view>{}(view);
        }
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash & mask;
        for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const List& known = m_lists[m_slots[slot] - 1];
            if (known.hash == hash && known.count == m_views.size() &&
                std::equal(m_views.begin(), m_views.end(),
                           m_listViews.begin() + static_cast<std::ptrdiff_t>(known.first)))
                return known.list;
        }
        QStringList result;
        result.reserve(static_cast<qsizetype>(m_views.size()));
        for (std::string_view view : m_views)
            result.append(interned(view));
        if (m_lists.size() < remembered) {
            m_lists.push_back({hash, m_listViews.size(), m_views.size(), result});
            m_listViews.insert(m_listViews.end(), m_views.begin(), m_views.end());
            m_slots[slot] = static_cast<quint32>(m_lists.size());
            if (2 * m_lists.size() > m_slots.size())
                growSlots();
        }
        return result;
    }

    // BrowserKind::fromRawValue of UTF-8 text, without making a QString of it.
    static std::optional<BrowserKind> kind(std::string_view raw)
    {
        static const auto names = [] {
            std::array<QByteArray, BrowserKind::count> utf8;
            for (BrowserKind kind : BrowserKind::allCases())
                utf8[static_cast<size_t>(kind.index())] = kind.rawValue().toUtf8();
            return utf8;
        }();
        for (BrowserKind kind : BrowserKind::allCases())
            if (std::string_view(names[static_cast<size_t>(kind.index())]) == raw)
                return kind;
        return std::nullopt;
    }

private:
    static constexpr size_t remembered = 1 << 16; // a bound on what an odd library makes us hold

    struct List {
        size_t hash;
        size_t first; // of its texts in m_listViews
        size_t count;
        QStringList list;
    };

    // The lists made so far, found by hash through an open-addressed table at most half full.
    void growSlots()
    {
        m_slots.assign(m_slots.size() * 2, 0);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = 0; i < m_lists.size(); ++i) {
            size_t slot = m_lists[i].hash & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = static_cast<quint32>(i + 1);
        }
    }

    // The views point into the parsed document, which outlives this.
    std::unordered_map<std::string_view, QString> m_texts;
    std::vector<List> m_lists;
    std::vector<std::string_view> m_listViews;
    std::vector<quint32> m_slots = std::vector<quint32>(1024, 0); // places in m_lists, plus one
    std::vector<std::string_view> m_views;
};

LinkCheck linkCheck(element value)
{
    LinkCheck check;
    bool hasChecked = false, hasBroken = false;
    for (auto field : objectOf(value)) {
        const std::string_view key = field.key;
        if (is(key, "checked")) {
            check.checked = date(required(field.value));
            hasChecked = true;
        } else if (is(key, "broken")) {
            check.broken = boolean(required(field.value));
            hasBroken = true;
        } else if (is(key, "reason")) {
            optionalMember(field.value, check.reason, string);
        }
    }
    requireAll({hasChecked, hasBroken});
    return check;
}

// Fills a bookmark in place (the list's new last element), sparing a move and a destruction
// per bookmark at every start.
void readBookmark(element value, Bookmark& b, SharedTexts& shared)
{
    bool hasId = false, hasTitle = false, hasURL = false, hasSources = false, hasPath = false,
         hasPlaced = false, hasFavorite = false, hasOpenCount = false;
    for (auto field : objectOf(value)) {
        const std::string_view key = field.key;
        const element v = field.value;
        if (is(key, "id")) {
            b.id = uuid(required(v));
            hasId = true;
        } else if (is(key, "title")) {
            b.title = string(required(v));
            hasTitle = true;
        } else if (is(key, "url")) {
            b.url = url(required(v));
            hasURL = true;
        } else if (is(key, "sources")) {
            BrowserKindSet sources;
            for (element item : arrayOf(required(v))) {
                const std::optional<BrowserKind> kind = SharedTexts::kind(text(item));
                if (!kind)
                    fail();
                sources.insert(*kind);
            }
            b.sources = sources;
            hasSources = true;
        } else if (is(key, "originalPath")) {
            b.originalPath = shared.list(required(v));
            hasPath = true;
        } else if (is(key, "dateAdded")) {
            b.dateAdded = isNull(v) ? std::nullopt : optionalDate(v);
        } else if (is(key, "categoryID")) {
            optionalMember(v, b.categoryID, uuid);
        } else if (is(key, "isManuallyPlaced")) {
            b.isManuallyPlaced = boolean(required(v));
            hasPlaced = true;
        } else if (is(key, "isFavorite")) {
            b.isFavorite = boolean(required(v));
            hasFavorite = true;
        } else if (is(key, "lastOpened")) {
            b.lastOpened = isNull(v) ? std::nullopt : optionalDate(v);
        } else if (is(key, "openCount")) {
            b.openCount = integer(required(v));
            hasOpenCount = true;
        } else if (is(key, "linkCheck")) {
            optionalMember(v, b.linkCheck, linkCheck);
        } else if (is(key, "tags")) {
            optionalMember(v, b.tags, [&shared](element tags) { return shared.list(tags); });
        }
    }
    requireAll({hasId, hasTitle, hasURL, hasSources, hasPath, hasPlaced, hasFavorite, hasOpenCount});
}

BookmarkCategory category(element value)
{
    static const BookmarkCategory blank;
    BookmarkCategory c = blank;
    bool hasId = false, hasName = false, hasSymbol = false, hasColor = false, hasSummary = false;
    for (auto field : objectOf(value)) {
        const std::string_view key = field.key;
        const element v = field.value;
        if (is(key, "id")) {
            c.id = uuid(required(v));
            hasId = true;
        } else if (is(key, "name")) {
            c.name = string(required(v));
            hasName = true;
        } else if (is(key, "symbol")) {
            c.symbol = string(required(v));
            hasSymbol = true;
        } else if (is(key, "colorIndex")) {
            c.colorIndex = integer(required(v));
            hasColor = true;
        } else if (is(key, "summary")) {
            c.summary = string(required(v));
            hasSummary = true;
        }
    }
    requireAll({hasId, hasName, hasSymbol, hasColor, hasSummary});
    return c;
}

QList<BookmarkCategory> categories(element value)
{
    const array items = arrayOf(value);
    QList<BookmarkCategory> result;
    result.reserve(static_cast<qsizetype>(items.size()));
    for (element item : items)
        result.append(category(item));
    return result;
}

Arrangement arrangement(element value)
{
    Arrangement a;
    bool hasCategories = false, hasPlacements = false, hasManual = false, hasSavedAt = false;
    for (auto field : objectOf(value)) {
        const std::string_view key = field.key;
        const element v = field.value;
        if (is(key, "categories")) {
            a.categories = categories(required(v));
            hasCategories = true;
        } else if (is(key, "placements")) {
            // One flat array alternating bookmark id and category id.
            a.placements.clear();
            std::optional<QUuid> bookmarkID;
            for (element item : arrayOf(required(v))) {
                if (bookmarkID) {
                    a.placements.insert(*bookmarkID, uuid(item));
                    bookmarkID.reset();
                } else {
                    bookmarkID = uuid(item);
                }
            }
            if (bookmarkID)
                fail();
            hasPlacements = true;
        } else if (is(key, "manual")) {
            a.manual = uuidSet(required(v));
            hasManual = true;
        } else if (is(key, "members")) {
            optionalMember(v, a.members, uuidSet);
        } else if (is(key, "lastOrganized")) {
            a.lastOrganized = isNull(v) ? std::nullopt : optionalDate(v);
        } else if (is(key, "organizedBy")) {
            optionalMember(v, a.organizedBy, string);
        } else if (is(key, "savedAt")) {
            a.savedAt = date(required(v));
            hasSavedAt = true;
        }
    }
    requireAll({hasCategories, hasPlacements, hasManual, hasSavedAt});
    return a;
}

QMap<QString, QDateTime> datesByPath(element value)
{
    QMap<QString, QDateTime> result;
    for (auto field : objectOf(value)) {
        const std::string_view key = field.key;
        if (key.size() > size_t(LibraryFile::longestString))
            fail();
        result.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                      date(required(field.value)));
    }
    return result;
}

LibrarySnapshot snapshot(element root)
{
    LibrarySnapshot s;
    bool hasVersion = false, hasBookmarks = false, hasCategories = false;
    for (auto field : objectOf(root)) {
        const std::string_view key = field.key;
        const element v = field.value;
        if (is(key, "version")) {
            s.version = integer(required(v));
            hasVersion = true;
        } else if (is(key, "bookmarks")) {
            const array items = arrayOf(required(v));
            s.bookmarks.clear();
            s.bookmarks.reserve(static_cast<qsizetype>(items.size()));
            LargePages::prefer(s.bookmarks.data(),
                               static_cast<size_t>(s.bookmarks.capacity()) * sizeof(Bookmark));
            static const Bookmark blank; // copying it avoids minting a random id that is replaced at once
            SharedTexts shared;
            for (element item : items) {
                s.bookmarks.append(blank);
                readBookmark(item, s.bookmarks.last(), shared);
            }
            hasBookmarks = true;
        } else if (is(key, "categories")) {
            s.categories = categories(required(v));
            hasCategories = true;
        } else if (is(key, "lastOrganized")) {
            s.lastOrganized = isNull(v) ? std::nullopt : optionalDate(v);
        } else if (is(key, "lastImported")) {
            s.lastImported = isNull(v) ? std::nullopt : optionalDate(v);
        } else if (is(key, "organizedBy")) {
            optionalMember(v, s.organizedBy, string);
        } else if (is(key, "deletedKeys")) {
            optionalMember(v, s.deletedKeys, strings);
        } else if (is(key, "syncedSources")) {
            optionalMember(v, s.syncedSources, datesByPath);
        } else if (is(key, "previousArrangement")) {
            optionalMember(v, s.previousArrangement, arrangement);
        } else if (is(key, "syncBlockedKeys")) {
            optionalMember(v, s.syncBlockedKeys, strings);
        }
    }
    requireAll({hasVersion, hasBookmarks, hasCategories});
    return s;
}

// Parses the whole document. The parser's tables are sized for it first (as the parse itself would
// size them) and filled in large pages: tables of a library's size are written once, end to end.
bool parse(simdjson::dom::parser& parser, const QByteArray& bytes, element& root)
{
    const size_t length = static_cast<size_t>(bytes.size());
    const size_t capacity = std::max(length, size_t(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY));
    if (length >= (size_t(1) << 22) && parser.allocate(capacity) == simdjson::SUCCESS &&
        parser.doc.allocate(capacity) == simdjson::SUCCESS) {
        // The sizes simdjson gives these tables for the capacity, or less.
        LargePages::prefer(parser.doc.tape.get(), (capacity + 3) * sizeof(uint64_t));
        LargePages::prefer(parser.doc.string_buf.get(), 5 * capacity / 3);
        LargePages::prefer(parser.implementation->structural_indexes.get(),
                           (capacity + 1) * sizeof(uint32_t));
    } // otherwise the parse allocates what it needs, or fails as it would have
    // The parser reads a few bytes past the end; a buffer with that much spare capacity after its
    // data is used as it is (FileSystem::readFile leaves it), any other is copied first. (capacity()
    // counts free space before the data too, which the parser cannot read into; the data pointer,
    // which tells them apart, is reached through a second reference to the same bytes.)
    QByteArray shared = bytes;
    const bool padded = shared.data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    const simdjson::error_code error = parser.parse(bytes.constData(), length, !padded).get(root);
    if (error == simdjson::MEMALLOC)
        throw std::bad_alloc(); // says nothing of the document
    if (error != simdjson::SUCCESS)
        return false;
    // The document is read from its tape alone: the index of the text's structure (four bytes for
    // each brace, comma, colon and value) is released before the library is built from it.
    parser.implementation->structural_indexes.reset();
    return true;
}

} // namespace

std::optional<LibrarySnapshot> LibraryFile::decode(const QByteArray& bytes)
{
    QByteArray shared = bytes;
    return decode(std::move(shared));
}

std::optional<LibrarySnapshot> LibraryFile::decode(QByteArray&& bytes)
{
    simdjson::dom::parser parser;
    element root;
    if (!parse(parser, bytes, root) || root.type() != element_type::OBJECT)
        return std::nullopt;
    // The tape holds every value and the parser's buffer every text: the bytes are not read again.
    bytes = QByteArray();
    try {
        return snapshot(root);
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::optional<qsizetype> LibraryFile::bookmarkCount(const QByteArray& bytes)
{
    simdjson::dom::parser parser;
    element root;
    if (!parse(parser, bytes, root))
        return std::nullopt;
    // The last "bookmarks" of the root counts, as in decode(); every one must be an array.
    object members;
    if (root.get_object().get(members) != simdjson::SUCCESS)
        return std::nullopt;
    std::optional<qsizetype> count;
    for (auto member : members) {
        if (!is(member.key, "bookmarks"))
            continue;
        array items;
        if (member.value.get_array().get(items) != simdjson::SUCCESS)
            return std::nullopt;
        count = 0; // array::size() saturates for very long arrays
        for ([[maybe_unused]] element item : items)
            ++*count;
    }
    return count;
}

std::optional<qsizetype> LibraryFile::scannedBookmarkCount(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto skipSpace = [&] {
        while (at < end && isSpace(*at))
            ++at;
    };
    // Moves past the string that starts at `at` (on its opening quote); false when it never closes.
    // A quote closes it unless an odd run of backslashes stands before it. Texts are most of a
    // library's bytes: they are crossed by memchr, not byte by byte.
    auto skipString = [&] {
        ++at;
        for (;;) {
            const auto* quote = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
            if (!quote) {
                at = end;
                return false;
            }
            const char* run = quote;
            while (run > at && run[-1] == '\\')
                --run;
            at = quote + 1;
            if ((quote - run) % 2 == 0)
                return true;
        }
    };

    // The items of the array that starts at `at` (on its "["), leaving `at` past its end; none when
    // it never closes. Items are separated by the commas directly inside it.
    auto countItems = [&]() -> std::optional<qsizetype> {
        ++at;
        skipSpace();
        if (at < end && *at == ']') {
            ++at;
            return 0;
        }
        qsizetype count = 1;
        int inner = 0;
        while (at < end) {
            const char d = *at;
            if (d == '"') {
                if (!skipString())
                    return std::nullopt;
                continue;
            }
            ++at;
            if (d == '[' || d == '{')
                ++inner;
            else if (d == ']' || d == '}') {
                if (inner == 0)
                    return count;
                --inner;
            } else if (d == ',' && inner == 0)
                ++count;
        }
        return std::nullopt;
    };

    skipSpace();
    if (at == end || *at != '{')
        return std::nullopt;
    ++at;
    // The reader takes the last value of a key written twice: the count is that of the last
    // "bookmarks", known only once the root object ends.
    std::optional<qsizetype> count;
    int depth = 1;
    bool expectingKey = true;
    while (at < end) {
        const char c = *at;
        if (c == '"') {
            const char* const start = at;
            if (!skipString())
                return std::nullopt;
            if (depth != 1 || !expectingKey)
                continue;
            expectingKey = false;
            const QByteArrayView key(start + 1, at - start - 2);
            if (key.contains('\\'))
                return std::nullopt; // an escaped key may spell "bookmarks"
            if (key != QByteArrayView("bookmarks"))
                continue;
            skipSpace();
            if (at == end || *at != ':')
                return std::nullopt;
            ++at;
            skipSpace();
            if (at == end || *at != '[')
                return std::nullopt;
            count = countItems();
            if (!count)
                return std::nullopt;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']') {
            if (--depth == 0)
                return count; // none when the root object holds no array
        } else if (c == ',' && depth == 1)
            expectingKey = true;
        ++at;
    }
    return std::nullopt;
}
