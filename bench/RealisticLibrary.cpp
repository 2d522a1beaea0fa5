#include "RealisticLibrary.h"

#include <QDateTime>
#include <QSet>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Words of titles and paths, the most frequent first (picks lean towards the front).
constexpr std::array words = {
    "the",         "how",         "to",         "and",        "for",          "with",       "guide",
    "best",        "new",         "your",       "python",     "tutorial",     "review",     "recipe",
    "design",      "data",        "learn",      "free",       "home",         "2023",       "javascript",
    "rust",        "video",       "news",       "world",      "introduction", "react",      "linux",
    "music",       "travel",      "build",      "web",        "api",          "open",       "source",
    "simple",      "easy",        "chicken",    "garden",     "book",         "history",    "science",
    "climate",     "money",       "budget",     "camera",     "coffee",       "bread",      "bike",
    "running",     "health",      "sleep",      "kitchen",    "photo",        "game",       "space",
    "apple",       "google",      "docker",     "server",     "database",     "postgres",   "sqlite",
    "performance", "memory",      "async",      "testing",    "css",          "html",       "typescript",
    "golang",      "swift",       "kotlin",     "android",    "ios",          "machine",    "learning",
    "neural",      "network",     "security",   "privacy",    "password",     "backup",     "cloud",
    "storage",     "keyboard",    "mechanical", "guitar",     "piano",        "jazz",       "album",
    "podcast",     "episode",     "interview",  "startup",    "founder",      "market",     "stock",
    "invest",      "retirement",  "tax",        "mortgage",   "apartment",    "rent",       "furniture",
    "lamp",        "desk",        "chair",      "hiking",     "trail",        "mountain",   "beach",
    "island",      "japan",       "tokyo",      "kyoto",      "paris",        "berlin",     "lisbon",
    "iceland",     "flight",      "hotel",      "visa",       "train",        "pasta",      "sourdough",
    "curry",       "ramen",       "tacos",      "salad",      "vegan",        "dessert",    "chocolate",
    "cake",        "wine",        "beer",       "tea",        "yoga",         "workout",    "marathon",
    "knitting",    "woodworking", "pottery",    "painting",   "drawing",      "typography", "font",
    "color",       "palette",     "logo",       "icon",       "figma",        "sketch",     "blender",
    "shader",      "graphics",    "opengl",     "vulkan",     "compiler",     "parser",     "grammar",
    "regex",       "unicode",     "emoji",      "terminal",   "shell",        "bash",       "vim",
    "emacs",       "git",         "branch",     "merge",      "rebase",       "kernel",     "driver",
    "firmware",    "raspberry",   "arduino",    "sensor",     "robot",        "drone",      "telescope",
    "astronomy",   "physics",     "quantum",    "chemistry",  "biology",      "genome",     "protein",
    "vaccine",     "medicine",    "therapy",    "psychology", "philosophy",   "ethics",     "economics",
    "inflation",   "election",    "policy",     "court",      "law",          "patent",     "copyright",
    "license",     "kubernetes",  "terraform",  "ansible",    "nginx",        "haskell",    "ocaml",
    "erlang",      "elixir",      "clojure",    "fortran",    "cobol",        "zig",        "Café",
    "Straße",      "Zürich",      "Kraków",     "東京",       "données",      "mañana",     "naïve",
    "résumé",      "Ελλάδα",
};
constexpr std::array users = {
    "torvalds", "rust-lang",    "microsoft", "facebook",     "google",  "apple",     "mozilla",
    "jlord",    "sindresorhus", "tj",        "kennethreitz", "antirez", "mitchellh", "burntsushi",
    "dtolnay",  "tokio-rs",     "python",    "golang",       "nodejs",  "vercel",    "denoland",
    "neovim",   "tmux",         "ohmyzsh",   "junegunn",     "sharkdp", "ziglang",   "qt",
};
constexpr std::array subreddits = {
    "programming",     "rust",    "cooking",  "travel", "AskHistorians", "linux", "MechanicalKeyboards",
    "personalfinance", "Breadit", "bicycling"};
