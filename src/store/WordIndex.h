#pragma once

// The index the search records keep of their texts (the tables of distinct hosts, folders, tag
// lists and words), and the weighing of one query word against it. Read by the records and by the
// ranker only.

#include "models/Text.h"
#include "store/SearchRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace SearchRanker {

// A bit for each UTF-16 unit of a text, set together: a word with a bit the text lacks is nowhere in
// it. Letters and digits have bits of their own. Every unit is also or-ed into `any`, when given.
quint64 unitBits(QStringView text, char16_t* any = nullptr);

// A query word, prepared once per pass.
struct QueryWord {
    QString text; // lower-cased, composed
    QList<char32_t> characters;
    std::vector<bool> inCategory;           // by position in the pass's category names
    std::vector<quint8> inNumberedCategory; // by number in the records' categoryIDs()
    bool inAnyCategory = false;
};

// The tables of distinct values the records point into; they only grow, and pass from one version
// of the records to the next with the records taken over.
struct Records::Tables {
    QHash<QString, quint32> hostsByName;        // composed
    QHash<QString, quint32> hostsByAddressHost; // as Bookmark::host() gives it
    std::vector<WordRun> hostWords;             // by host number, in otherWords
    std::vector<Folder> folders{Folder()};      // 0: no folder
    QHash<QString, quint32> foldersByText;
    QHash<QStringList, quint32> foldersByNames;
    std::vector<QStringList> tagSets{QStringList()}; // composed; 0: no tags
    QHash<QStringList, quint32> tagSetsByTags;       // as the bookmark holds them
    QHash<QStringList, quint32> tagSetsByComposed;
    std::vector<quint32> otherWords;
    // The texts of hosts and folders one after another, by number (a pass reads them in order).
    std::vector<char16_t> hostText, folderText;
    std::vector<size_t> hostStart{0}, folderStart{0, 0};
    // unitBits() of each host, folder and tag list: a word with a unit one lacks is not in it.
    std::vector<quint64> hostUnits, folderUnits{0}, tagUnits{0};

    static QStringView slice(const std::vector<char16_t>& text, const std::vector<size_t>& start,
                             quint32 number)
    {
        return QStringView(text.data() + start[number],
                           static_cast<qsizetype>(start[number + 1] - start[number]));
    }
    static void append(std::vector<char16_t>& text, std::vector<size_t>& start, QStringView value)
    {
        text.insert(text.end(), value.utf16(), value.utf16() + value.size());
        start.push_back(text.size());
    }

    // The distinct words, as characters (Text::characterID()).
    std::vector<char32_t> characters;
    std::vector<WordRun> words;
    std::vector<quint32> table; // open addressing: word number + 1, 0 empty

    // The number of a word, given one when it is new.
    quint32 wordNumber(const char32_t* word, size_t count);
    void grow();
};

class Index {
public:
    using Entry = Records::Entry;
    using Keys = Records::Keys;

    // The answers of one query word for the tables of one Records.
    class Word {
    public:
        Word(const Records& records, const QueryWord& word);

        // The number of distinct hosts, folders and tag lists.
        size_t tableSize() const
        {
            return size_t(m_hostWeights.size) + m_folderWeights.size + m_tagWeights.size;
        }
        // Weighs the word against every distinct host, folder and tag list at once, where a pass
        // meets most of them (else each is weighed when first met).
        void weighAllTables();

        // The word's weight for a host (starting with it 10, holding it 6), a folder (holding it 4)
        // and a tag list (a tag the same 11, a tag starting with it 7). A text lacking a unit of the
        // word cannot hold it: most are ruled out by their units.
        int hostWeight(quint32 number) const
        {
            const int known = m_hostWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_hostWeights.keep(number, weighHost(number));
        }
        int folderWeight(quint32 number) const
        {
            const int known = m_folderWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_folderWeights.keep(number, weighFolder(number));
        }
        int tagWeight(quint32 number) const
        {
            const int known = m_tagWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_tagWeights.keep(number, weighTags(number));
        }

        // Weighs the title and address of every record by one scan of the whole block of texts,
        // where a pass reads most records: a record the scan passes by holds the word in neither.
        // (A word of one unit needs none: the unit masks answer for it.)
        void scanAll();

        // Whether weighing a record reads its texts as a rule (else its keys and the scan answer).
        bool readsTexts() const { return !m_scanned && !m_letter; }

