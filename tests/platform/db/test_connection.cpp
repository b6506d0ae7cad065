// The connection: what opening refuses, the registered functions and text
// comparison, one statement per call, transaction scopes, two connections.

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/dialect.h"
#include "platform/db/lockrequests.h"
#include "platform/db/turns.h"
#include "platform/db/recordset.h"

#include "platform/db/dbfixture.h"
#include "platform/db/quickcheckhold.h"

#include <QtTest>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace vlt;
using namespace vlt::db;

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void openRefuses_data();
    void openRefuses();
    void quickCheckFindsDamage();
    void quickCheckStops_data();
    void quickCheckStops();
    void openSetsRollbackJournal();
    void cdateRoundTrip_data();
    void cdateRoundTrip();
    void dateFunctions_data();
    void dateFunctions();
    void cdateIsDeterministic();
    void textComparison_data();
    void textComparison();
    void oneStatementPerCall_data();
    void oneStatementPerCall();
    void executeCountsChanges();
    void scopeRollsBackOnError_data();
    void scopeRollsBackOnError();
    void scopeCommits();
    void nestedScopeJoins();
    void readScopeHoldsOneState();
    void writeInsideReadScope_data();
    void writeInsideReadScope();
    void snapshotStampSeesEveryChange_data();
    void snapshotStampSeesEveryChange();
    void snapshotStampOnlyWhereItTells();
    void innerFailureRollsBackAll();
    void failedStatementRecordsetFailsTheScope();
    void closeInsideScopeUndoes();
    void secondWriterWaits();
    void nothingHeldBetweenCalls();
    void waitingStatementsSeeOthersChanges();
    void keyColumnRenamedDuringTheRead();
    void closeLetsGoOfTheFile();
    void waitingStatementsAreBounded();
    void busyPause_data();
    void busyPause();
    void wholeAllowanceAsksLittle();
    void heldFileWaitFollowsThePauses();
    void otherToolsReadTheFile();

private:
    QString Fresh(const QString &name);
    static qint64 PausesWithin(qint64 microseconds);
    int Count(const std::shared_ptr<Connection> &conn, const QString &where);

    QTemporaryDir m_dir;
    QString m_template;
    QString m_path;
};

void TestConnection::initTestCase()
{
    VLocale::Pin(QStringLiteral("de_DE"));
    QVERIFY(m_dir.isValid());
    m_template = m_dir.filePath(QStringLiteral("template.db"));
    dbtest::CreateDatabase(m_template, QStringLiteral(VLT_SOURCE_DIR "/tests/platform/db/fixtures/units.sql"));
}

void TestConnection::init()
{
    m_path = Fresh(QStringLiteral("units.db"));
}

QString TestConnection::Fresh(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    if (!QFile::copy(m_template, path))
        qFatal("can't copy the template database");
    return path;
}

int TestConnection::Count(const std::shared_ptr<Connection> &conn, const QString &where)
{
    return int(conn->OpenRecordset(QStringLiteral("SELECT Count(*) AS n FROM ") + where)
                   ->Field(QStringLiteral("n"))
                   .toInteger());
}

// ---------------------------------------------------------------- opening

void TestConnection::openRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty path") << "empty";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a text file") << "text";
    QTest::newRow("a Jet file") << "jet";
    QTest::newRow("a read-only file") << "readonly";
    QTest::newRow("a file another program keeps locked") << "locked";
}

void TestConnection::openRefuses()
{
    QFETCH(QString, kind);
    QString path = m_dir.filePath(QStringLiteral("refused-") + kind);
    QFile::remove(path);
    sqlite3 *holder = nullptr;
    auto writeFile = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == QLatin1String("empty")) {
        path.clear();
    } else if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("text")) {
        writeFile("Die Datenbank\nist das nicht.\n");
    } else if (kind == QLatin1String("jet")) {
        QByteArray jet(4096, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        writeFile(jet);
    } else if (kind == QLatin1String("readonly")) {
        if (geteuid() == 0)
            QSKIP("the superuser writes read-only files");
        QVERIFY(QFile::copy(m_template, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner);
    } else if (kind == QLatin1String("locked")) {
        QVERIFY(QFile::copy(m_template, path));
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    const bool existed = QFileInfo::exists(path);
    try {
        // No waiting for the lock: it is reported at once.
        Connection::Open(path, 0);
        QFAIL("the file was opened");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QFileInfo(path).fileName()), qPrintable(e.description()));
    }
    if (holder) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    // Opening never makes a file.
    QCOMPARE(QFileInfo::exists(path), existed);
}

// Damage inside a database file is found by the whole-file check, which the
// open leaves out because its time grows with the file.
void TestConnection::quickCheckFindsDamage()
{
    const QString path = m_dir.filePath(QStringLiteral("damaged.db"));
    QFile::remove(path);
    // A good file with a page in the middle overwritten.
    QVERIFY(QFile::copy(m_template, path));
    {
        auto conn = Connection::Open(path);
        TransactionScope scope(*conn);
        for (int i = 0; i < 200; ++i)
            conn->Execute(QStringLiteral("INSERT INTO t_Plain (Word, Num) VALUES ('%1', %2)")
                              .arg(QString(200, QLatin1Char('w')))
                              .arg(i));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.size() > 6 * 4096);
    f.seek(5 * 4096);
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    auto conn = Connection::Open(path, 0);
    try {
        conn->QuickCheck();
        QFAIL("the damage was not found");
    } catch (const DbError &e) {
        QCOMPARE(e.code() & 0xFF, SQLITE_CORRUPT);
    }
    // A sound file passes.
    auto sound = Connection::Open(m_path, 0);
    sound->QuickCheck();
}

