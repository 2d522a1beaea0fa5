/*
 * Checks the library's JSON form from both sides: what LibraryFile::encode writes, what decode
 * accepts or refuses, and the two functions that give only the number of bookmarks. Many tests
 * send a snapshot through encode and decode and compare what comes back, since whatever the writer
 * puts out must be readable again. Tests for bad input usually start from one small valid document
 * and swap a piece of its text. One test compares the writer's bytes with a stored file, and one
 * puts the document against an unreadable memory page to catch reads past its end.
 */
#include "models/Dates.h"
#include "store/LibraryFile.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// In UTC with whole seconds, the form in which a date survives the file unchanged.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

URL url(const char* text)
{
    // Dereferenced unchecked, so the text must be a valid address.
    return *URL::fromString(QString::fromUtf8(text));
}

// Data for the round trip: one bookmark with its optional fields set, one with few of them, and
// one whose tag list is present but empty, which must not come back as absent.
LibrarySnapshot fullSnapshot()
{
    LibrarySnapshot s;
    BookmarkCategory news{QUuid::createUuid(), QStringLiteral("News"), QStringLiteral("newspaper"), 3,
                          QStringLiteral("Daily reading")};
    BookmarkCategory empty{QUuid::createUuid(), QStringLiteral("Café \"Ünïcode\""),
                           QStringLiteral("cup.and.saucer"), 11, QString()};
    s.categories = {news, empty};

    Bookmark full;
    // Characters that JSON must escape stand next to letters beyond ASCII that it need not.
    full.title =
        QStringLiteral("Title with \"quotes\", \\ backslash, tab\t, newline\n, control \x01 and 東京");
    full.url = url("https://www.example.com/a/b?q=1&utm_source=x#frag");
    full.sources = {BrowserKind::chrome, BrowserKind::firefox, BrowserKind::file};
    full.originalPath = {QStringLiteral("Bookmarks Bar"), QStringLiteral("Dev / Tools")};
    full.dateAdded = at(2021, 3, 4, 5, 6, 7);
    full.categoryID = news.id;
    full.isManuallyPlaced = true;
    full.isFavorite = true;
    full.lastOpened = at(2024, 12, 31, 23, 59, 59);
    // A double holds whole numbers exactly only up to 2^53, so this count comes back right only if
    // the reader keeps it as an integer.
    full.openCount = std::numeric_limits<qint64>::max();
    full.linkCheck = LinkCheck{at(2025, 1, 2), true, QStringLiteral("404 Not Found")};
    full.tags = QStringList{QStringLiteral("read-later"), QStringLiteral("c#")};

    Bookmark bare;
    bare.url = url("http://example.org");
    // A link check without a reason, against the one above that has one.
    bare.linkCheck = LinkCheck{at(2025, 1, 3), false, std::nullopt};
    Bookmark emptyTags;
    emptyTags.url = url("https://example.net/x");
    emptyTags.tags = QStringList{};
    s.bookmarks = {full, bare, emptyTags};

    s.lastOrganized = at(2025, 2, 1);
    s.lastImported = at(2025, 2, 2);
    s.organizedBy = QStringLiteral("Built-in rules");
    s.deletedKeys = QStringList{QStringLiteral("https://gone.example")};
    s.syncedSources = QMap<QString, QDateTime>{
        {QStringLiteral("/home/me/.config/chromium/Default/Bookmarks"), at(2025, 2, 3)}};
    // The earlier arrangement refers to the bookmarks and the category by id, so it is built after
    // them.
    Arrangement previous;
    previous.categories = {news};
    previous.placements = {{full.id, news.id}, {bare.id, news.id}};
    previous.manual = {full.id};
    previous.members = QSet<QUuid>{full.id, bare.id};
    previous.lastOrganized = at(2024, 1, 1);
    previous.organizedBy = QStringLiteral("Apple Intelligence");
    previous.savedAt = at(2025, 2, 4);
    s.previousArrangement = previous;
    s.syncBlockedKeys = QStringList{QStringLiteral("https://blocked.example")};
    return s;
}

// A small valid document in which tests replace one piece of text to make it bad.
const char* const validDocument = R"({"version":1,"bookmarks":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF",
"title":"T","url":"https:\/\/example.com\/","sources":["chrome","safari"],"originalPath":["Bar"],
"dateAdded":"2024-01-02T03:04:05Z","isManuallyPlaced":false,"isFavorite":true,"openCount":2,"tags":["a"]}],
"categories":[{"id":"7F9619FF-8B86-D011-B42D-00CF4FC964FF","name":"N","symbol":"book","colorIndex":1,"summary":""}],
"previousArrangement":{"categories":[],"placements":["6F9619FF-8B86-D011-B42D-00CF4FC964FF",
"7F9619FF-8B86-D011-B42D-00CF4FC964FF"],"manual":[],"savedAt":"2024-05-06T07:08:09Z"}})";

// Swaps the first occurrence of a text in the valid document. A text that is not found throws,
// because a case that changed nothing would test the valid document instead.
QByteArray replaced(const char* from, const char* to)
{
    QByteArray document(validDocument);
    const qsizetype at = document.indexOf(from);
    if (at < 0)
        throw std::runtime_error(std::string("fixture text not found: ") + from);
    return document.replace(at, qstrlen(from), to);
}

