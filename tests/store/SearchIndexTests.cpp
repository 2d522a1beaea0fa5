// The records' index (one block of texts, tables of distinct hosts, folders, tag lists and words)
// ranks exactly as the straightforward reading of each bookmark's texts, kept here as a reference:
// on a generated library of hostile texts, for records made at once, taken over from an earlier
// version, made for bookmarks the records lack, and inserted by hand.
#include "store/SearchRanker.h"
#include "support/SearchTesting.h"

#include "StoreTestSupport.h"
#include "models/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The ranking rules read bookmark by bookmark, every text made for the question.
class ReferenceRanker {
public:
    // Works out each bookmark's texts once, so repeated rank() calls only compare strings. The
    // list is held as an implicitly shared QList copy, so the caller may change or drop its own
    // list without disturbing the reference.
    ReferenceRanker(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories)
        : m_bookmarks(bookmarks)
    {
        // When two categories carry the same id, the first one's name stands; without the check,
        // insert() would overwrite it with the later one.
        for (const BookmarkCategory& category : categories)
            if (!m_categories.contains(category.id))
                m_categories.insert(category.id, Text::searchForm(category.name));
        // m_texts runs parallel to m_bookmarks: position i in one belongs to position i in the
        // other, and rank() indexes both with the same number.
        for (const Bookmark& bookmark : bookmarks)
            m_texts.push_back(textsOf(bookmark));
    }

    // A search of the whole library is the narrowed search with every position listed in order, so
    // both kinds of test go through the same rules.
    QList<qsizetype> rank(const QString& query) const
    {
        QList<qsizetype> all;
        for (qsizetype i = 0; i < m_bookmarks.size(); ++i)
            all.append(i);
        return rank(all, query);
    }

private:
    // Title words are kept apart from host and folder words because a misspelling matched in the
    // title weighs 2 and one matched elsewhere weighs 1. Tags, category and address have no word
    // lists, so typos in them are not forgiven.
    struct Texts {
        QString title, host, folder, url;
        QStringList tags;
        QStringList titleWords, otherWords;
    };

    // The initializers follow the declaration order of Texts: title, host, folder, url, then the
    // three lists filled below. The word lists are cut from the prepared texts, so they must come
    // after them.
    static Texts textsOf(const Bookmark& bookmark)
    {
        Texts texts{Text::searchForm(bookmark.displayTitle()),
                    Text::composed(bookmark.host()),
                    Text::searchForm(bookmark.originalPath.join(u' ')),
                    Text::searchForm(bookmark.url.absoluteString()),
                    {},
                    {},
                    {}};
        for (const QString& tag : bookmark.tags.value_or(QStringList()))
            texts.tags.append(Text::composed(tag));
        texts.titleWords = SearchRanker::words(texts.title);
        texts.otherWords = SearchRanker::words(texts.host) + SearchRanker::words(texts.folder);
        return texts;
    }

    // The first place of `part` in `text` that begins and ends between characters.
    static qsizetype place(const QString& text, const QString& part)
    {
        // A match that starts or ends inside a character is passed over and the search resumes one
        // code unit further on, so a later good match, even an overlapping one, is still found.
        // For instance, the man emoji at the start of the joined family emoji ends in the middle
        // of that character and does not count.
        for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
            if (Text::isCharacterBoundary(text, at) && Text::isCharacterBoundary(text, at + part.size()))
                return at;
        return -1;
    }

    // A bookmark with no category, or with an id not among the categories given, matches nothing
    // here; the optional is tested before it is read.
    bool inCategory(const Bookmark& bookmark, const QString& word) const
    {
        return bookmark.categoryID && m_categories.contains(*bookmark.categoryID) &&
               place(m_categories.value(*bookmark.categoryID), word) >= 0;
    }

