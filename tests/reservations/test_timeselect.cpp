// The time picker: its buttons from tbl_TimeFilters, the window each choice
// writes into the global state (now on a fixed clock, the whole day, the
// stored quick periods and what becomes of texts that are no time of day),
// the refresh of the view named by CalenderMode after the picker has gone,
// a quick period that could not be read, Esc, and an empty table.

#include "pickerfixture.h"

#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/reportfixture.h"
#include "platform/db/connection.h"
#include "platform/forms/events.h"
#include "platform/forms/pushbutton.h"

#include <memory>

using namespace vlt;

namespace {

// The static CalenderMode is set before the picker is shown, because it chooses the view that gets
// refreshed after the picker has gone; answer runs while the modal picker is open.
void ShowTimePicker(int calenderMode, const std::function<void(frm_TimeSelect &)> &answer)
{
    frm_TimeSelect::CalenderMode = calenderMode;
    pickers::ShowModal(forms::Get<frm_TimeSelect>(), answer);
}

// A column of a table renamed away on the program's connection while it
// lives, as on a file whose schema is damaged.
class ColumnGone
{
public:
    // Renames the column away when built and back when destroyed; copying is deleted so that the
    // rename back happens only once.
    ColumnGone(const QString &table, const QString &column) : m_table(table), m_column(column)
    {
        Rename(m_column, Gone());
    }
    ~ColumnGone() { Rename(Gone(), m_column); }
    ColumnGone(const ColumnGone &) = delete;
    ColumnGone &operator=(const ColumnGone &) = delete;

private:
    QString Gone() const { return QStringLiteral("gone_") + m_column; }
    void Rename(const QString &from, const QString &to) const
    {
        // Runs on the program's own connection, so the picker's next read there finds the table in
        // its renamed form.
        G().DbConnection->Execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(m_table, from, to));
    }
    QString m_table;
    QString m_column;
};

} // namespace

class TimeSelectTest : public QObject
{
    Q_OBJECT

private:
    // A fresh database for each test: made in init, dropped in cleanup.
    std::unique_ptr<pickers::Database> m_db;

private slots:
    void initTestCase()
    {
        // Titles 30 and 1203 are the expected report titles in periodNotRead, and kPeriodNotRead
        // is the text its message must contain.
        pickers::SetPickerTexts();
        SetText(30, QStringLiteral("Fehler"));
        SetText(1203, QStringLiteral("Datenbank belegt"));
        SetText(1710, QStringLiteral("Ein anderer Arbeitsplatz arbeitet gerade mit der Datenbank. @1"));
        SetText(frm_TimeSelect::kPeriodNotRead, QStringLiteral("Das gewählte Zeitfenster konnte nicht gelesen werden."));
    }

    void init()
    {
        // Unloading every form makes each test build the picker again from its fresh database.
        forms::UnloadAll();
        m_db = std::make_unique<pickers::Database>();
        QVERIFY(m_db->IsOpen());
        // No choice writes mode 99 or the window 7 to 9, so tests can check afterwards that
        // nothing changed.
        frm_TimeSelect::TimeMode = 99;
        G().TimeFromHours = 7.0;
        G().TimeToHours = 9.0;
    }

    void cleanup()
    {
        forms::UnloadAll();
        m_db.reset();
    }

    void buttonsOfTheStoredPeriods()
    {
        // The delivered rows 1 to 3, and one the captions have no text for.
        QVERIFY(m_db->Run("INSERT INTO tbl_TimeFilters (TimeFilterID, TimeFrom, TimeTo) VALUES (4, '07:00', '09:00');"));
        auto &picker = forms::Get<frm_TimeSelect>();
        QStringList tags, captions;
        // Index 0 is skipped; emptyTableBuildsNoButton shows that it is the one entry still left
        // when the table is empty.
        for (int i = 1; i < picker.btn_Select.size(); ++i) {
            QVERIFY(picker.btn_Select[i]->isVisibleTo(&picker));
            tags << picker.btn_Select[i]->Tag();
            captions << picker.btn_Select[i]->Caption();
        }
        // -1 for now and 0 for the whole day come first, then one tag per TimeFilterID in order;
        // row 4 gets an empty caption.
        QCOMPARE(tags, (QStringList{"-1", "0", "1", "2", "3", "4"}));
        QCOMPARE(captions, (QStringList{"Jetzt", "Ganzer Tag", "Mittag", "Nachmittag", "Abend", ""}));
    }

