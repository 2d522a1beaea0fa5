/*
 * Defines a small value for a bookmark source and a set of such values packed into 16 bits. The
 * enum's numbers tie the two together: they index the text table, decide the sort order and choose
 * the bit a kind has in a set. Both types are plain values that compare and hash by that number or
 * those bits.
 */
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// The closed set of bookmark sources. Stored by its raw value, which equals the case name.
class BrowserKind {
public:
    // Numbered from 0 without gaps. A new kind also needs a table row, an entry in allCases() and
    // a higher `count`; placed in the middle, it shifts the numbers and set bits of those after
    // it.
    enum Value : std::uint8_t {
        safari,
        chrome,
        brave,
        edge,
        arc,
        vivaldi,
        opera,
        chromium,
        comet,
        atlas,
        dia,
        firefox,
        otherChromium,
        file,
    };
    // One more than the last enumerator, `file` at 13. It sizes the tables and the mask in
    // fromBits(), and the 16 bits of a set have room for two more kinds.
    static constexpr int count = 14;

    // Implicit, so a bare enumerator can stand where a kind is expected, as in
    // `insert(BrowserKind::file)`.
    constexpr BrowserKind(Value value) : m_value(value) {}

    constexpr Value value() const { return m_value; }
    constexpr int index() const { return m_value; }

    // The kind whose raw value is exactly the text (letter case matters).
    static std::optional<BrowserKind> fromRawValue(QStringView text);
    static const std::array<BrowserKind, count>& allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString displayName() const;
    QString symbol() const;
    std::optional<QString> bundleIdentifier() const;

    friend constexpr bool operator==(BrowserKind a, BrowserKind b) { return a.m_value == b.m_value; }
    // Sorts by declaration order, not by name: `safari` comes before `chrome`.
    friend constexpr auto operator<=>(BrowserKind a, BrowserKind b) { return a.m_value <=> b.m_value; }

private:
    Value m_value;
};

inline size_t qHash(BrowserKind kind, size_t seed = 0)
{
    return ::qHash(static_cast<int>(kind.value()), seed);
}

// A set of kinds (a bookmark's sources), iterated in the order of BrowserKind::allCases().
class BrowserKindSet {
public:
    constexpr BrowserKindSet() = default;
    BrowserKindSet(std::initializer_list<BrowserKind> kinds)
    {
        for (BrowserKind kind : kinds)
            insert(kind);
    }

    void insert(BrowserKind kind) { m_bits |= bit(kind); }
    // `~` works on a promoted int, so the cast brings the mask back to 16 bits. Removing an absent
    // kind changes nothing.
    void remove(BrowserKind kind) { m_bits &= static_cast<std::uint16_t>(~bit(kind)); }
    bool contains(BrowserKind kind) const { return m_bits & bit(kind); }
    bool isEmpty() const { return m_bits == 0; }
    int size() const { return __builtin_popcount(m_bits); }
    BrowserKindSet united(BrowserKindSet other) const { return fromBits(m_bits | other.m_bits); }
    void unite(BrowserKindSet other) { m_bits |= other.m_bits; }
    std::uint16_t bits() const { return m_bits; }
    static BrowserKindSet fromBits(std::uint16_t bits)
    {
        BrowserKindSet set;
        // The mask is 0x3FFF for 14 kinds. It clears bits without a kind, which size() would count
        // but forEach() would not visit.
        set.m_bits = bits & ((1u << BrowserKind::count) - 1);
        return set;
    }

    template <typename F> void forEach(F&& f) const
    {
        for (BrowserKind kind : BrowserKind::allCases())
            if (contains(kind))
                f(kind);
    }

    friend bool operator==(BrowserKindSet a, BrowserKindSet b) { return a.m_bits == b.m_bits; }

private:
    // `safari` is 1, `chrome` is 2 and `file` is 8192.
    static std::uint16_t bit(BrowserKind kind) { return static_cast<std::uint16_t>(1u << kind.index()); }
    std::uint16_t m_bits = 0;
};

inline size_t qHash(BrowserKindSet set, size_t seed = 0)
{
    return ::qHash(static_cast<uint>(set.bits()), seed);
}
