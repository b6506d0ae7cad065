#pragma once
// A program run in a process group of its own, so that a stop on a time-out
// ends all it started too: a script's commands, an office suite's own
// processes, which would run on when only the program was killed.

#include <QProcess>

namespace vlt {

// The process, once started, leads a new process group.
void InOwnProcessGroup(QProcess &process);

// Kills the process and every process of its group, and waits for it.
void EndProcessGroup(QProcess &process);

} // namespace vlt
