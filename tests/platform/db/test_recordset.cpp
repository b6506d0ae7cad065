// Recordsets: navigation and counts, typed fields, AddNew/Update with the key
// read back, updates while walking, the refusals, Find, Delete, Requery, and
// a read after another program renamed the table's key column, and the
// check of a table's kept description under the query's own lock.

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/forwardrows.h"

#include "platform/db/dbfixture.h"

#include <QtTest>

#include <sqlite3.h>

using namespace vlt;
using namespace vlt::db;

// Registers the program's Variant with Qt's meta-type system, which QTest::addColumn<Variant> and
// QFETCH need so the coercion and refusal rows can carry values of any type.
Q_DECLARE_METATYPE(vlt::Variant)

class TestRecordset : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. It builds the template database that init() copies for each
    // test.
    void initTestCase();
    // Each test starts from an untouched copy of the template, so writes made by one test never
    // show up in another.
    void init();
    void navigation_data();
    void navigation();
    void navigationAtTheEnds_data();
    void navigationAtTheEnds();
    void fields_data();
    void fields();
    void addNewReadsBackTheKey_data();
    void addNewReadsBackTheKey();
    void addNewJoinsTheEnd();
    void updateWhileWalkingAnOrderedRecordset();
    void rowIsFoundAfterItsKeyChanged();
    void pendingChangesAreSavedByAMove();
    void coercion_data();
    void coercion();
    void badValueIsRefused_data();
    void badValueIsRefused();
    void autonumberAssignmentIsRefused();
    void savedQueryAndJoinAreReadOnly_data();
    void savedQueryAndJoinAreReadOnly();
    void failedOpenThenTouch_data();
    void failedOpenThenTouch();
    void statementWithoutRowsGivesClosedRecordset_data();
    void statementWithoutRowsGivesClosedRecordset();
    void optimisticUpdate();
    void deleteKeepsPlace();
    void find_data();
    void find();
    void findRefusesBadCriteria_data();
    void findRefusesBadCriteria();
    void requerySeesOthersRows();
    void closedConnectionKeepsRows();
    void wideRowsKeepEveryValue_data();
    void wideRowsKeepEveryValue();
    void keyColumnRenamedByAnotherProgram_data();
    void keyColumnRenamedByAnotherProgram();
    void cachedTableIsCheckedUnderTheQuerysLock_data();
    void cachedTableIsCheckedUnderTheQuerysLock();
    void marksOfItsOwnTakeTheValues();

private:
    // Each call opens a new connection on the working file. Reading through a new connection shows
    // only what has reached the file, not what a recordset still holds as pending.
    std::shared_ptr<Connection> Open() { return Connection::Open(m_path); }
    // The argument is everything after FROM: a table name, optionally followed by a WHERE clause.
    // For example, Count("t_Items WHERE ItemID=6") is 1 once that row has been written.
    int Count(const QString &where);

    // Holds both the template and the working copy; both go away when the directory object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestRecordset::initTestCase()
{
    // The German locale is pinned because many rows rely on it: the decimal comma ("3,5"), the
    // day.month.year date form ("24.12.2024"), and a sort order that puts Ä next to A.
    VLocale::Pin(QStringLiteral("de_DE"));
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("units.db"));
    // The fixture SQL is run once into the template, so the costly build is not repeated for every
    // test.
    dbtest::CreateDatabase(m_dir.filePath(QStringLiteral("template.db")),
                           QStringLiteral(VLT_SOURCE_DIR "/tests/platform/db/fixtures/units.sql"));
}

void TestRecordset::init()
{
    // Every test on a fresh copy.
    QFile::remove(m_path);
    // QFile::copy refuses to overwrite an existing file, which is why the previous copy is removed
    // first.
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("template.db")), m_path));
}

int TestRecordset::Count(const QString &where)
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT Count(*) AS n FROM ") + where);
    // The count is read through a fresh connection, so only committed rows are counted.
    return int(rs->Field(QStringLiteral("n")).toInteger());
}

// ---------------------------------------------------------------- navigation

void TestRecordset::navigation_data()
{
    // The steps are a comma-separated list of first, last, next, previous and "move N", applied in
    // order after the open.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    // AbsolutePosition is 1-based on a row. The rows expect -1 for an empty result, -2 at BOF and
    // -3 at EOF.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");   // the current row's Name, "-" without one

    // Ordered by ItemID, the five rows are 1 Zeta, 2 alpha, 3 Ärger, 4 Müller, 5 beta; every
    // expected position and name below follows from this order.
    const QString all = QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID");
    QTest::newRow("empty: both ends") << "SELECT * FROM t_Items WHERE ItemID=0" << "" << true << true << -1 << "-";
    // With no rows, MoveFirst is accepted and leaves both ends set rather than raising an error.
    QTest::newRow("empty: MoveFirst stays") << "SELECT * FROM t_Items WHERE ItemID=0" << "first" << true << true << -1
                                            << "-";
    QTest::newRow("opens on the first row") << all << "" << false << false << 1 << "Zeta";
    QTest::newRow("two on") << all << "next,next" << false << false << 3 << "Ärger";
    QTest::newRow("last") << all << "last" << false << false << 5 << "beta";
    // Stepping past the last row lands on EOF; it is not refused. Only a further move from there
    // is refused, which navigationAtTheEnds checks.
    QTest::newRow("past the last: EOF") << all << "last,next" << false << true << -3 << "-";
    QTest::newRow("before the first: BOF") << all << "first,previous" << true << false << -2 << "-";
    QTest::newRow("back from EOF") << all << "last,next,previous" << false << false << 5 << "beta";
    QTest::newRow("on from BOF") << all << "previous,next" << false << false << 1 << "Zeta";
    QTest::newRow("relative forward") << all << "move 2" << false << false << 3 << "Ärger";
    // From row 1, "move 3" reaches row 4 and "move -2" comes back to row 2, which is alpha.
    QTest::newRow("relative back") << all << "move 3,move -2" << false << false << 2 << "alpha";
    // A relative move that overshoots stops at EOF (-3) instead of throwing, unlike any move made
    // once EOF is reached.
    QTest::newRow("relative beyond the end") << all << "move 10" << false << true << -3 << "-";
    QTest::newRow("relative before the start") << all << "last,move -10" << true << false << -2 << "-";
    QTest::newRow("position p as first and p-1 on") << all << "first,move 3" << false << false << 4 << "Müller";
    // Sorted by the language's rules, the order is alpha, Ärger, beta, Müller, Zeta, so two steps
    // on lands on beta. A byte-wise sort would put the upper-case names first.
    QTest::newRow("ordered by text as the language sorts")
        << "SELECT * FROM t_Items ORDER BY Name" << "next,next" << false << false << 3 << "beta";
}

