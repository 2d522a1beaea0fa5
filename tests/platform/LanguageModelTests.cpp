/*
 * Checks the path of a request to a language model and back: building a schema and rendering it as
 * JSON Schema, reading an answer with checked types, and the fake model that other tests can
 * script. pick() and request() supply the schema and the request used by the model tests. On Linux
 * the platform's model has to refuse, so the tests of answering run against the fake.
 */
#include "platform/core/GeneratedContent.h"
#include "platform/core/GenerationSchema.h"
#include "platform/core/LanguageModel.h"
#include "platform/core/SentenceEmbedding.h"
#include "platform/testing/FakeLanguageModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Serves both as a list's item and as a root. "colour" has no description on purpose, to cover the
// optional part.
DynamicSchema pick()
{
    return DynamicSchema::object(
        QStringLiteral("Pick"), QStringLiteral("One pick"),
        {{QStringLiteral("number"), QStringLiteral("Which"), DynamicSchema::integer(1, 3)},
         {QStringLiteral("colour"), std::nullopt,
          DynamicSchema::choice(QStringLiteral("Colour"), {"Red", "Blue"})}});
}

// Only the prompt varies, because the fake chooses its answer by the prompt's text.
LanguageModel::Request request(const QString& prompt)
{
    return {.model = LanguageModel::Model::generalUseCase,
            .instructions = QStringLiteral("Be brief."),
            .prompt = prompt,
            .schema = GenerationSchema::root(pick()),
            .includeSchemaInPrompt = true,
            .temperature = 0.1};
}

} // namespace

TEST(GenerationSchema, RendersItselfAsJsonSchema)
{
    const GenerationSchema schema = GenerationSchema::root(DynamicSchema::object(
        QStringLiteral("Root"), std::nullopt,
        {{QStringLiteral("picks"), QStringLiteral("All picks"), DynamicSchema::list(pick(), 2, 4)},
         {QStringLiteral("note"), std::nullopt, DynamicSchema::text()}}));
    const QJsonObject json = schema.toJsonSchema();
    EXPECT_EQ(json["type"], "object");
    EXPECT_EQ(json["title"], "Root");
    // QJsonObject keeps its keys sorted, which would put "note" before "picks". The declared order
    // survives only in this array.
    EXPECT_EQ(json["x-order"].toArray(), (QJsonArray{"picks", "note"}));
    EXPECT_EQ(json["required"].toArray(), (QJsonArray{"picks", "note"}));
    const QJsonObject picks = json["properties"]["picks"].toObject();
    EXPECT_EQ(picks["type"], "array");
    // The property's description goes on the array, while the object's own "One pick" stays on the
    // item.
    EXPECT_EQ(picks["description"], "All picks");
    EXPECT_EQ(picks["minItems"], 2);
    EXPECT_EQ(picks["maxItems"], 4);
    const QJsonObject item = picks["items"].toObject();
    EXPECT_EQ(item["description"], "One pick");
    // Compares the whole object, so a surplus key would fail too. In the same way "note" below
    // shows that a missing description leaves no key behind.
    EXPECT_EQ(item["properties"]["number"].toObject(),
              (QJsonObject{{"type", "integer"}, {"minimum", 1}, {"maximum", 3}, {"description", "Which"}}));
    EXPECT_EQ(item["properties"]["colour"]["enum"].toArray(), (QJsonArray{"Red", "Blue"}));
    EXPECT_EQ(json["properties"]["note"].toObject(), (QJsonObject{{"type", "string"}}));
}

TEST(GenerationSchema, RefusesSchemasNoModelCouldAnswer)
{
    // Wraps the value in an object with one property. A root that is not an object is refused by
    // itself, as the first check shows, so without this the later checks would prove nothing about
    // the value.
    const auto root = [](DynamicSchema value) {
        return DynamicSchema::object(QStringLiteral("Root"), std::nullopt,
                                     {{QStringLiteral("v"), std::nullopt, value}});
    };
    EXPECT_THROW(GenerationSchema::root(DynamicSchema::text()), GenerationSchemaError);
    EXPECT_THROW(GenerationSchema::root(root(DynamicSchema::choice(QStringLiteral("C"), {}))),
                 GenerationSchemaError);
    EXPECT_THROW(GenerationSchema::root(root(DynamicSchema::integer(3, 1))), GenerationSchemaError);
    EXPECT_THROW(GenerationSchema::root(root(DynamicSchema::list(DynamicSchema::text(), 5, 4))),
                 GenerationSchemaError);
    // A JSON object can hold only one value for a name, so no answer could fill both properties.
    EXPECT_THROW(GenerationSchema::root(
                     DynamicSchema::object(QStringLiteral("Twice"), std::nullopt,
                                           {{QStringLiteral("a"), std::nullopt, DynamicSchema::text()},
                                            {QStringLiteral("a"), std::nullopt, DynamicSchema::text()}})),
                 GenerationSchemaError);
    // Equal bounds are allowed, even 0 and 0; only a minimum above the maximum, such as 5 and 4,
    // is refused.
    EXPECT_NO_THROW(GenerationSchema::root(root(DynamicSchema::list(DynamicSchema::text(), 0, 0))));
}

