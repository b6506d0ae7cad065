// The dialect: TOP to LIMIT, one statement per text, the lifting of
// literals (and what a lifted statement finds in a database), the date writer
// and reader, the text literal.

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <random>

using namespace vlt;
using namespace vlt::db;

// Data-driven tests of TranslateSql, SqlDate, SqlText and ReadDateText; the tests that run
// statements use a DecimalFile of their own.
class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    // Pins the German locale before any test runs, so the locale rows of readDateText parse as
    // day.month.year.
    void initTestCase() { VLocale::Pin(QStringLiteral("de_DE")); }
    void translate_data();
    void translate();
    void keyInsertPoint();
    void lifted_data();
    void lifted();
    void liftedDecimalsFindTheirRows();
    void nestedColumnsKeepTheirNames();
    void indexedByKeepsItsLiterals();
    void refused_data();
    void refused();
    void sqlDate_data();
    void sqlDate();
    void sqlText_data();
    void sqlText();
    void readDateText_data();
    void readDateText();
};

void TestDialect::translate_data()
{
    // Each row gives the statement as written, the expected text, whether it counts as a select,
    // and the single source name, which is empty where there is none.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("isSelect");
    QTest::addColumn<QString>("source");

    // TOP n is cut out where it stands, leaving its two blanks as a double space, and LIMIT n goes
    // at the end.
    QTest::newRow("TOP at the end as LIMIT") << "SELECT TOP 1 * FROM tbl_Venues WHERE Active<>0"
                                             << "SELECT  * FROM tbl_Venues WHERE Active<>0 LIMIT 1" << true
                                             << "tbl_Venues";
    // Keywords match in any letter case, and LIMIT still goes after the whole ORDER BY clause.
    QTest::newRow("TOP after ORDER BY, any letter case")
        << "select top 5 Name from t order by Name desc"
        << "select  Name from t order by Name desc LIMIT 5" << true << "t";
    // LIMIT goes before a final semicolon, and before a trailing line comment, where it would
    // otherwise be commented out.
    QTest::newRow("TOP before the semicolon") << "SELECT TOP 2 * FROM t;" << "SELECT  * FROM t LIMIT 2;" << true << "t";
    QTest::newRow("TOP before a trailing comment")
        << "SELECT TOP 2 * FROM t -- two" << "SELECT  * FROM t LIMIT 2 -- two" << true << "t";
    // With DISTINCT the rewrite still happens, but no source name is given.
    QTest::newRow("DISTINCT TOP, no source") << "SELECT DISTINCT TOP 3 x FROM t" << "SELECT DISTINCT  x FROM t LIMIT 3"
                                             << true << "";
    QTest::newRow("a column named Top stays") << "SELECT Name AS Top FROM t" << "SELECT Name AS Top FROM t" << true << "t";
    // Text inside a literal is never rewritten.
    QTest::newRow("TOP inside a literal stays")
        << "SELECT * FROM t WHERE Name='SELECT TOP 1'" << "SELECT * FROM t WHERE Name='SELECT TOP 1'" << true << "t";
    QTest::newRow("saved query") << "SELECT * FROM qry_X WHERE a=1" << "SELECT * FROM qry_X WHERE a=1" << true << "qry_X";
    QTest::newRow("ordered") << "SELECT Sort FROM tbl_Venues ORDER BY Sort, VenueID"
                             << "SELECT Sort FROM tbl_Venues ORDER BY Sort, VenueID" << true << "tbl_Venues";
    // A source name comes only from a plain FROM of one table; joins, comma lists, GROUP BY and
    // derived tables give none.
    QTest::newRow("join: no single source")
        << "SELECT a.x FROM a INNER JOIN b ON a.id=b.id" << "SELECT a.x FROM a INNER JOIN b ON a.id=b.id" << true << "";
    QTest::newRow("two tables: no single source") << "SELECT * FROM a, b" << "SELECT * FROM a, b" << true << "";
    QTest::newRow("grouping: no single source") << "SELECT x FROM t GROUP BY x" << "SELECT x FROM t GROUP BY x" << true
                                                << "";
    QTest::newRow("subquery: no single source") << "SELECT * FROM (SELECT 1)" << "SELECT * FROM (SELECT 1)" << true << "";
    // Quoted names are returned unquoted: brackets drop, and a doubled double quote becomes one,
    // so "a""b" gives a"b.
    QTest::newRow("quoted name") << "SELECT * FROM [tbl Venues]" << "SELECT * FROM [tbl Venues]" << true << "tbl Venues";
    QTest::newRow("double-quoted name") << "SELECT * FROM \"a\"\"b\"" << "SELECT * FROM \"a\"\"b\"" << true << "a\"b";
    // Statements other than selects pass unchanged, with isSelect false and no source.
    QTest::newRow("DELETE as it stands") << "DELETE FROM t WHERE x=1" << "DELETE FROM t WHERE x=1" << false << "";
    // The semicolon and the doubled apostrophe lie inside the literal, so they end neither the
    // literal nor the statement.
    QTest::newRow("literal with semicolon and quotes")
        << "UPDATE t SET a='x;''y' WHERE b=1" << "UPDATE t SET a='x;''y' WHERE b=1" << false << "";
    // Semicolons between a trigger's BEGIN and END, and the END of a CASE, do not end the text; a
    // statement after the trigger's final END is refused (see refused_data).
    QTest::newRow("a trigger's body holds statements")
        << "CREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u WHERE id=old.id; "
           "UPDATE v SET n=CASE WHEN old.id>0 THEN 1 END; END;"
        << "CREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u WHERE id=old.id; "
           "UPDATE v SET n=CASE WHEN old.id>0 THEN 1 END; END;"
        << false << "";
    // Non-ASCII text survives the round trip through the UTF-8 bytes in tr.sql.
    QTest::newRow("umlauts pass") << "SELECT * FROM t WHERE n='Ärger'" << "SELECT * FROM t WHERE n='Ärger'" << true << "t";
}

