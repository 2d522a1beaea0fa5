/*
 * Checks the rule-based sorter from its tables upwards: the score of one item under one rule, the
 * choice of the best rule, the splitting of a crowded category, the merging of small ones, and
 * then whole runs through organize() and sortInto(). Items are built with little more than a host,
 * a title or a folder, so an expected score can be worked out by hand. Many expectations sit on
 * both sides of a limit, so changing a weight, a threshold or the order of the rules shows up
 * here.
 */
#include "ai/HeuristicOrganizer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

OrganizerItem item(const QString& host, const QString& title = {}, const QString& folder = {})
{
    return {QUuid::createUuid(), title, host, folder};
}

// Searches the main rules before the development splits. An unknown name throws, so a misspelt
// rule in a table of cases fails its test instead of being scored against some other rule.
const HeuristicOrganizer::Rule& rule(const QString& name)
{
    for (const auto& r : HeuristicOrganizer::rules())
        if (r.name == name)
            return r;
    for (const auto& r : HeuristicOrganizer::developmentSplits())
        if (r.name == name)
            return r;
    throw std::runtime_error("no such rule");
}

// Classification by scanning every rule, as the rules read: the engine's indexed form must agree.
std::optional<QString> classifiedByScan(const OrganizerItem& i)
{
    // Starting below zero lets the first rule in even with a score of 0, and the strict comparison
    // below then keeps the earlier of two equal rules: scores of 2 and 2 leave the first one's
    // name.
    int best = -1;
    QString name;
    for (const auto& r : HeuristicOrganizer::rules()) {
        const int s = HeuristicOrganizer::score(i, r);
        if (s > best) {
            best = s;
            name = r.name;
        }
    }
    // One keyword in a title scores 2 and is just enough; a best score of 0 means no class,
    // although a name was picked up on the way.
    return best >= 2 ? std::optional<QString>(name) : std::nullopt;
}

// Symbol and summary are the same for each entry, as the tests that use this look only at names.
QList<ProposedCategory> named(const QStringList& names)
{
    QList<ProposedCategory> list;
    for (const QString& n : names)
        list.append({n, QStringLiteral("folder"), QString()});
    return list;
}

} // namespace

TEST(HeuristicOrganizer, TablesHoldTheirCountsAndForms)
{
    // Listed in the order of rules(), so moving a rule fails here as well as adding a host. That
    // order is behaviour: it decides ties.
    const QList<int> counts = {64, 27, 33, 32, 17, 13, 19, 24, 30, 19, 40, 21, 23, 17, 22, 18, 14, 20};
    const QHash<QString, int> pathEntries = {{"Shopping", 1}, {"Learning", 1}, {"Travel", 2}};
    // Lower-case labels joined by dots, then at most one path part: "example.com/shop" passes,
    // "Example.com" and "example.com/a/b" do not.
    const QRegularExpression form(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)*(/[a-z0-9-]+)?$"));
    const auto& rules = HeuristicOrganizer::rules();
    // Has to stop the test on a mismatch, since the loop indexes counts by the rule's position.
    ASSERT_EQ(rules.size(), 18);
    int total = 0;
    for (qsizetype r = 0; r < rules.size(); ++r) {
        const auto& hosts = rules[r].hosts;
        EXPECT_EQ(hosts.size(), counts[r]) << rules[r].name.toStdString();
        // A set drops duplicates, so equal sizes mean that no host is listed twice within a rule.
        EXPECT_EQ(QSet<QString>(hosts.cbegin(), hosts.cend()).size(), hosts.size())
            << rules[r].name.toStdString();
        int paths = 0;
        for (const QString& host : hosts) {
            EXPECT_TRUE(form.match(host).hasMatch()) << host.toStdString();
            paths += host.contains(u'/') ? 1 : 0;
        }
        // Rules missing from pathEntries are expected to have none, because value() gives 0 for an
        // unknown key.
        EXPECT_EQ(paths, pathEntries.value(rules[r].name)) << rules[r].name.toStdString();
        total += int(hosts.size());
    }
    EXPECT_EQ(total, 453);
    const QList<int> splitCounts = {14, 15, 13};
    const auto& splits = HeuristicOrganizer::developmentSplits();
    ASSERT_EQ(splits.size(), 3);
    for (qsizetype s = 0; s < splits.size(); ++s) {
        EXPECT_EQ(splits[s].hosts.size(), splitCounts[s]);
        for (const QString& host : splits[s].hosts)
            EXPECT_TRUE(form.match(host).hasMatch() && !host.contains(u'/')) << host.toStdString();
    }
    EXPECT_EQ(rules[7].symbol, "bag");
    EXPECT_EQ(rules[17].symbol, "books.vertical");
}

