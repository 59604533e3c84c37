#pragma once

// The columns the history keeps of a record, a text version and a check interval, here in
// SQLite and on a plant's PostgreSQL server alike, and the one mapping between them and the
// structures: both stores read and write through it.
#include "history/TaskRecord.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace zor::history {

// A check interval of an instrument's tag, in months (0: none); the newest one counts.
struct CheckInterval
{
    QString id; // its global id
    QString tag;
    int months = 0;
    QDateTime timeUtc;
    int utcOffsetS = 0;
    QString user;
    QString host;
};

namespace columns {

struct Column
{
    const char *name;
    const char *serverType; // its type on the server, with its constraints
};

// What the task did, the job's texts in the order of kJobTexts, where it was made.
const QList<Column> &record();
const QList<Column> &text();
const QList<Column> &interval();

// "a, b, c", each name after prefix ("t.").
QString names(const QList<Column> &columns, const QString &prefix = {});
// The same for a SELECT on the server: times as the text SQLite keeps, ids as text.
QString serverSelect(const QList<Column> &columns, const QString &prefix = {});
// The position of a column in its list.
int indexOf(const QList<Column> &columns, const char *name);

QList<QVariant> values(const TaskRecord &r);
QList<QVariant> values(const TextVersion &v);
QList<QVariant> values(const CheckInterval &i);

// From a query's columns from first on, in the list's order.
TaskRecord recordFrom(const QSqlQuery &q, int first);
TextVersion textFrom(const QSqlQuery &q, int first);
CheckInterval intervalFrom(const QSqlQuery &q, int first);

// The time as the stores keep it: "2024-05-06T08:00:01.250Z".
QString timeValue(const QDateTime &utc);
QDateTime timeOf(const QVariant &value);

} // namespace columns
} // namespace zor::history