void TestDialect::translate()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, isSelect);
    QFETCH(QString, source);
    const TranslatedSql tr = TranslateSql(input);
    QCOMPARE(QString::fromUtf8(tr.sql), output);
    QCOMPARE(tr.isSelect, isSelect);
    QCOMPARE(tr.sourceName, source);
    // keyInsertAt is non-negative exactly when a single source was found.
    QCOMPARE(tr.keyInsertAt >= 0, !source.isEmpty());
}

void TestDialect::keyInsertPoint()
{
    // The key columns go in right before FROM, after the whole select list,
    // so column numbers of the caller's list stay as they are.
    const TranslatedSql tr = TranslateSql(QStringLiteral("SELECT TOP 1 Name, Qty FROM t WHERE Qty>1"));
    // The prefix ends at the blank before FROM and keeps the double space that TOP left.
    QCOMPARE(QString::fromUtf8(tr.sql.left(tr.keyInsertAt)), QStringLiteral("SELECT  Name, Qty "));
    QCOMPARE(QString::fromUtf8(tr.sourceRef), QStringLiteral("t"));
}

void TestDialect::lifted_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // The values are the lifted numbers in the order their ? marks appear.
    QTest::addColumn<QList<double>>("values");

    // The serial of the window's start time, which several rows below lift.
    const double day = MakeSerial(2024, 3, 4, 10, 0, 0);
    // Only CDate in the ISO form is lifted; each becomes ? and adds its serial, so a date alone
    // lifts as midnight.
    QTest::newRow("dates of a window, in order")
        << "SELECT * FROM t WHERE BeginDate >= CDate('2024-03-04 10:00:00') AND BeginDate <CDate('2024-03-04')"
        << "SELECT * FROM t WHERE BeginDate >= ? AND BeginDate <?" << QList<double>{day, MakeSerial(2024, 3, 4)};
    // The sign stays in the text, so -0.0001 binds 0.0001; trailing zeros vanish, so 45355.375000
    // binds 45355.375.
    QTest::newRow("decimals, a minus stays")
        << "SELECT * FROM t WHERE b >= 45355.375000 AND b <= -0.0001"
        << "SELECT * FROM t WHERE b >= ? AND b <= -?" << QList<double>{45355.375, 0.0001};
    // Literals of the outer select list stay, because SQLite names a column without an alias by
    // its expression text.
    QTest::newRow("select list keeps its names")
        << "SELECT CDate('2024-03-04 10:00:00') AS d, 0.5 FROM t WHERE x=0.5"
        << "SELECT CDate('2024-03-04 10:00:00') AS d, 0.5 FROM t WHERE x=?" << QList<double>{0.5};
    QTest::newRow("subquery of the select list keeps its literals")
        << "SELECT (SELECT 1.5 FROM u) AS a FROM t WHERE x < 2.5"
        << "SELECT (SELECT 1.5 FROM u) AS a FROM t WHERE x < ?" << QList<double>{2.5};
    // Integers outside key lists, quoted texts, locale dates and ORDER BY 1 all stay; a bound ? in
    // ORDER BY would be a constant, no longer a column number.
    QTest::newRow("integers, texts and other date forms stay")
        << "SELECT * FROM t WHERE a=1 AND b='2.5' AND c=CDate('04.03.2024') ORDER BY 1"
        << "SELECT * FROM t WHERE a=1 AND b='2.5' AND c=CDate('04.03.2024') ORDER BY 1" << QList<double>{};
    // Only lists made of plain integers alone are lifted; a list with a minus, a subquery or a
    // column stays.
    QTest::newRow("a list of keys")
        << "SELECT * FROM t WHERE +o IN (3,4, 12) AND p IN (SELECT k FROM u) AND q IN (1, -2) AND r IN (5, x)"
        << "SELECT * FROM t WHERE +o IN (?,?, ?) AND p IN (SELECT k FROM u) AND q IN (1, -2) AND r IN (5, x)"
        << QList<double>{3, 4, 12};
    QTest::newRow("TOP with a lifted date")
        << "SELECT TOP 1 * FROM t WHERE d<CDate('2024-03-04 10:00:00')"
        << "SELECT  * FROM t WHERE d<? LIMIT 1" << QList<double>{day};
    QTest::newRow("update and delete")
        << "UPDATE t SET d=CDate('2024-03-04 10:00:00'), q=0.25 WHERE id=3"
        << "UPDATE t SET d=?, q=? WHERE id=3" << QList<double>{day, 0.25};
    QTest::newRow("plan of a select") << "EXPLAIN QUERY PLAN SELECT a FROM t WHERE d<CDate('2024-03-04 10:00:00')"
                                      << "EXPLAIN QUERY PLAN SELECT a FROM t WHERE d<?" << QList<double>{day};
    // A ? already written by the caller turns lifting off for the whole statement.
    QTest::newRow("marks of the caller: nothing lifted")
        << "SELECT * FROM t WHERE a=? AND d<CDate('2024-03-04 10:00:00')"
        << "SELECT * FROM t WHERE a=? AND d<CDate('2024-03-04 10:00:00')" << QList<double>{};
    // A view keeps its literals, since a stored definition cannot hold bound values.
    QTest::newRow("definitions keep their literals")
        << "CREATE VIEW v AS SELECT * FROM t WHERE d<CDate('2024-03-04 10:00:00') AND q>0.5"
        << "CREATE VIEW v AS SELECT * FROM t WHERE d<CDate('2024-03-04 10:00:00') AND q>0.5" << QList<double>{};
    // Digits after a qualifier's dot belong to a name, not a number.
    QTest::newRow("a qualified name's digits stay") << "SELECT * FROM t WHERE t.1x=2"
                                                    << "SELECT * FROM t WHERE t.1x=2" << QList<double>{};
    // Inside a derived table the select list stays but the WHERE is lifted, as is the outer WHERE.
    QTest::newRow("a derived table's select list keeps its literals")
        << "SELECT * FROM (SELECT Price * 1.5, CDate('2024-03-04 10:00:00') FROM t WHERE q>0.5) WHERE Price > 2.5"
        << "SELECT * FROM (SELECT Price * 1.5, CDate('2024-03-04 10:00:00') FROM t WHERE q>?) WHERE Price > ?"
        << QList<double>{0.5, 2.5};
    QTest::newRow("the select list of a compound's second part")
        << "SELECT a FROM t WHERE q>0.5 UNION ALL SELECT 1.5 FROM u WHERE q<0.25"
        << "SELECT a FROM t WHERE q>? UNION ALL SELECT 1.5 FROM u WHERE q<?" << QList<double>{0.5, 0.25};
    // A subquery with no FROM of its own is all select list, so 1.5 stays while the outer WHERE
    // after it is lifted.
    QTest::newRow("a subquery after FROM without its own FROM")
        << "SELECT * FROM t WHERE q > (SELECT 1.5) AND r < 0.5"
        << "SELECT * FROM t WHERE q > (SELECT 1.5) AND r < ?" << QList<double>{0.5};
    // An insert's select list feeds columns, not result names, so it is lifted.
    QTest::newRow("an insert's select list is lifted")
        << "INSERT INTO t (a, d) SELECT 1.5, CDate('2024-03-04 10:00:00') FROM u"
        << "INSERT INTO t (a, d) SELECT ?, ? FROM u" << QList<double>{1.5, day};
    // INDEXED BY turns all lifting off; see indexedByKeepsItsLiterals.
    QTest::newRow("INDEXED BY keeps every literal")
        << "SELECT * FROM t INDEXED BY ix_t WHERE q>1.5 AND d<CDate('2024-03-04 10:00:00') AND k IN (3,4)"
        << "SELECT * FROM t INDEXED BY ix_t WHERE q>1.5 AND d<CDate('2024-03-04 10:00:00') AND k IN (3,4)"
        << QList<double>{};
}

