#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A property list as a small tree of our own, so that the walks over it are pure and testable.
// Only what the readers use is kept: dictionaries, arrays, texts and dates; every other value
// (numbers, data, Booleans) is "other".
class PlistValue {
public:
    enum class Type { dictionary, array, string, date, other };
    struct Entry;
    using Dictionary = std::vector<Entry>;
    using Array = std::vector<PlistValue>;

    // Containers nested deeper than this become "other": a crafted file cannot exhaust the stack.
    static constexpr int maximumDepth = 256;

    PlistValue() = default;
    static PlistValue string(QString text);
    static PlistValue date(QDateTime date);
    static PlistValue array(Array items);
    static PlistValue dictionary(Dictionary entries);

    // A binary or XML property list; none when the bytes are not one. Dictionaries keep only the
    // entries whose keys are listed (libplist 2.2 cannot hand out arbitrary keys safely).
    static std::optional<PlistValue> fromData(const QByteArray& data, const std::vector<const char*>& keys);

    Type type() const { return m_type; }
    bool isDictionary() const { return m_type == Type::dictionary; }

    // The value of a key of a dictionary; null when absent or not a dictionary.
    const PlistValue* value(QStringView key) const;
    // The text, when this is one.
    std::optional<QString> text() const;
    // The date, when this is one.
    std::optional<QDateTime> dateValue() const;
    const Array& items() const { return m_array; }
    const Dictionary& entries() const { return m_dictionary; }

private:
    Type m_type = Type::other;
    QString m_text;
    QDateTime m_date;
    Array m_array;
    Dictionary m_dictionary;
};

struct PlistValue::Entry {
    QString key;
    PlistValue value;
};
