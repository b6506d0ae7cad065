// The reservation list over a fixture database: which reservations a window
// lists for one venue and for all, the search with its marker and its
// no-result message, and the cursor-row commands (edit, delete, cancel of an
// occurrence, print, mail) with the series question and the key they pass on;
// a cancelled row as the list draws it beside a live one.

#include "commandfixture.h"
#include "controls/list/rowink.h"
#include "core/app/languagetext.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/schemafixture.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/codes/palette.h"
#include "platform/db/recordset.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"
#include "reservations/timeselect.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;
using commands::At;
using commands::Exec;

namespace {

// Drives the reservation page against a fixture database in a temporary folder. Each test lists a
// time window for one venue or for all, searches, or presses a cursor-row command, then compares
// the listed keys, the stored rows, the recorded hand-overs and the dialogs the modal script
// logged as form, title and message. init refills the same reservations before every test. List
// sets the global venue, date and window before the page filters, Point puts the cursor on a row,
// and Stored reads back what the database holds.
const double Day = MakeSerial(2024, 3, 4);   // a Monday

// Venue 1 "Saal" has Tisch 1 and Tisch 2, venue 2 "Garten" the Pavillon.
// Reservation 1 takes both tables of the Saal; 4 is a cancelled one; 10 is
// the head of a weekly series with the occurrences 11 and 12.
void Populate()
{
    // Removes object rows first, then reservations, so every test starts from exactly the rows
    // added below.
    Exec(QStringLiteral("DELETE FROM tbl_ResvObjects"));
    Exec(QStringLiteral("DELETE FROM tbl_Reservations"));
    using commands::Resv;
    // A Resv gives the key, the object keys, begin, end, customer text and persons. The persons
    // value is what the search for "4" later finds on rows 1 and 4.
    commands::Add(Resv{1, {1, 2}, At(Day, 10), At(Day, 12), QStringLiteral("Anna Berger"), 4});
    Resv lake{2, {9}, At(Day, 9), At(Day, 10), QStringLiteral("Lake Placid"), 2};
    lake.prefs = QStringLiteral("Kinderstuhl");
    commands::Add(lake);
    Resv obrien{3, {1}, At(Day, 12), At(Day, 14), QStringLiteral("O'Brien"), 6};
    obrien.state = QStringLiteral("Bestätigt");
    commands::Add(obrien);
    Resv cancelled{4, {2}, At(Day, 10, 30), At(Day, 11), QStringLiteral("Carla Lake"), 4};
    cancelled.active = false;
    commands::Add(cancelled);
    // Runs from 23:00 to 01:00 the next day, so a window ending at midnight on Day still lists it.
    commands::Add(Resv{6, {9}, At(Day, 23), At(Day + 1, 1), QStringLiteral("Nacht Eule"), 8});
    // The head lies a week after Day. Its occurrences follow at Day+14 and Day+21, each pointing
    // back to it through parent.
    Resv head{10, {2}, At(Day + 7, 18), At(Day + 7, 20), QStringLiteral("Serie Kurs"), 12};
    head.recurrency = 3;
    commands::Add(head);
    for (int k = 1; k <= 2; ++k) {
        Resv occurrence{10 + k, {2}, At(Day + 7 + 7 * k, 18), At(Day + 7 + 7 * k, 20), QStringLiteral("Serie Kurs"), 12};
        occurrence.parent = 10;
        commands::Add(occurrence);
    }
}

frm_Reservations &Page()
{
    return forms::Get<frm_Reservations>();
}

// Lists the window from..to (decimal hours) of the day for the venue.
void List(int venue, double day, double from, double to)
{
    G().CurrentVenueID = venue;
    // Venue 0 stands for all venues and gets the all-venues caption. The window test checks that
    // the page shows exactly this text.
    G().CurrentVenueText = venue == 0 ? QStringLiteral("Alle Räume") : QStringLiteral("Raum %1").arg(venue);
    G().SelectedDate = day;
    // Puts the window on the time bar first, and SetTimeFilter then lists for it.
    Page().ShowTimeBar(from, to);
    Page().SetTimeFilter();
}

// The keys the list shows, in its order.
QList<int> Listed()
{
    QList<int> ids;
    const auto rs = Page().kvl_Reservations->RecordSet();
    if (!rs || !rs->IsOpen())
        return ids;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        ids << int(rs->Field(QStringLiteral("ReservationID")).toDouble());
    return ids;
}

// Puts the list's cursor on the reservation and selects its row.
void Point(int id)
{
    kv_List &list = *Page().kvl_Reservations;
    list.SetCursorID(Variant(id));
    // A row position above zero means the row is listed, and the check below fails otherwise.
    int from = list.GetRowPos(Variant(id));
    int to = from;
    QVERIFY2(from > 0, "the row is listed");
    list.SelectRange(from, to);
}

// Every reservation as "<id>:<Active>", by key, and the keys that still
// have object rows.
QString Stored()
{
    QStringList rows;
    auto rs = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT ReservationID, Active FROM tbl_Reservations ORDER BY ReservationID"));
    // Active reads as 1 for any nonzero value, so a cancelled row shows as, for example, "4:0".
    // The part after the slash names each key that still has object rows, once.
    for (; !rs->EOF_(); rs->MoveNext())
        rows << QStringLiteral("%1:%2")
                    .arg(rs->Field(QStringLiteral("ReservationID")).toText())
                    .arg(ToLong(rs->Field(QStringLiteral("Active"))) != 0 ? 1 : 0);
    QStringList objects;
    auto ro = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT DISTINCT ReservationFX FROM tbl_ResvObjects ORDER BY ReservationFX"));
    for (; !ro->EOF_(); ro->MoveNext())
        objects << ro->Field(QStringLiteral("ReservationFX")).toText();
    return rows.join(QLatin1Char(' ')) + QStringLiteral(" / ") + objects.join(QLatin1Char(' '));
}

// All eight seeded reservations with only 4 cancelled, each with object rows. This is what Stored
// returns when nothing has changed.
const QString AllStored = QStringLiteral("1:1 2:1 3:1 4:0 6:1 10:1 11:1 12:1 / 1 2 3 4 6 10 11 12");

} // namespace

