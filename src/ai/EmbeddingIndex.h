#pragma once

#include "ai/OrganizerTypes.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class SentenceEmbedding;

// The nearest category by meaning, for lines the model left unfiled. Category vectors are made
// once and never change; queries may come from several threads, and only the embedding itself is
// used under the lock.
class EmbeddingIndex {
public:
    EmbeddingIndex(const QList<ProposedCategory>& categories, std::shared_ptr<SentenceEmbedding> embedding);

    // The nearest category's name within the cosine-distance limit, or none (always none without
    // an embedding).
    std::optional<QString> nearest(const QString& text, double maxDistance);

    const QList<std::pair<QString, QList<double>>>& vectors() const { return m_vectors; }

    static double distance(const QList<double>& a, const QList<double>& b);

private:
    std::shared_ptr<SentenceEmbedding> m_embedding;
    QList<std::pair<QString, QList<double>>> m_vectors;
    std::mutex m_lock;
};