// A stop asked for ends the check, before it began or from another thread
// while it runs (held at its first read of the file's pages until the stop
// is asked for); the connection checks again afterwards.
void TestConnection::quickCheckStops_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("before it began") << false;
    QTest::newRow("while it runs") << true;
}

void TestConnection::quickCheckStops()
{
    QFETCH(bool, running);
    const QString path = m_dir.filePath(QStringLiteral("large.db"));
    QFile::remove(path);
    QVERIFY(QFile::copy(m_template, path));
    {
        auto made = Connection::Open(path, 0);
        made->Execute(QStringLiteral("CREATE TABLE t_Large (v TEXT)"));
        made->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                     "INSERT INTO t_Large SELECT printf('%08d%.300c', i * 7919 % 1000003, 'v') FROM n"));
        made->Execute(QStringLiteral("CREATE INDEX ix_Large ON t_Large (v)"));
        made->Close();
    }
    fixture::QuickCheckHold held(path);
    QVERIFY(held.Installed());
    auto conn = Connection::Open(path, 0);
    std::stop_source stop;
    std::thread asker;
    bool reached = false;
    if (running) {
        asker = std::thread([&] {
            reached = held.Reached();
            stop.request_stop();
            held.Release();
        });
    } else {
        stop.request_stop();
    }
    int code = SQLITE_OK;
    try {
        conn->QuickCheck(stop.get_token());
    } catch (const DbError &e) {
        code = e.code() & 0xFF;
    }
    held.Ended();
    if (asker.joinable())
        asker.join();
    QCOMPARE(reached, running);
    QCOMPARE(code, SQLITE_INTERRUPT);
    conn->QuickCheck();
    conn->QuickCheck(std::stop_source().get_token());
    conn->Close();
    QFile::remove(path);
}

void TestConnection::openSetsRollbackJournal()
{
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(m_path.toUtf8().constData(), &raw), SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    auto conn = Connection::Open(m_path);
    auto rs = conn->OpenRecordset(QStringLiteral("PRAGMA journal_mode"));
    QCOMPARE(rs->Field(0).toText(), QStringLiteral("delete"));
    QVERIFY(!QFileInfo::exists(m_path + QStringLiteral("-wal")));
}

// ---------------------------------------------------------------- functions

void TestConnection::cdateRoundTrip_data()
{
    QTest::addColumn<double>("serial");
    QTest::newRow("date and time") << MakeSerial(2024, 12, 24, 18, 30, 15);
    QTest::newRow("date alone") << MakeSerial(2024, 2, 29);
    QTest::newRow("a time alone") << MakeSerial(1899, 12, 30, 8, 0, 0);
    QTest::newRow("before day zero") << MakeSerial(1899, 12, 29, 6, 0, 0);
    QTest::newRow("first day") << MakeSerial(100, 1, 1);
    QTest::newRow("last second") << MakeSerial(9999, 12, 31, 23, 59, 59);
}

void TestConnection::cdateRoundTrip()
{
    QFETCH(double, serial);
    auto conn = Connection::Open(m_path);
    // Written through the one date writer into SQL, read back typed.
    QCOMPARE(conn->Execute(QStringLiteral("UPDATE t_Items Set Since=%1 WHERE ItemID=3").arg(SqlDate(serial))), 1);
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT Since FROM t_Items WHERE ItemID=3"));
    const Variant v = rs->Field(QStringLiteral("Since"));
    QVERIFY(v.isDate());
    QCOMPARE(v.rawDouble(), serial);
    // And found by it.
    QCOMPARE(Count(conn, QStringLiteral("t_Items WHERE Since=") + SqlDate(serial)), 1);
    // Written through a recordset, compared by the writer's text.
    rs->SetField(QStringLiteral("Since"), Variant::fromDate(serial));
    rs->Update();
    QCOMPARE(Count(conn, QStringLiteral("t_Items WHERE Since>=") + SqlDate(serial) + QStringLiteral(" AND Since<=")
                             + SqlDate(serial)),
             1);
}

void TestConnection::dateFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("CDate of the own form") << "CDate('2024-12-24 18:30:00')" << "45650.7708333333";
    QTest::newRow("CDate of the locale's form") << "CDate('24.12.2024 18:30')" << "45650.7708333333";
    QTest::newRow("CDate of a number") << "CDate(45650)" << "45650";
    QTest::newRow("CDate of Null") << "CDate(NULL)" << "NULL";
    QTest::newRow("Month of a serial") << "Month(45650.77)" << "12";
    QTest::newRow("Day of a serial") << "Day(45650.77)" << "24";
    QTest::newRow("Month of a date text") << "Month('03.05.2024')" << "5";
    QTest::newRow("Day of CDate") << "Day(CDate('2024-02-29 00:00:00'))" << "29";
    QTest::newRow("Month of Null") << "Month(NULL)" << "NULL";
    QTest::newRow("CDate of a word fails") << "CDate('Heiligabend')" << "error";
    QTest::newRow("CDate of no day fails") << "CDate('2024-02-30 00:00:00')" << "error";
    QTest::newRow("Day of a word fails") << "Day('bald')" << "error";
}

