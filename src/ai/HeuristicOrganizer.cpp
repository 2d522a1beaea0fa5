/*
 * Sorts bookmarks by fixed rules, adding up points for host, title words and folder words and
 * taking the best-scoring rule. The rule tables are indexed once on first use, and their scores
 * are addressed by rule position. A full run classifies each item, splits a large Development
 * group, drops unused categories and then merges small ones. These steps share one map from item
 * id to category name, which the later ones rewrite, so their order matters. A second entry point
 * files items into a given list of categories, trying the folder name before the rules.
 */
#include "ai/HeuristicOrganizer.h"

#include "ai/CategoryMatcher.h"

#include <QVarLengthArray>

#include <algorithm>
#include <climits>

namespace {

// The weights are relative to the minimum of 2 in classify, so a single title keyword is enough to
// place an item. A host match at 10 outweighs a category named in the folder at 8.
constexpr int hostScore = 10;
constexpr int pathScore = 4;
constexpr int titleScore = 2;
constexpr int folderScore = 3;
constexpr int nameScore = 8;
constexpr int progressEvery = 25;
constexpr qsizetype recentLimit = 6;

// Combining marks count as part of a word; otherwise a letter followed by a separate accent would
// be cut in two.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The character before the suffix must be a dot, so "docs.example.com" matches "example.com" and
// "myexample.com" does not.
bool hostMatches(const QString& host, QStringView entry)
{
    return host == entry || (host.size() > entry.size() && host.endsWith(entry) &&
                             host.at(host.size() - entry.size() - 1) == u'.');
}

// The tables in the form classification reads them: every host entry and keyword indexed, so an
// item is scored by looking up its own words and host suffixes instead of scanning each rule.
struct CompiledRules {
    struct HostEntry {
        int rule;
        int index; // position in the rule's host list
        bool isPath;
    };
    qsizetype ruleCount = 0;
    QHash<QString, QList<HostEntry>> hosts; // plain host, or the domain of a path entry
    QHash<QString, QList<int>> words;       // one-word keyword to rules
    QHash<QString, QList<int>> pairs;       // two-word keyword to rules
    // Indexed by rule position, like the scores. A rule whose name yields no tokens still gets an
    // empty entry, which keeps the positions aligned.
    QList<QStringList> nameWords;

    explicit CompiledRules(const QList<HeuristicOrganizer::Rule>& rules)
    {
        ruleCount = rules.size();
        for (int r = 0; r < rules.size(); ++r) {
            const HeuristicOrganizer::Rule& rule = rules[r];
            for (int i = 0; i < rule.hosts.size(); ++i) {
                const QString& entry = rule.hosts[i];
                const qsizetype slash = entry.indexOf(u'/');
                const QString key = slash < 0 ? entry : entry.left(slash);
                // An entry such as "example.com/docs" is stored under "example.com" with isPath
                // set, which earns it the lower path points. The list index is kept because
                // addHost depends on the order of entries within a rule.
                hosts[key].append({r, i, slash >= 0});
            }
            for (const QString& keyword : rule.keywords) {
                // addKeywords looks up either one token or two neighbours joined by a single
                // space. Keywords therefore need to be lowercase and at most two words long to be
                // found.
                if (keyword.contains(u' '))
                    pairs[keyword].append(r);
                else
                    words[keyword].append(r);
            }
            nameWords.append(HeuristicOrganizer::tokens(rule.name));
        }
    }

    using Scores = QVarLengthArray<int, 24>;

