#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A sentence embedding: a text to a vector of 64-bit floats, or nothing when the text cannot be
// represented. Not thread-safe; its users serialise calls.
class SentenceEmbedding {
public:
    virtual ~SentenceEmbedding() = default;
    virtual std::optional<QList<double>> vector(const QString& text) = 0;

    // The platform's English sentence embedding; none on Linux, so fallback lines go to the
    // catch-all category.
    static std::shared_ptr<SentenceEmbedding> english();
};
