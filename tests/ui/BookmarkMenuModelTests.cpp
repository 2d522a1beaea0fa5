/*
 * Checks the context menu built for one bookmark as plain data, without opening a widget. Each
 * menu test passes a bookmark, the categories and the installed browsers to
 * BookmarkMenuModel::entries, then compares the flattened titles or looks at single entries by
 * position. The last test covers the mailto link, which is built from the bookmark alone. No state
 * is shared between tests.
 */
#include "ui/views/BookmarkMenuModel.h"

#include "ViewFixture.h"

#include <gtest/gtest.h>

namespace {

// Flattens one level of the menu; submenus need their own call on children. A divider becomes "—",
// so a comparison also pins where the separators stand.
QStringList titles(const QList<MenuEntry>& entries)
{
    QStringList result;
    for (const MenuEntry& entry : entries)
        result.append(entry.kind == MenuEntry::Kind::divider ? QStringLiteral("—") : entry.title);
    return result;
}

} // namespace

TEST(BookmarkMenuModelTest, PlainBookmark)
{
    const Bookmark b =
        ViewFixture::bookmark(QStringLiteral("https://example.com/"), QStringLiteral("Example"));
    const auto entries = BookmarkMenuModel::entries(b, {}, {});
    // The comparison covers order as well as content. With no sources the From entry is still
    // present, with nothing after its prefix.
    EXPECT_EQ(titles(entries), (QStringList{"Open", "Copy Link", "Share…", "Add to Favorites", "Add Tags…",
                                            "Move to", "From: ", "—", "Delete"}));
    EXPECT_TRUE(entries.last().destructive);
    EXPECT_FALSE(entries.at(6).enabled); // the From line cannot be chosen
}

TEST(BookmarkMenuModelTest, EntriesFollowTheBookmark)
{
    const BrowserKind safari = BrowserKind::allCases()[0];
    const BrowserKind chrome = BrowserKind::allCases()[1];
    const BookmarkCategory a = ViewFixture::category("A", "folder", 0);
    const BookmarkCategory b = ViewFixture::category("B", "tag", 1);
    Bookmark bookmark =
        ViewFixture::bookmark(QStringLiteral("https://example.com/"), QStringLiteral("Example"));
    bookmark.isFavorite = true;
    bookmark.tags = QStringList{"x"};
    bookmark.categoryID = b.id;
    bookmark.originalPath = {"Bar", "News"};
    bookmark.sources.insert(safari);
    bookmark.sources.insert(chrome);
    // The true flag is what brings in both "Broken link" and "Keep It, the Link Works";
    // EmptyTagListAsksToAdd passes false and expects no such offer.
    bookmark.linkCheck = LinkCheck{QDateTime(), true, std::nullopt};
    // Only chrome is both a source and installed, so it alone is marked "(saved here)". Safari is
    // a source without an installed application: it appears in the From line but not under Open
    // In.
    const QList<std::pair<BrowserKind, QUrl>> installed{
        {chrome, QUrl("file:///c.desktop")}, {BrowserKind::allCases()[2], QUrl("file:///o.desktop")}};
    const auto entries = BookmarkMenuModel::entries(bookmark, {a, b}, installed);
    const QString from = "From: " + QStringList{safari.displayName(), chrome.displayName()}.join(", ");
    // The From line is expected in name order, whatever order the sources were inserted in.
    QStringList sortedFrom = {safari.displayName(), chrome.displayName()};
    sortedFrom.sort();
    EXPECT_EQ(titles(entries),
              (QStringList{"Open", "Open In", "Copy Link", "Share…", "Remove from Favorites", "Edit Tags…",
                           "Move to", "Was in: Bar › News", "From: " + sortedFrom.join(", "), "Broken link",
                           "Keep It, the Link Works", "—", "Delete"}));
    const MenuEntry& openIn = entries.at(1);
    EXPECT_EQ(titles(openIn.children), (QStringList{chrome.displayName() + " (saved here)",
                                                    BrowserKind::allCases()[2].displayName()}));
    EXPECT_EQ(openIn.children.at(0).application, QUrl("file:///c.desktop"));
    // Open In takes position 1 here, which pushes Move to from index 5 in the plain menu to 6.
    const MenuEntry& move = entries.at(6);
    EXPECT_EQ(titles(move.children), (QStringList{"A", "B", "—", "New Category…"}));
    EXPECT_TRUE(move.children.at(0).enabled);
    EXPECT_FALSE(move.children.at(1).enabled); // its own category
}

TEST(BookmarkMenuModelTest, OpenInNeedsAChoiceOfTwoBrowsers)
{
    const Bookmark bookmark =
        ViewFixture::bookmark(QStringLiteral("https://example.com/"), QStringLiteral("Example"));
    const std::pair<BrowserKind, QUrl> chrome{BrowserKind::allCases()[1], QUrl("file:///c.desktop")};
    const std::pair<BrowserKind, QUrl> other{BrowserKind::allCases()[2], QUrl("file:///o.desktop")};
    // A single installed browser is not enough: the submenu appears from two upwards.
    const QList<std::pair<QList<std::pair<BrowserKind, QUrl>>, bool>> cases{
        {{}, false}, {{chrome}, false}, {{chrome, other}, true}};
    for (const auto& [installed, offered] : cases)
        EXPECT_EQ(titles(BookmarkMenuModel::entries(bookmark, {}, installed)).contains("Open In"), offered)
            << installed.size() << " browsers";
}

TEST(BookmarkMenuModelTest, EmptyTagListAsksToAdd)
{
    Bookmark bookmark =
        ViewFixture::bookmark(QStringLiteral("https://example.com/"), QStringLiteral("Example"));
    // An explicitly assigned empty list must read like the untouched tags in PlainBookmark.
    bookmark.tags = QStringList{};
    bookmark.linkCheck = LinkCheck{QDateTime(), false, QStringLiteral("fine")};
    const QStringList entries = titles(BookmarkMenuModel::entries(bookmark, {}, {}));
    EXPECT_TRUE(entries.contains("Add Tags…"));
    EXPECT_FALSE(entries.contains("Keep It, the Link Works"));
    EXPECT_FALSE(entries.contains("fine"));
}

TEST(BookmarkMenuModelTest, MailLinkEncodesTitleAndAddress)
{
    const Bookmark bookmark =
        ViewFixture::bookmark(QStringLiteral("https://example.com/?a=1&b=2"), QStringLiteral("Fish & Chips"));
    const QUrl mail = BookmarkMenuModel::mailLink(bookmark);
    EXPECT_EQ(mail.scheme(), "mailto");
    // FullyEncoded matters because toString's default form decodes some escapes, such as %20 to a
    // space. The ampersands in title and address must be %26, since a bare one would start a new
    // mailto field.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              "mailto:?subject=Fish%20%26%20Chips&body=https%3A%2F%2Fexample.com%2F%3Fa%3D1%26b%3D2");
}