    // Gives a word the weight of its best place alone: the tests run from the highest weight down
    // and the first hit returns. A word at the start of the host (10) and inside the title (8)
    // therefore earns 10, not 18. Zero means the word is nowhere in the bookmark. Reordering the
    // tests would change scores.
    int exactWeight(const Bookmark& bookmark, const Texts& t, const QString& word) const
    {
        // One lookup serves two weights: place 0 is a title that begins with the word (12), a
        // later place is a title that contains it (8), and -1 is neither.
        const qsizetype inTitle = place(t.title, word);
        const auto tagStarting = [&] {
            return std::any_of(t.tags.cbegin(), t.tags.cend(), [&](const QString& tag) {
                return tag.startsWith(word) && Text::isCharacterBoundary(tag, word.size());
            });
        };
        if (inTitle == 0)
            return 12;
        if (t.tags.contains(word))
            return 11;
        if (t.host.startsWith(word) && Text::isCharacterBoundary(t.host, word.size()))
            return 10;
        if (inTitle > 0)
            return 8;
        if (tagStarting())
            return 7;
        if (place(t.host, word) >= 0)
            return 6;
        if (inCategory(bookmark, word))
            return 5;
        if (place(t.folder, word) >= 0)
            return 4;
        if (place(t.url, word) >= 0)
            return 3;
        return 0;
    }

    // A likely misspelling of a word or of its start: within 1 (2 from 7 characters) of a start
    // of about the word's length, the first letter matching the word's first or second.
    static bool close(const QList<char32_t>& q, const QStringList& words)
    {
        // Lengths here count characters, not UTF-16 units. forgivingWeight() has already turned
        // away words under 4 characters, so q[1] exists.
        const qsizetype n = q.size();
        const qsizetype tolerance = n > 6 ? 2 : 1;
        for (const QString& text : words) {
            const QList<char32_t> w = Text::characterIDs(text);
            // A word more than the tolerance shorter than the query cannot be close. This test
            // must stand first: with n at least 4 it leaves w at least 3 characters long, which
            // makes reading w[0] valid. Comparing with q[1] as well lets through a query whose
            // first two letters are swapped.
            if (w.size() < n - tolerance || (w[0] != q[0] && w[0] != q[1]))
                continue;
            // The query is compared with starts of the word, so an unfinished word can be misspelt
            // too. For "tutorail" (8 characters, tolerance 2) against "tutorials", the starts of 6
            // to 9 characters are tried, and the one of 8, "tutorial", differs by one swapped
            // pair.
            for (qsizetype length = std::max<qsizetype>(1, n - tolerance);
                 length <= std::min(w.size(), n + tolerance); ++length)
                if (SearchRanker::typoDistance(q.constData(), n, w.constData(), length) <= tolerance)
                    return true;
        }
        return false;
    }

