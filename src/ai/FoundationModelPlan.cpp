// The category plan: a compact portrait of the library, one guided request, and the reading rules
// that turn the answer into at least three usable categories.

#include "ai/FoundationModelOrganizer.h"
#include "ai/PlatformHosts.h"
#include "models/SeededGenerator.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/ImportError.h"
#include "platform/core/PlatformWording.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Kept in lower case because readPlan compares it with lowercased names.
const QString everythingElseLowered = QStringLiteral("everything else");

// The three extra signs keep words such as "c++", "c#" and "node.js" whole. Other punctuation ends
// a word, hyphens and underscores included: "e-mail" gives "e" and "mail".
bool isKeywordCharacter(char32_t codePoint)
{
    if (codePoint == U'#' || codePoint == U'+' || codePoint == U'.')
        return true;
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// ASCII digits with an optional leading "+", within a signed 64-bit integer.
bool isInteger(const QString& piece)
{
    // A lone "+" or an empty piece has no digits and is not an integer.
    qsizetype i = piece.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= piece.size())
        return false;
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t unit = piece[i].unicode();
        if (unit < u'0' || unit > u'9')
            return false;
        const quint64 digit = unit - u'0';
        // Tests for overflow before multiplying. With `value` at 922337203685477580, a 7 still
        // fits, as (limit - 7) / 10 is that same number, but an 8 gives a bound one lower and is
        // refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// Dots count as word characters, so the full stop of a sentence sticks to its last word. Only the
// ends are cleaned: "node.js." becomes "node.js", ".net" becomes "net", and "..." becomes empty.
QString stripDots(const QString& piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && piece[start] == QLatin1Char('.'))
        ++start;
    while (end > start && piece[end - 1] == QLatin1Char('.'))
        --end;
    return piece.mid(start, end - start);
}

// Counts in first-seen order, then highest count first; equal counts keep that order.
QStringList countedTexts(const QList<QString>& texts, int limit)
{
    QList<std::pair<QString, int>> counts;
    // Maps each text to its index in `counts`. The hash has no order of its own, so the list is
    // what remembers which text came first.
    QHash<QString, qsizetype> positions;
    for (const QString& text : texts) {
        const auto found = positions.constFind(text);
        if (found == positions.cend()) {
            positions.insert(text, counts.size());
            counts.append({text, 1});
        } else {
            ++counts[*found].second;
        }
    }
    // The sort must be stable, or equal counts would lose their first-seen order.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList result;
    for (qsizetype i = 0; i < counts.size() && i < limit; ++i)
        result.append(counts[i].first + QStringLiteral(" (") + QString::number(counts[i].second) +
                      QLatin1Char(')'));
    return result;
}

// Turns a property that can't be read into an empty string, so one faulty field doesn't discard
// the whole plan. Other exceptions pass through.
QString optionalText(const GeneratedContent& content, const QString& property)
{
    try {
        return content.text(property);
    } catch (const GeneratedContentError&) {
        return {};
    }
}

// Carries the worker's result back to the coroutine: `error` is set if the request threw,
// otherwise `content` holds the answer.
struct Outcome {
    std::optional<GeneratedContent> content;
    std::exception_ptr error;
};

} // namespace

std::optional<LanguageModel::UnavailableReason>
FoundationModelOrganizer::unavailableReason(const LanguageModel& model)
{
    return model.availability().unavailableReason;
}

QString FoundationModelOrganizer::unavailableText(LanguageModel::UnavailableReason reason)
{
    return PlatformWording::text(writtenUnavailableText(reason));
}

QString FoundationModelOrganizer::writtenUnavailableText(LanguageModel::UnavailableReason reason)
{
    switch (reason) {
    case LanguageModel::UnavailableReason::deviceNotEligible:
        return QStringLiteral(
            "This Mac doesn't support Apple Intelligence, so Tidewell uses its built-in sorter.");
    case LanguageModel::UnavailableReason::appleIntelligenceNotEnabled:
        return QStringLiteral(
            "Turn on Apple Intelligence in System Settings for smarter, personal categories.");
    case LanguageModel::UnavailableReason::modelNotReady:
        return QStringLiteral(
            "Apple Intelligence is still downloading. Tidewell will use it once it's ready.");
    // Leaves the switch for the general sentence below. With no default label, compilers that
    // check enum switches can point out a reason added later.
    case LanguageModel::UnavailableReason::other:
        break;
    }
    return QStringLiteral("Apple Intelligence isn't available right now.");
}

const QSet<QString>& FoundationModelOrganizer::platformHosts()
{
    return PlatformHosts::all();
}

