/*
 * Builds the query for a period's reservations, reads their rows and writes them into a list
 * table. A caller passes PeriodKeysSql's text to ReservationKeys, each key to ReservationRow, and
 * each recordset to FillReservationRow, summing the persons it returns for FillTotalRow. Read
 * failures are absorbed: an empty key list or a null row.
 */
#include "output/documents/listprintout.h"

#include "core/lib/conversions.h"
#include "core/lib/lookups.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "output/documents/fieldbookmarks.h"
#include "output/documents/templatejob.h"

#include <algorithm>
#include <exception>

namespace vlt::docs {

QString PeriodKeysSql(double from, double to, int venueID)
{
    // Venue 0 reads every venue from qry_ReservationsAll with no VenueFX condition.
    const QString source = venueID != 0 ? QStringLiteral("qry_Reservations ") : QStringLiteral("qry_ReservationsAll ");
    // Ends in AND so that the overlap condition follows.
    QString condition = venueID != 0 ? QStringLiteral(" VenueFX=%1 AND").arg(venueID) : QString();
    // The index bound changes no result; it spares reading every reservation.
    const TimeWindow window{from, to};
    condition += OverlapAlternatives(window) + QStringLiteral("AND") + WindowIndexBound(window);
    return QStringLiteral("SELECT ReservationID FROM ") + source + QStringLiteral(" WHERE ") + condition
           + QStringLiteral(" ORDER BY BeginDate");
}

QList<int> ReservationKeys(const QString &sql)
{
    QList<int> keys;
    try {
        const RecordsetPtr list = OpenRecordset(sql);
        // Keys come in the query's BeginDate order.
        for (; !list->EOF_(); list->MoveNext())
            keys.append(int(ToLong(list->Field(QStringLiteral("ReservationID")))));
    } catch (const std::exception &) {
        // A list that can't be read counts as empty.
    }
    return keys;
}

RecordsetPtr ReservationRow(int reservationID)
{
    try {
        return OpenRecordset(QStringLiteral("SELECT * FROM qry_ReservationsAll WHERE ReservationID=")
                             + QString::number(reservationID));
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool IsCancelledRow(const RecordsetPtr &record)
{
    const std::optional<Variant> active = FieldValue(record, QStringLiteral("Active"));
    // A missing or null Active counts as not cancelled.
    return active && !active->isNull() && ToLong(*active) == 0;
}

qint64 FillReservationRow(const std::optional<DocumentTable> &table, int row, const RecordsetPtr &record)
{
    // The array's order is the column order, 1 to 6, so ListState is column 5.
    static const char *const columns[] = {"ListDate", "ListClient", "Persons", "ListReserved", "ListState", "Prefs"};
    const bool cancelled = IsCancelledRow(record);
    int column = 0;
    for (const char *name : columns) {
        ++column;
        // The state text replaces whatever ListState holds.
        if (cancelled && column == 5) {
            SetCellText(table, row, column, CancelledStateText());
            continue;
        }
        if (const std::optional<Variant> value = FieldValue(record, QString::fromLatin1(name))) {
            if (const std::optional<QString> text = BookmarkText(*value))
                SetCellText(table, row, column, *text);
        }
    }
    // A cancelled occurrence brings no one.
    const std::optional<Variant> persons = FieldValue(record, QStringLiteral("Persons"));
    // A row with Persons 4 adds 4 when active and 0 when cancelled or unreadable.
    return persons && !cancelled ? qint64(ToLong(*persons)) : 0;
}

void FillTotalRow(const std::optional<DocumentTable> &table, int row, qint64 persons)
{
    // Columns 2, 4, 5 and 6 of the total row stay as the template has them.
    SetCellText(table, row, 1, GetText(205));
    SetCellText(table, row, 3, QString::number(persons));
}

} // namespace vlt::docs
