// kv_Combo without its list: the query text, the value table (ID, Text,
// ListIndex and when Change comes), type-ahead, the keys and Navigate, the
// properties that reach the text box and the button, and the property bag.
#include <QLineEdit>
#include <QSignalSpy>

#include <optional>

#include "combofixture.h"
#include "controls/list/combolist.h"
#include "controls/list/kvlist.h"
#include "platform/codes/inputcodes.h"
#include "platform/component/container.h"
#include "platform/component/propertybag.h"
#include "platform/db/actiondeadline.h"
#include "core/lib/texts.h"

using namespace vlt;
using fixture::Durations;

namespace {

// Counts Change and keeps its last arguments.
struct ChangeLog
{
    // Change passes its values by reference; the log keeps copies taken at the moment of the
    // signal.
    int count = 0;
    Variant id;
    QString text;
    explicit ChangeLog(kv_Combo *c)
    {
        // The combo is the context object, so the connection ends when the combo is destroyed.
        QObject::connect(c, &kv_Combo::Change, c, [this](Variant &i, QString &t) {
            ++count;
            id = i;
            text = t;
        });
    }
};

QString TextOf(int key)
{
    // Looks the key up in the fixture's duration rows, pairs of key and text; a key not in the
    // table gives an empty string.
    for (const auto &r : Durations())
        if (r.first == key)
            return r.second;
    return QString();
}

} // namespace

