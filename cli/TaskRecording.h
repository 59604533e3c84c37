#pragma once

namespace zor::config {
struct Record;
}

namespace zor::cli {

struct Context;
class DeviceSession;

// Every task of the session goes into the history, with the instrument and job given (technician
// and company kept per user); a history that cannot be written gives a warning and nothing else.
// rangeIndex: the range of the file, if there is one; file: the configuration the tasks are
// checked against (and the writes made from), if there is one.
void recordTasks(Context &c, DeviceSession &session, int rangeIndex, const config::Record *file);

} // namespace zor::cli