void TestRecordset::navigation()
{
    QFETCH(QString, sql);
    QFETCH(QString, steps);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    QFETCH(int, position);
    QFETCH(QString, name);

    auto rs = Open()->OpenRecordset(sql);
    QVERIFY(rs->IsOpen());
    // SkipEmptyParts makes the empty steps string a no-op, so the opening position is checked as
    // it is. In the fallback branch, mid(5) strips "move " to leave the signed count.
    for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("first"))
            rs->MoveFirst();
        else if (step == QLatin1String("last"))
            rs->MoveLast();
        else if (step == QLatin1String("next"))
            rs->MoveNext();
        else if (step == QLatin1String("previous"))
            rs->MovePrevious();
        else
            rs->Move(step.mid(5).toInt());
    }
    QCOMPARE(rs->BOF_(), bof);
    QCOMPARE(rs->EOF_(), eof);
    QCOMPARE(rs->AbsolutePosition(), position);
    // "-" means there is no current row, and reading a field then has to throw rather than return
    // Null.
    if (name == QLatin1String("-"))
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Field(QStringLiteral("Name")));
    else
        QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), name);
}

void TestRecordset::navigationAtTheEnds_data()
{
    QTest::addColumn<QString>("steps");
    // In each row, every step but the last is expected to succeed and the last one to be refused
    // with ErrNoCurrentRow.
    QTest::newRow("next at EOF") << "last,next,next";
    QTest::newRow("previous at BOF") << "previous,previous";
    QTest::newRow("forward at EOF") << "last,next,move 1";
    QTest::newRow("back at BOF") << "previous,move -1";
    // Even a zero move is refused at EOF, because it still needs a current row.
    QTest::newRow("no move at EOF") << "last,next,move 0";
}

void TestRecordset::navigationAtTheEnds()
{
    QFETCH(QString, steps);
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    const QStringList list = steps.split(QLatin1Char(','));
    for (int i = 0; i < list.size(); ++i) {
        // The lambda captures i by reference, so it always performs the step at the loop's current
        // index.
        auto step = [&] {
            const QString &s = list[i];
            if (s == QLatin1String("last"))
                rs->MoveLast();
            else if (s == QLatin1String("next"))
                rs->MoveNext();
            else if (s == QLatin1String("previous"))
                rs->MovePrevious();
            else
                rs->Move(s.mid(5).toInt());
        };
        if (i + 1 < list.size()) {
            step();
        } else {
            try {
                step();
                // This only runs if the final move did not throw, which would let a move past an
                // end go unnoticed.
                QFAIL("the move past the end went through");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), int(ErrNoCurrentRow));
            }
        }
    }
    // After the refusals the rows are all still there: a refused move leaves the recordset's
    // contents alone.
    QCOMPARE(rs->RecordCount(), 5);
}

// ---------------------------------------------------------------- fields

void TestRecordset::fields_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    // The type is compared as the ADO-style data-type code, and the size as DefinedSize: 20 for
    // the sized Name text and 0 for every other field.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("value");

    const QString first = QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1");
    QTest::newRow("program key") << first << "ItemID" << int(adInteger) << 0 << "1";
    QTest::newRow("sized text") << first << "Name" << int(adVarWChar) << 20 << "Zeta";
    // Field names are looked up without regard to letter case.
    QTest::newRow("name in other letter case") << first << "nAME" << int(adVarWChar) << 20 << "Zeta";
    QTest::newRow("whole number") << first << "Qty" << int(adInteger) << 0 << "5";
    QTest::newRow("short number") << first << "Small" << int(adSmallInt) << 0 << "1";
    QTest::newRow("double") << first << "Price" << int(adDouble) << 0 << "2.5";
    QTest::newRow("flag") << first << "Active" << int(adBoolean) << 0 << "True";
    QTest::newRow("date with time") << first << "Since" << int(adDate) << 0 << "2023-03-15 18:00:00";
    QTest::newRow("memo") << first << "Notes" << int(adLongVarWChar) << 0 << "first";
    // A date with no time part reads back in the canonical form without a time.
    QTest::newRow("date alone") << "SELECT * FROM t_Items WHERE ItemID=2" << "Since" << int(adDate) << 0 << "2023-03-16";
    QTest::newRow("null date") << "SELECT * FROM t_Items WHERE ItemID=3" << "Since" << int(adDate) << 0 << "NULL";
    QTest::newRow("flag off") << "SELECT * FROM t_Items WHERE ItemID=2" << "Active" << int(adBoolean) << 0 << "False";
    QTest::newRow("autonumber") << "SELECT * FROM t_Log WHERE LogID=2" << "LogID" << int(adInteger) << 0 << "2";
    QTest::newRow("through a saved query") << "SELECT * FROM v_Items WHERE ItemID=4" << "Name" << int(adVarWChar) << 20
                                           << "Müller";
    QTest::newRow("count") << "SELECT Count(*) AS n FROM t_Items" << "n" << int(adInteger) << 0 << "5";
    QTest::newRow("maximum of doubles") << "SELECT Max(Price) AS m FROM t_Items" << "m" << int(adDouble) << 0 << "10";
    // Over an empty set the maximum is Null and its type is adVariant, because there is no value
    // to type it by.
    QTest::newRow("maximum of an empty table")
        << "SELECT Max(ItemID) AS m FROM t_Items WHERE ItemID=0" << "m" << int(adVariant) << 0 << "NULL";
    QTest::newRow("condition with a decimal and a date")
        << "SELECT * FROM t_Items WHERE Price = 2.5 AND Since >= CDate('2023-03-15 00:00:00')" << "Name"
        << int(adVarWChar) << 20 << "Zeta";
    // A computed text has the text type but no defined size, unlike the declared Name column's
    // size of 20.
    QTest::newRow("computed text") << "SELECT Name || '!' AS x FROM t_Items WHERE ItemID=1" << "x" << int(adVarWChar) << 0
                                   << "Zeta!";
}

void TestRecordset::fields()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, value);
    auto rs = Open()->OpenRecordset(sql);
    QCOMPARE(int(rs->FieldInfo(field).Type()), type);
    QCOMPARE(rs->FieldInfo(field).DefinedSize(), size);
    QCOMPARE(dbtest::Canonical(rs->Field(field)), value);
    // Looking up a missing field is answered two ways: FieldIndex returns -1, while Field throws
    // ErrFieldNotFound.
    QCOMPARE(rs->FieldIndex(QStringLiteral("NoSuchField")), -1);
    try {
        rs->Field(QStringLiteral("NoSuchField"));
        QFAIL("a missing field was read");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrFieldNotFound));
    }

    // Read one row at a time, the field reads the same; a declared column
    // has the same type (a computed one is typed by each value).
    const auto conn = Open();
    // ForwardRows reads the same statement one row at a time on a second connection. Its columns
    // are taken by the recordset's index, so both must list the fields in the same order.
    ForwardRows rows(*conn, sql);
    QVERIFY(rows.Next());
    const int index = rs->FieldIndex(field);
    QCOMPARE(rows.FieldInfo(index).Name(), rs->FieldInfo(index).Name());
    QCOMPARE(dbtest::Canonical(rows.Field(index)), value);
    // The type check is skipped for adVariant because a computed column in a forward read takes
    // its type from each value, not from a declaration.
    if (rows.FieldInfo(index).Type() != adVariant)
        QCOMPARE(int(rows.FieldInfo(index).Type()), type);
    // A second Next succeeds exactly when the query has more than one row; for a one-row query it
    // has to report the end.
    QCOMPARE(rows.Next(), rs->RecordCount() > 1);
}