void TestDialect::lifted()
{
    // A list of thousands of keys stays as written.
    QStringList keys;
    // 3000 integer keys make a list that is not lifted at all, although every entry is a plain
    // integer.
    for (int i = 0; i < 3000; ++i)
        keys << QString::number(i);
    const QString many = QStringLiteral("SELECT * FROM t WHERE k IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    QCOMPARE(QString::fromUtf8(TranslateSql(many).sql), many);
    QVERIFY(TranslateSql(many).lifted.empty());

    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QList<double>, values);
    const TranslatedSql tr = TranslateSql(input);
    QCOMPARE(QString::fromUtf8(tr.sql), output);
    QCOMPARE(QList<double>(tr.lifted.begin(), tr.lifted.end()), values);
    // Whole numbers only from lists of keys.
    QCOMPARE(tr.liftedWhole.size(), tr.lifted.size());
    for (size_t i = 0; i < tr.lifted.size(); ++i)
        QCOMPARE(bool(tr.liftedWhole[i]), input.contains(QLatin1String("IN (3")));
    // Without lifting the text stays as written (but for TOP).
    QCOMPARE(TranslateSql(input, false).lifted.size(), size_t(0));
}

namespace {

// A database file of its own with the table t (id, v), open through the
// layer; raw is the same file through plain SQLite.
struct DecimalFile
{
    // Declared first, so the directory and its file outlive the members destroyed before it.
    QTemporaryDir dir;
    std::shared_ptr<Connection> connection;
    sqlite3 *raw = nullptr;