class TestReservationList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(commands::PrepareListPage(m_dir.filePath(QStringLiteral("data.mdb"))));
        Populate();
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 1.0;
        G().SelectedDate = Day;
        Page().show();
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_EditorReservation>();
        forms::Unload<frm_Reservations>();
        fixture::CloseDatabase();
    }

    // Refilling before every test undoes the deletions, cancellations and added rows of the
    // previous test.
    void init() { Populate(); }

    void columns_data()
    {
        QTest::addColumn<QString>("search");
        // Each column reads as key, header text, sort field, width and format. The window's widths
        // 170+195+60+150+100+210 and the search's 80+170+155+60+130+100+190 both add up to 885:
        // the search adds an 80-wide date column and takes 40, 20 and 20 from customer, reserved
        // and preferences.
        QTest::addColumn<QStringList>("columns");
        // The times are wide enough for an end on a later day.
        QTest::newRow("the window's list") << "" << QStringList{
            "ListDate T115 BeginDate @ 170 0", "ListClient T116 ListClient @ 195 0", "Persons T117 Persons @ 60 4",
            "ListReserved T111 ListReserved @ 150 0", "ListState T112 State @ 100 0", "Prefs T118  210 0"};
        // A search lists many days: each row's date stands before its times.
        QTest::newRow("a search result") << "Serie" << QStringList{
            "BeginDate T115 BeginDate @ 80 10", "ListDate T1104 BeginDate @ 170 0",
            "ListClient T116 ListClient @ 155 0", "Persons T117 Persons @ 60 4",
            "ListReserved T111 ListReserved @ 130 0", "ListState T112 State @ 100 0", "Prefs T118  190 0"};
    }

    void columns()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, columns);
        commands::ModalScript script;
        List(1, Day, 8.0, 10.0);
        // An empty search leaves the window's list as it is.
        if (!search.isEmpty())
            Page().SetFilter(search);
        const kv_List &list = *Page().kvl_Reservations;
        QStringList shown;
        int width = 0;
        for (const auto &e : list.Columns) {
            shown << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(e.key, e.item->ColumnText(), e.item->SQLOrder())
                         .arg(e.item->ColumnWidth())
                         .arg(e.item->FieldFormat());
            width += e.item->ColumnWidth();
        }
        QCOMPARE(shown, columns);
        QCOMPARE(width, 885);
        // A reservation that ends on a later day shows its end whole.
        const QString overMidnight = GetListDateText(MakeSerial(2026, 12, 15, 23, 0), MakeSerial(2026, 12, 16, 0, 30));
        // The date text of a reservation from 23:00 to 00:30 the next day, plus a 12-pixel margin,
        // must fit inside the ListDate width.
        const int needed = QFontMetrics(list.Font()).horizontalAdvance(overMidnight) + 12;
        QVERIFY2(needed <= list.Columns.Item(QStringLiteral("ListDate"))->ColumnWidth(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(overMidnight).arg(needed)));
        // The list keys its rows by ReservationID, jumps to rows by typed letters on LastName, and
        // takes Active as its disabled field.
        QCOMPARE(list.IDField(), QStringLiteral("ReservationID"));
        QCOMPARE(list.KeybSearchField(), QStringLiteral("LastName"));
        QCOMPARE(list.DisabledField(), QStringLiteral("Active"));
        QCOMPARE(list.RowHeight(), 20);
        // The window's list comes back with its own columns.
        Page().btn_RemoveFilter->PerformClick();
        // Removing the filter returns the six window columns and drops the search's extra date
        // column.
        QCOMPARE(list.Columns.Count(), 6);
    }

    void window_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // Overlap is strict: a reservation ending exactly where the window starts, or starting
        // where it ends, is not listed. Rows come in order of their begin.
        QTest::addColumn<QList<int>>("ids");

        // Reservation 1 runs from 10:00 to 12:00 on two tables of the Saal.
        QTest::newRow("overlaps the start, listed once for two objects") << 1 << 0 << 11.0 << 13.0 << QList<int>{1, 3};
        // Reservation 4, 10:30 to 11:00, lies inside 9 to 11 even though it is cancelled. In 11 to
        // 13 it only touches the start, so it stays out.
        QTest::newRow("overlaps the end; the cancelled one too") << 1 << 0 << 9.0 << 11.0 << QList<int>{1, 4};
        QTest::newRow("inside it") << 1 << 0 << 10.5 << 11.5 << QList<int>{1, 4};
        // The order follows the begin: 1 at 10:00, then 4 at 10:30, then 3 at 12:00.
        QTest::newRow("around it") << 1 << 0 << 8.0 << 14.0 << QList<int>{1, 4, 3};
        QTest::newRow("touching its end") << 1 << 0 << 12.0 << 14.0 << QList<int>{3};
        QTest::newRow("touching its begin") << 1 << 0 << 8.0 << 10.0 << QList<int>{};
        // All venues adds reservation 2 of the Garten, 9:00 to 10:00, which comes ahead of 1
        // because it begins earlier.
        QTest::newRow("all venues") << 0 << 0 << 9.0 << 11.0 << QList<int>{2, 1, 4};
        QTest::newRow("all venues, touching") << 0 << 0 << 8.0 << 10.0 << QList<int>{2};
        QTest::newRow("other venue") << 2 << 0 << 9.0 << 11.0 << QList<int>{2};
        QTest::newRow("to midnight reaches into the next day") << 2 << 0 << 22.0 << 24.0 << QList<int>{6};
        // Day+14 holds occurrence 11, from 18:00 to 20:00.
        QTest::newRow("an occurrence of the series") << 1 << 14 << 18.0 << 19.0 << QList<int>{11};
        QTest::newRow("outside everything") << 0 << 1 << 8.0 << 9.0 << QList<int>{};
    }

    void window()
    {
        QFETCH(int, venue);
        QFETCH(int, dayOffset);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<int>, ids);
        List(venue, Day + dayOffset, from, to);
        QCOMPARE(Listed(), ids);
        QCOMPARE(Page().lbl_Venue->Caption(), G().CurrentVenueText);
        QVERIFY(!Page().SearchShown());
        const QString select = Page().kvl_Reservations->SQLSelect();
        // Venue 0 reads the all-venues query. Any other venue reads the single-venue query, whose
        // where clause holds a VenueFX condition.
        QCOMPARE(select, venue == 0 ? QStringLiteral("SELECT * FROM qry_ReservationsAll ")
                                    : QStringLiteral("SELECT * FROM qry_Reservations "));
        QCOMPARE(Page().kvl_Reservations->InitSQLWhere().contains(QLatin1String("VenueFX=")), venue != 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("marker");

        // The search ignores the window, the venue and letter case, and it includes cancelled
        // rows. "lake" finds Lake Placid in the Garten and the cancelled Carla Lake, while the
        // window 8 to 10 lists nothing.
        QTest::newRow("one word, any date and venue") << "lake" << QList<int>{2, 4} << true;
        QTest::newRow("two words in one field") << "carla lake" << QList<int>{4} << true;
        // Kinderstuhl sits only in the preferences of 2, while Lake sits in both customers, and
        // both 2 and 4 come back.
        QTest::newRow("two words in no one field: either") << "Lake Kinderstuhl" << QList<int>{2, 4} << true;
        QTest::newRow("an apostrophe") << "O'Brien" << QList<int>{3} << true;
        QTest::newRow("the state") << "bestätigt" << QList<int>{3} << true;
        QTest::newRow("a number finds the persons") << "4" << QList<int>{1, 4} << true;
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        QFETCH(bool, marker);
        commands::ModalScript script;
        List(1, Day, 8.0, 10.0);
        Page().SetFilter(text);
        QCOMPARE(Listed(), ids);
        QCOMPARE(Page().SearchShown(), marker);
        QCOMPARE(script.shown, QStringList());
        // Back to the window's list.
        Page().btn_RemoveFilter->PerformClick();
        // Removing the filter shows the window 8 to 10 again, where reservation 1 only touches the
        // end.
        QCOMPARE(Listed(), QList<int>{});
        QVERIFY(!Page().SearchShown());
    }

    // A text empty after trimming lists by the time filter again, after a
    // search as on the window's list, and says nothing.
    void blankSearchListsTheWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("empty, after a search") << "" << true;
        QTest::newRow("blanks, after a search") << "   " << true;
        QTest::newRow("a tab and blanks, after a search") << " \t " << true;
        QTest::newRow("blanks on the window's list") << "  " << false;
    }

    void blankSearchListsTheWindow()
    {
        QFETCH(QString, text);
        QFETCH(bool, searchFirst);
        commands::ModalScript script;
        // The window 11 to 13 lists 1 and 3. A blank text must bring back exactly these rows, with
        // the window's query and six columns.
        List(1, Day, 11.0, 13.0);
        if (searchFirst) {
            Page().SetFilter(QStringLiteral("lake"));
            QCOMPARE(Listed(), (QList<int>{2, 4}));
            QVERIFY(Page().SearchShown());
        }
        Page().SetFilter(text);
        QCOMPARE(Listed(), (QList<int>{1, 3}));
        QVERIFY(!Page().SearchShown());
        QCOMPARE(Page().kvl_Reservations->SQLSelect(), QStringLiteral("SELECT * FROM qry_Reservations "));
        QCOMPARE(Page().kvl_Reservations->Columns.Count(), 6);
        QCOMPARE(script.shown, QStringList());
    }

    // The page's kept search, run again as F5 does, finds what a plain search
    // finds whatever the index went through meanwhile: rebuilt from scratch
    // after a lost trigger, then part-built, then whole and caught up.
    void keptSearchStaysExact()
    {
        commands::ModalScript script;
        db::Connection &conn = *G().DbConnection;
        // Builds the search index, adds ten reservations "Lake Nr 30" to "Lake Nr 39" on the next
        // day, and brings the index up to date before the first search.
        BuildSearchIndex(conn);
        for (int id = 30; id < 40; ++id)
            commands::Add(commands::Resv{id, {1}, At(Day + 1, 10), At(Day + 1, 11), QStringLiteral("Lake Nr %1").arg(id), 2});
        UpdateSearchIndex(conn);
        List(1, Day, 8.0, 10.0);
        Page().SetFilter(QStringLiteral("lake"));
        // The reference result comes straight from the search condition applied to the all-venues
        // query, ordered by key.
        const QString plain = QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ")
                              + ReservationSearchCondition(QStringLiteral("lake"), false)
                              + QStringLiteral(" ORDER BY ReservationID");
        // F5 on the list reruns the kept search. The keys are sorted so that only the set is
        // compared, not the list's order.
        const auto pressF5 = [] {
            QTest::keyClick(Page().kvl_Reservations, Qt::Key_F5);
            QList<int> ids = Listed();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        const auto plainKeys = [&plain] {
            QList<int> ids;
            for (const QString &id : fixture::RowTexts(plain))
                ids << id.toInt();
            return ids;
        };
        QCOMPARE(pressF5(), plainKeys());
        // A trigger lost: saves go unnoted until the index is built anew.
        Exec(QStringLiteral("DROP TRIGGER tr_ReservationsSearch_Update"));
        // With the update trigger dropped, this change to Lakeside is not noted in the index, yet
        // the rerun must still match the plain query.
        Exec(QStringLiteral("UPDATE tbl_Reservations SET ListClient = 'Lakeside' WHERE ReservationID = 1"));
        QCOMPARE(pressF5(), plainKeys());
        // Rebuilds the index four rows per part, and the rerun must match after every part. After
        // the second part, a new Lake row, 45, arrives in the middle of the build.
        SetSearchIndexPartRows(4);
        int parts = 0;
        for (bool more = true; more; ++parts) {
            more = UpdateSearchIndexPart(conn);
            QCOMPARE(pressF5(), plainKeys());
            if (parts == 1)
                commands::Add(commands::Resv{45, {2}, At(Day + 2, 10), At(Day + 2, 11), QStringLiteral("Lake spät"), 2});
        }
        // parts counts every call including the last, so more than three shows that the build
        // really ran in pieces.
        QVERIFY(parts > 3);
        // Sets the part size back to 0 before checking that the index is no longer due.
        SetSearchIndexPartRows(0);
        QVERIFY(!SearchIndexDue(conn));
        // A deletion made after the build must drop out of the rerun too.
        Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID = 31"));
        QCOMPARE(pressF5(), plainKeys());
        QCOMPARE(script.shown, QStringList());
        Exec(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX >= 30"));
        Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID >= 30"));
        SetSearchIndexAside(conn);
    }

    void searchWithoutResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a word") << "Zebra";
        QTest::newRow("a quoted word is no number") << "lakes";
        // The quotes stay part of the searched text, which finds nothing and adds no row.
        QTest::newRow("text that tries to end the literal") << "x' OR '1'='1";
    }

    void searchWithoutResult()
    {
        QFETCH(QString, text);
        commands::ModalScript script;
        List(1, Day, 11.0, 13.0);
        Page().SetFilter(text);
        // A search without rows shows one message, T70 with T161 followed by the text. The page
        // then falls back to the window's rows 1 and 3 and hides the search marker.
        QCOMPARE(script.shown, QStringList{QStringLiteral("frm_Dialog|T70|T161 ") + text});
        QCOMPARE(Listed(), (QList<int>{1, 3}));
        QVERIFY(!Page().SearchShown());
    }

    void longSearchesSaySo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Five thousand words and thirty words each get their own message, carrying 200 and 20. A
        // 150-letter text found nowhere shows the no-result message with the text cut to 59
        // letters plus an ellipsis.
        QTest::newRow("5,000 words") << QStringLiteral("lake ").repeated(5000) << "frm_Dialog|T1265|T1263 200";
        QTest::newRow("30 words") << QStringLiteral("lake ").repeated(30) << "frm_Dialog|T1265|T1264 20";
        QTest::newRow("150 characters found nowhere")
            << QString(150, QLatin1Char('z')) << "frm_Dialog|T70|T161 " + QString(59, QLatin1Char('z')) + QChar(0x2026);
    }

    void longSearchesSaySo()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        commands::ModalScript script;
        List(1, Day, 11.0, 13.0);
        Page().SetFilter(text);
        QCOMPARE(script.shown, QStringList{shown});
        QCOMPARE(Listed(), (QList<int>{1, 3}));
        // However long the text, the list's own read does not fail, and the window's rows come
        // back.
        QVERIFY(!Page().kvl_Reservations->ReadFailed());
    }

    void remove_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored");

        // The window 12 to 19 on Day lists only reservation 3. Answering OK removes its row and
        // its objects.
        QTest::newRow("single, yes") << 0 << 3 << "btn_OK" << "frm_Dialog|T154|T156 O'Brien"
                                     << "1:1 2:1 4:0 6:1 10:1 11:1 12:1 / 1 2 4 6 10 11 12";
        QTest::newRow("single, no") << 0 << 3 << "btn_Cancel" << "frm_Dialog|T154|T156 O'Brien" << AllStored;
        // Deleting the head removes all three rows of the series together with their objects.
        QTest::newRow("series head: the whole series") << 7 << 10 << "btn_OK" << "frm_Dialog|T154|T156 Serie Kurs"
                                                       << "1:1 2:1 3:1 4:0 6:1 / 1 2 3 4 6";
        QTest::newRow("occurrence: the whole series") << 14 << 11 << "btn_SelectSerie" << "frm_DialogSerie|T155|T157"
                                                      << "1:1 2:1 3:1 4:0 6:1 / 1 2 3 4 6";
        // Cancelling one occurrence keeps its row and objects but sets Active to 0, which Stored
        // shows as 11:0.
        QTest::newRow("occurrence: this one is cancelled")
            << 14 << 11 << "btn_SelectElement" << "frm_DialogSerie|T155|T157"
            << "1:1 2:1 3:1 4:0 6:1 10:1 11:0 12:1 / 1 2 3 4 6 10 11 12";
        QTest::newRow("occurrence: no answer") << 14 << 11 << "btn_Cancel" << "frm_DialogSerie|T155|T157" << AllStored;
    }

    void remove()
    {
        QFETCH(int, dayOffset);
        QFETCH(int, id);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        commands::ModalScript script;
        // The window 12 to 19 catches reservation 3 on Day and the series row on Day+7, Day+14 or
        // Day+21.
        List(1, Day + dayOffset, 12.0, 19.0);
        Point(id);
        script.Queue(answer);
        Page().btn_Delete->PerformClick();
        QCOMPARE(script.shown.size(), 1);
        // Compares the dialog text without regard to letter case.
        QCOMPARE(script.shown.first().toUpper(), asked.toUpper());
        // The check after this one looks for "<id>:" in the stored text. A deleted key is then
        // missing both there and from the list, while a cancelled one stays in both.
        QCOMPARE(Stored(), stored);
        // The list shows what is stored: a deleted row is gone, a cancelled one stays.
        QCOMPARE(Listed().contains(id), stored.contains(QString::number(id) + QLatin1Char(':')));
    }

    void deleteACancelledOccurrence_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes: the whole series") << "btn_OK" << "1:1 2:1 3:1 4:0 6:1 / 1 2 3 4 6";
        QTest::newRow("no: nothing") << "btn_Cancel" << "1:1 2:1 3:1 4:0 6:1 10:1 11:1 12:0 / 1 2 3 4 6 10 11 12";
    }

    void deleteACancelledOccurrence()
    {
        // Cancelled once through the list: its state reads cancelled.
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        commands::ModalScript script;
        // Day+21 with the window 12 to 19 lists occurrence 12. The first delete cancels it through
        // the series question.
        List(1, Day + 21, 12.0, 19.0);
        Point(12);
        script.Queue(QStringLiteral("btn_SelectElement"));
        Page().btn_Delete->PerformClick();
        // The cancelled state reads as text T1100 in ListState, with Active at 0.
        QCOMPARE(Page().kvl_Reservations->GetFieldValue(Variant(12), QStringLiteral("ListState")).toText(),
                 QStringLiteral("T1100"));
        QCOMPARE(ToLong(Page().kvl_Reservations->GetFieldValue(Variant(12), QStringLiteral("Active"))), 0);

        // Asked again, it offers only what still makes sense: the series.
        Point(12);
        script.Queue(answer);
        Page().btn_Delete->PerformClick();
        // shown keeps the dialogs of both presses. First comes the series question, then, for the
        // now-cancelled occurrence, the plain question T155 with T1101 about the whole series.
        QCOMPARE(script.shown, (QStringList{"frm_DialogSerie|T155|T157", "frm_Dialog|T155|T1101"}));
        QCOMPARE(Stored(), stored);
    }

    void failedDeleteChangesNothing()
    {
        // The reservations can't be deleted: their objects stay too, and the
        // failure is shown once, in an error dialog after the question.
        commands::ModalScript script;
        const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
        // Through a separate connection to the same file, adds a trigger that aborts every delete
        // on tbl_Reservations with the message kept.
        QVERIFY(fixture::RunSql(path, "CREATE TRIGGER keep BEFORE DELETE ON tbl_Reservations "
                                      "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        List(1, Day + 7, 12.0, 19.0);
        Point(10);
        script.Queue(QStringLiteral("btn_OK"));
        Page().btn_Delete->PerformClick();
        QVERIFY(fixture::RunSql(path, "DROP TRIGGER keep;"));
        // The object rows stay as well, so Stored equals the seeded state.
        QCOMPARE(Stored(), AllStored);
        QCOMPARE(script.shown.size(), 2);
        // Two dialogs appear: the question, then one error dialog T30 that carries the database's
        // message.
        QVERIFY(script.shown.last().startsWith(QLatin1String("frm_Dialog|T30|")));
        QVERIFY(script.shown.last().contains(QLatin1String("kept")));
        // The head is still listed in its window on Day+7.
        QCOMPARE(Listed(), QList<int>{10});
    }

    void deleteMeetsAnotherWorkstation_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("other");   // the other workstation's statement
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");

        const QString changed = QStringLiteral("frm_Dialog|T1200|T1260");
        const QString gone = QStringLiteral("frm_Dialog|T1400|T1261");
        const QString persons = QStringLiteral("UPDATE tbl_Reservations SET Persons=9 WHERE ReservationID=");
        const QString remove = QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=");
        // A change by the other workstation brings T1200 with T1260 and changes nothing stored. A
        // deletion brings T1400 with T1261.
        QTest::newRow("single, changed") << 0 << 3 << "btn_OK" << persons + "3" << changed << AllStored;
        // The other side deletes only the reservation row, so key 3 still has objects, as the part
        // after the slash shows.
        QTest::newRow("single, gone") << 0 << 3 << "btn_OK" << remove + "3" << gone
                                      << "1:1 2:1 4:0 6:1 10:1 11:1 12:1 / 1 2 3 4 6 10 11 12";
        QTest::newRow("series from its head, changed") << 7 << 10 << "btn_OK" << persons + "10" << changed
                                                       << AllStored;
        QTest::newRow("series from its head, gone") << 7 << 10 << "btn_OK" << remove + "10" << gone
                                                    << "1:1 2:1 3:1 4:0 6:1 11:1 12:1 / 1 2 3 4 6 10 11 12";
        QTest::newRow("whole series from an occurrence, changed")
            << 14 << 11 << "btn_SelectSerie" << persons + "11" << changed << AllStored;
        QTest::newRow("occurrence cancelled, changed")
            << 14 << 11 << "btn_SelectElement" << persons + "11" << changed << AllStored;
        // Gone, it no longer reads as an occurrence: the plain question comes.
        QTest::newRow("occurrence, gone")
            << 14 << 11 << "btn_OK" << remove + "11" << gone
            << "1:1 2:1 3:1 4:0 6:1 10:1 12:1 / 1 2 3 4 6 10 11 12";
        // Appended to the DELETE, this removes the head and both occurrences at once, while all
        // their objects remain.
        QTest::newRow("occurrence, its whole series gone")
            << 14 << 11 << "btn_OK" << remove + "10 OR RepParentID=10" << gone
            << "1:1 2:1 3:1 4:0 6:1 / 1 2 3 4 6 10 11 12";
    }

    void deleteMeetsAnotherWorkstation()
    {
        // Another workstation changes or deletes the row while the question
        // waits: nothing is deleted or cancelled, the user reads why, and the
        // list shows the rows as they now are.
        QFETCH(int, dayOffset);
        QFETCH(int, id);
        QFETCH(QString, answer);
        QFETCH(QString, other);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        commands::ModalScript script;
        List(1, Day + dayOffset, 12.0, 19.0);
        Point(id);
        const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
        // Runs the other statement after the cursor is set and before Delete is pressed.
        QVERIFY(fixture::RunSql(path, other.toUtf8()));
        script.Queue(answer);
        Page().btn_Delete->PerformClick();
        QCOMPARE(script.shown.size(), 2);
        QCOMPARE(script.shown.last().toUpper(), told.toUpper());
        QCOMPARE(Stored(), stored);
        // A changed row is listed again with 9 persons, and a deleted row is no longer listed.
        QCOMPARE(Listed().contains(id), other.startsWith(QLatin1String("UPDATE")));
        if (other.startsWith(QLatin1String("UPDATE")))
            QCOMPARE(ToLong(Page().kvl_Reservations->GetFieldValue(Variant(id), QStringLiteral("Persons"))), 9);
    }

    // Under another workstation's lock the page says on its notice line what
    // it could not read (the reservations, and the next day's opening hours),
    // why and that it reads again, once, with the database's words on the
    // detail line; the list itself says it could not read its rows. Freed,
    // the next listing reads them and the notice goes.
    void noticeUnderLock()
    {
        // Loads the five texts the notice uses from the German file, turning each /n into a line
        // break.
        for (const int n : {1166, 1430, 1641, 1642, 1665})
            SetText(n, LanguageFileText(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"), n)
                           .replace(QStringLiteral("/n"), QStringLiteral("\r\n")));
        List(1, Day, 9.0, 13.0);
        forms::Label *notice = Page().lbl_Notice;
        QVERIFY(notice->isHidden());
        // Drops the busy timeout to 100 while the other connection holds its lock, so the read
        // gives up quickly, and restores it afterwards.
        const int timeout = G().DbConnection->BusyTimeout();
        G().DbConnection->SetBusyTimeout(100);
        {
            // The lock lasts only until the closing brace, so the listing of Day+1 inside the
            // block cannot read.
            const fixture::OtherWorkstation other(m_dir.filePath(QStringLiteral("data.mdb")), true);
            List(1, Day + 1, 9.0, 13.0);
        }
        G().DbConnection->SetBusyTimeout(timeout);
        QVERIFY(Page().kvl_Reservations->ReadFailed());
        QVERIFY(!notice->isHidden());
        const QString said = notice->Caption();
        // main holds every line of the notice except the last, which is the detail line.
        const QString main = said.section(QLatin1Char('\n'), 0, -2);
        QVERIFY2(main.contains(GetText(1665)) && main.contains(GetText(1641)), qPrintable(said));
        // Text 1642 must appear exactly once in the main lines.
        QCOMPARE(main.count(GetText(1642)), 1);
        // The database's own words stay off the main lines and appear only on the detail line,
        // through text 1166.
        QVERIFY2(!main.contains(QStringLiteral("locked")), qPrintable(said));
        QCOMPARE(said.section(QLatin1Char('\n'), -1), GetText(1166, QStringLiteral("database is locked")));

        // With the lock gone, listing again reads the rows and hides the notice.
        List(1, Day + 1, 9.0, 13.0);
        QVERIFY(!Page().kvl_Reservations->ReadFailed());
        QVERIFY(notice->isHidden());
    }

    void deleteKey()
    {
        commands::ModalScript script;
        List(1, Day, 12.0, 14.0);
        Point(3);
        script.Queue(QStringLiteral("btn_OK"));
        // Sends 46, the Windows virtual-key code of Delete, with no shift state.
        short key = 46, shift = 0;
        Page().kvl_Reservations->SendKey(key, shift);
        QCOMPARE(script.shown.size(), 1);
        // Reservation 3 is gone, so Stored no longer starts with the first three keys.
        QVERIFY(!Stored().startsWith(QLatin1String("1:1 2:1 3:1")));
        QCOMPARE(Listed(), QList<int>{});
    }

    void handOver_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");   // the series question's, empty when not asked
        QTest::addColumn<QStringList>("calls");

        // Each recorded call names the action and the key. For the editor, two flags follow: 1 0
        // for a single or a whole series, and 0 1 for one occurrence alone, matching what
        // opensTheEditor reads on the editor.
        QTest::newRow("edit a single") << 0 << 3 << "btn_Edit" << "" << QStringList{"editor 3 1 0"};
        QTest::newRow("edit a series head") << 7 << 10 << "btn_Edit" << "" << QStringList{"editor 10 1 0"};
        QTest::newRow("edit an occurrence: the series")
            << 14 << 11 << "btn_Edit" << "btn_SelectSerie" << QStringList{"editor 10 1 0"};
        QTest::newRow("edit an occurrence: this one")
            << 14 << 11 << "btn_Edit" << "btn_SelectElement" << QStringList{"editor 11 0 1"};
        QTest::newRow("edit an occurrence: no answer") << 14 << 11 << "btn_Edit" << "btn_Cancel" << QStringList{};
        QTest::newRow("print a single") << 0 << 3 << "btn_Print" << "" << QStringList{"print 3"};
        // Printing or mailing an occurrence passes its head's key and asks nothing.
        QTest::newRow("print an occurrence: its head") << 14 << 11 << "btn_Print" << "" << QStringList{"print 10"};
        QTest::newRow("mail a single") << 0 << 3 << "btn_SendMail" << "" << QStringList{"mail 3"};
        QTest::newRow("mail an occurrence: its head") << 21 << 12 << "btn_SendMail" << "" << QStringList{"mail 10"};
    }

    void handOver()
    {
        QFETCH(int, dayOffset);
        QFETCH(int, id);
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QStringList, calls);
        commands::ModalScript script;
        commands::RecordedActions actions;
        List(1, Day + dayOffset, 12.0, 19.0);
        Point(id);
        if (!answer.isEmpty())
            script.Queue(answer);
        Page().findChild<forms::PushButton *>(button)->PerformClick();
        QCOMPARE(actions.calls, calls);
        // Only editing an occurrence asks the series question, T175 with T159.
        QCOMPARE(script.shown, answer.isEmpty() ? QStringList() : QStringList{"frm_DialogSerie|T175|T159"});
    }

    void opensTheEditor_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("editSerie");
        QTest::newRow("a single") << 3 << "" << 3 << true;
        QTest::newRow("an occurrence: the series through its head") << 11 << "btn_SelectSerie" << 10 << true;
        QTest::newRow("an occurrence on its own") << 11 << "btn_SelectElement" << 11 << false;
    }

    void opensTheEditor()
    {
        QFETCH(int, id);
        QFETCH(QString, answer);
        QFETCH(int, opened);
        QFETCH(bool, editSerie);
        commands::ModalScript script;
        if (!answer.isEmpty())
            script.Queue(answer);
        // Opens by key without any window set, and an occurrence first asks which part to edit.
        Page().ShowReservationID(id);
        auto *editor = forms::Loaded<frm_EditorReservation>();
        QVERIFY(editor);
        QCOMPARE(editor->ReservationID(), opened);
        QCOMPARE(editor->EditSerie(), editSerie);
        // In these rows, HideRepeats is always the reverse of EditSerie.
        QCOMPARE(editor->HideRepeats(), !editSerie);
        QVERIFY(editor->isVisible());
        // Closing the editor keeps the next data row from finding this one still loaded.
        editor->CloseEditor();
    }

    void doubleClickOpens()
    {
        commands::RecordedActions actions;
        List(1, Day, 12.0, 14.0);
        Point(3);
        // The list reports the double click on its row; a click beside the
        // rows (ID 0) opens nothing.
        kv_List &list = *Page().kvl_Reservations;
        Variant none(0);
        int row = 1, column = 1, columnX = 5;
        short button = 1, shift = 0;
        // Emits the signal directly with ID 0, as for a click beside the rows, so nothing is
        // recorded.
        emit list.ItemDblClick(none, row, column, columnX, button, shift);
        QCOMPARE(actions.calls, QStringList());
        Variant id(3);
        emit list.ItemDblClick(id, row, column, columnX, button, shift);
        QCOMPARE(actions.calls, QStringList{"editor 3 1 0"});
    }

    void nothingToActOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("edit") << "btn_Edit";
        QTest::newRow("delete") << "btn_Delete";
        QTest::newRow("print") << "btn_Print";
        QTest::newRow("mail") << "btn_SendMail";
    }

    void nothingToActOn()
    {
        QFETCH(QString, button);
        commands::ModalScript script;
        commands::RecordedActions actions;
        auto *b = Page().findChild<forms::PushButton *>(button);

        // A cursor on a row that a new window no longer lists.
        List(1, Day, 12.0, 14.0);
        // Points at row 3, 12:00 to 14:00, and then switches to the window 9 to 11, which no
        // longer lists it. The press must not act on this hidden cursor.
        Point(3);
        List(1, Day, 9.0, 11.0);
        b->PerformClick();
        // A window without rows.
        List(1, Day, 8.0, 10.0);
        b->PerformClick();
        // Both presses show the same nothing-selected message, T66 with T158, and neither stores
        // nor hands anything over.
        QCOMPARE(script.shown, (QStringList{"frm_Dialog|T66|T158", "frm_Dialog|T66|T158"}));
        QCOMPARE(actions.calls, QStringList());
        QCOMPARE(Stored(), AllStored);
    }

    void printoutChooser()
    {
        commands::RecordedActions actions;
        // With all venues and the window 22 to 24, the chooser receives the all-venues caption and
        // the German header text.
        List(0, Day, 22.0, 24.0);
        Page().btn_PrintReservations->PerformClick();
        QCOMPARE(actions.calls, QStringList{"chooser 22 0 1 Alle Räume Montag, 4. März 2024 (22:00 - 24:00 Uhr)"});
    }

    void header()
    {
        // 20.5 hours shows as 20:30 in the header.
        List(1, MakeSerial(2024, 3, 5), 18.0, 20.5);
        QCOMPARE(Page().lbl_ReservationDate->Caption(), QStringLiteral("Dienstag, 5. März 2024 (18:00 - 20:30 Uhr)"));
    }

    void pickersReachTheList()
    {
        // The pickers' choices reach the list through the page that is loaded.
        List(1, Day, 9.0, 10.0);
        // The page is found as picker view 1, so the pickers' choices reach the loaded page.
        PickerView *view = FindPickerView(1);
        QCOMPARE(view, static_cast<PickerView *>(&Page()));
        view->SetVenue(2, QStringLiteral("Garten"));
        QCOMPARE(G().CurrentVenueID, 2);
        QCOMPARE(Page().lbl_Venue->Caption(), QStringLiteral("Garten"));
        // Venue 2 in the window 9 to 10 lists only reservation 2.
        QCOMPARE(Listed(), QList<int>{2});
        // The whole day, 0 to 24, adds reservation 6, which begins at 23:00.
        G().TimeFromHours = 0.0;
        G().TimeToHours = 24.0;
        view->RefreshTimeFilter(0);
        QCOMPARE(Listed(), (QList<int>{2, 6}));
        QVERIFY(Page().lbl_ReservationDate->Caption().endsWith(QLatin1String("(00:00 - 24:00 Uhr)")));
    }

    // A cancelled reservation's row is struck through, and its letters'
    // colour differs visibly from that of a live row of the same customer
    // on the same stripe, in the colours the list really draws.
    void cancelledRowLooksDifferent()
    {
        using commands::Resv;
        const double day = Day + 2;
        const QString client = QStringLiteral("Wagner Saal");
        // Reservations 20 and 22 share customer and venue and sit at rows 0 and 2, with 21 between
        // them.
        commands::Add(Resv{20, {1}, At(day, 9), At(day, 10), client, 4});
        commands::Add(Resv{21, {1}, At(day, 10), At(day, 11), QStringLiteral("Xaver Zorn"), 4});
        Resv cancelled{22, {1}, At(day, 11), At(day, 12), client, 4};
        cancelled.active = false;
        commands::Add(cancelled);
        List(0, day, 0.0, 24.0);
        QCOMPARE(Listed(), (QList<int>{20, 21, 22}));
        kv_List &list = *Page().kvl_Reservations;
        // Clearing the selection keeps any highlight off the grabbed rows.
        list.SelectedRows.Clear();
        const QImage shot = list.grab().toImage();
        // The customer's cells of the rows, found by the list's own hit test.
        const auto column = list.Columns.Item(QStringLiteral("ListClient"));
        const auto cell = [&](int id) {
            // Scans down from below the header until the list's hit test returns the row's key.
            // That top, plus the row height, frames the customer cell.
            int top = list.GetHeaderHeight();
            while (top < list.height() && list.GetIDFromY(float(top)).toDouble() != id)
                ++top;
            return QRect(column->X(), top, column->ColumnWidth(), list.RowHeight());
        };
        const QRect live = cell(20), struck = cell(22);
        QVERIFY(live.bottom() < list.height() && struck.bottom() < list.height());
        // Rows 0 and 2: the same stripe.
        const testing::RowInk ink = testing::CompareRowInk(shot, live, struck, palette::Rgb(palette::kStripeEven));
        QVERIFY2(ink.struck, "no strike-through line");
        QVERIFY(ink.pixels >= 30);
        QVERIFY2(ink.distance >= 32, qPrintable(QStringLiteral("the letters' colours differ by %1").arg(ink.distance)));
    }

    void roomsWithoutActiveVenue()
    {
        commands::ModalScript script;
        // The venues are set active again right after the press, because Populate does not touch
        // tbl_Venues.
        Exec(QStringLiteral("UPDATE tbl_Venues SET Active=0"));
        Page().btn_Rooms->PerformClick();
        Exec(QStringLiteral("UPDATE tbl_Venues SET Active=1"));
        QCOMPARE(script.shown, QStringList{"frm_Dialog|T2|T160"});
    }
};

QTEST_MAIN(TestReservationList)
#include "test_reservationlist.moc"