constexpr std::array topFolders = {"Bookmarks Bar", "Other Bookmarks", "Mobile Bookmarks", "Bookmarks Menu"};
constexpr std::array folderNames = {
    "Work",     "Reading",       "Recipes",     "Dev",      "Travel",      "Music",     "Read later",
    "Tools",    "Rust",          "Python",      "Home",     "Finance",     "Health",    "Kids",
    "School",   "Design",        "Inspiration", "Projects", "Archive",     "2019",      "2020",
    "2021",     "Japan trip",    "Garden",      "Car",      "Photography", "Reference", "Articles",
    "Videos",   "Shopping",      "Gifts",       "Jobs",     "Conferences", "Papers",    "Misc",
    "Imported", "Old bookmarks", "From Safari", "Linux",    "Cooking",     "Küche",     "Voyage",
    "読む",
};
constexpr std::array tagNames = {
    "read-later", "work",  "reference", "tools",       "ideas", "recipe",   "travel",   "rust",
    "python",     "video", "to-buy",    "inspiration", "docs",  "tutorial", "research", "fun",
    "music",      "kids",  "health",    "finance",     "todo",  "archive",  "design",   "linux",
    "talk",       "paper", "book",      "podcast",     "cli",   "web",
};
constexpr std::array tlds = {".com",   ".com", ".com", ".org", ".net",  ".io", ".dev",
                             ".co.uk", ".de",  ".fr",  ".jp",  ".blog", ".app"};
constexpr std::array subdomains = {"www.", "www.", "", "", "blog.", "docs.", "news.", "shop.", "m.", "en."};

// The big sites, the most visited first, each with its own address and title shape.
enum class Shape {
    github,
    youtube,
    wikipedia,
    stackoverflow,
    hackernews,
    medium,
    reddit,
    arxiv,
    python,
    mdn,
    amazon,
    nytimes,
    bbc,
    recipes,
    generic
};

struct Site {
    const char* host;
    const char* name;
    Shape shape;
};

constexpr std::array sites = {
    Site{"github.com", "GitHub", Shape::github},
    Site{"www.youtube.com", "YouTube", Shape::youtube},
    Site{"en.wikipedia.org", "Wikipedia", Shape::wikipedia},
    Site{"stackoverflow.com", "Stack Overflow", Shape::stackoverflow},
    Site{"news.ycombinator.com", "Hacker News", Shape::hackernews},
    Site{"medium.com", "Medium", Shape::medium},
    Site{"www.reddit.com", "Reddit", Shape::reddit},
    Site{"arxiv.org", "arXiv", Shape::arxiv},
    Site{"docs.python.org", "Python documentation", Shape::python},
    Site{"developer.mozilla.org", "MDN", Shape::mdn},
    Site{"www.amazon.com", "Amazon.com", Shape::amazon},
    Site{"www.nytimes.com", "The New York Times", Shape::nytimes},
    Site{"www.bbc.co.uk", "BBC News", Shape::bbc},
    Site{"www.seriouseats.com", "Serious Eats", Shape::recipes},
    Site{"www.allrecipes.com", "Allrecipes", Shape::recipes},
};

struct Entry {
    QString title;
    QString url;
    QStringList path;
    qint64 added = 0; // seconds since 1970
    QStringList tags;
};

class Maker {
public:
    explicit Maker(quint64 seed) : m_random(seed)
    {
        // The long tail: a few thousand small sites, a person visits each a handful of times.
        for (int i = 0; i < 6000; ++i) {
            QString name = QString::fromUtf8(word(0.6)).toLower() +
                           (below(3) == 0 ? QStringLiteral("-") : QString()) +
                           QString::fromUtf8(word(0.6)).toLower();
            if (!isAscii(name)) // internationalized hosts are kept in their written form
                name = QStringLiteral("xn--") + QString::number(i, 36) + QStringLiteral("-site");
            m_tail.append(QString::fromLatin1(subdomains[below(subdomains.size())]) + name +
                          QString::fromLatin1(tlds[below(tlds.size())]));
        }
        // A few hundred folders: every path is one a person made, nested up to five deep.
        for (int i = 0; i < 400; ++i) {
            QStringList path{QString::fromLatin1(topFolders[skewed(topFolders.size(), 2.0)])};
            const int depth = static_cast<int>(below(5));
            for (int d = 0; d < depth; ++d)
                path.append(QString::fromUtf8(folderNames[below(folderNames.size())]));
            m_folders.append(path);
        }
    }

