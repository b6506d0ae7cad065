// The time-window bar: how ShowTimeBar fits a window to the grid and the
// default duration, the drags of the frame and its handles as synthetic
// mouse events, and where the opening hours are painted.
#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "core/lib/schemafixture.h"
#include "core/ui/mainwindow.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/reservationlist.h"
#include "reservations/timebar.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vlt;

namespace {

using Blocks = std::vector<TimeBar::Block>;

// A Friday: showOpenHours expects ShownWeekday() to give 5 for it, the tbl_OpenHours row that
// SetDay(5, ...) edits, with rows 4 and 6 as the days either side.
const double Friday = MakeSerial(2024, 3, 8);
// initTestCase selects this date, and every test that moves SelectedDate to Friday puts it back to
// this value at its end.
const double Monday = MakeSerial(2024, 3, 4);

// A bar with its own window variables, counting the filter calls.
struct Harness
{
    // The bar's own window, written through the TimeBarHost pointers; the tests read only their
    // time part, while the hours go to G().TimeFromHours and G().TimeToHours.
    double from = 0, to = 0;
    // is24 is expected true exactly when the window ends at 24:00; showOpenHours sets reset and
    // expects the bar to clear it after repainting.
    bool is24 = false, reset = false;
    // Bumped by the host's two callbacks: headers is expected once per ShowTimeBar, filters only
    // when a drag is let go.
    int filters = 0, headers = 0;
    std::unique_ptr<TimeBar> bar;
    Harness()
    {
        // The host holds addresses of this Harness's fields and lambdas capturing this, so the
        // Harness must stay where it was built; the unique_ptr member already rules out copying
        // it.
        bar = std::make_unique<TimeBar>(nullptr, TimeBarHost{&from, &to, &is24, &reset, [this] { ++headers; },
                                                             [this] { ++filters; }});
    }
};

// The local position is fixed and only the screen x varies, so each drag is measured in screen
// pixels from the press at 100; sendEvent delivers at once, so the state can be checked right
// after the call.
void Send(QWidget *target, QEvent::Type type, int screenX, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(5, 5), QPointF(screenX, 5), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Rewrites one of the seven tbl_OpenHours rows made in initTestCase, then drops the closed-day
// caches so that later lookups go by the changed row.
void SetDay(int id, const QString &t1, const QString &t2, const QString &t3, const QString &t4, int closed)
{
    fixture::Exec(QStringLiteral("UPDATE tbl_OpenHours SET Time1='%1', Time2='%2', Time3='%3', Time4='%4', "
                                 "DayClosed=%5 WHERE OpenHourID=%6")
                      .arg(t1, t2, t3, t4)
                      .arg(closed)
                      .arg(id));
    ResetClosedDayCaches();
}

} // namespace

// Registers the vector type so it can be a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(Blocks)

class TestTimeBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Pins the German locale and the picture folder, and makes a fresh database whose seven
    // open-hour rows start open and without times.
    void initTestCase()
    {
        VLocale::Pin(QStringLiteral("de_DE"));
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        // Clearing the cache makes the Has check below look in the folder that was just set.
        forms::Pics::ClearCache();
        QVERIFY2(forms::Pics::Has(QStringLiteral("pic_TimeBarOpen")), "the staged bar pictures");
        const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        // Any delivered hours are replaced by empty open rows, so each test sees only the times it
        // writes through SetDay or passes in directly.
        fixture::Exec(QStringLiteral("DELETE FROM tbl_OpenHours"));
        for (int d = 1; d <= 7; ++d)
            fixture::Exec(QStringLiteral("INSERT INTO tbl_OpenHours (OpenHourID, DayClosed) VALUES (%1, 0)").arg(d));
        G().SelectedDate = Monday;
    }

    void cleanupTestCase()
    {
        // The parts set by mouseUp are cleared before the pages they return are unloaded.
        SetMainWindowParts({});
        forms::Unload<frm_Availability>();
        forms::Unload<frm_Reservations>();
        fixture::CloseDatabase();
    }

    // Runs before every data row; showTimeBar changes the grid per row, so the half-hour grid and
    // the two-hour default duration are restored each time.
    void init()
    {
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 2.0;
    }

