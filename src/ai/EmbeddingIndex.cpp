/*
 * Embeds each category as "name: summary" and answers a query with the category at the smallest
 * cosine distance. A category the embedding has no vector for is left out, so it can't be an
 * answer. Without an embedding the vector list stays empty and queries return none.
 */
#include "ai/EmbeddingIndex.h"

#include "models/Text.h"
#include "platform/core/SentenceEmbedding.h"

#include <cmath>

EmbeddingIndex::EmbeddingIndex(const QList<ProposedCategory>& categories,
                               std::shared_ptr<SentenceEmbedding> embedding)
    : m_embedding(std::move(embedding))
{
    if (!m_embedding)
        return;
    for (const ProposedCategory& category : categories)
        if (std::optional<QList<double>> vector =
                m_embedding->vector(category.name + QStringLiteral(": ") + category.summary))
            m_vectors.append({category.name, std::move(*vector)});
}

// Same direction gives 0, perpendicular 1, opposite 2: (1, 0) against (0, 1) is 1 - 0 / 1 = 1.
double EmbeddingIndex::distance(const QList<double>& a, const QList<double>& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    double dot = 0, aa = 0, bb = 0;
    for (qsizetype i = 0; i < n; ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // A zero vector has no direction and gets the largest distance. The negated tests also catch
    // NaN.
    if (n == 0 || !(aa > 0) || !(bb > 0))
        return 2.0;
    return 1.0 - dot / (std::sqrt(aa) * std::sqrt(bb));
}

std::optional<QString> EmbeddingIndex::nearest(const QString& text, double maxDistance)
{
    const QString query = Text::trimmed(text);
    if (query.isEmpty())
        return std::nullopt;
    std::optional<QList<double>> vector;
    {
        std::lock_guard lock(m_lock);
        if (!m_embedding)
            return std::nullopt;
        vector = m_embedding->vector(query);
    }
    if (!vector || m_vectors.isEmpty())
        return std::nullopt;
    const std::pair<QString, QList<double>>* best = nullptr;
    double bestDistance = 0;
    // The strict comparison keeps the earlier category on a tie.
    for (const auto& entry : m_vectors) {
        const double d = distance(*vector, entry.second);
        if (!best || d < bestDistance) {
            best = &entry;
            bestDistance = d;
        }
    }
    if (bestDistance <= maxDistance)
        return best->first;
    return std::nullopt;
}