// A library that takes every path of the writer (texts plain, escaped, non-ASCII, with lone
// surrogates, longer than the writer's estimate; dates in and out of range; every optional field
// present and absent), with fixed ids and dates, so that its document never changes.
LibrarySnapshot variedSnapshot()
{
    // Puts n into the first group and the last byte, so ids are fixed and distinct: id(1) is
    // 6F961A00-8B86-D011-B42D-00CF4FC96401.
    auto id = [](int n) {
        return QUuid(static_cast<uint>(0x6f9619ff + n), 0x8b86, 0xd011, 0xb4, 0x2d, 0x00, 0xcf, 0x4f, 0xc9,
                     0x64, static_cast<uchar>(n));
    };
    // The lines below pick from these by position, so a new order or an added text changes the
    // document that is compared with the stored file.
    const QStringList texts{QStringLiteral("Plain title"),
                            QString(),
                            QStringLiteral("Quotes \" and \\ backslash / slash"),
                            QStringLiteral("Controls \x01\x02\x1f\t\n\r\b\f end"),
                            QStringLiteral("Caf\u00e9 \u6771\u4eac \U0001F600 Stra\u00dfe"),
                            QStringLiteral("lone ") + QChar(0xDC00) + QStringLiteral(" low and high ") +
                                QChar(0xD800),
                            QString(40, QChar(0x01)), // six bytes a unit
                            QString(100, QChar(u'x'))};
    LibrarySnapshot s;
    // The colour index runs through -1, 0 and 1, and the summary is the text three places after
    // the name.
    for (int c = 0; c < 3; ++c)
        s.categories.append(BookmarkCategory{id(100 + c), texts[c % texts.size()], QStringLiteral("folder"),
                                             c - 1, texts[(c + 3) % texts.size()]});
    const QStringList addresses{QStringLiteral("https://example.com/"),
                                QStringLiteral("http://example.org/a?b=c#d"),
                                QStringLiteral("https://www.example.net/%E6%9D%B1?utm_source=x")};
    const QList<BrowserKindSet> sources{
        {}, {BrowserKind::chrome}, {BrowserKind::safari, BrowserKind::firefox, BrowserKind::file}};
    // Eight texts and three addresses share no factor, so 24 bookmarks pair each text with each
    // address once. The remainders below switch each optional field on for some bookmarks and off
    // for others.
    for (int i = 0; i < 24; ++i) {
        Bookmark b;
        b.id = id(i);
        b.title = texts[i % texts.size()];
        b.url = url(addresses[i % addresses.size()].toUtf8().constData());
        b.sources = sources[i % sources.size()];
        // Bookmark 7 gets three folders: texts 7, 0 and 1.
        for (int depth = 0; depth < i % 4; ++depth)
            b.originalPath.append(texts[(i + depth) % texts.size()]);
        if (i % 3 != 0)
            b.dateAdded = at(2000 + i, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (7 * i) % 60);
        if (i == 4)
            b.dateAdded = QDateTime::fromSecsSinceEpoch(0, Qt::UTC); // out of range: left out
        if (i % 5 == 1)
            b.categoryID = id(100 + i % 3);
        b.isManuallyPlaced = i % 4 == 1;
        b.isFavorite = i % 3 == 2;
        // The 999 milliseconds are a fraction the writer has to leave out, since the reader
        // refuses a date with one.
        if (i % 4 == 3)
            b.lastOpened = QDateTime::fromMSecsSinceEpoch(1700000000999 + i * 86400000LL, Qt::UTC);
        // The smallest qint64 has no positive counterpart, so a writer that negates it before
        // printing the digits would overflow.
        b.openCount = i == 5 ? std::numeric_limits<qint64>::min() : i * 1000003LL;
        // Bookmarks 2 and 14 get a reason, 8 and 20 get none.
        if (i % 6 == 2)
            b.linkCheck =
                LinkCheck{at(2025, 1, 2), i % 12 == 2,
                          i % 12 == 2 ? std::optional<QString>(texts[i % texts.size()]) : std::nullopt};
        if (i == 7)
            b.linkCheck =
                LinkCheck{QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), false, std::nullopt}; // clamped
        if (i % 4 == 2)
            b.tags = QStringList{QStringLiteral("read-later"), texts[i % texts.size()]};
        // Bookmark 10 was just given two tags; this replaces them, so the order of the two steps
        // matters.
        if (i == 10)
            b.tags = QStringList{};
        s.bookmarks.append(b);
    }
    Bookmark noAddress; // never written: it would not read back
    noAddress.id = id(99);
    s.bookmarks.append(noAddress);

    // lastImported stays unset, so the document also covers a date missing at the top level.
    s.lastOrganized = at(2025, 2, 1);
    s.organizedBy = texts[4];
    s.deletedKeys = QStringList{QStringLiteral("https://gone.example"), texts[3]};
    s.syncedSources = QMap<QString, QDateTime>{{QStringLiteral("/home/me/Bookmarks"), at(2025, 2, 3)},
                                               {texts[4], at(2025, 2, 4)}};
    Arrangement previous;
    previous.categories = {s.categories[0]};
    previous.placements = {{id(1), id(100)}};
    previous.manual = {id(1)};
    previous.members = QSet<QUuid>{id(1)};
    previous.savedAt = at(2025, 2, 4);
    s.previousArrangement = previous;
    // Present but empty, unlike a list that is absent.
    s.syncBlockedKeys = QStringList{};
    return s;
}