TEST(HeuristicOrganizer, ScoresHostsKeywordsAndFolders)
{
    struct Case {
        const char* rule;
        OrganizerItem item;
        int score;
    };
    // The weights can be read off the rows: 10 for a host, 4 for the bare domain of a path entry,
    // 2 for a keyword in the title and 3 for one in the folder. A further 8 comes in the rows
    // whose folder holds every word of the rule's name: "Food / Recipes" gets 3 + 3 + 8, while
    // "Recipes" alone gets 3. The same word counts again in another text, hence 2 + 3 in the last
    // row.
    const QList<Case> cases = {
        {"Development", item("github.com"), 10},
        {"Development", item("gist.github.com"), 10}, // a sub-domain of an entry
        {"Development", item("notgithub.com"), 0},    // the same letters without the dot
        {"Development", item("docs.python.org"), 10}, // two entries match: 10 once
        {"Shopping", item("apple.com"), 4},           // only the domain of a path entry
        {"Travel", item("google.com"), 8},            // two path entries add up
        {"Development", item("example.com", "Learn Python: Python tips"), 2}, // once per text
        {"AI & Machine Learning", item("example.com", "Intro to machine learning"), 2},
        {"Food & Recipes", item("example.com", "", "Recipes"), 3},
        {"Food & Recipes", item("example.com", "", "Food / Recipes"), 3 + 3 + 8},
        {"Travel", item("example.com", "", "Trips / Travel"), 3 + 8},
        {"Food & Recipes", item("example.com", "Recipes", "Recipes"), 2 + 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeuristicOrganizer::score(c.item, rule(c.rule)), c.score)
            << c.rule << " " << c.item.host.toStdString() << " " << c.item.title.toStdString();
}

TEST(HeuristicOrganizer, ClassifiesByTheBestScoreWithEarlierRulesWinningTies)
{
    struct Case {
        OrganizerItem item;
        std::optional<QString> expected;
    };
    // The last row has an unlisted host and no title, so its folder decides alone, with 3 + 8
    // points.
    const QList<Case> cases = {
        {item("example.com", "A guide"), "Learning"}, // one title keyword is enough
        {item("example.com", "Nothing to see"), std::nullopt},
        {item("example.com", "python and ai"), "Development"}, // 2 and 2: the earlier rule
        {item("youtube.com", "python tutorial"), "Video"},     // host 10 beats keywords
        {item("example.com", "", "Bookmarks / Travel"), "Travel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeuristicOrganizer::classify(c.item), c.expected) << c.item.title.toStdString();
}

// Builds three items for each host of each rule, 453 hosts and so 1359 items, mixing signals of
// two rules so that close scores and ties come up. Both forms must then name the same class, or
// none.
TEST(HeuristicOrganizer, IndexedClassificationAgreesWithScanningEveryRule)
{
    QList<OrganizerItem> items;
    const auto& rules = HeuristicOrganizer::rules();
    for (qsizetype r = 0; r < rules.size(); ++r) {
        // The rule five places on, wrapping at the end: with 18 rules, rule 15 is paired with rule
        // 2. It is never the rule itself.
        const auto& other = rules[(r + 5) % rules.size()];
        for (qsizetype h = 0; h < rules[r].hosts.size(); ++h) {
            // An item's host has no path, so an entry with one is cut to its domain and earns the
            // lower score.
            const QString host = rules[r].hosts[h].section(u'/', 0, 0);
            const QString keyword = other.keywords[h % other.keywords.size()];
            // Every third item also carries the other rule's name as its folder, which sets a
            // strong folder against a strong host.
            items.append(item(host, keyword + QStringLiteral(" notes"), h % 3 ? QString() : other.name));
            // A sub-domain must still match the entry, here against a keyword that stands in the
            // folder.
            items.append(item(QStringLiteral("www2.") + host, QString(), keyword));
            // The extra letter makes a different domain that merely ends in the same letters,
            // which leaves the decision to one keyword from each rule.
            items.append(item(QStringLiteral("x") + host, keyword + u' ' + rules[r].keywords.first()));
        }
    }
    for (const OrganizerItem& i : items)
        ASSERT_EQ(HeuristicOrganizer::classify(i), classifiedByScan(i))
            << i.host.toStdString() << " | " << i.title.toStdString() << " | " << i.folder.toStdString();
}

TEST(HeuristicOrganizer, BestSplitNeedsOneTopScore)
{
    EXPECT_EQ(HeuristicOrganizer::bestSplit(item("example.com", "swift")), "Mobile Development");
    EXPECT_EQ(HeuristicOrganizer::bestSplit(item("kubernetes.io")), "Backend & DevOps");
    // One keyword for each of two splits is a tie, and unlike classify(), which lets the earlier
    // rule win, bestSplit() then gives nothing.
    EXPECT_EQ(HeuristicOrganizer::bestSplit(item("example.com", "swift css")), std::nullopt);
    EXPECT_EQ(HeuristicOrganizer::bestSplit(item("example.com", "programming")), std::nullopt);
}

// A split needs at least 60 development items that make up at least a fifth of the library. 59 of
// 59 is too few, 60 of 300 is exactly a fifth, and 60 of 301 falls just short.
TEST(HeuristicOrganizer, SplitsDevelopmentOnlyWhenCrowded)
{
    // dev items (all "swift" but `webItems` of "css"), the rest elsewhere
    auto run = [](int dev, int total, int webItems) {
        QList<OrganizerItem> items;
        QHash<QUuid, QString> assignments;
        for (int i = 0; i < total; ++i) {
            const bool isDev = i < dev;
            items.append(item("example.com", isDev ? (i < webItems ? "css" : "swift") : "news"));
            assignments.insert(items.last().id, isDev ? "Development" : "News & Reading");
        }
        // Returns the categories it made and moves the items by rewriting assignments, so both are
        // handed back to the checks.
        const QList<ProposedCategory> made = HeuristicOrganizer::splitOversized(items, assignments);
        QStringList names;
        for (const auto& c : made)
            names.append(c.name);
        return std::pair{names, assignments};
    };
    EXPECT_TRUE(run(59, 59, 0).first.isEmpty());
    EXPECT_EQ(run(60, 300, 0).first, QStringList{"Mobile Development"});
    EXPECT_TRUE(run(60, 301, 0).first.isEmpty());

    const auto [names, assignments] = run(60, 60, 2); // two web items: too few for a split
    EXPECT_EQ(names, QStringList{"Mobile Development"});
    // The two "css" items stay in the broad category and the 58 "swift" items move, so none of the
    // 60 is lost.
    EXPECT_EQ(assignments.values().count("Development"), 2);
    EXPECT_EQ(assignments.values().count("Mobile Development"), 58);
}

// Covers the two reasons for folding a category into the catch-all: it holds too few bookmarks for
// the size of the library, or there are more categories than the granularity allows.
TEST(HeuristicOrganizer, MergeSmallKeepsLargeEnoughCategoriesUnderTheCap)
{
    auto assign = [](const QList<std::pair<QString, int>>& counts) {
        QHash<QUuid, QString> assignments;
        for (const auto& [name, count] : counts)
            for (int i = 0; i < count; ++i)
                assignments.insert(QUuid::createUuid(), name);
        return assignments;
    };
    auto names = [](const QList<ProposedCategory>& list) {
        QStringList out;
        for (const auto& c : list)
            out.append(c.name);
        return out;
    };
    {
        QHash<QUuid, QString> a = assign({{"A", 8}, {"B", 1}});
        EXPECT_EQ(names(HeuristicOrganizer::mergeSmall(named({"A", "B", "C"}), a, Granularity::balanced, 0)),
                  (QStringList{"A", "B"})); // under 10 a single bookmark is enough; C has none
    }
    {
        // One bookmark more than above makes ten in all, and a category with a single bookmark is
        // no longer kept.
        QHash<QUuid, QString> a = assign({{"A", 9}, {"B", 1}});
        EXPECT_EQ(names(HeuristicOrganizer::mergeSmall(named({"A", "B"}), a, Granularity::balanced, 0)),
                  (QStringList{"A", "Everything Else"}));
        // Merging rewrites the assignments too; otherwise the bookmark would still name a category
        // that is gone.
        EXPECT_EQ(a.values().count("Everything Else"), 1);
    }
    for (const auto& [granularity, kept] :
         {std::pair{Granularity::more, true}, std::pair{Granularity::balanced, false}}) {
        // With 40 bookmarks, a category of two is large enough for the finer granularity and too
        // small for the balanced one.
        QHash<QUuid, QString> a = assign({{"A", 38}, {"B", 2}});
        const QStringList result =
            names(HeuristicOrganizer::mergeSmall(named({"A", "B"}), a, granularity, 0));
        EXPECT_EQ(result.contains("B"), kept);
    }
    {
        // 150 bookmarks, balanced: at most 10 besides the catch-all; the earliest smallest goes first.
        const QList<std::pair<QString, int>> counts = {{"C0", 20}, {"C1", 20}, {"C2", 15}, {"C3", 15},
                                                       {"C4", 10}, {"C5", 5},  {"C6", 15}, {"C7", 10},
                                                       {"C8", 10}, {"C9", 5},  {"C10", 25}};
        QStringList all;
        for (const auto& [name, count] : counts)
            all.append(name);
        QHash<QUuid, QString> a = assign(counts);
        const QStringList result =
            names(HeuristicOrganizer::mergeSmall(named(all), a, Granularity::balanced, 0));
        // Eleven categories exceed the cap by one. C5 and C9 both hold five bookmarks, so C5, the
        // earlier, is folded and C9 stays: ten kept and the catch-all make eleven.
        EXPECT_FALSE(result.contains("C5"));
        EXPECT_TRUE(result.contains("C9"));
        EXPECT_EQ(result.last(), "Everything Else");
        EXPECT_EQ(result.size(), 11);
        // A fresh map, because the call above has already moved bookmarks in the first one.
        QHash<QUuid, QString> b = assign(counts);
        EXPECT_EQ(HeuristicOrganizer::mergeSmall(named(all), b, Granularity::balanced, 1).size(),
                  11); // one extra
    }
}

TEST(HeuristicOrganizer, OrganizeReportsProgressAndFilesEverything)
{
    QList<OrganizeProgress> reports;
    const auto record = [&reports](const OrganizeProgress& p) { reports.append(p); };
    // An empty library still gives one report, so a listener hears of the run even when there is
    // nothing to sort.
    const OrganizerResult empty = HeuristicOrganizer().organize({}, Granularity::balanced, record);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].total, 0);
    EXPECT_TRUE(empty.categories.isEmpty());
    EXPECT_EQ(empty.engineName, "Built-in rules");

    reports.clear();
    QList<OrganizerItem> items;
    // 51 is 1 + 2 × 25, so the last item falls on the reporting step. Neither these hosts nor the
    // word "page" match a rule.
    for (int i = 0; i < 51; ++i)
        items.append(
            item(QStringLiteral("site%1.example").arg(i), i % 2 ? QString() : QStringLiteral("page")));
    const OrganizerResult nothing = HeuristicOrganizer().organize(items, Granularity::balanced, record);
    ASSERT_EQ(reports.size(), 4); // the start, items 1, 26 and 51
    EXPECT_EQ(reports.last().completed, 51);
    // Progress lists as many categories as there are rules, while the result below keeps only the
    // one that received bookmarks.
    EXPECT_EQ(reports.last().categories.size(), 18);
    EXPECT_EQ(reports.last().recent.size(), 3);
    EXPECT_EQ(reports.last().recent.first().title, "page"); // item 51 has a title
    ASSERT_EQ(nothing.categories.size(), 1);
    EXPECT_EQ(nothing.categories[0],
              (ProposedCategory{"Everything Else", "tray.full", "Bookmarks that didn't fit anywhere else"}));
    EXPECT_EQ(nothing.assignments.size(), 51);
}

TEST(HeuristicOrganizer, OrganizeStopsWhenCancelled)
{
    // Set before the run starts, so even a single item must meet the check. The empty progress
    // callback is accepted as well.
    const CancelFlag cancelled = std::make_shared<std::atomic<bool>>(true);
    EXPECT_THROW(HeuristicOrganizer().organize({item("github.com")}, Granularity::balanced, {}, cancelled),
                 OrganizeCancelled);
}

TEST(HeuristicOrganizer, OrganizeKeepsTheCatchAllLast)
{
    QList<OrganizerItem> items;
    // Twelve of each kind, so no category is small enough to be merged, and the catch-all comes
    // last although it is as large as the others.
    for (int i = 0; i < 12; ++i) {
        items.append(item("github.com"));
        items.append(item("youtube.com"));
        items.append(item(QStringLiteral("nothing%1.example").arg(i)));
    }
    const OrganizerResult result = HeuristicOrganizer().organize(items, Granularity::balanced, {});
    QStringList names;
    for (const auto& c : result.categories)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList{"Development", "Video", "Everything Else"}));
}

