// One sorting request: the instructions shared by a phase, the numbered prompt of one batch, and
// the reading of the answer into (line, category) pairs.

#include "ai/CategoryMatcher.h"
#include "ai/FoundationModelOrganizer.h"
#include "platform/core/ImportError.h"

#include <map>

// Each category becomes a "- name: summary" line, so the summaries reach the model only here,
// while sortingSchema receives bare names. CatchAll::name is spliced in rather than typed out,
// which keeps the wording in step with the name readSorting falls back to.
QString FoundationModelOrganizer::sortingInstructions(const QList<ProposedCategory>& categories)
{
    QStringList lines;
    for (const ProposedCategory& category : categories)
        lines.append(QStringLiteral("- ") + category.name + QStringLiteral(": ") + category.summary);
    return QStringLiteral("You file one person's web bookmarks into their own categories:\n") +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral(
               "\n\nHow to decide:\n"
               "- Ask what the page is about, not what kind of website it is. A logo maker or icon pack is "
               "about "
               "design; a Kotlin tutorial is about Android; a C# article is about .NET even on a blog.\n"
               "- The folder the person saved it in is a strong hint about what it meant to them.\n"
               "- Code on GitHub, Stack Overflow or CodeProject belongs to the technology it is about.\n"
               "- Pick \"") +
           CatchAll::name + QStringLiteral("\" only when no category is a reasonable fit.") +
           QStringLiteral("\nGive every numbered bookmark exactly one category.");
}

QString FoundationModelOrganizer::sortingPrompt(const QList<SortUnit>& units)
{
    QStringList lines;
    // Numbers are list positions plus one, and readSorting turns them back with number - 1. The
    // units must therefore keep this order until the answer has been read.
    for (qsizetype i = 0; i < units.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + units[i].line);
    return QStringLiteral("Bookmarks:\n") + lines.join(QLatin1Char('\n'));
}

// For 20 lines the list gets 20 as both bounds and each number the range 1 to 20. That does not
// rule out the same number appearing twice, so readSorting still has to handle repeats and gaps.
GenerationSchema FoundationModelOrganizer::sortingSchema(const QStringList& names, int lineCount)
{
    const DynamicSchema category = DynamicSchema::choice(QStringLiteral("Category"), names);
    const DynamicSchema assignment = DynamicSchema::object(
        QStringLiteral("Assignment"), std::nullopt,
        {
            {QStringLiteral("number"), QStringLiteral("The bookmark's number from the list"),
             DynamicSchema::integer(1, lineCount)},
            {QStringLiteral("category"), std::nullopt, category},
        });
    const DynamicSchema sorting = DynamicSchema::object(
        QStringLiteral("Sorting"), std::nullopt,
        {{QStringLiteral("assignments"), QStringLiteral("One entry for every numbered bookmark"),
          DynamicSchema::list(assignment, lineCount, lineCount)}});
    return GenerationSchema::root(sorting);
}

QList<FoundationModelOrganizer::SortPair> FoundationModelOrganizer::requestSort(const QList<SortUnit>& units,
                                                                                const QStringList& names,
                                                                                const QString& instructions,
                                                                                LanguageModel& model,
                                                                                const CancelFlag& cancelled)
{
    // The prompt and the schema are built from the same units, so the highest number the schema
    // admits is the last number printed in the prompt.
    const LanguageModel::Request request{
        .model = LanguageModel::Model::generalUseCase,
        .instructions = instructions,
        .prompt = sortingPrompt(units),
        .schema = sortingSchema(names, int(units.size())),
        .includeSchemaInPrompt = true,
        .temperature = 0.1,
    };
    return readSorting(model.respond(request, cancelled), units, names);
}

QList<FoundationModelOrganizer::SortPair>
FoundationModelOrganizer::readSorting(const GeneratedContent& answer, const QList<SortUnit>& units,
                                      const QStringList& names)
{
    std::map<qint64, QString> table; // ascending by number; the first answer for a number wins
    for (const GeneratedContent& assignment : answer.list(QStringLiteral("assignments"))) {
        qint64 number = 0;
        QString category;
        // An entry whose number or category cannot be read is dropped alone, and the rest of the
        // answer still counts. The list lookup sits outside this try, so an error from it ends the
        // whole reading.
        try {
            number = assignment.integer(QStringLiteral("number"));
            category = assignment.text(QStringLiteral("category"));
        } catch (const GeneratedContentError&) {
            continue;
        }
        // Guided generation keeps numbers in range; an answer that does not is not trusted.
        if (number < 1 || number > units.size())
            continue;
        table.try_emplace(number, category);
    }
    const qsizetype n = units.size();
    // Three quarters of the lines, rounded down, must have a usable number: 7 of 10, or 15 of 20.
    // A single line is treated apart because 3 / 4 is 0 in integers, which would accept an empty
    // answer. Repeated numbers count once, since the table is keyed by number.
    const qsizetype needed = n == 1 ? 1 : (3 * n) / 4;
    if (qsizetype(table.size()) < needed)
        throw ImportError::unreadable(QStringLiteral("sorting response"));
    QList<SortPair> pairs;
    // Units the answer left out get no pair, so the result may be shorter than the input. A
    // category that snap cannot tie to one of the names becomes the catch-all.
    for (const auto& [number, category] : table)
        pairs.append({units[number - 1], CategoryMatcher::snap(category, names).value_or(CatchAll::name)});
    return pairs;
}
