/*
 * Checks the parts of sorting that work without a model request: filing a bookmark by its folder's
 * name, turning bookmarks into prompt lines, and finding the nearest category by sentence vectors.
 * A unit carries the line for the prompt, the ids it stands for and a plainer text for the
 * comparison by meaning. That text is compared with vectors made from a category's name and
 * summary.
 */
#include "ModelTestSupport.h"

#include "ai/EmbeddingIndex.h"
#include "platform/testing/TableSentenceEmbedding.h"

#include <gtest/gtest.h>

namespace {

std::optional<QString> match(const QString& folder, const QStringList& names)
{
    QList<ProposedCategory> categories;
    for (const QString& name : names)
        categories.append({name, "folder", ""});
    const OrganizerItem one = item("Page", "a.example", folder);
    // An item without a match is missing from the result, which is turned into an empty optional
    // for the table below.
    const QHash<QUuid, QString> found = FoundationModelOrganizer::folderMatches({one}, categories);
    return found.contains(one.id) ? std::optional<QString>(found[one.id]) : std::nullopt;
}

} // namespace

TEST(FolderMatches, InnermostFolderNamesExactlyOneCategory)
{
    struct Case {
        QString folder;
        QStringList names;
        std::optional<QString> expected;
    };
    // Only the last part of the path counts, in any letter case, so "Photos / DESIGN" finds Design
    // and "Design / Photos" does not. The folder's words must open the category's name. Words such
    // as "the" and "and" are dropped first, which leaves nothing to compare for "The".
    const QList<Case> cases{
        {"Work / Recipes", {"Recipes & Cooking"}, "Recipes & Cooking"},
        {"Work / Recipes", {"Cooking and Recipes"}, std::nullopt}, // first words differ
        {"Home Improvement", {"Home Improvement Projects"}, "Home Improvement Projects"},
        {"News", {"News Sites", "News & Weather"}, std::nullopt}, // two qualify
        {"The", {"The Guardian"}, std::nullopt},                  // no words left
        {"and", {"And More"}, std::nullopt},
        {"Everything Else", {"Everything Else"}, std::nullopt}, // never the catch-all
        {"", {"Recipes"}, std::nullopt},
        {"Photos / DESIGN", {"Design"}, "Design"},
        {"Design / Photos", {"Design"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match(c.folder, c.names), c.expected) << c.folder.toStdString();

    // The rule of exactly one match is about categories. Two folders with different parents may
    // both lead to News.
    const QList<OrganizerItem> items{item("a", "a.example", "Work / News"),
                                     item("b", "b.example", "Home / News")};
    EXPECT_EQ(FoundationModelOrganizer::folderMatches(items, {{"News", "", ""}}).size(), 2);
}

TEST(SortUnits, BusySitesShareALineAndUnitsComeSortedByLine)
{
    QList<OrganizerItem> items;
    // These titles are 48 characters long, to show below where a sample title is cut.
    for (int i = 1; i <= 5; ++i)
        items.append(
            item(QStringLiteral("Story %1 ").arg(i) + QString(40, QLatin1Char('x')), "news.example"));
    // Five pages would be enough for a shared line, but youtube.com is a listed platform host, so
    // its pages stay apart.
    for (int i = 1; i <= 5; ++i)
        items.append(item(QStringLiteral("Clip %1").arg(i), "youtube.com")); // a shared platform
    // Three pages of one site are too few to share a line.
    for (int i = 1; i <= 3; ++i)
        items.append(item(QStringLiteral("note %1").arg(i), "notes.example", "Work"));
    // Without a title, the host serves as the label.
    items.append(item("", "empty.example"));

    const QList<FoundationModelOrganizer::SortUnit> units = FoundationModelOrganizer::makeUnits(items);
    // One line for the busy site, five clips, three notes and the untitled page.
    ASSERT_EQ(units.size(), 1 + 5 + 3 + 1);
    QStringList lines;
    for (const auto& unit : units)
        lines.append(unit.line);
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(lines, sorted); // ASCII here, so plain order is code-point order: upper case first

    const auto site =
        std::find_if(units.cbegin(), units.cend(), [](const auto& u) { return u.label == "news.example"; });
    ASSERT_NE(site, units.cend());
    EXPECT_EQ(site->ids.size(), 5);
    // The ids keep the order of the items given, although the units themselves are sorted.
    EXPECT_EQ(site->ids.first(), items[0].id);
    // Sample titles are cut to 40 characters: the 8 of "Story 1 " and 32 of the 40 x's.
    const QString cut = QString(32, QLatin1Char('x'));
    EXPECT_EQ(site->line, "news.example (5 pages, e.g. \"Story 1 " + cut + "\", \"Story 2 " + cut +
                              "\", \"Story 3 " + cut + "\")");
    EXPECT_TRUE(site->fallbackText.startsWith("news.example Story 1 "));
    // The line for the prompt names three pages, but the text for comparing by meaning takes in
    // all five titles.
    EXPECT_EQ(site->fallbackText.count("Story"), 5);

    const auto note =
        std::find_if(units.cbegin(), units.cend(), [](const auto& u) { return u.label == "note 1"; });
    ASSERT_NE(note, units.cend());
    EXPECT_EQ(note->line, "note 1 [site: notes.example] [folder: Work]");
    // The tags and the host are left out here; only the title and the folder remain to be
    // compared.
    EXPECT_EQ(note->fallbackText, "note 1 Work");
    const auto empty =
        std::find_if(units.cbegin(), units.cend(), [](const auto& u) { return u.label == "empty.example"; });
    ASSERT_NE(empty, units.cend());
    EXPECT_EQ(empty->line, "empty.example [site: empty.example]");
    // An empty title and an empty folder leave just the space that joins them. The embedding index
    // treats such a blank text as having no match.
    EXPECT_EQ(empty->fallbackText, " ");
}

TEST(SortUnits, FourItemsOfASiteMakeOneLineNamingThree)
{
    QList<OrganizerItem> items;
    // Four is enough for a shared line, where the three notes above were not.
    for (int i = 1; i <= 4; ++i)
        items.append(item(QStringLiteral("T%1").arg(i), "site.example"));
    const auto units = FoundationModelOrganizer::makeUnits(items);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].line, "site.example (4 pages, e.g. \"T1\", \"T2\", \"T3\")");
    EXPECT_EQ(units[0].fallbackText, "site.example T1 T2 T3 T4");
}