    DecimalFile()
    {
        const QString path = dir.filePath(QStringLiteral("decimals.db"));
        sqlite3_open(QFile::encodeName(path).constData(), &raw);
        // The index on v lets lookups by value go through it as well as through the table.
        sqlite3_exec(raw, "CREATE TABLE t (id INTEGER PRIMARY KEY, v DOUBLE); CREATE INDEX ix_t_v ON t (v)", nullptr,
                     nullptr, nullptr);
        // Opened through the layer after raw has created the table.
        connection = Connection::Open(path);
    }
    ~DecimalFile()
    {
        // The layer's connection is closed before the raw handle.
        connection->Close();
        sqlite3_close(raw);
    }
};

// A decimal of that many significant digits, the point anywhere among them
// or before leading zeros ("0.000123").
QByteArray RandomDecimal(int digits, std::mt19937_64 &rng)
{
    QByteArray mantissa;
    // A first digit from 1 to 9 makes the mantissa hold exactly that many significant digits.
    mantissa.append(char('1' + rng() % 9));
    while (mantissa.size() < digits)
        mantissa.append(char('0' + rng() % 10));
    // before ranges from -3 to digits-1; with digits 6, before -2 and mantissa 123456 the result
    // is "0.00123456", and before 2 gives "12.3456".
    const int before = int(rng() % (digits + 3)) - 3;   // digits before the point; below 0: leading zeros
    if (before <= 0)
        return "0." + QByteArray(-before, '0') + mantissa;
    if (before >= digits)
        return mantissa.left(digits - 1) + '.' + mantissa.right(1);
    return mantissa.left(before) + '.' + mantissa.mid(before);
}

} // namespace

