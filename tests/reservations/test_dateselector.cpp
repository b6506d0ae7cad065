// The date picker: the month grid for a few months (where it starts, the
// week numbers across a year end, a leap February, weekends, today and the
// selected date, the neighbouring months), closed days with their names as
// balloon tool tips, the navigation and its limits, and what each way of
// ending a showing hands back to the caller.

#include "pickerfixture.h"

#include "core/ui/tooltip.h"
#include "platform/base/vlocale.h"
#include "platform/codes/palette.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/dateselector.h"

#include <QLabel>

using namespace vlt;

namespace {

// The serial of a plain date, with only year, month and day passed to MakeSerial; the rows use it
// for selected dates, clocks and closed-day entries.
double Day(int year, int month, int day)
{
    return MakeSerial(year, month, day);
}

// Turns a serial back into ISO text through SplitSerial so that QCOMPARE shows a readable date;
// only year, month and day are used, so any time of day is dropped.
QString Iso(double serial)
{
    const DateParts p = SplitSerial(serial);
    return QDate(p.year, p.month, p.day).toString(Qt::ISODate);
}

// The picker as a caller prepares it.
frm_DateSelector &Prepared(double selected, int calenderMode = 1)
{
    // The caller's inputs are static members of the picker, set before ShowReset so that the reset
    // works from them. calenderMode defaults to 1, as in most rows.
    frm_DateSelector::SelectedDate = selected;
    frm_DateSelector::CalenderMode = calenderMode;
    auto &picker = forms::Get<frm_DateSelector>();
    picker.ShowReset();
    return picker;
}

using Act = std::function<void(frm_DateSelector &)>;

// The caption colour each look has.
std::uint32_t InkOf(const QString &look)
{
    // Hidden days (those of the neighbouring months and closed days) have their own ink. Any look
    // ending in "Selected" gets the light ink, HiddenSelected as well, because it fails the first
    // test and then matches the suffix. Every other look gets the dark text colour.
    if (look == QLatin1String("Hidden"))
        return vlt::palette::kDayInkHidden;
    return look.endsWith(QLatin1String("Selected")) ? vlt::palette::kDayInkLight : vlt::palette::kDarkText;
}

} // namespace

class DateSelectorTest : public QObject
{
    Q_OBJECT

private:
    QWidget m_toolTipHost;

    // Finds the hidden label whose pixmap is the tile for a look. A missing label comes back null,
    // and CheckDay fails on it.
    const QLabel *Holder(const frm_DateSelector &picker, const QString &look)
    {
        // Several looks share one holder: WeekendSelected draws like DaySelected, and
        // TodayWeekendSelected like TodaySelected.
        static const QHash<QString, QString> holders{
            {"Day", "pic_Normal"}, {"Weekend", "pic_Weekend"}, {"Today", "pic_Today"},
            {"TodayWeekend", "pic_TodayWeekend"}, {"DaySelected", "pic_Selected"},
            {"WeekendSelected", "pic_Selected"}, {"TodaySelected", "pic_TodaySelected"},
            {"TodayWeekendSelected", "pic_TodaySelected"}, {"Hidden", "pic_Hidden"},
            {"HiddenSelected", "pic_HiddenSelected"}};
        return picker.findChild<QLabel *>(holders.value(look));
    }