void TestConnection::dateFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    auto rs = Connection::Open(m_path)->OpenRecordset(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS v"));
    if (value == QLatin1String("error")) {
        QVERIFY(!rs->IsOpen());
        try {
            rs->EOF_();
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains(QLatin1String("date")), qPrintable(e.description()));
        }
        return;
    }
    QCOMPARE(dbtest::Canonical(rs->Field(QStringLiteral("v"))), value);
}

void TestConnection::cdateIsDeterministic()
{
    // SQLite takes only deterministic functions into an index: a constant
    // CDate('...') is then worked out once per statement.
    auto conn = Connection::Open(m_path);
    conn->Execute(QStringLiteral("CREATE INDEX ix_probe ON t_Items (Month(Since), Day(CDate(Since)))"));
    conn->Execute(QStringLiteral("DROP INDEX ix_probe"));
}

// ---------------------------------------------------------------- text comparison

void TestConnection::textComparison_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("names");   // the Name column of the rows, in order
    QTest::newRow("order of the language, letter case ignored")
        << "SELECT Name FROM t_Items ORDER BY Name" << "alpha,Ärger,beta,Müller,Zeta";
    QTest::newRow("descending") << "SELECT Name FROM t_Items ORDER BY Name DESC" << "Zeta,Müller,beta,Ärger,alpha";
    QTest::newRow("equal, umlaut in other case") << "SELECT Name FROM t_Items WHERE Name='ÄRGER'" << "Ärger";
    QTest::newRow("equal through a saved query") << "SELECT Name FROM v_Items WHERE Name='müller'" << "Müller";
    QTest::newRow("less than, as the language sorts")
        << "SELECT Name FROM t_Items WHERE Name<'B' ORDER BY Name" << "alpha,Ärger";
    QTest::newRow("LIKE with umlauts") << "SELECT Name FROM t_Items WHERE Name LIKE '%ÜLL%'" << "Müller";
    QTest::newRow("LIKE of literals") << "SELECT 'x' AS Name WHERE 'MÜLLER' LIKE '%müller%'" << "x";
    QTest::newRow("LIKE with an escape") << "SELECT 'x' AS Name WHERE '50%' LIKE '50!%' ESCAPE '!'" << "x";
    QTest::newRow("IN of texts") << "SELECT Name FROM t_Items WHERE Name IN ('ZETA', 'BETA') ORDER BY Name" << "beta,Zeta";
    QTest::newRow("IN of nothing") << "SELECT Name FROM t_Items WHERE ItemID IN ()" << "";
    QTest::newRow("grouping ignores letter case")
        << "SELECT Name FROM (SELECT Name FROM t_Items UNION ALL SELECT 'ZETA') GROUP BY Name ORDER BY Name"
        << "alpha,Ärger,beta,Müller,Zeta";
}

void TestConnection::textComparison()
{
    QFETCH(QString, sql);
    QFETCH(QString, names);
    auto rs = Connection::Open(m_path)->OpenRecordset(sql);
    QStringList got;
    while (!rs->EOF_()) {
        got << rs->Field(QStringLiteral("Name")).toText();
        rs->MoveNext();
    }
    QCOMPARE(got.join(QLatin1Char(',')), names);
}

// ---------------------------------------------------------------- statements

void TestConnection::oneStatementPerCall_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");
    QTest::newRow("a second statement after a delete") << "DELETE FROM t_Log WHERE LogID=1; DROP TABLE t_Items" << false;
    QTest::newRow("a second select") << "SELECT * FROM t_Log; DELETE FROM t_Log" << false;
    QTest::newRow("no blank between") << "UPDATE t_Items Set Qty=1;DELETE FROM t_Log" << false;
    QTest::newRow("a closing semicolon") << "DELETE FROM t_Log WHERE LogID=1;" << true;
    QTest::newRow("a semicolon in a text") << "UPDATE t_Log Set Text='a;b' WHERE LogID=1" << true;
}

void TestConnection::oneStatementPerCall()
{
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    auto conn = Connection::Open(m_path);
    for (int via = 0; via < 2; ++via) {
        init();
        conn = Connection::Open(m_path);
        bool failed = false;
        if (via == 0) {
            try {
                conn->Execute(sql);
            } catch (const DbError &) {
                failed = true;
            }
        } else {
            auto rs = conn->OpenRecordset(sql);
            try {
                rs->EOF_();
            } catch (const DbError &e) {
                failed = e.code() != ErrClosed;
            }
        }
        QCOMPARE(failed, !runs);
        if (!runs) {
            // Nothing of the text ran, the first statement neither.
            QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
            QCOMPARE(Count(conn, QStringLiteral("t_Items WHERE Qty=1")), 0);
        }
    }
}

void TestConnection::executeCountsChanges()
{
    auto conn = Connection::Open(m_path);
    QCOMPARE(conn->Execute(QStringLiteral("UPDATE t_Items Set Qty=Qty+1 WHERE Active<>0")), 3);
    QCOMPARE(conn->Execute(QStringLiteral("DELETE FROM t_Items WHERE ItemID=99")), 0);
    QCOMPARE(conn->Execute(QStringLiteral("SELECT * FROM t_Items")), 0);
    QCOMPARE(conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (1, 'O''Brien')")), 1);
    QCOMPARE(Count(conn, QStringLiteral("t_Log WHERE Text=") + SqlText(QStringLiteral("O'Brien"))), 1);
    // Statements that change no rows count none, whatever ran before them.
    QCOMPARE(conn->Execute(QStringLiteral("CREATE TABLE t_New (a LONG)")), 0);
    QCOMPARE(conn->Execute(QStringLiteral("DROP TABLE t_New")), 0);
    try {
        conn->Execute(QStringLiteral("INSERT INTO t_Items (ItemID, Name) VALUES (1, 'doppelt')"));
        QFAIL("a taken key was written");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QLatin1String("UNIQUE")), qPrintable(e.description()));
    }
}