    // Entries for `count` bookmarks as the library keeps them: a page whose address folds into one
    // made before is made again, and the pages saved twice come on top of the count.
    std::vector<Entry> entries(int count)
    {
        std::vector<Entry> made;
        made.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / 20);
        QSet<QString> keys;
        keys.reserve(count);
        const qint64 start = QDateTime(QDate(2009, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();
        qint64 clock = start;
        const qint64 step =
            (QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - start) / count;
        while (keys.size() < count) {
            clock += static_cast<qint64>(below(static_cast<size_t>(2 * step)));
            if (!made.empty() && below(100) < 3) { // saved again, as it was or with a variation
                Entry again = made[below(made.size())];
                again.url = variation(again.url);
                const std::optional<URL> url = URL::fromString(again.url);
                if (!url)
                    continue;
                keys.insert(url->dedupKey());
                again.path = m_folders[skewed(m_folders.size(), 1.5)];
                again.added = clock;
                made.push_back(std::move(again));
                continue;
            }
            Entry entry = page();
            const std::optional<URL> url = URL::fromString(entry.url);
            if (!url || keys.contains(url->dedupKey()))
                continue; // the same page again: another one
            keys.insert(url->dedupKey());
            entry.path = m_folders[skewed(m_folders.size(), 1.5)];
            entry.added = clock;
            if (below(100) < 15) {
                const size_t tags = 1 + below(3);
                for (size_t t = 0; t < tags; ++t) {
                    const QString tag = QString::fromLatin1(tagNames[skewed(tagNames.size(), 1.8)]);
                    if (!entry.tags.contains(tag))
                        entry.tags.append(tag);
                }
            }
            made.push_back(std::move(entry));
        }
        return made;
    }

    size_t below(size_t n) { return static_cast<size_t>(m_random() % n); }
    quint64 next() { return m_random(); }

private:
    static bool isAscii(const QString& text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }

    // An index below n, the small ones more likely (the larger the power, the steeper).
    size_t skewed(size_t n, double power)
    {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        return std::min(n - 1, static_cast<size_t>(std::pow(u, power) * static_cast<double>(n)));
    }

    const char* word(double power = 1.6) { return words[skewed(words.size(), power)]; }

    QString phrase(int low, int high, bool capitalized)
    {
        const int count = low + static_cast<int>(below(static_cast<size_t>(high - low + 1)));
        QString text;
        for (int w = 0; w < count; ++w) {
            QString next = QString::fromUtf8(word());
            if (capitalized || w == 0)
                next[0] = next[0].toUpper();
            if (w)
                text += u' ';
            text += next;
        }
        return text;
    }

    static QString slug(const QString& text)
    {
        QString result = text.toLower();
        result.replace(u' ', u'-');
        return result;
    }

    QString alnum(int length)
    {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString text;
        for (int i = 0; i < length; ++i)
            text += QLatin1Char(letters[below(sizeof letters - 1)]);
        return text;
    }

    QString digits(int length)
    {
        QString text = QString::number(1 + below(9));
        for (int i = 1; i < length; ++i)
            text += QString::number(below(10));
        return text;
    }

    QString tracking()
    {
        static constexpr std::array sources = {"newsletter", "twitter", "facebook", "rss", "hn"};
        return QStringLiteral("utm_source=") + QString::fromLatin1(sources[below(sources.size())]) +
               QStringLiteral("&utm_medium=social&utm_campaign=") + alnum(6);
    }

    Entry page()
    {
        Entry e;
        const bool bigSite = below(100) < 55;
        if (!bigSite) {
            const QString host = m_tail[skewed(static_cast<size_t>(m_tail.size()), 1.3)];
            const QString title = phrase(3, 9, below(2) == 0);
            QString site = host.section(u'.', -2, -2);
            site[0] = site[0].toUpper();
            e.title = below(3) == 0
                          ? title
                          : title + (below(2) ? QStringLiteral(" | ") : QStringLiteral(" – ")) + site;
            switch (below(4)) {
            case 0:
                e.url = QStringLiteral("https://%1/%2/%3/%4/")
                            .arg(host)
                            .arg(2010 + below(15))
                            .arg(1 + below(12), 2, 10, QLatin1Char('0'))
                            .arg(slug(phrase(2, 7, false)));
                break;
            case 1:
                e.url = QStringLiteral("https://%1/%2/%3.html")
                            .arg(host, slug(phrase(1, 1, false)), slug(phrase(2, 6, false)));
                break;
            case 2:
                e.url = QStringLiteral("https://%1/").arg(host);
                break;
            default:
                e.url = QStringLiteral("https://%1/posts/%2?ref=%3").arg(host, digits(5), alnum(4));
            }
            if (below(10) == 0)
                e.url += (e.url.contains(u'?') ? u'&' : u'?') + tracking();
            if (below(20) == 0)
                e.url.replace(0, 5, QStringLiteral("http")); // an old page, before https
            return e;
        }

        const Site& s = sites[skewed(sites.size(), 1.8)];
        const QString host = QString::fromLatin1(s.host);
        const QString name = QString::fromLatin1(s.name);
        switch (s.shape) {
        case Shape::github: {
            const QString user = QString::fromLatin1(users[skewed(users.size(), 1.5)]);
            const QString repo = slug(phrase(1, 2, false));
            e.url = QStringLiteral("https://github.com/%1/%2").arg(user, repo);
            e.title = QStringLiteral("GitHub - %1/%2: %3").arg(user, repo, phrase(3, 8, false));
            switch (below(4)) {
            case 0:
                e.url += QStringLiteral("/issues/") + digits(4);
                e.title = phrase(3, 8, false) + QStringLiteral(" · Issue #") + digits(4) +
                          QStringLiteral(" · ") + user + u'/' + repo;
                break;
            case 1:
                e.url +=
                    QStringLiteral("/blob/main/src/") + slug(phrase(1, 1, false)) + QStringLiteral(".rs");
                break;
            default:
                break;
            }
            break;
        }
        case Shape::youtube:
            e.url = QStringLiteral("https://www.youtube.com/watch?v=") + alnum(11);
            if (below(5) == 0)
                e.url += QStringLiteral("&t=") + QString::number(below(3000)) + u's';
            e.title = phrase(3, 10, below(2) == 0) + QStringLiteral(" - YouTube");
            break;
        case Shape::wikipedia: {
            const QString article = phrase(1, 4, true);
            QString path = article;
            path.replace(u' ', u'_');
            e.url = QStringLiteral("https://en.wikipedia.org/wiki/") + path;
            e.title = article + QStringLiteral(" - Wikipedia");
            break;
        }
        case Shape::stackoverflow: {
            const QString question = QStringLiteral("How to ") + phrase(3, 9, false) + u'?';
            e.url = QStringLiteral("https://stackoverflow.com/questions/%1/%2")
                        .arg(digits(8), slug(phrase(3, 8, false)));
            e.title = question + QStringLiteral(" - Stack Overflow");
            break;
        }
        case Shape::hackernews:
            e.url = QStringLiteral("https://news.ycombinator.com/item?id=") + digits(8);
            e.title = phrase(4, 10, false) + QStringLiteral(" | Hacker News");
            break;
        case Shape::medium:
            e.url = QStringLiteral("https://medium.com/@%1/%2-%3")
                        .arg(alnum(8).toLower(), slug(phrase(4, 9, false)), alnum(12).toLower());
            e.title = phrase(4, 9, true) + QStringLiteral(" | by ") + phrase(2, 2, true) +
                      QStringLiteral(" | Medium");
            break;
        case Shape::reddit: {
            const QString sub = QString::fromLatin1(subreddits[below(subreddits.size())]);
            e.url = QStringLiteral("https://www.reddit.com/r/%1/comments/%2/%3/")
                        .arg(sub, alnum(6).toLower(), slug(phrase(3, 8, false)).replace(u'-', u'_'));
            e.title = phrase(4, 12, false) + QStringLiteral(" : r/") + sub;
            break;
        }
        case Shape::arxiv:
            e.url = QStringLiteral("https://arxiv.org/abs/%1.%2")
                        .arg(QString::number(1500 + below(900)), digits(5));
            e.title = QStringLiteral("[") + QString::number(1500 + below(900)) + u'.' + digits(5) +
                      QStringLiteral("] ") + phrase(5, 12, true);
            break;
        case Shape::python: {
            const QString module = QString::fromUtf8(word()).toLower();
            e.url = QStringLiteral("https://docs.python.org/3/library/%1.html").arg(module);
            e.title = module + QStringLiteral(" — ") + phrase(2, 5, false) +
                      QStringLiteral(" — Python 3.12.1 documentation");
            break;
        }
        case Shape::mdn: {
            const QString topic = phrase(1, 2, true).remove(u' ');
            e.url = QStringLiteral("https://developer.mozilla.org/en-US/docs/Web/%1/%2")
                        .arg(below(2) ? QStringLiteral("API") : QStringLiteral("CSS"), topic);
            e.title = topic + QStringLiteral(" - Web APIs | MDN");
            break;
        }
        case Shape::amazon: {
            const QString product = phrase(3, 10, true);
            e.url = QStringLiteral("https://www.amazon.com/%1/dp/%2?ref=%3")
                        .arg(slug(product).replace(u' ', u'-'), alnum(10).toUpper(), alnum(8).toLower());
            e.title = QStringLiteral("Amazon.com: ") + product;
            break;
        }
        case Shape::nytimes:
        case Shape::bbc:
        case Shape::recipes:
        case Shape::generic:
            e.url = QStringLiteral("https://%1/%2/%3/%4/%5.html")
                        .arg(host)
                        .arg(2010 + below(15))
                        .arg(1 + below(12), 2, 10, QLatin1Char('0'))
                        .arg(slug(phrase(1, 1, false)), slug(phrase(3, 8, false)));
            e.title = phrase(4, 11, s.shape != Shape::bbc) + QStringLiteral(" - ") + name;
            break;
        }
        if (below(12) == 0)
            e.url += (e.url.contains(u'?') ? u'&' : u'?') + tracking();
        if (below(40) == 0)
            e.title.clear(); // a page saved before its title came
        if (below(60) == 0)
            e.title.replace(QStringLiteral(" - "), QStringLiteral(" & ")); // escaped in the HTML file
        return e;
    }

    // The same page as saved a second time.
    QString variation(const QString& url)
    {
        QString changed = url;
        switch (below(6)) {
        case 0:
            changed.replace(QStringLiteral("https://"), QStringLiteral("http://"));
            break;
        case 1:
            if (!changed.contains(QStringLiteral("://www.")))
                changed.replace(QStringLiteral("://"), QStringLiteral("://www."));
            break;
        case 2:
            if (!changed.endsWith(u'/') && !changed.contains(u'?'))
                changed += u'/';
            break;
        case 3:
            changed += (changed.contains(u'?') ? u'&' : u'?') + tracking();
            break;
        default:
            break; // the very same address
        }
        return changed;
    }

    std::mt19937_64 m_random;
    QStringList m_tail;
    QList<QStringList> m_folders;
};

QUuid uuidFrom(Maker& maker)
{
    const quint64 high = maker.next(), low = maker.next();
    QByteArray bytes(16, Qt::Uninitialized);
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    return QUuid::fromRfc4122(bytes);
}

QString escaped(const QString& text)
{
    QString result = text;
    result.replace(u'&', QStringLiteral("&amp;"));
    result.replace(u'<', QStringLiteral("&lt;"));
    result.replace(u'>', QStringLiteral("&gt;"));
    result.replace(u'"', QStringLiteral("&quot;"));
    return result;
}

} // namespace

