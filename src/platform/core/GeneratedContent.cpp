/*
 * Reads a model's JSON answer step by step, checking each value as it is asked for. The typed
 * readers all fetch through property(), which throws unless the content is an object holding that
 * name, and then check the value's kind before converting it.
 */
#include "platform/core/GeneratedContent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

GeneratedContent GeneratedContent::fromJson(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // The default content holds a null value, so the failure surfaces as an exception at the first
    // typed read, not here.
    if (error.error != QJsonParseError::NoError)
        return GeneratedContent();
    return GeneratedContent(document.isArray() ? QJsonValue(document.array())
                                               : QJsonValue(document.object()));
}

QJsonValue GeneratedContent::property(const QString& name) const
{
    if (!m_value.isObject())
        throw GeneratedContentError("generated content is not an object");
    const QJsonObject object = m_value.toObject();
    const auto found = object.constFind(name);
    if (found == object.constEnd())
        throw GeneratedContentError("generated content lacks a property");
    return *found;
}

QString GeneratedContent::text(const QString& name) const
{
    const QJsonValue value = property(name);
    if (!value.isString())
        throw GeneratedContentError("generated property is not text");
    return value.toString();
}

qint64 GeneratedContent::integer(const QString& name) const
{
    const QJsonValue value = property(name);
    if (!value.isDouble())
        throw GeneratedContentError("generated property is not a number");
    const double number = value.toDouble();
    // Whole numbers only, and only those a 64-bit integer holds exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        throw GeneratedContentError("generated property is not an integer");
    return static_cast<qint64>(number);
}

QList<GeneratedContent> GeneratedContent::list(const QString& name) const
{
    const QJsonValue value = property(name);
    if (!value.isArray())
        throw GeneratedContentError("generated property is not a list");
    QList<GeneratedContent> result;
    // Elements are wrapped unchecked, so one of the wrong kind throws only when it is read. Plain
    // elements such as strings are reached through value(), as the named readers need an object.
    for (const QJsonValue& element : value.toArray())
        result.append(GeneratedContent(element));
    return result;
}