// ---------------------------------------------------------------- transactions

void TestConnection::scopeRollsBackOnError_data()
{
    QTest::addColumn<int>("failing");   // which of the three writes fails
    QTest::newRow("third statement") << 3;
    QTest::newRow("second statement") << 2;
    QTest::newRow("update of a recordset") << 0;
}

void TestConnection::scopeRollsBackOnError()
{
    QFETCH(int, failing);
    auto conn = Connection::Open(m_path);
    try {
        TransactionScope scope(*conn);
        QVERIFY(conn->InTransaction());
        conn->Execute(QStringLiteral("DELETE FROM t_Log"));
        conn->Execute(failing == 2 ? QStringLiteral("INSERT INTO t_Items (ItemID) VALUES (1)")
                                   : QStringLiteral("UPDATE t_Items Set Qty=100"));
        if (failing == 0) {
            auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=2"));
            rs->SetField(QStringLiteral("ItemID"), 1);   // a key that is taken
            rs->Update();
        } else {
            conn->Execute(QStringLiteral("INSERT INTO t_Items (ItemID) VALUES (2)"));
        }
        QFAIL("the failing statement went through");
    } catch (const DbError &) {
    }
    QVERIFY(!conn->InTransaction());
    // Nothing of the scope is left, seen from this and from another connection.
    for (const auto &c : {conn, Connection::Open(m_path)}) {
        QCOMPARE(Count(c, QStringLiteral("t_Log")), 2);
        QCOMPARE(Count(c, QStringLiteral("t_Items WHERE Qty=100")), 0);
    }
}

void TestConnection::scopeCommits()
{
    auto conn = Connection::Open(m_path);
    auto other = Connection::Open(m_path);
    {
        TransactionScope scope(conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
        auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Log WHERE LogID=0"));
        rs->AddNew();
        rs->SetField(QStringLiteral("Text"), QStringLiteral("neu"));
        rs->Update();
        // The scope's own reads see its writes.
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
        QCOMPARE(Count(conn, QStringLiteral("t_Log WHERE LogID=1")), 0);
    }
    QVERIFY(!conn->InTransaction());
    QCOMPARE(Count(other, QStringLiteral("t_Log WHERE LogID=1")), 0);
    QCOMPARE(Count(other, QStringLiteral("t_Log WHERE Text='neu'")), 1);
}

void TestConnection::nestedScopeJoins()
{
    auto conn = Connection::Open(m_path);
    auto other = Connection::Open(m_path);
    {
        TransactionScope outer(*conn);
        {
            TransactionScope inner(*conn);
            conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
        }
        // The inner end committed nothing of its own.
        QVERIFY(conn->InTransaction());
        QCOMPARE(Count(other, QStringLiteral("t_Log")), 2);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=2"));
    }
    QCOMPARE(Count(other, QStringLiteral("t_Log")), 0);
}

// Reads inside a ReadScope see one state: another connection can't commit
// until it ends (here it doesn't wait), and gets through afterwards.
void TestConnection::readScopeHoldsOneState()
{
    auto conn = Connection::Open(m_path);
    auto other = Connection::Open(m_path, 0);
    {
        ReadScope snapshot(*conn);
        // Its shared lock is taken at its start, before the first read.
        QVERIFY_THROWS_EXCEPTION(DbError, other->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=2")));
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
        try {
            other->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
            QFAIL("a write was committed while the snapshot was read");
        } catch (const DbError &) {
        }
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
        // No write begins inside it; a second one adds nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, TransactionScope{*conn});
        ReadScope inner(*conn);
    }
    other->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
    QCOMPARE(Count(conn, QStringLiteral("t_Log")), 1);
    // Inside a transaction it is the transaction's own state.
    {
        TransactionScope scope(*conn);
        ReadScope snapshot(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log"));
    }
    QCOMPARE(Count(other, QStringLiteral("t_Log")), 0);
    // One that takes its lock at its first read holds none before it: until
    // then another connection's change goes through, and is what it reads.
    {
        ReadScope snapshot(*conn, ReadScope::Writes::Refused, ReadScope::Lock::AtFirstRead);
        other->Execute(QStringLiteral("INSERT INTO t_Log (Text) VALUES ('drei')"));
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, other->Execute(QStringLiteral("DELETE FROM t_Log")));
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 1);
    }
    QCOMPARE(Count(other, QStringLiteral("t_Log")), 1);
    // A statement prepared inside one runs once it has ended.
    std::unique_ptr<PreparedStatement> later;
    {
        ReadScope snapshot(*conn);
        later = conn->PrepareStatement(QStringLiteral("INSERT INTO t_Log (Text) VALUES (?)"));
    }
    QCOMPARE(later->Execute({Variant(QStringLiteral("vier"))}), 1);
    QCOMPARE(Count(other, QStringLiteral("t_Log")), 2);
    // A scope ended by a write leaves the snapshot of a scope begun after
    // it alone when it ends itself.
    {
        std::optional<ReadScope> first(std::in_place, *conn, ReadScope::Writes::EndIt);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE Text='vier'"));
        ReadScope second(*conn);
        first.reset();
        QVERIFY(conn->InReadSnapshot());
        QVERIFY_THROWS_EXCEPTION(DbError, other->Execute(QStringLiteral("DELETE FROM t_Log")));
    }
    // Inside a transaction a statement began, a keyed read is of its state.
    conn->Execute(QStringLiteral("BEGIN"));
    conn->Execute(QStringLiteral("DELETE FROM t_Log"));
    QVERIFY(conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Log"))->EOF_());
    conn->Execute(QStringLiteral("ROLLBACK"));
    QCOMPARE(Count(conn, QStringLiteral("t_Log")), 1);
}

void TestConnection::snapshotStampSeesEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changes");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a read") << QStringLiteral("read") << false;
    QTest::newRow("a statement of its own") << QStringLiteral("execute") << true;
    QTest::newRow("a transaction of its own") << QStringLiteral("transaction") << true;
    QTest::newRow("a recordset's update") << QStringLiteral("update") << true;
    QTest::newRow("a table made") << QStringLiteral("create") << true;
    QTest::newRow("another connection") << QStringLiteral("other") << true;
    QTest::newRow("another program") << QStringLiteral("process") << true;
}