void TestDialect::liftedDecimalsFindTheirRows()
{
    // Stored by the literal as SQLite reads it (an older version, a database
    // tool, a text left unlifted), then found by the same literal through the
    // layer, which binds it: SQLite reads some long decimals a unit in the last
    // place away from their correctly rounded value, and the bound value must
    // be the one it reads.
    DecimalFile file;
    // A fixed seed makes every run store the same literals.
    std::mt19937_64 rng(20240304);
    // This literal is stored first, as id 0, for the UPDATE and DELETE at the end.
    QList<QByteArray> literals{"63.732958"};
    // Twelve digit counts of 20000 each, plus the first literal, give 240001 rows.
    for (int digits = 6; digits <= 17; ++digits)
        for (int i = 0; i < 20000; ++i)
            literals.append(RandomDecimal(digits, rng));
    // One transaction around all the inserts.
    QVERIFY(sqlite3_exec(file.raw, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK);
    // 500 rows go into each INSERT.
    for (qsizetype first = 0; first < literals.size(); first += 500) {
        QByteArray insert = "INSERT INTO t (id, v) VALUES ";
        for (qsizetype i = first; i < std::min(literals.size(), first + 500); ++i)
            insert += (i > first ? ", (" : "(") + QByteArray::number(i) + ", " + literals[i] + ')';
        QVERIFY(sqlite3_exec(file.raw, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
    }
    QVERIFY(sqlite3_exec(file.raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);

    QStringList missed;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        const QString sql = QStringLiteral("SELECT id FROM t WHERE v=") + QString::fromLatin1(literals[i]);
        // The literal must be lifted, so the lookup binds a double instead of SQLite reading the
        // text.
        QVERIFY(!TranslateSql(sql).lifted.empty());
        auto rs = file.connection->OpenRecordset(sql);
        bool found = false;
        // Several rows can hold the same value, so the scan goes on until it reaches id i.
        for (; !rs->EOF_() && !found; rs->MoveNext())
            found = rs->Field(0).toInteger() == i;
        if (!found)
            missed << QString::fromLatin1(literals[i]);
    }
    // The failure reports the count and the first ten missed literals.
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("%1 not found: %2")
                                              .arg(missed.size())
                                              .arg(missed.mid(0, 10).join(QLatin1String(", ")))));
    // Changed by the same literal too.
    QCOMPARE(file.connection->Execute(QStringLiteral("UPDATE t SET v=0.5 WHERE v=63.732958")), 1);
    // id=0 limits the delete to that one row, even if a random literal also stored 0.5.
    QCOMPARE(file.connection->Execute(QStringLiteral("DELETE FROM t WHERE v=0.5 AND id=0")), 1);
}

void TestDialect::nestedColumnsKeepTheirNames()
{
    DecimalFile file;
    file.connection->Execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 2.0), (2, 4.0)"));
    // Each case gives a statement, its expected column names and the first row's first value.
    const struct
    {
        const char *sql;
        QStringList names;
        double firstValue;
    } cases[] = {
        {"SELECT * FROM (SELECT v * 1.5, v + 0.25 AS w FROM t WHERE v > 2.5)", {"v * 1.5", "w"}, 6.0},
        {"SELECT * FROM (SELECT * FROM (SELECT v / 0.5 FROM t) WHERE 1=1) WHERE 1=1", {"v / 0.5"}, 4.0},
        {"SELECT (SELECT max(v) * 0.5 FROM t WHERE v < 3.5) FROM t WHERE v > 3.5", {"(SELECT max(v) * 0.5 FROM t WHERE v < 3.5)"}, 1.0},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        auto rs = file.connection->OpenRecordset(sql);
        QVERIFY2(rs->IsOpen(), c.sql);
        QCOMPARE(rs->FieldCount(), int(c.names.size()));
        for (int f = 0; f < rs->FieldCount(); ++f)
            QCOMPARE(rs->FieldInfo(f).Name(), c.names[f]);
        QVERIFY(!rs->EOF_());
        QCOMPARE(rs->Field(0).toDouble(), c.firstValue);
    }
}

