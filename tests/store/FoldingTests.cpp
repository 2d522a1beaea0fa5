/*
 * Checks how LibraryStore::collapsed folds bookmarks whose addresses share a key into the first of
 * them, and that it returns the shortened list together with the number folded away. The small
 * tests build bookmarks by hand, change a field or two and read the survivor, so each step shows
 * the rule for a field. The last test generates a library from a fixed seed and takes
 * Folding::collapsedByKeys as the reference for both the list and the count.
 */
#include "store/Folding.h"
#include "store/LibraryStore.h"

#include <random>

#include <gtest/gtest.h>

namespace {

Bookmark make(const char* address, const char* title = "")
{
    Bookmark b;
    // The address has to parse, since the optional is dereferenced without a check.
    b.url = *URL::fromString(QString::fromUtf8(address));
    b.title = QString::fromUtf8(title);
    return b;
}

QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(0, 0), Qt::UTC);
}

// Folds one duplicate into a survivor and returns the survivor.
Bookmark folded(const Bookmark& survivor, const Bookmark& duplicate)
{
    auto [list, count] = LibraryStore::collapsed({survivor, duplicate});
    // An EXPECT, because gtest's ASSERT macros need a function that returns void; value(0) then
    // yields a default bookmark if the list came back empty.
    EXPECT_EQ(count, 1);
    return list.value(0);
}

} // namespace

TEST(Folding, ListWithoutDuplicatesIsUnchanged)
{
    const QList<Bookmark> input{make("https://a.example"), make("https://b.example"),
                                make("https://c.example")};
    auto [list, count] = LibraryStore::collapsed(input);
    EXPECT_EQ(list, input);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(LibraryStore::collapsed({}).second, 0);
}

TEST(Folding, VariantsOfOneAddressFoldIntoTheFirst)
{
    Bookmark a = make("https://example.com/page?id=1", "First");
    a.openCount = 2;
    a.sources = {BrowserKind::chrome};
    Bookmark b = make("https://example.com/page?id=1&utm_source=mail");
    b.openCount = 3;
    b.sources = {BrowserKind::safari};
    Bookmark c = make("http://www.example.com/page/?id=1");
    c.openCount = 4;
    c.isFavorite = true;
    Bookmark other = make("https://other.example");

    // The unrelated bookmark stands between the duplicates to show that they need not be
    // neighbours and that the survivors keep their order. The opens add up: 2 + 3 + 4 = 9.
    auto [list, count] = LibraryStore::collapsed({a, other, b, c});
    EXPECT_EQ(count, 2);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, a.id);
    EXPECT_EQ(list[0].url, a.url);
    EXPECT_EQ(list[0].openCount, 9);
    EXPECT_TRUE(list[0].isFavorite);
    EXPECT_EQ(list[0].sources, (BrowserKindSet{BrowserKind::chrome, BrowserKind::safari}));
    EXPECT_EQ(list[1].id, other.id);
}

