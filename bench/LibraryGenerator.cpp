/*
 * Builds synthetic bookmark libraries in memory from small word tables and one seeded random
 * engine. The categories come first, since bookmarks then refer to them by id; deletion keys and
 * sync dates close the snapshot. All draws share a single sequence, so adding, removing or
 * reordering one changes everything generated after it. The organizer items are converted from a
 * freshly made library, so equal arguments describe the same bookmarks in both forms.
 */
#include "LibraryGenerator.h"

#include "store/LibraryStore.h"

#include <QDateTime>

#include <array>
#include <random>

namespace {

// Holds UTF-8 text, so entries must be read with fromUtf8. Changing the length of a table changes
// the remainders in pick, and with them the library a seed gives.
constexpr std::array words = {
    "guide",   "rust",    "recipes", "travel",  "design", "python",   "release", "notes",
    "kitchen", "garden",  "budget",  "podcast", "review", "tutorial", "weather", "music",
    "history", "bicycle", "camera",  "coffee",  "Café",   "über",     "Straße",  "東京",
    "données", "mañana",  "naïve",   "résumé",  "Kraków", "Zürich",
};
constexpr std::array hosts = {
    "github.com",      "www.youtube.com",       "en.wikipedia.org",  "news.ycombinator.com",
    "www.nytimes.com", "docs.python.org",       "stackoverflow.com", "medium.com",
    "www.bbc.co.uk",   "developer.mozilla.org", "www.amazon.com",    "arxiv.org",
    "www.reddit.com",  "blog.example.org",      "café.example.fr",
};
constexpr std::array folders = {"Bookmarks Bar", "Work",   "Reading", "Recipes",
                                "Dev",           "Travel", "Music",   "Favorites"};
constexpr std::array tags = {"read-later", "work",      "rust",  "cooking",
                             "travel",     "reference", "tools", "ideas"};
constexpr std::array symbols = {"newspaper",  "hammer", "fork.knife", "airplane",
                                "music.note", "book",   "cart",       "globe"};

} // namespace

LibrarySnapshot LibraryGenerator::make(int bookmarkCount, quint64 seed)
{
    // The C++ standard fixes this engine's output for a given seed. Plain remainders keep the
    // draws equal across standard libraries, which the standard distributions would not guarantee.
    std::mt19937_64 random(seed);
    auto pick = [&](auto& list) { return list[random() % list.size()]; };
    // Two draws fill the 16 bytes fromRfc4122 expects. They are copied in memory order, so the ids
    // depend on the machine's byte order.
    auto uuid = [&] {
        const quint64 high = random(), low = random();
        return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(&high), 8) +
                                  QByteArray(reinterpret_cast<const char*>(&low), 8));
    };
    // A fixed UTC start instead of the current time, so dates depend neither on the day of the run
    // nor on the local time zone.
    const QDateTime base(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);

    LibrarySnapshot library;
    for (int i = 0; i < 12; ++i) {
        BookmarkCategory category;
        category.id = uuid();
        // The index keeps names distinct when the same word is drawn twice.
        category.name = QString::fromUtf8(pick(words)) + QStringLiteral(" ") + QString::number(i);
        // There are fewer symbols than categories, so they wrap: category 8 gets symbol 0,
        // "newspaper", again.
        category.symbol = QString::fromLatin1(symbols[i % symbols.size()]);
        category.colorIndex = i % 12;
        category.summary = QStringLiteral("Pages about ") + QString::fromUtf8(pick(words));
        library.categories.append(category);
    }

    library.bookmarks.reserve(bookmarkCount);
    for (int i = 0; i < bookmarkCount; ++i) {
        Bookmark b;
        b.id = uuid();
        const int titleWords = 2 + static_cast<int>(random() % 6);
        for (int w = 0; w < titleWords; ++w) {
            if (w)
                b.title += u' ';
            b.title += QString::fromUtf8(pick(words));
        }
        QString host = QString::fromUtf8(pick(hosts));
        // The one non-ASCII host goes into the address percent-encoded.
        if (host.startsWith(u"café"))
            host = QStringLiteral("caf%C3%A9.example.fr");
        QString text = QStringLiteral("https://") + host + QStringLiteral("/") +
                       QString::fromLatin1(pick(tags)) + QStringLiteral("/") + QString::number(i);
        if (i % 200 == 199) // a near-duplicate of the previous address
            text = QStringLiteral("http://") + host.toUpper() + QStringLiteral("/") +
                   QString::fromLatin1(pick(tags)) + QStringLiteral("/") + QString::number(i - 1) +
                   QStringLiteral("/?utm_source=newsletter");
        else if (random() % 4 == 0)
            text += QStringLiteral("?id=") + QString::number(random() % 10000);
        b.url = *URL::fromString(text);
        b.sources.insert(BrowserKind::allCases()[random() % BrowserKind::count]);
        if (random() % 3 == 0)
            b.sources.insert(BrowserKind::chrome);
        // Zero to two folders, so a path may be empty.
        const int depth = static_cast<int>(random() % 3);
        for (int d = 0; d < depth; ++d)
            b.originalPath.append(QString::fromLatin1(pick(folders)));
        // Ten years of 365 days: the latest date falls just before 29 December 2024.
        b.dateAdded = base.addSecs(static_cast<qint64>(random() % (10LL * 365 * 86400)));
        // One bookmark in five stays without a category, and only those with one can be marked as
        // manually placed.
        if (random() % 5 != 0) {
            b.categoryID = library.categories[random() % library.categories.size()].id;
            b.isManuallyPlaced = random() % 10 == 0;
        }
        b.isFavorite = random() % 20 == 0;
        if (random() % 4 == 0) {
            b.openCount = static_cast<qint64>(random() % 50);
            b.lastOpened = base.addSecs(static_cast<qint64>(random() % (11LL * 365 * 86400)));
        }
        if (random() % 15 == 0)
            b.linkCheck = LinkCheck{
                base.addSecs(static_cast<qint64>(random() % (11LL * 365 * 86400))), random() % 3 == 0,
                random() % 3 == 0 ? std::optional<QString>(QStringLiteral("404")) : std::nullopt};
        if (random() % 3 == 0) {
            QStringList list;
            const int count = 1 + static_cast<int>(random() % 3);
            for (int t = 0; t < count; ++t)
                list.append(QString::fromLatin1(pick(tags)));
            // Draws may repeat, so three of them can leave a single tag.
            list.removeDuplicates();
            b.tags = list;
        }
        library.bookmarks.append(std::move(b));
    }

    // One key per full hundred bookmarks: 250 give two, fewer than 100 give none. No tag is called
    // "gone", so these paths match no generated bookmark.
    QStringList deleted;
    for (int i = 0; i < bookmarkCount / 100; ++i)
        deleted.append(QStringLiteral("https://") + QString::fromUtf8(pick(hosts)) +
                       QStringLiteral("/gone/") + QString::number(i));
    library.deletedKeys = deleted;
    library.syncedSources = QMap<QString, QDateTime>{
        {QStringLiteral("/home/person/.config/google-chrome/Default/Bookmarks"), base.addDays(3000)},
    };
    library.lastOrganized = base.addDays(3500);
    library.organizedBy = QStringLiteral("Built-in rules");
    return library;
}

QList<OrganizerItem> LibraryGenerator::organizerItems(int bookmarkCount, quint64 seed)
{
    QList<OrganizerItem> items;
    // The loop's reference to the member keeps the whole temporary library alive until the loop
    // ends.
    for (const Bookmark& bookmark : make(bookmarkCount, seed).bookmarks)
        items.append(LibraryStore::organizerItem(bookmark));
    return items;
}