class TestCombo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The staged program folder supplies the drop-down button's library;
        // withoutTheButtonLibrary swaps it out briefly to test the case without it.
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        // One database file in the temporary folder serves every test of the class and is closed
        // in cleanupTestCase.
        QVERIFY(fixture::MakeComboDatabase(m_dir.filePath(QStringLiteral("combo.mdb"))));
    }
    void cleanupTestCase() { fixture::CloseDatabase(); }

    // Each part is appended only when it is non-empty, and the where part always comes before the
    // order part.
    void getSQLString_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("sql");
        QTest::newRow("select only") << "" << "" << "SELECT * FROM tbl_Durations";
        QTest::newRow("order") << "" << "Minutes" << "SELECT * FROM tbl_Durations Order by Minutes";
        QTest::newRow("where") << "Minutes>60" << "" << "SELECT * FROM tbl_Durations WHERE Minutes>60";
        QTest::newRow("both") << "Minutes>60" << "Minutes DESC"
                              << "SELECT * FROM tbl_Durations WHERE Minutes>60 Order by Minutes DESC";
    }
    void getSQLString()
    {
        QFETCH(QString, where);
        QFETCH(QString, order);
        QFETCH(QString, sql);
        kv_Combo c;
        c.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Durations"));
        c.SetSQLWhere(where);
        c.SetSQLOrder(order);
        QCOMPARE(c.GetSQLString(), sql);
    }

    // The host writes ID: the row's text and position, or nothing at all;
    // never a Change. The combo stands on row 5 before.
    void setID_data()
    {
        // Every key that matches no row, or is not a whole number, leaves the combo with no row:
        // empty text, ListIndex 0 and an integer 0 as ID.
        QTest::addColumn<Variant>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<Variant>("id");
        QTest::newRow("existing key") << Variant(3) << "1.5 Stunden" << 3 << Variant(3);
        QTest::newRow("key of the last row") << Variant(16) << "1_2 Tage" << 16 << Variant(16);
        // The type is checked as well as the value: a key given as text stays text and a whole
        // double stays a double.
        QTest::newRow("key as text keeps its form") << Variant("12") << "10 Stunden" << 12 << Variant("12");
        QTest::newRow("key as whole double") << Variant(4.0) << "2 Stunden" << 4 << Variant(4.0);
        QTest::newRow("no such key") << Variant(999) << "" << 0 << Variant(0);
        QTest::newRow("zero") << Variant(0) << "" << 0 << Variant(0);
        QTest::newRow("null") << Variant::null() << "" << 0 << Variant(0);
        QTest::newRow("empty") << Variant() << "" << 0 << Variant(0);
        QTest::newRow("empty text") << Variant("") << "" << 0 << Variant(0);
        QTest::newRow("not a number") << Variant("abc") << "" << 0 << Variant(0);
        // Text that is not a whole number finds no row, even when part of it would match a key.
        QTest::newRow("SQL in the key") << Variant("3 OR 1=1") << "" << 0 << Variant(0);
        QTest::newRow("fraction") << Variant(2.5) << "" << 0 << Variant(0);
    }
    void setID()
    {
        QFETCH(Variant, given);
        QFETCH(QString, text);
        QFETCH(int, listIndex);
        QFETCH(Variant, id);
        fixture::ComboForm f;
        // The combo first stands on row 5 so that every case moves off a chosen row; the log
        // starts afterwards, so this first SetID is not counted.
        f.combo->SetID(Variant(5));
        QCOMPARE(f.combo->Text(), TextOf(5));
        ChangeLog changes(f.combo);
        f.combo->SetID(given);
        QCOMPARE(f.combo->Text(), text);
        QCOMPARE(f.combo->TextBox()->text(), text);
        QCOMPARE(f.combo->ListIndex(), listIndex);
        QCOMPARE(f.combo->ID().type(), id.type());
        QVERIFY(f.combo->ID().equals(id));
        QCOMPARE(changes.count, 0);
    }

    // ID is also a Qt property; writing an invalid QVariant clears the row just as a null Variant
    // does.
    void setIDByProperty()
    {
        fixture::ComboForm f;
        QVERIFY(f.combo->setProperty("ID", 13));
        QCOMPARE(f.combo->Text(), QStringLiteral("1 Tag"));
        QCOMPARE(f.combo->property("ID").toInt(), 13);
        QVERIFY(f.combo->setProperty("ID", QVariant()));
        QCOMPARE(f.combo->Text(), QString());
        QCOMPARE(f.combo->property("ID").toInt(), 0);
    }

    // Only an empty text resets the key and position; any other text is shown as given while row 6
    // stays chosen, and neither case raises Change.
    void setText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<int>("id");
        QTest::newRow("empty resets") << "" << 0 << 0;
        QTest::newRow("other text keeps the row") << "irgendwas" << 6 << 6;
    }
    void setText()
    {
        QFETCH(QString, given);
        QFETCH(int, listIndex);
        QFETCH(int, id);
        fixture::ComboForm f;
        f.combo->SetID(Variant(6));
        ChangeLog changes(f.combo);
        f.combo->SetText(given);
        QCOMPARE(f.combo->Text(), given);
        QCOMPARE(f.combo->TextBox()->text(), given);
        QCOMPARE(f.combo->ListIndex(), listIndex);
        QCOMPARE(f.combo->ID().toInteger(), qint64(id));
        QCOMPARE(changes.count, 0);
    }

    // Typing into the text box: start key (0 for an empty combo), the whole
    // text selected, then the characters; what stands in the box, the caret,
    // the key and the number of Change events.
    void typeAhead_data()
    {
        // start is the key the combo holds before typing; caret is where the cursor stands
        // afterwards, with nothing selected.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("changes");
        // "1" completes to the first row starting with it, key 2; the rest of the row's text
        // follows the caret unselected.
        QTest::newRow("first letter on an empty combo") << 0 << "1" << "1 Stunde" << 1 << 2 << 1;
        QTest::newRow("letter by letter") << 0 << "10" << "10 Stunden" << 2 << 12 << 2;
        // Matching ignores letter case, but the box shows the row's own text, so "1 t" becomes "1
        // Tag".
        QTest::newRow("letter case of the row") << 0 << "1 t" << "1 Tag" << 3 << 13 << 2;
        QTest::newRow("same row again: no change") << 2 << "1" << "1 Stunde" << 1 << 2 << 0;
        // When no row matches, the box goes back to the text of the row held before and the key
        // stays.
        QTest::newRow("no match restores") << 1 << "x" << "30 Minuten" << 1 << 1 << 0;
        QTest::newRow("no match after a match") << 0 << "2x" << "2 Stunden" << 2 << 4 << 1;
        QTest::newRow("apostrophe matches") << 0 << "Kunde'" << "Kunde's Wahl" << 6 << 14 << 1;
        QTest::newRow("apostrophe without a match") << 1 << "'" << "30 Minuten" << 1 << 1 << 0;
        // Percent, underscore and apostrophe match only themselves, never as pattern characters.
        QTest::newRow("percent is a character") << 1 << "%" << "30 Minuten" << 1 << 1 << 0;
        QTest::newRow("percent matches itself") << 0 << "100%" << "100% Zeit" << 4 << 15 << 3;
        QTest::newRow("underscore is a character") << 0 << "1_" << "1_2 Tage" << 2 << 16 << 2;
    }
    void typeAhead()
    {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        QFETCH(int, id);
        QFETCH(int, changes);
        fixture::ComboForm f;
        f.combo->SetID(Variant(start));
        ChangeLog log(f.combo);
        f.combo->TextBox()->selectAll();
        fixture::Type(f.combo->TextBox(), typed);
        QCOMPARE(f.combo->TextBox()->text(), shown);
        QCOMPARE(f.combo->TextBox()->cursorPosition(), caret);
        QVERIFY(!f.combo->TextBox()->hasSelectedText());
        // The text stays empty only when the combo began without a row and typing found none.
        QCOMPARE(f.combo->Text(), id == start && start == 0 ? QString() : TextOf(id));
        QCOMPARE(f.combo->ID().toInteger(), qint64(id));
        QCOMPARE(log.count, changes);
        if (changes > 0) {
            // After type-ahead the key is a whole number, whatever the field gave.
            QCOMPARE(f.combo->ID().type(), Variant::Type::Integer);
            QCOMPARE(log.id.toInteger(), qint64(id));
            QCOMPARE(log.text, shown);
            // In this table the keys are the row positions, so ListIndex must equal the key.
            QCOMPARE(f.combo->ListIndex(), id);   // keys are positions here
        }
    }

    // Backspace at caret 1 of "2 Stunden" would leave only the tail; the box shows the row's full
    // text again with the caret at 0, the key stays 4 and no Change is raised.
    void backspaceToTheStartRestores()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(4));
        ChangeLog log(f.combo);
        f.combo->TextBox()->setCursorPosition(1);
        fixture::Press(f.combo->TextBox(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QCOMPARE(f.combo->TextBox()->text(), QStringLiteral("2 Stunden"));
        QCOMPARE(f.combo->TextBox()->cursorPosition(), 0);
        QCOMPARE(f.combo->ID().toInteger(), 4);
        QCOMPARE(log.count, 0);
    }

    // Keys in the text box: the start key, the key and shift state, the key,
    // position and text afterwards, and whether Change came.
    void keys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("changes");
        // n is both the row count and the last row's key, because keys are positions in this
        // table.
        const int n = Durations().size();
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("up on an empty combo: first row") << 0 << int(Qt::Key_Up) << none << 1 << 1;
        // Even a step that cannot move raises Change, reporting the row the combo stays on.
        QTest::newRow("up on the first row stays, still a change") << 1 << int(Qt::Key_Up) << none << 1 << 1;
        QTest::newRow("up") << 5 << int(Qt::Key_Up) << none << 4 << 1;
        QTest::newRow("down on an empty combo") << 0 << int(Qt::Key_Down) << none << 1 << 1;
        QTest::newRow("down") << 5 << int(Qt::Key_Down) << none << 6 << 1;
        QTest::newRow("down on the last row stays") << n << int(Qt::Key_Down) << none << n << 1;
        // Paging stops at the ends instead of overrunning; from navigateCodes a page is 20 rows
        // (25 up to 5), so 3 plus a page is capped at n.
        QTest::newRow("page down near the end: last row") << 3 << int(Qt::Key_PageDown) << none << n << 1;
        QTest::newRow("page up near the start: first row") << 12 << int(Qt::Key_PageUp) << none << 1 << 1;
        QTest::newRow("ctrl+home") << 9 << int(Qt::Key_Home) << ctrl << 1 << 1;
        QTest::newRow("ctrl+end") << 2 << int(Qt::Key_End) << ctrl << n << 1;
        // Home and End without Ctrl are left to the text box and do not move the row.
        QTest::newRow("home alone is the text box's") << 9 << int(Qt::Key_Home) << none << 9 << 0;
        QTest::newRow("end alone is the text box's") << 2 << int(Qt::Key_End) << none << 2 << 0;
        QTest::newRow("shift+up still steps") << 5 << int(Qt::Key_Up) << shift << 4 << 1;
        QTest::newRow("enter picks nothing") << 0 << int(Qt::Key_Return) << none << 0 << 0;
    }
    void keys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, id);
        QFETCH(int, changes);
        fixture::ComboForm f;
        f.combo->SetID(Variant(start));
        ChangeLog log(f.combo);
        // Return carries "\r" as its text, as a real keyboard sends it; no other key here carries
        // text.
        fixture::Press(f.combo->TextBox(), key, Qt::KeyboardModifiers(mods),
                       key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QCOMPARE(f.combo->ID().toInteger(), qint64(id));
        // TextOf(0) is empty, which covers the Return case where no row is picked.
        QCOMPARE(f.combo->Text(), TextOf(id));
        QCOMPARE(f.combo->TextBox()->text(), TextOf(id));
        QCOMPARE(f.combo->ListIndex(), id);
        QCOMPARE(log.count, changes);
        if (changes)
            QCOMPARE(log.text, TextOf(id));
    }

    // The navigation codes from the middle of a longer query.
    void navigateCodes_data()
    {
        // Codes 0 to 5 are up, down, first, last, page up and page down, each from key 25 of 40.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        QTest::newRow("up") << 0 << 24;
        QTest::newRow("down") << 1 << 26;
        QTest::newRow("first") << 2 << 1;
        QTest::newRow("last") << 3 << 40;
        QTest::newRow("page up") << 4 << 5;
        QTest::newRow("page down") << 5 << 40;
    }
    void navigateCodes()
    {
        QFETCH(int, code);
        QFETCH(int, position);
        // 40 customers, keys 1 to 40 in key order.
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Clients"));
        for (int k = 1; k <= 40; ++k)
            fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName) VALUES (%1, 'N%2')").arg(k).arg(k, 2, 10, QLatin1Char('0')));
        fixture::ComboForm f;
        f.combo->SetSQLSelect(QStringLiteral("SELECT ClientID, LastName FROM tbl_Clients"));
        f.combo->SetBoundID(QStringLiteral("ClientID"));
        f.combo->SetBoundText(QStringLiteral("LastName"));
        f.combo->SetSQLOrder(QStringLiteral("ClientID"));
        f.combo->SetID(Variant(25));
        // In key order ListIndex equals the key, which the expected positions depend on.
        QCOMPARE(f.combo->ListIndex(), 25);
        f.combo->Navigate(code);
        QCOMPARE(f.combo->ListIndex(), position);
        QCOMPARE(f.combo->ID().toInteger(), qint64(position));
        QCOMPARE(f.combo->Text(), QStringLiteral("N%1").arg(position, 2, 10, QLatin1Char('0')));
    }

    // Navigating on a query that cannot be read keeps key 3 and its text, yet still raises one
    // Change reporting key 3.
    void navigateOnAFailedQuery()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(3));
        f.combo->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Nothing"));
        ChangeLog log(f.combo);
        f.combo->Navigate(1);
        QCOMPARE(f.combo->ID().toInteger(), 3);
        QCOMPARE(f.combo->Text(), TextOf(3));
        QCOMPARE(log.count, 1);
        QCOMPARE(log.id.toInteger(), 3);
    }

    // Choices another workstation's lock kept from being read as the user
    // opens the list, types or steps: nothing changes, no list opens empty,
    // and the user reads why, once.
    void underALock_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("the list dropped down") << QStringLiteral("drop down");
        QTest::newRow("a letter typed") << QStringLiteral("type");
        QTest::newRow("the down arrow") << QStringLiteral("step");
    }
    void underALock()
    {
        QFETCH(QString, action);
        // Installs the texts under these numbers that the report is built from, so the message can
        // be matched below.
        SetText(1166, QStringLiteral("Technische Angabe: @1"));
        SetText(1710, QStringLiteral("Ein anderer Arbeitsplatz arbeitet gerade mit der Datenbank. @1/n/nBitte gleich noch einmal."));
        SetText(1714, QStringLiteral("Die Auswahl dieser Liste konnte nicht gelesen werden."));
        // Shortens the action deadline to 50 milliseconds so the lock is given up quickly rather
        // than waited out.
        db::ActionDeadline::SetBound(50);
        fixture::ComboForm f;
        f.combo->SetID(Variant(3));
        ChangeLog log(f.combo);
        const fixture::Reports reports;
        {
            // The other workstation's lock and the user action both end at the closing brace,
            // before any check is made.
            const fixture::OtherWorkstation other(m_dir.filePath(QStringLiteral("combo.mdb")), true);
            const db::ActionDeadline click;
            if (action == QLatin1String("drop down"))
                f.combo->DropDown();
            else if (action == QLatin1String("type"))
                fixture::Type(f.combo->TextBox(), QStringLiteral("1"));
            else
                f.combo->Navigate(1);
        }
        // Puts the default bound back so later tests wait as usual.
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        QVERIFY(!f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ID().toInteger(), 3);
        QCOMPARE(f.combo->Text(), TextOf(3));
        QCOMPARE(f.combo->TextBox()->text(), TextOf(3));
        // Stepping reports the row it stays on; nothing else changes.
        QVERIFY(log.count == 0 || log.id.toInteger() == 3);
        // Exactly one report: it begins with the lock text and contains both the list's own text
        // and the database's error text.
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY2(reports.entries[0].message.startsWith(QStringLiteral("Ein anderer Arbeitsplatz")), qPrintable(reports.entries[0].message));
        QVERIFY(reports.entries[0].message.contains(QStringLiteral("Die Auswahl dieser Liste konnte nicht gelesen werden.")));
        QVERIFY(reports.entries[0].message.contains(QStringLiteral("database is locked")));

        // The lock gone, the same action reads the choices.
        if (action == QLatin1String("drop down")) {
            f.combo->DropDown();
            QVERIFY(f.combo->IsDroppedDown());
            QCOMPARE(f.combo->ListWindow()->List()->RecordCount(), int(Durations().size()));
        }
        QCOMPARE(reports.entries.size(), 1);
    }

    // A host that can't take the row a Change reports puts the combo back:
    // the key, text and position from before, without a Change; the next
    // step goes on from there. After a stopped read the host learns that the
    // user has been told; after any other change it has not.
    void undoChange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("locked");
        QTest::newRow("the down key") << QStringLiteral("step") << false;
        QTest::newRow("the down key under a lock") << QStringLiteral("step") << true;
        QTest::newRow("a row picked in the list") << QStringLiteral("pick") << false;
        QTest::newRow("a letter typed") << QStringLiteral("type") << false;
    }
    void undoChange()
    {
        QFETCH(QString, action);
        QFETCH(bool, locked);
        SetText(1714, QStringLiteral("Die Auswahl dieser Liste konnte nicht gelesen werden."));
        fixture::ComboForm f;
        f.combo->SetID(Variant(5));
        int changes = 0;
        QList<bool> stopped;
        // The handler undoes the change from inside Change and records ReadStopped as it stands at
        // that moment.
        QObject::connect(f.combo, &kv_Combo::Change, f.combo, [&](Variant &, QString &) {
            ++changes;
            stopped << f.combo->ReadStopped();
            f.combo->UndoChange();
        });
        if (action == QLatin1String("pick")) {
            f.combo->DropDown();
            QVERIFY(f.combo->IsDroppedDown());
            kv_List *list = f.combo->ListWindow()->List();
            // Return in the list takes the row under the cursor, here key 9.
            list->SetCursorID(Variant(9));
            fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            // Reported once the list's handler has returned.
            QCoreApplication::processEvents();
        } else if (action == QLatin1String("type")) {
            // Over the whole text, as the box selects it when it takes the focus.
            f.combo->TextBox()->selectAll();
            fixture::Type(f.combo->TextBox(), QStringLiteral("1"));
        } else {
            db::ActionDeadline::SetBound(50);
            const fixture::Reports reports;
            {
                // The lock is taken only for the locked case; the optional keeps both variants in
                // one block that ends before the checks.
                std::optional<fixture::OtherWorkstation> other;
                if (locked)
                    other.emplace(m_dir.filePath(QStringLiteral("combo.mdb")), true);
                const db::ActionDeadline click;
                fixture::Press(f.combo->TextBox(), Qt::Key_Down);
            }
            db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
            // A report appears only when the step's read was stopped by the lock.
            QCOMPARE(reports.entries.size(), locked ? 1 : 0);
        }
        QCOMPARE(changes, 1);
        // ReadStopped is true during Change only after a stopped read, and is cleared again once
        // the handler has returned.
        QCOMPARE(stopped, QList<bool>{locked});
        QVERIFY(!f.combo->ReadStopped());
        QCOMPARE(f.combo->ID().toInteger(), 5);
        QCOMPARE(f.combo->Text(), TextOf(5));
        QCOMPARE(f.combo->TextBox()->text(), TextOf(5));
        QCOMPARE(f.combo->ListIndex(), 5);
        // The next step starts from the row put back, and is taken.
        QObject::disconnect(f.combo, &kv_Combo::Change, nullptr, nullptr);
        // With the handler gone the next Down starts from the restored row 5 and lands on 6.
        fixture::Press(f.combo->TextBox(), Qt::Key_Down);
        QCOMPARE(f.combo->ID().toInteger(), 6);
        QCOMPARE(f.combo->Text(), TextOf(6));
    }

    // A re-read (a change of the language) shows the row's new text; one that
    // fails or finds no row keeps the key and the text shown.
    void readBoundText_data()
    {
        // The first query prefixes every text with "x" through string concatenation, so a
        // successful re-read is visible in the text.
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text read anew") << "SELECT DurationID, 'x' || DurationText AS DurationText, Minutes "
                                           "FROM tbl_Durations"
                                        << "" << QString(QLatin1Char('x') + TextOf(5));
        // The where clause leaves out the held row, so the re-read finds nothing and the old text
        // must stay.
        QTest::newRow("row gone") << "SELECT * FROM tbl_Durations" << "DurationID <> 5" << TextOf(5);
        QTest::newRow("read fails") << "SELECT * FROM tbl_Nothing" << "" << TextOf(5);
    }
    void readBoundText()
    {
        QFETCH(QString, select);
        QFETCH(QString, where);
        QFETCH(QString, expected);
        fixture::ComboForm f;
        f.combo->SetID(Variant(5));
        f.combo->SetSQLSelect(select);
        f.combo->SetSQLWhere(where);
        ChangeLog log(f.combo);
        f.combo->ReadBoundText();
        QCOMPARE(f.combo->ID().toInteger(), 5);
        QCOMPARE(f.combo->Text(), expected);
        QCOMPARE(f.combo->TextBox()->text(), expected);
        QCOMPARE(log.count, 0);
    }

    void hostTakesTheKey()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(5));
        ChangeLog log(f.combo);
        // The handler gets the key code by reference; setting it to 0 stops the combo from acting
        // on Down, while Up still steps from 5 to 4.
        QObject::connect(f.combo, &kv_Combo::KeyDown, f.combo, [](short &code, short &) {
            if (code == vlt::KeyDown)
                code = 0;
        });
        fixture::Press(f.combo->TextBox(), Qt::Key_Down);
        QCOMPARE(f.combo->ID().toInteger(), 5);
        QCOMPARE(log.count, 0);
        fixture::Press(f.combo->TextBox(), Qt::Key_Up);
        QCOMPARE(f.combo->ID().toInteger(), 4);
    }

    void hostReplacesACharacter()
    {
        fixture::ComboForm f;
        // The character arrives by reference and the combo acts on the replaced one, so typing "x"
        // runs type-ahead for "4".
        QObject::connect(f.combo, &kv_Combo::KeyPress, f.combo, [](short &ascii) {
            if (ascii == 'x')
                ascii = '4';
        });
        fixture::Type(f.combo->TextBox(), QStringLiteral("x"));
        QCOMPARE(f.combo->Text(), QStringLiteral("4 Stunden"));
    }

    void lockedStopsTypingOnly()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        // Locked makes the box read-only, so typing leaves key 2, but Down still steps to 3.
        f.combo->SetLocked(true);
        QVERIFY(f.combo->TextBox()->isReadOnly());
        f.combo->TextBox()->selectAll();
        fixture::Type(f.combo->TextBox(), QStringLiteral("3"));
        QCOMPARE(f.combo->ID().toInteger(), 2);
        fixture::Press(f.combo->TextBox(), Qt::Key_Down);
        QCOMPARE(f.combo->ID().toInteger(), 3);
    }

    void enabledReachesBoxAndButton()
    {
        fixture::ComboForm f;
        // The button exists only when its library was found in the program folder; the message
        // names it.
        QVERIFY2(f.combo->DropDownButton(), "the kv_Command library of the staged program folder");
        f.combo->SetEnabled(false);
        QVERIFY(!f.combo->Enabled());
        QVERIFY(!f.combo->TextBox()->isEnabled());
        // Enabled reaches the button through its Enabled property, since the button is known here
        // only as a QWidget.
        QCOMPARE(f.combo->DropDownButton()->property("Enabled").toBool(), false);
        f.combo->SetEnabled(true);
        QVERIFY(f.combo->TextBox()->isEnabled());
        QCOMPARE(f.combo->DropDownButton()->property("Enabled").toBool(), true);
    }

    void buttonAndLayout()
    {
        fixture::ComboForm f;
        QWidget *b = f.combo->DropDownButton();
        QVERIFY(b);
        // The button's look is set through its properties: a downward triangle as caption, no
        // border and fixed colours.
        QCOMPARE(b->property("Caption").toString(), QString(QChar(0x25BC)));
        QCOMPARE(b->property("ShowBorder").toBool(), false);
        QCOMPARE(b->property("GradientFrom").toUInt(), 0x0090B7C9u);
        QCOMPARE(b->property("GradientOverTo").toUInt(), 0x00CBE4F0u);
        QCOMPARE(b->property("ForeColor").toUInt(), 0x00292A33u);
        QCOMPARE(b->geometry(), QRect(180, 1, 21, 19));
        QCOMPARE(f.combo->TextBox()->geometry(), QRect(3, 2, 196, 18));
        // The combo's back colour is handed on to the button as its CornerColor.
        f.combo->SetBackColor(0x00A2CADD);
        QCOMPARE(b->property("CornerColor").toUInt(), 0x00A2CADDu);
        // The button follows the combo's right edge and height: at 150 x 25 it moves to x 130 and
        // grows to 23 pixels high.
        f.combo->resize(150, 25);
        QCOMPARE(b->geometry(), QRect(130, 1, 21, 23));
    }

    void withoutTheButtonLibrary()
    {
        QTemporaryDir empty;
        // The empty folder is in place only while the combo is built; the staged folder is
        // restored before the checks.
        SetProgramFolder(empty.path());
        fixture::ComboForm f;
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        QVERIFY(!f.combo->DropDownButton());
        f.combo->SetID(Variant(7));
        QCOMPARE(f.combo->Text(), TextOf(7));
        // Without the button the keys still step the rows, and F4 still opens the list, whose
        // window is unloaded again.
        fixture::Press(f.combo->TextBox(), Qt::Key_Down);
        QCOMPARE(f.combo->ID().toInteger(), 8);
        fixture::Press(f.combo->TextBox(), Qt::Key_F4);
        QVERIFY(f.combo->IsDroppedDown());
        f.combo->ListWindow()->Unload();
    }

    void parentForm()
    {
        fixture::ComboForm f;
        auto *panel = new QWidget(&f.form);
        auto *inner = new QWidget(panel);
        // GetParentForm walks up from any widget below the form; nullptr and a QObject without a
        // parent both give nullptr.
        QCOMPARE(f.combo->GetParentForm(f.combo), &f.form);
        QCOMPARE(f.combo->GetParentForm(inner), &f.form);
        QCOMPARE(f.combo->GetParentForm(nullptr), static_cast<QWidget *>(nullptr));
        QObject loose;
        QCOMPARE(f.combo->GetParentForm(&loose), static_cast<QWidget *>(nullptr));
        // Through the container's extender of a placed combo.
        ControlContainer container(&f.form);
        QString error;
        // The container places a second combo, and its site's extender must lead to the same form.
        ControlSite *site = container.Place(QStringLiteral("drp_Placed"), new kv_Combo(panel), &error);
        QVERIFY2(site, qPrintable(error));
        QCOMPARE(f.combo->GetParentForm(site->Extender()), &f.form);
    }

    // In a designer the box shows the control's name; a property write
    // reaches the container under the property's name.
    void sitedInADesigner()
    {
        QWidget form;
        ControlContainer container(&form);
        AmbientProperties ambient;
        // UserMode false puts the combo in design mode, where its box shows the control's name.
        ambient.UserMode = false;
        container.SetAmbient(ambient);
        QString error;
        ControlSite *site = container.Place(QStringLiteral("drp_Duration"), new kv_Combo(&form), &error);
        QVERIFY2(site, qPrintable(error));
        auto *combo = qobject_cast<kv_Combo *>(site->Control());
        QCOMPARE(combo->TextBox()->text(), QStringLiteral("drp_Duration"));
        QCOMPARE(combo->DropDownHeight(), 100);
        QCOMPARE(combo->RowHeight(), 16);
        QSignalSpy changed(&container, &ControlContainer::PropertyChanged);
        combo->SetBoundID(QStringLiteral("DurationID"));
        combo->SetListWidth(300);
        // Each setter raises the container's PropertyChanged once, with the property's name as the
        // second argument, and marks the site dirty.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("BoundID"));
        QCOMPARE(changed.at(1).at(1).toString(), QStringLiteral("ListWidth"));
        QVERIFY(site->IsDirty());
    }

    // Every persisted property survives the bag; defaults stay out of it.
    void bag()
    {
        fixture::ComboForm f;
        kv_Combo fresh;
        // A freshly initialised combo writes nothing, so every key that appears later comes from a
        // changed property.
        fresh.InitProperties();
        PropertyBag defaults;
        fresh.WriteProperties(defaults);
        QCOMPARE(defaults.Keys(), QStringList());

        f.combo->SetID(Variant(6));
        f.combo->SetListWidth(250);
        f.combo->SetSQLWhere(QStringLiteral("Minutes>0"));
        f.combo->SetBackColor(0x8000000F);   // the surface's default, not the text box's
        f.combo->SetForeColor(0x00292A33);
        f.combo->SetBorderStyle(0);
        f.combo->SetBackStyle(0);
        f.combo->SetLocked(true);
        PropertyBag bag;
        f.combo->WriteProperties(bag);
        // The text box's entry carries the colour the surface's default leaves out.
        QCOMPARE(bag.ReadColor(QStringLiteral("BackColor"), 0), 0x8000000Fu);
        kv_Combo copy;
        // Each property read back must equal the original's through the Qt property system, ID
        // included.
        copy.ReadProperties(bag);
        for (const char *p : {"SQLSelect", "SQLWhere", "SQLOrder", "BoundID", "BoundText", "DropDownHeight", "RowHeight",
                              "ListWidth", "ListIndex", "Text", "BackColor", "ForeColor", "BorderStyle", "BackStyle",
                              "Locked"})
            QCOMPARE(copy.property(p), f.combo->property(p));
        QCOMPARE(copy.ID().toInteger(), 6);
        // Reading sets the value without a lookup.
        QCOMPARE(copy.TextBox()->text(), TextOf(6));
        PropertyBag again;
        copy.WriteProperties(again);
        // Writing the copy again must produce exactly the same bag, so nothing is lost or added on
        // the round trip.
        QVERIFY(again == bag);
    }
};

// QTEST_MAIN supplies the application object and runs every private slot in declaration order.
QTEST_MAIN(TestCombo)
#include "test_combo.moc"