void TestConnection::snapshotStampSeesEveryChange()
{
    // A stamp taken in one snapshot equals that of a later one exactly when
    // nothing was committed in between, whoever committed it.
    QFETCH(QString, change);
    QFETCH(bool, changes);
    auto conn = Connection::Open(m_path);
    std::optional<DataStamp> before;
    {
        ReadScope snapshot(*conn);
        before = conn->SnapshotStamp();
    }
    QVERIFY(before);
    if (change == QLatin1String("read")) {
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
    } else if (change == QLatin1String("execute")) {
        QCOMPARE(conn->Execute(QStringLiteral("UPDATE t_Items SET Qty=6 WHERE ItemID=1")), 1);
    } else if (change == QLatin1String("transaction")) {
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
    } else if (change == QLatin1String("update")) {
        auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=2"));
        rs->SetField(QStringLiteral("Name"), QStringLiteral("Alpha"));
        rs->Update();
    } else if (change == QLatin1String("create")) {
        conn->Execute(QStringLiteral("CREATE TABLE t_More (n LONG)"));
    } else if (change == QLatin1String("other")) {
        Connection::Open(m_path)->Execute(QStringLiteral("INSERT INTO t_Log (Text) VALUES ('drei')"));
    } else if (change == QLatin1String("process")) {
        QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"),
                                   {m_path, QStringLiteral("INSERT INTO t_Plain (Word) VALUES ('x')")}),
                 0);
    }
    ReadScope snapshot(*conn);
    const std::optional<DataStamp> after = conn->SnapshotStamp();
    QVERIFY(after);
    QCOMPARE(*after != *before, changes);
    // Another connection's stamp is never taken for this one's.
    auto other = Connection::Open(m_path);
    ReadScope otherSnapshot(*other);
    QVERIFY(other->SnapshotStamp() && *other->SnapshotStamp() != *after);
}

void TestConnection::snapshotStampOnlyWhereItTells()
{
    // No stamp where what is read might not be the file's committed state,
    // or is not held as it is.
    auto conn = Connection::Open(m_path);
    QVERIFY(!conn->SnapshotStamp());
    {
        ReadScope snapshot(*conn, ReadScope::Writes::Refused, ReadScope::Lock::AtFirstRead);
        QVERIFY(!conn->SnapshotStamp());
        Count(conn, QStringLiteral("t_Log"));
        QVERIFY(conn->SnapshotStamp());
    }
    {
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log"));
        ReadScope snapshot(*conn);
        QVERIFY(!conn->SnapshotStamp());
    }
    conn->Execute(QStringLiteral("BEGIN"));
    Count(conn, QStringLiteral("t_Log"));
    QVERIFY(!conn->SnapshotStamp());
    conn->Execute(QStringLiteral("ROLLBACK"));
    conn->Close();
    QVERIFY(!conn->SnapshotStamp());
}

void TestConnection::writeInsideReadScope_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("endsAtWrite");
    for (const bool ends : {false, true}) {
        const char *scope = ends ? "ended by the write" : "refusing it";
        for (const char *way : {"execute", "recordset statement", "prepared statement", "field update", "add new",
                                "delete", "transaction"})
            QTest::addRow("%s, %s", way, scope) << QString::fromLatin1(way) << ends;
    }
}

