// The availability view's commands over a fixture database: edit of a taken
// card opens the reservation that takes it in the window, the switch between
// free and taken objects, the dropped selection, the pickers and the row
// scroll with its eased steps, recorded through the scroll's wait.

#include "commandfixture.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/pics.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/timeselect.h"
#include "reservations/venueselect.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vlt;
using commands::At;
using commands::CardOf;
using commands::Day;
using commands::Exec;
using commands::List;
using commands::View;

namespace {

// Selects the shown cards of the objects, in this order.
void Select(const QList<int> &objects)
{
    // CardOf gives 0 for an object with no shown card, so such objects are skipped and the rest
    // are clicked in the given order.
    for (int object : objects)
        if (const int card = CardOf(object))
            View().btn_Object_Click(card);
}

// The canvas's tops as the eased scroll passes them, one per wait.
class ScrollRecorder
{
public:
    // SetScrollPause installs a hook that runs at each wait of the eased scroll and returns the
    // hook it replaced. The lambda captures this, so the recorder must outlive every press whose
    // scroll it records.
    ScrollRecorder() : m_previous(SetScrollPause([this] { tops << View().pic_Scroller->y(); })) {}
    // Puts back the earlier hook so that scrolls in later tests append nothing to a recorder that
    // no longer exists.
    ~ScrollRecorder() { SetScrollPause(m_previous); }
    // One entry per wait, holding the canvas top at that wait.
    QList<int> tops;

private:
    ScrollPause m_previous;
};

// The tops of one eased step down by a row of 127 pixels: 19 waits, each moving less than the one
// before (23, 19, 16, 13, …), ending at -127.
const QList<int> DownOneRow{-23,  -42,  -58,  -71,  -81,  -90,  -97,  -103, -108, -112,
                            -115, -118, -120, -122, -123, -124, -125, -126, -127};
// The same easing in reverse from -127: -127+23=-104, then -104+19=-85, and so on until it reaches
// 0.
const QList<int> UpOneRow{-104, -85, -69, -56, -46, -37, -30, -24, -19, -15, -12, -9, -7, -5, -4, -3, -2, -1, 0};

} // namespace

