// Dates as the user types them into the two date boxes, the reservation
// editor's and the closed day's: typed key by key, no dialog while typing,
// then the box is left (or Enter saves) and the date stored or the error shown
// is checked, under a German and an English system and under a system without
// regional settings, where the chosen language's locale stands in.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "core/ui/binder.h"
#include "editors/editoropenhours.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"

#include <QLineEdit>

using namespace vlt;

namespace {

// The clock of the date boxes stands in December 2026; the working day is
// in March, so a refused date leaves that one.
const double kNow = MakeSerial(2026, 12, 13, 10, 0);
const double kWorkingDay = MakeSerial(2026, 3, 10);

// How the program's locale is decided in one case.
struct Setup
{
    const char *name;
    const char *pinned;     // the system's regional settings, as a pinned locale; empty: none (C)
    const char *language;   // the language file chosen
};

const Setup kSetups[] = {
    {"German", "de_DE", "Deutsch"},
    {"English", "en_US", "English"},
    {"C with Deutsch", "", "Deutsch"},
    {"C with English", "", "English"},
};

QString Iso(double serial)
{
    const DateParts p = SplitSerial(serial);
    return QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day);
}

QString LanguageFile(const QString &name)
{
    return QStringLiteral(VLT_SOURCE_DIR "/language/") + name + QStringLiteral(".language");
}

// Focus into the box as a click puts it there.
void Enter(forms::TextBox *box)
{
    box->window()->activateWindow();
    QApplication::setActiveWindow(box->window());
    box->Editor()->setFocus(Qt::MouseFocusReason);
}

} // namespace