// ---------------------------------------------------------------- changes

void TestRecordset::addNewReadsBackTheKey_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyField");
    // This is the key as shown right after AddNew, before anything is assigned: the column's
    // default 0 for a program key, and Null for an autonumber or a table without a key.
    QTest::addColumn<QString>("keyBefore");   // what AddNew shows
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("keyAfter");
    // The check also covers columns that were never assigned: Qty=0 and Active=0 show the defaults
    // were stored.
    QTest::addColumn<QString>("check");       // a count that must be 1 afterwards

    QTest::newRow("program key reads 0 until it is set")
        << "SELECT * FROM t_Items WHERE ItemID=0" << "ItemID" << "0" << "ItemID=6;Name=neu" << "6"
        << "t_Items WHERE ItemID=6 AND Name='neu' AND Qty=0 AND Active=0";
    QTest::newRow("program key left at its default")
        << "SELECT * FROM t_Items WHERE ItemID=0" << "ItemID" << "0" << "Name=ohne" << "0"
        << "t_Items WHERE ItemID=0 AND Name='ohne'";
    QTest::newRow("autonumber read back")
        << "SELECT * FROM t_Log WHERE LogID=0" << "LogID" << "NULL" << "ItemFX=4;Text=drei" << "3"
        << "t_Log WHERE LogID=3 AND Text='drei'";
    QTest::newRow("some columns of the table")
        << "SELECT ItemID, Name FROM t_Items WHERE ItemID=0" << "ItemID" << "0" << "ItemID=7;Name=kurz" << "7"
        << "t_Items WHERE ItemID=7 AND Qty=0";
    QTest::newRow("table without a key") << "SELECT * FROM t_Plain WHERE Num=0" << "Num" << "NULL"
                                         << "Word=z;Num=3" << "3" << "t_Plain WHERE Word='z'";
}

void TestRecordset::addNewReadsBackTheKey()
{
    QFETCH(QString, sql);
    QFETCH(QString, keyField);
    QFETCH(QString, keyBefore);
    QFETCH(QString, assignments);
    QFETCH(QString, keyAfter);
    QFETCH(QString, check);

    // The WHERE clause matches nothing, so the recordset opens at EOF and the added row becomes
    // its only row.
    auto rs = Open()->OpenRecordset(sql);
    QVERIFY(rs->EOF_());
    QVERIFY(rs->IsUpdatable());
    rs->AddNew();
    QCOMPARE(dbtest::Canonical(rs->Field(keyField)), keyBefore);
    for (const QString &a : assignments.split(QLatin1Char(';'))) {
        const QStringList kv = a.split(QLatin1Char('='));
        // Every value is assigned as text ("6", "neu") and converted to the field's type by
        // SetField.
        rs->SetField(kv[0], Variant(kv[1]));
    }
    rs->Update();
    QCOMPARE(dbtest::Canonical(rs->Field(keyField)), keyAfter);
    QCOMPARE(rs->RecordCount(), 1);
    // After Update the new row is current and is the only row, at position 1.
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(Count(check), 1);
}

void TestRecordset::addNewJoinsTheEnd()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY Name"));
    rs->MoveNext();
    rs->AddNew();
    // While an AddNew is pending there is no position (-1), yet EOF stays false because there is a
    // row being built.
    QCOMPARE(rs->AbsolutePosition(), -1);
    QVERIFY(!rs->EOF_());
    rs->SetField(QStringLiteral("ItemID"), 9);
    rs->SetField(QStringLiteral("Name"), QStringLiteral("aaa"));
    // Sorted by Name, "aaa" would come first, but the added row joins the end without re-sorting:
    // RecordCount 6 and position 6.
    rs->Update();
    // Kept at the end, not sorted in, and current.
    QCOMPARE(rs->RecordCount(), 6);
    QCOMPARE(rs->AbsolutePosition(), 6);
    QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), QStringLiteral("aaa"));
    // A cancelled AddNew goes back to where it started.
    rs->MoveFirst();
    rs->AddNew();
    // CancelUpdate discards the new row and returns to the row AddNew started from; the file count
    // staying at 6 shows nothing was written.
    rs->CancelUpdate();
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(Count(QStringLiteral("t_Items")), 6);
}

void TestRecordset::updateWhileWalkingAnOrderedRecordset()
{
    // The renumbering of a sort column: the select list lacks the key, the
    // order is by the column being written, each row is saved before the move.
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT Qty FROM t_Items ORDER BY Qty, ItemID"));
    // The recordset must be updatable even though the select list lacks the ItemID key.
    QVERIFY(rs->IsUpdatable());
    QList<qint64> seen;
    int n = 0;
    // Each row is saved before the move and Qty is both the sort column and the written value. The
    // walk still visits every row once, in the order first read; the order is not rebuilt after
    // each write.
    while (!rs->EOF_()) {
        seen << rs->Field(QStringLiteral("Qty")).toInteger();
        rs->SetField(QStringLiteral("Qty"), (++n) * 10);
        rs->Update();
        rs->MoveNext();
    }
    // 0, 2, 3, 5 and 7 are the original quantities in Qty order. Each becomes 10, 20, and so on,
    // by its place in that walk.
    QCOMPARE(seen, (QList<qint64>{0, 2, 3, 5, 7}));
    QCOMPARE(rs->RecordCount(), 5);
    // Qty 0, 2, 3, 5, 7 belonged to items 4, 5, 2, 1, 3.
    auto check = Open()->OpenRecordset(QStringLiteral("SELECT ItemID, Qty FROM t_Items ORDER BY ItemID"));
    QList<qint64> qty;
    while (!check->EOF_()) {
        qty << check->Field(QStringLiteral("Qty")).toInteger();
        check->MoveNext();
    }
    // Traced back: item 1 had Qty 5 and was fourth (40), item 2 had 3 and was third (30), item 3
    // had 7 and was fifth (50), item 4 had 0 and was first (10), item 5 had 2 and was second (20).
    QCOMPARE(qty, (QList<qint64>{40, 30, 50, 10, 20}));
}