    // Its weights, 2 and 1, lie below 3, the lowest exact weight, so for a given word a guess
    // counts for less than a real match.
    static int forgivingWeight(const Texts& t, const QList<char32_t>& q)
    {
        if (q.size() < 4)
            return 0;
        if (close(q, t.titleWords))
            return 2;
        if (close(q, t.otherWords))
            return 1;
        return 0;
    }

public:
    // Applies the filters, then scores what is left for the remaining words, first exactly and
    // then, if too little was found, with typos forgiven. The result holds positions in the whole
    // library, not places within `among`, but the order of `among` decides ties.
    QList<qsizetype> rank(const QList<qsizetype>& among, const QString& query) const
    {
        const QList<Bookmark>& bookmarks = m_bookmarks;
        const SearchRanker::Filters parts = SearchRanker::filters(query);
        QList<qsizetype> kept;
        for (const qsizetype i : among) {
            const Texts& t = m_texts[static_cast<size_t>(i)];
            // Every site term must be found somewhere in the host. With no site terms all_of is
            // true, so the bookmark goes on to the tag test.
            bool keep = std::all_of(parts.sites.cbegin(), parts.sites.cend(),
                                    [&](const QString& site) { return place(t.host, site) >= 0; });
            // Each tag term needs a tag that starts with it, though different terms may be met by
            // different tags.
            for (const QString& term : parts.tags)
                keep = keep && std::any_of(t.tags.cbegin(), t.tags.cend(), [&](const QString& tag) {
                           return tag.startsWith(term) && Text::isCharacterBoundary(tag, term.size());
                       });
            if (!parts.categories.isEmpty())
                keep = false; // the generated queries hold no "in:"
            if (keep)
                kept.append(i);
        }
        // "site:kubernetes.io" leaves no words, so the kept positions return unscored.
        // "site:github py" goes on to score "py" among the hosts that contain "github". A query
        // without filters is used as it was typed.
        const bool filtered = !parts.sites.isEmpty() || !parts.tags.isEmpty();
        const QString rest = filtered ? Text::trimmedSpacesAndTabs(parts.rest) : query;
        if (filtered && rest.isEmpty())
            return kept; // filters alone keep the order given

        // Runs of spaces give no empty words. An empty query leaves the list empty, so every kept
        // bookmark passes and is ordered by its bonus alone; the shortened pieces in
        // HostileLibrary do produce such queries.
        QStringList words;
        for (const QString& token : Text::lowercased(rest).split(u' ', Qt::SkipEmptyParts))
            words.append(Text::composed(token));
        auto scored = [&](bool forgiving) {
            QList<std::pair<qint64, qsizetype>> result;
            for (const qsizetype i : kept) {
                const Bookmark& b = bookmarks[i];
                const Texts& t = m_texts[static_cast<size_t>(i)];
                // The bonus is added once per bookmark, however many words there are: a favourite
                // opened 13 times starts at 10 + 3 = 13.
                qint64 total = std::min<qint64>(b.openCount, 10) + (b.isFavorite ? 3 : 0);
                bool all = true;
                for (const QString& word : words) {
                    // Even in the forgiving reading an exact match is used where there is one, so
                    // a bookmark found exactly keeps its score and the second reading can only add
                    // bookmarks.
                    int weight = exactWeight(b, t, word);
                    if (weight == 0 && forgiving)
                        weight = forgivingWeight(t, Text::characterIDs(word));
                    // One word without any weight rules the bookmark out, whatever the bonus and
                    // the other words have brought.
                    all = all && weight > 0;
                    total += weight;
                }
                if (all)
                    result.append({total, i});
            }
            // The sort has to be stable: equal totals are common, and they must stay in the order
            // of `among` for the comparison with SearchRanker to be exact.
            std::stable_sort(result.begin(), result.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            return result;
        };
        auto found = scored(false);
        // Typos are forgiven only when some word has 4 or more characters and the exact reading
        // found two bookmarks or fewer. The second reading then replaces the first result and
        // scores everything kept again.
        const bool forgivable = std::any_of(words.cbegin(), words.cend(),
                                            [](const QString& w) { return Text::characterCount(w) >= 4; });
        if (found.size() <= 2 && forgivable)
            found = scored(true);
        QList<qsizetype> positions;
        for (const auto& [total, i] : found)
            positions.append(i);
        return positions;
    }

private:
    QList<Bookmark> m_bookmarks;
    std::vector<Texts> m_texts;
    QHash<QUuid, QString> m_categories;
};

// Texts that test what a character is and what lower-casing does: decomposed accents, emoji joined
// by ZWJ, flags, Hangul jamo, letters whose lower case is longer or context dependent, ligatures,
// the Kelvin sign, digits of other scripts.
const QStringList pieces{
    "Caf\u00e9",
    "Cafe\u0301",
    "cafe",
    "\U0001F468\u200D\U0001F469\u200D\U0001F467",
    "\U0001F468",
    "\U0001F1EF\U0001F1F5",
    "\U0001F1EF",
    "\u1100\u1161\u11A8",
    "\u1100\u1161",
    "\uAC01",
    "\u0130stanbul",
    "istanbul",
    "i\u0307stanbul",
    "STRASSE",
    "Stra\u00dfe",
    "\u1E9E",
    "\u039F\u0394\u039F\u03A3",
    "\u03BF\u03B4\u03BF\u03C2",
    "\uFB01le",
    "fi",
    "\u212A",
    "k",
    "Kubernetes",
    "kubrenetes",
    "Python",
    "pyhton",
    "tutorial",
    "tutorials",
    "\u0663\u0664",
    "34",
    "\u6771\u4eac",
    "GitHub",
    "re-use",
    "a",
    "ab",
    "\r\n",
    "x\u0308",
    "\u00eb",
    "e\u0308",
    "\U0001F44D\U0001F3FD",
};

// Generated bookmarks together with the queries to try on them. Bookmarks mix the pieces above in
// titles, folders and tags, and the queries are cut from the same pieces, so many of them match
// somewhere.
struct HostileLibrary {
    QList<BookmarkCategory> categories{makeCategory(QStringLiteral("Caf\u00e9 notes")),
                                       makeCategory(QStringLiteral("\u0130stanbul")),
                                       makeCategory(QStringLiteral("Python"))};
    QList<Bookmark> bookmarks;
    QStringList queries;

