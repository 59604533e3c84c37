#pragma once

#include "platform/Desktop.h"
#include "platform/Error.h"
#include "platform/Language.h"

#include <exception>
#include <utility>

namespace zor {

// Runs a handler; an error escaping it goes to the error box and the program goes on.
// Effects made before the error stay.
template <class F> void guarded(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const Error &e) {
        desktop().errorBox(e.shown(Language));
    } catch (const std::exception &e) {
        desktop().errorBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zor