        // The weight of the word for a record by the exact conditions; 0 when it meets none. Each
        // condition has a weight of its own, and the weight is the highest met: the title starting
        // with the word 12, a tag the same 11, the host starting with it 10, the title holding it 8,
        // a tag starting with it 7, the host holding it 6, the name of the category 5, the folder 4,
        // the address 3. The category is looked up only when it matters.
        template <typename InCategory> int exactWeight(qsizetype record, InCategory&& inCategory) const
        {
            const Keys& k = m_records.m_keys[static_cast<size_t>(record)];
            int text = 0; // −1: the address is still to be read
            if (m_scanned) {
                text = m_textWeights[static_cast<size_t>(record)];
            } else if (m_letter && k.lettersApart) {
                // A word of one letter or digit is where its unit is, in a record whose letters stand apart.
                text = (k.titleUnits & m_units) ? (k.first == m_letter ? 12 : 8)
                       : (k.urlUnits & m_units) ? 3
                                                : 0;
            } else if (((k.titleUnits | k.urlUnits) & m_units) == m_units) {
                // Title and address are read only when they hold every unit of the word.
                const qsizetype inTitle = Text::findCharacters(m_records.title(record), m_word.text);
                text = inTitle == 0 ? 12 : inTitle > 0 ? 8 : -1;
            }
            if (text == 12)
                return 12;
            const int weight =
                std::max({text, tagWeight(k.tags), hostWeight(k.host), folderWeight(k.folder)});
            if (weight >= 5)
                return weight;
            if (inCategory())
                return 5;
            if (weight > 0)
                return weight;
            return text < 0 && Text::containsCharacters(m_records.url(record), m_word.text) ? 3 : 0;
        }

        // Prepares forgivingWeight(): which distinct words, hosts and folders are close to the word.
        void prepareForgiving();

        // The weight of a word that met no exact condition, when typos are forgiven; 0 excludes.
        int forgivingWeight(qsizetype record) const
        {
            if (m_word.characters.size() < 4)
                return 0;
            const Entry& e = m_records.m_entries[static_cast<size_t>(record)];
            const quint32* words = m_records.m_titleWords.data() + e.words;
            for (quint32 k = 0; k < e.wordCount; ++k)
                if (m_closeWords[words[k]])
                    return 2;
            const Keys& keys = m_records.m_keys[static_cast<size_t>(record)];
            if (m_closeHosts[keys.host] || m_closeFolders[keys.folder])
                return 1;
            return 0;
        }

    private:
        // (Apart from the lookups above, which every record makes.)
        Q_DECL_COLD_FUNCTION int weighHost(quint32 number) const;
        Q_DECL_COLD_FUNCTION int weighFolder(quint32 number) const;
        Q_DECL_COLD_FUNCTION int weighTags(quint32 number) const;

        // The weight of a title and address that first hold the word's units `at` units from the
        // title's start: 12 for a title starting with the word, 8 for a title holding
        // it, 3 for an address holding it, else 0.
        int textWeight(QStringView title, QStringView url, qsizetype at) const;

        const Records& m_records;
        const QueryWord& m_word;
        quint64 m_units = 0;
        char16_t m_letter = 0; // the word when it is one ASCII letter or digit
        bool m_scanned = false;
        // Weights by number, each found when first asked for: by threads at once, so each is one
        // atomic byte, 0 until found (a thread that finds it 0 finds the same weight).
        struct Weights {
            std::unique_ptr<std::atomic<quint8>[]> values;
            quint32 size = 0;
            Weights() = default;
            explicit Weights(size_t count)
                : values(new std::atomic<quint8>[count]()), size(static_cast<quint32>(count))
            {
            }
            static constexpr quint8 found = 0x80;
            // The weight of `number` when found, else −1.
            int known(quint32 number) const
            {
                const quint8 value = values[number].load(std::memory_order_relaxed);
                return value ? value & ~found : -1;
            }
            int keep(quint32 number, int weight) const
            {
                values[number].store(found | static_cast<quint8>(weight), std::memory_order_relaxed);
                return weight;
            }
        };
        Weights m_hostWeights, m_folderWeights, m_tagWeights;
        std::vector<quint8> m_textWeights; // by record, when scanned: the title's and address's
        std::vector<quint8> m_closeWords, m_closeHosts, m_closeFolders;
    };

    static const Entry& entry(const Records& records, qsizetype record)
    {
        return records.m_entries[static_cast<size_t>(record)];
    }
    static const QStringList& tagsOf(const Records& records, qsizetype record)
    {
        return records.m_tables->tagSets[records.m_keys[static_cast<size_t>(record)].tags];
    }
    static const Keys& keys(const Records& records, qsizetype record)
    {
        return records.m_keys[static_cast<size_t>(record)];
    }
    static const char16_t* textOf(const Records& records, qsizetype record)
    {
        return records.m_text.data() + entry(records, record).text;
    }
};

} // namespace SearchRanker