TEST(Folding, FieldRules)
{
    const QUuid A = QUuid::createUuid(), B = QUuid::createUuid(), C = QUuid::createUuid();
    // The same pair serves the whole test, so each step starts from what the steps before it left
    // in s and d.
    Bookmark s = make("https://x.example");
    Bookmark d = make("https://x.example/", "Duplicate");

    EXPECT_EQ(folded(s, d).title, QStringLiteral("Duplicate"));
    // A title of one space is still a title; only an empty one is filled from the duplicate.
    s.title = QStringLiteral(" ");
    EXPECT_EQ(folded(s, d).title, QStringLiteral(" "));

    // Placement by hand wins over a placement by an organize run.
    s.categoryID = B;
    d.categoryID = A;
    d.isManuallyPlaced = true;
    Bookmark r = folded(s, d);
    EXPECT_EQ(r.categoryID, A);
    EXPECT_TRUE(r.isManuallyPlaced);
    // Placed by hand in no category is a choice as well: it beats the survivor's category B.
    d.categoryID.reset();
    r = folded(s, d);
    EXPECT_FALSE(r.categoryID);
    EXPECT_TRUE(r.isManuallyPlaced);

    // The other way round, a survivor placed by hand without a category takes the duplicate's C
    // and keeps its manual flag.
    s.categoryID.reset();
    s.isManuallyPlaced = true;
    d.categoryID = C;
    d.isManuallyPlaced = false;
    r = folded(s, d);
    EXPECT_EQ(r.categoryID, C);
    EXPECT_TRUE(r.isManuallyPlaced);

    // Neither is placed by hand now and d still has C, so the survivor's own B stays.
    s.categoryID = B;
    s.isManuallyPlaced = false;
    EXPECT_EQ(folded(s, d).categoryID, B);

    s.tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    d.tags = QStringList{QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(folded(s, d).tags,
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    s.tags.reset();
    d.tags = QStringList{QStringLiteral("x")};
    EXPECT_EQ(folded(s, d).tags, QStringList{QStringLiteral("x")});
    // An empty tag list on the duplicate does not turn the survivor's missing tags into an empty
    // list.
    d.tags = QStringList{};
    EXPECT_FALSE(folded(s, d).tags);

    // The latest opening and the earliest adding win; where the survivor has no date, the
    // duplicate's is taken.
    s.lastOpened = day(5);
    d.lastOpened = day(9);
    s.dateAdded = day(5);
    d.dateAdded = day(2);
    r = folded(s, d);
    EXPECT_EQ(r.lastOpened, day(9));
    EXPECT_EQ(r.dateAdded, day(2));
    s.lastOpened.reset();
    s.dateAdded.reset();
    r = folded(s, d);
    EXPECT_EQ(r.lastOpened, day(9));
    EXPECT_EQ(r.dateAdded, day(2));

    d.linkCheck = LinkCheck{day(3), true, std::nullopt};
    EXPECT_FALSE(folded(s, d).linkCheck) << "the survivor keeps its own link check";
}

TEST(Folding, OpenCountsSaturateInsteadOfOverflowing)
{
    Bookmark s = make("https://x.example");
    Bookmark d = make("https://x.example");
    // max - 1 + 5 would overflow, so the sum stops at max; below, min + 1 - 5 stops at min.
    s.openCount = std::numeric_limits<qint64>::max() - 1;
    d.openCount = 5;
    EXPECT_EQ(folded(s, d).openCount, std::numeric_limits<qint64>::max());
    s.openCount = std::numeric_limits<qint64>::min() + 1;
    d.openCount = -5;
    EXPECT_EQ(folded(s, d).openCount, std::numeric_limits<qint64>::min());
}

// The fold that keeps only hashes of the keys gives what the fold that keeps every key gives, on a
// generated library where addresses repeat in the forms that fold (www, http, a slash, tracking,
// letter case of the host) and the folded fields differ.
TEST(Folding, HashedKeysFoldAsTheKeysThemselves)
{
    std::mt19937 random(5);
    const QStringList forms{
        QStringLiteral("https://%1.example/p%2"), QStringLiteral("http://www.%1.example/p%2/"),
        QStringLiteral("https://%1.EXAMPLE/p%2?utm_source=x"), QStringLiteral("https://%1.example/p%2?q=%2"),
        QStringLiteral("https://%1.example/P%2")};
    const QList<QUuid> categories{QUuid::createUuid(), QUuid::createUuid()};
    QList<Bookmark> library;
    for (int i = 0; i < 3000; ++i) {
        const int site = static_cast<int>(random() % 40), page = static_cast<int>(random() % 30);
        // Both %2 marks of the fourth form take the page, so page 7 gives the path p7 with q=7.
        // The UTF-8 bytes live until the whole call ends, which keeps the pointer valid inside
        // make.
        Bookmark b = make(
            forms[static_cast<qsizetype>(random() % forms.size())].arg(site).arg(page).toUtf8().constData(),
            random() % 3 ? "Title" : "");
        b.openCount = static_cast<qint64>(random() % 5);
        b.isFavorite = random() % 7 == 0;
        b.isManuallyPlaced = random() % 5 == 0;
        if (random() % 2)
            b.categoryID = categories[static_cast<qsizetype>(random() % 2)];
        if (random() % 3 == 0)
            b.dateAdded = day(1 + static_cast<int>(random() % 28));
        if (random() % 3 == 0)
            b.lastOpened = day(1 + static_cast<int>(random() % 28));
        if (random() % 4 == 0)
            b.tags = QStringList{QStringLiteral("t%1").arg(random() % 4)};
        b.sources = {BrowserKind::allCases()[random() % BrowserKind::count]};
        library.append(b);
    }
    // Sizes 0 and 1 are the edges where nothing can fold.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(50), library.size()}) {
        SCOPED_TRACE(size);
        const QList<Bookmark> part = library.first(size);
        const auto expected = Folding::collapsedByKeys(part);
        EXPECT_EQ(LibraryStore::collapsed(part), expected);
        if (size == library.size()) {
            EXPECT_GT(expected.second, 1000) << "the library holds many duplicates";
        }
    }
}