// A byte array over memory whose last byte (the terminating zero) is followed by a page that
// cannot be read, so reading past the array's own bytes faults. (The parser is not built with the
// address sanitizer, which would otherwise tell.) The array holds `freeAtStart` bytes or more of
// free space before its data, and none after it.
class GuardedBytes {
public:
    // Lays out, from low to high addresses, the array header, the free space, the content, its
    // terminating zero and then the guard page. The free space is first padded to keep the header
    // aligned: with 1000 bytes of content and 100 free, 1101 is not a multiple of 8, so the free
    // space grows to 103.
    GuardedBytes(const QByteArray& content, qsizetype freeAtStart)
    {
        const auto page = static_cast<qsizetype>(::sysconf(_SC_PAGESIZE));
        // The header and the data start at 8-byte boundaries, as an allocation's do.
        while ((freeAtStart + content.size() + 1) % 8 != 0)
            ++freeAtStart;
        const qsizetype used = qsizetype(sizeof(QArrayData)) + freeAtStart + content.size() + 1;
        // used / page + 1 pages are enough for the used bytes, and one more is the guard. With
        // 4096-byte pages and 5000 bytes used, that is three pages, of which the first two stay
        // readable.
        m_length = (used / page + 2) * page;
        m_memory = static_cast<char*>(
            ::mmap(nullptr, size_t(m_length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        char* const guard = m_memory + m_length - page;
        ::mprotect(guard, size_t(page), PROT_NONE);
        // Placed backwards from the guard, so the terminating zero is the last readable byte.
        char* const data = guard - 1 - content.size();
        std::memcpy(data, content.constData(), size_t(content.size()));
        data[content.size()] = '\0';
        auto* header = reinterpret_cast<QTypedArrayData<char>*>(data - freeAtStart - sizeof(QArrayData));
        // The array releases one of the two references, which leaves one, so the count never
        // reaches zero and Qt never frees memory it did not allocate.
        header->ref_.storeRelaxed(2); // never freed through the array
        header->flags = {};
        // The capacity is the free space plus the content, so Qt finds no room after the data.
        header->alloc = freeAtStart + content.size();
        m_bytes = QByteArray(QByteArray::DataPointer(header, data, content.size()));
    }
    ~GuardedBytes()
    {
        // The member would otherwise be destroyed after this body, and it would then touch the
        // header in memory already unmapped.
        m_bytes = QByteArray();
        ::munmap(m_memory, size_t(m_length));
    }
    // A copy would unmap the same memory a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Const because the count of 2 marks the data as shared: a writing access would detach into an
    // ordinary allocation and lose the guard page. Copies must be gone before this object is.
    const QByteArray& bytes() const { return m_bytes; }

private:
    char* m_memory = nullptr;
    qsizetype m_length = 0;
    QByteArray m_bytes;
};

} // namespace

TEST(LibraryFile, TheWriterWritesTheSameBytesAsAlways)
{
    QFile written(QStringLiteral(TIDEWELL_TEST_DATA "/library-written.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Comparing bytes, not decoded values, also catches a change of key order, escaping or spacing
    // that the reader would accept.
    const QByteArray bytes = LibraryFile::encode(variedSnapshot());
    EXPECT_EQ(bytes, written.readAll());
    EXPECT_TRUE(LibraryFile::decode(bytes));
}

TEST(LibraryFile, TextsLongerOnceEscapedThanTheWriterExpectedAreWrittenWhole)
{
    // Each control character takes six bytes escaped: far beyond the room the writer sets aside.
    LibrarySnapshot s;
    Bookmark b;
    b.id = QUuid(0x6f9619ff, 0x8b86, 0xd011, 0xb4, 0x2d, 0x00, 0xcf, 0x4f, 0xc9, 0x64, 0xff);
    b.url = url("https://example.com");
    // 100000 control characters become 600000 bytes, and the 50000 quotes of the tag become
    // 100000.
    b.title = QString(100000, QChar(0x01));
    b.tags = QStringList{QString(50000, QChar(u'"'))};
    // The same bookmark twice, so one is also written after a text has outgrown the estimate;
    // reading keeps both although their ids are equal.
    s.bookmarks = {b, b};
    const QByteArray bytes = LibraryFile::encode(s);
    const QByteArray title = "\"title\":\"" + QByteArray("\\u0001").repeated(100000) + '"';
    const QByteArray tags = "\"tags\":[\"" + QByteArray("\\\"").repeated(50000) + "\"]";
    EXPECT_EQ(bytes.count(title), 2);
    EXPECT_EQ(bytes.count(tags), 2);
    const std::optional<LibrarySnapshot> read = LibraryFile::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bookmarks, s.bookmarks);
}

TEST(LibraryFile, FolderPathsAndTagsThatRepeatReadBackAsWritten)
{
    // The reader shares texts and lists that repeat; each bookmark still reads back its own.
    const QString a = QStringLiteral("Bookmarks Bar"), b = QStringLiteral("Dev"),
                  c = QStringLiteral("K\u00fcche");
    // The lists share beginnings, differ only in order or length, or are empty, so a reader that
    // took two lists for equal too early would mix them up.
    const QList<QStringList> paths{{a, b}, {a, b}, {a},          {a, b, c}, {},
                                   {a, b}, {b, a}, {a, b, c, c}, {a, a},    {c}};
    LibrarySnapshot s;
    for (int i = 0; i < 40; ++i) {
        Bookmark bookmark;
        bookmark.url = url("https://example.com");
        bookmark.originalPath = paths[i % paths.size()];
        // The tags take the lists at half the pace, so they fall out of step with the paths:
        // bookmark 7 has the path a, b, c, c and the tags a, b, c.
        if (i % 3 != 0)
            bookmark.tags = paths[(i / 2) % paths.size()];
        s.bookmarks.append(bookmark);
    }
    const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bookmarks, s.bookmarks);

    // A bad value in a list that begins as the one before it still makes the document unreadable.
    QByteArray repeated = LibraryFile::encode(s);
    const QByteArray second = R"("originalPath":["Bookmarks Bar","Dev"])";
    const qsizetype first = repeated.indexOf(second);
    ASSERT_GE(first, 0);
    // The first two bookmarks have the same path. The second occurrence is changed, so the number
    // 7 turns up where the reader has just seen the same list.
    repeated.replace(repeated.indexOf(second, first + 1), second.size(),
                     R"("originalPath":["Bookmarks Bar",7])");
    EXPECT_FALSE(LibraryFile::decode(repeated));
}

TEST(LibraryFile, ManyDistinctPathsAndTagListsReadBackAsWritten)
{
    // More distinct lists than the reader first makes room for, each held by bookmarks far apart.
    LibrarySnapshot s;
    const int distinct = 3000;
    for (int i = 0; i < 2 * distinct; ++i) {
        // Bookmarks i and i + 3000 have the same lists. n = 10 gives the path Bar, f1, g10 and,
        // once the last tag is dropped, the single tag t3.
        const int n = i % distinct;
        Bookmark bookmark;
        bookmark.url = url("https://example.com");
        bookmark.originalPath = {QStringLiteral("Bar"), QStringLiteral("f%1").arg(n / 10),
                                 QStringLiteral("g%1").arg(n)};
        bookmark.tags = QStringList{QStringLiteral("t%1").arg(n % 7), QStringLiteral("u%1").arg(n)};
        if (n % 5 == 0)
            bookmark.tags->removeLast(); // a list that starts as another one
        s.bookmarks.append(bookmark);
    }
    const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bookmarks, s.bookmarks);
}

TEST(LibraryFile, RoundTripKeepsEveryField)
{
    const LibrarySnapshot original = fullSnapshot();
    const QByteArray bytes = LibraryFile::encode(original);
    // The first title holds a newline, so this also shows that line breaks in texts are escaped.
    EXPECT_FALSE(bytes.contains('\n')) << "the document is compact";

    const std::optional<LibrarySnapshot> read = LibraryFile::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 1);
    EXPECT_EQ(read->bookmarks, original.bookmarks);
    EXPECT_EQ(read->categories, original.categories);
    EXPECT_EQ(read->lastOrganized, original.lastOrganized);
    EXPECT_EQ(read->lastImported, original.lastImported);
    EXPECT_EQ(read->organizedBy, original.organizedBy);
    EXPECT_EQ(read->deletedKeys, original.deletedKeys);
    EXPECT_EQ(read->syncedSources, original.syncedSources);
    EXPECT_EQ(read->syncBlockedKeys, original.syncBlockedKeys);
    ASSERT_TRUE(read->previousArrangement);
    const Arrangement& a = *read->previousArrangement;
    const Arrangement& b = *original.previousArrangement;
    EXPECT_EQ(a.categories, b.categories);
    EXPECT_EQ(a.placements, b.placements);
    EXPECT_EQ(a.manual, b.manual);
    EXPECT_EQ(a.members, b.members);
    EXPECT_EQ(a.lastOrganized, b.lastOrganized);
    EXPECT_EQ(a.organizedBy, b.organizedBy);
    EXPECT_EQ(a.savedAt, b.savedAt);
}