void TestDialect::indexedByKeepsItsLiterals()
{
    // A partial index is used only where the statement holds the literal of
    // its condition; named by INDEXED BY it must be usable or the query fails.
    DecimalFile file;
    // Of these values only 2.0 lies above 1.5 and below 3.5, so id 2 is the single match.
    file.connection->Execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 1.25), (2, 2.0), (3, 3.75)"));
    // Created through raw, after the layer's connection is open.
    sqlite3_exec(file.raw, "CREATE INDEX ix_t_high ON t (v) WHERE v > 1.5", nullptr, nullptr, nullptr);
    const QString sql = QStringLiteral("SELECT id FROM t INDEXED BY ix_t_high WHERE v > 1.5 AND v < 3.5");
    auto rs = file.connection->OpenRecordset(sql);
    QVERIFY(rs->IsOpen());
    // Nothing lifted, so the index's condition v > 1.5 stays in the text, where SQLite can match
    // it.
    QVERIFY(TranslateSql(sql).lifted.empty());
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->Field(0).toInteger(), qint64(2));
    // The same condition lifted runs without the index.
    auto plain = file.connection->OpenRecordset(QStringLiteral("SELECT id FROM t WHERE v > 1.5 AND v < 3.5"));
    QCOMPARE(plain->RecordCount(), 1);
}

void TestDialect::refused_data()
{
    QTest::addColumn<QString>("input");
    // Texts with no statement at all are refused like those with two.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("only a semicolon") << ";";
    QTest::newRow("a second select") << "SELECT 1; SELECT 2";
    QTest::newRow("a drop after a delete") << "DELETE FROM t WHERE a=1; DROP TABLE t";
    // A second statement is found without any blank after the semicolon.
    QTest::newRow("no blank before the second") << "UPDATE t SET a=1;DELETE FROM t";
    QTest::newRow("text not closed") << "SELECT * FROM t WHERE a='abc";
    // The apostrophe after %O closes the literal, so what follows is a second statement.
    QTest::newRow("quote of a search closes the literal")
        << "SELECT * FROM t WHERE a like '%O'; DELETE FROM t; --%'";
    QTest::newRow("name not closed") << "SELECT [abc FROM t";
    QTest::newRow("a statement after a trigger") << "CREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u; END; DROP TABLE t";
    // The END of a CASE inside the body does not hide the statement after the trigger's END.
    QTest::newRow("a statement after a trigger's CASE")
        << "CREATE TRIGGER tr AFTER DELETE ON t BEGIN SELECT CASE WHEN 1 THEN 2 END; END; DROP TABLE t";
    // BEGIN opens a body only inside CREATE TRIGGER; here it is a statement of its own, with
    // another after it.
    QTest::newRow("BEGIN outside a trigger") << "BEGIN; DROP TABLE t";
}

