/*
 * Builds schema trees, checks them and writes them out as JSON Schema. The factory functions fill
 * a node and hand it over as const, so copies of a schema share it without being able to change
 * it. The factories themselves accept contradictory bounds or empty names;
 * GenerationSchema::root() is where a tree is checked, from the top down, before it is wrapped for
 * a request. Conversion to JSON then walks the same tree recursively.
 */
#include "platform/core/GenerationSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

// One node serves all kinds, and each factory fills only the fields its kind uses. Code must
// therefore look at the kind before relying on a field: element is null except in lists, and both
// bounds are always set only for integers.
struct DynamicSchema::Node {
    Kind kind = Kind::text;
    QString name;
    std::optional<QString> description;
    QList<Property> properties;
    std::shared_ptr<const DynamicSchema> element;
    std::optional<int> minimum;
    std::optional<int> maximum;
    QStringList choices;
};

DynamicSchema::Kind DynamicSchema::kind() const
{
    return m_node->kind;
}
const QString& DynamicSchema::name() const
{
    return m_node->name;
}
const std::optional<QString>& DynamicSchema::description() const
{
    return m_node->description;
}
const QList<DynamicSchema::Property>& DynamicSchema::properties() const
{
    return m_node->properties;
}
const DynamicSchema& DynamicSchema::element() const
{
    // Only for list schemas: other kinds have no element, and this dereferences the pointer
    // without a check.
    return *m_node->element;
}
std::optional<int> DynamicSchema::minimumElements() const
{
    // Lists and integers keep their bounds in the same two fields, so this returns the same value
    // as minimum(); the kind decides whether it counts elements or limits a number.
    return m_node->minimum;
}
std::optional<int> DynamicSchema::maximumElements() const
{
    return m_node->maximum;
}
std::optional<int> DynamicSchema::minimum() const
{
    return m_node->minimum;
}
std::optional<int> DynamicSchema::maximum() const
{
    return m_node->maximum;
}
const QStringList& DynamicSchema::choices() const
{
    return m_node->choices;
}

DynamicSchema DynamicSchema::object(QString name, std::optional<QString> description,
                                    QList<Property> properties)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::object;
    node->name = std::move(name);
    node->description = std::move(description);
    node->properties = std::move(properties);
    return DynamicSchema(std::move(node));
}

DynamicSchema DynamicSchema::list(DynamicSchema element, std::optional<int> minimumElements,
                                  std::optional<int> maximumElements)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::list;
    // The element moves into a shared schema of its own, which the node keeps alive for as long as
    // any copy of the list exists.
    node->element = std::make_shared<const DynamicSchema>(std::move(element));
    node->minimum = minimumElements;
    node->maximum = maximumElements;
    return DynamicSchema(std::move(node));
}

DynamicSchema DynamicSchema::choice(QString name, QStringList anyOf)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::choice;
    node->name = std::move(name);
    node->choices = std::move(anyOf);
    return DynamicSchema(std::move(node));
}

DynamicSchema DynamicSchema::integer(int minimum, int maximum)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::integer;
    node->minimum = minimum;
    node->maximum = maximum;
    return DynamicSchema(std::move(node));
}

DynamicSchema DynamicSchema::text()
{
    // A fresh node already has the kind text and no other content, so nothing needs to be filled
    // in.
    return DynamicSchema(std::make_shared<Node>());
}

