/*
 * Checks the value types of the bookmark model: the fixed table of browser kinds with its raw
 * names, the set built on that table, and equality and hashing of bookmarks and categories. The
 * raw names and their order are spelled out in full, so adding, renaming or moving a kind means
 * updating the expectations here.
 */
#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "models/BrowserKind.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(BrowserKind, TableAndRawValues)
{
    const auto& all = BrowserKind::allCases();
    ASSERT_EQ(all.size(), 14u);
    QStringList raw;
    for (BrowserKind kind : all)
        raw.append(kind.rawValue());
    EXPECT_EQ(raw.join(u','),
              QStringLiteral("safari,chrome,brave,edge,arc,vivaldi,opera,chromium,comet,atlas,dia,"
                             "firefox,otherChromium,file"));
    // Each raw name must lead back to its own kind, which would fail if two kinds shared a name.
    for (BrowserKind kind : all)
        EXPECT_EQ(BrowserKind::fromRawValue(kind.rawValue()), kind);

    EXPECT_EQ(BrowserKind(BrowserKind::atlas).displayName(), QStringLiteral("ChatGPT Atlas"));
    EXPECT_EQ(BrowserKind(BrowserKind::otherChromium).displayName(), QStringLiteral("Browser"));
    EXPECT_EQ(BrowserKind(BrowserKind::file).displayName(), QStringLiteral("Imported File"));
    EXPECT_EQ(BrowserKind(BrowserKind::brave).symbol(), QStringLiteral("shield.lefthalf.filled"));
    EXPECT_EQ(BrowserKind(BrowserKind::edge).bundleIdentifier(), QStringLiteral("com.microsoft.edgemac"));
    EXPECT_FALSE(BrowserKind(BrowserKind::otherChromium).bundleIdentifier());
    EXPECT_FALSE(BrowserKind(BrowserKind::file).bundleIdentifier());

    // The lookup wants the exact name: different case, a mere beginning of otherChromium and empty
    // text give no value.
    EXPECT_FALSE(BrowserKind::fromRawValue(u"Safari"));
    EXPECT_FALSE(BrowserKind::fromRawValue(u"other"));
    EXPECT_FALSE(BrowserKind::fromRawValue(u""));
}

TEST(BrowserKindSet, IsASetInTableOrder)
{
    // Firefox is given twice and ahead of safari, so the size of 2 shows that duplicates merge and
    // the order below shows that insertion order is ignored.
    BrowserKindSet set{BrowserKind::firefox, BrowserKind::safari, BrowserKind::firefox};
    EXPECT_EQ(set.size(), 2);
    QStringList order;
    set.forEach([&](BrowserKind kind) { order.append(kind.rawValue()); });
    EXPECT_EQ(order, QStringList({QStringLiteral("safari"), QStringLiteral("firefox")}));
    EXPECT_EQ(set.united(BrowserKindSet{BrowserKind::file}).size(), 3);
}

TEST(Bookmark, EqualityAndHashingCoverEveryField)
{
    Bookmark a;
    a.url = *URL::fromString(QStringLiteral("https://example.com"));
    a.title = QStringLiteral("Example");

    Bookmark withCheck = a;
    withCheck.linkCheck = LinkCheck{QDateTime::currentDateTimeUtc(), true, std::nullopt};
    Bookmark withTags = a;
    withTags.tags = QStringList{QStringLiteral("x")};
    Bookmark withEmptyTags = a;
    withEmptyTags.tags = QStringList{};

    EXPECT_EQ(a, Bookmark(a));
    EXPECT_NE(a, withCheck);
    EXPECT_NE(a, withTags);
    EXPECT_NE(a, withEmptyTags); // never tagged is not the same as tagged with nothing
    // Five entries go in and four remain, because the repeated a has to match in both hash and
    // equality.
    const QSet<Bookmark> set{a, withCheck, withTags, withEmptyTags, a};
    EXPECT_EQ(set.size(), 4);

    BookmarkCategory c1{QUuid::createUuid(), QStringLiteral("News"), QStringLiteral("newspaper"), 0, {}};
    // The copy keeps the same identifier, so the inequality can come only from the name.
    BookmarkCategory c2 = c1;
    c2.name = QStringLiteral("Reading");
    EXPECT_NE(c1, c2);
}