// A read snapshot ends in a rollback: a write inside one is refused at once,
// nothing of it done, or (for a scope whose writes end it) saved for good.
void TestConnection::writeInsideReadScope()
{
    QFETCH(QString, way);
    QFETCH(bool, endsAtWrite);
    auto conn = Connection::Open(m_path);
    auto other = Connection::Open(m_path);
    // Prepared and read before the scope: the write itself comes inside it.
    auto prepared = conn->PrepareStatement(QStringLiteral("DELETE FROM t_Log WHERE LogID=?"));
    auto rows = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Log ORDER BY LogID"));
    const auto write = [&] {
        if (way == QLatin1String("execute")) {
            conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
        } else if (way == QLatin1String("recordset statement")) {
            // A statement without rows leaves the recordset closed; a failed
            // one keeps its own error for the first use.
            try {
                conn->OpenRecordset(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"))->EOF_();
            } catch (const DbError &e) {
                if (e.code() != ErrClosed)
                    throw;
            }
        } else if (way == QLatin1String("prepared statement")) {
            prepared->Execute({Variant(1)});
        } else if (way == QLatin1String("field update")) {
            rows->SetField(QStringLiteral("Text"), Variant(QStringLiteral("drei")));
            rows->Update();
        } else if (way == QLatin1String("add new")) {
            rows->AddNew();
            rows->SetField(QStringLiteral("Text"), Variant(QStringLiteral("drei")));
            rows->Update();
        } else if (way == QLatin1String("delete")) {
            rows->Delete();
        } else {
            TransactionScope scope(*conn);
            conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
        }
    };
    const QString unchanged = QStringLiteral("t_Log WHERE LogID=1 AND Text='eins' AND (SELECT Count(*) FROM t_Log)=2");
    {
        ReadScope snapshot(*conn, endsAtWrite ? ReadScope::Writes::EndIt : ReadScope::Writes::Refused);
        QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
        if (endsAtWrite) {
            write();
            // Saved at once: another connection sees it while the scope lasts.
            QCOMPARE(Count(other, unchanged), 0);
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, write());
            // The snapshot reads on.
            QCOMPARE(Count(conn, unchanged), 1);
        }
    }
    QCOMPARE(Count(other, unchanged), endsAtWrite ? 0 : 1);
    QVERIFY(!conn->InTransaction());
    QVERIFY(!conn->InReadSnapshot());
}

void TestConnection::innerFailureRollsBackAll()
{
    auto conn = Connection::Open(m_path);
    try {
        TransactionScope outer(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
        try {
            TransactionScope inner(*conn);
            conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=2"));
            conn->Execute(QStringLiteral("INSERT INTO t_Items (ItemID) VALUES (1)"));
        } catch (const DbError &) {
            // Swallowed here: the outer scope must still not commit half.
        }
        conn->Execute(QStringLiteral("UPDATE t_Items Set Qty=100"));
        outer.Commit();
        QFAIL("the outer scope committed after an inner failure");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrRolledBack));
    }
    QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
    QCOMPARE(Count(conn, QStringLiteral("t_Items WHERE Qty=100")), 0);
    // The connection is usable again.
    {
        TransactionScope again(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log WHERE LogID=1"));
    }
    QCOMPARE(Count(conn, QStringLiteral("t_Log")), 1);
}

void TestConnection::failedStatementRecordsetFailsTheScope()
{
    // A statement run as a recordset reports nothing when it fails; inside a
    // scope that must not end in a half save.
    auto conn = Connection::Open(m_path);
    try {
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log"));
        auto rs = conn->OpenRecordset(QStringLiteral("INSERT INTO t_Items (ItemID) VALUES (1)"));
        QVERIFY(!rs->IsOpen());
        // A failed read changes nothing and does not count.
        conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Nothing"));
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrRolledBack));
    }
    QCOMPARE(Count(conn, QStringLiteral("t_Log")), 2);
}

void TestConnection::closeInsideScopeUndoes()
{
    auto conn = Connection::Open(m_path);
    try {
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("DELETE FROM t_Log"));
        conn->Close();
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrClosed));
    }
    QCOMPARE(Count(Connection::Open(m_path), QStringLiteral("t_Log")), 2);
}

void TestConnection::secondWriterWaits()
{
    // Two programs on one file: the second writer waits for the first's write
    // lock instead of failing, and writes after the first has committed.
    auto first = Connection::Open(m_path);
    std::atomic<bool> waited{false};
    QSemaphore waiting;
    qint64 secondSaw = -1;
    QString secondError;

    auto scope = std::make_unique<TransactionScope>(*first);
    first->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (1, 'erster')"));

    std::thread second([&] {
        try {
            auto conn = Connection::Open(m_path);
            conn->SetWaitObserver([&] {
                if (!waited.exchange(true))
                    waiting.release();
            });
            TransactionScope secondScope(*conn);
            secondSaw = conn->OpenRecordset(QStringLiteral("SELECT Count(*) AS n FROM t_Log"))
                            ->Field(QStringLiteral("n"))
                            .toInteger();
            conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (2, 'zweiter')"));
        } catch (const DbError &e) {
            secondError = e.description();
            if (!waited.exchange(true))
                waiting.release();
        }
    });

    // Only a safety net: a passing run goes on as soon as the second waits.
    const bool secondWaits = waiting.tryAcquire(1, 30000);
    first->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (1, 'noch einer')"));
    scope.reset();   // commits
    second.join();

    QVERIFY(secondWaits);
    QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
    QVERIFY(waited);
    // The second began after the first had committed its two rows.
    QCOMPARE(secondSaw, 4);
    QCOMPARE(Count(first, QStringLiteral("t_Log")), 5);
}