    // Scores one item against all rules in a single pass, with the same point constants that
    // HeuristicOrganizer::score uses for one rule. A change to the point rules in one has to be
    // made in the other.
    Scores score(const OrganizerItem& item) const
    {
        Scores scores(ruleCount, 0);
        addHost(item.host.toLower(), scores);
        const QStringList titleWords = HeuristicOrganizer::tokens(item.title);
        addKeywords(titleWords, titleScore, scores);
        if (!item.folder.isEmpty()) {
            const QStringList folderWords = HeuristicOrganizer::tokens(item.folder);
            addKeywords(folderWords, folderScore, scores);
            for (qsizetype r = 0; r < ruleCount; ++r) {
                const QStringList& name = nameWords[r];
                // The words of the rule name may stand anywhere in the folder path and in any
                // order. The empty check matters because all_of holds for an empty list and would
                // hand out 8 points for nothing.
                if (!name.isEmpty() && std::all_of(name.cbegin(), name.cend(),
                                                   [&](const QString& w) { return folderWords.contains(w); }))
                    scores[r] += nameScore;
            }
        }
        return scores;
    }

private:
    // Drops one leading label at a time: "a.b.com" is looked up as "a.b.com", "b.com" and "com".
    // Since each cut falls after a dot, this finds the same entries as hostMatches without testing
    // every one.
    void addHost(const QString& host, Scores& scores) const
    {
        if (hosts.isEmpty() || host.isEmpty())
            return;
        QVarLengthArray<HostEntry, 8> found;
        qsizetype from = 0;
        while (true) {
            const auto match = hosts.constFind(QStringView(host).mid(from).toString());
            if (match != hosts.cend())
                for (const HostEntry& entry : *match)
                    found.append(entry);
            from = host.indexOf(u'.', from);
            if (from < 0)
                break;
            ++from;
        }
        if (found.isEmpty())
            return;
        // Entries are read in list order: a plain host ends the rule's host part, path entries
        // before it add up.
        for (qsizetype r = 0; r < ruleCount; ++r) {
            // Matches arrive from longest suffix to shortest, not in list order, so the smallest
            // plain index has to be searched for. With the list "x.com/a", "x.com", "x.com/b", the
            // host "x.com" scores 4 + 10 = 14, because the last entry comes after the plain one.
            int firstPlain = INT_MAX;
            for (const HostEntry& entry : found)
                if (entry.rule == r && !entry.isPath)
                    firstPlain = std::min(firstPlain, entry.index);
            for (const HostEntry& entry : found)
                if (entry.rule == r && entry.isPath && entry.index < firstPlain)
                    scores[r] += pathScore;
            if (firstPlain != INT_MAX)
                scores[r] += hostScore;
        }
    }

    void addKeywords(const QStringList& tokens, int points, Scores& scores) const
    {
        QVarLengthArray<QStringView, 32> seen;
        for (const QString& word : tokens) {
            // A word counts once per text however often it appears: the title "Rust rust" earns 2
            // points for the keyword "rust", not 4. The views in seen point into tokens, which
            // outlives them here.
            if (std::find(seen.cbegin(), seen.cend(), QStringView(word)) != seen.cend())
                continue;
            seen.append(word);
            const auto match = words.constFind(word);
            if (match != words.cend())
                for (int r : *match)
                    scores[r] += points;
        }
        if (pairs.isEmpty())
            return;
        QStringList seenPairs;
        // The bound is written as i + 1 < size so that a list of zero or one token gives no pair
        // and no subtraction from the size is needed.
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            const QString pair = tokens[i] + u' ' + tokens[i + 1];
            if (seenPairs.contains(pair))
                continue;
            seenPairs.append(pair);
            const auto match = pairs.constFind(pair);
            if (match != pairs.cend())
                for (int r : *match)
                    scores[r] += points;
        }
    }
};

// The static local is built on the first call and shared afterwards, with initialization that C++
// makes safe across threads. Its rule positions are those of rules(), which is what lets classify
// turn an index back into a name.
const CompiledRules& compiledRules()
{
    static const CompiledRules compiled(HeuristicOrganizer::rules());
    return compiled;
}

const CompiledRules& compiledSplits()
{
    static const CompiledRules compiled(HeuristicOrganizer::developmentSplits());
    return compiled;
}

ProposedCategory proposal(const HeuristicOrganizer::Rule& rule)
{
    return {rule.name, rule.symbol, rule.summary};
}

// Compared by exact text with the names classify returns, so it has to be spelled like the rule in
// the table.
const QString development = QStringLiteral("Development");

} // namespace