    explicit HostileLibrary(int count)
    {
        // With a fixed seed the generator yields the same numbers on every run, so a query that
        // fails will fail again. Adding or removing a draw below changes everything generated
        // after it.
        std::mt19937 random(29);
        auto piece = [&] { return pieces[static_cast<qsizetype>(random() % pieces.size())]; };
        const QStringList hosts{
            "github.com",      "www.kubernetes.io",   "xn--caf-dma.example", "caf%C3%A9.example.fr",
            "DOCS.Python.org", "b\u00fccher.example", "127.0.0.1",           "\u6771\u4eac.jp"};
        for (int i = 0; i < count; ++i) {
            QString title;
            // The loop counts down to 0 inclusive, so a title has 1 to 5 pieces, each followed by
            // a space about two times in three and by a hyphen otherwise.
            for (int w = static_cast<int>(random() % 5); w >= 0; --w)
                title += piece() + (random() % 3 ? u' ' : u'-');
            if (i % 97 == 0)
                title = title.repeated(150); // a very long title
            // This comes after the long-title case and wins where both apply: bookmark 0 ends up
            // with the blank title.
            if (i % 41 == 0)
                title = QStringLiteral("   "); // shown by its host
            // The number makes each address different, while "p" or "py" puts a searchable start
            // into the path: bookmark 3 gets "/py/3" and bookmark 4 gets "/p/4".
            const QString path = QStringLiteral("/%1/%2").arg(
                i % 3 ? QStringLiteral("p") : QStringLiteral("py"), QString::number(i));
            const QString address = QStringLiteral("https://") + hosts[i % hosts.size()] + path;
            Bookmark bookmark;
            // Should an address not parse, the bookmark gets the same path on github.com instead,
            // so the library keeps its size and no bookmark is left without an address.
            bookmark.url = URL::fromString(address).value_or(
                *URL::fromString(QStringLiteral("https://github.com") + path));
            bookmark.title = title;
            if (random() % 3 == 0)
                bookmark.originalPath = {piece(), piece()};
            // The piece is lower-cased because query words are lower-cased before being compared
            // with tags. The second tag is one of tag-0 to tag-3, which gives "#tag-1 caf"
            // something to find.
            if (random() % 3 == 0)
                bookmark.tags = QStringList{piece().toLower(), QStringLiteral("tag-%1").arg(random() % 4)};
            if (random() % 2 == 0)
                bookmark.categoryID = categories[static_cast<qsizetype>(random() % 3)].id;
            // Opens range from 0 to 13, so some bookmarks pass the cap of 10 and show whether it
            // is applied.
            bookmark.openCount = random() % 14;
            bookmark.isFavorite = random() % 7 == 0;
            bookmarks.append(bookmark);
        }
        // Pieces, their starts and ends (also cut inside a character), typos, pairs and filters.
        for (const QString& p : pieces) {
            // Each piece gives four queries: whole, first code unit, all but the last unit, all
            // but the first. A piece of one unit such as "k" gives "k" twice and two empty
            // queries; an emoji is cut between its surrogates.
            queries.append(p);
            queries.append(p.left(1));
            queries.append(p.left(p.size() - 1));
            queries.append(p.mid(1));
        }
        // Filters added here may name sites or tags but not categories: ReferenceRanker drops
        // every bookmark for a category filter, so such a query would be compared with an empty
        // answer.
        queries += QStringList{"kuberentes",
                               "pythno tutorail",
                               "tutorail",
                               "istanbull",
                               "strase",
                               "gith",
                               "caf\u00e9 py",
                               "site:github py",
                               "#tag-1 caf",
                               "tag:caf\u00e9",
                               "site:kubernetes.io",
                               "notes",
                               "com",
                               "http",
                               "-",
                               "\u0307",
                               "\u0301",
                               "\u200D",
                               "0.0",
                               "kelvin"};
    }
};

} // namespace