TEST(LibraryFile, WriterLeavesOutAbsentFieldsAndWritesUpperCaseIds)
{
    LibrarySnapshot s;
    Bookmark b;
    // Given in lower case, to be found in upper case below.
    b.id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    b.url = url("https://example.com");
    s.bookmarks = {b};
    const QByteArray bytes = LibraryFile::encode(s);
    EXPECT_TRUE(bytes.contains("\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\""));
    // The names are searched in the whole document, so one written with a null value would be
    // found as well.
    for (const char* absent :
         {"dateAdded", "categoryID", "lastOpened", "linkCheck", "tags", "lastOrganized", "organizedBy",
          "deletedKeys", "syncedSources", "previousArrangement", "syncBlockedKeys", "lastImported"})
        EXPECT_FALSE(bytes.contains(absent)) << absent;
    ASSERT_TRUE(LibraryFile::decode(bytes));
}

TEST(LibraryFile, DatesLoseFractionsAndOutOfRangeDatesNeverReachTheFile)
{
    LibrarySnapshot s;
    Bookmark b;
    b.url = url("https://example.com");
    // Cut to 1700000000 seconds, not rounded up to the next one.
    b.dateAdded = QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC);
    b.lastOpened = QDateTime(QDate(20000, 1, 1), QTime(0, 0), Qt::UTC); // beyond four-digit years
    // The date of a link check is required, so one out of range cannot be left out like the dates
    // around it; it is moved into the storable range.
    b.linkCheck = LinkCheck{QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), false, std::nullopt};
    s.bookmarks = {b};
    s.lastOrganized = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

    const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
    ASSERT_TRUE(read) << "a date the reader refuses must never be written";
    EXPECT_EQ(read->bookmarks[0].dateAdded, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_FALSE(read->bookmarks[0].lastOpened);
    EXPECT_TRUE(Dates::isStorable(read->bookmarks[0].linkCheck->checked));
    EXPECT_FALSE(read->lastOrganized);
}

TEST(LibraryFile, TextThatIsNotValidUnicodeStillReadsBack)
{
    LibrarySnapshot s;
    Bookmark b;
    b.url = url("https://example.com");
    // A lone high surrogate has no UTF-8 form, so the replacement character takes its place and
    // the rest of the title survives.
    b.title = QStringLiteral("broken ") + QChar(0xD800) + QStringLiteral(" surrogate");
    s.bookmarks = {b};
    const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bookmarks[0].title, QStringLiteral("broken \uFFFD surrogate"));
}

TEST(LibraryFile, ReaderToleratesWhatTheFormatAllows)
{
    // The fixture writes the slashes of its address with a backslash before them, which JSON
    // allows, and they read as plain slashes.
    const std::optional<LibrarySnapshot> plain = LibraryFile::decode(validDocument);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bookmarks[0].url.absoluteString(), QStringLiteral("https://example.com/"));
    EXPECT_EQ(plain->bookmarks[0].sources, (BrowserKindSet{BrowserKind::chrome, BrowserKind::safari}));
    // Placements are one flat list of bookmark and category ids in turn, so two ids make one
    // placement.
    EXPECT_EQ(plain->previousArrangement->placements.size(), 1);

    // A null and a missing key both mean no tags.
    const auto nullTags = LibraryFile::decode(replaced(R"("tags":["a"])", R"("tags":null)"));
    ASSERT_TRUE(nullTags);
    EXPECT_FALSE(nullTags->bookmarks[0].tags);
    const auto noTags = LibraryFile::decode(replaced(R"(,"tags":["a"])", ""));
    ASSERT_TRUE(noTags);
    EXPECT_FALSE(noTags->bookmarks[0].tags);

    EXPECT_TRUE(LibraryFile::decode(replaced(R"("dateAdded":"2024-01-02T03:04:05Z",)", "")));
    EXPECT_TRUE(LibraryFile::decode(replaced("6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\n\"title",
                                             "6f9619ff-8b86-d011-b42d-00cf4fc964ff\",\n\"title")));
    const auto repeated = LibraryFile::decode(replaced(R"(["chrome","safari"])", R"(["chrome","chrome"])"));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->bookmarks[0].sources.size(), 1);

    // A newer version number is kept as read, and an unknown key is passed over with its whole
    // value.
    const auto future =
        LibraryFile::decode(replaced(R"({"version":1,)", R"({"version":5,"future":{"x":[1]},)"));
    ASSERT_TRUE(future);
    EXPECT_EQ(future->version, 5);
    // An exponent is fine as long as the number is whole and fits: 1e3 is 1000.
    const auto exponent = LibraryFile::decode(replaced(R"("openCount":2)", R"("openCount":1e3)"));
    ASSERT_TRUE(exponent);
    EXPECT_EQ(exponent->bookmarks[0].openCount, 1000);
    const auto noPlacements =
        LibraryFile::decode(replaced(R"("placements":["6F9619FF-8B86-D011-B42D-00CF4FC964FF",
"7F9619FF-8B86-D011-B42D-00CF4FC964FF"])",
                                     R"("placements":[])"));
    ASSERT_TRUE(noPlacements);
    EXPECT_TRUE(noPlacements->previousArrangement->placements.isEmpty());

    // A well-formed optional date outside what the library can hold is no date.
    const auto epoch = LibraryFile::decode(replaced("2024-01-02T03:04:05Z", "1970-01-01T00:00:00Z"));
    ASSERT_TRUE(epoch);
    EXPECT_FALSE(epoch->bookmarks[0].dateAdded);
}

