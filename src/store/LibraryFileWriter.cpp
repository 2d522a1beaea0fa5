#include "store/LibraryFile.h"

#include "models/Dates.h"
#include "platform/core/LargePages.h"

#include <charconv>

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
// and a direct writer is several times faster than going through a JSON tree.
class Writer {
public:
    explicit Writer(qsizetype expectedSize)
    {
        m_out.reserve(expectedSize);
        LargePages::prefer(m_out.data(), static_cast<size_t>(m_out.capacity()));
    }

    QByteArray take() { return std::move(m_out); }

    void begin(char c) { m_out.append(c); m_first = true; }
    void end(char c) { m_out.append(c); m_first = false; }

    void key(const char* name)
    {
        separator();
        m_out.append('"');
        m_out.append(name);
        m_out.append("\":");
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
        m_out.append(':');
        m_first = true;
    }

    void boolean(bool value)
    {
        separator();
        m_out.append(value ? "true" : "false");
    }

    void integer(qint64 value)
    {
        separator();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(digits, end - digits);
    }

    void date(const QDateTime& value)
    {
        separator();
        m_out.append('"');
        m_out.append(Dates::toLibraryText(value));
        m_out.append('"');
    }

    void uuid(const QUuid& value)
    {
        separator();
        // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, written in place.
        static constexpr char hex[] = "0123456789ABCDEF";
        char text[38];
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
        m_out.append(text, out - text);
    }

    void strings(const QStringList& values)
    {
        begin('[');
        for (const QString& value : values)
            string(value);
        end(']');
    }

    // Marks the start of a nested value so the next element starts without a comma.
    void valueStarts() { separator(); m_first = true; }

private:
    void separator()
    {
        if (!m_first)
            m_out.append(',');
        m_first = false;
    }

    void appendString(QStringView value)
    {
        // Most texts are ASCII with nothing to escape: copied straight into the buffer.
        const qsizetype start = m_out.size();
        m_out.resize(start + value.size() + 2);
        char* out = m_out.data() + start;
        *out++ = '"';
        for (const QChar c : value) {
            const char16_t unit = c.unicode();
            if (unit >= 0x80 || unit < 0x20 || unit == u'"' || unit == u'\\') {
                m_out.truncate(start);
                appendEncoded(value);
                return;
            }
            *out++ = static_cast<char>(unit);
        }
        *out = '"';
    }

    void appendEncoded(QStringView value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        // Lone surrogates become U+FFFD, so the document is always valid UTF-8.
        QByteArray utf8 = value.isValidUtf16() ? value.toUtf8() : replacingLoneSurrogates(value).toUtf8();
        if (utf8.size() > LibraryFile::longestString) {
            qsizetype cut = LibraryFile::longestString;
            while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
                --cut; // never inside a character
            utf8.truncate(cut);
        }
        m_out.append('"');
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(utf8.constData() + runStart, i - runStart);
            runStart = i + 1;
            switch (c) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                m_out.append(escape, sizeof escape);
            }
            }
        }
        m_out.append(utf8.constData() + runStart, utf8.size() - runStart);
        m_out.append('"');
    }

    QByteArray m_out;
    bool m_first = true;
};

void writeOptionalDate(Writer& w, const char* name, const std::optional<QDateTime>& value)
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
        // An address that does not read back would make the whole file unreadable.
        if (!b.url.isEmpty())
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
