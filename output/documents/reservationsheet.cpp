/*
 * Prints one reservation as a sheet. The reservation's row and the settings row are opened first.
 * The template is opened only when the row query did not come back empty. The file is named after
 * the begin date and the customer. The bookmarks are filled from the settings row for the kind
 * "settings", and otherwise from the reservation row. The cancelled dates field is computed on
 * request.
 */
#include "output/documents/reservationsheet.h"

#include "core/lib/lookups.h"
#include "output/documents/templatejob.h"

namespace vlt::docs {

void PrintReservationSheet(int reservationID, bool show)
{
    TemplateJob job(kReservationSheetNotRead);
    const RecordsetPtr record = OpenRecordSource(
        job, QStringLiteral("SELECT * FROM qry_ReservationPrint WHERE ReservationID=") + QString::number(reservationID));
    const RecordsetPtr settings = OpenRecordSource(job, QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
    job.Hourglass.emplace();

    bool noRow = false;
    // noRow is true only for an open, empty recordset. If the recordset is missing or unopened, or
    // the check throws, the template still opens and every bookmark keeps the template's text.
    try {
        noRow = record && record->IsOpen() && record->EOF_();
    } catch (const std::exception &) {
    }
    if (!noRow && OpenTemplateDocument(job, QStringLiteral("Reservation_"))) {
        // The file is named by the reservation's day and customer.
        if (const std::optional<Variant> begin = FieldValue(record, QStringLiteral("BeginDate")); begin && begin->isDate())
            job.NameDate = begin->rawDouble();
        // A missing name part reads as empty, and simplified removes the spare blank: a last name
        // "A" without a first name gives "A".
        job.NameCustomer = (FieldValue(record, QStringLiteral("LastName")).value_or(Variant()).toText() + QLatin1Char(' ')
                            + FieldValue(record, QStringLiteral("FirstName")).value_or(Variant()).toText())
                               .simplified();
        FillTemplateBookmarks(job, [&](const QString &field, const QString &kind) -> std::optional<Variant> {
            // The line of cancelled dates is no column: it is made here.
            if (kind != QLatin1String("settings") && field.compare(QLatin1String(CancelledDatesField), Qt::CaseInsensitive) == 0) {
                // Not read, it is skipped as a field that can't be read is.
                const Lookup<QString> cancelled = GetCancelledText(reservationID);
                return cancelled.Read() ? std::optional<Variant>(Variant(cancelled.Value())) : std::nullopt;
            }
            // The kind "longdate" and plain fields both read the reservation row.
            return FieldValue(kind == QLatin1String("settings") ? settings : record, field);
        });
        FinishTemplateDocument(job, show);
    }
    CloseTemplateJob(job);
}

} // namespace vlt::docs