TEST(LibraryFile, OneBadValueAnywhereMakesTheWholeDocumentUnreadable)
{
    struct Case {
        const char* what;
        QByteArray document;
    };
    // Balanced brackets under an unknown key: only the depth of 5000 is wrong with it.
    const QByteArray deep = QByteArray(R"({"version":1,"bookmarks":[],"categories":[],"x":)") +
                            QByteArray(5000, '[') + QByteArray(5000, ']') + '}';
    // Some cases lie close to what the reader accepts: tags may be null but a title may not, and
    // the epoch is no date for dateAdded but a refusal for savedAt, which is required. An odd
    // number of placement ids leaves one without a partner, and 18446744073709551615 is past the
    // largest qint64.
    const Case cases[] = {
        {"unknown source kind", replaced(R"(["chrome","safari"])", R"(["chrome","netscape"])")},
        {"odd placements",
         replaced(R"("placements":[)", R"("placements":["6F9619FF-8B86-D011-B42D-00CF4FC964FF",)")},
        {"fractional date", replaced("2024-01-02T03:04:05Z", "2024-01-02T03:04:05.500Z")},
        {"date without zone", replaced("2024-01-02T03:04:05Z", "2024-01-02T03:04:05")},
        {"date with offset", replaced("2024-01-02T03:04:05Z", "2024-01-02T03:04:05+01:00")},
        {"required date out of range", replaced("2024-05-06T07:08:09Z", "1970-01-01T00:00:00Z")},
        {"missing isFavorite", replaced(R"("isFavorite":true,)", "")},
        {"missing openCount", replaced(R"(,"openCount":2)", "")},
        {"null title", replaced(R"("title":"T")", R"("title":null)")},
        {"fractional count", replaced(R"("openCount":2)", R"("openCount":1.5)")},
        {"count beyond 64 bits", replaced(R"("openCount":2)", R"("openCount":18446744073709551615)")},
        {"huge count", replaced(R"("openCount":2)", R"("openCount":1e30)")},
        {"number as Boolean", replaced(R"("isFavorite":true)", R"("isFavorite":1)")},
        {"text as number", replaced(R"("colorIndex":1)", R"("colorIndex":"1")")},
        {"bad UUID", replaced("7F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"name",
                              "7F9619FF-8B86-D011-B42D-00CF4FC964F\",\"name")},
        {"UUID in braces", replaced("\"7F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"name",
                                    "\"{7F9619FF-8B86-D011-B42D-00CF4FC964FF}\",\"name")},
        {"address that is not a URL", replaced(R"("https:\/\/example.com\/")", R"("not a url")")},
        {"tags of the wrong type", replaced(R"("tags":["a"])", R"("tags":"a")")},
        {"tag that is not text", replaced(R"("tags":["a"])", R"("tags":[1])")},
        {"sources null", replaced(R"(["chrome","safari"])", "null")},
        {"version as text", replaced(R"("version":1)", R"("version":"1")")},
        {"missing version", replaced(R"("version":1,)", "")},
        {"top level array", QByteArray("[]")},
        {"not JSON", QByteArray("hello")},
        {"empty", QByteArray()},
        {"truncated", QByteArray(validDocument).left(200)},
        {"invalid UTF-8", replaced(R"("title":"T")", "\"title\":\"\xC3\x28\"")},
        {"deep nesting", deep},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(LibraryFile::decode(c.document)) << c.what;
}

TEST(LibraryFile, IdentifiersReadInEitherCaseAndNothingElse)
{
    const QString id = QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964af");
    // Writes a one-bookmark library and swaps its id for the given text. The searched form must be
    // exactly what the writer puts out, upper case without braces, or nothing would be replaced.
    auto document = [](const QString& text) {
        LibrarySnapshot s;
        Bookmark b;
        b.url = url("https://example.com");
        s.bookmarks = {b};
        QByteArray bytes = LibraryFile::encode(s);
        const QByteArray written = b.id.toString(QUuid::WithoutBraces).toUpper().toUtf8();
        return bytes.replace(written, text.toUtf8());
    };
    for (const QString& form : {id, id.toUpper()}) {
        const std::optional<LibrarySnapshot> read = LibraryFile::decode(document(form));
        ASSERT_TRUE(read) << form.toStdString();
        EXPECT_EQ(read->bookmarks[0].id, QUuid::fromString(id));
    }
    // Every place of the text, with a character that does not belong there.
    for (qsizetype i = 0; i < id.size(); ++i) {
        const bool hyphen = id[i] == u'-';
        // For a digit the wrong characters include the neighbours of the valid ranges: slash and
        // colon around 0 to 9, the at sign and G around A to F, the grave accent and g around a to
        // f.
        for (const QChar wrong : hyphen ? QList<QChar>{u'0', u'a', u'_'}
                                        : QList<QChar>{u'g', u'G', u'-', u' ', u'/', u':', u'@', u'`'}) {
            QString broken = id;
            broken[i] = wrong;
            EXPECT_FALSE(LibraryFile::decode(document(broken))) << broken.toStdString();
        }
    }
    // One character short, one too many, in braces, and the right length of 36 but without
    // hyphens.
    for (const QString& broken : {id.left(35), id + u'0', QStringLiteral("{%1}").arg(id),
                                  QString(id).remove(u'-') + QStringLiteral("0000")})
        EXPECT_FALSE(LibraryFile::decode(document(broken))) << broken.toStdString();
}

TEST(LibraryFile, AStringBeyondOneMegabyteMakesTheDocumentUnreadable)
{
    struct Case {
        const char* where;
        QByteArray document; // "@" stands for the long text
    };
    // The long text stands in values, in list elements and, for the synced source, in a key.
    const Case cases[] = {
        {"title", replaced(R"("title":"T")", R"("title":"@")")},
        {"tag", replaced(R"("tags":["a"])", R"("tags":["@"])")},
        {"category name", replaced(R"("name":"N")", R"("name":"@")")},
        {"deleted key", replaced(R"({"version":1,)", R"({"version":1,"deletedKeys":["@"],)")},
        {"synced source",
         replaced(R"({"version":1,)", R"({"version":1,"syncedSources":{"@":"2024-01-02T03:04:05Z"},)")},
    };
    const qsizetype limit = LibraryFile::longestString;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The limit itself is still readable, one byte more is not; x is one byte, so length
        // counts bytes.
        for (const qsizetype length : {limit, limit + 1}) {
            QByteArray document = c.document;
            document.replace("@", QByteArray(length, 'x'));
            EXPECT_EQ(LibraryFile::decode(document).has_value(), length <= limit) << length;
        }
    }
}