    void emptyTableBuildsNoButton()
    {
        QVERIFY(m_db->Run("DELETE FROM tbl_TimeFilters;"));
        auto &picker = forms::Get<frm_TimeSelect>();
        QCOMPARE(picker.btn_Select.size(), 1);
        // Without stored periods the picker keeps the menu's design size.
        QCOMPARE(picker.size(), ButtonMenu::kDesignSize);
    }

    void choices_data()
    {
        QTest::addColumn<QByteArray>("sql");     // run after the picker was built
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // The fixed clock reads 14:30, so now gives an empty window at 14.5.
        QTest::newRow("now at 14:30") << QByteArray() << "-1" << -1 << 14.5 << 14.5;
        QTest::newRow("whole day") << QByteArray() << "0" << 0 << 0.0 << 24.0;
        QTest::newRow("quick period") << QByteArray() << "1" << 1 << 11.0 << 14.0;
        QTest::newRow("ends at midnight") << QByteArray() << "3" << 3 << 18.0 << 24.0;
        // 9:15 gives 9.25, and 10:45:36 gives 10 + 45/60 + 36/3600 = 10.76.
        QTest::newRow("minutes and seconds")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeFrom='9:15', TimeTo='10:45:36' WHERE TimeFilterID=2;")
            << "2" << 2 << 9.25 << 10.76;
        // The button was built before the row was deleted; a row that is no longer there gives the
        // whole day, 0 to 24.
        QTest::newRow("removed since the build")
            << QByteArray("DELETE FROM tbl_TimeFilters WHERE TimeFilterID=2;") << "2" << 2 << 0.0 << 24.0;
        QTest::newRow("start no time of day")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeFrom='mittags' WHERE TimeFilterID=1;") << "1" << 1 << 0.0
            << 24.0;
        // Only the end changes: 24:00 is read as 24, and the start stays at 11.
        QTest::newRow("end of 24:00: the end of the day")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeTo='24:00' WHERE TimeFilterID=1;") << "1" << 1 << 11.0
            << 24.0;
        QTest::newRow("written with dots, as regional settings once stored it")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeFrom='18.00', TimeTo='22.30' WHERE TimeFilterID=3;") << "3"
            << 3 << 18.0 << 22.5;
        // "8 Uhr" is no time of day, so, as with "mittags", the whole day is taken.
        QTest::newRow("hour and word")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeFrom='8 Uhr' WHERE TimeFilterID=1;") << "1" << 1 << 0.0
            << 24.0;
        QTest::newRow("end empty")
            << QByteArray("UPDATE tbl_TimeFilters SET TimeTo=NULL WHERE TimeFilterID=1;") << "1" << 1 << 0.0 << 24.0;
    }