// Lowercases the text and returns its words in order, repeats included: "C++ Tips" gives "c" and
// "tips". The order is needed for two-word keywords. A start of -1 means that no word is open.
QStringList HeuristicOrganizer::tokens(const QString& text)
{
    const QString lowered = text.toLower();
    QStringList words;
    qsizetype start = -1;
    const qsizetype size = lowered.size();
    for (qsizetype i = 0; i < size;) {
        char32_t c = lowered.at(i).unicode();
        qsizetype width = 1;
        // A character outside the basic plane takes two UTF-16 units and must be judged as one
        // code point. Seen separately, neither half is a letter and the word would break there. An
        // unpaired half is passed on as it is and ends the word.
        if (QChar::isHighSurrogate(c) && i + 1 < size && lowered.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lowered.at(i), lowered.at(i + 1));
            width = 2;
        }
        if (isWordCharacter(c)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            words.append(lowered.mid(start, i - start));
            start = -1;
        }
        i += width;
    }
    if (start >= 0)
        words.append(lowered.mid(start));
    return words;
}

// Scores one item against one rule by reading the rule's lists directly, without the compiled
// index.
int HeuristicOrganizer::score(const OrganizerItem& item, const Rule& rule)
{
    int total = 0;
    const QString host = item.host.toLower();
    for (const QString& entry : rule.hosts) {
        const qsizetype slash = entry.indexOf(u'/');
        if (slash >= 0) {
            if (hostMatches(host, QStringView(entry).left(slash)))
                total += pathScore;
        } else if (hostMatches(host, entry)) {
            total += hostScore;
            // The first matching plain host ends the host part, so later entries add nothing. Path
            // entries matched before it keep their points.
            break;
        }
    }
    // Spaces around both text and keyword make contains match whole words only: " rust " is not
    // found in " trust ". Because tokens are joined by single spaces, a two-word keyword matches
    // neighbouring words.
    const QString titleText = u' ' + tokens(item.title).join(u' ') + u' ';
    const QStringList folderWords = tokens(item.folder);
    const QString folderText = u' ' + folderWords.join(u' ') + u' ';
    for (const QString& keyword : rule.keywords) {
        const QString pattern = u' ' + keyword + u' ';
        if (titleText.contains(pattern))
            total += titleScore;
        if (folderText.contains(pattern))
            total += folderScore;
    }
    const QStringList name = tokens(rule.name);
    if (!name.isEmpty() &&
        std::all_of(name.cbegin(), name.cend(), [&](const QString& w) { return folderWords.contains(w); }))
        total += nameScore;
    return total;
}

// The strict comparison lets the earlier rule win a tie, so the order of the rules table is part
// of the result. Below 2 points, or with no rules at all, the item has no class.
std::optional<QString> HeuristicOrganizer::classify(const OrganizerItem& item)
{
    const CompiledRules::Scores scores = compiledRules().score(item);
    qsizetype best = -1;
    for (qsizetype r = 0; r < scores.size(); ++r)
        if (best < 0 || scores[r] > scores[best])
            best = r;
    if (best < 0 || scores[best] < 2)
        return std::nullopt;
    return rules()[best].name;
}

// Unlike classify, a tie for the top score gives no answer, so the item stays in the broader
// category.
std::optional<QString> HeuristicOrganizer::bestSplit(const OrganizerItem& item)
{
    const CompiledRules::Scores scores = compiledSplits().score(item);
    int top = 0;
    qsizetype winner = -1;
    bool tied = false;
    for (qsizetype s = 0; s < scores.size(); ++s) {
        // A new top score clears an earlier tie. Scores of 5, 5, 7 pick the third split, while 3,
        // 5, 5 end tied. Zeros never count as a tie.
        if (scores[s] > top) {
            top = scores[s];
            winner = s;
            tied = false;
        } else if (scores[s] == top && top > 0) {
            tied = true;
        }
    }
    if (winner < 0 || tied)
        return std::nullopt;
    return developmentSplits()[winner].name;
}