void TestRecordset::rowIsFoundAfterItsKeyChanged()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=5"));
    rs->SetField(QStringLiteral("ItemID"), 50);
    // After this Update the row's key is 50, so the second Update has to find the row by the new
    // key, not by the 5 it was read with.
    rs->Update();
    rs->SetField(QStringLiteral("Name"), QStringLiteral("fünfzig"));
    rs->Update();
    // 'FÜNFZIG' matches the stored 'fünfzig' because text comparison ignores letter case, umlauts
    // included.
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID=50 AND Name='FÜNFZIG'")), 1);
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID=5")), 0);

    // Without a primary key each row is known by its rowid.
    auto plain = Open()->OpenRecordset(QStringLiteral("SELECT Word FROM t_Plain ORDER BY Word DESC"));
    QVERIFY(plain->IsUpdatable());
    // This change is never sent by Update; the following MoveNext saves it.
    plain->SetField(QStringLiteral("Word"), QStringLiteral("z"));
    plain->MoveNext();
    plain->SetField(QStringLiteral("Word"), QStringLiteral("w"));
    plain->Update();
    // In descending Word order the first row was Num 2 and the second Num 1; each got its own new
    // word, so each row was written by its own rowid.
    QCOMPARE(Count(QStringLiteral("t_Plain WHERE Num=2 AND Word='z'")), 1);
    QCOMPARE(Count(QStringLiteral("t_Plain WHERE Num=1 AND Word='w'")), 1);
}

void TestRecordset::pendingChangesAreSavedByAMove()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    rs->SetField(QStringLiteral("Name"), QStringLiteral("Zora"));
    // A pending value is visible in the recordset immediately, but the file does not have it until
    // a move or an Update.
    QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), QStringLiteral("Zora"));
    QCOMPARE(Count(QStringLiteral("t_Items WHERE Name='Zora'")), 0);
    rs->MoveNext();
    QCOMPARE(Count(QStringLiteral("t_Items WHERE Name='Zora'")), 1);
    // CancelUpdate drops them.
    rs->SetField(QStringLiteral("Name"), QStringLiteral("nie"));
    rs->CancelUpdate();
    rs->MoveNext();
    QCOMPARE(Count(QStringLiteral("t_Items WHERE Name='nie'")), 0);
}

void TestRecordset::coercion_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("number text to a number") << "Qty" << Variant("12") << "12";
    // Halves round to the nearest even number: 2.5 is stored as 2, and "3,5" (that is, 3.5) as 4.
    QTest::newRow("halves to even") << "Qty" << Variant(2.5) << "2";
    QTest::newRow("locale decimal comma") << "Qty" << Variant("3,5") << "4";
    QTest::newRow("double from locale text") << "Price" << Variant("1,25") << "1.25";
    QTest::newRow("flag from 1") << "Active" << Variant("1") << "True";
    QTest::newRow("flag from 0") << "Active" << Variant("0") << "False";
    QTest::newRow("flag from a number") << "Active" << Variant(1) << "True";
    QTest::newRow("date from locale text") << "Since" << Variant("24.12.2024 18:30:00") << "2024-12-24 18:30:00";
    QTest::newRow("date from own form") << "Since" << Variant("2024-12-24") << "2024-12-24";
    // 45000.75 is an OLE day number; the .75 is three quarters of a day, so the time is 18:00.
    QTest::newRow("date from a date") << "Since" << Variant::fromDate(45000.75) << "2023-03-15 18:00:00";
    QTest::newRow("a number into a text") << "Name" << Variant(42) << "42";
    // A number going into a text field is written in the locale's form, so 1.5 becomes "1,5".
    QTest::newRow("a decimal into a text, locale form") << "Name" << Variant(1.5) << "1,5";
    QTest::newRow("Null") << "Name" << Variant::null() << "NULL";
    // Twenty characters exactly fill Name's defined size; the refusal rows show that 21 do not
    // fit.
    QTest::newRow("twenty characters fit") << "Name" << Variant(QString(20, QLatin1Char('x'))) << QString(20, QLatin1Char('x'));
    QTest::newRow("short number at its top") << "Small" << Variant(32767) << "32767";
}

// The first recordset and its connection go out of scope at the end of the block, so the second
// read goes to the file and does not see any in-memory value.
void TestRecordset::coercion()
{
    QFETCH(QString, field);
    QFETCH(Variant, value);
    QFETCH(QString, stored);
    {
        auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=5"));
        rs->SetField(field, value);
        rs->Update();
        QCOMPARE(dbtest::Canonical(rs->Field(field)), stored);
    }
    // And so it is in the file.
    auto again = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=5"));
    QCOMPARE(dbtest::Canonical(again->Field(field)), stored);
}

void TestRecordset::badValueIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Variant>("value");
    QTest::newRow("a word for a number") << "Qty" << Variant("abc");
    QTest::newRow("empty for a number") << "Qty" << Variant("");
    QTest::newRow("beyond 32 bits") << "Qty" << Variant(qint64(1) << 40);
    QTest::newRow("beyond 16 bits") << "Small" << Variant(40000);
    // A number written with a thousands separator is refused even though the separator is the
    // locale's own.
    QTest::newRow("grouped number") << "Price" << Variant("1.000,5");
    QTest::newRow("text too long") << "Name" << Variant(QString(21, QLatin1Char('x')));
    QTest::newRow("a word for a date") << "Since" << Variant("Weihnachten");
    QTest::newRow("empty for a date") << "Since" << Variant("");
    // A date with valid digits is still refused when the day does not exist in that month.
    QTest::newRow("no such day") << "Since" << Variant("31.02.2024");
    QTest::newRow("a word for a flag") << "Active" << Variant("vielleicht");
}

void TestRecordset::badValueIsRefused()
{
    QFETCH(QString, field);
    QFETCH(Variant, value);
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    const QString before = dbtest::Canonical(rs->Field(field));
    try {
        rs->SetField(field, value);
        QFAIL("the value was taken");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrBadValue));
        // The error's description has to name the field, so the user can see which value was
        // refused.
        QVERIFY2(e.description().contains(field), qPrintable(e.description()));
    }
    // Nothing pending, nothing lost.
    QCOMPARE(dbtest::Canonical(rs->Field(field)), before);
    // A pending change would be saved by this move, so reading again through a new connection
    // proves the refused value never became pending.
    rs->MoveNext();
    auto again = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    QCOMPARE(dbtest::Canonical(again->Field(field)), before);
}