    void choices()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, tag);
        QFETCH(int, timeMode);
        QFETCH(double, from);
        QFETCH(double, to);
        pickers::FixedClock clock(MakeSerial(2024, 3, 5, 14, 30, 0));
        pickers::RecordingViews views;
        // The SQL runs inside answer, after the picker and its buttons have been built.
        ShowTimePicker(2, [&](frm_TimeSelect &picker) {
            if (!sql.isEmpty())
                QVERIFY(m_db->Run(sql));
            forms::PushButton *button = pickers::ButtonWithTag(picker, tag);
            QVERIFY(button);
            button->PerformClick();
        });
        QCOMPARE(frm_TimeSelect::TimeMode, timeMode);
        // Compared with a tolerance because 10.76 comes from seconds.
        QVERIFY2(qAbs(G().TimeFromHours - from) < 1e-9, qPrintable(QString::number(G().TimeFromHours)));
        QVERIFY2(qAbs(G().TimeToHours - to) < 1e-9, qPrintable(QString::number(G().TimeToHours)));
        // Exactly one refresh, of view 2, carrying the chosen mode.
        QCOMPARE(views.calls, QStringList{QStringLiteral("2:RefreshTimeFilter(%1)").arg(timeMode)});
    }

    // A quick period whose row could not be read (another workstation
    // holds the file, the table or a column gone as on a damaged file) is
    // no whole day: the user is told once, after the click's handling,
    // nothing changes (the choice, the window, the views) and the picker
    // stays open; once it can be read, the same button takes it. (A row
    // that is not there gives the whole day: "removed since the build".)
    void periodNotRead_data()
    {
        QTest::addColumn<pickers::Breakage>("breakage");
        QTest::addColumn<int>("title");
        // The busy timeout is shortened so that the read under the other workstation's lock gives
        // up quickly.
        QTest::newRow("another workstation's lock") << pickers::Breakage([] {
            G().DbConnection->SetBusyTimeout(100);
            return std::make_shared<fixture::OtherWorkstation>(G().DbConnection->Path(), true);
        }) << 1203;
        QTest::newRow("table gone") << pickers::Breakage([] {
            return std::make_shared<fixture::TableGone>(QStringLiteral("tbl_TimeFilters"));
        }) << 30;
        QTest::newRow("a column gone") << pickers::Breakage([] {
            return std::make_shared<ColumnGone>(QStringLiteral("tbl_TimeFilters"), QStringLiteral("TimeTo"));
        }) << 30;
    }

    void periodNotRead()
    {
        QFETCH(pickers::Breakage, breakage);
        QFETCH(int, title);
        fixture::Reports reports;
        pickers::RecordingViews views;
        ShowTimePicker(2, [&](frm_TimeSelect &picker) {
            forms::PushButton *button = pickers::ButtonWithTag(picker, "1");
            QVERIFY(button);
            {
                // Holding the breakage as shared_ptr<void> keeps it alive only to the end of this
                // block, so the file is repaired before the second click.
                const std::shared_ptr<void> broken = breakage();
                // A real mouse click, not PerformClick, so the report can be seen to come after
                // the click's handler has returned.
                QTest::mouseClick(button, Qt::LeftButton);
                // Not inside the button's handler: it has returned.
                QVERIFY(reports.entries.isEmpty());
                // Runs the deferred work while the breakage still holds, which is when the report
                // appears.
                forms::LetPendingRun();
            }
            QCOMPARE(reports.entries.size(), 1);
            QCOMPARE(reports.entries[0].title, GetText(title));
            QVERIFY2(reports.entries[0].message.contains(GetText(frm_TimeSelect::kPeriodNotRead)),
                     qPrintable(reports.entries[0].message));
            QVERIFY(forms::IsLoaded<frm_TimeSelect>());
            QVERIFY(picker.isVisible());
            QCOMPARE(frm_TimeSelect::TimeMode, 99);
            QCOMPARE(G().TimeFromHours, 7.0);
            QCOMPARE(G().TimeToHours, 9.0);
            QVERIFY(views.calls.isEmpty());

            // Readable again: the same button takes the period.
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // Runs what the second click left pending; no second report may appear.
        forms::LetPendingRun();
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(frm_TimeSelect::TimeMode, 1);
        QCOMPARE(G().TimeFromHours, 11.0);
        QCOMPARE(G().TimeToHours, 14.0);
        QCOMPARE(views.calls, QStringList{QStringLiteral("2:RefreshTimeFilter(1)")});
    }

    void refreshesTheViewOfTheModeAfterUnloading_data()
    {
        QTest::addColumn<int>("calenderMode");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("reservation list") << 1 << QStringList{"1:RefreshTimeFilter(0)"};
        QTest::newRow("availability view") << 2 << QStringList{"2:RefreshTimeFilter(0)"};
        // Any CalenderMode other than 1 or 2 refreshes no view, yet the window is still written.
        QTest::newRow("another value") << 0 << QStringList{};
    }

    void refreshesTheViewOfTheModeAfterUnloading()
    {
        QFETCH(int, calenderMode);
        QFETCH(QStringList, calls);
        pickers::RecordingViews views;
        // Records, at each refresh, whether the picker is still loaded; all false means every
        // refresh came after unloading.
        views.pickerLoaded = [] { return forms::IsLoaded<frm_TimeSelect>(); };
        ShowTimePicker(calenderMode, [](frm_TimeSelect &picker) { pickers::ButtonWithTag(picker, "0")->PerformClick(); });
        QCOMPARE(views.calls, calls);
        QCOMPARE(views.loadedAtCall, QList<bool>(calls.size(), false));
        // The window is written whatever view is refreshed.
        QCOMPARE(G().TimeFromHours, 0.0);
        QCOMPARE(G().TimeToHours, 24.0);
    }

    void escapeChangesNothing()
    {
        pickers::RecordingViews views;
        // Starts true, so the check fails if answer never ran.
        bool loadedAfterEsc = true;
        ShowTimePicker(1, [&](frm_TimeSelect &picker) {
            QTest::keyClick(&picker, Qt::Key_Escape);
            loadedAfterEsc = forms::IsLoaded<frm_TimeSelect>();
        });
        QVERIFY(!loadedAfterEsc);
        QCOMPARE(frm_TimeSelect::TimeMode, 99);
        QCOMPARE(G().TimeFromHours, 7.0);
        QCOMPARE(G().TimeToHours, 9.0);
        QVERIFY(views.calls.isEmpty());
    }

    void timesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("hours");
        QTest::newRow("hh:mm") << "18:30" << true << 18.5;
        QTest::newRow("h:mm") << "7:45" << true << 7.75;
        QTest::newRow("midnight") << "00:00" << true << 0.0;
        QTest::newRow("last minute") << "23:59" << true << 23.0 + 59.0 / 60.0;
        QTest::newRow("blanks around") << " 12:00 " << true << 12.0;
        QTest::newRow("24:00: the end of the day") << "24:00" << true << 24.0;
        QTest::newRow("dot between") << "18.00" << true << 18.0;
        // 18 + 30/60 + 36/3600 = 18.51.
        QTest::newRow("dots with seconds") << "18.30.36" << true << 18.51;
        // Colon and dot may not be mixed in one text.
        QTest::newRow("mixed separators") << "18:30.36" << false << -1.0;
        QTest::newRow("past the end of the day") << "24:01" << false << -1.0;
        QTest::newRow("hour 25") << "25:00" << false << -1.0;
        QTest::newRow("hour and word") << "8 Uhr" << false << -1.0;
        QTest::newRow("hour and h") << "18h" << false << -1.0;
        QTest::newRow("minute 60") << "10:60" << false << -1.0;
        QTest::newRow("one minute digit") << "10:5" << false << -1.0;
        // One dot with a single digit after it is not read as decimal hours.
        QTest::newRow("decimal hours") << "9.5" << false << -1.0;
        QTest::newRow("hour alone") << "9" << false << -1.0;
        QTest::newRow("empty") << "" << false << -1.0;
        QTest::newRow("a date") << "2024-03-05" << false << -1.0;
    }

    void timesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, hours);
        double value = -1.0;
        QCOMPARE(ReadTimeOfDay(text, value), reads);
        // The failing rows expect -1, the value passed in, so a failed read must leave the value
        // as it was.
        QVERIFY(qAbs(value - hours) < 1e-9);
    }
};

QTEST_MAIN(TimeSelectTest)
#include "test_timeselect.moc"
