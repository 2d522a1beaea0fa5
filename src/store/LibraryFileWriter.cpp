#include "store/LibraryFile.h"

#include "models/Dates.h"
#include "platform/core/LargePages.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

QString replacingLoneSurrogates(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            result.append(c);
            result.append(value[++i]);
        } else {
            result.append(c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c);
        }
    }
    return result;
}

// Builds the compact document by hand: the library is written whole at every save,
// and a direct writer is several times faster than going through a JSON tree. Everything is
// written through a cursor into one buffer sized for the whole document (grown only when an
// estimate falls short).
class Writer {
public:
    explicit Writer(qsizetype expectedSize) { reserve(expectedSize); }

    QByteArray take()
    {
        m_out.truncate(m_size);
        return std::move(m_out);
    }

    void begin(char c)
    {
        put(c);
        m_first = true;
    }
    void end(char c)
    {
        put(c);
        m_first = false;
    }

    template <size_t N> void key(const char (&name)[N])
    {
        separator();
        char* out = room(N + 2);
        *out++ = '"';
        std::memcpy(out, name, N - 1);
        out += N - 1;
        *out++ = '"';
        *out++ = ':';
        m_size += N + 2;
        m_first = true; // the value that follows needs no comma
    }

    void string(QStringView value)
    {
        separator();
        appendString(value);
    }

    void rawKey(QStringView name)
    {
        separator();
        appendString(name);
        put(':');
        m_first = true;
    }

    void boolean(bool value)
    {
        separator();
        if (value)
            put("true", 4);
        else
            put("false", 5);
    }

    void integer(qint64 value)
    {
        separator();
        char* out = room(24);
        m_size += std::to_chars(out, out + 24, value).ptr - out;
    }

    void date(const QDateTime& value)
    {
        separator();
        char* out = room(Dates::libraryTextLength + 2);
        out[0] = '"';
        Dates::writeLibraryText(value, out + 1);
        out[Dates::libraryTextLength + 1] = '"';
        m_size += Dates::libraryTextLength + 2;
    }

    void uuid(const QUuid& value)
    {
        separator();
        // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, written in place.
        static constexpr char hex[] = "0123456789ABCDEF";
        char* const text = room(38);
        char* out = text;
        *out++ = '"';
        auto put = [&out](quint64 number, int digits) {
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
                *out++ = hex[(number >> shift) & 0xF];
        };
        put(value.data1, 8);
        *out++ = '-';
        put(value.data2, 4);
        *out++ = '-';
        put(value.data3, 4);
        *out++ = '-';
        for (int i = 0; i < 8; ++i) {
            if (i == 2)
                *out++ = '-';
            put(value.data4[i], 2);
        }
        *out++ = '"';
        m_size += out - text;
    }

    void strings(const QStringList& values)
    {
        begin('[');
        for (const QString& value : values)
            string(value);
        end(']');
    }

    // Marks the start of a nested value so the next element starts without a comma.
    void valueStarts()
    {
        separator();
        m_first = true;
    }

private:
    // Room for `count` more bytes at the cursor.
    char* room(qsizetype count)
    {
        if (m_out.size() - m_size < count)
            reserve(std::max(2 * m_out.size(), m_size + count));
        return m_out.data() + m_size;
    }