const QSet<QString>& FoundationModelOrganizer::stopwords()
{
    // Built once, on first use. Entries must be lower case and separated by single spaces, since
    // the words looked up are lowercased and the list is split at each space.
    static const QSet<QString> words = [] {
        const QStringList list = QStringLiteral("the and for with you your how what from that this are can "
                                                "all new use using www com net org http https "
                                                "html page home welcome official site online free best top "
                                                "get one not our about app web into more its has "
                                                "have will part day way make out via vs per inc llc ltd de "
                                                "la en le les et der die und bookmarks bookmark "
                                                "bar other folder untitled index default login sign account "
                                                "dashboard github youtube google amazon stack "
                                                "overflow medium blog docs documentation examples example "
                                                "guide tutorial introduction learn learning file "
                                                "files view")
                                     .split(QLatin1Char(' '));
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return words;
}

// The count of a word is the number of bookmarks it occurs in, not its occurrences: a title "Rust
// async in Rust" filed in a folder "Rust" adds 1 to "rust". Words found in fewer than three
// bookmarks are dropped.
QList<std::pair<QString, int>> FoundationModelOrganizer::topKeywords(const QList<OrganizerItem>& items,
                                                                     int limit)
{
    const QSet<QString>& stop = stopwords();
    QHash<QString, int> counts;
    for (const OrganizerItem& item : items) {
        const QString text = Text::lowercased(item.title + QLatin1Char(' ') + item.folder);
        QSet<QString> seen;
        QString piece;
        // Ends the current word and counts it if it qualifies. `piece` is cleared before the
        // checks, so a rejected word can't run into the next one.
        auto flush = [&] {
            const QString word = stripDots(piece);
            piece.clear();
            const qsizetype length = Text::characterCount(word);
            // The length is tested after the dots are gone, so a piece of dots alone is rejected
            // here too.
            if (length < 2 || length > 24 || stop.contains(word) || isInteger(word) || seen.contains(word))
                return;
            seen.insert(word);
            ++counts[word];
        };
        // Walks code points rather than UTF-16 units, so a letter outside the basic plane is
        // classified whole and not as two surrogates.
        for (const char32_t codePoint : text.toUcs4()) {
            if (isKeywordCharacter(codePoint))
                piece.append(QString::fromUcs4(&codePoint, 1));
            else
                flush();
        }
        // The last word has no separator after it and would be lost without this call.
        flush();
    }
    QList<std::pair<QString, int>> kept;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= 3)
            kept.append({it.key(), it.value()});
    // Hash iteration order is arbitrary, so equal counts need a tie-break. Without it the keywords
    // in the prompt, and which ones survive the limit, could differ between runs.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return Text::compareCanonical(a.first, b.first) < 0;
    });
    // A negative limit is treated as zero.
    if (kept.size() > limit)
        kept.resize(std::max(0, limit));
    return kept;
}

// Builds the prompt from counts and a sample, not the full list. Sites, folders, words and sample
// lines each have a fixed cap, so the prompt doesn't grow in step with the library.
QString FoundationModelOrganizer::librarySummary(const QList<OrganizerItem>& items)
{
    QList<QString> hosts;
    QList<QString> folders;
    for (const OrganizerItem& item : items) {
        hosts.append(item.host);
        // Bookmarks without a folder are left out, so that an empty name doesn't take a place
        // among the folders.
        if (!item.folder.isEmpty())
            folders.append(item.folder);
    }
    const QStringList sites = countedTexts(hosts, 30);
    const QStringList folderCounts = countedTexts(folders, 30);
    QStringList words;
    for (const auto& [word, count] : topKeywords(items, 45))
        words.append(word + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));

    // Shuffles a copy and leaves the caller's order alone. The seed is the number of items rather
    // than the time, so it stays the same for an unchanged library.
    QList<OrganizerItem> shuffled = items;
    SeededGenerator generator(static_cast<std::uint64_t>(items.size()));
    generator.shuffle(shuffled);
    QStringList sample;
    for (qsizetype i = 0; i < shuffled.size() && i < 45; ++i)
        sample.append(QStringLiteral("- ") + Text::leftCharacters(shuffled[i].title, 55) +
                      QStringLiteral(" [site: ") + shuffled[i].host + QLatin1Char(']'));

    // "(none)" stands in when no bookmark has a folder, so the heading is not followed by a blank.
    return QStringLiteral("This person has ") + QString::number(items.size()) +
           QStringLiteral(" bookmarks.\n\nMost-saved sites:\n") + sites.join(QStringLiteral(", ")) +
           QStringLiteral("\n\nTheir existing folders:\n") +
           (folderCounts.isEmpty() ? QStringLiteral("(none)") : folderCounts.join(QStringLiteral(", "))) +
           QStringLiteral("\n\nWords that come up most in their bookmark titles and folders:\n") +
           words.join(QStringLiteral(", ")) + QStringLiteral("\n\nA sample of bookmarks:\n") +
           sample.join(QLatin1Char('\n'));
}

// The vague names forbidden here are also dropped by readPlan, since the model may ignore the
// rule. Keep the two lists in step.
QString FoundationModelOrganizer::planInstructions(int minimum, int maximum)
{
    return QStringLiteral(
               "You are a meticulous librarian organizing one person's web bookmarks into a tidy library.\n"
               "Design between ") +
           QString::number(minimum) + QStringLiteral(" and ") + QString::number(maximum) +
           QStringLiteral(" categories that together cover their bookmarks.\nRules:\n"
                          "- Base the categories on what this person actually saves. Reuse their own folder "
                          "names when they are "
                          "meaningful.\n"
                          "- Each category should hold many bookmarks; avoid near-duplicates and overlapping "
                          "categories.\n"
                          "- Names are 1-3 words in Title Case, friendly and specific (e.g. \"Swift & iOS\", "
                          "\"Recipes\", "
                          "\"Design Inspiration\").\n"
                          "- Never use vague names like Miscellaneous, Other, Links, Websites, Bookmarks, "
                          "General or Stuff.");
}

