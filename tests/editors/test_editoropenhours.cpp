// The opening-hours editor on a schema database: the week as loaded, checked
// and written by OK (with the carry past midnight), the question about the
// following day's hours after midnight, the closed days saved, shown and
// deleted, the questions and errors of the panel, the closed-day test after
// the editor closed, the work pages' bars after OK, the hours written and
// read under four workstations' regional settings, and a picture of it.

#include "editorfixture.h"

#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/helpers.h"
#include "core/lib/rules.h"
#include "core/ui/dialogs.h"
#include "core/ui/filedialogs.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/settingselect.h"
#include "output/backup/backupfile.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/reservationlist.h"
#include "reservations/timebar.h"

#include <QDir>
#include <QKeyEvent>

using namespace vlt;

namespace {

// Drives the opening-hours editor on a schema database through its widgets, then checks the
// tbl_OpenHours and tbl_ClosedDays rows, the dialogs asked in the session, the closed-day test and
// the time bars of the availability and reservations pages. The weekday constants index the
// editor's per-day box arrays from 0, while a table row's OpenHourID is that index plus one, so
// Row(d + 1) reads the row behind box d. Each test gets a fresh Session in init with the
// closed-day caches reset, and cleanup pins the German locale back before dropping the session.
// Helpers turn a day's four boxes or its row into pipe-joined text, so one comparison checks a
// whole day.
constexpr int kMonday = 0, kTuesday = 1, kFriday = 4, kSaturday = 5;

// Returns one tbl_OpenHours row as Time1|Time2|Time3|Time4|DayClosed, or "none" when no row has
// that OpenHourID; the argument is the row key, a box index plus one. Example: the delivered
// Monday reads "||08:00|23:00|0", with the pair after midnight empty and the day interval in Time3
// and Time4.
QString Row(int weekday)
{
    auto rs = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT * FROM tbl_OpenHours WHERE OpenHourID=%1").arg(weekday));
    // EOF right after opening means no row matches the key.
    if (rs->EOF_())
        return QStringLiteral("none");
    QStringList p;
    // Time1 to Time4 in order; a field set to NULL comes out as empty text, as the "||||1"
    // expectations for emptied rows show, so an unset pair is two adjacent pipes.
    for (int c = 1; c <= 4; ++c)
        p << rs->Field(QStringLiteral("Time%1").arg(c)).toText();
    // A yes/no field: true reads as -1.
    p << (rs->Field(QStringLiteral("DayClosed")).toDouble() != 0.0 ? QStringLiteral("1") : QStringLiteral("0"));
    // Five fields always give four separators, even when every time is empty.
    return p.join(QLatin1Char('|'));
}

// Reads day d's four editor boxes in the same order as Row, without the closed flag, so box text
// can be compared with the first four fields of a stored row; d is a 0-based box index.
QString Boxes(const frm_EditorOpenHours &f, int d)
{
    const size_t i = size_t(d);
    return QStringList{f.tbx_Time1[i]->Text(), f.tbx_Time2[i]->Text(), f.tbx_Time3[i]->Text(),
                       f.tbx_Time4[i]->Text()}
        .join(QLatin1Char('|'));
}

// Sends one key press with no modifiers synchronously to the widget through
// QApplication::sendEvent, with no release and no focus change; used for Esc on the form, Return
// in the date box and Delete in the list.
void PressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The workstations' regional settings: two with ":" between hours and
// minutes, two with ".".
constexpr const char *kLocales[] = {"de_DE", "en_US", "fi_FI", "da_DK"};

// Whether the bar shows the business open at that hour.
bool OpenAt(const TimeBar &bar, double hours)
{
    // Loaded once per run in a function-local static and converted to RGB32, so the compared pixel
    // values are in one fixed format.
    static const QImage open =
        forms::Pics::Get(QStringLiteral("pic_TimeBarOpen")).toImage().convertToFormat(QImage::Format_RGB32);
    // XOf maps an hour of the day to the bar's x column; a match of row 5 there with the open
    // picture means the bar draws that hour as open.
    const int x = TimeBar::XOf(hours);
    return bar.Surface().pixel(x, 5) == open.pixel(x, 5);
}

int ClosedDayID(const QString &name)
{
    return int(editors::Value(QStringLiteral("SELECT ClosedDayID FROM tbl_ClosedDays WHERE DayName='%1'").arg(name),
                              QStringLiteral("ClosedDayID"))
                   .toInteger());
}

} // namespace

