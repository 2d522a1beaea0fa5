#pragma once

#include "platform/core/SentenceEmbedding.h"

#include <QHash>

// A sentence embedding that looks texts up in a table; other texts have no vector.
class TableSentenceEmbedding final : public SentenceEmbedding {
public:
    QHash<QString, QList<double>> table;
    int calls = 0;

    std::optional<QList<double>> vector(const QString& text) override
    {
        ++calls;
        const auto found = table.constFind(text);
        if (found == table.cend())
            return std::nullopt;
        return *found;
    }
};
