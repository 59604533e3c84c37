#pragma once

// The manual pages, made from the tables the programs' --help comes from.
#include <QJsonObject>
#include <QString>

namespace zor::app {
struct ProgramHelp;
}

namespace zor::docs {

// What every page's heading names.
struct PageInfo
{
    QString date;    // "2026-01-01"
    QString version; // "6.0"
    QString schema;  // where the JSON Schema is installed
};

// zorcfg(1) in the language (0 German, 1 English); schema: cli/zorcfg.schema.json, for the
// JSON section.
QString zorcfgManual(int language, const PageInfo &info, const QJsonObject &schema);
// zor48x24(1), zor-virtual-meter(1).
QString programManual(const app::ProgramHelp &help, const PageInfo &info);
// The JSON section's items: each key with its type and meaning, from the schema.
struct JsonItem
{
    QString name;      // "read", "Configuration"
    QStringList lines; // "port (string): the port, COM1 … COM4"
};
QList<JsonItem> jsonItems(const QJsonObject &schema, const QStringList &commands);

// The bash completion of zorcfg.
QString bashCompletion();

} // namespace zor::docs