// A Qt Test class: every private slot is a test, and a slot with a _data twin runs once for each
// row added there.
class TestEditorOpenHours : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorOpenHours, frm_Availability, frm_Reservations, frm_EditorSettings>;
    // Created in init and reset in cleanup, so the database and the queued dialog answers of one
    // test never reach the next.
    std::unique_ptr<Session> m_s;

    // Gets the editor's form and shows it modeless, so the test drives its widgets while it stays
    // open; OK or Cancel unloads it, which the tests check with IsLoaded.
    frm_EditorOpenHours &Open()
    {
        frm_EditorOpenHours &f = forms::Get<frm_EditorOpenHours>();
        f.ShowModeless();
        return f;
    }

    // Types a closing time and leaves the box.
    static void CloseAt(frm_EditorOpenHours &f, int d, const QString &opening, const QString &closing)
    {
        // Only Time3 and Time4, the day interval, are set, and only Time4's LostFocus is emitted;
        // the carry past midnight and the question about a closed following day both come from
        // that leave, before any OK.
        f.tbx_Time3[size_t(d)]->SetText(opening);
        f.tbx_Time4[size_t(d)]->SetText(closing);
        emit f.tbx_Time4[size_t(d)]->LostFocus();
    }

    // Fills the closed-day panel's name, date and yearly mark without saving; the date stays raw
    // text, so the editor's parser decides what it accepts.
    static void EnterClosedDay(frm_EditorOpenHours &f, const QString &name, const QString &date, bool yearly)
    {
        f.tbx_DayName->SetText(name);
        f.tbx_ClosedDate->SetText(date);
        f.lbl_Yearly->SetValue(yearly ? 1 : 0);
    }

