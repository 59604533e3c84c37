#pragma once

namespace zor::cli {

struct Context;

// zorcfg fleet [--due [DAYS]] [--tag TEXT [--interval MONTHS]]: every instrument once with its
// last task, verdict, as-left date, check interval and next due date, overdue first.
int fleetCommand(Context &c);
// zorcfg history --due [DAYS]: the instruments overdue, never checked or due within days.
int printDue(Context &c, int days);

} // namespace zor::cli
