#pragma once
// The hourglass as a guard: it shows while at least one guard lives and goes
// with the last one, whatever way the scope is left.

namespace vlt::forms {

class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    static bool Active();
    // Back to the arrow now (the message dialogs do this as they load); guards
    // still alive then no longer count.
    static void ResetScreenPointer();
    // For a wait that can't keep the event loop running (a statement waiting
    // for another workstation's lock): the hourglass from now until the
    // event loop runs again. Only on the thread of the application.
    static void ShowUntilIdle();

private:
    int m_generation;
};

} // namespace vlt::forms