// All slots share one database and one availability form, so state left by one slot (selection,
// scroll, filter) reaches the next; most slots call List first to set venue and window again.
class TestAvailabilityCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Every later step writes inside this directory, so a failed creation stops the run here.
        QVERIFY(m_dir.isValid());
        // The database file is created inside the temporary directory. The dialog texts that later
        // slots assert (T2, T56 to T63, T1263 to T1265) are among the keys passed here.
        QVERIFY(commands::Prepare(m_dir.filePath(QStringLiteral("data.mdb")),
                                  {2, 56, 60, 61, 62, 63, 64, 65, 110, 114, 159, 175, 1265}, {1263, 1264}));
        // Venue 1: Tisch 1 to 3. Venues 2 and 3: 15 and 20 places, three and
        // four rows of cards.
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                            "(1, 'Saal', 1, 10), (2, 'Halle', 1, 20), (3, 'Park', 1, 30)"));
        // Tisch 1 to 3 get keys 1 to 3 and sorts 10, 20 and 30, all in venue 1.
        for (int i = 1; i <= 3; ++i)
            Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                "Persons, Sort) VALUES (%1, 1, 'Tisch %1', 1, 4, %2)")
                     .arg(i)
                     .arg(i * 10));
        // Places get keys 101 to 135 and sort by their number. Keys 101 to 115 go to venue 2 (15
        // places) and 116 to 135 go to venue 3 (20 places).
        for (int i = 1; i <= 35; ++i)
            Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                "Persons, Sort) VALUES (%1, %2, 'Platz %1', 1, 2, %1)")
                     .arg(100 + i)
                     .arg(i <= 15 ? 2 : 3));
        using commands::Resv;
        // Tisch 1: an earlier reservation outside the window comes first in
        // the table; a cancelled one inside it; the one that takes it.
        commands::Add(Resv{20, {1}, At(Day, 8), At(Day, 9), QStringLiteral("Früh")});
        // Inactive and overlapping the 10 to 11 window, so editing Tisch 1 must pass over it.
        Resv cancelled{21, {1}, At(Day, 10), At(Day, 11), QStringLiteral("Storniert")};
        cancelled.active = false;
        commands::Add(cancelled);
        // Begins at 10:30 and runs past the window's end, so it still takes Tisch 1 within the
        // window.
        commands::Add(Resv{22, {1}, At(Day, 10, 30), At(Day, 12), QStringLiteral("Jetzt")});
        // Tisch 2: taken by one reservation; Tisch 3 by a later one that
        // begins inside the window after a cancelled earlier one.
        commands::Add(Resv{23, {2}, At(Day, 9), At(Day, 11), QStringLiteral("Zwei")});
        // Begins before every other reservation of Tisch 3, but it is inactive.
        Resv cancelledFirst{24, {3}, At(Day, 10), At(Day, 11), QStringLiteral("Weg")};
        cancelledFirst.active = false;
        commands::Add(cancelledFirst);
        // The earliest active start for Tisch 3 in the window.
        commands::Add(Resv{25, {3}, At(Day, 10, 15), At(Day, 11), QStringLiteral("Drei")});
        // Tisch 3 also has a second one in the window with a lower key that
        // begins later: the earlier one is opened.
        commands::Add(Resv{18, {3}, At(Day, 10, 45), At(Day, 11, 30), QStringLiteral("Später")});

        // These globals are read by List and the pickers. They are set once, before the form is
        // first shown.
        G().TimeGridHours = 0.25;
        G().DefaultDurationHours = 1.0;
        G().CurrentVenueID = 1;
        G().SelectedDate = Day;
        // The same form instance is shown once and is then reused by every slot.
        View().show();
    }

    void cleanupTestCase()
    {
        // Both forms are unloaded before the database is closed.
        forms::Unload<frm_Availability>();
        forms::Unload<frm_Reservations>();
        fixture::CloseDatabase();
    }

    void editOpensTheReservationOfTheWindow_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<QStringList>("calls");
        // The expected call carries the reservation key. For Tisch 1, reservation 20 ends before
        // the window and 21 is inactive, so 22 is opened.
        QTest::newRow("not the earlier one, not the cancelled one") << 1 << QStringList{"editor 22 1 0"};
        QTest::newRow("the only one") << 2 << QStringList{"editor 23 1 0"};
        // For Tisch 3, key 18 is lower than 25 but begins at 10:45, after 25 begins at 10:15, so
        // 25 is chosen.
        QTest::newRow("a cancelled one that begins first is skipped, the earlier of two taken")
            << 3 << QStringList{"editor 25 1 0"};
    }

    void editOpensTheReservationOfTheWindow()
    {
        QFETCH(int, object);
        QFETCH(QStringList, calls);
        // Both recorders are created before the click so they capture only this slot's dialogs and
        // calls.
        commands::ModalScript script;
        commands::RecordedActions actions;
        List(1, 10.0, 11.0, false);
        QVERIFY(!View().btn_Edit->isHidden());
        Select({object});
        View().btn_Edit->PerformClick();
        QCOMPARE(actions.calls, calls);
        // An empty list means the edit opened no dialog on the way.
        QCOMPARE(script.shown, QStringList());
    }

    void editNeedsOneSelected_data()
    {
        QTest::addColumn<QList<int>>("objects");
        QTest::addColumn<QString>("asked");
        // No selection and a double selection each ask with their own texts. Neither records an
        // editor call.
        QTest::newRow("none") << QList<int>{} << "frm_Dialog|T56|T60";
        QTest::newRow("two") << QList<int>{1, 2} << "frm_Dialog|T61|T62";
    }

    void editNeedsOneSelected()
    {
        QFETCH(QList<int>, objects);
        QFETCH(QString, asked);
        commands::ModalScript script;
        commands::RecordedActions actions;
        List(1, 10.0, 11.0, false);
        Select(objects);
        View().btn_Edit->PerformClick();
        QCOMPARE(script.shown, QStringList{asked});
        QCOMPARE(actions.calls, QStringList());
    }

    // A search too long for the database says so; the cards stay as they were.
    void longSearchesSaySo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The two lengths lead to different messages, each with its own number. Which message
        // appears depends only on the length of the text.
        QTest::newRow("5,000 words") << QStringLiteral("Tisch ").repeated(5000) << "frm_Dialog|T1265|T1263 200";
        QTest::newRow("30 words") << QStringLiteral("Tisch ").repeated(30) << "frm_Dialog|T1265|T1264 20";
    }
    void longSearchesSaySo()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The cards are listed before the search so the failed filter can be compared against
        // them.
        List(1, 10.0, 11.0, false);
        auto shownCards = [] {
            QStringList tags;
            // Index 0 is not counted. Cards are compared by Tag in index order, so any change in
            // which cards show, or in their order, fails.
            for (std::size_t i = 1; i < View().pic_Object.size(); ++i)
                if (!View().pic_Object[i]->isHidden())
                    tags << View().pic_Object[i]->Tag();
            return tags;
        };
        const QStringList before = shownCards();
        QVERIFY(!before.isEmpty());
        // Created after the cards are read, so only the filter's dialog is recorded.
        commands::ModalScript script;
        View().SetFilter(text, false);
        QCOMPARE(script.shown, QStringList{shown});
        QCOMPARE(shownCards(), before);
    }

    void switchFreeAndTaken()
    {
        List(1, 10.0, 11.0, true);
        frm_Availability &v = View();
        // Called directly rather than through a click. Afterwards only the taken button is
        // visible.
        v.btn_ShowOK_Click();
        QVERIFY(!v.btn_ShowNOK->isHidden());
        QVERIFY(v.btn_ShowOK->isHidden());

        List(2, 10.0, 11.0, true);
        Select({101, 102});
        // The scroll is forced down by one row so that the switch can be seen to reset it to 0.
        v.lScrollStart = 127;
        v.pic_Scroller->move(0, -127);
        v.btn_ShowNOK->PerformClick();
        QVERIFY(!v.ShowOK());
        QVERIFY(v.btn_ShowNOK->isHidden());
        QVERIFY(!v.btn_ShowOK->isHidden());
        // Switching to free objects drops the selection along with the scroll.
        QCOMPARE(v.ObjectSelected.Count(), 0);
        QCOMPARE(v.lScrollStart, 0);
        QCOMPARE(v.pic_Scroller->y(), 0);

        v.btn_ShowOK->PerformClick();
        QVERIFY(v.ShowOK());
        QVERIFY(!v.btn_ShowNOK->isHidden());
        QVERIFY(v.btn_ShowOK->isHidden());
    }

    void dropSelection()
    {
        List(2, 10.0, 11.0, true);
        Select({101, 105});
        frm_Availability &v = View();
        QCOMPARE(v.ObjectSelected.Count(), 2);
        v.btn_CancelSelect->PerformClick();
        QCOMPARE(v.ObjectSelected.Count(), 0);
        // The dropped selection leaves the scroll limit at three rows times 127, which is 381.
        QCOMPARE(v.lScrollMax, 381);
    }

    void rowScroll_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("tops");

        // Venue 2 has three rows, so no press moves the canvas and no tops are recorded.
        QTest::newRow("3 rows: down does not move") << 2 << QStringList{"down"} << 0 << QList<int>{};
        QTest::newRow("3 rows: bottom does not move") << 2 << QStringList{"bottom"} << 0 << QList<int>{};
        // Venue 3 has four rows. Its limit is 508, which leaves exactly one row of 127 to scroll
        // through.
        QTest::newRow("4 rows: down one row") << 3 << QStringList{"down"} << 127 << DownOneRow;
        // The second press finds the canvas at the limit, so it adds no waits.
        QTest::newRow("4 rows: down at the bottom stays") << 3 << QStringList{"down", "down"} << 127 << DownOneRow;
        // Bottom travels the same single row with the same easing as down.
        QTest::newRow("4 rows: bottom") << 3 << QStringList{"bottom"} << 127 << DownOneRow;
        QTest::newRow("4 rows: down and up again") << 3 << QStringList{"down", "up"} << 0 << DownOneRow + UpOneRow;
        QTest::newRow("4 rows: bottom and top") << 3 << QStringList{"bottom", "top"} << 0 << DownOneRow + UpOneRow;
        QTest::newRow("up at the top stays") << 3 << QStringList{"up"} << 0 << QList<int>{};
    }

    void rowScroll()
    {
        QFETCH(int, venue);
        QFETCH(QStringList, presses);
        QFETCH(int, offset);
        QFETCH(QList<int>, tops);
        List(venue, 10.0, 11.0, true);
        frm_Availability &v = View();
        QCOMPARE(v.pic_List->height(), 380);
        // The limit is rows times 127: 3×127 is 381 and 4×127 is 508.
        QCOMPARE(v.lScrollMax, venue == 2 ? 381 : 508);
        // Created after List, so only the presses below are recorded.
        ScrollRecorder recorder;
        for (const QString &press : presses) {
            // Any name other than down, up or bottom selects the top button.
            forms::PushButton *b = press == QLatin1String("down")     ? v.btn_MoveDown
                                   : press == QLatin1String("up")     ? v.btn_MoveUp
                                   : press == QLatin1String("bottom") ? v.btn_MoveBottom
                                                                      : v.btn_MoveTop;
            b->PerformClick();
        }
        QCOMPARE(v.lScrollStart, offset);
        // The canvas sits at minus the scroll offset.
        QCOMPARE(v.pic_Scroller->y(), -offset);
        QCOMPARE(recorder.tops, tops);
    }

    void pickers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::newRow("venue") << "btn_Rooms" << "frm_VenueSelect";
        QTest::newRow("time") << "btn_SelectTime" << "frm_TimeSelect";
    }

    void pickers()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        commands::ModalScript script;
        // Both modes are reset first, so the value of 2 checked below can only come from the
        // click.
        frm_VenueSelect::CalenderMode = 0;
        frm_TimeSelect::CalenderMode = 0;
        View().findChild<forms::PushButton *>(button)->PerformClick();
        QCOMPARE(script.shown.size(), 1);
        // Each shown entry starts with the form name followed by a bar.
        QVERIFY(script.shown.first().startsWith(form + QLatin1Char('|')));
        QCOMPARE(form == QLatin1String("frm_VenueSelect") ? frm_VenueSelect::CalenderMode
                                                          : frm_TimeSelect::CalenderMode,
                 2);
    }

    void roomsWithoutActiveVenue()
    {
        commands::ModalScript script;
        Exec(QStringLiteral("UPDATE tbl_Venues SET Active=0"));
        View().btn_Rooms->PerformClick();
        // Venues are set active again before the comparison. Otherwise a failing QCOMPARE would
        // return early and leave every venue inactive for later slots.
        Exec(QStringLiteral("UPDATE tbl_Venues SET Active=1"));
        QCOMPARE(script.shown, QStringList{"frm_Dialog|T2|T63"});
    }

    void calendarToday()
    {
        // The picker's today button: the date becomes today and the window
        // starts now; the selection stays.
        const double now = MakeSerial(2024, 3, 6, 14, 20);
        // The picker clock is fixed to 14:20 on the given day and is restored right after the
        // click, before any check can return early.
        const PickerClock previous = SetPickerClock([now] { return now; });
        commands::ModalScript script;
        // The scripted dialog presses the today button when the date picker opens.
        script.Queue(QStringLiteral("btn_GoToday"));
        List(2, 10.0, 11.0, true);
        Select({103});
        View().btn_Calendar->PerformClick();
        SetPickerClock(previous);
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(script.shown.first().startsWith(QLatin1String("frm_DateSelector|")));
        QCOMPARE(G().SelectedDate, DateOnly(now));
        // 14:20 is 14.333 hours. The bounds accept a start snapped to either the 14.25 or the 14.5
        // mark of the quarter-hour grid.
        QVERIFY(G().TimeFromHours >= 14.0 && G().TimeFromHours <= 14.5);
        // The single selected place survives the date change.
        QCOMPARE(View().ObjectSelected.Count(), 1);
    }
};

// QTEST_MAIN runs initTestCase first, then each slot with its data rows in declaration order, and
// cleanupTestCase last.
QTEST_MAIN(TestAvailabilityCommands)
#include "test_availabilitycommands.moc"
