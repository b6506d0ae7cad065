/*
 * Prints a month overview from the Reservation_Overview_ template, whose first list table holds 42
 * nested day tables. The grid covers six weeks from the Monday on or before the working month's
 * first day. Each day queries the reservations overlapping it for the current venue and writes a
 * label in row 1 of its box and one line per reservation, begin time and client, in row 2. The
 * TemplateJob carries state from OpenRecordSource to FinishTemplateDocument, and CloseTemplateJob
 * runs even when the template does not open.
 */
#include "output/documents/monthoverview.h"

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "output/documents/templatejob.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <QLocale>

namespace vlt::docs {

namespace {

// Six weeks of seven days: a 31-day month starting on Sunday needs a 6-day lead plus 31 days, 37
// of the 42 boxes.
constexpr int GridDays = 42;

} // namespace

double OverviewGridStart(double date)
{
    const DateParts d = SplitSerial(date);
    const double first = MakeSerial(d.year, d.month, 1);
    // Weekday counts from Sunday; the grid's weeks begin on Monday.
    return first - (Weekday(first) + 5) % 7;
}

QString OverviewDayLabel(double day)
{
    const DateParts d = SplitSerial(day);
    // The day number, ". " and the locale's short month name.
    return QString::number(d.day) + QStringLiteral(". ") + VLocale::Locale().monthName(d.month, QLocale::ShortFormat);
}

QString OverviewMonthTitle(double date)
{
    const DateParts d = SplitSerial(date);
    // The standalone long month name followed by the year.
    return VLocale::Locale().standaloneMonthName(d.month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(d.year);
}

void PrintReservationOverview(bool show, const ListCaptions &captions)
{
    TemplateJob job;
    // The time of day is dropped, so the grid and title follow only the date.
    const double workingDate = DateOnly(G().SelectedDate);
    const RecordsetPtr settings = OpenRecordSource(job, QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
    job.Hourglass.emplace();

    if (OpenTemplateDocument(job, QStringLiteral("Reservation_Overview_"))) {
        SetBookmarkText(job, QStringLiteral("Room"), captions.Venue);
        SetBookmarkText(job, QStringLiteral("DateTime"), OverviewMonthTitle(workingDate));
        FillTemplateBookmarks(job, ListValueSource(settings));
        const std::optional<DocumentTable> calendar = ListTable(job, 1);
        double day = OverviewGridStart(workingDate);
        // n counts the nested tables from 1 while day advances one serial per box.
        for (int n = 1; n <= GridDays; ++n, ++day) {
            QStringList lines;
            // A half-open window day..day+1, so a reservation spanning several days appears in
            // each of their boxes.
            for (int key : ReservationKeys(PeriodKeysSql(day, day + 1, G().CurrentVenueID))) {
                const RecordsetPtr record = ReservationRow(key);
                const std::optional<Variant> begin = FieldValue(record, QStringLiteral("BeginDate"));
                const std::optional<Variant> client = FieldValue(record, QStringLiteral("ListClient"));
                if (!begin || !client)
                    continue;   // a row that can't be read adds no line
                bool isDate = false;
                // A null or non-date begin leaves the time out, and the line starts with the two
                // spaces.
                const double beginSerial = begin->isNull() ? 0.0 : begin->toDate(&isDate);
                const QString line = (isDate ? VLocale::ShortTime(beginSerial) : QString()) + QStringLiteral("  ")
                                     + (client->isNull() ? QString() : client->toText());
                // A cancelled reservation's line is passed through text 1103.
                lines.append(IsCancelledRow(record) ? GetText(1103, line) : line);
            }
            const std::optional<DocumentTable> box = NestedTable(calendar, n);
            SetCellText(box, 1, 1, OverviewDayLabel(day));
            if (!lines.isEmpty())
                SetCellText(box, 2, 1, lines.join(QStringLiteral("\r\n")));
        }
        FinishTemplateDocument(job, show);
    }
    CloseTemplateJob(job);
}

} // namespace vlt::docs