// Builds the records in five ways and asks each the same queries. How the records came about must
// not show in the ranking.
TEST(SearchIndex, RanksAsTheReadingOfEachBookmark)
{
    const HostileLibrary library(500);
    const ReferenceRanker reference(library.bookmarks, library.categories);
    const SearchRanker::Records records(library.bookmarks);

    // Records that lack most bookmarks (made for the call), inserted by hand, and of an earlier
    // version with some texts edited since (the others taken over).
    const SearchRanker::Records partial(library.bookmarks.mid(0, 50));
    SearchRanker::Records inserted;
    for (const Bookmark& bookmark : library.bookmarks)
        SearchRanker::RecordsTesting::insert(inserted, bookmark.id, SearchRanker::Record(bookmark));
    // The copy keeps the bookmarks' ids, so its records can be matched with those of the library,
    // while the edits below leave the library itself alone.
    QList<Bookmark> earlier = library.bookmarks;
    for (qsizetype i = 0; i < earlier.size(); i += 7)
        earlier[i].title += QStringLiteral(" older");
    for (qsizetype i = 3; i < earlier.size(); i += 11)
        earlier[i].tags = std::nullopt;
    const SearchRanker::Records taken(library.bookmarks, SearchRanker::Records(earlier));
    // At most 72 titles and 46 tag lists were edited, so at least 382 of the 500 bookmarks have
    // unchanged texts. Without this check the test could pass with every record made afresh.
    EXPECT_GT(taken.reused(), library.bookmarks.size() / 2);
    // And of the same bookmarks filed, starred and opened otherwise: every record taken over whole,
    // the facts read anew.
    QList<Bookmark> refiled = library.bookmarks;
    for (qsizetype i = 0; i < refiled.size(); ++i) {
        refiled[i].categoryID = library.categories[(i * 5 + 1) % library.categories.size()].id;
        // Turning every mark round means that a record still holding the old one would give the 3
        // points to exactly the wrong bookmarks.
        refiled[i].isFavorite = !refiled[i].isFavorite;
        refiled[i].openCount = (i * 3) % 11;
    }
    const SearchRanker::Records whole(library.bookmarks, SearchRanker::Records(refiled));
    EXPECT_EQ(whole.reused(), library.bookmarks.size());

    for (const QString& query : library.queries) {
        const QList<qsizetype> expected = reference.rank(query);
        // `inserted` is not const, so its pointer is cast to make all five the same type;
        // otherwise the type of the braced list could not be deduced.
        for (const SearchRanker::Records* made :
             {&records, &partial, static_cast<const SearchRanker::Records*>(&inserted), &taken, &whole})
            ASSERT_EQ(SearchRanker::rankedPositions(library.bookmarks, query, library.categories, *made),
                      expected)
                << query.toStdString();
    }
}

TEST(SearchIndex, ALibraryReadInPartsRanksAsTheReadingOfEachBookmark)
{
    // Large enough that a word is looked for in the texts of several parts of the library at once.
    const HostileLibrary library(40000);
    const ReferenceRanker reference(library.bookmarks, library.categories);
    const SearchRanker::Records records(library.bookmarks);
    // The reference reads all 40000 bookmarks for each query, so only every sixth is asked. Among
    // the queries cut from pieces, this step takes whole pieces and pieces without their last unit
    // in turn.
    for (qsizetype i = 0; i < library.queries.size(); i += 6)
        ASSERT_EQ(
            SearchRanker::rankedPositions(library.bookmarks, library.queries[i], library.categories, records),
            reference.rank(library.queries[i]))
            << library.queries[i].toStdString();
}

TEST(SearchIndex, ANarrowedSearchReadsTheIndexAsAFullOne)
{
    // Only some bookmarks are searched, reversed and thinned, as a sidebar item or an earlier search
    // leaves them.
    const HostileLibrary library(300);
    const ReferenceRanker reference(library.bookmarks, library.categories);
    const SearchRanker::Records records(library.bookmarks);
    QList<qsizetype> picked;
    // Gives 299, 297 and so on down to 1. Since equal scores and filter-only queries keep the
    // order given, falling positions reveal a ranker that falls back on library order.
    for (qsizetype i = library.bookmarks.size() - 1; i >= 0; i -= 2)
        picked.append(i);
    for (const QString& query : library.queries)
        ASSERT_EQ(
            SearchRanker::rankedPositions(library.bookmarks, picked, query, library.categories, records),
            reference.rank(picked, query))
            << query.toStdString();
}