    void showTimeBar_data()
    {
        QTest::addColumn<int>("kind");   // 0 numbers, 1 end as text, 2 start as a time value
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("toText");
        QTest::addColumn<double>("grid");
        QTest::addColumn<double>("wantFrom");
        QTest::addColumn<double>("wantTo");
        QTest::addColumn<bool>("is24");

        // 8 to 8 is empty, so the end becomes 8 + 2.0 default hours = 10.
        QTest::newRow("empty window takes the default duration") << 0 << 8.0 << 8.0 << "" << 0.5 << 8.0 << 10.0 << false;
        // An end at 9, before the start at 10, is replaced in the same way: 10 + 2 = 12.
        QTest::newRow("end before start") << 0 << 10.0 << 9.0 << "" << 0.5 << 10.0 << 12.0 << false;
        QTest::newRow("fraction snaps down") << 0 << 8.2 << 9.0 << "" << 0.5 << 8.0 << 10.0 << false;
        QTest::newRow("ends at midnight") << 0 << 22.0 << 24.0 << "" << 0.5 << 22.0 << 24.0 << true;
        // 23.5 + 2 would pass midnight, so the end stops at 24 and the window is only half an hour
        // long.
        QTest::newRow("midnight cuts the minimum") << 0 << 23.5 << 24.0 << "" << 0.5 << 23.5 << 24.0 << true;
        // An end past the day is held at 24.
        QTest::newRow("end 25") << 0 << 8.0 << 25.0 << "" << 0.5 << 8.0 << 24.0 << true;
        QTest::newRow("end text 24:00") << 1 << 8.0 << 0.0 << "24:00" << 0.5 << 8.0 << 24.0 << true;
        // With a one-minute grid, 09:07:45 keeps its minutes but loses its seconds: 9 + 7/60.
        QTest::newRow("time start, minutes kept") << 2 << 0.0 << 12.0 << "" << 1.0 / 60.0 << 9.0 + 7.0 / 60.0
                                                  << 12.0 << false;
        // The same start on the half-hour grid falls to 9.0.
        QTest::newRow("time start, snapped") << 2 << 0.0 << 12.0 << "" << 0.5 << 9.0 << 12.0 << false;
    }