void TestRecordset::autonumberAssignmentIsRefused()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Log ORDER BY LogID"));
    QVERIFY(rs->FieldInfo(QStringLiteral("LogID")).IsAutoNumber());
    // The autonumber column is marked as not updatable while ordinary columns are updatable.
    // SetField is refused on an existing row and also during AddNew.
    QVERIFY(!rs->FieldInfo(QStringLiteral("LogID")).IsUpdatable());
    QVERIFY(rs->FieldInfo(QStringLiteral("Text")).IsUpdatable());
    try {
        rs->SetField(QStringLiteral("LogID"), 9);
        QFAIL("the autonumber was assigned");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrNotUpdatable));
    }
    rs->AddNew();
    QVERIFY_THROWS_EXCEPTION(DbError, rs->SetField(QStringLiteral("LogID"), 9));
    rs->SetField(QStringLiteral("Text"), QStringLiteral("drei"));
    rs->Update();
    // The fixture's log ends at LogID 2, so the new row gets 3.
    QCOMPARE(rs->Field(QStringLiteral("LogID")).toInteger(), 3);
}

void TestRecordset::savedQueryAndJoinAreReadOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("saved query") << "SELECT * FROM v_Items WHERE ItemID=1";
    QTest::newRow("join") << "SELECT t_Items.Name, t_Log.Text FROM t_Items INNER JOIN t_Log ON t_Log.ItemFX = t_Items.ItemID";
    QTest::newRow("computed column") << "SELECT Name, Qty * 2 AS Twice FROM t_Items";
    QTest::newRow("grouped") << "SELECT Name FROM t_Items GROUP BY Name";
}

void TestRecordset::savedQueryAndJoinAreReadOnly()
{
    QFETCH(QString, sql);
    auto rs = Open()->OpenRecordset(sql);
    QVERIFY(rs->IsOpen());
    QVERIFY(!rs->EOF_());
    QVERIFY(!rs->IsUpdatable());
    QVERIFY(!rs->FieldInfo(0).IsUpdatable());
    // Returns true only for a DbError with ErrNotUpdatable. A call that succeeds returns false,
    // and any other exception type passes through to the test.
    auto refused = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const DbError &e) {
            return e.code() == ErrNotUpdatable;
        }
        return false;
    };
    QVERIFY(refused([&] { rs->SetField(0, QStringLiteral("x")); }));
    QVERIFY(refused([&] { rs->AddNew(); }));
    QVERIFY(refused([&] { rs->Delete(); }));
    // No refused call may have left anything in the file.
    QCOMPARE(Count(QStringLiteral("t_Items WHERE Name='x'")), 0);
}

void TestRecordset::failedOpenThenTouch_data()
{
    QTest::addColumn<QString>("touch");
    // The same failed recordset is touched through each of these members in turn, one data row
    // each.
    for (const char *t : {"EOF", "BOF", "RecordCount", "AbsolutePosition", "MoveFirst", "MoveNext", "Field", "FieldCount",
                          "AddNew", "Update", "Find", "Requery"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestRecordset::failedOpenThenTouch()
{
    QFETCH(QString, touch);
    const QString sql = QStringLiteral("SELECT * FROM t_Nothing WHERE a=1");
    auto rs = Open()->OpenRecordset(sql);
    // A statement that fails still returns a recordset object. It is not open but keeps its Source
    // text.
    QVERIFY(!rs->IsOpen());
    QCOMPARE(rs->Source(), sql);
    try {
        if (touch == QLatin1String("EOF"))
            rs->EOF_();
        else if (touch == QLatin1String("BOF"))
            rs->BOF_();
        else if (touch == QLatin1String("RecordCount"))
            rs->RecordCount();
        else if (touch == QLatin1String("AbsolutePosition"))
            rs->AbsolutePosition();
        else if (touch == QLatin1String("MoveFirst"))
            rs->MoveFirst();
        else if (touch == QLatin1String("MoveNext"))
            rs->MoveNext();
        else if (touch == QLatin1String("Field"))
            rs->Field(QStringLiteral("a"));
        else if (touch == QLatin1String("FieldCount"))
            rs->FieldCount();
        else if (touch == QLatin1String("AddNew"))
            rs->AddNew();
        else if (touch == QLatin1String("Update"))
            rs->Update();
        else if (touch == QLatin1String("Find"))
            rs->Find(QStringLiteral("a=1"));
        else
            rs->Requery();
        // This is reached only if the touch did not throw.
        QFAIL("the failed recordset could be used");
    } catch (const DbError &e) {
        // The error of the open itself, with the database's description.
        QVERIFY2(e.description().contains(QLatin1String("t_Nothing")), qPrintable(e.description()));
    }
    // Close still works on a recordset whose open failed.
    rs->Close();
    QVERIFY(!rs->IsOpen());
}

void TestRecordset::statementWithoutRowsGivesClosedRecordset_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");   // a count that must be 1 afterwards
    // The subquery in the check also requires that exactly one log row remains, so only LogID 1
    // was removed.
    QTest::newRow("DELETE") << "DELETE FROM t_Log WHERE LogID=1" << "t_Log WHERE LogID=2 AND (SELECT Count(*) FROM t_Log)=1";
    QTest::newRow("UPDATE") << "UPDATE t_Items Set Qty=99 WHERE ItemID=2" << "t_Items WHERE ItemID=2 AND Qty=99";
    QTest::newRow("INSERT") << "INSERT INTO t_Log (ItemFX, Text) VALUES (5, 'fünf')" << "t_Log WHERE Text='FÜNF'";
}

void TestRecordset::statementWithoutRowsGivesClosedRecordset()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    auto rs = Open()->OpenRecordset(sql);
    // A statement that returns no rows is still run, and the recordset comes back closed. Using it
    // throws ErrClosed, unlike the failed open above, which rethrows the open's own error.
    QVERIFY(!rs->IsOpen());
    try {
        rs->EOF_();
        QFAIL("the closed recordset could be used");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrClosed));
    }
    QCOMPARE(Count(check), 1);
}

