// A thread's own connection: while a ThreadConnection lives, the queries and
// statements of that thread go to it, those of every other thread to the
// program's connection; its end gives back the one before.
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "schemafixture.h"

using vlt::G;

namespace {

// LastName reads the first row's LastName through vlt::OpenRecordset, which takes no connection,
// so the answer shows which file the calling thread's queries reach: 'Erste' for the first file
// and 'Zweite' or 'Zweite B' for the second. An empty table gives an empty string.
QString LastName()
{
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT LastName FROM tbl_Clients"));
    return rs->EOF_() ? QString() : rs->Field(0).toText();
}

} // namespace

class TestThreadConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_second;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString first = m_dir.filePath(QStringLiteral("first.mdb"));
        m_second = m_dir.filePath(QStringLiteral("second.mdb"));
        QVERIFY(fixture::MakeDatabase(first));
        QVERIFY(fixture::MakeDatabase(m_second));
        QVERIFY(fixture::RunSql(first, "INSERT INTO tbl_Clients (ClientID, LastName) VALUES (1, 'Erste');"));
        QVERIFY(fixture::RunSql(m_second, "INSERT INTO tbl_Clients (ClientID, LastName) VALUES (1, 'Zweite');"));
        fixture::UseDatabase(first);
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    void onlyItsThread()
    {
        QString seen, afterEnd;
        bool nestedRestored = false;
        // The worker's own connection takes its update and its read. A nested ThreadConnection on
        // the program's connection reads 'Erste'; its end gives back the second file ('Zweite B').
        // Once the outer one ends, the worker reads the first file again.
        std::thread worker([&] {
            {
                vlt::ThreadConnection own(vlt::db::Connection::Open(m_second));
                vlt::ExecuteSQL(QStringLiteral("UPDATE tbl_Clients SET LastName='Zweite B'"));
                seen = LastName();
                {
                    vlt::ThreadConnection inner(G().DbConnection);
                    nestedRestored = LastName() == QStringLiteral("Erste");
                }
                nestedRestored = nestedRestored && LastName() == QStringLiteral("Zweite B");
            }
            afterEnd = LastName();
        });
        // The lambda writes seen, afterEnd and nestedRestored by reference, so they are read only
        // after join.
        worker.join();

        QCOMPARE(seen, QStringLiteral("Zweite B"));
        QVERIFY(nestedRestored);
        QCOMPARE(afterEnd, QStringLiteral("Erste"));
        // The program's connection saw nothing of it.
        QCOMPARE(LastName(), QStringLiteral("Erste"));
        // The main thread's current connection is still the program's, even after the worker's
        // scopes have ended.
        QCOMPARE(vlt::CurrentConnection(), G().DbConnection);
    }
};

QTEST_GUILESS_MAIN(TestThreadConnection)
#include "test_threadconnection.moc"
