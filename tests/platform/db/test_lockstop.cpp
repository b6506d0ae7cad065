// Statements another connection's lock stopped are told apart from reads
// that found nothing and from other failures, whoever catches their error,
// and only on the thread that ran them.
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/dbfixture.h"
#include "platform/db/lockstop.h"
#include "platform/db/recordset.h"

using namespace vlt::db;

// Tests LockStopWatch and IsLockStop, with one temporary file and connection for each test.
class TestLockStop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<Connection> m_conn;

    // The read's failure swallowed, as the program's lookups do.
    void ReadQuietly(const QString &sql)
    {
        // EOF_ is called as well, so a failure raised on first access lands in the catch just as
        // one raised on open does.
        try {
            auto rs = m_conn->OpenRecordset(sql);
            rs->EOF_();
        } catch (const DbError &) {
        }
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("a.db"));
        // Each test gets a fresh file path and connection; cleanup drops the connection.
        m_conn = vlt::dbtest::OpenTableFile(m_path, 0);
    }
    void cleanup() { m_conn.reset(); }

    void told_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("otherHoldsLock");
        QTest::addColumn<bool>("stopped");
        // The rows split stopped reads from empty results and from other failures, whether or not
        // another connection holds the lock.
        QTest::newRow("a read under another's lock") << "SELECT * FROM t" << true << true;
        QTest::newRow("a write under another's lock") << "INSERT INTO t VALUES (1)" << true << true;
        QTest::newRow("a read that finds no row") << "SELECT * FROM t WHERE n=7" << false << false;
        QTest::newRow("a read that fails on its own") << "SELECT * FROM missing" << false << false;
    }
    void told()
    {
        QFETCH(QString, sql);
        QFETCH(bool, otherHoldsLock);
        QFETCH(bool, stopped);
        const auto other = Connection::Open(m_path, 0);
        if (otherHoldsLock)
            other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The watch starts before the read, so it sees the stop even though ReadQuietly swallows
        // the error.
        const LockStopWatch watch;
        ReadQuietly(sql);
        QCOMPARE(watch.Stopped(), stopped);
        if (stopped) {
            // The stored failure carries a lock code and a description containing "locked".
            QVERIFY(IsLockStop(watch.Failure().code()));
            QVERIFY2(watch.Failure().description().contains(QStringLiteral("locked")),
                     qPrintable(watch.Failure().description()));
        }
        if (otherHoldsLock)
            other->Execute(QStringLiteral("ROLLBACK"));
        // A watch begun after the stop sees none.
        QVERIFY(!LockStopWatch().Stopped());
    }

    void onlyItsOwnThread()
    {
        // Opened first: an open under the lock can't probe the file.
        auto own = Connection::Open(m_path, 0);
        const auto other = Connection::Open(m_path, 0);
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        const LockStopWatch watch;
        bool stoppedThere = false;
        // The read runs on another thread, under a watch begun there.
        std::thread([&] {
            const LockStopWatch there;
            try {
                own->OpenRecordset(QStringLiteral("SELECT * FROM t"))->EOF_();
            } catch (const DbError &) {
            }
            // Read before join returns, and checked only after the join, so the two threads never
            // touch it at once.
            stoppedThere = there.Stopped();
        }).join();
        other->Execute(QStringLiteral("ROLLBACK"));
        QVERIFY(stoppedThere);
        // The main thread's watch saw no stop, since the stopped read ran elsewhere.
        QVERIFY(!watch.Stopped());
    }

    void lockCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("lock");
        // SQLite's busy and locked codes, 5 and 6, count as lock stops, as do extended codes whose
        // low byte is one of them: 5 | (2 << 8) is 517, with low byte 5.
        QTest::newRow("busy") << 5 << true;
        QTest::newRow("busy, snapshot") << (5 | (2 << 8)) << true;
        QTest::newRow("locked") << 6 << true;
        QTest::newRow("locked, shared cache") << (6 | (1 << 8)) << true;
        // Disk full and the layer's own codes are not lock stops.
        QTest::newRow("disk full") << 13 << false;
        QTest::newRow("the layer's own: row changed") << int(ErrRowChanged) << false;
        QTest::newRow("the layer's own: closed") << int(ErrClosed) << false;
    }
    void lockCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, lock);
        QCOMPARE(IsLockStop(code), lock);
    }
};

QTEST_GUILESS_MAIN(TestLockStop)
#include "test_lockstop.moc"
