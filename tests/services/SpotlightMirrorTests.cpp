/*
 * Checks the mirror that copies bookmarks into the system's search index and keeps, in the
 * settings, a fingerprint of the library the index holds. An update compares the library with that
 * fingerprint; when they differ it deletes the mirror's domain, indexes the items and records the
 * new fingerprint once indexing has succeeded. The tests of updates go through MirrorFixture,
 * whose fake index logs deletions and indexings in one list of operations. It can also hold
 * completions back, so that errors and late arrivals can be played in a chosen order.
 */
#include "platform/core/Settings.h"
#include "platform/testing/FakeSearchIndex.h"
#include "services/SpotlightMirror.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

Bookmark bookmark(const QString& address, const QString& title = QString())
{
    Bookmark b;
    // The address has to be one that URL::fromString accepts, because the result is dereferenced
    // without a check.
    b.url = *URL::fromString(address);
    b.title = title;
    return b;
}

BookmarkCategory category(const QString& name)
{
    BookmarkCategory c;
    c.name = name;
    c.symbol = QStringLiteral("star");
    return c;
}

struct MirrorFixture {
    std::shared_ptr<FakeSearchIndex> index = std::make_shared<FakeSearchIndex>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    // Must stay below index and settings: members are initialized in the order they are declared,
    // and the mirror is built from both.
    SpotlightMirror mirror{index, settings};
    QList<BookmarkCategory> categories = {category("Reading")};
    QList<Bookmark> bookmarks;

    // The first bookmark is filed, tagged and has an untidy title and host; the second has neither
    // title nor category, so both forms of an item are indexed.
    MirrorFixture()
    {
        bookmarks = {bookmark("https://www.Example.com/a", "  A page "), bookmark("https://news.site/b")};
        bookmarks[0].categoryID = categories[0].id;
        bookmarks[0].tags = QStringList{"later"};
    }

    void refresh()
    {
        mirror.update(bookmarks, categories);
        QCoreApplication::processEvents(); // the indexing completion comes back through the event loop
    }
    // Empty until something has been recorded; a refresh with mirroring off records 0.
    std::optional<qint64> stored() const { return settings->integer(SpotlightMirror::fingerprintKey); }
};

} // namespace

TEST(SpotlightMirror, MirroringIsOnUnlessTheSettingSaysFalse)
{
    auto settings = Settings::inMemory();
    EXPECT_TRUE(SpotlightMirror::isEnabled(*settings));
    // A string is not the boolean false, so a value of the wrong type leaves mirroring on.
    settings->setString(SpotlightMirror::enabledKey, "no");
    EXPECT_TRUE(SpotlightMirror::isEnabled(*settings));
    settings->setBoolean(SpotlightMirror::enabledKey, false);
    EXPECT_FALSE(SpotlightMirror::isEnabled(*settings));
}

