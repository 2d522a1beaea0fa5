// Feeds arbitrary bytes to the library file reader. Whatever reads must also write and read back
// to the same bookmarks, so a file the reader accepts can never become unreadable at the next save,
// and the bookmark counts that guard the backup must count what it read. Whatever reads is also
// searched as a person types into the library's search field, with words taken from the input:
// typed a letter at a time, misspelt, and after a filter.
#include "models/Text.h"
#include "store/LibraryFile.h"
#include "store/SearchRanker.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace {

// Searches as the store does for each keystroke: a query that extends the last one reads only the
// last one's exact matches, when that reading needs nothing beyond them.
class TypedSearch {
public:
    TypedSearch(const LibrarySnapshot& library, const SearchRanker::Records& records)
        : m_library(library), m_records(records), m_all(library.bookmarks.size())
    {
        std::iota(m_all.begin(), m_all.end(), qsizetype(0));
    }

    void type(const QString& text)
    {
        const QString query = Text::trimmedSpacesAndTabs(text);
        if (query.isEmpty())
            return;
        std::optional<SearchRanker::Search> found;
        if (m_last && m_last->narrowable && SearchRanker::narrows(m_lastQuery, query))
            found = SearchRanker::searchNarrowed(m_library.bookmarks, *m_last, m_lastQuery, query,
                                                 m_library.categories, m_records);
        if (!found)
            found = SearchRanker::search(m_library.bookmarks, m_all, query, m_library.categories, m_records);
        // Every answer is a bookmark searched, once.
        QSet<qsizetype> seen;
        for (const qsizetype position : found->ranked) {
            if (position < 0 || position >= m_library.bookmarks.size() || seen.contains(position))
                std::abort();
            seen.insert(position);
        }
        m_last = std::move(found);
        m_lastQuery = query;
    }

private:
    const LibrarySnapshot& m_library;
    const SearchRanker::Records& m_records;
    QList<qsizetype> m_all;
    std::optional<SearchRanker::Search> m_last;
    QString m_lastQuery;
};

// A word of the library's own texts (so that searches find something), chosen by the input.
QString wordOf(const LibrarySnapshot& library, size_t choice)
{
    if (library.bookmarks.isEmpty())
        return QString();
    const Bookmark& bookmark =
        library.bookmarks[static_cast<qsizetype>(choice % size_t(library.bookmarks.size()))];
    QStringList words = SearchRanker::words(bookmark.title);
    words += SearchRanker::words(bookmark.url.absoluteString());
    if (bookmark.tags)
        words += *bookmark.tags;
    return words.isEmpty() ? QString() : words[static_cast<qsizetype>(choice % size_t(words.size()))];
}

void search(const LibrarySnapshot& library, const uint8_t* data, size_t size)
{
    const SearchRanker::Records records(library.bookmarks);
    // Words from the input itself (its last bytes, which may spell a filter such as "site:" or "#"),
    // and from the library's texts, one of them with two letters swapped for the typo-tolerant reading.
    const size_t tail = std::min<size_t>(size, 24);
    const QString typed =
        QString::fromUtf8(reinterpret_cast<const char*>(data + size - tail), qsizetype(tail));
    const QString word = wordOf(library, size);
    QString misspelt = wordOf(library, size / 3 + 1);
    if (misspelt.size() >= 4 && !misspelt[1].isSurrogate() && !misspelt[2].isSurrogate())
        std::swap(misspelt[1], misspelt[2]);

    TypedSearch search(library, records);
    for (qsizetype i = 1; i <= std::min<qsizetype>(word.size(), 12); ++i)
        search.type(word.left(i));
    search.type(word + u' ' + typed);
    search.type(misspelt);
    search.type(misspelt + u' ' + word);
    search.type(typed);
    search.type(typed + u' ' + misspelt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<LibrarySnapshot> snapshot = LibraryFile::decode(bytes);
    const std::optional<qsizetype> counted = LibraryFile::bookmarkCount(bytes);
    const std::optional<qsizetype> scanned = LibraryFile::scannedBookmarkCount(bytes);
    if (!snapshot)
        return 0;
    // The counts that guard the backup count what the reader loads.
    if (counted != snapshot->bookmarks.size() || (scanned && *scanned != snapshot->bookmarks.size()))
        std::abort();
    const std::optional<LibrarySnapshot> again = LibraryFile::decode(LibraryFile::encode(*snapshot));
    if (!again || again->bookmarks.size() != snapshot->bookmarks.size() ||
        again->categories != snapshot->categories)
        std::abort();
    for (qsizetype i = 0; i < snapshot->bookmarks.size(); ++i) {
        const Bookmark& a = snapshot->bookmarks[i];
        const Bookmark& b = again->bookmarks[i];
        if (a.id != b.id || a.url != b.url || a.sources != b.sources || a.tags != b.tags ||
            a.dateAdded != b.dateAdded || a.openCount != b.openCount)
            std::abort();
    }
    search(*snapshot, data, size);
    return 0;
}
