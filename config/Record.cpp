/*
 * Maps contact modes to and from their stored names and builds small texts the window shows for a
 * Record. contactModeFromName tries the name of each mode from contactModeName, so the two stay
 * consistent; an unknown name gives nothing.
 */
#include "config/Record.h"

namespace zor::config {

QString contactModeName(ContactMode m)
{
    switch (m) {
    case ContactMode::Norm:
        return QStringLiteral("gwnorm");
    case ContactMode::Inv:
        return QStringLiteral("gwinv");
    case ContactMode::No:
        return QStringLiteral("gwno");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

std::optional<ContactMode> contactModeFromName(const QString &name)
{
    for (ContactMode m : {ContactMode::Norm, ContactMode::Inv, ContactMode::No})
        if (name == contactModeName(m)) return m;
    return std::nullopt;
}

QString polarityCaption(const Record &r)
{
    return r.plusOnly ? QStringLiteral("+") : QStringLiteral("+ / -");
}

QString padField(const QString &text, int width)
{
    return text.rightJustified(width, u' ');
}

} // namespace zor::config