void TestConnection::nothingHeldBetweenCalls()
{
    // Recordsets are read whole and their statements finished: another
    // program gets even an exclusive lock at once, without waiting.
    auto conn = Connection::Open(m_path);
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY Name"));
    rs->MoveNext();
    rs->SetField(QStringLiteral("Qty"), 11);
    rs->Update();
    conn->Execute(QStringLiteral("UPDATE t_Log Set Text='x' WHERE LogID=1"));
    auto failed = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Nothing"));

    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "UPDATE t_Items SET Qty=12 WHERE ItemID=1", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The recordset still reads and writes afterwards.
    rs->MoveNext();
    rs->SetField(QStringLiteral("Qty"), 13);
    rs->Update();
    QCOMPARE(Count(conn, QStringLiteral("t_Items WHERE Qty IN (11, 12, 13)")), 3);
}

void TestConnection::waitingStatementsSeeOthersChanges()
{
    // The same texts again after another program changed rows and the
    // table's columns: the answers are the file's as it is now.
    auto conn = Connection::Open(m_path);
    const QString one = QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1");
    const QString name = QStringLiteral("SELECT Name FROM t_Items WHERE ItemID=1");
    const int columns = conn->OpenRecordset(one)->FieldCount();
    const QString before = conn->OpenRecordset(name)->Field(0).toText();

    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "ALTER TABLE t_Items ADD COLUMN Extra TEXT", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "UPDATE t_Items SET Name=Name || '+' WHERE ItemID=1", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(other);

    QCOMPARE(conn->OpenRecordset(one)->FieldCount(), columns + 1);
    QCOMPARE(conn->OpenRecordset(name)->Field(0).toText(), before + QLatin1Char('+'));

    // The table's description is read anew: the new column can be written.
    auto rs = conn->OpenRecordset(one);
    rs->SetField(QStringLiteral("Extra"), QStringLiteral("neu"));
    rs->Update();
    QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT Extra FROM t_Items WHERE ItemID=1"))->Field(0).toText(),
             QStringLiteral("neu"));
}

void TestConnection::keyColumnRenamedDuringTheRead()
{
    // Another program renames the key column while a read runs: its commit
    // waits until the read has ended, and the read sees the table as it
    // stood when it began. (Renames before a read: the recordset tests.)
    auto conn = Connection::Open(m_path);
    const QString sql = QStringLiteral("SELECT Name FROM t_Items ORDER BY Name");
    QCOMPARE(conn->OpenRecordset(sql)->RecordCount(), 5);

    // The other program's rename waits to commit until the description is
    // read, and holds the file (PENDING) before the read begins.
    QSemaphore go, pending;
    int renamed = -1;
    std::thread other([&] {
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "ALTER TABLE t_Items RENAME COLUMN ItemID TO ItemNo", nullptr, nullptr, nullptr);
        go.acquire();
        sqlite3_busy_handler(
            db,
            [](void *waiting, int count) {
                if (count == 0)
                    static_cast<QSemaphore *>(waiting)->release();
                QThread::msleep(2);
                return count < 5000 ? 1 : 0;
            },
            &pending);
        renamed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (renamed != SQLITE_OK)
            pending.release();
        sqlite3_close(db);
    });
    bool armed = true;
    conn->SetStatementObserver([&](const Connection::StatementReport &report) {
        if (armed && report.sql == QLatin1String("PRAGMA schema_version")) {
            armed = false;
            go.release();
            pending.tryAcquire(1, 30000);   // a safety net only
        }
    });
    auto rs = conn->OpenRecordset(sql);
    conn->SetStatementObserver({});
    if (armed)
        go.release();
    other.join();
    QCOMPARE(renamed, SQLITE_OK);
    QVERIFY(rs->IsOpen());
    QCOMPARE(rs->RecordCount(), 5);
    QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), QStringLiteral("alpha"));
}

// The descriptors of this process open on the file.
static int OpenDescriptors(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++n;
    return n;
}

void TestConnection::closeLetsGoOfTheFile()
{
    // Statements waiting in the connection's cache don't keep the file open
    // after Close (a restore or the compaction replaces it then).
    auto conn = Connection::Open(m_path);
    Count(conn, QStringLiteral("t_Items"));
    conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY Name"))->MoveLast();
    conn->Execute(QStringLiteral("UPDATE t_Log SET Text='x' WHERE LogID=1"));
    QVERIFY(OpenDescriptors(m_path) > 0);
    conn->Close();
    QCOMPARE(OpenDescriptors(m_path), 0);
}

void TestConnection::waitingStatementsAreBounded()
{
    // Many different texts (a lookup per key written into its text): the
    // cache keeps the last few statements, not one per text ever run.
    auto conn = Connection::Open(m_path);
    auto runTexts = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            conn->OpenRecordset(QStringLiteral("SELECT Name FROM t_Items WHERE ItemID=%1").arg(i));
    };
    runTexts(0, 100);
    const sqlite3_int64 before = sqlite3_memory_used();
    runTexts(1000, 400);
    const sqlite3_int64 grown = sqlite3_memory_used() - before;
    // Each kept statement takes a few kilobytes: 400 of them well above 400 kB.
    QVERIFY2(grown < 200 * 1024, qPrintable(QStringLiteral("%1 bytes more").arg(grown)));
}

// ---------------------------------------------------------------- waiting

// How many pauses a wait for a lock held that long makes at most: each sleep
// lasting just what was asked, as on an idle machine; a busy one oversleeps,
// which makes fewer.
qint64 TestConnection::PausesWithin(qint64 microseconds)
{
    qint64 pauses = 0;
    for (qint64 waited = 0; waited < microseconds; ++pauses)
        waited += Connection::BusyPauseMicroseconds(waited);
    return pauses;
}

