// One action's allowance of waiting for another connection's lock: shared by
// all its statements, so the ones after it is used up fail at once; a new
// action (an event inside another's dialog) has its own and gives the outer
// one back unchanged.
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/dbfixture.h"

using namespace vlt::db;

class TestActionDeadline : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<Connection> m_conn;
    int m_waits = 0;

    // How often one statement waited before it failed as busy; -1 when it
    // did not fail so.
    int WaitsOfOneStatement()
    {
        m_waits = 0;
        try {
            m_conn->Execute(QStringLiteral("UPDATE t SET n=n+1"));
        } catch (const DbError &e) {
            return (e.code() & 0xff) == SQLITE_BUSY ? m_waits : -1;
        }
        return -1;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("a.db"));
        m_conn = vlt::dbtest::OpenTableFile(m_path, 60);
        m_conn->SetWaitObserver([this] { ++m_waits; });
        ActionDeadline::SetBound(60);
    }
    void cleanup()
    {
        ActionDeadline::SetBound(ActionDeadline::DefaultBoundMs);
        m_conn.reset();
    }

    void allowance_data()
    {
        // scopes: "-" none, "J" one action, "JJ"/"JN" an action with a joined
        // or new one inside. The statements run: in the outer action one, in
        // the inner one two, then one in the outer again; with a single scope
        // three; and one more after all scopes ended. waits: whether each
        // waited at all before it failed as busy.
        QTest::addColumn<QString>("scopes");
        QTest::addColumn<QList<bool>>("waits");
        QTest::newRow("no action: each statement waits its own time-out")
            << "-" << QList<bool>{true, true, true, true};
        QTest::newRow("one action: the first uses it up, the others fail at once")
            << "J" << QList<bool>{true, false, false, true};
        QTest::newRow("a joined action shares the outer one's")
            << "JJ" << QList<bool>{true, false, false, false, true};
        QTest::newRow("a new action has its own and gives the outer one back")
            << "JN" << QList<bool>{true, true, false, false, true};
    }
    void allowance()
    {
        QFETCH(QString, scopes);
        QFETCH(QList<bool>, waits);
        auto other = Connection::Open(m_path);
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        QList<bool> waited;
        const auto run = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const int n = WaitsOfOneStatement();
                QVERIFY(n >= 0);
                waited << (n > 0);
            }
        };
        QCOMPARE(ActionDeadline::RemainingMs(), qint64(-1));
        if (scopes == QLatin1String("-")) {
            run(3);
        } else {
            const ActionDeadline outer;
            QCOMPARE(ActionDeadline::RemainingMs(), qint64(ActionDeadline::Bound()));
            if (scopes.size() == 1) {
                run(3);
            } else {
                run(1);
                {
                    const ActionDeadline inner(scopes[1] == QLatin1Char('N') ? ActionDeadline::New
                                                                              : ActionDeadline::Join);
                    run(2);
                }
                QCOMPARE(ActionDeadline::RemainingMs(), qint64(0));
                run(1);
            }
        }
        QVERIFY(!ActionDeadline::Active());
        run(1);
        QCOMPARE(waited, waits);
        other->Execute(QStringLiteral("ROLLBACK"));
    }
};

QTEST_GUILESS_MAIN(TestActionDeadline)
#include "test_actiondeadline.moc"