TEST(LibraryFile, TheWriterCutsAnOverlongTextAtACharacterSoTheFileStaysReadable)
{
    const qsizetype limit = LibraryFile::longestString;
    // One letter takes two bytes, so with one of the two leads the limit falls inside a letter,
    // whether it is even or odd.
    for (const QString& lead : {QString(), QStringLiteral("x")}) {
        LibrarySnapshot s;
        Bookmark b;
        b.url = url("https://example.com");
        b.title = lead + QString(limit, QChar(0xE9)); // two bytes each: twice the limit
        s.bookmarks = {b};
        const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
        ASSERT_TRUE(read) << lead.size();
        const QString title = read->bookmarks[0].title;
        EXPECT_TRUE(b.title.startsWith(title));
        // Cutting back to a whole letter costs one byte at most.
        EXPECT_GT(title.toUtf8().size(), limit - 2);
        EXPECT_LE(title.toUtf8().size(), limit);
    }
}

TEST(LibraryFile, EveryTextOverTheLimitIsCutWhereverItStandsSoTheFileStaysReadable)
{
    // The file must read, and each text read back as the value cut to the limit between characters
    // (in bytes of UTF-8). Every text of a library is written the same way; the values marked
    // `everywhere` are put in each of them at once to show it.
    const qsizetype limit = LibraryFile::longestString;
    const QString grin = QStringLiteral("\U0001F600"); // four bytes, a surrogate pair
    struct Case {
        const char* what;
        QString value;
        QString expected;
        // Set on two cases only, one cut between ASCII letters and one cut before a surrogate
        // pair.
        bool everywhere = false;
    };
    // The limit counts bytes before escaping: the quote takes two bytes in the file but one here,
    // so limit - 1 letters fit after it. With limit - 2 letters before it, the four-byte character
    // would end at limit + 2, so it goes as a whole, and the b after it does not move up into the
    // gap.
    const Case cases[] = {
        {"ASCII at the limit", QString(limit, u'a'), QString(limit, u'a')},
        {"ASCII one past", QString(limit + 1, u'a'), QString(limit, u'a'), true},
        {"ASCII 100 bytes past", QString(limit + 100, u'a'), QString(limit, u'a')},
        {"ASCII with a quote, one past", u'"' + QString(limit, u'a'), u'"' + QString(limit - 1, u'a')},
        {"two-byte letters at the limit", QString(limit / 2, QChar(0xE9)), QString(limit / 2, QChar(0xE9))},
        {"two-byte letters one past", u'a' + QString(limit / 2, QChar(0xE9)),
         u'a' + QString(limit / 2 - 1, QChar(0xE9))},
        {"four-byte character ending at the limit", QString(limit - 4, u'a') + grin,
         QString(limit - 4, u'a') + grin},
        {"four-byte character across the limit", QString(limit - 2, u'a') + grin + u'b',
         QString(limit - 2, u'a'), true},
        {"four-byte character one byte past", QString(limit - 3, u'a') + grin, QString(limit - 3, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibrarySnapshot s;
        Bookmark b;
        b.url = url("https://example.com");
        b.title = c.value;
        if (c.everywhere) {
            BookmarkCategory category{QUuid::createUuid(), c.value, c.value, 0, c.value};
            s.categories = {category};
            b.originalPath = {QStringLiteral("Bar"), c.value};
            // The short tag after the long one shows that the cut ends only its own text.
            b.tags = QStringList{c.value, QStringLiteral("x")};
            b.linkCheck = LinkCheck{at(2025, 1, 2), true, c.value};
            s.organizedBy = c.value;
            s.deletedKeys = QStringList{c.value};
            s.syncBlockedKeys = QStringList{c.value};
            s.syncedSources = QMap<QString, QDateTime>{{c.value, at(2025, 2, 3)}};
            Arrangement previous;
            previous.categories = {category};
            previous.organizedBy = c.value;
            previous.savedAt = at(2025, 2, 4);
            s.previousArrangement = previous;
        }
        // The list takes a copy, so b has to be complete before this line.
        s.bookmarks = {b};

        const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
        ASSERT_TRUE(read) << "the reader refuses what the writer wrote";
        ASSERT_EQ(read->bookmarks.size(), 1);
        const Bookmark& r = read->bookmarks[0];
        const QString& e = c.expected;
        // EXPECT_TRUE on the comparison keeps the long texts out of a failure message, where
        // EXPECT_EQ would print them.
        EXPECT_TRUE(r.title == e) << "title";
        if (!c.everywhere)
            continue;
        EXPECT_TRUE(r.originalPath == QStringList({QStringLiteral("Bar"), e})) << "folder";
        EXPECT_TRUE(r.tags == QStringList({e, QStringLiteral("x")})) << "tag";
        EXPECT_TRUE(r.linkCheck && r.linkCheck->reason == e) << "link check reason";
        EXPECT_TRUE(read->categories.size() == 1 && read->categories[0].name == e &&
                    read->categories[0].symbol == e && read->categories[0].summary == e)
            << "category";
        EXPECT_TRUE(read->organizedBy == e) << "organizedBy";
        EXPECT_TRUE(read->deletedKeys == QStringList{e}) << "deleted key";
        EXPECT_TRUE(read->syncBlockedKeys == QStringList{e}) << "sync-blocked key";
        EXPECT_TRUE(read->syncedSources && read->syncedSources->keys() == QStringList{e}) << "synced source";
        ASSERT_TRUE(read->previousArrangement);
        EXPECT_TRUE(read->previousArrangement->organizedBy == e) << "arrangement's organizedBy";
        EXPECT_TRUE(read->previousArrangement->categories.size() == 1 &&
                    read->previousArrangement->categories[0].name == e)
            << "arrangement's category";
    }
}

TEST(LibraryFile, ABookmarkWhoseAddressTheFileCannotHoldIsLeftOutNotCut)
{
    // No admitted address is this long; were one in the library, cutting it would name another
    // page, and writing it whole would make the whole file unreadable.
    LibrarySnapshot s;
    const QString base = QStringLiteral("https://example.com/");
    // An address of exactly the limit is kept whole, and one byte more drops the bookmark. The
    // base is subtracted so that the whole address has the length.
    for (const qsizetype length : {LibraryFile::longestString, LibraryFile::longestString + 1}) {
        Bookmark b;
        b.url = url((base + QString(length - base.size(), u'a')).toUtf8().constData());
        b.title = QString::number(length);
        s.bookmarks.append(b);
    }
    const std::optional<LibrarySnapshot> read = LibraryFile::decode(LibraryFile::encode(s));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->bookmarks.size(), 1);
    EXPECT_EQ(read->bookmarks[0], s.bookmarks[0]);
}

TEST(LibraryFile, ADocumentWithFreeSpaceBeforeItIsReadWithinItsOwnBytes)
{
    // Free space before the data is no room for the parser to read past the end into.
    const LibrarySnapshot original = fullSnapshot();
    const QByteArray document = LibraryFile::encode(original);
    QByteArray moved = QByteArray(100, ' ') + document;
    // Removing from the front moves the start of the data instead of the data, which leaves 100
    // free bytes before it; the check after this confirms that Qt did so.
    moved.remove(0, 100);
    ASSERT_EQ(moved.data_ptr().freeSpaceAtBegin(), 100);
    const GuardedBytes guarded(document, 100);
    // The first array has the free space alone; for the second, a read past the end also ends the
    // run with a fault.
    for (const QByteArray& bytes : {moved, guarded.bytes()}) {
        ASSERT_EQ(bytes, document);
        const std::optional<LibrarySnapshot> read = LibraryFile::decode(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bookmarks, original.bookmarks);
        EXPECT_EQ(LibraryFile::bookmarkCount(bytes), 3);
    }
}

TEST(LibraryFile, BookmarkCountNeedsOnlyTheArray)
{
    EXPECT_EQ(LibraryFile::bookmarkCount(validDocument), 1);
    // The elements need not be bookmarks and the other keys may be missing.
    EXPECT_EQ(LibraryFile::bookmarkCount(R"({"bookmarks":[1,2,3]})"), 3);
    EXPECT_FALSE(LibraryFile::bookmarkCount("{"));
    EXPECT_FALSE(LibraryFile::bookmarkCount(R"({"bookmarks":{}})"));
}

TEST(LibraryFile, ScannedBookmarkCountAgreesWithTheParse)
{
    // Well-formed documents: the scan gives the parse's count, or none where it cannot tell.
    LibrarySnapshot snapshot;
    for (int i = 0; i < 40; ++i) {
        Bookmark b;
        // arg fills the lowest numbered mark only, so %1 takes i and the %5 of the escaped
        // brackets stays.
        b.url = url(QStringLiteral("https://example.com/%1?a=%5B1,2%5D").arg(i).toUtf8().constData());
        // The texts carry quotes, brackets, commas and even the word bookmarks, which a scan that
        // does not track strings would take for structure.
        b.title = QStringLiteral("Title \"%1\" [with], {brackets} \\ and \u00e9").arg(i);
        b.originalPath = {QStringLiteral("bookmarks"), QStringLiteral("a,b")};
        if (i % 3 == 0)
            b.tags = QStringList{QStringLiteral("x]"), QStringLiteral("{y")};
        snapshot.bookmarks.append(b);
    }
    // The key also appears as a value, inside nested objects, twice, after an escaped quote and
    // spelled with an escape. Only the one at the top level is the library's.
    const QByteArray wellFormed[] = {
        validDocument,
        LibraryFile::encode(snapshot),
        LibraryFile::encode(LibrarySnapshot()),
        R"({"bookmarks":[]})",
        R"( { "bookmarks" : [ 1 , [2, 3], {"a": [4, 5]}, "6,7]" ] } )",
        R"({"x":"bookmarks","y":{"bookmarks":[1]},"z":[{"bookmarks":[1,2]}],"bookmarks":[1,2,3]})",
        R"({"bookmarks":[1],"bookmarks":[1,2]})",
        R"({"a\"bookmarks":[1,2],"bookmarks":[[],[],{}]})",
        R"({"bookm\u0061rks":[1,2]})",
        R"({"bookmarks":{"a":[1]}})",
        R"({"categories":[]})",
        R"([{"bookmarks":[1]}])",
        "\xEF\xBB\xBF{\"bookmarks\":[1]}",
    };
    for (const QByteArray& document : wellFormed) {
        const std::optional<qsizetype> scanned = LibraryFile::scannedBookmarkCount(document);
        if (scanned) {
            EXPECT_EQ(scanned, LibraryFile::bookmarkCount(document)) << document.left(200).toStdString();
        }
    }
    // The loop above accepts none as an answer, so these pin documents for which the scan has to
    // give a number.
    EXPECT_EQ(LibraryFile::scannedBookmarkCount(LibraryFile::encode(snapshot)), 40);
    EXPECT_EQ(
        LibraryFile::scannedBookmarkCount(R"({"x":"bookmarks","y":{"bookmarks":[1]},"bookmarks":[1,2,3]})"),
        3);
    // Here the scan has to give none: it does not recognize the key behind the escape.
    EXPECT_EQ(LibraryFile::scannedBookmarkCount(R"({"bookm\u0061rks":[1,2]})"), std::nullopt);

    // Broken ones: the scan may count or not, but never reads past the end.
    const QByteArray broken[] = {"",
                                 "{",
                                 R"({"bookmarks":[1,2)",
                                 R"({"bookmarks":["1,2]})",
                                 "{\"bookmarks\":[\"\\",
                                 R"({"bookmarks")",
                                 R"({"bookmarks":)",
                                 R"(}{"bookmarks":[1]})"};
    // One of these ends in a lone backslash inside a text, where skipping the escaped character
    // would step over the end; another closes an object before it opens one.
    for (const QByteArray& document : broken)
        EXPECT_FALSE(LibraryFile::scannedBookmarkCount(document)) << document.toStdString();
}