// Converts nested schemas by calling itself on each property and list element. It does not
// validate: a tree that never went through GenerationSchema::root() is written as it stands, even
// with its bounds the wrong way round.
QJsonObject DynamicSchema::toJsonSchema() const
{
    QJsonObject json;
    switch (kind()) {
    case Kind::object: {
        json.insert(QStringLiteral("type"), QStringLiteral("object"));
        json.insert(QStringLiteral("title"), name());
        QJsonObject properties;
        QJsonArray order;
        for (const Property& property : this->properties()) {
            QJsonObject value = property.schema.toJsonSchema();
            // Inserted after the nested conversion, so the property's description replaces one the
            // nested schema wrote under the same key. Without a property description, the nested
            // one stays.
            if (property.description)
                value.insert(QStringLiteral("description"), *property.description);
            properties.insert(property.name, value);
            order.append(property.name);
        }
        json.insert(QStringLiteral("properties"), properties);
        // Every property is listed as required, as none is optional. The order matters for
        // x-order: QJsonObject sorts its keys, so properties added as "title", "author" come out
        // with "author" first, while the array keeps "title" first.
        json.insert(QStringLiteral("required"), order);
        json.insert(QStringLiteral("x-order"), order);
        json.insert(QStringLiteral("additionalProperties"), false);
        break;
    }
    case Kind::list:
        json.insert(QStringLiteral("type"), QStringLiteral("array"));
        json.insert(QStringLiteral("items"), element().toJsonSchema());
        // An absent bound is left out of the JSON, which leaves that side of the list's length
        // open.
        if (minimumElements())
            json.insert(QStringLiteral("minItems"), *minimumElements());
        if (maximumElements())
            json.insert(QStringLiteral("maxItems"), *maximumElements());
        break;
    case Kind::choice:
        json.insert(QStringLiteral("type"), QStringLiteral("string"));
        json.insert(QStringLiteral("title"), name());
        json.insert(QStringLiteral("enum"), QJsonArray::fromStringList(choices()));
        break;
    case Kind::integer:
        json.insert(QStringLiteral("type"), QStringLiteral("integer"));
        // Dereferenced without a test because integer() is the only factory for this kind and
        // takes both bounds.
        json.insert(QStringLiteral("minimum"), *minimum());
        json.insert(QStringLiteral("maximum"), *maximum());
        break;
    case Kind::text:
        json.insert(QStringLiteral("type"), QStringLiteral("string"));
        break;
    }
    if (description())
        json.insert(QStringLiteral("description"), *description());
    return json;
}

namespace {

// Throws at the first fault found, visiting properties in order and descending into each property
// and list element, so a bad schema is caught at any depth. Text has nothing to check.
void check(const DynamicSchema& schema)
{
    switch (schema.kind()) {
    case DynamicSchema::Kind::object: {
        if (schema.name().isEmpty())
            throw GenerationSchemaError("an object schema needs a name");
        QSet<QString> names;
        for (const DynamicSchema::Property& property : schema.properties()) {
            // Names are compared within one object only; a nested object may reuse a name of its
            // parent. A repeated name would otherwise overwrite the earlier entry in the JSON
            // properties while appearing twice in the required list.
            if (property.name.isEmpty() || names.contains(property.name))
                throw GenerationSchemaError("property names must be present and distinct");
            names.insert(property.name);
            check(property.schema);
        }
        break;
    }
    case DynamicSchema::Kind::list:
        // The bounds are compared only when both are given. Equal ones pass, so 2 and 2 asks for
        // exactly two elements, while 3 and 2 throws.
        if ((schema.minimumElements() && *schema.minimumElements() < 0) ||
            (schema.minimumElements() && schema.maximumElements() &&
             *schema.minimumElements() > *schema.maximumElements()))
            throw GenerationSchemaError("list bounds are out of order");
        check(schema.element());
        break;
    case DynamicSchema::Kind::choice:
        if (schema.choices().isEmpty())
            throw GenerationSchemaError("a choice needs at least one text");
        break;
    case DynamicSchema::Kind::integer:
        // A range of a single number, such as 5 to 5, is accepted.
        if (*schema.minimum() > *schema.maximum())
            throw GenerationSchemaError("integer range is out of order");
        break;
    case DynamicSchema::Kind::text:
        break;
    }
}

} // namespace

GenerationSchema GenerationSchema::root(const DynamicSchema& object)
{
    // Tested before the walk because check() accepts every kind, and only the root is bound to be
    // an object.
    if (object.kind() != DynamicSchema::Kind::object)
        throw GenerationSchemaError("the root of a generation schema is an object");
    check(object);
    return GenerationSchema(object);
}

QString GenerationSchema::toJsonText() const
{
    return QString::fromUtf8(QJsonDocument(toJsonSchema()).toJson(QJsonDocument::Indented));
}