void TestRecordset::optimisticUpdate()
{
    // The two recordsets sit on separate connections and read the same row independently.
    auto mine = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    auto theirs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    theirs->SetField(QStringLiteral("Name"), QStringLiteral("Theirs"));
    theirs->Update();

    // A field the other user did not change goes through, and the row read
    // back shows their change too.
    mine->SetField(QStringLiteral("Qty"), 42);
    // Only Qty changed here and nobody else had touched it since it was read, so the write goes
    // through even though Name changed underneath. The row read back then shows the other user's
    // Name.
    mine->Update();
    QCOMPARE(mine->Field(QStringLiteral("Name")).toText(), QStringLiteral("Theirs"));
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID=1 AND Qty=42 AND Name='Theirs'")), 1);

    // A field they changed since it was read is not overwritten; the change
    // stays pending until it is dropped or read again.
    auto stale = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    // Without this requery, theirs would still hold Qty as first read while the file now holds
    // mine's 42, and its own update would be refused.
    theirs->Requery();
    theirs->SetField(QStringLiteral("Qty"), 7);
    theirs->Update();
    // Their first read is as stale as mine now.
    stale->SetField(QStringLiteral("Qty"), 8);
    // stale read Qty as 42, but the file now holds 7, so its write is refused.
    QVERIFY_THROWS_EXCEPTION(DbError, stale->Update());
    mine->SetField(QStringLiteral("Qty"), 43);
    try {
        mine->Update();
        QFAIL("a changed row was overwritten");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrRowChanged));
    }
    // The refused value stays pending and readable; neither the failure nor anything else drops
    // it.
    QCOMPARE(mine->Field(QStringLiteral("Qty")).toInteger(), 43);
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID=1 AND Qty=7")), 1);
    mine->CancelUpdate();
    // CancelUpdate drops the pending 43 and Requery reads the current 7, after which the same
    // change is accepted.
    mine->Requery();
    QCOMPARE(mine->Field(QStringLiteral("Qty")).toInteger(), 7);
    mine->SetField(QStringLiteral("Qty"), 43);
    mine->Update();
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID=1 AND Qty=43")), 1);
}

void TestRecordset::deleteKeepsPlace()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    rs->MoveNext();   // item 2
    rs->Delete();
    QCOMPARE(rs->RecordCount(), 4);
    // After a Delete the position stays on the removed row: there is no EOF, but reading a field
    // throws until the next move.
    QVERIFY(!rs->EOF_());
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Field(QStringLiteral("Name")));
    rs->MoveNext();
    QCOMPARE(rs->Field(QStringLiteral("ItemID")).toInteger(), 3);
    rs->MoveLast();   // item 5
    rs->Delete();
    // Deleting the last row and stepping back reaches item 4, and stepping on from there reaches
    // EOF.
    rs->MovePrevious();
    QCOMPARE(rs->Field(QStringLiteral("ItemID")).toInteger(), 4);
    rs->MoveNext();
    QVERIFY(rs->EOF_());
    QCOMPARE(Count(QStringLiteral("t_Items")), 3);
    QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemID IN (2, 5)")), 0);

    // A row another user deleted first is reported, not passed over.
    auto other = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemID=1"));
    // The row is deleted through another connection after it was read, so this recordset's Delete
    // no longer finds it and is refused instead of passing silently.
    Open()->Execute(QStringLiteral("DELETE FROM t_Items WHERE ItemID=1"));
    try {
        other->Delete();
        QFAIL("the vanished row was deleted");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrRowChanged));
    }
}

void TestRecordset::find_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<bool>("fromFirst");
    QTest::addColumn<int>("found");   // ItemID, 0 for none
    // The recordset stands on item 2 (ordered by ItemID) before the search.
    QTest::newRow("key") << "ItemID=4" << true << 4;
    QTest::newRow("key with blanks") << " ItemID = 4 " << true << 4;
    // The recordset stands on item 2, alpha. A search from the first row starts at item 1.
    QTest::newRow("text, letter case of umlauts ignored") << "Name = 'MÜLLER'" << true << 4;
    QTest::newRow("type-ahead prefix") << "Name Like 'ä%'" << true << 3;
    QTest::newRow("type-ahead, lower case keyword") << "Name like 'Z%'" << true << 1;
    QTest::newRow("from the current row on") << "Name Like 'z%'" << false << 0;
    // From item 2 (Qty 3), the first row with Qty above 4 is item 3 (Qty 7).
    QTest::newRow("comparison of numbers") << "Qty > 4" << false << 3;
    QTest::newRow("not equal") << "Qty <> 3" << false << 3;
    // Compared as the language sorts, only alpha comes before 'b'. Zeta does not, although 'Z'
    // sorts before 'b' byte-wise.
    QTest::newRow("text ordered as the language sorts") << "Name < 'b'" << true << 2;
    QTest::newRow("a flag by its stored 1") << "Active = 1" << false << 3;
    // Item 1's date is 15 March at 18:00, so the first date on or after 16.03.2023 belongs to item
    // 2.
    QTest::newRow("a date in the locale's form") << "Since >= '16.03.2023'" << true << 2;
    QTest::newRow("Null never matches") << "Price < 1" << true << 0;
    QTest::newRow("no such row") << "Name = 'Niemand'" << true << 0;
    QTest::newRow("a quote inside, doubled") << "Name = 'O''Brien'" << true << 0;
}

void TestRecordset::find()
{
    QFETCH(QString, criteria);
    QFETCH(bool, fromFirst);
    QFETCH(int, found);
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    rs->MoveNext();
    const bool hit = rs->Find(criteria, fromFirst ? FindStart::First : FindStart::Current);
    QCOMPARE(hit, found != 0);
    // A search that finds nothing leaves the recordset at EOF.
    QCOMPARE(rs->EOF_(), found == 0);
    if (found)
        QCOMPARE(rs->Field(QStringLiteral("ItemID")).toInteger(), found);
}

void TestRecordset::findRefusesBadCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("code");
    // The quote inside O'Brien is not doubled, so the text literal ends there and the rest of the
    // criterion cannot be read.
    QTest::newRow("typed quote ends the text") << "Name Like 'O'Brien%'" << int(ErrBadArgument);
    QTest::newRow("text not closed") << "Name = 'abc" << int(ErrBadArgument);
    QTest::newRow("no comparison") << "Name" << int(ErrBadArgument);
    QTest::newRow("no value") << "ItemID=" << int(ErrBadArgument);
    QTest::newRow("a word for a number") << "Qty = 'viele'" << int(ErrBadArgument);
    // An unknown field has its own error code, separate from a badly formed criterion.
    QTest::newRow("no such field") << "Nope=1" << int(ErrFieldNotFound);
}

void TestRecordset::findRefusesBadCriteria()
{
    QFETCH(QString, criteria);
    QFETCH(int, code);
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    rs->MoveNext();
    try {
        rs->Find(criteria);
        QFAIL("the criterion was read");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), code);
    }
    // The position stays where it was.
    QCOMPARE(rs->AbsolutePosition(), 2);
}

void TestRecordset::requerySeesOthersRows()
{
    auto rs = Open()->OpenRecordset(QStringLiteral("SELECT * FROM t_Log ORDER BY LogID"));
    rs->MoveLast();
    Open()->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (3, 'drei')"));
    // The recordset keeps the rows it read, so another connection's insert is invisible until
    // Requery.
    QCOMPARE(rs->RecordCount(), 2);
    rs->Requery();
    QCOMPARE(rs->RecordCount(), 3);
    // Requery returns to the first row and keeps the same Source text.
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(rs->Source(), QStringLiteral("SELECT * FROM t_Log ORDER BY LogID"));

    // A requery that fails keeps the rows it had.
    Open()->Execute(QStringLiteral("DROP TABLE t_Log"));
    // Once the table is dropped the requery fails, but the recordset stays open and keeps its
    // three rows.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Requery());
    QVERIFY(rs->IsOpen());
    QCOMPARE(rs->RecordCount(), 3);
}