private slots:
    // Runs once before all tests: the program set-up must succeed, and German is pinned so texts
    // such as 13.12.2024 and the day captions match.
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void init()
    {
        // A new session per test; its database must be open before any test touches a table.
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        G().HideWizard = true;
        // Closed-day answers are cached; resetting here and in cleanup keeps cached answers from
        // one test out of the next, which matters where a test asks IsClosedDay before opening the
        // editor.
        ResetClosedDayCaches();
    }

    void cleanup()
    {
        // Undoes the VLocale::Pin calls of the locale-driven rows before the session goes.
        VLocale::Pin(QStringLiteral("de_DE"));
        m_s.reset();
        ResetClosedDayCaches();
    }

    void loadsWeekAsStored()
    {
        // Row 2, Tuesday's boxes, gets a pair after midnight and the closed flag together, which
        // the load must show unchanged.
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time1='00:00', Time2='01:00', DayClosed=1 WHERE OpenHourID=2"));
        // Without row 7 the load must fall back to defaults for the last day.
        fixture::Exec(QStringLiteral("DELETE FROM tbl_OpenHours WHERE OpenHourID=7"));
        const fixture::Reports reports;
        frm_EditorOpenHours &f = Open();
        QCOMPARE(reports.entries.size(), 0);
        QCOMPARE(f.lbl_Title->Caption(), QStringLiteral("\u00d6FFNUNGSZEITEN"));
        QCOMPARE(f.lbl_Day[0]->Caption(), QStringLiteral("Mo."));
        QCOMPARE(f.lbl_Day[6]->Caption(), QStringLiteral("So."));
        // The delivered Monday: day interval 08:00 to 23:00, no pair after midnight.
        QCOMPARE(Boxes(f, kMonday), QStringLiteral("||08:00|23:00"));
        // btn_Closed reads 1 for Monday, whose row has DayClosed 0, and 0 for Tuesday, whose row
        // is closed, so the box's value runs opposite to the stored flag.
        QCOMPARE(f.btn_Closed[0]->Value(), 1);
        // Shown as stored: no check at load.
        QCOMPARE(Boxes(f, kTuesday), QStringLiteral("00:00|01:00|08:00|23:00"));
        QCOMPARE(f.btn_Closed[1]->Value(), 0);
        // A missing row shows the defaults, and OK writes it.
        QCOMPARE(Boxes(f, 6), QStringLiteral("00:00|||20:00"));
        QCOMPARE(f.btn_Closed[6]->Value(), 1);
        // With no closed day shown, only Add is offered; Save and Delete stay hidden.
        QVERIFY(f.btn_AddDay->isVisibleTo(&f));
        QVERIFY(!f.btn_SaveDay->isVisibleTo(&f));
        QVERIFY(!f.btn_DeleteDay->isVisibleTo(&f));
        f.btn_OK->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorOpenHours>());
        // Tuesday was closed, so OK empties all its times: both the stored pair and the day
        // interval come back empty.
        QCOMPARE(Row(2), QStringLiteral("||||1"));
        // The inserted row is not a copy of the shown boxes: Time2 is 00:00, Time4 is empty and
        // DayClosed is 0.
        QCOMPARE(Row(7), QStringLiteral("00:00|00:00|||0"));
    }

    // Leaving a day end in the editor carries it as the week's rules say; OK
    // writes what the boxes show.
    void carryWrittenByOK_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("nextRow");

        // Friday's 18:00 to 02:00 is split at midnight: Friday keeps 18:00 to 00:00, and
        // Saturday's Time1 and Time2 get 00:00 to 02:00 ahead of its own 08:00 to 23:00.
        QTest::newRow("Friday to 02:00") << kFriday << "18:00" << "02:00" << "||18:00|00:00|0" << "00:00|02:00|08:00|23:00|0";
        // A bare hour 2 is read as 02:00 and carries in the same way.
        QTest::newRow("Friday to bare 2") << kFriday << "18:00" << "2" << "||18:00|00:00|0" << "00:00|02:00|08:00|23:00|0";
        // A close before midnight carries nothing; the following day keeps its row.
        QTest::newRow("morning only") << kMonday << "08:00" << "11:00" << "||08:00|11:00|0" << "||08:00|23:00|0";
        // 24:00 is stored as 00:00 on the same day, and nothing is carried to the next.
        QTest::newRow("24:00") << kMonday << "10:00" << "24:00" << "||10:00|00:00|0" << "||08:00|23:00|0";
    }

    void carryWrittenByOK()
    {
        QFETCH(int, day);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        QFETCH(QString, row);
        QFETCH(QString, nextRow);
        frm_EditorOpenHours &f = Open();
        CloseAt(f, day, opening, closing);
        f.btn_OK->PerformClick();
        // Row keys are box index plus one, so day + 1 is the edited day's row and day + 2 the
        // following day's; for Friday (4) that is rows 5 and 6.
        QCOMPARE(Row(day + 1), row);
        QCOMPARE(Row(day + 2), nextRow);
    }

    // A day end past midnight before a closed day: the hours after midnight
    // go only when the user says so, else that day opens for them.
    void carryIntoClosedDayAsks_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("nextRow");

        // Sunday (6) wraps to Monday, which the test empties and closes; OK drops the part after
        // midnight, so Monday stays closed.
        QTest::newRow("Sunday to 02:00, remove") << 6 << "02:00" << int(DialogAnswer::OK) << true
                                                 << "||11:00|00:00|0" << "||||1";
        // Cancel keeps the part: Monday opens with 00:00 to 02:00 and its closed flag is cleared.
        QTest::newRow("Sunday to 02:00, keep") << 6 << "02:00" << int(DialogAnswer::Cancel) << true
                                               << "||11:00|00:00|0" << "00:00|02:00|||0";
        // Friday into a closed Saturday works the same way.
        QTest::newRow("Friday to 03:00, keep") << kFriday << "03:00" << int(DialogAnswer::Cancel) << true
                                               << "||11:00|00:00|0" << "00:00|03:00|||0";
        // A close before midnight asks nothing, and the closed day stays closed.
        QTest::newRow("no carry") << 6 << "23:00" << int(DialogAnswer::OK) << false << "||11:00|23:00|0" << "||||1";
    }

    void carryIntoClosedDayAsks()
    {
        QFETCH(int, day);
        QFETCH(QString, closing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, row);
        QFETCH(QString, nextRow);
        // The following day wraps with % 7: Sunday (6) gives 0, Monday's box, whose row key is
        // next + 1 = 1.
        const int next = (day + 1) % 7;
        // The following day is made closed with all four times NULL before the editor opens, so
        // the load shows it closed.
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time1=NULL, Time2=NULL, Time3=NULL, Time4=NULL, "
                                     "DayClosed=1 WHERE OpenHourID=%1")
                          .arg(next + 1));
        frm_EditorOpenHours &f = Open();
        // Queued before CloseAt because the question comes during the leave of Time4, not at OK.
        m_s->dialogs.Queue(DialogAnswer(answer));
        CloseAt(f, day, QStringLiteral("11:00"), closing);
        QCOMPARE(m_s->dialogs.Asked().size(), asked ? 1 : 0);
        if (asked) {
            // The question is titled with text 92 in upper case and is owned by the editor form.
            QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(92).toUpper());
            QCOMPARE(m_s->dialogs.shown[0].owner, &f);
        }
        f.btn_OK->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorOpenHours>());
        // For Sunday, day + 1 is 7 and next + 1 is 1, the wrap in row keys.
        QCOMPARE(Row(day + 1), row);
        QCOMPARE(Row(next + 1), nextRow);
    }

    void leavingFromMidnightStartChecksWeek()
    {
        frm_EditorOpenHours &f = Open();
        // A bare 0 goes into Tuesday's Time1 and a bare 9 into Wednesday's Time3; only Tuesday's
        // box is left.
        f.tbx_Time1[1]->SetText(QStringLiteral("0"));
        f.tbx_Time3[2]->SetText(QStringLiteral("9"));
        // Leaving one box checks the whole week: 0 becomes 00:00 and Time2 is filled with 00:00,
        // and Wednesday's untouched 9 becomes 09:00 as well.
        emit f.tbx_Time1[1]->LostFocus();
        QCOMPARE(Boxes(f, kTuesday), QStringLiteral("00:00|00:00|08:00|23:00"));
        QCOMPARE(Boxes(f, 2), QStringLiteral("||09:00|23:00"));
    }

    // Clearing an open box: the following day's hours after midnight.
    void clearingOpenBoxAsksAboutNextDay_data()
    {
        QTest::addColumn<QString>("nextTime1");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("nextBoxes");

        // Saturday begins at 00:00 after midnight, so clearing Friday asks; OK empties Saturday's
        // pair.
        QTest::newRow("yes empties") << "00:00" << int(DialogAnswer::OK) << true << "||08:00|23:00";
        // Cancel keeps Saturday's pair.
        QTest::newRow("no keeps") << "00:00" << int(DialogAnswer::Cancel) << true << "00:00|02:00|08:00|23:00";
        // A Saturday start at 01:00 is not a carry from Friday, so nothing is asked and it stays.
        QTest::newRow("not after midnight") << "01:00" << int(DialogAnswer::OK) << false << "01:00|02:00|08:00|23:00";
        // No pair on Saturday, so there is nothing to ask about.
        QTest::newRow("empty") << "" << int(DialogAnswer::OK) << false << "||08:00|23:00";
    }

    void clearingOpenBoxAsksAboutNextDay()
    {
        QFETCH(QString, nextTime1);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, nextBoxes);
        frm_EditorOpenHours &f = Open();
        // Saturday's pair is set straight into the boxes without a leave; with an empty start, the
        // end is left empty too.
        f.tbx_Time1[kSaturday]->SetText(nextTime1);
        f.tbx_Time2[kSaturday]->SetText(nextTime1.isEmpty() ? QString() : QStringLiteral("02:00"));
        m_s->dialogs.Queue(DialogAnswer(answer));
        // 0 marks the day closed, as a click would leave the box before its handler runs; the
        // handler then empties Friday's boxes.
        f.btn_Closed[kFriday]->SetValue(0);
        f.OpenBoxClicked(kFriday);
        QCOMPARE(m_s->dialogs.Asked().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(92).toUpper());
            QCOMPARE(m_s->dialogs.shown[0].owner, &f);
        }
        QCOMPARE(Boxes(f, kFriday), QStringLiteral("|||"));
        QCOMPARE(Boxes(f, kSaturday), nextBoxes);
        f.btn_OK->PerformClick();
        // Friday, row 5, is stored closed with no times, whatever the answer.
        QCOMPARE(Row(5), QStringLiteral("||||1"));
    }

    void closedDayRoundTrip()
    {
        frm_EditorOpenHours &f = Open();
        // Add clears the panel for a new closed day and swaps Add for Save.
        f.btn_AddDay->PerformClick();
        EnterClosedDay(f, QStringLiteral("Betriebsferien"), QStringLiteral("13.12.2024"), false);
        QVERIFY(f.btn_SaveDay->isVisibleTo(&f));
        QVERIFY(!f.btn_AddDay->isVisibleTo(&f));
        // The save resets the panel: no current key, an empty name, and the list holds the new
        // row.
        f.btn_SaveDay->PerformClick();
        QCOMPARE(f.CurrentID(), 0);
        QCOMPARE(f.tbx_DayName->Text(), QString());
        QCOMPARE(f.kvl_ClosedDays->RecordCount(), 1);
        // The key is read by name from the table, since the panel no longer shows it.
        const int id = ClosedDayID(QStringLiteral("Betriebsferien"));
        QVERIFY(id > 0);
        // The date text was parsed under the pinned German locale into a serial date.
        QCOMPARE(editors::Value(QStringLiteral("SELECT ClosedDate FROM tbl_ClosedDays"), QStringLiteral("ClosedDate")).toDate(),
                 MakeSerial(2024, 12, 13));
        QCOMPARE(editors::Value(QStringLiteral("SELECT MutUser FROM tbl_ClosedDays"), QStringLiteral("MutUser")).toText(),
                 editors::kUser);

        // Showing the saved day reads it back: the date as day.month.year, yearly off, the last
        // editor's name at the end of the caption, and Delete in place of Save.
        f.ShowClosedDayID(id);
        QCOMPARE(f.tbx_ClosedDate->Text(), QStringLiteral("13.12.2024"));
        QCOMPARE(f.lbl_Yearly->Value(), 0);
        QVERIFY(f.lbl_MutUser->Caption().endsWith(editors::kUser));
        QVERIFY(f.btn_DeleteDay->isVisibleTo(&f));
        QVERIFY(!f.btn_SaveDay->isVisibleTo(&f));
        // Saved again unchanged, it keeps its year and key.
        f.btn_SaveDay->PerformClick();
        QCOMPARE(ClosedDayID(QStringLiteral("Betriebsferien")), id);
        f.ShowClosedDayID(id);
        QCOMPARE(f.tbx_ClosedDate->Text(), QStringLiteral("13.12.2024"));
    }

    void closedDayWithTimeOfDayCloses()
    {
        frm_EditorOpenHours &f = Open();
        // A date with a time of day is accepted as a closed day.
        EnterClosedDay(f, QStringLiteral("Inventur"), QStringLiteral("13.12.2024 14:30"), false);
        f.btn_SaveDay->PerformClick();
        // Save already stored the day, so Cancel does not undo it.
        f.btn_Cancel->PerformClick();
        QString name;
        // Asked at 09:00, before the typed 14:30, the day still counts as closed, so the whole
        // calendar day is closed.
        QVERIFY(IsClosedDay(MakeSerial(2024, 12, 13, 9, 0), name));
        QCOMPARE(name, QStringLiteral("Inventur"));
    }

    // What the closed-day test answers once the editor closed.
    void closedDayTestAfterClose()
    {
        QString name;
        const double tuesday = MakeSerial(2026, 12, 15);
        const double christmasEve = MakeSerial(2026, 12, 24);
        // Before the editor opens, neither date is closed in the seeded data.
        QVERIFY(!IsClosedDay(tuesday, name));
        QVERIFY(!IsClosedDay(christmasEve, name));

        frm_EditorOpenHours &f = Open();
        // A yearly day saved with a year other than the one asked later.
        EnterClosedDay(f, QStringLiteral("Heiligabend"), QStringLiteral("24.12.2020"), true);
        f.btn_SaveDay->PerformClick();
        // Setting Tuesday's box to 0 and running its handler closes Tuesday in the week.
        f.btn_Closed[kTuesday]->SetValue(0);
        f.OpenBoxClicked(kTuesday);
        // After OK the test must answer from the new data, not from answers cached before the
        // editor opened.
        f.btn_OK->PerformClick();

        QVERIFY(IsClosedDay(tuesday, name));
        // A weekday closed in the week is named by text 27; a closed-day row by its own name.
        QCOMPARE(name, GetText(27));
        // The yearly day matches in 2026 though it was saved for 2020.
        QVERIFY(IsClosedDay(christmasEve, name));
        QCOMPARE(name, QStringLiteral("Heiligabend"));
        QVERIFY(!IsClosedDay(MakeSerial(2026, 12, 23), name));
    }

    void cancelAndEscWriteNothingButForgetAnswers_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("cancel") << false;
        QTest::newRow("esc") << true;
    }

    void cancelAndEscWriteNothingButForgetAnswers()
    {
        QFETCH(bool, byEsc);
        QString name;
        QVERIFY(!IsClosedDay(MakeSerial(2026, 12, 15), name));
        // A stale entry is put in the cache so the test can see whether closing clears it.
        G().ClosedDays.insert(QStringLiteral("stale"), true);
        frm_EditorOpenHours &f = Open();
        // A carry from Monday past midnight is typed but must never reach the table.
        CloseAt(f, kMonday, QStringLiteral("20:00"), QStringLiteral("02:00"));
        // Esc goes to the form itself, Cancel through its button.
        if (byEsc)
            PressKey(&f, Qt::Key_Escape);
        else
            f.btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorOpenHours>());
        QCOMPARE(Row(1), QStringLiteral("||08:00|23:00|0"));
        // Closing without writing still empties the closed-day cache.
        QVERIFY(G().ClosedDays.isEmpty());
    }

    void okWithUnsavedClosedDayAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("closedDays");
        QTest::addColumn<QString>("monday");
        // OK saves the pending closed day only: the editor stays open and the week is not written.
        QTest::newRow("yes saves the day only") << int(DialogAnswer::OK) << true << 1 << "||08:00|23:00|0";
        // Cancel drops the pending day, writes the week and closes the editor.
        QTest::newRow("no writes the week") << int(DialogAnswer::Cancel) << false << 0 << "||10:00|22:00|0";
    }

    void okWithUnsavedClosedDayAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(int, closedDays);
        QFETCH(QString, monday);
        frm_EditorOpenHours &f = Open();
        CloseAt(f, kMonday, QStringLiteral("10:00"), QStringLiteral("22:00"));
        // Typed but not saved, so OK finds pending panel input and asks.
        EnterClosedDay(f, QStringLiteral("Ostern"), QStringLiteral("05.04.2026"), false);
        m_s->dialogs.Queue(DialogAnswer(answer));
        f.btn_OK->PerformClick();
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(96).toUpper());
        // Text 97 with each "/n" marker turned into a line break.
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(97).replace(QStringLiteral("/n"), QStringLiteral("\n")));
        QCOMPARE(forms::IsLoaded<frm_EditorOpenHours>(), stays);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays")), closedDays);
        QCOMPARE(Row(1), monday);
        if (stays) {
            QCOMPARE(f.kvl_ClosedDays->RecordCount(), 1);
            QVERIFY(!f.btn_SaveDay->isVisibleTo(&f));
            // The week is still in the boxes for the next OK.
            QCOMPARE(Boxes(f, kMonday), QStringLiteral("||10:00|22:00"));
        }
    }

    void enterInDateBoxSaves()
    {
        frm_EditorOpenHours &f = Open();
        // Even with no name, so Save stays hidden.
        f.tbx_ClosedDate->SetText(QStringLiteral("01.05.2026"));
        QVERIFY(!f.btn_SaveDay->isVisibleTo(&f));
        // Return goes to the date box's inner editor widget and saves, even with an empty name and
        // Save hidden.
        PressKey(f.tbx_ClosedDate->Editor(), Qt::Key_Return);
        // The saved row has an empty name.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays WHERE DayName=''")), 1);
        QCOMPARE(f.tbx_ClosedDate->Text(), QString());
    }

    void unreadableDateIsRefused_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("text") << "Ostermontag";
        // An impossible day is refused like text that is no date.
        QTest::newRow("no such day") << "31.02.2026";
        // So is an empty date box.
        QTest::newRow("empty") << "";
    }

    void unreadableDateIsRefused()
    {
        QFETCH(QString, date);
        frm_EditorOpenHours &f = Open();
        EnterClosedDay(f, QStringLiteral("Feiertag"), date, true);
        f.btn_SaveDay->PerformClick();
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(98).toUpper());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays")), 0);
        // The input stays to be mended.
        QCOMPARE(f.tbx_DayName->Text(), QStringLiteral("Feiertag"));
        QVERIFY(f.btn_SaveDay->isVisibleTo(&f));
    }

    void deleteRemovesListCursorRow()
    {
        // Fixed keys let the test tell which of the two days the delete removes.
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) VALUES "
            "(3, 'Neujahr', 46023, 1), (8, 'Ostern', 46117, 0)"));
        frm_EditorOpenHours &f = Open();
        QCOMPARE(f.kvl_ClosedDays->RecordCount(), 2);
        // Moving in the list shows the row reached.
        f.btn_MoveBottom->PerformClick();
        // MoveBottom puts the list cursor on the last row, key 8, and the panel follows it.
        QCOMPARE(int(ToLong(f.kvl_ClosedDays->CursorID())), 8);
        QCOMPARE(f.CurrentID(), 8);
        QCOMPARE(f.tbx_DayName->Text(), QStringLiteral("Ostern"));
        // The panel shows another closed day than the list's cursor row.
        f.ShowClosedDayID(3);
        // No: nothing goes.
        m_s->dialogs.Queue(DialogAnswer::Cancel);
        f.btn_DeleteDay->PerformClick();
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays")), 2);
        m_s->dialogs.Queue(DialogAnswer::OK);
        // The Delete key in the list removes the list's cursor row (8), not the day in the panel
        // (3); its question names that row and is owned by the main window, not the editor.
        PressKey(f.kvl_ClosedDays, Qt::Key_Delete);
        QCOMPARE(m_s->dialogs.Asked().size(), 2);
        QCOMPARE(m_s->dialogs.Asked()[1].title, GetText(94, QStringLiteral("Ostern")).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[1].message, GetText(95, QStringLiteral("Ostern")));
        QCOMPARE(m_s->dialogs.shown[1].owner, forms::MainWindow());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays WHERE ClosedDayID=8")), 0);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays WHERE ClosedDayID=3")), 1);
        QCOMPARE(f.kvl_ClosedDays->RecordCount(), 1);
        // After the delete the panel shows no closed day.
        QCOMPARE(f.CurrentID(), 0);
    }

    void calendarGivesBackStartDate_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("after");
        QTest::newRow("a date") << "13.12.2024" << "13.12.2024";
        // Text that is no date falls back to today as the picker's clock gives it.
        QTest::newRow("no date: today") << "bald" << "07.03.2026";
    }

    void calendarGivesBackStartDate()
    {
        QFETCH(QString, box);
        QFETCH(QString, after);
        // A fixed clock gives the no-date row a known today; the old clock is kept to put back.
        const PickerClock previous = SetPickerClock([] { return MakeSerial(2026, 3, 7, 15, 0); });
        frm_EditorOpenHours &f = Open();
        f.tbx_ClosedDate->SetText(box);
        f.btn_Calendar->PerformClick();
        // Restored right after the click, so later tests see the normal clock.
        SetPickerClock(previous);
        QCOMPARE(frm_DateSelector::CalenderMode, 4);
        QCOMPARE(f.tbx_ClosedDate->Text(), after);
        // Unloading the selector keeps it from carrying into the next row.
        forms::Unload<frm_DateSelector>();
    }

    // After OK, and after a restore, the pages' bars show the hours at once.
    void pagesBarsShowNewHours()
    {
        // The bars draw the selected date's day, here a Saturday, so Friday's carry is what shows
        // at 01:00.
        G().SelectedDate = MakeSerial(2026, 12, 12);   // a Saturday
        frm_Availability &availability = forms::Get<frm_Availability>();
        frm_Reservations &reservations = forms::Get<frm_Reservations>();
        // Both pages' bars must follow every change.
        TimeBar *bars[2] = {availability.pic_TimeBar, reservations.pic_TimeBar};
        const QImage open = forms::Pics::Get(QStringLiteral("pic_TimeBarOpen")).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage closed = forms::Pics::Get(QStringLiteral("pic_TimeBar")).toImage().convertToFormat(QImage::Format_RGB32);
        // 01:00 on Saturday lies at x 18 + 38.
        const int x = TimeBar::XOf(1.0);
        for (TimeBar *bar : bars) {
            // Drawn from the delivered hours, 01:00 on Saturday is closed.
            bar->ShowOpenHours();
            QCOMPARE(bar->Surface().pixel(x, 5), closed.pixel(x, 5));
        }
        frm_EditorOpenHours &f = Open();
        // Friday 18:00 to a bare 2 carries 00:00 to 02:00 into Saturday.
        CloseAt(f, kFriday, QStringLiteral("18:00"), QStringLiteral("2"));
        // OK redraws both bars without a ShowOpenHours call here: 01:00 is open, while 03:00, past
        // the carry, stays closed.
        f.btn_OK->PerformClick();
        for (TimeBar *bar : bars) {
            QCOMPARE(bar->Surface().pixel(x, 5), open.pixel(x, 5));
            QCOMPARE(bar->Surface().pixel(TimeBar::XOf(3.0), 5), closed.pixel(TimeBar::XOf(3.0), 5));
        }

        // A backup of these hours; then Saturday's night is closed again.
        const QString backup = m_s->db.FilePath(QStringLiteral("hours.bak"));
        QString error;
        // The backup holds Saturday's carried hours.
        QVERIFY2(WriteBackupFile(*G().DbConnection, backup, &error), qPrintable(error));
        // Saturday's pair is emptied in the table directly, and ShowPagesOpenHours redraws the
        // bars from it.
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time1='', Time2='' WHERE OpenHourID=6"));
        ShowPagesOpenHours();
        for (TimeBar *bar : bars)
            QCOMPARE(bar->Surface().pixel(x, 5), closed.pixel(x, 5));

        // The restore through the settings editor: the weekday is the same,
        // yet the bars show the restored hours at once.
        const FileDialogHandler files = SetFileDialogHandler([&](const FileDialogRequest &, QString *chosen) {
            *chosen = backup;
            return true;
        });
        QVERIFY(OpenSettingsEditor(5));
        m_s->dialogs.Queue(DialogAnswer::OK);   // restore? yes
        m_s->dialogs.Queue(DialogAnswer::OK);   // restored
        // The restore replaces the hours; the bars must show 01:00 open again though the selected
        // weekday did not change.
        forms::Get<frm_EditorSettings>().btn_RestoreSettings->PerformClick();
        SetFileDialogHandler(files);
        forms::Unload<frm_EditorSettings>();
        for (TimeBar *bar : bars)
            QCOMPARE(bar->Surface().pixel(x, 5), open.pixel(x, 5));
    }

    // OK on the delivered hours under any workstation's regional settings
    // leaves the rows as they were, and the pages' bars show them.
    void okKeepsDeliveredHours_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *locale : kLocales)
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void okKeepsDeliveredHours()
    {
        QFETCH(QString, locale);
        // Pinned before the editor opens, so its boxes show and read under that locale; cleanup
        // pins German again.
        VLocale::Pin(locale);
        G().SelectedDate = MakeSerial(2026, 12, 9);   // a Wednesday
        const TimeBar *bars[2] = {forms::Get<frm_Availability>().pic_TimeBar,
                                  forms::Get<frm_Reservations>().pic_TimeBar};
        frm_EditorOpenHours &f = Open();
        // Even under locales that write hours with a dot, the box shows the stored 08:00 with a
        // colon.
        QCOMPARE(Boxes(f, kMonday), QStringLiteral("||08:00|23:00"));
        f.btn_OK->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorOpenHours>());
        // All seven rows keep the delivered 08:00 to 23:00.
        for (int d = 1; d <= 7; ++d)
            QCOMPARE(Row(d), QStringLiteral("||08:00|23:00|0"));
        for (const TimeBar *bar : bars) {
            // Both sides of each edge: 7.9 h lies before the 8.0 h opening, 22.9 h is still open,
            // 23.1 h is past the 23:00 close.
            QVERIFY(!OpenAt(*bar, 7.9));
            QVERIFY(OpenAt(*bar, 8.0));
            QVERIFY(OpenAt(*bar, 22.9));
            QVERIFY(!OpenAt(*bar, 23.1));
        }
    }

    // Hours saved at one workstation read alike at another with other
    // regional settings: in the reader's editor and on its bars. A row an
    // earlier version stored with "." reads the same, and OK stores it in
    // the one stored form.
    void hoursReadAtAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("writer");   // empty: the row as an earlier version stored it
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("typed");    // Friday's day interval, as typed or stored
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // Every ordered pair of different locales, twelve rows: Friday typed as 9.30 to 22:15 is
        // stored as 09:30 and 22:15, that is 9.5 and 22.25 hours.
        for (const char *writer : kLocales)
            for (const char *reader : kLocales)
                if (QByteArray(writer) != reader)
                    QTest::addRow("%s to %s", writer, reader) << writer << reader << "9.30|22:15" << "09:30|22:15"
                                                              << 9.5 << 22.25;
        // Four more rows write the dot form straight into row 5; it stays stored as written and
        // reads as 10.0 to 23.5 hours.
        for (const char *reader : kLocales)
            QTest::addRow("stored with dots, read under %s", reader)
                << "" << reader << "10.00|23.30" << "10.00|23.30" << 10.0 << 23.5;
    }

    void hoursReadAtAnotherWorkstation()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(double, from);
        QFETCH(double, to);
        // typed holds opening|closing; section splits it at the pipe.
        const QString opening = typed.section(QLatin1Char('|'), 0, 0);
        const QString closing = typed.section(QLatin1Char('|'), 1, 1);
        // An empty writer means no editor: the dot form goes straight into Friday's row, key 5.
        if (writer.isEmpty()) {
            fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time3='%1', Time4='%2' WHERE OpenHourID=5")
                              .arg(opening, closing));
        } else {
            VLocale::Pin(writer);
            frm_EditorOpenHours &f = Open();
            CloseAt(f, kFriday, opening, closing);
            f.btn_OK->PerformClick();
        }
        // Written by the editor, the row holds the colon form; written by SQL, the dot form.
        QCOMPARE(Row(kFriday + 1), QStringLiteral("||") + stored + QStringLiteral("|0"));

        // Read under the other locale; the selected Friday makes the bars draw row 5.
        VLocale::Pin(reader);
        G().SelectedDate = MakeSerial(2026, 12, 11);   // a Friday
        ShowPagesOpenHours();
        for (const TimeBar *bar : {forms::Get<frm_Availability>().pic_TimeBar,
                                   forms::Get<frm_Reservations>().pic_TimeBar}) {
            // Edges with a margin: for 9.5 to 22.25 the checks are 9.4 closed, 9.5 open, 22.2 open
            // and 22.35 closed.
            QVERIFY(!OpenAt(*bar, from - 0.1));
            QVERIFY(OpenAt(*bar, from));
            QVERIFY(OpenAt(*bar, to - 0.05));
            QVERIFY(!OpenAt(*bar, to + 0.1));
        }
        frm_EditorOpenHours &f = Open();
        // The reader's editor shows the text as stored, dots included.
        QCOMPARE(Boxes(f, kFriday), QStringLiteral("||") + stored);
        f.btn_OK->PerformClick();
        // OK rewrites Friday through StoredTimeOfDay from whole minutes: 10.0 h gives 600 and 23.5
        // h gives 1410.
        QCOMPARE(Row(kFriday + 1), QStringLiteral("||%1|%2|0").arg(StoredTimeOfDay(int(from * 60)),
                                                                   StoredTimeOfDay(int(to * 60))));
        // Monday, never edited, keeps its delivered row.
        QCOMPARE(Row(kMonday + 1), QStringLiteral("||08:00|23:00|0"));
    }

    // Under user management a user who is no administrator changes neither
    // the week nor the closed days.
    void onlyAnAdministratorChanges()
    {
        // A closed day with key 7 for the refused delete to aim at.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) "
                                     "VALUES (7, 'Betriebsferien', 46000, 0)"));
        // Friday's row as it was, compared at the end.
        const QString friday = Row(kFriday + 1);
        G().UseUserManagement = true;
        // User type 2 stands for the user who is no administrator.
        G().CurrentUserType = 2;
        frm_EditorOpenHours &f = Open();
        // The carry is typed; OK must refuse and write nothing.
        CloseAt(f, kFriday, QStringLiteral("18:00"), QStringLiteral("02:00"));
        f.btn_OK->PerformClick();
        f.ShowClosedDayID(0);
        EnterClosedDay(f, QStringLiteral("Neu"), QStringLiteral("24.12.2026"), false);
        // Called directly to get its result; false means the save was refused.
        const bool saved = f.SaveDayClick();
        // The list is requeried and row 7 made the only selected row and the cursor row, so Delete
        // aims at it.
        f.kvl_ClosedDays->Requery();
        f.kvl_ClosedDays->SelectedRows.Clear();
        f.kvl_ClosedDays->SelectedRows.Add(Variant(7), true);
        f.kvl_ClosedDays->SetCursorID(Variant(7));
        f.btn_DeleteDay->PerformClick();
        // Global state is put back before the checks, because a failing QCOMPARE returns at once
        // and would leave user management on for later tests.
        G().UseUserManagement = false;
        G().CurrentUserType = 0;
        f.Unload();

        QVERIFY(!saved);
        QCOMPARE(Row(kFriday + 1), friday);
        // Each refusal says so: the week, the closed day, its deletion.
        QCOMPARE(m_s->dialogs.Asked().size(), 3);
        for (const DialogRequest &asked : m_s->dialogs.Asked())
            QCOMPARE(asked.message, GetText(1576));
        // Only the seeded closed day remains: the new one was not saved and key 7 was not deleted.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClosedDays")), 1);
    }

    void screenshot()
    {
        // Three closed days give the list something to show.
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly, MutDate, MutUser) VALUES "
            "('Neujahr', 46023, 1, 46000, 'Anna Berger'), ('Betriebsferien', 46237, 0, 46000, 'Anna Berger'), "
            "('Heiligabend', 46380, 1, 46000, 'Anna Berger')"));
        // Friday to midnight, Saturday with a pair after midnight and an evening, and Sunday
        // closed, so the carry and a closed day both appear in the picture.
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time3='17:00', Time4='00:00' WHERE OpenHourID=5"));
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time1='00:00', Time2='02:00', Time3='17:00', "
                                     "Time4='00:00' WHERE OpenHourID=6"));
        fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time3='', Time4='', DayClosed=1 "
                                     "WHERE OpenHourID=7"));
        frm_EditorOpenHours &f = Open();
        f.ShowClosedDayID(1);
        // grab renders the shown form into a pixmap.
        const QImage shot = f.grab().toImage();
        QVERIFY(!shot.isNull());
        // The picture goes to an artifacts folder beside the dist folder, created when missing.
        const QString dir = QStringLiteral(VLT_DIST_DIR "/../artifacts");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(shot.save(dir + QStringLiteral("/editoropenhours.png")));
    }
};

// QTEST_MAIN makes the main function that runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestEditorOpenHours)
#include "test_editoropenhours.moc"
