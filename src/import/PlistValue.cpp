#include "import/PlistValue.h"

#include "models/Dates.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr double appleEpoch = 978307200.0;

struct PlistFree {
    void operator()(plist_t plist) const { plist_free(plist); }
};

struct MallocFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

PlistValue convert(plist_t node, int depth, const std::vector<const char*>& keys)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // Not plist_get_string_val: libplist 2.2 aborts on a text with a NUL inside.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max()))
            return PlistValue::string(QString());
        return PlistValue::string(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        const std::optional<QDateTime> date =
            Dates::fromUnixSeconds(appleEpoch + seconds + microseconds / 1000000.0);
        return date ? PlistValue::date(*date) : PlistValue();
    }
    case PLIST_ARRAY: {
        if (depth >= PlistValue::maximumDepth)
            return {};
        PlistValue::Array items;
        const uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(convert(plist_array_get_item(node, i), depth + 1, keys));
        return PlistValue::array(std::move(items));
    }
    case PLIST_DICT: {
        if (depth >= PlistValue::maximumDepth)
            return {};
        PlistValue::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, MallocFree> ownedIterator(iterator);
        for (;;) {
            // Keys are only compared, never read: libplist 2.2 aborts on reading a key with a NUL
            // inside, so only the keys asked for are kept.
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, nullptr, &value);
            if (!value)
                break;
            const plist_t keyNode = plist_dict_item_get_key(value);
            for (const char* key : keys) {
                if (keyNode && plist_key_val_compare(keyNode, key) == 0) {
                    entries.push_back({QString::fromUtf8(key), convert(value, depth + 1, keys)});
                    break;
                }
            }
        }
        return PlistValue::dictionary(std::move(entries));
    }
    default:
        return {};
    }
}

// libplist 2.2 parses containers recursively and expands shared references into copies, so a small
// crafted file can exhaust the stack or the memory inside libplist itself. These checks look at the
// bytes first and refuse such files before libplist sees them.

// Deepest container nesting handed to libplist; Safari's files nest a few levels only.
constexpr int maximumParsedDepth = 512;

// XML: the nesting of <array> and <dict> start tags. Counted generously (letter case ignored,
// tags inside comments included): a file is only ever refused, never let through, by an error here.
bool xmlWithinLimits(const QByteArray& data)
{
    int depth = 0;
    const char* p = data.constData();
    const char* end = p + data.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
        ++p;
        const bool closing = p < end && *p == '/';
        if (closing)
            ++p;
        auto isName = [&](const char* name, size_t length) {
            return static_cast<size_t>(end - p) >= length && qstrnicmp(p, name, length) == 0 &&
                   (static_cast<size_t>(end - p) == length ||
                    !std::isalnum(static_cast<unsigned char>(p[length])));
        };
        const size_t length = isName("array", 5) ? 5 : isName("dict", 4) ? 4 : 0;
        if (length == 0)
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
        if (close && close[-1] == '/')
            continue; // <array/> opens nothing
        if (++depth > maximumParsedDepth)
            return false;
    }
    return true;
}

// Binary: the object graph from the top object must be a tree or a graph whose expansion stays
// small, without cycles, and no deeper than the bound. Anything that cannot be followed is refused.
class BinaryCheck {
public:
    explicit BinaryCheck(const QByteArray& data)
        : m_data(reinterpret_cast<const uchar*>(data.constData())), m_size(static_cast<quint64>(data.size()))
    {
    }

    bool withinLimits()
    {
        if (m_size < 8 + 32)
            return false;
        const uchar* trailer = m_data + m_size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_table = bigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0 ||
            top >= m_count || m_table >= m_size || m_count > (m_size - m_table) / m_offsetSize)
            return false;
        m_expanded.assign(m_count, 0);
        m_state.assign(m_count, 0);
        m_limit = 4000000 + 4 * m_count;
        return expand(top) && m_expanded[top] <= m_limit;
    }