    void reserve(qsizetype size)
    {
        m_out.resize(size);
        LargePages::prefer(m_out.data(), static_cast<size_t>(m_out.capacity()));
    }

    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }

    void put(const char* data, qsizetype count)
    {
        std::memcpy(room(count), data, static_cast<size_t>(count));
        m_size += count;
    }

    void separator()
    {
        if (!m_first)
            put(',');
        m_first = false;
    }

    void appendString(QStringView value)
    {
        // Most texts are ASCII with nothing to escape: copied straight into the buffer.
        const char16_t* units = value.utf16();
        const qsizetype count = value.size();
        bool plain = true;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t unit = units[i];
            plain &= unit < 0x80 && unit >= 0x20 && unit != u'"' && unit != u'\\';
        }
        if (!plain) {
            appendEncoded(value);
            return;
        }
        // One byte a unit: a longer text is cut where the reader's limit falls.
        const qsizetype written = std::min(count, LibraryFile::longestString);
        char* out = room(written + 2);
        *out++ = '"';
        for (qsizetype i = 0; i < written; ++i)
            out[i] = static_cast<char>(units[i]);
        out[written] = '"';
        m_size += written + 2;
    }

    void appendEncoded(QStringView value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        // Every unit takes a byte at least, so no unit past the limit reaches the file: only those
        // before it are encoded (a pair split there ends in a U+FFFD that the cut drops).
        value = value.first(std::min(value.size(), LibraryFile::longestString + 1));
        // Lone surrogates become U+FFFD, so the document is always valid UTF-8.
        QByteArray utf8 = value.isValidUtf16() ? value.toUtf8() : replacingLoneSurrogates(value).toUtf8();
        const char* const bytes = utf8.constData();
        qsizetype size = utf8.size();
        if (size > LibraryFile::longestString) {
            size = LibraryFile::longestString;
            while (size > 0 && (static_cast<unsigned char>(bytes[size]) & 0xC0) == 0x80)
                --size; // never inside a character
        }
        put('"');
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            put(bytes + runStart, i - runStart);
            runStart = i + 1;
            switch (c) {
            case '"':
                put("\\\"", 2);
                break;
            case '\\':
                put("\\\\", 2);
                break;
            case '\n':
                put("\\n", 2);
                break;
            case '\r':
                put("\\r", 2);
                break;
            case '\t':
                put("\\t", 2);
                break;
            case '\b':
                put("\\b", 2);
                break;
            case '\f':
                put("\\f", 2);
                break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                put(escape, sizeof escape);
            }
            }
        }
        put(bytes + runStart, size - runStart);
        put('"');
    }

    QByteArray m_out; // sized to its capacity; the document is its first m_size bytes
    qsizetype m_size = 0;
    bool m_first = true;
};

template <size_t N>
void writeOptionalDate(Writer& w, const char (&name)[N], const std::optional<QDateTime>& value)
{
    // A date the reader would refuse is left out rather than making the whole file unreadable.
    if (value && Dates::isStorable(*value)) {
        w.key(name);
        w.date(*value);
    }
}

void writeCategory(Writer& w, const BookmarkCategory& c)
{
    w.valueStarts();
    w.begin('{');
    w.key("id");
    w.uuid(c.id);
    w.key("name");
    w.string(c.name);
    w.key("symbol");
    w.string(c.symbol);
    w.key("colorIndex");
    w.integer(c.colorIndex);
    w.key("summary");
    w.string(c.summary);
    w.end('}');
}

void writeCategories(Writer& w, const QList<BookmarkCategory>& categories)
{
    w.begin('[');
    for (const BookmarkCategory& c : categories)
        writeCategory(w, c);
    w.end(']');
}

void writeUuids(Writer& w, const QSet<QUuid>& ids)
{
    w.begin('[');
    for (const QUuid& id : ids)
        w.uuid(id);
    w.end(']');
}

void writeBookmark(Writer& w, const Bookmark& b)
{
    w.valueStarts();
    w.begin('{');
    w.key("id");
    w.uuid(b.id);
    w.key("title");
    w.string(b.title);
    w.key("url");
    w.string(b.url.absoluteString());
    w.key("sources");
    w.begin('[');
    b.sources.forEach([&](BrowserKind kind) { w.string(kind.rawValue()); });
    w.end(']');
    w.key("originalPath");
    w.strings(b.originalPath);
    writeOptionalDate(w, "dateAdded", b.dateAdded);
    if (b.categoryID) {
        w.key("categoryID");
        w.uuid(*b.categoryID);
    }
    w.key("isManuallyPlaced");
    w.boolean(b.isManuallyPlaced);
    w.key("isFavorite");
    w.boolean(b.isFavorite);
    writeOptionalDate(w, "lastOpened", b.lastOpened);
    w.key("openCount");
    w.integer(b.openCount);
    if (b.linkCheck) {
        w.key("linkCheck");
        w.begin('{');
        w.key("checked");
        w.date(b.linkCheck->checked);
        w.key("broken");
        w.boolean(b.linkCheck->broken);
        if (b.linkCheck->reason) {
            w.key("reason");
            w.string(*b.linkCheck->reason);
        }
        w.end('}');
    }
    if (b.tags) {
        w.key("tags");
        w.strings(*b.tags);
    }
    w.end('}');
}