TEST(SpotlightMirror, ItemsCarryTheBookmarkItsSiteAndItsCategory)
{
    Bookmark b = bookmark("https://www.Example.com/a?x=1", "  Title \n");
    b.originalPath = {"Bar", "Work"};
    b.tags = QStringList{"one", "two"};
    b.dateAdded = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    const SearchableItem filed = SpotlightMirror::item(b, QStringLiteral("Reading"));
    // QUuid writes lower case, hence toUpper. Without braces the text is 32 digits and 4 hyphens,
    // 36 characters.
    EXPECT_EQ(filed.uniqueIdentifier, b.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(filed.uniqueIdentifier.size(), 36);
    EXPECT_EQ(filed.domainIdentifier, "com.larkspire.tidewell.bookmarks");
    EXPECT_EQ(filed.contentType, SearchIndex::urlContentType);
    EXPECT_EQ(filed.title, "Title");
    EXPECT_EQ(filed.contentDescription, QStringLiteral("example.com \u00B7 Reading"));
    EXPECT_EQ(filed.url, "https://www.Example.com/a?x=1");
    // The order is site, category, original folders, then tags.
    EXPECT_EQ(filed.keywords, (QStringList{"example.com", "Reading", "Bar", "Work", "one", "two"}));
    EXPECT_EQ(filed.addedDate, b.dateAdded);

    const Bookmark plain = bookmark("https://news.site/");
    const SearchableItem unfiled = SpotlightMirror::item(plain, std::nullopt);
    // Without a title the site takes its place, and without a category the description loses its
    // separator too.
    EXPECT_EQ(unfiled.title, "news.site");
    EXPECT_EQ(unfiled.contentDescription, "news.site");
    EXPECT_EQ(unfiled.keywords, QStringList{"news.site"});
    EXPECT_FALSE(unfiled.addedDate.has_value());
}

TEST(SpotlightMirror, AChosenResultLeadsBackToItsBookmark)
{
    const QUuid id = QUuid::createUuid();
    const QString type = SearchIndex::searchableItemActionType;
    const QString key = SearchIndex::searchableItemIdentifierKey;
    const QString text = id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(SpotlightMirror::bookmarkID({type, {{key, text}}}), id);
    // Each of these fails one condition: a foreign activity type, no identifier, an identifier
    // that is not a string, and a string that is not a UUID.
    EXPECT_EQ(SpotlightMirror::bookmarkID({"com.other.activity", {{key, text}}}), std::nullopt);
    EXPECT_EQ(SpotlightMirror::bookmarkID({type, {}}), std::nullopt);
    EXPECT_EQ(SpotlightMirror::bookmarkID({type, {{key, 42}}}), std::nullopt);
    EXPECT_EQ(SpotlightMirror::bookmarkID({type, {{key, "not-a-uuid"}}}), std::nullopt);
}

TEST(SpotlightMirror, AnUnchangedLibraryIsIndexedOnce)
{
    MirrorFixture f;
    f.refresh();
    // One refresh makes two operations, the deletion of the domain and then the indexing, so old
    // items are gone before new ones arrive.
    ASSERT_EQ(f.index->operations().size(), 2);
    EXPECT_TRUE(f.index->operations()[0].isDeletion);
    EXPECT_EQ(f.index->operations()[0].domains, QStringList{SpotlightMirror::domain});
    EXPECT_EQ(f.index->operations()[1].items.size(), 2);
    EXPECT_EQ(f.index->operations()[1].items[0].contentDescription,
              QStringLiteral("example.com \u00B7 Reading"));
    EXPECT_EQ(f.stored(), SpotlightMirror::fingerprint(f.bookmarks, f.categories));

    f.bookmarks[0].tags =
        QStringList{"edited"}; // tags, favourites and link checks are not in the fingerprint
    f.bookmarks[1].isFavorite = true;
    f.refresh();
    EXPECT_EQ(f.index->indexings(), 1);

    // The changes pile up on one fixture, so each is compared with the fingerprint left by the one
    // before. Swapping two bookmarks counts as a change, which means the order is part of the
    // fingerprint.
    const QList<std::function<void(MirrorFixture&)>> changes = {
        [](MirrorFixture& m) { m.categories[0].name = "Later"; },
        [](MirrorFixture& m) { m.bookmarks[1].title = "Retitled"; },
        [](MirrorFixture& m) { m.bookmarks[1].categoryID = m.categories[0].id; },
        [](MirrorFixture& m) { std::swap(m.bookmarks[0], m.bookmarks[1]); },
        [](MirrorFixture& m) { m.bookmarks.removeLast(); },
    };
    qsizetype expected = 1;
    for (const auto& change : changes) {
        change(f);
        f.refresh();
        EXPECT_EQ(f.index->indexings(), ++expected);
    }
}

TEST(SpotlightMirror, SwitchedOffItClearsTheDomainEveryTime)
{
    MirrorFixture f;
    f.settings->setBoolean(SpotlightMirror::enabledKey, false);
    // A leftover fingerprint, so that the 0 expected below must have been written by the refresh.
    f.settings->setInteger(SpotlightMirror::fingerprintKey, 77);
    f.refresh();
    f.refresh();
    // With mirroring off there is no shortcut for an unchanged state: two refreshes make two
    // deletions.
    EXPECT_EQ(f.index->deletions(), 2);
    EXPECT_EQ(f.index->indexings(), 0);
    EXPECT_EQ(f.stored(), 0);

    f.settings->setBoolean(SpotlightMirror::enabledKey, true); // on again: everything is indexed
    // The recorded 0 does not match this library, so the refresh cannot take it for already
    // indexed.
    f.refresh();
    EXPECT_EQ(f.index->indexings(), 1);
}

TEST(SpotlightMirror, WithoutAnIndexNothingChanges)
{
    MirrorFixture f;
    f.index->available = false;
    f.settings->setInteger(SpotlightMirror::fingerprintKey, 77);
    f.refresh();
    // Switching off with no index must not record 0 either: the stored value stays as it was in
    // both states.
    f.settings->setBoolean(SpotlightMirror::enabledKey, false);
    f.refresh();
    EXPECT_TRUE(f.index->operations().isEmpty());
    EXPECT_EQ(f.stored(), 77);

    // The platform's index on Linux is such an index.
    EXPECT_FALSE(SearchIndex::platform()->isIndexingAvailable());
}

TEST(SpotlightMirror, AnIndexingErrorLeavesTheFingerprintForTheNextTry)
{
    MirrorFixture f;
    f.index->holdCompletions = true;
    // Calls update directly so that the operations can be finished by hand; complete takes a
    // position in operations(). Finishing the deletion at 0 is what starts the indexing at 1.
    f.mirror.update(f.bookmarks, f.categories);
    f.index->complete(0, QStringLiteral("deletion failed")); // indexing follows anyway
    ASSERT_EQ(f.index->operations().size(), 2);
    f.index->complete(1, QStringLiteral("disk full"));
    QCoreApplication::processEvents();
    // Had the fingerprint been stored despite the error, the next refresh would find the library
    // unchanged and skip it.
    EXPECT_EQ(f.stored(), std::nullopt);
    f.index->holdCompletions = false;
    f.refresh();
    EXPECT_EQ(f.index->indexings(), 2);
    EXPECT_TRUE(f.stored().has_value());
}

TEST(SpotlightMirror, OnlyTheNewestRefreshRecordsWhatTheIndexHolds)
{
    // A refresh still indexing when the switch turns mirroring off.
    MirrorFixture f;
    f.index->holdCompletions = true;
    f.mirror.update(f.bookmarks, f.categories);
    f.index->complete(0);
    f.settings->setBoolean(SpotlightMirror::enabledKey, false);
    f.mirror.update(f.bookmarks, f.categories); // deletes and records 0
    // The 0 is recorded at once, while the completion of this second deletion is still held.
    EXPECT_EQ(f.stored(), 0);
    // Two deletions so far, one for each update; the late indexing must bring the count to three.
    const qsizetype before = f.index->deletions();
    f.index->complete(1); // the old indexing lands after the deletion
    QCoreApplication::processEvents();
    EXPECT_EQ(f.stored(), 0);
    EXPECT_EQ(f.index->deletions(), before + 1); // what it indexed goes again
    f.settings->setBoolean(SpotlightMirror::enabledKey, true);
    f.index->holdCompletions = false;
    f.refresh();
    EXPECT_EQ(f.index->indexings(), 2); // switched on again: indexed afresh

    // Two refreshes of different libraries whose completions arrive in the wrong order.
    MirrorFixture g;
    g.index->holdCompletions = true;
    // The operations will be 0 and 1, deletion and indexing of the older library, then 2 and 3,
    // the same for the newer one. Finishing 3 records the newer fingerprint, and finishing 1
    // afterwards must not overwrite it.
    g.mirror.update(g.bookmarks, g.categories);
    g.index->complete(0);
    const QList<Bookmark> older = g.bookmarks;
    g.bookmarks.removeLast();
    g.mirror.update(g.bookmarks, g.categories);
    g.index->complete(2);
    g.index->complete(3);
    g.index->complete(1); // the older refresh ends last
    QCoreApplication::processEvents();
    EXPECT_EQ(g.stored(), SpotlightMirror::fingerprint(g.bookmarks, g.categories));
    EXPECT_NE(g.stored(), SpotlightMirror::fingerprint(older, g.categories));
}

TEST(SpotlightMirror, FingerprintsFitTheSettingsFileExactly)
{
    MirrorFixture f;
    const qint64 fingerprint = SpotlightMirror::fingerprint(f.bookmarks, f.categories);
    EXPECT_GE(fingerprint, 0);
    // Integers below 2^53 pass through a double unchanged, which cannot be said of every 64-bit
    // value.
    EXPECT_LT(fingerprint, qint64(1) << 53);
    f.settings->setInteger(SpotlightMirror::fingerprintKey, fingerprint);
    EXPECT_EQ(f.stored(), fingerprint);
}