TEST(EmbeddingIndex, NearestCategoryWithinTheLimit)
{
    auto embedding = std::make_shared<TableSentenceEmbedding>();
    embedding->table = {
        {"Cooking: Food", {1, 0}}, {"Baking: Bread", {1, 0}}, // same direction: the earlier wins
        {"Travel: Trips", {0, 1}}, {"pasta", {0.9, 0.1}},
        {"flight", {0.1, 0.9, 5}}, // longer vectors compare over the shorter length
        {"nowhere", {-1, -1}},     {"zero", {0, 0}},
    };
    EmbeddingIndex index(
        {{"Cooking", "", "Food"}, {"Baking", "", "Bread"}, {"Travel", "", "Trips"}, {"Silent", "", "x"}},
        embedding);
    EXPECT_EQ(index.vectors().size(), 3); // "Silent: x" has no vector
    // The text is trimmed before the lookup. Its cosine similarity to (1, 0) is about 0.99, so the
    // distance is close to 0. Baking is equally near but comes later.
    EXPECT_EQ(index.nearest("  pasta\n", 1.0), "Cooking");
    EXPECT_EQ(index.nearest("flight", 1.0), "Travel");
    // The distance to all three vectors is about 1.71, as (-1, -1) points away from both axes.
    EXPECT_EQ(index.nearest("nowhere", 1.0), std::nullopt); // every distance above 1
    // A vector of zeros has no direction, so it gets the largest distance, 2. The match also shows
    // that a distance equal to the limit is accepted.
    EXPECT_EQ(index.nearest("zero", 2.0), "Cooking");       // distance 2 everywhere: the first
    EXPECT_EQ(index.nearest("unknown", 1.0), std::nullopt);
    // The count is taken just before the blank text, so any lookup made for that text would show.
    const int calls = embedding->calls;
    EXPECT_EQ(index.nearest("   ", 1.0), std::nullopt);
    EXPECT_EQ(embedding->calls, calls); // a blank text is not even asked

    // Without an embedding the index still works and simply finds nothing.
    EmbeddingIndex none({{"Cooking", "", "Food"}}, nullptr);
    EXPECT_EQ(none.nearest("pasta", 1.0), std::nullopt);
}
