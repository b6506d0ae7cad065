// The data side of the record binding: values into a row through the
// column's type, the bookkeeping fields and the editors' whole-row save.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/recordbinding.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "schemafixture.h"

using vlt::BoundValues;
using vlt::G;
using vlt::Variant;

namespace {

// Runs the query and reads the first column of its first row as an integer; with SELECT Count(*)
// it tells how many rows a table holds after a save.
int Count(const QString &sql)
{
    return int(vlt::OpenRecordset(sql)->Field(0).toInteger());
}

} // namespace

// Each test starts from a new database that init builds and cleanup closes, so rows written by one
// test never reach the next; m_dir holds the database file for the whole run.
class TestRecordBinding : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The locale is pinned once, before any test reads or writes a value.
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
    }

    void init()
    {
        // The database is rebuilt at the same path for every test and made current, so each table
        // holds only what the fixture puts in.
        const QString path = m_dir.filePath(QStringLiteral("binding.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        // SaveBoundRow stamps this name into MutUser, as the first two tests check.
        G().CurrentUserName = QStringLiteral("Anna");
    }

    void cleanup() { fixture::CloseDatabase(); }

    // Key 0 asks for a new row: the key comes back, the text is stored as typed, and the
    // bookkeeping fields Created, MutDate and MutUser are filled in.
    void newRowGetsKeyAndBookkeeping()
    {
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (7, 'Alt')"));
        const int key = vlt::SaveBoundRow(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID"), 0,
                                          {{QStringLiteral("GroupName"), Variant(QStringLiteral("  Stamm "))},
                                           {QStringLiteral("Comments"), Variant(QString())}});
        // 7 is the only key in the table, and the new row gets 8, one past it.
        QCOMPARE(key, 8);
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=8"));
        QCOMPARE(rs->Field("GroupName").toText(), QStringLiteral("  Stamm "));   // as typed
        QCOMPARE(rs->Field("Created").toDate(), vlt::Today());
        QCOMPARE(rs->Field("MutDate").toDate(), vlt::Today());
        QCOMPARE(rs->Field("MutUser").toText(), QStringLiteral("Anna"));
    }

    // A non-zero key updates that row: Created keeps its stored serial while MutDate and MutUser
    // are set anew, and no second row is added.
    void existingRowKeepsCreated()
    {
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName, Created, MutDate, MutUser) "
                                     "VALUES (3, 'Alt', 40000, 40000, 'Ben')"));
        QCOMPARE(vlt::SaveBoundRow(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID"), 3,
                                   {{QStringLiteral("GroupName"), Variant(QStringLiteral("Neu"))}}),
                 3);
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=3"));
        QCOMPARE(rs->Field("GroupName").toText(), QStringLiteral("Neu"));
        // The serial from the INSERT comes back unchanged, so the save never rewrites Created on a
        // row that already exists.
        QCOMPARE(rs->Field("Created").toDate(), 40000.0);
        QCOMPARE(rs->Field("MutDate").toDate(), vlt::Today());
        QCOMPARE(rs->Field("MutUser").toText(), QStringLiteral("Anna"));
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Groups")), 1);
    }

    // The query for GroupID 0 finds no row; AddNew gives a blank row to stamp, and CancelUpdate
    // drops it again, so nothing is stored.
    void stampDropsTheTimeOfDay()
    {
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=0"));
        rs->AddNew();
        // The second argument true marks a new row, so Created is set along with MutDate; the
        // serial given carries 17:45, and only its day must arrive.
        vlt::StampBookkeeping(*rs, true, QStringLiteral("System"), vlt::MakeSerial(2026, 3, 4, 17, 45));
        QCOMPARE(rs->Field("Created").toDate(), vlt::MakeSerial(2026, 3, 4));
        QCOMPARE(rs->Field("MutDate").toDate(), vlt::MakeSerial(2026, 3, 4));
        QCOMPARE(rs->Field("MutUser").toText(), QStringLiteral("System"));
        rs->CancelUpdate();
    }

    void stampSkipsMissingColumns()
    {
        // tbl_Prefs has no bookkeeping: nothing to set, nothing raised.
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Prefs WHERE PrefID=1"));
        // false marks a row that already exists; with no bookkeeping columns in the table the call
        // must neither set nor throw.
        vlt::StampBookkeeping(*rs, false, QStringLiteral("Anna"), vlt::Today());
        // The row still reads its stored text, so the stamp left the current record as it was.
        QCOMPARE(rs->Field("PrefText").toText(), QStringLiteral("Vegetarisch"));
    }

    // Each value is converted to its column's type: the int 2 and the text "5" both arrive as
    // numbers, while the ZIP text keeps its leading zero and the apostrophe in the name comes back
    // unchanged.
    void comboIdsAndTextsTakeTheColumnType()
    {
        // A combo's ID as a number and a text box's digits both land in LONG columns.
        const int key = vlt::SaveBoundRow(QStringLiteral("tbl_Clients"), QStringLiteral("ClientID"), 0,
                                          {{QStringLiteral("SalutationFX"), Variant(2)},
                                           {QStringLiteral("GroupFX"), Variant(QStringLiteral("5"))},
                                           {QStringLiteral("LastName"), Variant(QStringLiteral("O'Brien"))},
                                           {QStringLiteral("ZIP"), Variant(QStringLiteral("01234"))}});
        // The key returned is the new ClientID, used to read the row back.
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=") + QString::number(key));
        QCOMPARE(rs->Field("SalutationFX").toInteger(), 2);
        QCOMPARE(rs->Field("GroupFX").toInteger(), 5);
        QCOMPARE(rs->Field("LastName").toText(), QStringLiteral("O'Brien"));
        QCOMPARE(rs->Field("ZIP").toText(), QStringLiteral("01234"));
    }

    // A row shown by one workstation while another one changes or deletes it.
    void saveMeetsAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("other");   // the other workstation's statement
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("nameAfter");   // "" for no row
        QTest::addColumn<QString>("commentsAfter");
        // With no other statement the save goes through: GroupName becomes "Neu" and Comments keep
        // "alt".
        QTest::newRow("nobody else") << QString() << false << false << "Neu" << "alt";
        QTest::newRow("the shown name changed")
            << "UPDATE tbl_Groups SET GroupName='Fremd' WHERE GroupID=3" << true << false << "Fremd" << "alt";
        // A change in letter case alone still counts as a conflict, so the shown and stored values
        // are compared with case.
        QTest::newRow("only its letter case changed")
            << "UPDATE tbl_Groups SET GroupName='ALT' WHERE GroupID=3" << true << false << "ALT" << "alt";
        // Comments was not among the remembered columns, so its change raises nothing; the save
        // writes only GroupName and leaves the other workstation's "fremd" in place.
        QTest::newRow("a column not shown changed")
            << "UPDATE tbl_Groups SET Comments='fremd' WHERE GroupID=3" << false << false << "Neu" << "fremd";
        // A deleted row is a conflict with deleted() true, and the save does not bring it back;
        // nameAfter "" stands for no row.
        QTest::newRow("the row deleted") << "DELETE FROM tbl_Groups WHERE GroupID=3" << true << true << "" << "";
    }

    void saveMeetsAnotherWorkstation()
    {
        QFETCH(QString, other);
        QFETCH(bool, conflict);
        QFETCH(bool, deleted);
        QFETCH(QString, nameAfter);
        QFETCH(QString, commentsAfter);
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName, Comments) VALUES (3, 'Alt', 'alt')"));
        // RememberRow keeps the row as shown for the GroupName column only; SaveBoundRow later
        // compares the stored row with it and throws RecordConflict when a remembered value
        // differs or the row is gone.
        const vlt::ShownRow shown =
            vlt::RememberRow(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID"), 3,
                             *vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=3")),
                             {QStringLiteral("GroupName")});
        // A second connection to the same file plays the other workstation; its statement runs
        // before the save.
        if (!other.isEmpty())
            vlt::db::Connection::Open(m_dir.filePath(QStringLiteral("binding.mdb")))->Execute(other);

        bool raised = false;
        try {
            // When RecordConflict is thrown the scope ends without Commit; in the conflict rows
            // "Neu" is absent afterwards, so nothing of the save stays.
            vlt::db::TransactionScope scope(G().DbConnection);
            vlt::SaveBoundRow(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID"), 3,
                              {{QStringLiteral("GroupName"), Variant(QStringLiteral("Neu"))}}, &shown);
            scope.Commit();
        } catch (const vlt::RecordConflict &e) {
            raised = true;
            QCOMPARE(e.deleted(), deleted);
            QCOMPARE(e.id(), 3);
            // The changed row and the deleted row both report ErrRowChanged; only deleted() tells
            // them apart.
            QCOMPARE(e.code(), int(vlt::db::ErrRowChanged));
        }
        // raised must equal conflict both ways, so a save that should pass must not throw either.
        QCOMPARE(raised, conflict);
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=3"));
        // EOF_ is true exactly in the row where the record is expected to be deleted.
        QCOMPARE(rs->EOF_(), nameAfter.isEmpty());
        if (!rs->EOF_()) {
            QCOMPARE(rs->Field("GroupName").toText(), nameAfter);
            QCOMPARE(rs->Field("Comments").toText(), commentsAfter);
        }
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Groups")), nameAfter.isEmpty() ? 0 : 1);
    }

    // Key 9 has no row and no shown row is passed; the save still throws and adds nothing, so only
    // key 0 makes a new record.
    void aDeletedRowIsNeverAddedAgain()
    {
        // Even without the row as shown: a key whose row is gone is no new record.
        QVERIFY_THROWS_EXCEPTION(vlt::RecordConflict,
                                 vlt::SaveBoundRow(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID"), 9,
                                                   {{QStringLiteral("GroupName"), Variant(QStringLiteral("x"))}}));
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Groups")), 0);
    }

    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("a tag naming no column") << "tbl_Groups" << "GroupNam" << "x" << int(vlt::db::ErrFieldNotFound);
        // 51 characters are more than the GroupName column takes.
        QTest::newRow("a text too long for its column")
            << "tbl_Groups" << "GroupName" << QString(51, QLatin1Char('x')) << int(vlt::db::ErrBadValue);
        QTest::newRow("a text in a number column") << "tbl_Clients" << "GroupFX" << "viele" << int(vlt::db::ErrBadValue);
        // A table name that carries a second statement is refused with ErrBadArgument; the count
        // on tbl_Clients below succeeds, so that table is still there.
        QTest::newRow("no plain table name") << "tbl_Groups; DROP TABLE tbl_Clients" << "GroupName" << "x"
                                             << int(vlt::db::ErrBadArgument);
    }

    void failuresStoreNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, code);
        // The key column follows the table; the row with the odd table name gets GroupID because
        // its name is not tbl_Clients.
        const QString key = table == QStringLiteral("tbl_Clients") ? QStringLiteral("ClientID") : QStringLiteral("GroupID");
        try {
            // Key 0, so each save would add a new row if it got through.
            vlt::SaveBoundRow(table, key, 0, {{field, Variant(value)}});
            QFAIL("the save went through");
        } catch (const vlt::db::DbError &e) {
            QCOMPARE(e.code(), code);
        }
        // Both tables stay empty: a failed save leaves no partial row behind.
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Groups")), 0);
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Clients")), 0);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestRecordBinding)
#include "test_recordbinding.moc"
