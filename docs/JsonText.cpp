// The manual's JSON section, read from the schema the outputs are checked against.
#include "docs/Manuals.h"

#include <QJsonArray>

namespace zor::docs {

namespace {

// The prefix of a reference to a definition in the same schema. refName gives an empty name for
// any other $ref and for a node without one.
const QString kDefs = QStringLiteral("#/$defs/");

QString refName(const QJsonObject &node)
{
    const QString ref = node.value(QLatin1String("$ref")).toString();
    // "#/$defs/Record" gives "Record"; a reference outside $defs gives an empty string.
    return ref.startsWith(kDefs) ? ref.mid(kDefs.size()) : QString();
}

// A definition of its own name ("Configuration", "Record") is named, not spelt out.
bool isNamedType(const QString &name)
{
    return !name.isEmpty() && name.front().isUpper();
}

// Follows $ref from definition to definition until it reaches a node without a local reference. A
// name that is missing from $defs yields an empty object, which ends the loop.
QJsonObject resolved(const QJsonObject &schema, QJsonObject node)
{
    for (QString name = refName(node); !name.isEmpty(); name = refName(node))
        node = schema.value(QLatin1String("$defs")).toObject().value(name).toObject();
    return node;
}

QString valueText(const QJsonValue &v)
{
    if (v.isNull()) return QStringLiteral("null");
    if (v.isString()) return u'"' + v.toString() + u'"';
    return QString::number(v.toDouble());
}

// Declared ahead because typeText, for an object with properties, lists them through this
// function, which is defined further down.
QStringList propertyNames(const QJsonObject &schema, const QJsonObject &def);

// Checks in a fixed order: a capitalised definition by its name, "words" as a fixed phrase, then
// anyOf, allOf, enum, a list of types, an array, an object with properties, and finally the bare
// type. For example, an enum ["COM1","COM2"] reads "COM1" | "COM2" with the quotes, and anyOf
// string and null reads "string or null".
QString typeText(const QJsonObject &schema, const QJsonObject &node)
{
    const QString name = refName(node);
    if (isNamedType(name)) return name;
    if (name == QLatin1String("words")) return QStringLiteral("16 integers");
    const QJsonObject r = resolved(schema, node);
    if (r.contains(QLatin1String("anyOf"))) {
        QStringList alternatives;
        for (const QJsonValue &a : r.value(QLatin1String("anyOf")).toArray())
            alternatives << typeText(schema, a.toObject());
        return alternatives.join(QStringLiteral(" or "));
    }
    if (r.contains(QLatin1String("allOf"))) {
        // The first allOf part becomes the base. Only properties written directly on the node are
        // added, so a Record base with its own key port reads "Record with port".
        const QString base = typeText(schema, r.value(QLatin1String("allOf"))[0].toObject());
        const QStringList more = r.value(QLatin1String("properties")).toObject().keys();
        return more.isEmpty() ? base
                              : base + QStringLiteral(" with ") + more.join(QStringLiteral(", "));
    }
    if (r.contains(QLatin1String("enum"))) {
        QStringList values;
        for (const QJsonValue &v : r.value(QLatin1String("enum")).toArray())
            values << valueText(v);
        return values.join(QStringLiteral(" | "));
    }
    const QJsonValue type = r.value(QLatin1String("type"));
    if (type.isArray()) {
        QStringList types;
        for (const QJsonValue &t : type.toArray())
            types << t.toString();
        return types.join(QStringLiteral(" or "));
    }
    if (type.toString() == QLatin1String("array"))
        return QStringLiteral("array of ") +
               typeText(schema, r.value(QLatin1String("items")).toObject());
    if (type.toString() == QLatin1String("object") && r.contains(QLatin1String("properties")))
        return QStringLiteral("{") + propertyNames(schema, r).join(QStringLiteral(", ")) + u'}';
    return type.toString();
}

QString description(const QJsonObject &schema, const QJsonObject &node)
{
    const QString own = node.value(QLatin1String("description")).toString();
    // The node's own description wins. Otherwise the description of the definition that its $ref
    // leads to is used.
    return own.isEmpty() ? resolved(schema, node).value(QLatin1String("description")).toString()
                         : own;
}

// The properties of a definition with those of the definitions it takes in (allOf).
QJsonObject properties(const QJsonObject &schema, const QJsonObject &def)
{
    // Named allOf parts are skipped because jsonItems lists them as items of their own. insert
    // replaces a key the definition already has, and QJsonObject keeps keys sorted, so the lines
    // come out alphabetically.
    QJsonObject all = def.value(QLatin1String("properties")).toObject();
    for (const QJsonValue &part : def.value(QLatin1String("allOf")).toArray()) {
        if (isNamedType(refName(part.toObject()))) continue;
        const QJsonObject more =
            resolved(schema, part.toObject()).value(QLatin1String("properties")).toObject();
        for (auto it = more.begin(); it != more.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

QStringList propertyNames(const QJsonObject &schema, const QJsonObject &def)
{
    return properties(schema, def).keys();
}

QStringList propertyLines(const QJsonObject &schema, const QJsonObject &def)
{
    QStringList items;
    const QJsonObject all = properties(schema, def);
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject node = it.value().toObject();
        // For example "port (string): the port". Without a description only the name and the type
        // in brackets remain.
        QString item = QStringLiteral("%1 (%2)").arg(it.key(), typeText(schema, node));
        const QString meaning = description(schema, node);
        if (!meaning.isEmpty()) item += QStringLiteral(": ") + meaning;
        items << item;
    }
    return items;
}

} // namespace

QList<JsonItem> jsonItems(const QJsonObject &schema, const QStringList &commands)
{
    const QJsonObject defs = schema.value(QLatin1String("$defs")).toObject();
    // The first item holds the schema's top-level properties. Then comes one item per command, in
    // the order given; a command without a definition gets no lines. Last come the capitalised
    // definitions, in key order.
    QList<JsonItem> items{{QStringLiteral("every object"), propertyLines(schema, schema)}};
    for (const QString &command : commands)
        items << JsonItem{command, propertyLines(schema, defs.value(command).toObject())};
    for (auto it = defs.begin(); it != defs.end(); ++it)
        if (isNamedType(it.key()))
            items << JsonItem{it.key(), propertyLines(schema, it.value().toObject())};
    return items;
}

} // namespace zor::docs
