#pragma once
// This process's peak memory, read from /proc: the mark from which a load's
// rise is measured.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vlt::test {

// A field of this process's status in kB ("VmHWM", "VmRSS"); -1 unread.
inline qint64 StatusKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the peak memory back to the memory in use, where the system lets it,
// and returns it: the mark from which a peak's rise is measured.
inline qint64 ResetPeakKB()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    return StatusKB("VmHWM");
}

} // namespace vlt::test