void TestDialect::refused()
{
    QFETCH(QString, input);
    QVERIFY_THROWS_EXCEPTION(DbError, TranslateSql(input));
}

void TestDialect::sqlDate_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("text");
    // A serial counts days from day zero, with the fraction as the time of day: .75 is 18:00 and
    // .5 is 12:00.
    QTest::newRow("date and time") << 45000.75 << "CDate('2023-03-15 18:00:00')";
    QTest::newRow("day zero") << 0.0 << "CDate('1899-12-30 00:00:00')";
    QTest::newRow("a time alone") << 0.5 << "CDate('1899-12-30 12:00:00')";
    // The whole part of -1.25 is the day before day zero, and its fraction still counts forward,
    // as 06:00.
    QTest::newRow("before day zero") << -1.25 << "CDate('1899-12-29 06:00:00')";
    QTest::newRow("last second") << MakeSerial(9999, 12, 31, 23, 59, 59) << "CDate('9999-12-31 23:59:59')";
}

void TestDialect::sqlDate()
{
    QFETCH(double, serial);
    QFETCH(QString, text);
    QCOMPARE(SqlDate(serial), text);
    // The writer's form reads back to the same second.
    double back = 0.0;
    // mid drops the 7 characters of CDate(' and the 2 of '), 9 in all.
    QVERIFY(ReadDateText(text.mid(7, text.size() - 9), &back));
    // The writer writes whole seconds, so an exact comparison holds.
    QCOMPARE(back, serial);
}

void TestDialect::sqlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    // Each apostrophe is doubled and the whole text is wrapped in one pair.
    QTest::newRow("apostrophe") << "O'Brien" << "'O''Brien'";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("two quotes") << "''" << "''''''";
    QTest::newRow("an attempt to end the literal") << "x'; DROP TABLE t; --" << "'x''; DROP TABLE t; --'";
}

void TestDialect::sqlText()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(SqlText(text), literal);
    // Inside a statement the whole text stays one literal.
    const TranslatedSql tr = TranslateSql(QStringLiteral("SELECT * FROM t WHERE a=") + literal);
    // The source t is found only if the literal parsed as one, since a second statement would
    // throw.
    QCOMPARE(tr.sourceName, QStringLiteral("t"));
}

void TestDialect::readDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("serial");
    // The writer's own form, with or without a time; blanks around it are ignored.
    QTest::newRow("own form") << "2024-12-24 18:30:00" << true << MakeSerial(2024, 12, 24, 18, 30, 0);
    QTest::newRow("own form, date alone") << "2024-12-24" << true << MakeSerial(2024, 12, 24);
    QTest::newRow("blanks around") << "  2024-12-24  " << true << MakeSerial(2024, 12, 24);
    // The locale form comes from the de_DE pinned in initTestCase.
    QTest::newRow("locale date") << "24.12.2024" << true << MakeSerial(2024, 12, 24);
    QTest::newRow("locale date and time") << "24.12.2024 18:30" << true << MakeSerial(2024, 12, 24, 18, 30, 0);
    // A time alone lands on day zero.
    QTest::newRow("a time alone") << "18:30" << true << MakeSerial(1899, 12, 30, 18, 30, 0);
    // Impossible days, months and hours are refused, like words and empty text.
    QTest::newRow("no 30 February") << "2024-02-30" << false << 0.0;
    QTest::newRow("no month 13") << "2024-13-01 00:00:00" << false << 0.0;
    QTest::newRow("no hour 24") << "2024-12-24 24:00:00" << false << 0.0;
    QTest::newRow("a word") << "Weihnachten" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestDialect::readDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, serial);
    // The value is checked only when the read succeeds.
    double value = -1.0;
    QCOMPARE(ReadDateText(text, &value), ok);
    if (ok)
        QCOMPARE(value, serial);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