    void showTimeBar()
    {
        QFETCH(int, kind);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, toText);
        QFETCH(double, grid);
        QFETCH(double, wantFrom);
        QFETCH(double, wantTo);
        QFETCH(bool, is24);
        G().TimeGridHours = grid;
        Harness h;
        // The date part is the OLE date epoch, so this Variant carries only the time of day
        // 09:07:45.
        const Variant start = kind == 2 ? Variant::fromDate(MakeSerial(1899, 12, 30, 9, 7, 45)) : Variant(from);
        const Variant end = kind == 1 ? Variant(toText) : Variant(to);
        h.bar->ShowTimeBar(start, end);
        // Compared with a tolerance because 9 + 7/60 is not exact in double.
        QVERIFY(qAbs(G().TimeFromHours - wantFrom) < 1e-9);
        QCOMPARE(G().TimeToHours, wantTo);
        QCOMPARE(h.is24, is24);
        // TimeOnly(...) * 1440 turns the time part of the host's value into minutes of the day, to
        // be matched against hours * 60.
        QCOMPARE(qRound(TimeOnly(h.from) * 1440), qRound(wantFrom * 60));
        // A window that ends at 24:00 leaves the host's end with a time part of 00:00.
        QCOMPARE(qRound(TimeOnly(h.to) * 1440), is24 ? 0 : qRound(wantTo * 60));
        QCOMPARE(h.headers, 1);
        // The frame spans the window on the scale; the handles sit at its ends.
        const TimeBar::Block frame = TimeBar::Interval(G().TimeFromHours, G().TimeToHours);
        QCOMPARE(h.bar->pic_Bar->geometry(), QRect(frame.x, 0, frame.w, TimeBar::kFrameHeight));
        // The inner picture's x is the frame's x negated, so it is shifted back by as far as the
        // frame sits from the left.
        QCOMPARE(h.bar->pic_InnerBra->x(), -frame.x);
        QCOMPARE(h.bar->SizeLeft->x(), frame.x);
        // The right handle's left edge lies kHandleWidth inside the frame's right end.
        QCOMPARE(h.bar->SizeRight->x(), frame.x + frame.w - TimeBar::kHandleWidth);
    }

    void drag_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QList<int>>("moves");   // screen x after a press at 100
        QTest::addColumn<double>("wantFrom");
        QTest::addColumn<double>("wantTo");

        // One move steps by at most one half-hour grid step, even 500 pixels away; the length of
        // the window is kept.
        QTest::newRow("frame: one step however far") << "pic_InnerBra" << 8.0 << 10.0 << QList<int>{600} << 8.5 << 10.5;
        // 10 pixels from the press is too little for a step, while the 20-pixel moves in the other
        // rows are one step each.
        QTest::newRow("frame: below a step nothing") << "pic_InnerBra" << 8.0 << 10.0 << QList<int>{110} << 8.0 << 10.0;
        // 120 then 140: each move counts one step, so the window moves an hour in all.
        QTest::newRow("frame: two moves, two steps") << "pic_InnerBra" << 8.0 << 10.0 << QList<int>{120, 140} << 9.0
                                                     << 11.0;
        QTest::newRow("frame: left back") << "pic_InnerBra" << 8.0 << 10.0 << QList<int>{80} << 7.5 << 9.5;
        // At 0:00 a move to the left changes nothing; the row after does the same at 24:00 to the
        // right.
        QTest::newRow("frame: stays at 0:00") << "pic_InnerBra" << 0.0 << 2.0 << QList<int>{0} << 0.0 << 2.0;
        QTest::newRow("frame: stays at 24:00") << "pic_InnerBra" << 22.0 << 24.0 << QList<int>{200} << 22.0 << 24.0;
        // The start moves to 8.5 and the end is pushed to 10.5, so the window does not drop below
        // the two-hour default set in init.
        QTest::newRow("start: pushes the end") << "SizeLeft" << 8.0 << 10.0 << QList<int>{120} << 8.5 << 10.5;
        QTest::newRow("start: widens") << "SizeLeft" << 8.0 << 10.0 << QList<int>{80} << 7.5 << 10.0;
        QTest::newRow("start: stays at 0:00") << "SizeLeft" << 0.0 << 3.0 << QList<int>{50} << 0.0 << 3.0;
        // Moving the start right would leave less than the two hours before 24:00, so nothing
        // moves.
        QTest::newRow("start: stops a duration before 24:00") << "SizeLeft" << 22.0 << 24.0 << QList<int>{120} << 22.0
                                                              << 24.0;
        QTest::newRow("end: widens") << "SizeRight" << 8.0 << 10.0 << QList<int>{120} << 8.0 << 10.5;
        // The window is already at its two-hour minimum, so pulling the end left moves the whole
        // window half an hour back.
        QTest::newRow("end: at minimum moves the window") << "SizeRight" << 8.0 << 10.0 << QList<int>{80} << 7.5
                                                          << 9.5;
        // A four-hour window has room to shrink: the end goes from 12 to 11.5.
        QTest::newRow("end: shrinks a longer window") << "SizeRight" << 8.0 << 12.0 << QList<int>{80} << 8.0 << 11.5;
        QTest::newRow("end: stays at 24:00") << "SizeRight" << 20.0 << 24.0 << QList<int>{130} << 20.0 << 24.0;
    }

    void drag()
    {
        QFETCH(QString, control);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<int>, moves);
        QFETCH(double, wantFrom);
        QFETCH(double, wantTo);
        Harness h;
        h.bar->ShowTimeBar(from, to);
        // Looked up by object name, which matches the member names checked in showTimeBar.
        auto *target = h.bar->findChild<QWidget *>(control);
        QVERIFY(target);
        Send(target, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
        for (int x : moves)
            Send(target, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(G().TimeFromHours, wantFrom);
        QCOMPARE(G().TimeToHours, wantTo);
        // Nothing is filtered until the mouse is let go.
        QCOMPARE(h.filters, 0);
        // A move without the left button is no drag.
        Send(target, QEvent::MouseMove, 900, Qt::NoButton, Qt::RightButton);
        QCOMPARE(G().TimeFromHours, wantFrom);
    }

    // A press and a release without a move leaves the window alone, filters once, and is expected
    // to switch the availability page's time button to the user picture.
    void mouseUp()
    {
        // The main window parts are given getters for both pages; the other four parts stay empty.
        SetMainWindowParts(MainWindowParts{[]() -> AvailabilityPage & { return forms::Get<frm_Availability>(); },
                                           []() -> ReservationsPage & { return forms::Get<frm_Reservations>(); },
                                           {}, {}, {}, {}});
        frm_Availability &page = forms::Get<frm_Availability>();
        // The button's picture is blanked first, so the final comparison shows that the release is
        // what set it.
        page.btn_SelectTime->SetPicture(QPixmap());
        // Both pages are loaded before any drag, as the main window loads them;
        // a page's load sets the window of its own.
        forms::Get<frm_Reservations>();
        Harness h;
        h.bar->ShowTimeBar(8.0, 10.0);
        Send(h.bar->SizeLeft, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
        Send(h.bar->SizeLeft, QEvent::MouseButtonRelease, 100, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(h.filters, 1);
        QCOMPARE(G().TimeFromHours, 8.0);
        QCOMPARE(page.btn_SelectTime->Picture().toImage(), forms::Pics::Get(QStringLiteral("pic_TimeUser")).toImage());
    }

    // Each case gives the previous day, the day and the next day as four time texts, and the
    // expected drawn blocks as x and width.
    void openBlocks_data()
    {
        QTest::addColumn<QStringList>("previous");   // Time1..Time4, "closed" as a fifth
        QTest::addColumn<QStringList>("day");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<Blocks>("want");

        const QStringList none{"", "", "", ""};
        QTest::newRow("day 10-14") << none << QStringList{"", "", "10:00", "14:00"} << none << Blocks{{398, 153}};
        // 18:00 to 00:00 runs on to the end of the day, and the next day's 00:00 to 02:00 makes a
        // second block further right.
        QTest::newRow("Friday 18-24, Saturday 0-2") << none << QStringList{"", "", "18:00", "00:00"}
                                                    << QStringList{"00:00", "02:00", "", ""}
                                                    << Blocks{{702, 229}, {930, 77}};
        // 00:00 to 00:00 is neither a whole day nor nothing, but a one-pixel block.
        QTest::newRow("from midnight, end 0:00 stays 0:00")
            << none << QStringList{"00:00", "00:00", "", ""} << none << Blocks{{18, 1}};
        QTest::newRow("from midnight to 1:30") << none << QStringList{"00:00", "01:30", "", ""} << none
                                               << Blocks{{18, 58}};
        // The previous day's evening block gets a negative x: it is drawn into the margin left of
        // the day.
        QTest::newRow("previous evening into the left margin")
            << QStringList{"", "", "17:00", "00:00"} << none << none << Blocks{{-248, 267}};
        // Quarter-hour edges fall halfway between pixels, and the expected blocks follow rounding
        // of halves to even.
        QTest::newRow("halves to even") << none << QStringList{"00:15", "00:45", "00:45", "01:00"} << none
                                        << Blocks{{28, 20}, {46, 10}};
        // An end before its start still draws a one-pixel block at the start.
        QTest::newRow("end before start is a sliver") << none << QStringList{"", "", "14:00", "12:00"} << none
                                                      << Blocks{{550, 1}};
        // A blank text, here " " or "", drops its pair, so no pair is left to draw.
        QTest::newRow("one field empty skips") << none << QStringList{"08:00", " ", "", "12:00"} << none << Blocks{};
        QTest::newRow("closed rows draw nothing")
            << QStringList{"", "", "17:00", "00:00", "closed"} << QStringList{"", "", "10:00", "14:00", "closed"}
            << QStringList{"00:00", "02:00", "", "", "closed"} << Blocks{};
    }

    void openBlocks()
    {
        QFETCH(QStringList, previous);
        QFETCH(QStringList, day);
        QFETCH(QStringList, next);
        QFETCH(Blocks, want);
        const auto row = [](const QStringList &t) {
            // Any fifth entry marks the day closed, whatever its text.
            return TimeBar::DayHours{t[0], t[1], t[2], t[3], t.size() > 4};
        };
        const TimeBar::DayHours p = row(previous), d = row(day), n = row(next);
        // The days are passed by pointer; storedFormsUnderEveryLocale passes no previous day at
        // all.
        const Blocks got = TimeBar::OpenBlocks(&p, &d, &n);
        QCOMPARE(got, want);
    }

    // The stored hours read alike under every workstation's locale, in the
    // stored form and as an earlier version stored them with "."; a text
    // that is no time leaves its interval out.
    void storedFormsUnderEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("day");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<Blocks>("want");

        const QStringList none{"", "", "", ""};
        // Every case runs under four locales, so the reading of the stored times must not depend
        // on the locale's separators.
        for (const char *locale : {"de_DE", "en_US", "fi_FI", "da_DK"}) {
            // Names the row by locale and case, and puts the locale in the first column ahead of
            // the row's other values.
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s %s", locale, what) << QString::fromLatin1(locale);
            };
            row("08:00-23:00") << QStringList{"", "", "08:00", "23:00"} << none << Blocks{{322, 571}};
            row("08.00-23.00") << QStringList{"", "", "08.00", "23.00"} << none << Blocks{{322, 571}};
            row("night in both forms") << QStringList{"00.00", "01.30", "18:00", "00.00"}
                                       << QStringList{"00:00", "02.00", "", ""}
                                       << Blocks{{18, 58}, {702, 229}, {930, 77}};
            // A day end of "24:00" gives the same block as "00:00" does in the night case above.
            row("day end 24:00") << QStringList{"", "", "18.00", "24:00"} << none << Blocks{{702, 229}};
            // Each pair has one text that is no time, so both are left out.
            row("no time left out") << QStringList{"abc", "02:00", "8 Uhr", "23:00"} << none << Blocks{};
            // Unlike 00:00 to 00:00, which draws a sliver, 00:00 to 24:00 draws nothing.
            row("24:00 ends no from-midnight interval")
                << QStringList{"00:00", "24:00", "", ""} << none << Blocks{};
        }
    }

    void storedFormsUnderEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, day);
        QFETCH(QStringList, next);
        QFETCH(Blocks, want);
        // The locale is put back before QCOMPARE, because a failed compare returns at once and
        // would leave the other locale pinned for the tests after it.
        VLocale::Pin(locale);
        const TimeBar::DayHours d{day[0], day[1], day[2], day[3], false};
        const TimeBar::DayHours n{next[0], next[1], next[2], next[3], false};
        const Blocks got = TimeBar::OpenBlocks(nullptr, &d, &n);
        VLocale::Pin(QStringLiteral("de_DE"));
        QCOMPARE(got, want);
    }

    // The painted bar: open where the blocks are, the closed look elsewhere
    // and everywhere on a closed date.
    void showOpenHours()
    {
        // The neighbouring days are set so that only Friday's evening and Saturday's early hours
        // are open.
        SetDay(4, "", "", "", "", 0);
        SetDay(5, "", "", "18:00", "00:00", 0);   // Friday
        SetDay(6, "00:00", "02:00", "", "", 0);
        Harness h;
        G().SelectedDate = Friday;
        h.bar->ShowOpenHours();
        QCOMPARE(h.bar->ShownWeekday(), 5);
        // Both reference pictures are turned into one pixel format so that their pixels can be
        // compared with the bar's surface.
        const QImage open = forms::Pics::Get(QStringLiteral("pic_TimeBarOpen")).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage closed = forms::Pics::Get(QStringLiteral("pic_TimeBar")).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage &s = h.bar->Surface();
        // Columns inside the two blocks that these hours give in openBlocks; the columns in the
        // next loop lie before 18:00.
        for (int x : {702, 800, 930, 940, 947})
            QVERIFY2(s.pixel(x, 5) == open.pixel(x, 5), qPrintable(QString::number(x)));
        for (int x : {0, 17, 500, 701})
            QVERIFY2(s.pixel(x, 5) == closed.pixel(x, 5), qPrintable(QString::number(x)));

        // The same weekday is not painted again until the editor asks for it.
        SetDay(5, "", "", "", "", 0);
        // Friday's row now has no hours, but the same weekday is shown again, so the surface keeps
        // the open look.
        h.bar->ShowOpenHours();
        QCOMPARE(h.bar->Surface().pixel(800, 5), open.pixel(800, 5));
        // Setting reset makes the bar repaint from the changed row and clear the flag.
        h.reset = true;
        h.bar->ShowOpenHours();
        QVERIFY(!h.reset);
        QCOMPARE(h.bar->Surface().pixel(800, 5), closed.pixel(800, 5));

        // A closed date: the whole bar in the closed look, the weekday forgotten.
        SetDay(5, "", "", "18:00", "00:00", 1);
        h.bar->ShowOpenHours();
        QCOMPARE(h.bar->ShownWeekday(), 0);
        // The whole surface, not just sampled columns, must equal the closed picture.
        QCOMPARE(h.bar->Surface(), closed);
        G().SelectedDate = Monday;
    }

    // Both pages' bars as the user sees them.
    void screenshot()
    {
        // Friday is open 00:00 to 01:00 and 10:00 to midnight, with Saturday's early hours after
        // it.
        SetDay(5, "00:00", "01:00", "10:00", "00:00", 0);
        SetDay(6, "00:00", "02:00", "", "", 0);
        G().SelectedDate = Friday;
        // The pictures are written to an artifacts folder beside the dist folder; mkpath creates
        // it if it is not there.
        const QString dir = QStringLiteral(VLT_DIST_DIR "/../artifacts");
        QDir().mkpath(dir);
        frm_Availability &a = forms::Get<frm_Availability>();
        double from = 18.0, to = 21.0;
        a.ShowTimeBar(from, to);
        QVERIFY(a.pic_TimeBar->grab().save(dir + QStringLiteral("/timebar-availability.png")));
        frm_Reservations &r = forms::Get<frm_Reservations>();
        r.RefreshTimeBar();
        // Both pages' bars are expected to show the same window after the availability page sets
        // its own.
        QCOMPARE(r.GDATEFROM, a.GDATEFROM);
        QVERIFY(r.pic_TimeBar->grab().save(dir + QStringLiteral("/timebar-reservations.png")));
        G().SelectedDate = Monday;
    }
};

QTEST_MAIN(TestTimeBar)
#include "test_timebar.moc"
