// Locks between processes: a lock another process holds keeps an action
// out for 2 seconds; within one process the lock is re-entrant.
#include "layvaultfixture.h"

#include "tools/iconlayout/namedlock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QFileInfo>

using namespace layvault;
using namespace layvault_test;

namespace {

// Starts the lock holder and waits until it says it holds the lock.
bool StartHolder(QProcess &holder, const QString &name, int holdMs)
{
    // The helper takes the lock name and a hold time in milliseconds; it prints "held" once it has
    // the lock, and exits 1 when it cannot get it.
    holder.start(QStringLiteral(LOCKHOLDER), {name, QString::number(holdMs)});
    if (!holder.waitForStarted(5000))
        return false;
    // Output can arrive in pieces, so it waits until a whole line is there; each wait gives up
    // after 5 seconds.
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(5000))
            return false;
    }
    // Any other first line counts as failure.
    return holder.readLine().trimmed() == "held";
}

} // namespace

class TestNamedLock : public QObject {
    Q_OBJECT
private slots:
    void init() { FreshStart(); }

    void anotherProcessKeepsTheActionOut_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("runs");
        // 4000 ms outlasts the action's wait; 500 ms ends well within it.
        QTest::newRow("held longer than the wait") << 4000 << false;
        QTest::newRow("released within the wait") << 500 << true;
    }
    void anotherProcessKeepsTheActionOut()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, runs);
        QProcess holder;
        QVERIFY(StartHolder(holder, ActionLockName(), holdMs));
        // The action sets 0, so a 2 afterwards shows it never ran.
        State().ExitCode = 2;
        bool ran = false;
        QElapsedTimer timer;
        timer.start();
        RunExclusiveAction([&] { ran = true; State().ExitCode = 0; });
        QCOMPARE(ran, runs);
        QCOMPARE(State().ExitCode, runs ? 0 : 2);  // a skipped action leaves no trace
        if (!runs)
            QVERIFY(timer.elapsed() >= 1900);
        // Lets the holder end so its lock cannot reach into the next test.
        holder.waitForFinished(10000);
    }

    void aHeldLockRefusesASecondProcess()
    {
        NamedLock lock(TrayLockName());
        // acquire(0) takes the lock without waiting.
        QVERIFY(lock.acquire(0));
        QProcess holder;
        holder.start(QStringLiteral(LOCKHOLDER), {TrayLockName(), QStringLiteral("0")});
        QVERIFY(holder.waitForFinished(5000));
        // While this process holds the lock, the holder, given 0 ms, exits 1; after release it
        // gets the lock and exits 0.
        QCOMPARE(holder.exitCode(), 1);
        lock.release();
        holder.start(QStringLiteral(LOCKHOLDER), {TrayLockName(), QStringLiteral("0")});
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(holder.exitCode(), 0);
    }

    void reentrantWithinTheProcess()
    {
        bool inner = false;
        RunExclusiveAction([&] {
            // The nested call on the same lock runs instead of blocking.
            RunExclusiveAction([&] { inner = true; });
            // Still held after the inner action let go of its turn.
            QProcess holder;
            holder.start(QStringLiteral(LOCKHOLDER), {ActionLockName(), QStringLiteral("0")});
            QVERIFY(holder.waitForFinished(5000));
            QCOMPARE(holder.exitCode(), 1);
        });
        QVERIFY(inner);
        QProcess holder;
        holder.start(QStringLiteral(LOCKHOLDER), {ActionLockName(), QStringLiteral("0")});
        QVERIFY(holder.waitForFinished(5000));
        // Only after the outer action returns is the lock free for another process.
        QCOMPARE(holder.exitCode(), 0);
    }

    void lockFilesArePrivate()
    {
        NamedLock lock(ActionLockName());
        QVERIFY(lock.acquire(0));
        // The lock file is named after the lock with ".lock" in LockFolder().
        const QString path = NamedLock::LockFolder() + QLatin1Char('/') + ActionLockName() + QStringLiteral(".lock");
        QFileInfo info(path);
        QVERIFY(info.exists());
        // Neither group nor others may read or write it.
        QCOMPARE(int(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)), 0);
    }

    void aLinkInPlaceOfTheLockFileIsRefused()
    {
        const QString name = QStringLiteral("LayvaultLinkTest");
        const QString path = NamedLock::LockFolder() + QLatin1Char('/') + name + QStringLiteral(".lock");
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        // A symbolic link to a file that does not exist yet stands where the lock file would go.
        QVERIFY(QFile::link(target, path));
        NamedLock lock(name);
        QVERIFY(!lock.acquire(0));
        // The refusal happens without creating the target through the link.
        QVERIFY(!QFileInfo::exists(target));
        // Removes the link so later runs start without it.
        QFile::remove(path);
    }

    void withoutRuntimeFolderAPrivateCacheFolderServes()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        QTemporaryDir cache;
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QString folder = NamedLock::LockFolder();
        // Both variables are put back before any check, so a failing check leaves the environment
        // as it was.
        qputenv("XDG_RUNTIME_DIR", saved);
        qputenv("XDG_CACHE_HOME", savedCache);
        QVERIFY(folder.startsWith(cache.path()));
        // The fallback folder is closed to reading by group and others and to entry by others.
        QCOMPARE(int(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)), 0);
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestNamedLock>(argc, argv);
}

#include "test_namedlock.moc"