void TestRecordset::closedConnectionKeepsRows()
{
    auto conn = Open();
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items ORDER BY ItemID"));
    // Closing the connection leaves the rows already read readable, but Update is refused with
    // ErrClosed.
    conn->Close();
    QCOMPARE(rs->RecordCount(), 5);
    QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), QStringLiteral("Zeta"));
    rs->SetField(QStringLiteral("Qty"), 1);
    try {
        rs->Update();
        QFAIL("written through a closed connection");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(ErrClosed));
    }
    // The pending Qty is dropped before Close; after Close even RecordCount throws.
    rs->CancelUpdate();
    rs->Close();
    QVERIFY_THROWS_EXCEPTION(DbError, rs->RecordCount());
}

void TestRecordset::wideRowsKeepEveryValue_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("a customer's width") << 20;
    QTest::newRow("wider than 240 columns") << 300;
}

void TestRecordset::wideRowsKeepEveryValue()
{
    // Texts of every length around the ones a row keeps inside its record,
    // numbers of every size, Null: as added, as read back by Update, after a
    // change of one field, and after Requery.
    QFETCH(int, columns);
    auto conn = Open();
    // Column 0 is the key WideID. Odd columns are T<n> long texts and even columns are N<n>
    // doubles, for columns fields in all.
    QString create = QStringLiteral("CREATE TABLE t_Wide (WideID LONG NOT NULL DEFAULT 0 PRIMARY KEY");
    for (int c = 1; c < columns; ++c)
        create += c % 2 ? QStringLiteral(", T%1 LONGTEXT").arg(c) : QStringLiteral(", N%1 DOUBLE").arg(c);
    conn->Execute(create + QLatin1Char(')'));
    // Each pair of lengths sits on either side of one step, 12 and 13 and 255 and 256, with 0 and
    // 5000 as the extremes.
    const int lengths[] = {0, 12, 13, 255, 256, 5000};
    const double numbers[] = {0.5, -3.0, 1e15, 70000.0, 128.0};
    // For example, row 1 column 1 gives (1+1)%6=2, a text of 13 'b's. Row 1 column 6 gives
    // (1+6)%7=0, so Null. Row 2 column 2 gives (2+2)%5=4, so 128.0.
    auto expected = [&](int row, int c) -> Variant {
        if (c == 0)
            return Variant(qint64(row));
        if ((row + c) % 7 == 0)
            return Variant::null();
        if (c % 2)
            return Variant(QString(lengths[(row + c) % 6], QChar(u'a' + c % 26)));
        return Variant(numbers[(row + c) % 5]);
    };
    // The first field that differs, or nothing.
    auto differs = [&](const std::shared_ptr<Recordset> &rs, int row) {
        for (int c = 0; c < columns; ++c)
            if (dbtest::Canonical(rs->Field(c)) != dbtest::Canonical(expected(row, c)))
                return QStringLiteral("row %1 column %2: %3").arg(row).arg(c).arg(rs->Field(c).toText().left(20));
        return QString();
    };

    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Wide ORDER BY WideID"));
    for (int row = 1; row <= 12; ++row) {
        rs->AddNew();
        for (int c = 0; c < columns; ++c)
            rs->SetField(c, expected(row, c));
        rs->Update();
        const QString difference = differs(rs, row);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    rs->MoveFirst();
    // From the first row, moving 4 reaches row 5, the row changed next.
    rs->Move(4);
    rs->SetField(1, Variant(QString(300, u'x')));
    rs->Update();
    QCOMPARE(rs->Field(1).toText(), QString(300, u'x'));
    // Putting column 1 back to its expected value lets the check after Requery cover all 12 rows
    // unchanged.
    rs->SetField(1, expected(5, 1));
    rs->Update();
    rs->Requery();
    QCOMPARE(rs->RecordCount(), 12);
    // After Requery the position is back on the first row, so each iteration checks the next row
    // id in WideID order.
    for (int row = 1; row <= 12; ++row) {
        const QString difference = differs(rs, row);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        rs->MoveNext();
    }
}

// ---------------------------------------------------------------- schema

void TestRecordset::keyColumnRenamedByAnotherProgram_data()
{
    // Each value names the moment at which another program renames the key column ItemID to
    // ItemNo.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("updatable");
    // The table's description kept from another text; a statement of the
    // connection has seen the change, so the new keyed text can't be prepared.
    QTest::newRow("before the keyed text is prepared") << "prepare" << true;
    // The keyed text of the same query waits prepared; SQLite prepares it
    // anew at its first step, which fails.
    QTest::newRow("before the waiting keyed statement steps") << "step" << true;
    // Right after the description was read, before the read: the read goes
    // on without the keys.
    QTest::newRow("between the description and the read") << "read" << false;
}

void TestRecordset::keyColumnRenamedByAnotherProgram()
{
    QFETCH(QString, when);
    QFETCH(bool, updatable);
    auto conn = Open();
    const QString sql = QStringLiteral("SELECT Name, Qty FROM t_Items ORDER BY Name");
    // -1 marks that the rename has not run yet. Afterwards it holds sqlite3_exec's result, which
    // must be SQLITE_OK.
    int renamed = -1;
    auto rename = [&] {
        // The rename goes through a raw SQLite handle on the same file, outside the Connection, as
        // another program would.
        sqlite3 *other = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &other);
        renamed = sqlite3_exec(other, "ALTER TABLE t_Items RENAME COLUMN ItemID TO ItemNo", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
    if (when == QLatin1String("prepare")) {
        // Reading SELECT * first stores the table's description on this connection before the
        // rename.
        QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items"))->RecordCount(), 5);
        rename();
        // Any statement of this connection notices the changed schema, so the keyed query prepared
        // next cannot use the stored description.
        conn->Execute(QStringLiteral("UPDATE t_Log SET Text='drei' WHERE LogID=1"));
    } else if (when == QLatin1String("step")) {
        QCOMPARE(conn->OpenRecordset(sql)->RecordCount(), 5);
        rename();
    } else {
        // The description is read under a lock of its own: the rename comes
        // as soon as that lock is given back.
        bool described = false;
        // The observer sees each statement the connection runs. After the table description was
        // read, the ROLLBACK that ends its lock triggers the rename, and the renamed < 0 guard
        // makes sure it runs only once.
        conn->SetStatementObserver([&](const Connection::StatementReport &report) {
            if (report.sql.contains(QLatin1String("pragma_table_info")))
                described = true;
            else if (described && renamed < 0 && report.sql == QLatin1String("ROLLBACK"))
                rename();
        });
    }
    auto rs = conn->OpenRecordset(sql);
    // The observer is cleared at once, so statements run later in the test cannot trigger a second
    // rename.
    conn->SetStatementObserver({});
    QCOMPARE(renamed, SQLITE_OK);
    try {
        QCOMPARE(rs->RecordCount(), 5);
        // Every field of the query, read with or without the keys.
        QCOMPARE(rs->FieldCount(), 2);
        QCOMPARE(rs->FieldInfo(0).Name(), QStringLiteral("Name"));
        QCOMPARE(rs->FieldInfo(1).Name(), QStringLiteral("Qty"));
        QStringList rows;
        for (; !rs->EOF_(); rs->MoveNext())
            rows << rs->Field(0).toText() + QLatin1Char(' ') + rs->Field(1).toText();
        // QStringList::sort compares code points, so upper-case ASCII comes before lower case and
        // Ä comes last; the expected list is in that order.
        rows.sort();
        QCOMPARE(rows, (QStringList{"Müller 0", "Zeta 5", "alpha 3", "beta 2", "Ärger 7"}));
        rs->MoveFirst();
        // In the query's own order by Name, alpha is first.
        QCOMPARE(rs->Field(QStringLiteral("Name")).toText(), QStringLiteral("alpha"));
        QCOMPARE(rs->IsUpdatable(), updatable);
        if (updatable) {
            rs->SetField(QStringLiteral("Qty"), 30);
            rs->Update();
            // alpha is item 2. The write has to reach the row through the key under its new name.
            QCOMPARE(Count(QStringLiteral("t_Items WHERE ItemNo=2 AND Qty=30")), 1);
        }
        // The next read knows the table as it is now.
        auto again = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ItemNo=2"));
        QVERIFY(again->IsUpdatable());
        QCOMPARE(again->Field(QStringLiteral("Name")).toText(), QStringLiteral("alpha"));
    } catch (const DbError &e) {
        // Turns any DbError into a test failure carrying the database's description.
        QFAIL(qPrintable(e.description()));
    }
}

// A table described before is checked against the file's schema inside the
// query's own lock: outside any transaction or read scope a recordset takes
// one lock, also when its query finds no row (whose statement gives its lock
// back as soon as it has stepped) and when the check finds a change.
void TestRecordset::cachedTableIsCheckedUnderTheQuerysLock_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("schemaChanged");
    QTest::addColumn<int>("rows");
    QTest::newRow("rows found") << "Qty > 2" << false << 3;
    QTest::newRow("no row found") << "ItemID = 0" << false << 0;
    QTest::newRow("no row found, schema changed meanwhile") << "ItemID = 0" << true << 0;
}

void TestRecordset::cachedTableIsCheckedUnderTheQuerysLock()
{
    QFETCH(QString, where);
    QFETCH(bool, schemaChanged);
    QFETCH(int, rows);
    auto conn = Open();
    // This first open stores t_Items' description on the connection, which the checked open then
    // reuses.
    QVERIFY(conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items"))->IsUpdatable());
    if (schemaChanged) {
        sqlite3 *other = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &other);
        // A table created through another handle changes the file's schema version, so the stored
        // description has to be read again.
        QCOMPARE(sqlite3_exec(other, "CREATE TABLE t_New (NewID LONG PRIMARY KEY)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // The test depends on the open taking its own lock, so no transaction or read snapshot may be
    // active.
    QVERIFY(!conn->InTransaction() && !conn->InReadSnapshot());
    dbtest::LockCounter locks(conn);
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM t_Items WHERE ") + where);
    const QStringList statements = locks.Statements();
    QVERIFY2(locks.Alone().isEmpty(), qPrintable(locks.Alone().join(QLatin1Char('\n'))));
    // The test expects no statement from Alone() and exactly one lock, even when the query finds
    // no row.
    QCOMPARE(locks.Locks(), 1);
    // The kept description was checked, and read anew only after a change.
    QVERIFY2(statements.contains(QStringLiteral("PRAGMA schema_version")), qPrintable(statements.join(QLatin1Char('\n'))));
    // The table description is read again exactly when the schema changed in between.
    QCOMPARE(statements.filter(QStringLiteral("pragma_table_info")).isEmpty(), !schemaChanged);
    QCOMPARE(rs->RecordCount(), rows);
    QVERIFY(rs->IsUpdatable());
    // All eight columns of t_Items are there, whichever description was used.
    QCOMPARE(rs->FieldCount(), 8);
}

// A text with marks of its own takes the values given for them and keeps its
// literals; one shape with new values runs the statement prepared for it;
// a requery binds them again; a count that doesn't fit is refused.
void TestRecordset::marksOfItsOwnTakeTheValues()
{
    auto conn = Open();
    int runs = 0;
    // runs holds the count from the most recent statement report.
    conn->SetStatementObserver([&runs](const Connection::StatementReport &r) { runs = int(r.runs); });
    const QString sql = QStringLiteral("SELECT ItemID, Price * 2.5 FROM t_Items WHERE Qty >= ? AND Name <> ? "
                                       "ORDER BY ItemID");
    // Items with Qty of at least 3 are 1 (5), 2 (3) and 3 (7, Ärger); excluding Ärger leaves items
    // 1 and 2. Item 1's Price 2.5 times 2.5 gives 6.25.
    auto rs = conn->OpenRecordset(sql, {Variant(3), Variant(QStringLiteral("Ärger"))});
    QVERIFY(rs->IsOpen());
    QCOMPARE(rs->RecordCount(), 2);
    QCOMPARE(rs->Field(0).toInteger(), qint64(1));
    QCOMPARE(rs->Field(1).toDouble(), 6.25);
    // A computed column without an alias is named by its expression text.
    QCOMPARE(rs->FieldInfo(1).Name(), QStringLiteral("Price * 2.5"));
    auto other = conn->OpenRecordset(sql, {Variant(0), Variant(QStringLiteral("Zeta"))});
    QCOMPARE(other->RecordCount(), 4);
    // The same text with new values reuses the statement prepared for it, whose report now shows
    // two runs.
    QCOMPARE(runs, 2);
    conn->Execute(QStringLiteral("UPDATE t_Items SET Qty=9 WHERE ItemID=5"));
    rs->Requery();
    // Item 5 now has Qty 9, and Requery binds 3 and Ärger again, adding item 5 for a count of 3.
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(rs->Field(0).toInteger(), qint64(1));
    conn->SetStatementObserver({});

    // The text has two marks but only one value is given, so the open fails and the recordset
    // cannot be used.
    auto wrong = conn->OpenRecordset(sql, {Variant(3)});
    QVERIFY(!wrong->IsOpen());
    QVERIFY_THROWS_EXCEPTION(DbError, wrong->RecordCount());
}

QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"