    // Day button index shows date with that look: caption, tag, colour, picture.
    void CheckDay(const frm_DateSelector &picker, int index, const QString &date, const QString &look)
    {
        // The index is not bounds-checked; the rows only use positions within the grid of kDays
        // buttons.
        const forms::PushButton *button = picker.btn_Day[size_t(index)];
        const QDate d = QDate::fromString(date, Qt::ISODate);
        const QString where = QStringLiteral("button %1").arg(index);
        // The tag carries the button's date in ISO form, and the caption carries only the day
        // number, so both are checked.
        QVERIFY2(button->Tag() == date, qPrintable(where + " tag " + button->Tag()));
        QVERIFY2(button->Caption() == QString::number(d.day()), qPrintable(where));
        QVERIFY2(picker.DayLook(index) == look, qPrintable(where + " look " + picker.DayLook(index)));
        // The normal, hover and pressed colours must all be the look's ink, so the caption does
        // not change colour under the mouse.
        QVERIFY2(button->ForeColor() == InkOf(look) && button->ForeColorHover() == InkOf(look)
                     && button->ForeColorDown() == InkOf(look),
                 qPrintable(where + " colour"));
        const QLabel *holder = Holder(picker, look);
        QVERIFY(holder);
        // Matching cache keys mean the button shares the holder's pixmap data, rather than holding
        // a redrawn image that merely looks the same.
        QVERIFY2(button->Picture().cacheKey() == holder->pixmap().cacheKey(), qPrintable(where + " picture"));
        // Every day checked here is enabled; the disabled buttons past the last date are checked
        // in their own test.
        QVERIFY(button->isEnabled());
    }

private slots:
    void initTestCase()
    {
        // German is pinned so that month names, weekday names and long dates match the expected
        // texts such as "Februar 2021" and "Heute (".
        VLocale::Pin(QStringLiteral("de_DE"));
        pickers::SetPickerTexts();
        QVERIFY2(pickers::UseStagedPictures(), "the pictures target draws the day tiles");
        // The application tool tip is created once for the whole run, on a host widget that lives
        // as long as the test object.
        AppToolTip().Create(&m_toolTipHost);
    }

    void init()
    {
        // Each test starts with no loaded forms and empty closed-day caches, so that a database
        // change made by one test is read anew. Tool tips stay off unless a row turns them on.
        forms::UnloadAll();
        ResetClosedDayCaches();
        G().ToolTips = false;
    }

    void cleanup() { forms::UnloadAll(); }

