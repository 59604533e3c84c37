/*
 * Moves the six scaling and contact texts between a config::Record and a Fields value, which tests
 * compare with == and gtest prints field by field.
 */
#pragma once

#include "config/Record.h"
#include "tests/support/RowName.h"
#include "tests/support/RecordingEffects.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace zor::test {

// The six field texts the meter's words carry, as the masked fields show them.
struct Fields
{
    QString skalin1, skalin2, skalout1, skalout2, relaisOn, relaisOff;
    bool operator==(const Fields &) const = default;
};
// Reads the literal as UTF-8, so non-ASCII characters in test texts come through.
inline QString q(const char *text)
{
    return QString::fromUtf8(text);
}
inline void setFields(config::Record &r, const Fields &f)
{
    r.skalin1 = f.skalin1;
    r.skalin2 = f.skalin2;
    r.skalout1 = f.skalout1;
    r.skalout2 = f.skalout2;
    r.relaisOn = f.relaisOn;
    r.relaisOff = f.relaisOff;
}
// The braces follow the member order of Fields, so each text lands in its own field.
inline Fields fieldsOf(const config::Record &r)
{
    return {r.skalin1, r.skalin2, r.skalout1, r.skalout2, r.relaisOn, r.relaisOff};
}
// Each text is quoted and followed by a space, in member order, so an empty field still shows.
inline void PrintTo(const Fields &f, std::ostream *os)
{
    for (const QString &t : {f.skalin1, f.skalin2, f.skalout1, f.skalout2, f.relaisOn, f.relaisOff})
        *os << '"' << t.toStdString() << "\" ";
}


} // namespace zor::test
