#include "ui/search/QuickSearchModel.h"

#include "store/SearchRanker.h"
#include "support/SearchTesting.h"
#include "ui/search/QuickSearchView.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Flavor = QuickSearchModel::Flavor;
using Key = QuickSearchModel::Key;

// Bookmarks named by their titles, with favourites and opens: (title, favourite, opens, days since
// the last open; -1 never opened).
struct Spec {
    const char* title;
    bool favorite = false;
    qint64 opens = 0;
    int lastOpenedDaysAgo = -1;
};

QList<Bookmark> library(const QList<Spec>& specs, const QDateTime& now)
{
    QList<Bookmark> list;
    int i = 0;
    for (const Spec& spec : specs) {
        Bookmark b = ViewFixture::bookmark(QStringLiteral("https://site%1.example/").arg(i++),
                                           QString::fromUtf8(spec.title));
        b.isFavorite = spec.favorite;
        b.openCount = spec.opens;
        if (spec.lastOpenedDaysAgo >= 0)
            b.lastOpened = now.addDays(-spec.lastOpenedDaysAgo);
        b.dateAdded = now.addDays(-400 - i); // older than the recent window, newest first in list order
        list.append(b);
    }
    return list;
}

} // namespace

TEST(QuickSearchModelTest, EmptyQuerySuggestions)
{
    const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* name;
        QList<Spec> specs;
        QString trayTitle;
        QStringList tray;
        QStringList quickOpen;
    };
    const QList<Case> cases = {
        {"favourites first, then the opened ones by count, then by the latest open",
         {{"a", false, 3, 5}, {"b", true}, {"c", false, 3, 1}, {"d", false, 5, 30}, {"e", true, 2, 2}},
         "Favorites & frequent",
         {"b", "e", "d", "c", "a"},
         {"d", "c", "a", "e"}},
        {"ten favourites: the first eight in library order; Quick Open shows the never-opened newest",
         {{"f1", true},
          {"f2", true},
          {"f3", true},
          {"f4", true},
          {"f5", true},
          {"f6", true},
          {"f7", true},
          {"f8", true},
          {"f9", true},
          {"f10", true}},
         "Favorites & frequent",
         {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"},
         {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}},
        {"twelve opened: the eight most opened",
         {{"o1", false, 1, 1},
          {"o2", false, 2, 1},
          {"o3", false, 3, 1},
          {"o4", false, 4, 1},
          {"o5", false, 5, 1},
          {"o6", false, 6, 1},
          {"o7", false, 7, 1},
          {"o8", false, 8, 1},
          {"o9", false, 9, 1},
          {"o10", false, 10, 1},
          {"o11", false, 11, 1},
          {"o12", false, 12, 1}},
         "Favorites & frequent",
         {"o12", "o11", "o10", "o9", "o8", "o7", "o6", "o5"},
         {"o12", "o11", "o10", "o9", "o8", "o7", "o6", "o5"}},
        {"nothing favourite or opened: the newest", {{"n1"}, {"n2"}}, "Newest", {"n1", "n2"}, {"n1", "n2"}},
        {"empty library", {}, "Newest", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Bookmark> list = library(c.specs, now);
        const QuickSearchModel::Suggestions tray = QuickSearchModel::traySuggestions(list, now);
        EXPECT_EQ(tray.title, c.trayTitle);
        EXPECT_EQ(ViewFixture::titles(tray.bookmarks), c.tray);
        EXPECT_EQ(ViewFixture::titles(QuickSearchModel::quickOpenSuggestions(list, now)), c.quickOpen);
    }
}

TEST(QuickSearchModelTest, QueriesAreTrimmedOfSpacesOnly)
{
    struct Case {
        QString query;
        QString trimmed;
    };
    const QList<Case> cases = {
        {QStringLiteral("  tide \t"), QStringLiteral("tide")},
        {QStringLiteral("\u00A0\u2003tide\u3000"), QStringLiteral("tide")},
        {QStringLiteral("\ntide\n"), QStringLiteral("\ntide\n")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickSearchModel::trimmed(c.query), c.trimmed) << c.query.toStdString();
}

TEST(QuickSearchModelTest, KeysHighlightOpenAndDismiss)
{
    for (const Flavor flavor : {Flavor::quickOpen, Flavor::tray}) {
        SCOPED_TRACE(flavor == Flavor::tray ? "tray" : "quick open");
        ViewFixture f;
        f.fillLibrary();
        QuickSearchModel model(*f.store, flavor);
        QSignalSpy dismissed(&model, &QuickSearchModel::dismissRequested);
        model.setQuery(QStringLiteral("  news  ")); // ranked exactly as the bare word
        const QList<Bookmark> ranked = SearchRanker::rank(f.store->bookmarks(), QStringLiteral("news"),
                                                          f.store->categories(), f.store->searchRecords());
        ASSERT_GE(ranked.size(), 2);
        EXPECT_EQ(ViewFixture::titles(model.results()), ViewFixture::titles(ranked.mid(0, 8)));

        // Arrows stop at both ends; hovering moves the highlight; typing brings it back to the top.
        EXPECT_TRUE(model.press(Key::up));
        EXPECT_EQ(model.highlighted(), 0);
        for (int i = 0; i < 20; ++i)
            model.press(Key::down);
        EXPECT_EQ(model.highlighted(), model.results().size() - 1);
        model.hover(0);
        model.hover(99); // no such row
        EXPECT_EQ(model.highlighted(), 0);
        model.press(Key::down);
        model.setQuery(QStringLiteral("new"));
        EXPECT_EQ(model.highlighted(), 0);

        // Return opens the highlighted row, records the open and asks to close.
        model.setQuery(QStringLiteral("news"));
        model.press(Key::down);
        const Bookmark second = model.results().at(1);
        model.press(Key::enter);
        EXPECT_EQ(f.workspace->openings.size(), 1);
        EXPECT_EQ(f.workspace->openings.value(0).urls.value(0), second.url.toQUrl());
        const auto opened = std::find_if(f.store->bookmarks().cbegin(), f.store->bookmarks().cend(),
                                         [&](const Bookmark& b) { return b.id == second.id; });
        EXPECT_EQ(opened->openCount, 1);
        EXPECT_EQ(dismissed.size(), 1);

        // A click opens its own row, whatever is highlighted.
        model.setQuery(QStringLiteral("news"));
        const Bookmark first = model.results().at(0);
        model.press(Key::down);
        model.click(0);
        EXPECT_EQ(f.workspace->openings.value(1).urls.value(0), first.url.toQUrl());

        // Return on an empty result opens nothing and keeps the window.
        model.setQuery(QStringLiteral("zzzzqqqq"));
        EXPECT_TRUE(model.results().isEmpty());
        EXPECT_EQ(model.emptyText(), QStringLiteral("No matches"));
        model.press(Key::down);
        EXPECT_EQ(model.highlighted(), 0);
        dismissed.clear();
        model.press(Key::enter);
        EXPECT_EQ(f.workspace->openings.size(), 2);
        EXPECT_EQ(dismissed.size(), 0);

        // Escape: Quick Open closes at once; the tray clears a query first.
        model.press(Key::escape);
        if (flavor == Flavor::tray) {
            EXPECT_EQ(model.query(), QString());
            EXPECT_EQ(dismissed.size(), 0);
            model.press(Key::escape);
        }
        EXPECT_EQ(dismissed.size(), 1);
        EXPECT_EQ(f.workspace->openings.size(), 2);
    }
}

TEST(QuickSearchModelTest, TrayHeadingAndEmptyTexts)
{
    ViewFixture f;
    QuickSearchModel tray(*f.store, Flavor::tray);
    QuickSearchModel quickOpen(*f.store, Flavor::quickOpen);
    // An empty library: the tray's own state whatever the query; Quick Open says "No matches".
    EXPECT_TRUE(tray.showsEmptyLibrary());
    EXPECT_FALSE(quickOpen.showsEmptyLibrary());
    EXPECT_EQ(quickOpen.emptyText(), QStringLiteral("No matches"));

    f.fillLibrary(); // two favourites
    EXPECT_FALSE(tray.showsEmptyLibrary());
    EXPECT_EQ(tray.suggestionsTitle(), QStringLiteral("Favorites & frequent"));
    EXPECT_EQ(tray.results().size(), 2);
    // Blank but not empty: the same rows without their heading.
    tray.setQuery(QStringLiteral("   "));
    EXPECT_EQ(tray.results().size(), 2);
    EXPECT_EQ(tray.suggestionsTitle(), QString());

    // No rows for an empty query: the hint to star bookmarks; for a blank one, "No matches".
    // (a bookmark without a date is not among the newest)
    f.store->setBookmarks(
        {ViewFixture::bookmark(QStringLiteral("https://old.example/"), QStringLiteral("Old"))});
    tray.setQuery(QString());
    EXPECT_TRUE(tray.results().isEmpty());
    EXPECT_EQ(tray.emptyText(), QStringLiteral("Star bookmarks to pin them here."));
    tray.setQuery(QStringLiteral(" "));
    EXPECT_EQ(tray.emptyText(), QStringLiteral("No matches"));
}

TEST(QuickSearchModelTest, LibraryChangingUnderTheHighlightAndHostileQueries)
{
    ViewFixture f;
    f.fillLibrary();
    QuickSearchModel model(*f.store, Flavor::quickOpen);
    model.setQuery(QStringLiteral("news"));
    model.press(Key::down);
    ASSERT_EQ(model.highlighted(), 1);
    // The highlighted bookmark is deleted: the highlight stays on a row that is shown.
    const QUuid gone = model.results().at(1).id;
    f.store->updateBookmarks(
        [&](QList<Bookmark>& list) { list.removeIf([&](const Bookmark& b) { return b.id == gone; }); });
    EXPECT_LT(model.highlighted(), std::max<qsizetype>(model.results().size(), 1));
    for (const Bookmark& b : model.results())
        EXPECT_NE(b.id, gone);
    // Emptied by a sync: no rows, Return opens nothing.
    f.store->setBookmarks({});
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.highlighted(), 0);
    model.press(Key::enter);
    EXPECT_TRUE(f.workspace->openings.isEmpty());

    f.fillLibrary();
    const QStringList hostile = {QString(10000, u'a'), QStringLiteral("ne\u0001ws\u0007"),
                                 QStringLiteral("\u200Fnews"), QStringLiteral("\u202Enews\u202C"),
                                 QString(1, QChar(0xD800))};
    for (const QString& query : hostile) {
        model.setQuery(query);
        EXPECT_LE(model.results().size(), QuickSearchModel::maximumRows);
        EXPECT_EQ(model.highlighted(), 0);
    }
}

// An untitled bookmark on an international host is found and shown by its host as read: its
// title line and its site line both say the name in Unicode.
TEST(QuickSearchModelTest, QuickOpenFindsAndShowsAnUntitledInternationalHostAsRead)
{
    ViewFixture f;
    f.store->setBookmarks(
        {ViewFixture::bookmark(QStringLiteral("https://xn--bcher-kva.de/"), QString()),
         ViewFixture::bookmark(QStringLiteral("https://other.example/"), QStringLiteral("Something else"))});
    QuickSearchView view(*f.store, Flavor::quickOpen);
    view.model().setQuery(QString::fromUtf8("bücher"));
    view.show();
    QApplication::processEvents();
    const QString readable = QString::fromUtf8("bücher.de");
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows().first()->accessibleName(), readable);
    QStringList shown;
    for (const QLabel* label : view.rows().first()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            shown.append(label->text());
    EXPECT_EQ(shown, (QStringList{readable, readable})); // the title, then the site
}