    void monthGrid_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("monthsOn");      // clicks on the next-month button
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("weeks");
        // "index date look" for the buttons worth a look.
        QTest::addColumn<QStringList>("days");
        // Index 0 is always a Monday. February 2021 starts on a Monday, so the 1st sits at 0 and
        // the 20th, a Saturday and today, sits at 19 as TodayWeekend. Index 28 already holds 1
        // March, which is Hidden.
        QTest::newRow("February 2021 starts on a Monday")
            << "2021-02-10" << "2021-02-20" << 0 << "Februar 2021" << QStringList{"5", "6", "7", "8", "9", "10"}
            << QStringList{"0 2021-02-01 Day", "9 2021-02-10 DaySelected", "19 2021-02-20 TodayWeekend",
                           "27 2021-02-28 Weekend", "28 2021-03-01 Hidden", "41 2021-03-14 Hidden"};
        // August 2021 starts on a Sunday, so index 6 holds the 1st and indices 0 to 5 hold the
        // last days of July. Those show Hidden even when one of them is today.
        QTest::newRow("August 2021 starts on a Sunday")
            << "2021-08-15" << "2021-07-27" << 0 << "August 2021" << QStringList{"30", "31", "32", "33", "34", "35"}
            << QStringList{"0 2021-07-26 Hidden", "1 2021-07-27 Hidden", "5 2021-07-31 Hidden",
                           "6 2021-08-01 Weekend", "20 2021-08-15 WeekendSelected", "36 2021-08-31 Day"};
        // Monday 29 December 2003 already counts as week 1 of 2004, so the week labels run 49 to
        // 52 and then 1 and 2.
        QTest::newRow("week 1 begins on 29 December 2003")
            << "2003-12-31" << "2003-12-29" << 0 << "Dezember 2003" << QStringList{"49", "50", "51", "52", "1", "2"}
            << QStringList{"28 2003-12-29 Today", "30 2003-12-31 DaySelected", "31 2004-01-01 Hidden",
                           "33 2004-01-03 Hidden"};
        // One click moves the grid on to January 2010. The selected 30 December 2009 then appears
        // as plain Hidden, not HiddenSelected, because it lies in the neighbouring month.
        QTest::newRow("week 53 begins on 28 December 2009, selected there")
            << "2009-12-30" << "2010-01-09" << 1 << "Januar 2010" << QStringList{"53", "1", "2", "3", "4", "5"}
            << QStringList{"0 2009-12-28 Hidden", "2 2009-12-30 Hidden", "4 2010-01-01 Day",
                           "12 2010-01-09 TodayWeekend", "13 2010-01-10 Weekend"};
        QTest::newRow("leap February, today selected on a Saturday")
            << "2024-02-24" << "2024-02-24" << 0 << "Februar 2024" << QStringList{"5", "6", "7", "8", "9", "10"}
            << QStringList{"0 2024-01-29 Hidden", "3 2024-02-01 Day", "26 2024-02-24 TodayWeekendSelected",
                           "31 2024-02-29 Day", "32 2024-03-01 Hidden"};
        QTest::newRow("today selected on a weekday")
            << "2022-03-15" << "2022-03-15" << 0 << "März 2022" << QStringList{"9", "10", "11", "12", "13", "14"}
            << QStringList{"0 2022-02-28 Hidden", "15 2022-03-15 TodaySelected", "19 2022-03-19 Weekend"};
    }

    void monthGrid()
    {
        QFETCH(QString, selected);
        QFETCH(QString, today);
        QFETCH(int, monthsOn);
        QFETCH(QString, caption);
        QFETCH(QStringList, weeks);
        QFETCH(QStringList, days);
        const QDate t = QDate::fromString(today, Qt::ISODate);
        // The clock stands at 16:45 on today's date; the time of day must not stop that date from
        // showing as today.
        pickers::FixedClock clock(MakeSerial(t.year(), t.month(), t.day(), 16, 45));
        const QDate s = QDate::fromString(selected, Qt::ISODate);
        auto &picker = Prepared(Day(s.year(), s.month(), s.day()));
        for (int i = 0; i < monthsOn; ++i)
            picker.btn_MonthNext->PerformClick();

        QCOMPARE(picker.lbl_MonthName->text(), caption);
        QStringList shownWeeks;
        for (const forms::Label *label : picker.lbl_KW)
            shownWeeks << label->text();
        QCOMPARE(shownWeeks, weeks);
        // The weekday headers run Monday to Sunday, with QLocale's short German names for day 1
        // and day 7.
        QCOMPARE(picker.lbl_Day[0]->text(), QLocale(QStringLiteral("de_DE")).dayName(1, QLocale::ShortFormat));
        QCOMPARE(picker.lbl_Day[6]->text(), QLocale(QStringLiteral("de_DE")).dayName(7, QLocale::ShortFormat));
        for (const QString &day : days) {
            const QStringList parts = day.split(QLatin1Char(' '));
            CheckDay(picker, parts[0].toInt(), parts[1], parts[2]);
            // A failing QVERIFY2 returns only from CheckDay, so the loop stops here to avoid
            // piling up failures for the remaining days.
            if (QTest::currentTestFailed())
                return;
        }
        // Every day of the grid follows the one before.
        for (int k = 1; k < frm_DateSelector::kDays; ++k)
            QCOMPARE(QDate::fromString(picker.btn_Day[size_t(k)]->Tag(), Qt::ISODate),
                     QDate::fromString(picker.btn_Day[size_t(k - 1)]->Tag(), Qt::ISODate).addDays(1));
    }

    void closedDays_data()
    {
        QTest::addColumn<bool>("toolTips");
        QTest::newRow("balloon tool tips on") << true;
        QTest::newRow("tool tips off") << false;
    }

    void closedDays()
    {
        QFETCH(bool, toolTips);
        pickers::Database db;
        QVERIFY(db.IsOpen());
        // Wednesdays closed every week; Christmas every year (entered for
        // 2001); a stocktaking on one date; a one-off of last year that
        // doesn't return.
        QVERIFY(db.Run(QStringLiteral("UPDATE tbl_OpenHours SET DayClosed=1 WHERE OpenHourID=3;"
                                      "INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly) VALUES"
                                      " ('Weihnachten', %1, 1), ('Inventur', %2, 0), ('Umbau', %3, 0);")
                           .arg(Day(2001, 12, 25))
                           .arg(Day(2023, 12, 29))
                           .arg(Day(2022, 12, 28))
                           .toUtf8()));
        G().ToolTips = toolTips;
        pickers::FixedClock clock(Day(2023, 12, 4));
        auto &picker = Prepared(Day(2023, 12, 25));

        // 25 December 2023 is selected and closed by the yearly entry made for 2001, so it shows
        // HiddenSelected. The 27th is a Wednesday and the 29th is the stocktaking date. The 28th
        // of 2022 does not recur, so 28 December 2023 is an ordinary Day.
        CheckDay(picker, 28, "2023-12-25", "HiddenSelected");
        CheckDay(picker, 29, "2023-12-26", "Day");
        CheckDay(picker, 30, "2023-12-27", "Hidden");
        CheckDay(picker, 31, "2023-12-28", "Day");
        CheckDay(picker, 32, "2023-12-29", "Hidden");
        // December 2023 starts on a Friday, so the grid opens on Monday 27 November; index 2 is
        // Wednesday the 29th, closed although it lies outside the month.
        CheckDay(picker, 2, "2023-11-29", "Hidden");
        CheckDay(picker, 7, "2023-12-04", "Today");

        // Indices 2, 9, 16, 23, 30 and 37 are the Wednesdays, named "Ruhetag". Index 28 is
        // Christmas and 32 is the stocktaking. Index 31 (28 December) has no name, because its
        // entry was for one year only.
        const QHash<int, QString> names{{2, "Ruhetag"},  {9, "Ruhetag"},      {16, "Ruhetag"}, {23, "Ruhetag"},
                                        {28, "Weihnachten"}, {30, "Ruhetag"}, {32, "Inventur"}, {37, "Ruhetag"}};
        // For every button, an open day expects the empty QString that value gives for a missing
        // key. With tool tips off, every balloon must be empty.
        auto checkToolTips = [&](const QHash<int, QString> &expected) {
            for (int k = 0; k < frm_DateSelector::kDays; ++k) {
                forms::PushButton *button = picker.btn_Day[size_t(k)];
                const QString balloon = AppToolTip().ToolText(button);
                QVERIFY2(balloon == (toolTips ? expected.value(k) : QString()),
                         qPrintable(QStringLiteral("button %1: %2").arg(k).arg(balloon)));
                // The text went to the balloon, or was dropped with tool tips off.
                QVERIFY(button->ToolTipText().isEmpty());
            }
        };
        checkToolTips(names);
        if (QTest::currentTestFailed())
            return;

        // Another month renews every balloon; back again gives the same.
        picker.btn_MonthNext->PerformClick();
        // January 2024 starts on a Monday, so the Wednesdays keep their indices. Neither Christmas
        // nor the stocktaking falls in that grid, and the old names must not linger.
        checkToolTips({{2, "Ruhetag"}, {9, "Ruhetag"}, {16, "Ruhetag"}, {23, "Ruhetag"}, {30, "Ruhetag"},
                       {37, "Ruhetag"}});
        if (QTest::currentTestFailed())
            return;
        picker.btn_MonthPrev->PerformClick();
        checkToolTips(names);

        // A closed day is still picked like any other.
        pickers::ShowModal(picker, Act([](frm_DateSelector &shown) { shown.btn_Day[30]->PerformClick(); }));
        QCOMPARE(Iso(frm_DateSelector::SelectedDate), QStringLiteral("2023-12-27"));
    }

    void endings_data()
    {
        QTest::addColumn<int>("calenderMode");
        QTest::addColumn<bool>("afterToday");   // the showing before ended with the today button
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("jumpToTime");
        QTest::addColumn<QString>("date");
        // February 2024 starts on a Thursday, so the grid begins on 29 January: index 20 is 18
        // February, and index 35 is 4 March in the next month.
        QTest::newRow("day of the month") << 1 << false << "day 20" << false << "2024-02-18";
        QTest::newRow("day of the next month") << 3 << true << "day 35" << false << "2024-03-04";
        // Today is 5 March at 10:20, yet the selected date comes back without the time (checked
        // below), with JumpToTime set.
        QTest::newRow("today") << 4 << false << "today" << true << "2024-03-05";
        // Esc or closing the window hands back the caller's own date and clears the JumpToTime
        // left by the showing before. Mode 99 checks that CalenderMode is passed through
        // untouched.
        QTest::newRow("Esc after today") << 1 << true << "esc" << false << "2024-02-14";
        QTest::newRow("window closed after today") << 99 << true << "close" << false << "2024-02-14";
    }

    void endings()
    {
        QFETCH(int, calenderMode);
        QFETCH(bool, afterToday);
        QFETCH(QString, action);
        QFETCH(bool, jumpToTime);
        QFETCH(QString, date);
        pickers::FixedClock clock(MakeSerial(2024, 3, 5, 10, 20));
        const double own = Day(2024, 2, 14);
        // The first showing ends with the today button so that JumpToTime is set; the second
        // showing must clear it unless it also ends with today.
        if (afterToday) {
            pickers::ShowModal(Prepared(own, calenderMode),
                               Act([](frm_DateSelector &picker) { picker.btn_GoToday->PerformClick(); }));
            QVERIFY(frm_DateSelector::JumpToTime);
        }
        bool hiddenButLoaded = false;
        pickers::ShowModal(Prepared(own, calenderMode), Act([&](frm_DateSelector &picker) {
            if (action == QLatin1String("today"))
                picker.btn_GoToday->PerformClick();
            else if (action == QLatin1String("esc"))
                QTest::keyClick(&picker, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                picker.close();
            else
                picker.btn_Day[size_t(action.section(QLatin1Char(' '), 1).toInt())]->PerformClick();
            // Read inside the showing: whichever way it ends, the picker is hidden but stays
            // loaded.
            hiddenButLoaded = picker.IsLoaded() && !picker.isVisible();
        }));
        QVERIFY(hiddenButLoaded);
        QCOMPARE(frm_DateSelector::JumpToTime, jumpToTime);
        QCOMPARE(Iso(frm_DateSelector::SelectedDate), date);
        // A date without a time of day.
        QCOMPARE(frm_DateSelector::SelectedDate, DateOnly(frm_DateSelector::SelectedDate));
        QCOMPARE(frm_DateSelector::CalenderMode, calenderMode);
    }

    // A date box narrower than its locale's longest date widens to it and
    // takes the controls on its right along, once; a wide one keeps its width.
    void dateBoxFitsTheLongestDate()
    {
        QWidget host;
        auto *box = new forms::TextBox(&host);
        box->setGeometry(10, 10, 30, 24);
        auto *beside = new QWidget(&host);
        beside->setGeometry(44, 10, 20, 24);
        auto *below = new QWidget(&host);
        below->setGeometry(10, 40, 20, 24);
        // The box is 30 pixels wide, far narrower than any full date, so it must grow. Only the
        // widget passed in the list moves with it.
        FitDateBox(box, 10, {beside});
        const QFontMetrics metrics(box->Editor()->font());
        // Each candidate for the longest date, in both German and ISO form, must fit with the
        // box's chrome added.
        for (const QString &date : {QStringLiteral("28.12.2888"), QStringLiteral("28.02.2888"),
                                    QStringLiteral("2888-12-28")})
            QVERIFY2(box->width() >= metrics.horizontalAdvance(date) + kDateBoxChrome, qPrintable(date));
        // The growth stops within 8 pixels of the widest German form, so the box is not stretched
        // far beyond what is needed.
        QVERIFY(box->width() < metrics.horizontalAdvance(QStringLiteral("28.12.2888")) + kDateBoxChrome + 8);
        // The widget beside the box shifts by exactly the growth; the one below was not passed in
        // and stays at x 10.
        QCOMPARE(beside->x(), 44 + box->width() - 30);
        QCOMPARE(below->x(), 10);
        // 10 was passed, but the narrow box ends with a maximum length of 12, while the wide box
        // below keeps the 15 it was given.
        QCOMPARE(box->MaxLength(), 12);
        const int placed = beside->x();
        // A second fit of an already widened box moves nothing, so the controls on its right are
        // only pushed along once.
        FitDateBox(box, 10, {beside});
        QCOMPARE(beside->x(), placed);

        auto *wide = new forms::TextBox(&host);
        wide->setGeometry(10, 70, 200, 24);
        FitDateBox(wide, 15);
        QCOMPARE(wide->width(), 200);
        QCOMPARE(wide->MaxLength(), 15);
    }

    void todayCaption()
    {
        pickers::FixedClock clock(MakeSerial(2024, 3, 5, 10, 20));
        auto &picker = Prepared(Day(2024, 2, 14));
        QCOMPARE(picker.btn_GoToday->Caption(),
                 QStringLiteral("Heute (") + VLocale::LongDate(Day(2024, 3, 5)) + QStringLiteral(")"));
        QVERIFY(picker.btn_GoToday->Caption().contains(QStringLiteral("2024")));
        QCOMPARE(picker.btn_GoToday->ForeColor(), 0x00292A33u);
        QCOMPARE(picker.btn_GoToday->MarginText(), QStringLiteral("6;6;6;8"));
    }

    void navigation_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("toYear");
        QTest::addColumn<int>("toMonth");
        // January 1900 is the lower limit: a previous month or year there stays put, and a
        // previous year from March 1900 stops at January 1900. At the upper limit, the next year
        // from June 9999 stops at December 9999.
        QTest::newRow("previous month of January 1900") << 1900 << 1 << "btn_MonthPrev" << 1900 << 1;
        QTest::newRow("previous year of January 1900") << 1900 << 1 << "btn_YearPrev" << 1900 << 1;
        QTest::newRow("previous year of March 1900") << 1900 << 3 << "btn_YearPrev" << 1900 << 1;
        QTest::newRow("previous month of March 1900") << 1900 << 3 << "btn_MonthPrev" << 1900 << 2;
        QTest::newRow("next month of December 2023") << 2023 << 12 << "btn_MonthNext" << 2024 << 1;
        QTest::newRow("previous month of January 2024") << 2024 << 1 << "btn_MonthPrev" << 2023 << 12;
        QTest::newRow("next year keeps the month") << 2020 << 5 << "btn_YearNext" << 2021 << 5;
        QTest::newRow("previous year keeps the month") << 2021 << 5 << "btn_YearPrev" << 2020 << 5;
        QTest::newRow("next month of December 9999") << 9999 << 12 << "btn_MonthNext" << 9999 << 12;
        QTest::newRow("next year of June 9999") << 9999 << 6 << "btn_YearNext" << 9999 << 12;
    }

    void navigation()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, button);
        QFETCH(int, toYear);
        QFETCH(int, toMonth);
        pickers::FixedClock clock(Day(2024, 3, 5));
        const double selected = Day(year, month, 15);
        auto &picker = Prepared(selected);
        picker.findChild<forms::PushButton *>(button)->PerformClick();
        QCOMPARE(picker.YearShown(), toYear);
        QCOMPARE(picker.MonthShown(), toMonth);
        QVERIFY(picker.lbl_MonthName->text().endsWith(QString::number(toYear)));
        // Navigation only changes the month shown; the selected date stays as the caller gave it.
        QCOMPARE(frm_DateSelector::SelectedDate, selected);
        // The 1st of the month shown stands in the first row.
        const QString first = QDate(toYear, toMonth, 1).toString(Qt::ISODate);
        bool found = false;
        // Only the first seven buttons are searched, because the grid's first row must hold the
        // 1st of the month.
        for (int k = 0; k < 7; ++k)
            found = found || picker.btn_Day[size_t(k)]->Tag() == first;
        QVERIFY(found);
    }

    void daysPastTheLastDateCannotBePicked()
    {
        pickers::FixedClock clock(Day(2024, 3, 5));
        // 31 December 9999 falls at index 32, so the grid opens on Monday 29 November 9999.
        // Buttons 33 onwards would lie past the last date, so they must be disabled and show no
        // tag or caption.
        auto &picker = Prepared(Day(9999, 12, 31));
        CheckDay(picker, 32, "9999-12-31", "DaySelected");
        for (int k = 33; k < frm_DateSelector::kDays; ++k) {
            QVERIFY(!picker.btn_Day[size_t(k)]->isEnabled());
            QVERIFY(picker.btn_Day[size_t(k)]->Tag().isEmpty());
            QVERIFY(picker.btn_Day[size_t(k)]->Caption().isEmpty());
        }
    }

    void weekNumbers_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<int>("week");
        // Week numbers follow ISO weeks. Sunday 3 January 2021 still belongs to week 53 of 2020,
        // and the time of day in the last row is ignored (29 February 2024 is in week 9).
        QTest::newRow("29 December 2003") << Day(2003, 12, 29) << 1;
        QTest::newRow("28 December 2009") << Day(2009, 12, 28) << 53;
        QTest::newRow("3 January 2021, a Sunday") << Day(2021, 1, 3) << 53;
        QTest::newRow("4 January 2021") << Day(2021, 1, 4) << 1;
        QTest::newRow("a time of day") << MakeSerial(2024, 2, 29, 23, 59) << 9;
    }

    void weekNumbers()
    {
        QFETCH(double, date);
        QFETCH(int, week);
        QCOMPARE(frm_DateSelector::GetWeek(date), week);
    }
};

QTEST_MAIN(DateSelectorTest)
#include "test_dateselector.moc"