QList<ProposedCategory> HeuristicOrganizer::splitOversized(const QList<OrganizerItem>& items,
                                                           QHash<QUuid, QString>& assignments)
{
    QList<const OrganizerItem*> dev;
    for (const OrganizerItem& item : items)
        if (assignments.value(item.id) == development)
            dev.append(&item);
    // Both limits must be reached: at least 60 Development items, making up at least a fifth of
    // all. With 400 items, 70 are too few because the share asks for 80; with 300 items, 60 are
    // just enough.
    if (dev.size() < 60 || double(dev.size()) < 0.2 * double(items.size()))
        return {};

    const QList<Rule>& splits = developmentSplits();
    QList<QList<QUuid>> groups(splits.size());
    for (const OrganizerItem* item : dev) {
        const std::optional<QString> split = bestSplit(*item);
        if (!split)
            continue;
        for (qsizetype s = 0; s < splits.size(); ++s)
            if (splits[s].name == *split)
                groups[s].append(item->id);
    }
    QList<ProposedCategory> made;
    for (qsizetype s = 0; s < splits.size(); ++s) {
        // A split needs three items to become a category. The items of smaller groups, and those
        // without a clear split, keep Development as their assignment.
        if (groups[s].size() < 3)
            continue;
        for (const QUuid& id : groups[s])
            assignments[id] = splits[s].name;
        made.append(proposal(splits[s]));
    }
    return made;
}

// Removes categories that are too small, then the smallest ones above the cap, and moves their
// items to the catch-all. It edits the caller's assignments in place and returns the categories
// that remain, in their original order.
QList<ProposedCategory> HeuristicOrganizer::mergeSmall(const QList<ProposedCategory>& categories,
                                                       QHash<QUuid, QString>& assignments,
                                                       Granularity granularity, int extra)
{
    QHash<QString, qsizetype> counts;
    for (const QString& name : std::as_const(assignments))
        ++counts[name];
    const qsizetype total = assignments.size();
    // The minimum grows with the number of assigned ids: 1 below 10, 2 from 10 to 39, and from 40
    // on 3, or 2 when more categories are wanted.
    const qsizetype minimum = total < 10 ? 1 : total < 40 ? 2 : (granularity == Granularity::more ? 2 : 3);

    QList<ProposedCategory> kept;
    for (const ProposedCategory& category : categories)
        if (category.name == CatchAll::name || counts.value(category.name) >= minimum)
            kept.append(category);

    // The splits made earlier are added to the cap as extra, so they do not push other categories
    // out. The catch-all is not counted against it.
    const qsizetype cap = categoryRange(granularity, total).second + extra;
    auto others = [&kept] {
        return std::count_if(kept.cbegin(), kept.cend(),
                             [](const ProposedCategory& c) { return c.name != CatchAll::name; });
    };
    while (others() > cap) {
        qsizetype smallest = -1;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept[i].name == CatchAll::name)
                continue;
            // On equal counts the earlier category goes first. The counts need no update in this
            // loop, because removed items move only to the catch-all, which is skipped.
            if (smallest < 0 || counts.value(kept[i].name) < counts.value(kept[smallest].name))
                smallest = i;
        }
        kept.removeAt(smallest);
    }

    // Reassignment waits until both kinds of removal are done, so one pass covers them. Only
    // values are changed while iterating, which leaves the hash's keys and iterators intact.
    QSet<QString> keptNames;
    for (const ProposedCategory& category : kept)
        keptNames.insert(category.name);
    bool refiled = false;
    for (auto it = assignments.begin(); it != assignments.end(); ++it) {
        if (!keptNames.contains(it.value())) {
            it.value() = CatchAll::name;
            refiled = true;
        }
    }
    // The catch-all may have been missing because nothing was filed there before. Once items have
    // moved into it, it has to be in the list so that each assigned name has a category.
    if (refiled && !keptNames.contains(CatchAll::name))
        kept.append(CatchAll::proposal());
    return kept;
}

