#pragma once

#include "platform/core/GeneratedContent.h"
#include "platform/core/GenerationSchema.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

// The on-device language model of the platform. Linux has no such model: its implementation
// reports it unavailable for another reason, organizing uses the built-in rule sorter, and no
// request is ever made. Availability is read afresh every time; nothing caches it.
//
// A request opens its own conversation (instructions, no tools), sends one prompt with a root
// generation schema and waits for the answer. `respond` blocks its calling thread until then, so it
// is only ever called from a worker thread; the engine keeps the main thread free.
class LanguageModel {
public:
    enum class UnavailableReason { deviceNotEligible, appleIntelligenceNotEnabled, modelNotReady, other };

    struct Availability {
        std::optional<UnavailableReason> unavailableReason; // none: available
        bool isAvailable() const { return !unavailableReason; }
        friend bool operator==(const Availability&, const Availability&) = default;
    };

    // Which model a request goes to: the default system model, or one made for the general use case
    // with the default guardrails.
    enum class Model { systemDefault, generalUseCase };

    struct Request {
        Model model = Model::systemDefault;
        QString instructions;
        QString prompt;
        GenerationSchema schema;
        bool includeSchemaInPrompt = true;
        double temperature = 1.0; // the only generation option set; the rest stay the model's defaults
    };

    // A failed request. Callers tell only cancellation apart; every other kind is a plain failure.
    class Error : public std::runtime_error {
    public:
        enum class Kind {
            guardrailViolation,
            exceededContextWindowSize,
            decodingFailure,
            cancelled,
            unavailable,
            other
        };
        explicit Error(Kind kind, const char* what = "the language model request failed")
            : std::runtime_error(what), m_kind(kind)
        {
        }
        Kind kind() const { return m_kind; }
        bool isCancellation() const { return m_kind == Kind::cancelled; }

    private:
        Kind m_kind;
    };

    // Set when the caller's task was cancelled; a model may stop early and throw a cancellation.
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    virtual ~LanguageModel() = default;
    virtual Availability availability() const = 0;
    // Blocks until the answer is there; throws Error, GenerationSchemaError or whatever the model
    // raises. Safe to call from several threads at once.
    virtual GeneratedContent respond(const Request& request, const Cancellation& cancelled) = 0;

    // The platform's model: on Linux always unavailable with the reason `other`.
    static std::shared_ptr<LanguageModel> platform();
};
