// Folder matches and the lines of the sorting requests.

#include "ai/FoundationModelOrganizer.h"
#include "ai/PlatformHosts.h"
#include "models/Text.h"

#include <QStringTokenizer>

#include <algorithm>

namespace {

// The set decides whether a category covers a folder name, and the first piece settles the
// stricter rule for one-word folders.
struct Words {
    QSet<QString> set;
    QString first; // before "and" and "the" are dropped; empty when the text has no piece
};

// Splits lowercased text at every code point that is neither a letter nor a number. "The Web"
// gives the set {"web"} but keeps "the" as its first piece.
Words words(const QString& text)
{
    Words result;
    const QString lowered = Text::lowercased(text);
    QString piece;
    // Closes the current piece and does nothing between two separators in a row. It has to run
    // once more after the loop, because the last piece has no separator behind it.
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        if (result.first.isEmpty())
            result.first = piece;
        if (piece != QLatin1String("and") && piece != QLatin1String("the"))
            result.set.insert(piece);
        piece.clear();
    };
    for (const char32_t codePoint : lowered.toUcs4()) {
        if (Text::isLetterOrNumber(codePoint))
            piece.append(QString::fromUcs4(&codePoint, 1));
        else
            flush();
    }
    flush();
    return result;
}

QString quotedCut(const QString& title)
{
    return QLatin1Char('"') + Text::leftCharacters(title, 40) + QLatin1Char('"');
}

} // namespace

// Files an item by its innermost folder when exactly one category fits that name. Items with no
// folder, no fit or several fits are absent from the result, not mapped to the catch-all.
QHash<QUuid, QString> FoundationModelOrganizer::folderMatches(const QList<OrganizerItem>& items,
                                                              const QList<ProposedCategory>& categories)
{
    QList<std::pair<QString, Words>> candidates;
    for (const ProposedCategory& category : categories)
        if (category.name != CatchAll::name)
            candidates.append({category.name, words(category.name)});

    QHash<QString, std::optional<QString>> answers; // per innermost folder name, misses included
    auto answer = [&candidates](const QString& folderName) -> std::optional<QString> {
        const Words folder = words(folderName);
        // A folder such as "&" or "the" has no words left. Without this exit all_of would hold for
        // every candidate, and a lone category would match it.
        if (folder.set.isEmpty())
            return std::nullopt;
        std::optional<QString> found;
        int qualifying = 0;
        for (const auto& entry : candidates) {
            const QString& name = entry.first;
            const Words& candidate = entry.second;
            // The test runs one way: each folder word must occur in the category name, while the
            // category may have further words.
            const bool covered =
                std::all_of(folder.set.cbegin(), folder.set.cend(),
                            [&candidate](const QString& word) { return candidate.set.contains(word); });
            if (!covered)
                continue;
            // One shared word is weak evidence, so it must also open the category name. The folder
            // "Design" fits "Design & Art" but not "Web Design".
            if (folder.set.size() == 1 && candidate.first != folder.first)
                continue;
            ++qualifying;
            found = name;
        }
        // Ambiguity counts as a miss: the folder "Web" with both "Web Design" and "Web
        // Development" on offer yields nothing.
        return qualifying == 1 ? found : std::nullopt;
    };

    QHash<QUuid, QString> result;
    const QString separator = QStringLiteral(" / ");
    for (const OrganizerItem& item : items) {
        if (item.folder.isEmpty())
            continue;
        // Folder paths are joined with " / ", so "Tech / Web / CSS" is judged by "CSS" alone.
        const qsizetype cut = item.folder.lastIndexOf(separator);
        const QString innermost = cut < 0 ? item.folder : item.folder.mid(cut + separator.size());
        auto known = answers.constFind(innermost);
        if (known == answers.cend())
            known = answers.insert(innermost, answer(innermost));
        if (*known)
            result.insert(item.id, **known);
    }
    return result;
}

// Turns items into request lines: a host with enough pages becomes one unit carrying all their
// ids, and each remaining item gets a unit of its own. The units come back sorted by line text.
QList<FoundationModelOrganizer::SortUnit>
FoundationModelOrganizer::makeUnits(const QList<OrganizerItem>& items)
{
    // A hash has no dependable order, so the hosts are listed separately as they are first seen.
    // The groups hold pointers into items, which must stay unchanged while they are used.
    QList<QString> hostOrder;
    QHash<QString, QList<const OrganizerItem*>> groups;
    for (const OrganizerItem& item : items) {
        auto group = groups.find(item.host);
        if (group == groups.end()) {
            hostOrder.append(item.host);
            group = groups.insert(item.host, {});
        }
        group->append(&item);
    }

    QList<SortUnit> siteUnits;
    QList<const OrganizerItem*> single;
    for (const QString& host : hostOrder) {
        const QList<const OrganizerItem*>& group = groups[host];
        // Three pages of a host stay single and four are grouped. Hosts listed in PlatformHosts
        // are never grouped, however many pages they have.
        if (group.size() < 4 || PlatformHosts::contains(host)) {
            single.append(group);
            continue;
        }
        SortUnit unit;
        QStringList examples;
        // The request line quotes up to three shortened titles, while the fallback text holds the
        // host and up to five titles in full.
        QStringList fallback{host};
        for (qsizetype i = 0; i < group.size(); ++i) {
            unit.ids.append(group[i]->id);
            if (i < 3)
                examples.append(quotedCut(group[i]->title));
            if (i < 5)
                fallback.append(group[i]->title);
        }
        unit.line = host + QStringLiteral(" (") + QString::number(group.size()) +
                    QStringLiteral(" pages, e.g. ") + examples.join(QStringLiteral(", ")) + QLatin1Char(')');
        unit.label = host;
        unit.fallbackText = fallback.join(QLatin1Char(' '));
        siteUnits.append(unit);
    }
    // Single lines keep item order among themselves, whatever order the groups were visited in.
    std::stable_sort(single.begin(), single.end(), [&items](const OrganizerItem* a, const OrganizerItem* b) {
        return a - items.constData() < b - items.constData();
    });

    QList<SortUnit> units = siteUnits;
    for (const OrganizerItem* item : single) {
        // An untitled item shows its host as both line text and label. The fallback text takes the
        // whole folder path, although the line cuts it to 40 characters.
        const QString shortTitle = Text::leftCharacters(item->title, 80);
        SortUnit unit;
        unit.ids = {item->id};
        unit.line = (shortTitle.isEmpty() ? item->host : shortTitle) + QStringLiteral(" [site: ") +
                    item->host + QLatin1Char(']');
        if (!item->folder.isEmpty())
            unit.line +=
                QStringLiteral(" [folder: ") + Text::leftCharacters(item->folder, 40) + QLatin1Char(']');
        unit.label = shortTitle.isEmpty() ? item->host : shortTitle;
        unit.fallbackText = shortTitle + QLatin1Char(' ') + item->folder;
        units.append(unit);
    }
    // Composed once per line, not once per comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i)
        keys.append({Text::composed(units[i].line), i});
    // Lines that compare equal keep their earlier order, so site units stay ahead of single ones.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return Text::compareCodePoints(a.first, b.first) < 0;
    });
    QList<SortUnit> sorted;
    sorted.reserve(units.size());
    // Each index occurs once in keys, so no unit is moved from twice. The units list must not be
    // read after this loop.
    for (const auto& key : keys)
        sorted.append(std::move(units[key.second]));
    return sorted;
}
