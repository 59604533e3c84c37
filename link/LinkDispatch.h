#pragma once

#include <functional>

namespace zor::link {

// Where the serial port and the transfer cycle do their work, and how what they tell reaches
// the windows. This one does everything at once on the caller's thread (the tests on the
// virtual clock, zorcfg); LinkThread gives the link a thread of its own.
class LinkDispatch
{
public:
    virtual ~LinkDispatch() = default;

    // Runs work where the link lives and returns when it is done; what work throws is thrown
    // here.
    virtual void call(const std::function<void()> &work) { work(); }
    // Runs work where the link lives, without waiting for it. From any thread.
    virtual void post(std::function<void()> work) { work(); }
    // Hands news to the windows' thread. News raised by the work of a call() from there run
    // before that call returns, so a window's own action shows at once as it did without a
    // thread.
    virtual void toUi(std::function<void()> news) { news(); }
};

// The dispatch without a thread.
LinkDispatch &directDispatch();

} // namespace zor::link
