#pragma once

#include "models/Bookmark.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How people expect names sorted: the default locale (the root order under the C locale), letter
// case ignored, numbers by value ("Item 2" before "Item 10"). This is the order of a QCollator in numeric,
// case-insensitive mode, with keys made by ICU as QCollator makes them, but as plain bytes in one block: a
// library's worth of keys then costs no allocation each and compares with memcmp.
class NameCollation {
public:
    // The collation of the default locale at the time of the call.
    NameCollation();
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    // The name of the locale, as QLocale::name() gives it.
    const QString& locale() const { return m_locale; }

    // The keys of texts, in one block: two texts compare as their keys do, byte by byte, a key that
    // is a prefix of the other first. Many texts are keyed on several threads.
    class Keys {
    public:
        std::string_view at(size_t i) const
        {
            return std::string_view(m_bytes).substr(m_starts[i], m_starts[i + 1] - m_starts[i]);
        }
        size_t size() const { return m_starts.size() - 1; }
        size_t bytes() const { return m_bytes.size(); }
        void append(std::string_view key);
        void reserve(size_t count, size_t bytes);

    private:
        friend class NameCollation;
        std::string m_bytes;
        std::vector<size_t> m_starts{0};
    };
    Keys keys(const std::vector<QStringView>& texts) const;

    // Dense ranks of the keys in collation order: equal keys share a rank, and a smaller rank comes
    // first. `sorted` lists the keys' indices in that order.
    static std::vector<quint32> ranks(const Keys& keys, const std::vector<quint32>& sorted);
    // The indices of the keys in collation order (equal keys in no particular order).
    static std::vector<quint32> sorted(const Keys& keys);
    // Two sequences of indices, each in collation order, as one.
    static std::vector<quint32> merged(const Keys& keys, const std::vector<quint32>& a,
                                       const std::vector<quint32>& b);

    // The dense ranks of texts in this collation.
    static std::vector<quint32> ranks(const std::vector<QString>& texts);

private:
    struct Collators { // ICU's, with and without the normalization check
        void* checked = nullptr;
        void* plain = nullptr;
    };
    static Collators copy(const Collators& collators);
    static void close(const Collators& collators);
    void appendKey(const Collators& collators, QStringView text, std::string& buffer, Keys& keys) const;

    QString m_locale;
    Collators m_collators; // none when ICU made none: keys are then the UTF-8 bytes
};

// Collation ranks of the bookmarks of one library version, by position in that list.
class TextRanks {
public:
    virtual ~TextRanks() = default;
    // The rank of the bookmark at `position` of the list these were made for; none when the list
    // held another bookmark there, or this bookmark with other texts.
    virtual std::optional<quint32> rank(const Bookmark& bookmark, qsizetype position) const = 0;
    // Every rank by position when these were made for this very list (shared, not merely equal).
    virtual const std::vector<quint32>* ranksFor(const QList<Bookmark>& list) const = 0;
};

// The collation ranks of one text of every bookmark in a library version: the display title (for
// the `name` order and the table's Title column) or the host (the table's Site column). Making a key
// costs far more than comparing two, so the store keeps these per library version and a new version
// takes over the keys, and the order, of texts that did not change.
class CollationKeys : public TextRanks {
public:
    enum class Text { displayTitle, host };

    CollationKeys() : CollationKeys(Text::displayTitle, {}, nullptr) {}
    CollationKeys(Text text, const QList<Bookmark>& bookmarks, const CollationKeys* previous = nullptr);

    std::optional<quint32> rank(const Bookmark& bookmark, qsizetype position) const override;
    const std::vector<quint32>* ranksFor(const QList<Bookmark>& list) const override
    {
        return m_library.isSharedWith(list) ? &m_ranks : nullptr;
    }
    const QString& locale() const { return m_locale; }
    // How many keys were taken over from the previous version.
    qsizetype reused() const { return m_reused; }

private:
    std::optional<size_t> slotOf(const Bookmark& bookmark, qsizetype position) const;
    // Whether the key at `position` was made from the texts `bookmark` holds.
    bool madeFrom(size_t position, const Bookmark& bookmark) const;

    Text m_text = Text::displayTitle;
    QString m_locale;
    // By position in the list the keys were made for.
    NameCollation::Keys m_keys;
    std::vector<quint32> m_ranks;
    std::vector<quint32> m_order; // the positions in collation order
    QList<Bookmark> m_library;    // what the keys were made from (shared, not copied)
    mutable std::once_flag m_indexed;
    mutable QHash<QUuid, quint32> m_index; // position by id, made when first needed
    qsizetype m_reused = 0;
};

// The indices 0..ranks.size()-1 ordered by rank, a stable sort: equal ranks keep their order in
// both directions.
std::vector<quint32> stableOrderByRank(const std::vector<quint32>& ranks, bool descending = false);
