#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct DynamicSchemaProperty;

// What a guided-generation request lets the language model answer: objects of named, described
// properties (none optional), lists with element bounds, a choice among given texts, an integer
// guided to a closed range, or text. A value; nested schemas are shared, never changed.
class DynamicSchema {
public:
    enum class Kind { object, list, choice, integer, text };

    using Property = DynamicSchemaProperty;

    static DynamicSchema object(QString name, std::optional<QString> description, QList<Property> properties);
    static DynamicSchema list(DynamicSchema element, std::optional<int> minimumElements,
                              std::optional<int> maximumElements);
    static DynamicSchema choice(QString name, QStringList anyOf);
    static DynamicSchema integer(int minimum, int maximum);
    static DynamicSchema text();

    Kind kind() const;
    const QString& name() const; // object and choice schemas
    const std::optional<QString>& description() const;
    const QList<Property>& properties() const;
    const DynamicSchema& element() const;
    std::optional<int> minimumElements() const;
    std::optional<int> maximumElements() const;
    std::optional<int> minimum() const; // integer
    std::optional<int> maximum() const;
    const QStringList& choices() const;

    // The schema as JSON Schema (draft 2020-12 vocabulary); properties keep their order in
    // "x-order" since JSON objects do not.
    QJsonObject toJsonSchema() const;

private:
    struct Node;
    explicit DynamicSchema(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

    std::shared_ptr<const Node> m_node;
};

struct DynamicSchemaProperty {
    QString name;
    std::optional<QString> description;
    DynamicSchema schema;
};

// Thrown when a schema cannot be made into a root generation schema.
struct GenerationSchemaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The root schema of one request: one object schema with no further dependent schemas. Building
// checks the whole tree and throws GenerationSchemaError on a schema no model could answer
// (an empty choice, bounds the wrong way round, two properties of one name, a nameless object).
class GenerationSchema {
public:
    static GenerationSchema root(const DynamicSchema& object);

    const DynamicSchema& rootSchema() const { return m_root; }
    QJsonObject toJsonSchema() const { return m_root.toJsonSchema(); }
    // The JSON Schema as indented text, for records and golden files.
    QString toJsonText() const;

private:
    explicit GenerationSchema(DynamicSchema root) : m_root(std::move(root)) {}
    DynamicSchema m_root;
};