void TestConnection::busyPause_data()
{
    QTest::addColumn<qint64>("waitedUs");
    QTest::addColumn<qint64>("pauseUs");
    // Fine for the first five milliseconds (about a save's time): a wait
    // for the commits of a writer that commits back to back finds a gap
    // between them.
    QTest::newRow("first wait") << qint64(0) << qint64(200);
    QTest::newRow("within the first five milliseconds") << qint64(4999) << qint64(200);
    // Every four milliseconds while another's read may last.
    QTest::newRow("after 5 ms") << qint64(5'000) << qint64(4000);
    QTest::newRow("after 59 ms") << qint64(59'000) << qint64(4000);
    // Then a tenth of the time waited so far, a quarter of a second at most.
    QTest::newRow("after 300 ms") << qint64(300'000) << qint64(30'000);
    QTest::newRow("after 4 s") << qint64(4'000'000) << qint64(250'000);
    QTest::newRow("after a minute") << qint64(60'000'000) << qint64(250'000);
}

void TestConnection::busyPause()
{
    QFETCH(qint64, waitedUs);
    QFETCH(qint64, pauseUs);
    QCOMPARE(Connection::BusyPauseMicroseconds(waitedUs), pauseUs);
}

void TestConnection::wholeAllowanceAsksLittle()
{
    // A wait through an action's whole allowance asks for the lock some
    // hundred times, not thousands.
    const qint64 pauses = PausesWithin(qint64(ActionDeadline::DefaultBoundMs) * 1000);
    QVERIFY2(pauses <= 250, qPrintable(QString::number(pauses)));
    // The end of a hold is seen soon after it: never more than four
    // milliseconds or a tenth of the wait late.
    for (qint64 waited = 0; waited < 60'000'000; waited += Connection::BusyPauseMicroseconds(waited))
        QVERIFY(Connection::BusyPauseMicroseconds(waited) <= std::max<qint64>(waited / 10, 4000));
}

void TestConnection::heldFileWaitFollowsThePauses()
{
    // A read while another program holds the file alone, through an action's
    // whole allowance: a lock request per pause, one per TurnFile::kMarkMs
    // for the waiter's mark in the turns' file, and the few of the statement
    // itself, at most 250 in all.
    auto conn = Connection::Open(m_path, 60000);
    // Another process: a connection of this one would be refused by SQLite's
    // own bookkeeping of the process's locks, without a request.
    auto other = std::make_unique<dbtest::ToolHoldsFile>(m_path);
    QVERIFY2(other->Held(), "the other process took no lock");
    int waits = 0;
    conn->SetWaitObserver([&] { ++waits; });
    qint64 requests = 0;
    bool failedBusy = false;
    {
        const LockRequestCounter counter;
        QVERIFY(counter.Counting());
        const ActionDeadline action;
        try {
            conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0);
        } catch (const DbError &e) {
            failedBusy = (e.code() & 0xff) == SQLITE_BUSY;
        }
        requests = counter.Count();
    }
    other.reset();
    QVERIFY(failedBusy);
    const qint64 most = PausesWithin(qint64(ActionDeadline::DefaultBoundMs) * 1000);
    qInfo("%d waits, %lld lock requests; pauses within the allowance at most %lld", waits, requests, most);
    QVERIFY2(waits > 0 && waits <= most, qPrintable(QString::number(waits)));
    const qint64 marks = ActionDeadline::DefaultBoundMs / TurnFile::kMarkMs;
    QVERIFY2(requests >= waits && requests <= std::min<qint64>(most + marks + 4, 250),
             qPrintable(QString::number(requests)));
}

void TestConnection::otherToolsReadTheFile()
{
    // What the layer writes, plain SQLite (the sqlite3 tool) reads and
    // checks, with its own NOCASE.
    {
        auto conn = Connection::Open(m_path);
        TransactionScope scope(*conn);
        auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=0"));
        rs->AddNew();
        rs->SetField(QStringLiteral("ItemID"), 6);
        rs->SetField(QStringLiteral("Name"), QStringLiteral("Öl"));
        rs->SetField(QStringLiteral("Since"), QStringLiteral("24.12.2024 18:30"));
        rs->Update();
        conn->Execute(QStringLiteral("DELETE FROM t_Items WHERE ItemID=2"));
    }
    sqlite3 *tool = nullptr;
    QCOMPARE(sqlite3_open_v2(m_path.toUtf8().constData(), &tool, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList rows;
    auto collect = [](void *out, int n, char **values, char **) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << QString::fromUtf8(values[i] ? values[i] : "NULL");
        static_cast<QStringList *>(out)->append(row.join(QLatin1Char('|')));
        return 0;
    };
    QCOMPARE(sqlite3_exec(tool, "PRAGMA integrity_check", collect, &rows, nullptr), SQLITE_OK);
    QCOMPARE(rows, QStringList{QStringLiteral("ok")});
    rows.clear();
    QCOMPARE(sqlite3_exec(tool, "SELECT Name, Since FROM t_Items WHERE Name='zeta' OR ItemID=6 ORDER BY Name",
                          collect, &rows, nullptr),
             SQLITE_OK);
    QCOMPARE(rows, (QStringList{QStringLiteral("Zeta|45000.75"), QStringLiteral("Öl|45650.7708333333")}));
    sqlite3_close(tool);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