class TestTypedDates : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorReservation, frm_EditorOpenHours, frm_Availability, frm_Reservations>;
    std::unique_ptr<Session> m_s;
    PickerClock m_previousClock;
    QByteArray m_lcAll;

    // Takes the case's locale: a pinned one stands for a system with regional
    // settings; without, LC_ALL=C and the language file decides.
    void UseSetup(const QString &pinned, const QString &language)
    {
        if (pinned.isEmpty())
            qputenv("LC_ALL", "C");
        else
            qunsetenv("LC_ALL");
        VLocale::RereadSystem();
        VLocale::Pin(pinned);
        G().LanguageFilePath = LanguageFile(language);
        LoadLanguageLines(G().LanguageFilePath);
        BuildTextTable();
        const QString expected = !pinned.isEmpty()                   ? pinned
                                 : language == QLatin1String("Deutsch") ? QStringLiteral("de_DE")
                                                                        : QStringLiteral("en_US");
        QCOMPARE(VLocale::Name(), expected);
    }

    // The editor of a new reservation of object 4 in the working window.
    static frm_EditorReservation &OpenNewReservation()
    {
        auto &e = forms::Get<frm_EditorReservation>();
        e.CloseEditor();
        e.SetReservationID(0);
        e.SetObjectIDs(QStringLiteral("4"));
        e.ShowModeless();
        QCoreApplication::processEvents();
        return e;
    }

    // The rows: per setup, what the user types in each of its forms.
    static void AddRows()
    {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // yyyy-MM-dd; empty: the error is shown
        for (const Setup &s : kSetups) {
            const bool german = QByteArray(s.language) == "Deutsch";
            struct Row { const char *name; const char *typed; const char *stored; };
            const QList<Row> rows = german
                ? QList<Row>{{"full", "23.12.2026", "2026-12-23"},
                             {"one-digit day and month", "5.1.2027", "2027-01-05"},
                             {"short year", "23.12.26", "2026-12-23"},
                             {"day and month with point", "23.12.", "2026-12-23"},
                             {"day and month", "23.12", "2026-12-23"},
                             {"ISO", "2026-12-23", "2026-12-23"},
                             {"invalid", "31.02.", ""},
                             {"the other language's form", "12/23/2026", ""},
                             {"empty", "", ""}}
                : QList<Row>{{"full", "12/23/2026", "2026-12-23"},
                             {"one-digit day and month", "1/5/2027", "2027-01-05"},
                             {"short year", "12/23/26", "2026-12-23"},
                             {"month and day", "12/23", "2026-12-23"},
                             {"ISO", "2026-12-23", "2026-12-23"},
                             {"invalid", "2/31", ""},
                             {"the other language's form", "23.12.2026", ""},
                             {"empty", "", ""}};
            for (const Row &r : rows)
                QTest::addRow("%s: %s", s.name, r.name) << s.pinned << s.language << r.typed << r.stored;
        }
    }

    // Types the text key by key into the box, which must take it whole and
    // must not complain while the user types.
    void Type(forms::TextBox *box, const QString &typed)
    {
        Enter(box);
        QVERIFY(box->Editor()->hasFocus());
        box->SetText(QString());
        QTest::keyClicks(box->Editor(), typed);
        QCOMPARE(box->Text(), typed);
        QVERIFY(m_s->dialogs.Asked().isEmpty());
    }

    void CheckError(int title)
    {
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(title).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(title + 1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        m_lcAll = qgetenv("LC_ALL");
        m_previousClock = SetPickerClock([] { return kNow; });
    }

    void cleanupTestCase()
    {
        SetPickerClock(m_previousClock);
        if (m_lcAll.isEmpty())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", m_lcAll);
        VLocale::RereadSystem();
        VLocale::Pin(QString());
    }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        G().HideWizard = true;
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                     "Persons, Sort) VALUES (4, 1, 'Tisch 4', 1, 4, 10)"));
        G().SelectedDate = kWorkingDay;
        G().TimeFromHours = 18;
        G().TimeToHours = 20;
    }

    void cleanup() { m_s.reset(); }

    // The date of a new reservation: typed, the box left for the start time,
    // and the reservation saved with OK.
    void reservationDate_data() { AddRows(); }
    void reservationDate()
    {
        QFETCH(QString, pinned);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        UseSetup(pinned, language);
        auto &e = OpenNewReservation();
        SetComboID(e.drp_Salutation, 2);
        e.tbx_LastName->SetText(QStringLiteral("Zander"));
        e.tbx_Phone->SetText(QStringLiteral("030 1234"));

        Type(e.tbx_ResvDate, typed);
        if (QTest::currentTestFailed())
            return;
        e.tbx_TimeFrom->Editor()->setFocus(Qt::TabFocusReason);
        QVERIFY(e.tbx_TimeFrom->Editor()->hasFocus());

        if (stored.isEmpty()) {
            CheckError(98);
            // The box gets the date back that it had.
            QCOMPARE(e.tbx_ResvDate->Text(), VLocale::ShortDate(kWorkingDay));
        } else {
            QVERIFY(m_s->dialogs.Asked().isEmpty());
            QCOMPARE(e.tbx_ResvDate->Text(), VLocale::ShortDate(MakeSerial(stored.left(4).toInt(),
                                                                           stored.mid(5, 2).toInt(),
                                                                           stored.right(2).toInt())));
        }
        e.btn_OK_Click();
        const Variant begin = editors::Value(QStringLiteral("SELECT BeginDate FROM tbl_Reservations"),
                                             QStringLiteral("BeginDate"));
        QCOMPARE(Iso(begin.toDate()), stored.isEmpty() ? Iso(kWorkingDay) : stored);
        QCOMPARE(TimeOnly(begin.toDate()), 18.0 / 24.0);
    }

    // A closed day: name and date typed, Enter in the date box saves.
    void closedDate_data() { AddRows(); }
    void closedDate()
    {
        QFETCH(QString, pinned);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        UseSetup(pinned, language);
        auto &f = forms::Get<frm_EditorOpenHours>();
        f.ShowModeless();
        QCoreApplication::processEvents();
        f.tbx_DayName->SetText(QStringLiteral("Betriebsferien"));

        Type(f.tbx_ClosedDate, typed);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(f.tbx_ClosedDate->Editor(), Qt::Key_Return);

        const Variant date = editors::Value(QStringLiteral("SELECT ClosedDate FROM tbl_ClosedDays"),
                                            QStringLiteral("ClosedDate"));
        if (stored.isEmpty()) {
            CheckError(98);
            QVERIFY(date.isEmpty());
            // The input stays to be mended.
            QCOMPARE(f.tbx_ClosedDate->Text(), typed);
        } else {
            QVERIFY(m_s->dialogs.Asked().isEmpty());
            QCOMPARE(Iso(date.toDate()), stored);
            QCOMPARE(TimeOnly(date.toDate()), 0.0);
        }
    }

    // Each date box shows the longest date of its locale whole: typed in at
    // its full length, nothing of it is scrolled out of sight.
    void boxesShowTheLongestDateWhole_data()
    {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QString>("language");
        for (const Setup &s : kSetups)
            QTest::newRow(s.name) << s.pinned << s.language;
        // A short date with month names.
        QTest::newRow("C locale itself") << "C" << "English";
    }
    void boxesShowTheLongestDateWhole()
    {
        QFETCH(QString, pinned);
        QFETCH(QString, language);
        UseSetup(pinned, language);
        auto &e = OpenNewReservation();
        auto &f = forms::Get<frm_EditorOpenHours>();
        f.ShowModeless();
        QCoreApplication::processEvents();
        for (forms::TextBox *box : {e.tbx_ResvDate, f.tbx_ClosedDate}) {
            QStringList samples = VLocale::ShortDateSamples();
            samples << QStringLiteral("2026-12-23");
            for (const QString &sample : std::as_const(samples)) {
                Type(box, sample);
                if (QTest::currentTestFailed())
                    return;
                auto *line = qobject_cast<QLineEdit *>(box->Editor());
                QVERIFY(line);
                // With the cursor at the end, the first character still shows
                // at the left edge (the painting scrolls a text that is wider).
                line->end(false);
                line->grab();
                QVERIFY2(line->cursorPositionAt(QPoint(1, line->height() / 2)) == 0, qPrintable(sample));
            }
            box->SetText(QString());
        }
        // The calendar buttons stay beside their boxes.
        QVERIFY(e.btn_Calendar->x() >= e.tbx_ResvDate->geometry().right());
        QVERIFY(f.btn_Calendar->x() >= f.tbx_ClosedDate->geometry().right());
    }
};

QTEST_MAIN(TestTypedDates)
#include "test_typeddates.moc"