void writeArrangement(Writer& w, const Arrangement& a)
{
    w.begin('{');
    w.key("categories");
    writeCategories(w, a.categories);
    w.key("placements");
    w.begin('[');
    for (auto it = a.placements.cbegin(); it != a.placements.cend(); ++it) {
        w.uuid(it.key());
        w.uuid(it.value());
    }
    w.end(']');
    w.key("manual");
    writeUuids(w, a.manual);
    if (a.members) {
        w.key("members");
        writeUuids(w, *a.members);
    }
    writeOptionalDate(w, "lastOrganized", a.lastOrganized);
    if (a.organizedBy) {
        w.key("organizedBy");
        w.string(*a.organizedBy);
    }
    w.key("savedAt");
    w.date(a.savedAt);
    w.end('}');
}

// Room for the whole document, so the buffer is never moved while written: generous, since pages
// reserved but never written cost nothing.
qsizetype expectedSize(const LibrarySnapshot& s)
{
    qsizetype size = 4096 + s.categories.size() * 400;
    for (const Bookmark& b : s.bookmarks) {
        qsizetype texts = b.title.size() + b.url.absoluteString().size();
        for (const QString& folder : b.originalPath)
            texts += folder.size() + 3;
        if (b.tags)
            for (const QString& tag : *b.tags)
                texts += tag.size() + 3;
        size += 400 + 3 * texts; // the fixed fields, and texts at 3 bytes a unit at most
    }
    for (const std::optional<QStringList>* keys : {&s.deletedKeys, &s.syncBlockedKeys})
        if (*keys)
            for (const QString& key : **keys)
                size += 8 + 3 * key.size();
    if (s.previousArrangement)
        size += 100 * (s.previousArrangement->placements.size() + s.previousArrangement->manual.size() +
                       (s.previousArrangement->members ? s.previousArrangement->members->size() : 0));
    return size;
}

} // namespace

QByteArray LibraryFile::encode(const LibrarySnapshot& s)
{
    Writer w(expectedSize(s));
    w.begin('{');
    w.key("version");
    w.integer(s.version);
    w.key("bookmarks");
    w.begin('[');
    for (const Bookmark& b : s.bookmarks) {
        // An address that does not read back would make the whole file unreadable. (Addresses are
        // ASCII: their length is their length in bytes.)
        if (!b.url.isEmpty() && b.url.absoluteString().size() <= LibraryFile::longestString)
            writeBookmark(w, b);
    }
    w.end(']');
    w.key("categories");
    writeCategories(w, s.categories);
    writeOptionalDate(w, "lastOrganized", s.lastOrganized);
    writeOptionalDate(w, "lastImported", s.lastImported);
    if (s.organizedBy) {
        w.key("organizedBy");
        w.string(*s.organizedBy);
    }
    if (s.deletedKeys) {
        w.key("deletedKeys");
        w.strings(*s.deletedKeys);
    }
    if (s.syncedSources) {
        w.key("syncedSources");
        w.begin('{');
        for (auto it = s.syncedSources->cbegin(); it != s.syncedSources->cend(); ++it) {
            w.rawKey(it.key());
            w.date(it.value());
        }
        w.end('}');
    }
    if (s.previousArrangement) {
        w.key("previousArrangement");
        writeArrangement(w, *s.previousArrangement);
    }
    if (s.syncBlockedKeys) {
        w.key("syncBlockedKeys");
        w.strings(*s.syncBlockedKeys);
    }
    w.end('}');
    return w.take();
}