TEST(GeneratedContent, EveryReadChecksItsForm)
{
    const GeneratedContent content = GeneratedContent::fromJson(
        R"({"n": 3, "half": 2.5, "big": 1e300, "s": "x", "l": [{"n": 1}, 2], "o": {}})");
    EXPECT_EQ(content.integer("n"), 3);
    EXPECT_EQ(content.text("s"), "x");
    ASSERT_EQ(content.list("l").size(), 2);
    EXPECT_EQ(content.list("l")[0].integer("n"), 1);
    EXPECT_THROW(content.list("l")[1].integer("n"), GeneratedContentError); // not an object
    // 2.5 is refused rather than rounded. 1e300 on the next line is a whole number but far beyond
    // any integer type.
    EXPECT_THROW(content.integer("half"), GeneratedContentError);
    EXPECT_THROW(content.integer("big"), GeneratedContentError);
    EXPECT_THROW(content.integer("s"), GeneratedContentError);
    EXPECT_THROW(content.text("n"), GeneratedContentError);
    EXPECT_THROW(content.list("o"), GeneratedContentError);
    EXPECT_THROW(content.text("missing"), GeneratedContentError);
    // The expectation spans both calls, so it holds whether parsing or the first read throws.
    EXPECT_THROW(GeneratedContent::fromJson("{not json").text("s"), GeneratedContentError);
}

TEST(LanguageModel, LinuxHasNoModelAndNoEmbedding)
{
    const std::shared_ptr<LanguageModel> model = LanguageModel::platform();
    EXPECT_EQ(model->availability().unavailableReason, LanguageModel::UnavailableReason::other);
    try {
        model->respond(request("hi"), nullptr);
        FAIL() << "the platform model answered";
    } catch (const LanguageModel::Error& error) {
        // A missing model must not look like a cancelled request, which a caller may treat
        // differently from a failure.
        EXPECT_FALSE(error.isCancellation());
    }
    EXPECT_EQ(SentenceEmbedding::english(), nullptr);
}

TEST(FakeLanguageModel, AnswersAsScriptedRecordsAndCounts)
{
    FakeLanguageModel model;
    model.answerPromptContaining("fail", FakeLanguageModel::Answer::failure(
                                             LanguageModel::Error(LanguageModel::Error::Kind::cancelled)));
    model.answerPromptContaining("", FakeLanguageModel::Answer::json(R"({"number": 7})"));
    // The schema allows 1 to 3, yet 7 comes back: the fake returns scripted JSON without checking
    // it against the schema.
    EXPECT_EQ(model.respond(request("any"), nullptr).integer("number"), 7);
    try {
        model.respond(request("fail now"), nullptr);
        FAIL();
    } catch (const LanguageModel::Error& error) {
        EXPECT_TRUE(error.isCancellation());
    }
    // The request that failed is counted and recorded as well, at index 1.
    ASSERT_EQ(model.total(), 2);
    EXPECT_EQ(model.requests()[1].prompt, "fail now");
    // An exact comparison of doubles works because the value is only carried along, never
    // calculated with.
    EXPECT_EQ(model.requests()[1].temperature, 0.1);
    EXPECT_EQ(model.inFlight(), 0);
}

TEST(FakeLanguageModel, GatesHoldAnswersUntilOpened)
{
    FakeLanguageModel model;
    const auto first = std::make_shared<FakeLanguageModel::Gate>();
    const auto second = std::make_shared<FakeLanguageModel::Gate>();
    model.answerPromptContaining("first", FakeLanguageModel::Answer::json(R"({"v": "1"})", first));
    model.answerPromptContaining("second", FakeLanguageModel::Answer::json(R"({"v": "2"})", second));
    QStringList order;
    std::mutex mutex;
    // The lock is taken only after respond() returns. A thread held at its gate therefore does not
    // block the other one from adding its answer.
    auto ask = [&](const QString& prompt) {
        const QString value = model.respond(request(prompt), nullptr).text("v");
        std::lock_guard lock(mutex);
        order.append(value);
    };
    std::thread a(ask, QStringLiteral("first"));
    std::thread b(ask, QStringLiteral("second"));
    // Both requests must be waiting before a gate opens; otherwise one could finish before the
    // other starts and the maximum of 2 would not be certain.
    ASSERT_TRUE(model.waitForInFlight(2));
    second->open();
    ASSERT_TRUE(model.waitForTotal(2));
    // After the join, b's entry is visible here without the lock, and a cannot append while its
    // gate is shut.
    b.join();
    EXPECT_EQ(order, QStringList{"2"});
    first->open();
    a.join();
    EXPECT_EQ(order, (QStringList{"2", "1"}));
    EXPECT_EQ(model.maxInFlight(), 2);
}
