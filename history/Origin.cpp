/*
 * Makes the ids and names a record carries: random or byte-derived UUIDs in braceless text, the
 * host and user name, and a random six-character code.
 */
#include "history/Origin.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace zor::history {

QString newGlobalId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString globalIdOf(const QByteArray &bytes)
{
    // This program's namespace for ids made from bytes.
    static const QUuid kSpace(QStringLiteral("5a4f5234-0000-4000-8000-686973746f72"));
    // Version-5 UUID: a name-based hash of the bytes within this namespace, so equal bytes always
    // give the same id.
    return QUuid::createUuidV5(kSpace, bytes).toString(QUuid::WithoutBraces);
}

QString thisHost()
{
    return QSysInfo::machineHostName();
}

QString thisUser()
{
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString newOriginCode()
{
    // 32 symbols, so bounded(32) picks each with equal chance; six draws give 32^6 = 1,073,741,824
    // possible codes.
    static const char kLetters[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"; // Crockford's base 32
    QString code;
    for (int i = 0; i < 6; ++i)
        code += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(32)]);
    return code;
}

} // namespace zor::history
