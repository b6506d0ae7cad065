#include "platform/base/processgroup.h"

#include <csignal>
#include <unistd.h>

namespace vlt {

void InOwnProcessGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void EndProcessGroup(QProcess &process)
{
    // The group's number is the process's own while the process runs
    // (it is not yet collected), so no other group is hit.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished();
}

} // namespace vlt
