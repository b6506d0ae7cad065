// The reservation editor: opening a new or stored reservation, the field
// takeovers, OK's steps in order, Cancel, and the customer panel.
#include "pickerfixture.h"
#include "core/ui/screengrab.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/language.h"
#include "core/lib/reportfixture.h"
#include "core/lib/database.h"
#include "core/lib/lookups.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs_seam.h"
#include "platform/base/vlocale.h"
#include "platform/db/recordset.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"

#include <QDir>
#include <QScreen>

using namespace vlt;

namespace {

// Builds a date serial for day d of March 2026 at h:m through MakeSerial. Every fixture date comes
// from this.
double Day(int d, int h = 0, int m = 0)
{
    return MakeSerial(2026, 3, d, h, m);
}

QString Sql(double serial)
{
    // Seventeen significant digits let the double round-trip exactly through SQL text. With fewer
    // digits, the time in the fraction could come back off by seconds.
    return QString::number(serial, 'g', 17);
}

QString Stamp(double serial)
{
    // Formats a serial as "dd.mm. hh:mm", so Day(10, 18) gives "10.03. 18:00". Stamp is used to
    // compare dates as text.
    const DateParts p = SplitSerial(serial);
    return QString::asprintf("%02d.%02d. %02d:%02d", p.day, p.month, p.hour, p.minute);
}

// Records what OK hands to the save and answers as told.
struct FakeSave
{
    // The constructor sets answer to Saved. Every save the editor makes returns answer as it
    // stands at that call.
    SaveResult answer;
    QList<ReservationInput> inputs;
    // Holds the saver that was replaced, which the destructor puts back. A FakeSave lives for one
    // test, so the next test finds the saver it had before.
    ReservationSaver previous;
    FakeSave()
    {
        answer.outcome = SaveOutcome::Saved;
        // The editor's input is passed by reference. On Saved, a zero ReservationID becomes 77 and
        // a zero CustomerID becomes 88, so the editor gets IDs back for a new reservation and
        // customer. Non-zero IDs are kept.
        previous = SetReservationSaver([this](ReservationInput &input) {
            // The input is recorded before the IDs are filled in, so inputs shows exactly what the
            // editor handed over.
            inputs.append(input);
            if (answer.outcome == SaveOutcome::Saved) {
                input.ReservationID = input.ReservationID ? input.ReservationID : 77;
                input.CustomerID = input.CustomerID ? input.CustomerID : 88;
            }
            return answer;
        });
    }
    ~FakeSave() { SetReservationSaver(previous); }
};

// A column of the current data row, inside an expression.
template<class T>
T Fetch(const char *name)
{
    // Reads a column of the current data row by name without a QFETCH local. T must be the
    // column's declared type, because the pointer is cast to it unchecked.
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

int Count(const QString &sql)
{
    // Returns the first field of the first row as an integer. It serves both for Count(*) and for
    // a single stored value such as Persons.
    return int(OpenRecordset(sql)->Field(0).toInteger());
}

bool HasFocus(QWidget *form, QWidget *control)
{
    // Also true when the focus sits on a child of control, such as the edit inside a combo.
    QWidget *focus = form->focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// The customer page as the editor finds it: a loaded form of that name with
// its list.
class CustomerPage : public forms::Form
{
public:
    // The editor looks up the customer page by the names set here, frm_Customers and
    // kvl_Customers. realSaveStoresAndCloses uses this to see the list grow after a save.
    CustomerPage()
    {
        setObjectName(QStringLiteral("frm_Customers"));
        list = new kv_List(this);
        list->setObjectName(QStringLiteral("kvl_Customers"));
        list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        list->SetIDField(QStringLiteral("ClientID"));
    }
    kv_List *list;
};

} // namespace

class TestEditorReservation : public QObject
{
    Q_OBJECT

    std::unique_ptr<pickers::Database> m_db;

    // Opens the editor as the list does. CloseEditor runs first, so every opening starts from a
    // closed editor. The four inputs are then set before ShowModeless, and processEvents lets the
    // showing's queued work finish before the test looks.
    frm_EditorReservation &Open(int reservationID, const QString &objects = QString(), bool hideRepeats = false,
                                bool editSerie = true)
    {
        auto &editor = forms::Get<frm_EditorReservation>();
        editor.CloseEditor();
        editor.SetReservationID(reservationID);
        editor.SetObjectIDs(objects);
        editor.SetHideRepeats(hideRepeats);
        editor.SetEditSerie(editSerie);
        editor.ShowModeless();
        QCoreApplication::processEvents();
        return editor;
    }

    // A customer the checks let pass.
    static void FillCustomer(frm_EditorReservation &e)
    {
        // Salutation, last name and phone are the fields OK's customer checks demand, as
        // okChecksTheCustomer shows.
        SetComboID(e.drp_Salutation, 1);
        e.tbx_LastName->SetText(QStringLiteral("Berg"));
        e.tbx_Phone->SetText(QStringLiteral("030 1234"));
    }

private slots:
    void initTestCase()
    {
        // The locale is pinned to German, so dates and texts compare with German strings such as
        // "10.03.2026" and "Bestätigt".
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(pickers::UseStagedPictures());
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        // The text table is built after the German lines are loaded, so GetText gives German texts
        // in every test.
        BuildTextTable();
    }

    void init()
    {
        // Each test gets a new database. The rows inserted below are all the data the tests count
        // on.
        m_db = std::make_unique<pickers::Database>();
        QVERIFY(m_db->IsOpen());
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)"));
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
            "(4, 1, 'Tisch 4', 1, 4, 10), (9, 1, 'Tisch 9', 1, 6, 20)"));
        // Client 3 has a quote in the last name and a city. Client 5 has umlauts and an empty
        // city. The filter and customer panel tests use exactly these rows.
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, City, Phone, MutDate, MutUser) "
            "VALUES (3, 1, 'O''Brien', 'Sean', '', 'Dublin', '01 555', 46000, 'System'),"
            " (5, 2, 'Müller', 'Jörg', 'Bäckerei', '', '', 46000, 'Anna')"));
        // Client 3's preferences 2 and 7 are what lbl_Prefs must show for reservation 50.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (3, 2), (3, 7)"));
        // A single reservation and a series with one occurrence saved on its own.
        fixture::Exec(QStringLiteral(
                          "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, Persons, State, "
                          "RepParentID, Recurrency, Repetitions, RepModified, Active) VALUES "
                          "(50, 3, %1, %2, 4, 2, 0, 1, 0, 0, 1),"
                          "(60, 5, %3, %4, 6, 1, 0, 4, 1, 0, 1),"
                          "(61, 5, %5, %6, 6, 1, 60, 1, 0, 1, 1)")
                          .arg(Sql(Day(10, 18)), Sql(Day(10, 20)), Sql(Day(12, 12)), Sql(Day(12, 13)),
                               Sql(Day(19, 12)), Sql(Day(19, 13))));
        // Reservation 50 takes object 4. Series 60 and its separately saved occurrence 61 take
        // object 9.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES "
                                     "(4, 50), (9, 60), (9, 61)"));
        // A new reservation takes its day and hours from these globals: 10 March, 18:00 to 20:00.
        G().SelectedDate = Day(10);
        G().TimeFromHours = 18;
        G().TimeToHours = 20;
        G().CurrentUserName = QStringLiteral("Anna");
        // While AppClosing is false, closing the editor only hides it; cancelAndEscSaveNothing
        // relies on this.
        G().AppClosing = false;
    }

    void cleanup()
    {
        // Forms are unloaded and their deferred deletes delivered before the database is reset, so
        // no form outlives the connection it reads from.
        forms::UnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_db.reset();
    }

    // ---- opening ----

    void newReservationFromTheWindow_data()
    {
        // Hours are fractions of a day's 24. For example, 24.0 ends at midnight of the next day,
        // and 18.75 is 18:45.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("duration");
        QTest::newRow("22:00-24:00 ends at midnight") << 22.0 << 24.0 << "10.03. 22:00" << "11.03. 00:00" << 120
                                                      << "2 Stunden";
        QTest::newRow("a whole day") << 0.0 << 24.0 << "10.03. 00:00" << "11.03. 00:00" << 1440 << "1 Tag";
        QTest::newRow("45 minutes match no row") << 18.0 << 18.75 << "10.03. 18:00" << "10.03. 18:45" << 45 << "";
    }

    void newReservationFromTheWindow()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        G().TimeFromHours = from;
        G().TimeToHours = to;
        // Objects 4 and 9 hold 4 and 6 persons, which is where the 10 checked below comes from.
        auto &e = Open(0, QStringLiteral("4,9"));
        QCOMPARE(Stamp(e.BeginDate()), Fetch<QString>("begin"));
        QCOMPARE(Stamp(e.EndDate()), Fetch<QString>("end"));
        QCOMPARE(e.DurationMinutes(), Fetch<int>("minutes"));
        QCOMPARE(e.drp_Duration->Text(), Fetch<QString>("duration"));
        QCOMPARE(e.Persons(), 10);   // the objects' capacity
        QCOMPARE(e.CustomerID(), 0);
        // Text 105 titles a new reservation; storedReservationLoads shows that text 104 titles a
        // stored one.
        QCOMPARE(e.lbl_Title->Caption(), GetText(105).toUpper());
        QCOMPARE(e.tbx_LastName->Text(), QString());

        // The save takes the minutes kept, also those no duration row has.
        FakeSave save;
        FillCustomer(e);
        e.btn_OK_Click();
        QCOMPARE(save.inputs.size(), 1);
        // Minutes are rebuilt from the serial difference times 1440 minutes a day. In the
        // 45-minute row, 0.03125 of a day times 1440 rounds to 45.
        QCOMPARE(qRound((save.inputs[0].EndDate - save.inputs[0].BeginDate) * 1440), e.DurationMinutes());
    }

    void storedReservationLoads()
    {
        auto &e = Open(50);
        QCOMPARE(e.ObjectIDs(), QStringLiteral("4"));
        QCOMPARE(e.CustomerID(), 3);
        QCOMPARE(Stamp(e.BeginDate()), QStringLiteral("10.03. 18:00"));
        QCOMPARE(e.DurationMinutes(), 120);
        QCOMPARE(e.tbx_Persons->Text(), QStringLiteral("4"));
        QCOMPARE(e.drp_State->Text(), QStringLiteral("Bestätigt"));
        QCOMPARE(e.lbl_Title->Caption(), GetText(104).toUpper());
        // The time range is joined by no-break space, non-breaking hyphen and no-break space, so
        // the summary never wraps inside the range.
        QVERIFY(e.lbl_ReservationDate->Caption().endsWith(QStringLiteral("(18:00\u00A0\u2011\u00A020:00)")));
        // The customer with its guest information.
        QCOMPARE(e.tbx_LastName->Text(), QStringLiteral("O'Brien"));
        QCOMPARE(ComboID(e.drp_Salutation), 1);
        // lbl_Prefs is indexed by preference ID. Only 2 and 7 are set for client 3, so 1 stays 0.
        QCOMPARE(e.lbl_Prefs[2]->Value(), 1);
        QCOMPARE(e.lbl_Prefs[7]->Value(), 1);
        QCOMPARE(e.lbl_Prefs[1]->Value(), 0);
        QVERIFY(e.lbl_MutUser->Caption().endsWith(QStringLiteral(" System")));
        QVERIFY(!e.tbx_Repetitions->isVisible());
    }

    void missingReservationCloses()
    {
        // The seam records each message the editor shows, with its title, text and dialogType, and
        // answers from its queue.
        DialogSeam seam;
        auto &e = Open(999);
        // A reservation that no longer exists gives exactly one message, text 106 over text 107,
        // and the editor neither shows nor counts as activated.
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].title, GetText(106).toUpper());
        QCOMPARE(seam.Asked()[0].message, GetText(107));
        QVERIFY(!e.isVisible());
        QVERIFY(!e.Activated());
    }

    // A read of the opening that fails otherwise than for a lock (a table
    // gone) is neither a reservation gone, a new one started from no
    // objects, nor one without a customer: the editor does not open and
    // says what it could not read.
    void openingReadFailsOtherwise_data()
    {
        QTest::addColumn<int>("reservation");
        QTest::addColumn<QString>("gone");   // the table the read needs
        QTest::addColumn<int>("what");
        QTest::newRow("a reservation's objects") << 50 << QStringLiteral("tbl_ResvObjects") << 1711;
        QTest::newRow("a new reservation's venue") << 0 << QStringLiteral("tbl_Venues") << 1712;
        // Its fields would keep no customer under the reservation's one.
        QTest::newRow("a reservation's customer") << 50 << QStringLiteral("tbl_Clients") << 1711;
    }
    void openingReadFailsOtherwise()
    {
        QFETCH(int, reservation);
        QFETCH(QString, gone);
        QFETCH(int, what);
        // Removes the table named by the row while damaged exists, so the opening's read of it
        // fails.
        const fixture::TableGone damaged(gone);
        DialogSeam seam;
        const fixture::Reports reports;
        auto &e = Open(reservation, QStringLiteral("4"));
        // Not the message of a reservation gone.
        QVERIFY(seam.Asked().isEmpty());
        // The failure goes to the reports with title text 30, not to the seam. Its text begins
        // with the row's text and carries the database's own error.
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries[0].title, GetText(30));
        QVERIFY2(reports.entries[0].message.startsWith(GetText(what)), qPrintable(reports.entries[0].message));
        QVERIFY2(reports.entries[0].message.contains(QStringLiteral("no such table")), qPrintable(reports.entries[0].message));
        QVERIFY(!e.isVisible());
        QVERIFY(!e.Activated());
    }

    void oneOccurrenceHidesTheRepetition()
    {
        // Reservation 61 is opened alone, with repeats hidden and editSerie off, as one occurrence
        // of its series.
        auto &e = Open(61, QString(), true, false);
        QVERIFY(!e.drp_Interval->isVisible());
        QVERIFY(!e.tbx_Repetitions->isVisible());
        QVERIFY(!e.Label[20]->isVisible());
    }

    void reopeningReloadsButTheDatePickerDoesNot()
    {
        auto &e = Open(50);
        e.tbx_Persons->SetText(QStringLiteral("7"));
        e.tbx_Persons_LostFocus();
        // The picker answers with its day of 12 March.
        const forms::ModalHandler previous = forms::SetModalHandler([](forms::Form &shown) {
            frm_DateSelector::SelectedDate = Day(12);
            shown.hide();
        });
        e.btn_Calendar_Click();
        forms::SetModalHandler(previous);
        e.Form_Activate();   // back from the picker: nothing reloads
        // The typed 7 persons survive, and the begin moves to 12 March while keeping its 18:00.
        QCOMPARE(e.Persons(), 7);
        QCOMPARE(Stamp(e.BeginDate()), QStringLiteral("12.03. 18:00"));
        QCOMPARE(e.tbx_ResvDate->Text(), QStringLiteral("12.03.2026"));

        Open(50);   // the list closes the editor first
        // Opening again reads reservation 50 anew, so the 7 persons and 12 March are gone.
        QCOMPARE(e.Persons(), 4);
        QCOMPARE(Stamp(e.BeginDate()), QStringLiteral("10.03. 18:00"));
    }

    // ---- the fields ----

    void fieldTakeover_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");     // the box afterwards
        // An error shows text error in upper case as its title and text error + 1 as its message,
        // as the checks below show.
        QTest::addColumn<int>("error");         // the title text of the error; 0 none
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("persons");
        QTest::newRow("date keeps time and duration")
            << "tbx_ResvDate" << "14.3.2026" << "14.03.2026" << 0 << "14.03. 18:00" << "14.03. 20:00" << 4;
        // 31 February is no date, so the box goes back to the day it held and nothing moves.
        QTest::newRow("no date") << "tbx_ResvDate" << "31.02.2026" << "10.03.2026" << 98 << "10.03. 18:00"
                                 << "10.03. 20:00" << 4;
        // 23:15 plus the kept two hours crosses midnight into 11 March, 01:15.
        QTest::newRow("start keeps date and duration")
            << "tbx_TimeFrom" << "23:15" << "23:15" << 0 << "10.03. 23:15" << "11.03. 01:15" << 4;
        QTest::newRow("seconds are dropped")
            << "tbx_TimeFrom" << "9:05:59" << "09:05" << 0 << "10.03. 09:05" << "10.03. 11:05" << 4;
        // A date typed into the time box is taken as 0:00 on the same day, keeping the two hours.
        QTest::newRow("a date in the time box is 0:00")
            << "tbx_TimeFrom" << "24.12.2026" << "00:00" << 0 << "10.03. 00:00" << "10.03. 02:00" << 4;
        QTest::newRow("no time") << "tbx_TimeFrom" << "24:00" << "18:00" << 123 << "10.03. 18:00" << "10.03. 20:00"
                                 << 4;
        QTest::newRow("persons") << "tbx_Persons" << "12" << "12" << 0 << "10.03. 18:00" << "10.03. 20:00" << 12;
        // Zero persons and text that is no number are both refused, and the box goes back to 4.
        QTest::newRow("no persons") << "tbx_Persons" << "0" << "4" << 121 << "10.03. 18:00" << "10.03. 20:00" << 4;
        QTest::newRow("persons no number") << "tbx_Persons" << "viele" << "4" << 121 << "10.03. 18:00"
                                           << "10.03. 20:00" << 4;
    }

    void fieldTakeover()
    {
        QFETCH(QString, box);
        QFETCH(int, error);
        auto &e = Open(50);
        auto *tbx = e.findChild<forms::TextBox *>(box);
        QVERIFY(tbx);
        // The summary is kept from before the typing, so a refused date or time can be shown to
        // leave it unchanged.
        const QString summaryBefore = e.lbl_ReservationDate->Caption();
        DialogSeam seam;
        tbx->SetText(Fetch<QString>("text"));
        // The lost-focus handler is called directly, because that is where the editor takes a
        // typed field over.
        if (box == QLatin1String("tbx_ResvDate"))
            e.tbx_ResvDate_LostFocus();
        else if (box == QLatin1String("tbx_TimeFrom"))
            e.tbx_TimeFrom_LostFocus();
        else
            e.tbx_Persons_LostFocus();
        QCOMPARE(tbx->Text(), Fetch<QString>("shown"));
        QCOMPARE(Stamp(e.BeginDate()), Fetch<QString>("begin"));
        QCOMPARE(Stamp(e.EndDate()), Fetch<QString>("end"));
        QCOMPARE(e.Persons(), Fetch<int>("persons"));
        // No takeover in these rows changes the duration, so it stays at 120 minutes.
        QCOMPARE(e.DurationMinutes(), 120);
        if (error == 0) {
            QVERIFY(seam.Asked().isEmpty());
        } else {
            QCOMPARE(seam.Asked().size(), 1);
            // dialogType 1 is used for these field errors and for the collision message, 0 for
            // OK's customer checks, and 2 for the series question.
            QCOMPARE(seam.Asked()[0].dialogType, 1);
            QCOMPARE(seam.Asked()[0].title, GetText(error).toUpper());
            QCOMPARE(seam.Asked()[0].message, GetText(error + 1));
            if (box != QLatin1String("tbx_Persons"))
                QCOMPARE(e.lbl_ReservationDate->Caption(), summaryBefore);
        }
    }

    void durationMayEndNextDay()
    {
        auto &e = Open(50);
        e.tbx_TimeFrom->SetText(QStringLiteral("22:00"));
        e.tbx_TimeFrom_LostFocus();
        e.drp_Duration_Change(Variant(5));   // 3 hours
        QCOMPARE(Stamp(e.BeginDate()), QStringLiteral("10.03. 22:00"));
        QCOMPARE(Stamp(e.EndDate()), QStringLiteral("11.03. 01:00"));
        // EndDay is the midnight that starts the end's day. The end is 01:00 on 11 March, so
        // EndDay is 11.03. 00:00.
        QCOMPARE(Stamp(e.EndDay()), QStringLiteral("11.03. 00:00"));
        QVERIFY(e.lbl_ReservationDate->Caption().endsWith(QStringLiteral("(22:00\u00A0\u2011\u00A001:00)")));
    }

    void repetitionCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("a count") << "5" << 5;
        QTest::newRow("below 0 is 0") << "-3" << 0;
        QTest::newRow("no number is 0") << "x" << 0;
    }

    void repetitionCount()
    {
        auto &e = Open(50);
        // A freshly opened editor has no repetition change; picking an interval sets the flag.
        QVERIFY(!e.RepetitionsChanged());
        e.drp_Interval_Change(Variant(4));
        QVERIFY(e.RepetitionsChanged());
        QVERIFY(e.tbx_Repetitions->isVisible());
        // A count of 0 shows as no repetition, not as the interval's name.
        QCOMPARE(e.lbl_Repetitions->Caption(), GetText(113) + QStringLiteral(": ") + GetIntervalText(1, 0).Value());
        // Interval 4 with a count of 0 gives the same name as interval 1. This is why a count of 0
        // reads as no repetition.
        QCOMPARE(GetIntervalText(4, 0).Value(), GetIntervalText(1, 0).Value());
        QFETCH(int, count);
        e.tbx_Repetitions->SetText(Fetch<QString>("text"));
        e.tbx_Repetitions_LostFocus();
        // A count below 0 and text that is no number both become 0. The box is rewritten with the
        // number taken over.
        QCOMPARE(e.Repetitions(), count);
        QCOMPARE(e.tbx_Repetitions->Text(), QString::number(count));
        QCOMPARE(e.lbl_Repetitions->Caption(), GetText(113) + QStringLiteral(": ") + GetIntervalText(4, count).Value());
    }

    void typingTheCountIsAChange()
    {
        auto &e = Open(50);
        // Typing the count alone, before the box loses focus, already counts as a change.
        e.tbx_Repetitions->SetText(QStringLiteral("2"));
        QVERIFY(e.RepetitionsChanged());
    }

    // ---- OK ----

    void okChecksTheCustomer_data()
    {
        QTest::addColumn<int>("salutation");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("focus");
        // Salutation 0 means none is picked. The failing check names text message and puts the
        // focus on the named field. A mobile number alone satisfies the phone check.
        QTest::newRow("no salutation") << 0 << "Berg" << "1" << "" << 89 << "drp_Salutation";
        // A last name or phone of only spaces counts as empty.
        QTest::newRow("blank last name") << 2 << "  " << "1" << "" << 90 << "tbx_LastName";
        QTest::newRow("no phone and no mobile") << 2 << "Berg" << " " << "" << 91 << "tbx_Phone";
        QTest::newRow("a mobile is enough") << 2 << "Berg" << "" << "0171" << 0 << "";
    }

    void okChecksTheCustomer()
    {
        FakeSave save;
        DialogSeam seam;
        auto &e = Open(0, QStringLiteral("4"));
        SetComboID(e.drp_Salutation, Fetch<int>("salutation"));
        e.tbx_LastName->SetText(Fetch<QString>("lastName"));
        e.tbx_Phone->SetText(Fetch<QString>("phone"));
        e.tbx_Mobile->SetText(Fetch<QString>("mobile"));
        e.btn_OK_Click();
        QFETCH(int, message);
        if (message == 0) {
            QVERIFY(seam.Asked().isEmpty());
            QCOMPARE(save.inputs.size(), 1);
            QVERIFY(!e.isVisible());
            return;
        }
        QCOMPARE(seam.Asked().size(), 1);
        // Customer checks show with dialogType 0 under title text 47. Nothing is saved and the
        // editor stays open.
        QCOMPARE(seam.Asked()[0].dialogType, 0);
        QCOMPARE(seam.Asked()[0].title, GetText(47).toUpper());
        QCOMPARE(seam.Asked()[0].message, GetText(message));
        QVERIFY(save.inputs.isEmpty());
        QVERIFY(e.isVisible());
        // The focus lands on the field that failed, or inside it, so the user can type there at
        // once.
        QVERIFY(HasFocus(&e, e.findChild<QWidget *>(Fetch<QString>("focus"))));
    }

    // Under another workstation's lock that came before the editor opened
    // (its summary could not be read), OK with a field missing answers at
    // once: neither the field's own check on leaving it nor OK's checks wait
    // for the lock. Counted by the connection's waits.
    void okChecksBeforeAnyWait_data()
    {
        QTest::addColumn<QString>("left");   // the field the click on OK leaves
        QTest::newRow("persons") << "tbx_Persons";
        QTest::newRow("start time") << "tbx_TimeFrom";
        QTest::newRow("date") << "tbx_ResvDate";
    }
    void okChecksBeforeAnyWait()
    {
        QFETCH(QString, left);
        FakeSave save;
        DialogSeam seam;
        // With a busy timeout of 200 ms, any wait for the lock would be seen by the observer and
        // end quickly.
        G().DbConnection->SetBusyTimeout(200);
        int waits = 0;
        G().DbConnection->SetWaitObserver([&waits] { ++waits; });
        auto &e = Open(0, QStringLiteral("4"));
        // The editor is really shown and exposed, so the focus change and the mouse click below
        // act as the user's would.
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // Another workstation holds the file alone from here on: an editor
        // under its lock from the start does not open at all.
        const fixture::OtherWorkstation other(G().DbConnection->Path(), true);
        e.tbx_LastName->SetText(QStringLiteral("Berg"));
        e.tbx_Phone->SetText(QStringLiteral("030 1234"));
        e.tbx_Persons->SetText(QStringLiteral("5"));
        auto *field = e.findChild<QWidget *>(left);
        QVERIFY(field && field->isVisible());
        // With the focus in this field, the click on OK makes it lose the focus and run its own
        // check first.
        field->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(HasFocus(&e, field));
        // Waits are reset here, so only those caused by the click are counted.
        waits = 0;
        QTest::mouseClick(e.btn_OK, Qt::LeftButton);
        // The salutation was never picked, so OK answers with text 89 without waiting once.
        QCOMPARE(waits, 0);
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].message, GetText(89));
        QVERIFY(save.inputs.isEmpty());
        G().DbConnection->SetWaitObserver({});
    }

    void okHandsTheEditorsStateToTheSave()
    {
        FakeSave save;
        auto &e = Open(50);
        e.tbx_FirstName->SetText(QStringLiteral("Sean"));
        e.tbx_Firm->SetText(QStringLiteral("Pub"));
        e.lbl_Prefs[1]->SetValue(1);
        // The combo is set and then its change handler is called, which is what a pick by the user
        // does.
        SetComboID(e.drp_State, 3);   // the user's pick
        e.drp_State_Change(Variant(3));
        e.btn_OK_Click();
        QCOMPARE(save.inputs.size(), 1);
        const ReservationInput &in = save.inputs[0];
        QCOMPARE(in.ReservationID, 50);
        QCOMPARE(in.CustomerID, 3);
        QCOMPARE(in.ObjectIDs, QStringLiteral("4"));
        QCOMPARE(in.State, 3);
        QCOMPARE(in.StateText, QStringLiteral("Vorläufig"));
        QCOMPARE(in.Persons, 4);
        QCOMPARE(in.LastName, QStringLiteral("O'Brien"));
        // The list text is "first last (firm, city)", built from the typed first name and firm and
        // the stored city.
        QCOMPARE(in.ListClient, QStringLiteral("Sean O'Brien (Pub, Dublin)"));
        // The stored preferences 2 and 7 are kept, and the newly ticked 1 is added. An unticked
        // one such as 3 stays false.
        QVERIFY(in.Prefs[1] && in.Prefs[2] && in.Prefs[7] && !in.Prefs[3]);
        bool salutation = false;
        // CustomerFields pairs column names with values. The salutation must be among them with ID
        // 1.
        for (const auto &[column, value] : in.CustomerFields)
            salutation |= column == QLatin1String("SalutationFX") && value.toInteger() == 1;
        QVERIFY(salutation);
        QVERIFY(!e.isVisible());
        QVERIFY(!e.Activated());
    }

    void seriesIsSettled_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("recurrency");
        QTest::addColumn<int>("repetitions");
        // An interval without a count, or a count under interval 1, saves as recurrency 1 with 0
        // repetitions. Only both together make a series.
        QTest::newRow("an interval without a count") << 4 << "0" << 1 << 0;
        QTest::newRow("a count without an interval") << 1 << "3" << 1 << 0;
        QTest::newRow("a series") << 2 << "3" << 2 << 3;
    }

    void seriesIsSettled()
    {
        FakeSave save;
        auto &e = Open(50);
        e.drp_Interval_Change(Variant(Fetch<int>("interval")));
        e.tbx_Repetitions->SetText(Fetch<QString>("count"));
        e.tbx_Repetitions_LostFocus();
        e.btn_OK_Click();
        QCOMPARE(save.inputs.size(), 1);
        QCOMPARE(save.inputs[0].Recurrency, Fetch<int>("recurrency"));
        QCOMPARE(save.inputs[0].Repetitions, Fetch<int>("repetitions"));
        // The interval was changed in every row, so the save is told the repetitions changed even
        // when they settle to none.
        QVERIFY(save.inputs[0].RepetitionsChanged);
    }

    void questionOnlyForAChangedSeriesWithEditedOccurrences_data()
    {
        QTest::addColumn<int>("reservation");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        // Series 60 has occurrence 61 saved on its own. Reservation 50 has no such occurrence.
        QTest::newRow("series changed, yes") << 60 << true << true << true << true;
        QTest::newRow("series changed, no") << 60 << true << false << true << false;
        QTest::newRow("series unchanged") << 60 << false << false << false << true;
        QTest::newRow("changed, no edited occurrences") << 50 << true << false << false << true;
    }

    void questionOnlyForAChangedSeriesWithEditedOccurrences()
    {
        FakeSave save;
        DialogSeam seam;
        QFETCH(bool, yes);
        // The answer is queued before opening. OK stands for yes, which drops the separately
        // edited occurrences.
        seam.Queue(yes ? DialogAnswer::OK : DialogAnswer::Cancel);
        auto &e = Open(Fetch<int>("reservation"));
        if (Fetch<bool>("change")) {
            e.tbx_Repetitions->SetText(QStringLiteral("2"));
            e.tbx_Repetitions_LostFocus();
        }
        FillCustomer(e);
        e.btn_OK_Click();
        // The question comes only when the series' repetitions changed and it has occurrences
        // edited on their own.
        QCOMPARE(!seam.Asked().isEmpty(), Fetch<bool>("asked"));
        if (!seam.Asked().isEmpty()) {
            QCOMPARE(seam.Asked()[0].dialogType, 2);
            QCOMPARE(seam.Asked()[0].title, GetText(100).toUpper());
        }
        QCOMPARE(!save.inputs.isEmpty(), Fetch<bool>("saved"));
        if (!save.inputs.isEmpty())
            QCOMPARE(save.inputs[0].DropModifiedOccurrences, yes);
        // The editor stays open exactly when nothing was saved.
        QCOMPARE(e.isVisible(), save.inputs.isEmpty());
        // The editor deletes nothing itself: the save drops them with the rest.
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Reservations WHERE ReservationID=61")), 1);
    }

    // Whether occurrences were edited on their own, not read, is not taken
    // for none: nothing is asked or saved, the editor stays, and the user
    // is told what could not be read.
    void editedOccurrencesNotRead()
    {
        FakeSave save;
        DialogSeam seam;
        auto &e = Open(60);
        e.tbx_Repetitions->SetText(QStringLiteral("2"));
        e.tbx_Repetitions_LostFocus();
        FillCustomer(e);
        const fixture::Reports reports;
        // Renaming the column makes the read of edited occurrences fail at OK. It is renamed back
        // right after, so the second click reads again.
        fixture::Exec(QStringLiteral("ALTER TABLE tbl_Reservations RENAME COLUMN RepModified TO gone_RepModified"));
        e.btn_OK_Click();
        fixture::Exec(QStringLiteral("ALTER TABLE tbl_Reservations RENAME COLUMN gone_RepModified TO RepModified"));
        QVERIFY(seam.Asked().isEmpty());
        QVERIFY(save.inputs.isEmpty());
        QVERIFY(e.isVisible());
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries[0].title, GetText(30));
        // The report starts with the text kReservationNotRead and carries the database's error for
        // the missing column.
        QVERIFY2(reports.entries[0].message.startsWith(GetText(frm_EditorReservation::kReservationNotRead)),
                 qPrintable(reports.entries[0].message));
        QVERIFY2(reports.entries[0].message.contains(QStringLiteral("no such column")),
                 qPrintable(reports.entries[0].message));
        // Read again, the question comes.
        seam.Queue(DialogAnswer::Cancel);
        // With the column back, the question comes, and the queued Cancel answers it.
        e.btn_OK_Click();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].title, GetText(100).toUpper());
    }

    void collisionShowsTheTakenBegin()
    {
        // The real save: object 4 is taken from 18:00 to 20:00.
        DialogSeam seam;
        // 19:00 to 21:00 on object 4 overlaps reservation 50's 18:00 to 20:00.
        G().TimeFromHours = 19;
        G().TimeToHours = 21;
        auto &e = Open(0, QStringLiteral("4"));
        FillCustomer(e);
        e.btn_OK_Click();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].dialogType, 1);
        QCOMPARE(seam.Asked()[0].title, GetText(102).toUpper());
        QCOMPARE(seam.Asked()[0].message,
                 GetText(103, VLocale::LongDate(Day(10)), QStringLiteral("18:00")));
        QVERIFY(e.isVisible());
        QVERIFY(e.Activated());
        QCOMPARE(e.tbx_LastName->Text(), QStringLiteral("Berg"));
        // The collision writes nothing: still 3 reservations and 2 clients.
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Reservations")), 3);
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Clients")), 2);
    }

    void realSaveStoresAndCloses()
    {
        // 20:00 to 22:00 starts where reservation 50 ends, and the save goes through, so touching
        // the end is no collision.
        G().TimeFromHours = 20;
        G().TimeToHours = 22;
        // The customer page is loaded before the editor opens, so the save can refresh its list.
        // It starts with the 2 fixture clients.
        auto &page = forms::Get<CustomerPage>();
        QCOMPARE(page.list->RecordCount(), 2);
        auto &e = Open(0, QStringLiteral("4"));
        FillCustomer(e);
        e.tbx_FirstName->SetText(QStringLiteral("Eva"));
        e.lbl_Prefs[3]->SetValue(1);
        e.btn_OK_Click();
        QVERIFY(!e.isVisible());
        QVERIFY(e.ReservationID() != 0);
        // The new customer's ID lies above the fixture's highest, which is 5.
        QVERIFY(e.CustomerID() > 5);
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations WHERE ReservationID=")
                                + QString::number(e.ReservationID()));
        QCOMPARE(rs->Field("ClientFX").toInteger(), e.CustomerID());
        // Firm and city are empty, so the list text has no parentheses.
        QCOMPARE(rs->Field("ListClient").toText(), QStringLiteral("Eva Berg"));
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_ClientsPrefs WHERE PrefFX=3 AND ClientFX=")
                       + QString::number(e.CustomerID())),
                 1);
        QCOMPARE(page.list->RecordCount(), 3);   // the customer page shows the new customer
    }

    void failedSaveStaysOpen()
    {
        FakeSave save;
        // A failed save shows the save's own error text under title text 88. The editor stays open
        // with its ID unchanged.
        save.answer.outcome = SaveOutcome::Failed;
        save.answer.error = QStringLiteral("disk I/O error");
        DialogSeam seam;
        auto &e = Open(50);
        e.btn_OK_Click();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].title, GetText(88).toUpper());
        QCOMPARE(seam.Asked()[0].message, QStringLiteral("disk I/O error"));
        QVERIFY(e.isVisible());
        QCOMPARE(e.ReservationID(), 50);
    }

    void cancelAndEscSaveNothing()
    {
        FakeSave save;
        auto &e = Open(50);
        // Cancel hides the editor but keeps it loaded for the next opening.
        e.btn_Cancel_Click();
        QVERIFY(!e.isVisible());
        QVERIFY(!e.Activated());
        QVERIFY(forms::IsLoaded<frm_EditorReservation>());
        Open(50);
        // Esc leaves the editor like Cancel and saves nothing.
        QTest::keyClick(&e, Qt::Key_Escape);
        QVERIFY(!e.isVisible());
        QVERIFY(save.inputs.isEmpty());
        // Closing the window hides it too, until the program closes.
        Open(50);
        e.close();
        QVERIFY(forms::IsLoaded<frm_EditorReservation>());
        // With AppClosing set, closing the window unloads the editor instead of hiding it.
        G().AppClosing = true;
        Open(50).close();
        QVERIFY(!forms::IsLoaded<frm_EditorReservation>());
    }

    // ---- another workstation ----

    // What a reservation save writes, as text.
    static QStringList Everything()
    {
        // Collects every row of the four tables a save touches as text, in a fixed order, so
        // comparing two results shows any write.
        QStringList lines;
        for (const char *sql : {"SELECT * FROM tbl_Reservations ORDER BY ReservationID",
                                "SELECT ReservationFX, VenueObjectFX FROM tbl_ResvObjects ORDER BY ReservationFX, VenueObjectFX",
                                "SELECT * FROM tbl_Clients ORDER BY ClientID",
                                "SELECT ClientFX, PrefFX FROM tbl_ClientsPrefs ORDER BY ClientFX, PrefFX"})
            lines << fixture::RowTexts(QString::fromLatin1(sql));
        return lines;
    }

    void saveMeetsAnotherWorkstation_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("editSerie");
        QTest::addColumn<QString>("other");   // the other workstation's statements
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("reload");     // the answer to the question

        // Deletes series 60 and its occurrence 61 together with their objects.
        const QString deleteSeries = QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (60, 61);"
                                                    "DELETE FROM tbl_Reservations WHERE ReservationID IN (60, 61);");
        // Each row holds the reservation to open, whether it is opened as a series, the other
        // workstation's statements, and the texts of the question's title and message.
        const struct
        {
            const char *name;
            int id;
            bool editSerie;
            QString other;
            int title;
            int message;
        } rows[] = {
            {"single, changed", 50, true, "UPDATE tbl_Reservations SET Persons=9 WHERE ReservationID=50;", 1200, 1401},
            {"single, deleted", 50, true,
             "DELETE FROM tbl_ResvObjects WHERE ReservationFX=50; DELETE FROM tbl_Reservations WHERE ReservationID=50;",
             1400, 1402},
            {"series, an occurrence changed", 60, true, "UPDATE tbl_Reservations SET Persons=9 WHERE ReservationID=61;",
             1200, 1401},
            {"series, deleted", 60, true, deleteSeries, 1400, 1402},
            {"occurrence, its objects changed", 61, false,
             "UPDATE tbl_ResvObjects SET VenueObjectFX=4 WHERE ReservationFX=61;", 1200, 1401},
            {"occurrence, the series deleted", 61, false, deleteSeries, 1400, 1402},
            {"customer, changed", 50, true, "UPDATE tbl_Clients SET City='Cork' WHERE ClientID=3;", 1200, 1403},
            {"customer, guest information", 50, true,
             "DELETE FROM tbl_ClientsPrefs WHERE ClientFX=3 AND PrefFX=7;", 1200, 1403},
            {"customer, deleted", 50, true, "DELETE FROM tbl_Clients WHERE ClientID=3;", 1400, 1404},
        };
        // Each of the nine rows is run twice, once answered with reload and once keeping the
        // input, giving 18 rows.
        for (const auto &row : rows)
            for (bool reload : {true, false})
                QTest::addRow("%s, %s", row.name, reload ? "reload" : "keep the input")
                    << row.id << row.editSerie << row.other << row.title << row.message << reload;
    }

    void saveMeetsAnotherWorkstation()
    {
        QFETCH(int, id);
        QFETCH(bool, editSerie);
        QFETCH(QString, other);
        QFETCH(int, title);
        QFETCH(int, message);
        QFETCH(bool, reload);
        // An occurrence is opened alone, with repeats hidden, whenever editSerie is off.
        auto &e = Open(id, QString(), !editSerie, editSerie);
        QVERIFY(e.Activated());
        const QString shownPhone = e.tbx_Phone->Text();
        // The phone and persons are changed, so the test can tell a kept input from a reload.
        e.tbx_Phone->SetText(QStringLiteral("01 999"));
        e.tbx_Persons->SetText(QStringLiteral("7"));
        e.tbx_Persons_LostFocus();

        // Meanwhile, at the other workstation.
        QVERIFY(m_db->Run(other.toUtf8()));
        // theirs is the state after the other workstation's change. The failed save must leave
        // exactly this state.
        const QStringList theirs = Everything();

        DialogSeam seam;
        // OK answers the question with a reload, and Cancel keeps the typed input.
        seam.Queue(reload ? DialogAnswer::OK : DialogAnswer::Cancel);
        e.btn_OK_Click();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].title, GetText(title).toUpper());
        QCOMPARE(seam.Asked()[0].message, GetText(message));
        // Nothing written, nothing brought back.
        QCOMPARE(Everything(), theirs);

        if (!reload) {
            // The typed input stays until the user chooses.
            QVERIFY(e.isVisible());
            QCOMPARE(e.tbx_Phone->Text(), QStringLiteral("01 999"));
            QCOMPARE(e.tbx_Persons->Text(), QStringLiteral("7"));
            return;
        }
        // The reservation or its series is gone, so nothing is left to reload into.
        if (message == 1402) {
            // Nothing left to edit: the editor closes.
            QVERIFY(!e.isVisible());
            QVERIFY(!e.Activated());
            return;
        }
        QVERIFY(e.isVisible());
        if (message == 1404) {
            // An empty customer to enter anew; the reservation's input stays.
            QCOMPARE(e.CustomerID(), 0);
            QCOMPARE(e.tbx_LastName->Text(), QString());
            QCOMPARE(e.tbx_Persons->Text(), QStringLiteral("7"));
            FillCustomer(e);
        } else if (message == 1403) {
            // The customer as it now is; the reservation's input stays.
            QCOMPARE(e.tbx_Phone->Text(), shownPhone);
            QCOMPARE(e.tbx_Persons->Text(), QStringLiteral("7"));
        } else {
            // The reservation and its customer as they now are.
            QCOMPARE(e.tbx_Phone->Text(), shownPhone);
            // After a reload, the persons box shows the count now stored, such as 9 where the
            // other workstation set it.
            QCOMPARE(e.tbx_Persons->Text(),
                     QString::number(Count(QStringLiteral("SELECT Persons FROM tbl_Reservations WHERE ReservationID=")
                                           + QString::number(id))));
        }
        // The user types the phone again and saves.
        e.tbx_Phone->SetText(QStringLiteral("01 777"));
        const QStringList before = Everything();
        e.btn_OK_Click();
        // Still one question in all: the second save meets no new change and asks nothing.
        QCOMPARE(seam.Asked().size(), 1);
        QVERIFY(!e.isVisible());
        // This time the save writes something.
        QVERIFY(Everything() != before);
        // The other workstation's change stays.
        if (other.contains(QLatin1String("Cork")))
            QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE ClientID=3 AND City='Cork'")), 1);
        if (other.contains(QLatin1String("Persons=9")))
            QCOMPARE(Count(QStringLiteral("SELECT Persons FROM tbl_Reservations WHERE ReservationID=")
                           + other.section(QStringLiteral("ReservationID="), 1).section(QLatin1Char(';'), 0, 0)),
                     9);
        // The deleted customer is not written back under ID 3; the save stores the customer anew.
        if (message == 1404)
            QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE ClientID=3")), 0);
    }

    // ---- the customer panel ----

    void typingFiltersTheList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // An empty search shows both clients. The quote must not break the filter, and "müller"
        // finds "Müller" across case and umlaut.
        QTest::newRow("all") << "" << 2;
        QTest::newRow("a quote") << "O'Brien" << 1;
        QTest::newRow("an umlaut in another case") << "müller" << 1;
        QTest::newRow("nobody") << "Zander" << 0;
    }

    void typingFiltersTheList()
    {
        auto &e = Open(0, QStringLiteral("4"));
        // Setting the search text alone filters the list, with no further call.
        e.tbx_Search->SetText(Fetch<QString>("text"));
        QCOMPARE(e.kvl_Customers->RecordCount(), Fetch<int>("rows"));
    }

    void clickLoadsTheCustomer()
    {
        auto &e = Open(0, QStringLiteral("4"));
        e.btn_Search_Click();
        // Opening the search shows the customer panel in place of the search button.
        QVERIFY(e.pic_Customers->isVisible());
        QVERIFY(!e.btn_Search->isVisible());
        e.kvl_Customers_ItemClick(Variant(0));   // no key: nothing loads
        QCOMPARE(e.CustomerID(), 0);
        e.kvl_Customers_ItemClick(Variant(3));
        QCOMPARE(e.CustomerID(), 3);
        QCOMPARE(e.tbx_LastName->Text(), QStringLiteral("O'Brien"));
        QCOMPARE(e.tbx_City->Text(), QStringLiteral("Dublin"));
        QCOMPARE(e.lbl_Prefs[2]->Value(), 1);
        // The preference caption carries a leading space before its text.
        QCOMPARE(e.lbl_Prefs[2]->Caption(), QStringLiteral(" Vegan"));
        // The change date reads text 86, a space, and the long form of the stored serial 46000.
        QCOMPARE(e.lbl_MutDate->Caption(), GetText(86) + QLatin1Char(' ') + VLocale::LongDate(46000));
        e.kvl_Customers_ItemClick(Variant(5));
        // Client 5's empty city empties the box, and its lack of preferences clears client 3's.
        QCOMPARE(e.tbx_City->Text(), QString());
        QCOMPARE(ComboID(e.drp_Salutation), 2);
        QCOMPARE(e.lbl_Prefs[2]->Value(), 0);
        e.btn_RemoveFilter_Click();
        QVERIFY(!e.pic_Customers->isVisible());
        QVERIFY(e.btn_Search->isVisible());
    }

    void showIdZeroEmptiesAll()
    {
        // Preference 8 gets an empty text, so its label must stay hidden.
        fixture::Exec(QStringLiteral("UPDATE tbl_Prefs SET PrefText='' WHERE PrefID=8"));
        auto &e = Open(50);
        e.ShowID(0);
        // After ShowID(0), every bound text box is empty.
        for (QWidget *control : BoundControls(&e)) {
            if (auto *box = qobject_cast<forms::TextBox *>(control))
                QCOMPARE(box->Text(), QString());
        }
        QCOMPARE(ComboID(e.drp_Salutation), 0);
        QCOMPARE(ComboID(e.drp_Groups), 0);
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(e.lbl_Prefs[i]->Value(), 0);
        QVERIFY(e.lbl_Prefs[1]->isVisible());
        QVERIFY(!e.lbl_Prefs[8]->isVisible());   // a preference without text
        QCOMPARE(e.lbl_MutDate->Caption(), QString());
        QCOMPARE(e.lbl_MutUser->Caption(), QString());
        // The form binds exactly 15 controls to the customer.
        QCOMPARE(BoundControls(&e).size(), 15);
    }

    void listClientText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("text");
        QTest::newRow("last name only") << "" << "Berg" << "" << "" << "Berg";
        // Parentheses appear only when firm or city is not blank. The city "Bern " keeps its
        // trailing space, and a city of only a space is left out.
        QTest::newRow("a city") << "Eva" << "Berg" << "" << "Bern " << "Eva Berg (Bern )";
        QTest::newRow("a firm") << "Eva" << "Berg" << "Pub" << " " << "Eva Berg (Pub)";
        QTest::newRow("both") << "Eva" << "Berg" << "Pub" << "Bern" << "Eva Berg (Pub, Bern)";
    }

    void listClientText()
    {
        auto &e = Open(0, QStringLiteral("4"));
        e.tbx_FirstName->SetText(Fetch<QString>("first"));
        e.tbx_LastName->SetText(Fetch<QString>("last"));
        e.tbx_Firm->SetText(Fetch<QString>("firm"));
        e.tbx_City->SetText(Fetch<QString>("city"));
        QCOMPARE(e.GetListClient(), Fetch<QString>("text"));
    }

    void everyLanguageLineFitsTheForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lastName");
        QTest::newRow("English") << "English" << "Last name";
        QTest::newRow("German") << "Deutsch" << "Nachname";
    }

    void everyLanguageLineFitsTheForm()
    {
        QFETCH(QString, language);
        // The language is set before the editor is first fetched, so the form loads in that
        // language. German is restored at once for the other tests.
        G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language");
        LoadLanguageLines(G().LanguageFilePath);
        fixture::Reports reports;
        auto &e = forms::Get<frm_EditorReservation>();
        G().LanguageFilePath.clear();
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        // Loading in either language reports nothing. The first report's message, if any, is shown
        // on failure.
        QVERIFY2(reports.entries.isEmpty(), qPrintable(reports.entries.value(0).message));
        QCOMPARE(e.Label[2]->Caption(), Fetch<QString>("lastName"));
        QVERIFY(!e.lbl_Rep->Caption().isEmpty());
    }

    // ---- the picture ----

    void screenshot()
    {
        // The pictures need a real display, so the test skips on any platform other than xcb.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: bash scripts/xvfb-program.sh reservations_test_editorreservation screenshot");
        QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR));
        demo::Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        auto &e = Open(50);
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTest::qWait(300);
        // The saved area is the editor's frame with a 16-pixel margin all round.
        const QRect area = e.frameGeometry().adjusted(-16, -16, 16, 16);
        QVERIFY(demo::SaveScreen(area, QStringLiteral(VLT_ARTIFACTS_DIR "/reservation-editor.png")));
        e.btn_Search_Click();
        // Searching for "ü" fills the customer panel for the second picture.
        e.tbx_Search->SetText(QStringLiteral("ü"));
        QTest::qWait(300);
        QVERIFY(demo::SaveScreen(area, QStringLiteral(VLT_ARTIFACTS_DIR "/reservation-editor-customers.png")));
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test.
QTEST_MAIN(TestEditorReservation)
#include "test_editorreservation.moc"
