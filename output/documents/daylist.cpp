#include "output/documents/daylist.h"

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "output/documents/templatejob.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

namespace vlt::docs {

ListPeriod DaysPeriod(double date, int days)
{
    const double day = DateOnly(date);
    ListPeriod period;
    if (days == 7) {
        // Weekday counts from Sunday; the week begins on Monday.
        const int fromMonday = (Weekday(day) + 5) % 7;
        period.first = day - fromMonday;
        period.end = period.first + 7;
    } else {
        const DateParts d = SplitSerial(day);
        period.first = MakeSerial(d.year, d.month, 1);
        period.end = MakeSerial(d.year, d.month + 1, 1);
    }
    return period;
}

namespace {

// The day the reservation begins on; nothing when its row can't be read.
std::optional<double> BeginDay(const RecordsetPtr &record)
{
    const std::optional<Variant> begin = FieldValue(record, QStringLiteral("BeginDate"));
    bool isDate = false;
    const double serial = begin && !begin->isNull() ? begin->toDate(&isDate) : 0.0;
    return isDate ? std::optional<double>(DateOnly(serial)) : std::nullopt;
}

} // namespace

double FirstListedDay(const QList<int> &keys, double firstDay)
{
    for (int key : keys) {
        if (const std::optional<double> day = BeginDay(ReservationRow(key)))
            return *day;
    }
    return firstDay;
}

void PrintReservationDays(int days, bool show, const ListCaptions &captions)
{
    TemplateJob job;
    const ListPeriod period = DaysPeriod(G().SelectedDate, days);
    const QList<int> keys = ReservationKeys(PeriodKeysSql(period.first, period.end, G().CurrentVenueID));
    const RecordsetPtr settings = OpenRecordSource(job, QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
    job.Hourglass.emplace();

    if (OpenTemplateDocument(job, QStringLiteral("Reservation_List_"))) {
        job.DocumentName = GetText(days == 7 ? 1521 : 1522);
        SetBookmarkText(job, QStringLiteral("Room"), captions.Venue);
        // The first table is headed with the day of its reservations; without
        // tables the heading names the period.
        const double heading = HasListTable(job) ? FirstListedDay(keys, period.first) : period.first;
        SetBookmarkText(job, QStringLiteral("DateTime"), VLocale::LongDate(heading));
        FillTemplateBookmarks(job, ListValueSource(settings));
        if (HasListTable(job)) {
            std::optional<DocumentTable> table = ListTable(job, 1);
            // The blank day table, before any row is added: each later day's.
            TableCopy blank;
            if (table)
                blank = table->Copy();
            int tables = 0;
            std::optional<double> previous;
            int row = 2;
            qint64 persons = 0;
            for (int key : keys) {
                const RecordsetPtr record = ReservationRow(key);
                // A row that can't be read stays with the day before.
                const double day = BeginDay(record).value_or(previous.value_or(period.first));
                if (!previous || day != *previous) {
                    if (tables > 0) {
                        FillTotalRow(table, row, persons);
                        table.reset();
                        try {
                            const int number = job.FillDocument->AppendTableOnNewPage(
                                GetText(109) + QStringLiteral(":\t") + VLocale::LongDate(day), blank);
                            table = ListTable(job, number);
                        } catch (const DocumentError &) {
                            // No copy of the table: this day's rows are skipped.
                        }
                    }
                    ++tables;
                    row = 2;
                    persons = 0;
                    previous = day;
                }
                AppendRow(table);
                persons += FillReservationRow(table, row, record);
                ++row;
            }
            if (tables > 0)
                FillTotalRow(table, row, persons);
        }
        FinishTemplateDocument(job, show);
    }
    CloseTemplateJob(job);
}

} // namespace vlt::docs