OrganizerResult HeuristicOrganizer::organize(const QList<OrganizerItem>& items, Granularity granularity,
                                             const ProgressCallback& progress,
                                             const CancelFlag& cancelled) const
{
    QStringList names;
    for (const Rule& rule : rules())
        names.append(rule.name);
    const qsizetype total = items.size();
    if (progress)
        progress(OrganizeProgress{OrganizeProgress::Phase::sorting, 0, total, names, {}});

    QHash<QUuid, QString> assignments;
    assignments.reserve(total);
    QList<OrganizeProgress::Placement> recent;
    for (qsizetype i = 0; i < total; ++i) {
        // Cancellation is checked before each item and leaves by exception, so no partial result
        // is returned.
        if (cancelled && cancelled->load())
            throw OrganizeCancelled();
        const OrganizerItem& item = items[i];
        const QString name = classify(item).value_or(CatchAll::name);
        assignments.insert(item.id, name);
        // Reports follow items 1, 26, 51 and so on, plus the last one. The list of recent
        // placements gains an entry only at those points, newest first, and holds at most six.
        if (i % progressEvery == 0 || i == total - 1) {
            recent.prepend({QUuid::createUuid(), item.title.isEmpty() ? item.host : item.title, name});
            if (recent.size() > recentLimit)
                recent.resize(recentLimit);
            if (progress)
                progress(OrganizeProgress{OrganizeProgress::Phase::sorting, i + 1, total, names, recent});
        }
    }

    QList<ProposedCategory> categories;
    for (const Rule& rule : rules())
        categories.append(proposal(rule));
    // Splitting rewrites assignments, so it must come before the used names are collected.
    // Otherwise new splits would be removed as unused, and a Development category emptied by them
    // would stay.
    const QList<ProposedCategory> splits = splitOversized(items, assignments);
    categories.append(splits);
    categories.append(CatchAll::proposal());

    QSet<QString> used;
    for (const QString& name : std::as_const(assignments))
        used.insert(name);
    categories.removeIf([&used](const ProposedCategory& c) { return !used.contains(c.name); });

    OrganizerResult result;
    // This call still changes assignments, so the map can be moved into the result only
    // afterwards.
    result.categories = mergeSmall(categories, assignments, granularity, int(splits.size()));
    result.assignments = std::move(assignments);
    result.engineName = engineName;
    return result;
}

// Files each item under one of the given names or the catch-all, without adding categories or
// applying size limits.
QHash<QUuid, QString> HeuristicOrganizer::sortInto(const QList<ProposedCategory>& categories,
                                                   const QList<OrganizerItem>& items) const
{
    QStringList names;
    for (const ProposedCategory& category : categories)
        names.append(category.name);
    static const QStringList splitNames = [] {
        QStringList list;
        for (const Rule& split : developmentSplits())
            list.append(split.name);
        return list;
    }();

    QHash<QUuid, QString> answers;
    answers.reserve(items.size());
    for (const OrganizerItem& item : items) {
        if (!item.folder.isEmpty()) {
            // The innermost folder is tried first, and a match skips the rules entirely. The 3 is
            // the length of " / ".
            const qsizetype cut = item.folder.lastIndexOf(QStringLiteral(" / "));
            const QString last = cut < 0 ? item.folder : item.folder.mid(cut + 3);
            if (const std::optional<QString> match = CategoryMatcher::snap(last, names)) {
                answers.insert(item.id, *match);
                continue;
            }
        }
        const std::optional<QString> itemClass = classify(item);
        QString answer = CatchAll::name;
        // An item without a class keeps the catch-all set just above.
        if (!itemClass) {
        } else if (*itemClass == development) {
            // The item's own split is preferred, then Development itself. If the list offers only
            // other splits, the item goes to the catch-all, not into a neighbouring split. Loose
            // matching of the name is left for lists with neither.
            const std::optional<QString> split = bestSplit(item);
            if (split && names.contains(*split))
                answer = *split;
            else if (names.contains(development))
                answer = development;
            else if (std::any_of(splitNames.cbegin(), splitNames.cend(),
                                 [&](const QString& s) { return names.contains(s); }))
                answer = CatchAll::name;
            else
                answer = CategoryMatcher::snap(development, names).value_or(CatchAll::name);
        } else {
            // The rule name need not be on the list as it stands, so snap looks for a counterpart
            // among the given names.
            answer = CategoryMatcher::snap(*itemClass, names).value_or(CatchAll::name);
        }
        answers.insert(item.id, answer);
    }
    return answers;
}