LibrarySnapshot RealisticLibrary::make(int bookmarkCount, quint64 seed)
{
    Maker maker(seed);
    const std::vector<Entry> entries = maker.entries(bookmarkCount);
    static constexpr std::array categoryNames = {
        "Development", "Reading", "Recipes",  "Travel",   "Music", "Finance", "Health", "Design",
        "Science",     "News",    "Shopping", "Learning", "Home",  "Videos",  "Tools",
    };
    static constexpr std::array symbols = {"hammer",     "book",           "fork.knife", "airplane",
                                           "music.note", "banknote",       "heart",      "paintbrush",
                                           "atom",       "newspaper",      "cart",       "graduationcap",
                                           "house",      "play.rectangle", "wrench"};
    LibrarySnapshot library;
    for (size_t i = 0; i < categoryNames.size(); ++i) {
        BookmarkCategory category;
        category.id = uuidFrom(maker);
        category.name = QString::fromLatin1(categoryNames[i]);
        category.symbol = QString::fromLatin1(symbols[i]);
        category.colorIndex = static_cast<int>(i % 12);
        category.summary = QStringLiteral("Pages about ") + category.name.toLower();
        library.categories.append(category);
    }
    library.bookmarks.reserve(bookmarkCount);
    for (const Entry& entry : entries) {
        const std::optional<URL> url = URL::fromString(entry.url);
        if (!url)
            continue;
        Bookmark b;
        b.id = uuidFrom(maker);
        b.title = entry.title;
        b.url = *url;
        b.sources.insert(maker.below(3) == 0 ? BrowserKind::firefox : BrowserKind::chrome);
        if (maker.below(6) == 0)
            b.sources.insert(BrowserKind::safari);
        b.originalPath = entry.path;
        b.dateAdded = QDateTime::fromSecsSinceEpoch(entry.added, Qt::UTC);
        if (maker.below(10) < 7) {
            b.categoryID = library
                               .categories[static_cast<qsizetype>(
                                   maker.below(static_cast<size_t>(library.categories.size())))]
                               .id;
            b.isManuallyPlaced = maker.below(12) == 0;
        }
        b.isFavorite = maker.below(40) == 0;
        if (maker.below(3) == 0) {
            b.openCount = static_cast<qint64>(1 + maker.below(40));
            b.lastOpened = QDateTime::fromSecsSinceEpoch(
                entry.added + static_cast<qint64>(maker.below(400 * 86400)), Qt::UTC);
        }
        if (maker.below(12) == 0)
            b.linkCheck =
                LinkCheck{QDateTime::fromSecsSinceEpoch(entry.added + 86400, Qt::UTC), maker.below(4) == 0,
                          maker.below(4) == 0 ? std::optional<QString>(QStringLiteral("404")) : std::nullopt};
        if (!entry.tags.isEmpty())
            b.tags = entry.tags;
        library.bookmarks.append(std::move(b));
    }
    QStringList deleted;
    for (int i = 0; i < bookmarkCount / 50; ++i)
        deleted.append(URL::fromString(entries[maker.below(entries.size())].url + QStringLiteral("#gone"))
                           .value_or(URL())
                           .dedupKey());
    library.deletedKeys = deleted;
    const QDateTime synced(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    library.syncedSources = QMap<QString, QDateTime>{
        {QStringLiteral("/home/person/.config/google-chrome/Default/Bookmarks"), synced},
        {QStringLiteral("/home/person/.mozilla/firefox/x1y2z3.default-release/places.sqlite"), synced},
    };
    library.lastOrganized = synced;
    library.organizedBy = QStringLiteral("Built-in rules");
    return library;
}

QByteArray RealisticLibrary::bookmarkHTML(int bookmarkCount, quint64 seed)
{
    Maker maker(seed);
    std::vector<Entry> entries = maker.entries(bookmarkCount);
    // Browsers write each folder once, its links together: group by path, first seen first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.path < b.path; });
    QString out =
        QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
                       "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n");
    out.reserve(static_cast<qsizetype>(entries.size()) * 260);
    QStringList open; // the folders the writer is in
    auto indent = [&out](qsizetype depth) { out += QString(4 * (depth + 1), u' '); };
    for (const Entry& entry : entries) {
        qsizetype shared = 0;
        while (shared < open.size() && shared < entry.path.size() && open[shared] == entry.path[shared])
            ++shared;
        while (open.size() > shared) {
            open.removeLast();
            indent(open.size());
            out += QStringLiteral("</DL><p>\n");
        }
        while (open.size() < entry.path.size()) {
            const QString& name = entry.path[open.size()];
            indent(open.size());
            out += QStringLiteral("<DT><H3 ADD_DATE=\"%1\" LAST_MODIFIED=\"%1\">%2</H3>\n")
                       .arg(entry.added)
                       .arg(escaped(name));
            indent(open.size());
            out += QStringLiteral("<DL><p>\n");
            open.append(name);
        }
        indent(open.size());
        // As Firefox writes them: when it was changed last, and where the site's icon came from.
        const QString added = QString::number(entry.added);
        out += QStringLiteral("<DT><A HREF=\"") + escaped(entry.url) + QStringLiteral("\" ADD_DATE=\"") +
               added + QStringLiteral("\" LAST_MODIFIED=\"") + added + u'"';
        const qsizetype hostEnd = entry.url.indexOf(u'/', entry.url.indexOf(QStringLiteral("://")) + 3);
        out += QStringLiteral(" ICON_URI=\"") + escaped(entry.url.left(hostEnd)) +
               QStringLiteral("/favicon.ico\"");
        if (!entry.tags.isEmpty())
            out += QStringLiteral(" TAGS=\"") + escaped(entry.tags.join(u',')) + u'"';
        out += u'>' + escaped(entry.title) + QStringLiteral("</A>\n");
    }
    while (!open.isEmpty()) {
        open.removeLast();
        indent(open.size());
        out += QStringLiteral("</DL><p>\n");
    }
    out += QStringLiteral("</DL><p>\n");
    return out.toUtf8();
}
