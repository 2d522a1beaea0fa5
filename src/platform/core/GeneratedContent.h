#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <stdexcept>

// Thrown when a part of a model's answer is missing or not of the form asked for.
struct GeneratedContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A model's answer: a tree of generated values. Guided generation should give the schema's form,
// but nothing here trusts that: every read checks and throws GeneratedContentError on a missing
// property or a value of another kind.
class GeneratedContent {
public:
    GeneratedContent() = default;
    explicit GeneratedContent(QJsonValue value) : m_value(std::move(value)) {}
    // Reads a JSON text; text that is not JSON gives content whose every read fails.
    static GeneratedContent fromJson(const QString& json);

    QString text(const QString& property) const;
    qint64 integer(const QString& property) const;
    QList<GeneratedContent> list(const QString& property) const;

    const QJsonValue& value() const { return m_value; }

private:
    QJsonValue property(const QString& name) const;
    QJsonValue m_value;
};