TEST(HeuristicOrganizer, SortIntoUsesFolderThenClassAndNeverInvents)
{
    const HeuristicOrganizer sorter;
    // The host alone would score 10 for Development; the folder "Recipes" must win over it.
    const OrganizerItem byFolder = item("github.com", "", "Work / Recipes");
    const OrganizerItem swift = item("example.com", "swift");
    const OrganizerItem news = item("example.com", "daily news");
    const OrganizerItem none = item("example.com", "zzz");

    // Without categories there is nothing to choose from. Both values are equal, so the order in
    // which values() gives them does not matter.
    EXPECT_EQ(sorter.sortInto({}, {news, none}).values(),
              (QStringList{"Everything Else", "Everything Else"}));
    EXPECT_EQ(sorter.sortInto(named({"Food & Recipes", "Development"}), {byFolder}).value(byFolder.id),
              "Food & Recipes");
    // "Web Development" contains the class name "Development" but is not taken for it: "swift"
    // belongs to another split.
    EXPECT_EQ(sorter.sortInto(named({"Web Development", "News"}), {swift}).value(swift.id),
              "Everything Else");
    EXPECT_EQ(sorter.sortInto(named({"Web Development", "Development"}), {swift}).value(swift.id),
              "Development");
    // When the item's own split is on offer, it is preferred to the broader class.
    EXPECT_EQ(sorter.sortInto(named({"Mobile Development", "Development"}), {swift}).value(swift.id),
              "Mobile Development");
    EXPECT_EQ(sorter.sortInto(named({"Dev"}), {swift}).value(swift.id), "Dev"); // snapped by containment
    EXPECT_EQ(sorter.sortInto(named({"News"}), {news, none}).value(news.id), "News");
    EXPECT_EQ(sorter.sortInto(named({"News"}), {news, none}).value(none.id), "Everything Else");
}
