/*
 * Builds bookmark items for the organizer tests and plays the language model's side of the
 * exchange. The numbered lines of a prompt are read back as text, a category is chosen for a line,
 * and the pairs of line number and category become the JSON that the fake model returns. The
 * planning request has its own pair of helpers, which wrap category ideas in the same way.
 */
#pragma once

#include "ai/FoundationModelOrganizer.h"
#include "platform/testing/FakeLanguageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

inline OrganizerItem item(const QString& title, const QString& host, const QString& folder = QString())
{
    // The id is new on every call, so two items with the same title and host stay distinct; look
    // results up by the id of the item made here.
    return {QUuid::createUuid(), title, host, folder};
}

// The numbered lines of a sorting prompt, without their numbers.
inline QStringList promptLines(const QString& prompt)
{
    QStringList lines;
    // The heading line has no number, so it does not match and drops out.
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\. (.*)$"));
    for (const QString& line : prompt.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = numbered.match(line);
        if (match.hasMatch())
            lines.append(match.captured(1));
    }
    return lines;
}

// An answer naming, for each listed number, a category.
inline QString assignments(const QList<std::pair<int, QString>>& entries)
{
    QJsonArray list;
    for (const auto& [number, category] : entries)
        list.append(QJsonObject{{"number", number}, {"category", category}});
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"assignments", list}}).toJson(QJsonDocument::Compact));
}

// Answers every sorting request line by line with the category `choose` gives for the line; none
// leaves the line unanswered.
inline FakeLanguageModel::Script
answerLines(std::function<std::optional<QString>(const QString& line)> choose,
            std::shared_ptr<FakeLanguageModel::Gate> gate = {})
{
    return [choose, gate](const LanguageModel::Request& request) -> std::optional<FakeLanguageModel::Answer> {
        // Declining other prompts lets a script for the planning request stand beside this one.
        if (!request.prompt.startsWith(QStringLiteral("Bookmarks:\n")))
            return std::nullopt;
        QList<std::pair<int, QString>> entries;
        const QStringList lines = promptLines(request.prompt);
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (const std::optional<QString> name = choose(lines[i]))
                entries.append({int(i + 1), *name});
        return FakeLanguageModel::Answer::json(assignments(entries), gate);
    };
}

inline QString planAnswer(const QList<QJsonObject>& ideas)
{
    QJsonArray list;
    for (const QJsonObject& idea : ideas)
        list.append(idea);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"categories", list}}).toJson(QJsonDocument::Compact));
}

inline QJsonObject idea(const QString& name, const QString& symbol = QStringLiteral("book"),
                        const QString& summary = QStringLiteral("Things."))
{
    return {{"name", name}, {"symbol", symbol}, {"summary", summary}};
}