private:
    static quint64 bigEndian(const uchar* p, int bytes)
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | p[i];
        return value;
    }

    // The references of object `index` when it is a container; false when it cannot be read.
    bool children(quint64 index, std::vector<quint64>& refs, bool& container)
    {
        container = false;
        const quint64 offset = bigEndian(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (offset >= m_size)
            return false;
        const uchar marker = m_data[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        container = true;
        quint64 count = marker & 0xF;
        quint64 position = offset + 1;
        if (count == 0xF) {
            if (position >= m_size || (m_data[position] >> 4) != 0x1)
                return false;
            const int bytes = 1 << (m_data[position] & 0xF);
            if (bytes > 8 || position + 1 + bytes > m_size)
                return false;
            count = bigEndian(m_data + position + 1, bytes);
            position += 1 + bytes;
        }
        const quint64 refs_ = type == 0xD ? count * 2 : count;
        if (count > m_size || refs_ > (m_size - position) / m_refSize)
            return false;
        refs.clear();
        for (quint64 i = 0; i < refs_; ++i) {
            const quint64 ref = bigEndian(m_data + position + i * m_refSize, m_refSize);
            if (ref >= m_count)
                return false;
            refs.push_back(ref);
        }
        return true;
    }

    // Depth-first over an explicit stack: the check itself must not recurse.
    bool expand(quint64 top)
    {
        struct Frame {
            quint64 index;
            std::vector<quint64> refs;
            size_t next = 0;
        };
        std::vector<Frame> stack;
        auto enter = [&](quint64 index) {
            bool container = false;
            Frame frame{index, {}, 0};
            if (!children(index, frame.refs, container))
                return false;
            if (!container) {
                m_expanded[index] = 1;
                m_state[index] = 2;
                return true;
            }
            if (static_cast<int>(stack.size()) >= maximumParsedDepth)
                return false;
            m_state[index] = 1;
            stack.push_back(std::move(frame));
            return true;
        };
        if (!enter(top))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.refs.size()) {
                const quint64 child = frame.refs[frame.next++];
                if (m_state[child] == 1)
                    return false; // a cycle
                if (m_state[child] == 0 && !enter(child))
                    return false;
                continue;
            }
            quint64 total = 1;
            for (quint64 child : frame.refs)
                total = std::min(m_limit + 1, total + m_expanded[child]);
            m_expanded[frame.index] = total;
            m_state[frame.index] = 2;
            stack.pop_back();
        }
        return true;
    }

    const uchar* m_data;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_table = 0;
    quint64 m_limit = 0;
    std::vector<quint64> m_expanded;
    std::vector<uchar> m_state; // 0 unseen, 1 on the stack, 2 done
};

bool withinParserLimits(const QByteArray& data)
{
    if (data.startsWith("bplist00"))
        return BinaryCheck(data).withinLimits();
    return xmlWithinLimits(data);
}

} // namespace

PlistValue PlistValue::string(QString text)
{
    PlistValue value;
    value.m_type = Type::string;
    value.m_text = std::move(text);
    return value;
}

PlistValue PlistValue::date(QDateTime date)
{
    PlistValue value;
    value.m_type = Type::date;
    value.m_date = std::move(date);
    return value;
}

PlistValue PlistValue::array(Array items)
{
    PlistValue value;
    value.m_type = Type::array;
    value.m_array = std::move(items);
    return value;
}

PlistValue PlistValue::dictionary(Dictionary entries)
{
    PlistValue value;
    value.m_type = Type::dictionary;
    value.m_dictionary = std::move(entries);
    return value;
}

std::optional<PlistValue> PlistValue::fromData(const QByteArray& data, const std::vector<const char*>& keys)
{
    if (data.isEmpty() || static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    if (!withinParserLimits(data))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    const std::unique_ptr<void, PlistFree> root(raw);
    if (!root)
        return std::nullopt;
    return convert(root.get(), 0, keys);
}

const PlistValue* PlistValue::value(QStringView key) const
{
    for (const Entry& entry : m_dictionary)
        if (entry.key == key)
            return &entry.value;
    return nullptr;
}

std::optional<QString> PlistValue::text() const
{
    if (m_type != Type::string)
        return std::nullopt;
    return m_text;
}

std::optional<QDateTime> PlistValue::dateValue() const
{
    if (m_type != Type::date)
        return std::nullopt;
    return m_date;
}