TEST(LibraryFile, AKeyWrittenTwiceCountsByItsLastValueForTheReaderAndTheCounts)
{
    // The reader takes the last value of a key written twice (each value must still have its
    // form); the counts that guard the backup take the same "bookmarks" the reader loads.
    struct Case {
        const char* what;
        QByteArray document;
        std::optional<qsizetype> bookmarks; // as loaded; none: unreadable
    };
    // In the first case the one bookmark is followed by an empty list, so 0 are loaded. An object
    // as the earlier value makes the document unreadable though a good list follows.
    const Case cases[] = {
        {"bookmarks, then none",
         replaced(R"("previousArrangement")", R"("bookmarks":[],"previousArrangement")"), 0},
        {"none, then bookmarks", replaced(R"({"version":1,)", R"({"version":1,"bookmarks":[],)"), 1},
        {"three times", replaced(R"({"version":1,)", R"({"version":1,"bookmarks":[],"bookmarks":[],)"), 1},
        {"first no list", replaced(R"({"version":1,)", R"({"version":1,"bookmarks":{"a":[1,2]},)"),
         std::nullopt},
        {"last no list", replaced(R"("previousArrangement")", R"("bookmarks":null,"previousArrangement")"),
         std::nullopt},
        {"a bad bookmark first", replaced(R"({"version":1,)", R"({"version":1,"bookmarks":[{"id":1}],)"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<LibrarySnapshot> read = LibraryFile::decode(c.document);
        ASSERT_EQ(read.has_value(), c.bookmarks.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->bookmarks.size(), *c.bookmarks);
        EXPECT_EQ(LibraryFile::bookmarkCount(c.document), c.bookmarks);
        // Here none is no way out for the scan: it has to agree with the reader.
        EXPECT_EQ(LibraryFile::scannedBookmarkCount(c.document), c.bookmarks);
    }
    // Where no document loads, the counts tell of a "bookmarks" no more than the reader would.
    for (const QByteArray& document : {QByteArray(R"({"bookmarks":[1,2],"bookmarks":7})"),
                                       QByteArray(R"({"bookmarks":"x","bookmarks":[1]})")}) {
        EXPECT_FALSE(LibraryFile::bookmarkCount(document)) << document.toStdString();
        EXPECT_FALSE(LibraryFile::scannedBookmarkCount(document)) << document.toStdString();
    }
    // The nested empty list is not a value of the top-level key, so the count is 2.
    EXPECT_EQ(LibraryFile::bookmarkCount(R"({"bookmarks":[1],"x":{"bookmarks":[]},"bookmarks":[1,2]})"), 2);
    EXPECT_EQ(
        LibraryFile::scannedBookmarkCount(R"({"bookmarks":[1],"x":{"bookmarks":[]},"bookmarks":[1,2]})"), 2);

    // Other keys likewise: the last title, version, category list and tags.
    const auto title = LibraryFile::decode(replaced(R"("title":"T")", R"("title":"T","title":"U")"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->bookmarks[0].title, "U");
    const auto version = LibraryFile::decode(replaced(R"({"version":1,)", R"({"version":1,"version":3,)"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, 3);
    const auto tags = LibraryFile::decode(replaced(R"("tags":["a"])", R"("tags":["a"],"tags":null)"));
    ASSERT_TRUE(tags);
    EXPECT_FALSE(tags->bookmarks[0].tags);
    const auto categories =
        LibraryFile::decode(replaced(R"("previousArrangement")", R"("categories":[],"previousArrangement")"));
    ASSERT_TRUE(categories);
    EXPECT_TRUE(categories->categories.isEmpty());
    // The good second title does not save the null before it.
    EXPECT_FALSE(LibraryFile::decode(replaced(R"("title":"T")", R"("title":null,"title":"T")")));
}

TEST(LibraryFile, ScanTellsEscapedQuotesByTheRunOfBackslashesBeforeThem)
{
    // Texts ending in escaped backslashes, holding escaped quotes after backslashes, and brackets.
    const QByteArray document =
        R"({"title":"\\","bookmarks":["a\\\"],[b\\",["c\\\\\\\"d\\"],{"e\\":"]\""},"\\\\"],"x":1})";
    // An even run of backslashes leaves the quote after it to close the text, an odd run escapes
    // it. The first element has three before its second quote, so the bracket and comma after it
    // are still text, and it ends at the quote after two. The parse gives the reference of 4
    // elements.
    ASSERT_EQ(LibraryFile::bookmarkCount(document), 4);
    EXPECT_EQ(LibraryFile::scannedBookmarkCount(document), 4);
    // Three backslashes escape the last quote.
    EXPECT_FALSE(LibraryFile::scannedBookmarkCount(R"({"bookmarks":["a\\\"]})")); // the text never closes
}
