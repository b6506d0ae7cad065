// Takes a named lock, says "held" on standard output, keeps it for the given
// milliseconds and ends. Exit code 1 when the lock could not be had.
#include "tools/iconlayout/namedlock.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    layvault::NamedLock lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.acquire(0))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(QByteArray(argv[2]).toUInt());
    return 0;
}
