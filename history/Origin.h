#pragma once

#include <QByteArray>
#include <QString>

namespace zor::history {

// A new global id: a random UUID in its text form, without braces.
QString newGlobalId();
// The same id every time for the same bytes: a record of an earlier version that waited in the
// pending journal gets one from its line, so that a merge cut short and repeated adds it once.
QString globalIdOf(const QByteArray &bytes);
// This computer's name and the user the program runs as: where a record is made.
QString thisHost();
QString thisUser();
// A history's own code for its report numbers: six letters and digits that cannot be mistaken
// for one another (no I, L, O, U), drawn at random once per history.
QString newOriginCode();

} // namespace zor::history
