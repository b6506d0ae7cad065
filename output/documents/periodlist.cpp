/*
 * Prints the reservation list of a time window on the working date. The reservation keys and the
 * settings row are read before the template is opened. The document is then named, its captions
 * and settings bookmarks are filled, and one table row per reservation is added, with the persons
 * totalled in a final row. The whole run uses the TemplateJob frame of open, fill, finish and
 * close.
 */
#include "output/documents/periodlist.h"

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "output/documents/templatejob.h"

namespace vlt::docs {

void PrintReservationList(double fromTime, double toTime, bool toIs24, bool show, const ListCaptions &captions)
{
    TemplateJob job;
    const TimeWindow period = WindowBounds(G().SelectedDate, fromTime, toTime, toIs24);
    const QList<int> keys = ReservationKeys(PeriodKeysSql(period.from, period.to, G().CurrentVenueID));
    const RecordsetPtr settings = OpenRecordSource(job, QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
    job.Hourglass.emplace();

    if (OpenTemplateDocument(job, QStringLiteral("Reservation_List_"))) {
        // Replaces the name that OpenTemplateDocument gave the document by its stem.
        job.DocumentName = GetText(1520);
        SetBookmarkText(job, QStringLiteral("Room"), captions.Venue);
        SetBookmarkText(job, QStringLiteral("DateTime"), captions.ReservationDate);
        FillTemplateBookmarks(job, ListValueSource(settings));
        if (HasListTable(job)) {
            // Each reservation appends a row before it fills one, so the
            // template's empty row takes the first and the total ends the table.
            const std::optional<DocumentTable> table = ListTable(job, 1);
            // Row 1 is left to the template. With 3 reservations, rows 2 to 4 are filled and the
            // table's fifth row takes the total.
            int row = 2;
            qint64 persons = 0;
            for (int key : keys) {
                AppendRow(table);
                persons += FillReservationRow(table, row, ReservationRow(key));
                ++row;
            }
            FillTotalRow(table, row, persons);
        }
        FinishTemplateDocument(job, show);
    }
    CloseTemplateJob(job);
}

} // namespace vlt::docs