// Compares two views of a record: the texts read from the shared index by number, and the whole
// Record found by the bookmark's id.
TEST(SearchIndex, RecordsMadeWholeAgreeWithTheIndex)
{
    const HostileLibrary library(120);
    const SearchRanker::Records records(library.bookmarks);
    for (qsizetype i = 0; i < library.bookmarks.size(); ++i) {
        // The record's number is asked for, not taken to be i, because records have a numbering of
        // their own that the bookmarks searched need not follow.
        const qsizetype record = records.recordAt(i);
        const SearchRanker::Record* whole =
            SearchRanker::RecordsTesting::find(records, library.bookmarks[i].id);
        ASSERT_TRUE(whole);
        EXPECT_EQ(records.title(record), whole->title());
        EXPECT_EQ(records.url(record), whole->url());
        EXPECT_EQ(records.host(record), whole->host());
        // A host can be reached through the table of distinct hosts as well; the record's hostID
        // must point to the entry with the same text.
        EXPECT_EQ(records.hosts()[records.hostID(record)], whole->host());
    }
}

TEST(SearchIndex, KeystrokesThatExtendTheQueryAnswerAsAFullSearch)
{
    // Queries typed forward and deleted back, each keystroke searching the last one's exact matches
    // where it narrows them (as the search field does), over records of this version and records
    // taken over from an earlier one.
    const HostileLibrary library(400);
    const ReferenceRanker reference(library.bookmarks, library.categories);
    QList<Bookmark> earlier = library.bookmarks;
    for (qsizetype i = 0; i < earlier.size(); i += 5)
        earlier[i].title = QStringLiteral("Python kubernetes");
    const SearchRanker::Records records(library.bookmarks);
    const SearchRanker::Records taken(library.bookmarks, SearchRanker::Records(earlier));
    QList<qsizetype> all;
    for (qsizetype i = 0; i < library.bookmarks.size(); ++i)
        all.append(i);
    const QStringList typed{"python tutorials", "kubernetes py k", "github 34 a", "ab a re-use",
                            "x tutorial",       "caf\u00e9 py",    "kelvin"};
    for (const SearchRanker::Records* made : {&records, &taken}) {
        for (const QString& phrase : typed) {
            QStringList sequence;
            // The sequence grows and then shrinks: "kelvin" gives k, ke and so on up to the whole
            // word, then kelvi back down to k, 11 keystrokes in all.
            for (qsizetype i = 1; i <= phrase.size(); ++i)
                sequence.append(phrase.left(i));
            for (qsizetype i = phrase.size() - 1; i >= 1; --i)
                sequence.append(phrase.left(i));
            // Starts empty for each phrase, so the first keystroke is a full search and nothing
            // carries over from the phrase before.
            std::optional<SearchRanker::Search> last;
            QString lastQuery;
            qsizetype narrowed = 0;
            for (const QString& keystroke : sequence) {
                const QString query = Text::trimmedSpacesAndTabs(keystroke);
                std::optional<SearchRanker::Search> found;
                // All three conditions are needed: there is an earlier search, it allows
                // narrowing, and the new query can only match a part of what the last one matched.
                // Otherwise the keystroke is answered by the full search.
                if (last && last->narrowable && SearchRanker::narrows(lastQuery, query)) {
                    found = SearchRanker::searchNarrowed(library.bookmarks, *last, lastQuery, query,
                                                         library.categories, *made);
                    // searchNarrowed() may still return nothing, so only the searches it really
                    // answered are counted.
                    narrowed += found ? 1 : 0;
                }
                // Made on every keystroke, both as the fallback and as the measure for the
                // narrowed answer.
                const SearchRanker::Search full =
                    SearchRanker::search(library.bookmarks, all, query, library.categories, *made);
                if (found) {
                    ASSERT_EQ(found->ranked, reference.rank(query)) << query.toStdString();
                    // The ranking alone is not enough: exact matches, scores and last weights are
                    // what the next narrowed search starts from, so a difference here would
                    // surface only some keystrokes later.
                    ASSERT_EQ(found->exactMatches, full.exactMatches) << query.toStdString();
                    ASSERT_EQ(found->exactScores, full.exactScores) << query.toStdString();
                    ASSERT_EQ(found->lastWeights, full.lastWeights) << query.toStdString();
                } else {
                    ASSERT_EQ(full.ranked, reference.rank(query)) << query.toStdString();
                }
                // A narrowed answer is preferred as the next starting point, so narrowing is
                // tested in chains and not just one step away from a full search.
                last = found ? std::move(found) : full;
                lastQuery = query;
            }
            // Makes sure that each phrase was narrowed at least once; if narrowing were declined
            // throughout, the comparisons above would pass without testing it.
            EXPECT_GT(narrowed, 0) << phrase.toStdString();
        }
    }
}
