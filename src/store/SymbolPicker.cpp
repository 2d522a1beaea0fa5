/*
 * Scores the catalogue's symbols by how well their keywords match a category's name and summary,
 * then walks down a fixed ladder of choices. A free, valid proposal comes first, then the best
 * free match, then the proposal although taken, then the best taken match, and last "folder".
 * `choose` holds all of this and takes the validity test as an argument; the picker from
 * `standard` calls it with `isValid`. The only shared state is the catalogue, built on first use
 * and constant afterwards.
 */
#include "store/SymbolPicker.h"

#include "ai/HeuristicOrganizer.h"
#include "platform/core/SymbolNames.h"

#include <algorithm>

namespace {

// Both the last resort and a proposal that counts as weak: `choose` looks for a matching free
// symbol before it settles for this one.
const QString generic = QStringLiteral("folder");

class CataloguePicker final : public SymbolPicker {
public:
    QString validated(const QString& proposal, const QString& name, const QString& summary,
                      const QSet<QString>& avoiding) const override
    {
        return choose(proposal, name, summary, avoiding, &SymbolPicker::isValid);
    }
};

// Spaces and tabs only: a line break in a proposal makes it no symbol name.
QString trimBlanks(const QString& text)
{
    // The second loop stops at `start`, so a text of blanks alone gives an empty string. A tab
    // before "heart" is cut, a line break after it stays.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

const QList<SymbolPicker::CatalogRow>& SymbolPicker::catalog()
{
    // Built once, on the first call; the static keeps the returned reference valid for later
    // callers.
    static const QList<CatalogRow> rows = [] {
        // The row order matters: "shopping" is listed for both "storefront" and "cart", and on
        // equal scores the earlier row is tried first. Keywords must be lower case, as they are
        // compared with lower-cased text. Spaces separate keywords, and an underscore marks a
        // space inside one.
        const std::initializer_list<std::pair<const char*, const char*>> table = {
            {"swift", "swift swiftui xcode"},
            {"iphone", "ios iphone mobile ipad"},
            {"apple.logo", "apple mac macos"},
            {"chevron.left.forwardslash.chevron.right",
             "code coding dev development developer programming software engineering"},
            {"brain", "ai machine learning ml intelligence llm neural"},
            {"paintpalette", "design ui ux color inspiration"},
            {"square.on.square.dashed", "assets kits kit templates template resources mockups"},
            {"paintbrush.pointed", "art illustration drawing creative"},
            {"macwindow", "frontend front web html css javascript react browser"},
            {"server.rack", "backend server servers api apis hosting devops cloud infrastructure"},
            {"cylinder.split.1x2", "data database databases sql analytics"},
            {"rectangle.3.group", "cross platform xamarin flutter multiplatform hybrid"},
            {"puzzlepiece.extension", "plugin plugins extension extensions integrations integration addons"},
            {"app.badge", "app apps application applications"},
            {"hammer", "build tools tooling utilities utility"},
            {"cpu", "hardware tech electronics robotics robot gadgets iot"},
            {"person.crop.circle.badge.checkmark",
             "freelance freelancing hire hiring talent jobs contractor"},
            {"storefront", "marketplace store stores commerce ecommerce shop shopping"},
            {"briefcase", "business work career office professional consulting"},
            {"megaphone", "marketing ads advertising seo growth social_media"},
            {"graduationcap", "learning learn courses course education tutorials training study"},
            {"book.pages", "docs documentation reference guides manuals reading"},
            {"newspaper", "news articles blogs blog journalism newsletters"},
            {"play.rectangle", "video videos youtube watch streaming movies tv"},
            {"music.note", "music audio songs podcasts podcast"},
            {"person.2", "social community communities people friends forums"},
            {"chart.line.uptrend.xyaxis", "finance investing stocks trading markets"},
            {"dollarsign.circle", "money banking budget payments bills taxes"},
            {"airplane", "travel trips flights hotels vacation"},
            {"fork.knife", "food recipes cooking restaurants dining"},
            {"heart", "health wellness medical fitness wellbeing"},
            {"gamecontroller", "games gaming game"},
            {"house", "home house living diy garden real_estate"},
            {"atom", "science physics research chemistry"},
            {"lock.shield", "security privacy auth authentication"},
            {"checklist", "productivity tasks planning organization"},
            {"wrench.and.screwdriver", "maintenance repair setup admin configuration"},
            {"photo", "photos photography images stock pictures"},
            {"textformat", "fonts typography type"},
            {"lightbulb", "ideas startup startups inspiration projects"},
            {"calendar", "events calendar meetings schedule"},
            {"envelope", "email mail newsletter"},
            {"cart", "shopping buy deals products"},
            {"globe", "websites internet online global sites"},
            {"doc.text", "documents files forms pdf"},
            {"map", "maps places local location"},
            {"tray.full", "everything else misc other"},
        };
        QList<CatalogRow> list;
        for (const auto& [symbol, keywords] : table) {
            CatalogRow row{QString::fromLatin1(symbol), {}};
            // Split first, then the underscores replaced: the other way round, "social_media"
            // would fall apart into two keywords.
            for (const QString& keyword : QString::fromLatin1(keywords).split(u' '))
                row.keywords.append(QString(keyword).replace(u'_', u' '));
            list.append(row);
        }
        return list;
    }();
    return rows;
}

bool SymbolPicker::isValid(const QString& name)
{
    return !name.isEmpty() && SymbolNames::contains(name);
}

// A set, so a word repeated in the text scores once.
QSet<QString> SymbolPicker::words(const QString& text)
{
    const QStringList tokens = HeuristicOrganizer::tokens(text);
    return QSet<QString>(tokens.cbegin(), tokens.cend());
}

QString SymbolPicker::choose(const QString& proposal, const QString& name, const QString& summary,
                             const QSet<QString>& avoiding, const std::function<bool(const QString&)>& valid)
{
    // Lower-cased before the validity test, which is exact: "Heart" can then be found as "heart".
    const QString proposed = trimBlanks(proposal).toLower();
    const QString loweredName = name.toLower();
    const QSet<QString> nameWords = words(name);
    const QSet<QString> summaryWords = words(summary);

    QList<std::pair<int, QString>> ordered;
    for (const CatalogRow& row : catalog()) {
        // A keyword counts 3 in the name and 1 in the summary, and 4 when it is in both. For the
        // name "Web Design" and the summary "css and color", "paintpalette" gets 3 for design and
        // 1 for color, "macwindow" 3 for web and 1 for css; the tie goes to "paintpalette", the
        // earlier row.
        int score = 0;
        for (const QString& keyword : row.keywords) {
            // A keyword of two words cannot be in a set of single words, so it is searched for in
            // the whole name; the summary is not consulted for it. "Social Media Tips" gives
            // "megaphone" 3 points this way.
            if (keyword.contains(u' ')) {
                if (loweredName.contains(keyword))
                    score += 3;
                continue;
            }
            if (nameWords.contains(keyword))
                score += 3;
            if (summaryWords.contains(keyword))
                score += 1;
        }
        if (score > 0)
            ordered.append({score, row.symbol});
    }
    // Must be stable: this is what lets the earlier catalogue row win a tie.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    const bool proposedValid = !proposed.isEmpty() && valid(proposed);
    // A proposal of "folder" is passed over here even when free, so that a matching symbol can
    // replace it.
    if (proposedValid && !avoiding.contains(proposed) && proposed != generic)
        return proposed;
    // Best score first; symbols that are taken or fail the validity test are skipped.
    for (const auto& [score, symbol] : ordered)
        if (!avoiding.contains(symbol) && valid(symbol))
            return symbol;
    // With no free match left, a valid proposal is kept although another category uses it, or
    // although it is "folder".
    if (proposedValid)
        return proposed;
    // Reached only without a valid proposal: a fitting symbol used twice is preferred to the
    // generic one.
    for (const auto& [score, symbol] : ordered)
        if (valid(symbol))
            return symbol;
    // Returned without the validity test or a look at `avoiding`, so there is an answer whatever
    // the caller passes.
    return generic;
}

std::shared_ptr<SymbolPicker> SymbolPicker::standard()
{
    return std::make_shared<CataloguePicker>();
}
