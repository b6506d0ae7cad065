#pragma once
// The boundary of every event handler: an exception stops there and is reported
// through the error seam instead of unwinding into the event loop.

#include <QString>
#include <functional>

class QObject;

namespace vlt::forms {

// Runs the handler; returns false when it threw (the error has been reported).
bool Guard(const char *where, const std::function<void()> &handler);

// Runs fn once the current event has been handled, guarded like any handler.
// Nothing runs when context is gone by then.
void Defer(QObject *context, std::function<void()> fn);

// Lets pending events run now (the classic DoEvents). Callers must tolerate
// re-entry; prefer Defer where the order allows it.
void LetPendingRun();

} // namespace vlt::forms