// The property names "categories", "name", "symbol" and "summary" are the keys readPlan looks up,
// so a rename must be made in both places. The bounds limit the length of the list.
GenerationSchema FoundationModelOrganizer::planSchema(int minimum, int maximum)
{
    const DynamicSchema idea = DynamicSchema::object(
        QStringLiteral("CategoryIdea"), std::nullopt,
        {
            {QStringLiteral("name"), QStringLiteral("Short category name, 1-3 words, Title Case"),
             DynamicSchema::text()},
            {QStringLiteral("symbol"),
             QStringLiteral(
                 "An SF Symbols name for the category, e.g. paintpalette, newspaper, cart, airplane, "
                 "fork.knife, brain, hammer, book"),
             DynamicSchema::text()},
            {QStringLiteral("summary"), QStringLiteral("One short sentence: what belongs in this category"),
             DynamicSchema::text()},
        });
    const DynamicSchema taxonomy = DynamicSchema::object(
        QStringLiteral("Taxonomy"), std::nullopt,
        {{QStringLiteral("categories"), std::nullopt, DynamicSchema::list(idea, minimum, maximum)}});
    return GenerationSchema::root(taxonomy);
}

LanguageModel::Request FoundationModelOrganizer::planRequest(const QList<OrganizerItem>& items,
                                                             Granularity granularity)
{
    const QString prompt = librarySummary(items);
    // One range feeds both the instructions and the schema, so the wording and the enforced list
    // length can't disagree.
    const auto [minimum, maximum] = categoryRange(granularity, items.size());
    return LanguageModel::Request{
        .model = LanguageModel::Model::systemDefault,
        .instructions = planInstructions(minimum, maximum),
        .prompt = prompt,
        .schema = planSchema(minimum, maximum),
        .includeSchemaInPrompt = true,
        .temperature = 0.4,
    };
}

// Keeps the usable ideas in the model's order and skips the rest one by one. Only a missing list
// or too few survivors fails the plan as a whole.
QList<ProposedCategory> FoundationModelOrganizer::readPlan(const GeneratedContent& answer)
{
    static const QSet<QString> vague = {
        QStringLiteral("misc"),      QStringLiteral("miscellaneous"), QStringLiteral("other"),
        QStringLiteral("others"),    QStringLiteral("links"),         QStringLiteral("websites"),
        QStringLiteral("bookmarks"), QStringLiteral("general"),       QStringLiteral("stuff"),
        everythingElseLowered,
    };
    QList<ProposedCategory> plan;
    QSet<QString> taken;
    for (const GeneratedContent& idea : answer.list(QStringLiteral("categories"))) {
        const QString name = Text::trimmed(optionalText(idea, QStringLiteral("name")));
        // A name of exactly 32 characters still passes. A missing name reads as empty and is
        // skipped here.
        if (name.isEmpty() || Text::characterCount(name) > 32)
            continue;
        const QString lowered = Text::lowercased(name);
        // Names differing only in case count as one and the first wins: after "Recipes", a later
        // "recipes" is skipped along with its symbol and summary.
        if (taken.contains(lowered))
            continue;
        taken.insert(lowered);
        if (vague.contains(lowered))
            continue;
        // Stays "folder" when the symbol can't be read.
        QString symbol = QStringLiteral("folder");
        try {
            symbol = Text::trimmed(idea.text(QStringLiteral("symbol")));
        } catch (const GeneratedContentError&) {
        }
        plan.append({name, symbol, Text::trimmed(optionalText(idea, QStringLiteral("summary")))});
    }
    // Counted after filtering: five ideas with one duplicate and two vague names leave two, which
    // is a failure.
    if (plan.size() < 3)
        throw ImportError::unreadable(QStringLiteral("category plan"));
    return plan;
}

QCoro::Task<QList<ProposedCategory>>
FoundationModelOrganizer::designTaxonomy(QList<OrganizerItem> items, Granularity granularity,
                                         std::shared_ptr<LanguageModel> model, CancelFlag cancelled)
{
    // The prompt is built before the work moves to another thread, so the worker needs only the
    // finished request and not the items.
    LanguageModel::Request request = planRequest(items, granularity);
    // The model blocks its thread while it answers; the main thread stays free.
    QFuture<Outcome> work =
        QtConcurrent::run(BackgroundPool::instance(), [model, request = std::move(request), cancelled]() {
            // The exception is caught and carried by hand because a QFuture keeps the type of
            // QException subclasses only. Others would reach the caller wrapped, and it could not
            // catch them by their own type.
            Outcome outcome;
            try {
                outcome.content = model->respond(request, cancelled);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
    const Outcome outcome = co_await work;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // `content` is set whenever `error` is not, so it can be dereferenced here. An error from
    // readPlan leaves through the task like one from the model.
    co_return readPlan(*outcome.content);
}
