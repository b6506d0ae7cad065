// Printouts and list pages of a small restaurant with the German texts: a
// weekly series of which 24 December is cancelled, a single reservation that
// evening and a booking over three days. Writes, into the folder given:
//   period-list.docx      the reservations of 24 December, 08:00 to 24:00
//   week-list.docx        the week of 24 December, day by day
//   month-overview.docx   December 2026
//   sheet-three-days.docx the sheet of the booking of 10 to 12 March 2027
//   reservation-list-cancelled.png, reservation-list-search-dates.png
// scripts/render-printouts.sh turns the documents into PDF and PNG pages.
//
//   bash scripts/xvfb-program.sh demo_printouts [folder]
#include "commandfixture.h"
#include "controls/list/kvlist.h"
#include "core/lib/lookups.h"
#include "core/ui/demosetup.h"
#include "output/documents/daylist.h"
#include "output/documents/monthoverview.h"
#include "output/documents/periodlist.h"
#include "output/documents/reservationsheet.h"
#include "output/documents/wordprocessor.h"
#include "reservations/reservationlist.h"
#include "reservations/store/reservationsave.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

using namespace vlt;
using commands::At;
using demo::Grab;

namespace {

// Keeps the document it is shown under the next name.
struct KeepingProcessor : docs::WordProcessor
{
    // Folder the documents are copied into; main sets it before the processor is installed.
    QString folder;
    // Base name for the next shown document, without extension; main sets it before each print
    // call, and a name reused for another print would overwrite the earlier copy.
    QString next;
    // Once a copy fails this stays false, and main's exit code reads it.
    bool ok = true;
    bool Available() override { return true; }
    // Copies the document at path to folder/next.docx and prints the outcome; it returns true even
    // when the copy failed, so the failure is kept only in ok.
    bool Show(const QString &path, QString *) override
    {
        const QString target = folder + QLatin1Char('/') + next + QStringLiteral(".docx");
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(target);
        const bool copied = QFile::copy(path, target);
        std::printf("%s: %s\n", copied ? "document" : "failed", qPrintable(target));
        ok = ok && copied;
        return true;
    }
    // Printing does nothing here; only Show keeps a document.
    bool Print(const QString &, QString *) override { return true; }
};

// Saves one reservation through SaveReservation and returns the input's ReservationID afterwards.
// A failed save is reported on stderr but still returns that field. The defaults, recurrency 1 and
// no repetitions, make a single reservation.
int Save(const QString &objects, double begin, double end, const QString &last, const QString &first, int persons,
         int state, int recurrency = 1, int repetitions = 0)
{
    ReservationInput in;
    in.ObjectIDs = objects;
    in.BeginDate = begin;
    in.EndDate = end;
    in.Persons = persons;
    in.State = state;
    // The state text is looked up from the state number rather than passed in.
    in.StateText = GetStateText(state).Value();
    in.Recurrency = recurrency;
    in.Repetitions = repetitions;
    in.LastName = last;
    // The list name is last name, a space, then first name, e.g. "Müller Jürgen".
    in.ListClient = last + QStringLiteral(" ") + first;
    in.CustomerFields = {{QStringLiteral("LastName"), last}, {QStringLiteral("FirstName"), first},
                         {QStringLiteral("SalutationFX"), 1}};
    const SaveResult result = SaveReservation(in);
    if (result.outcome != SaveOutcome::Saved)
        std::fprintf(stderr, "not saved: %s\n", qPrintable(result.error));
    return in.ReservationID;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = demo::Start(argc, argv, QStringLiteral("Deutsch"), QStringLiteral("Anna Admin"));
    QTemporaryDir dir;
    // Exit code 2 when the fixture database can't be made, before any grab or document.
    if (!demo::UseFixtureDatabase(dir))
        return 2;
    // No city: the sheet's date line must not start with a separator.
    commands::Exec(QStringLiteral("UPDATE tbl_Settings SET Company='Hotel Adler', City='', SignPerson='Eva Adler', "
                                  "JobDescription='Gastgeberin' WHERE SettingsID=1"));
    commands::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                  "(1, 'Restaurant', 1, 10)"));
    commands::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                  "Persons, Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 4, 20), "
                                  "(3, 1, 'Tisch 3', 1, 12, 30)"));

    const double dec3 = MakeSerial(2026, 12, 3);
    const double dec24 = MakeSerial(2026, 12, 24);
    // The series' parent: Tisch 3, 19:00 to 21:00 on 3 December, 6 persons, state 2, recurrency 4,
    // 3 repetitions; its key selects the occurrences cancelled below.
    const int series = Save(QStringLiteral("3"), At(dec3, 19), At(dec3, 21), QStringLiteral("Müller"),
                            QStringLiteral("Jürgen"), 6, 2, 4, 3);
    // 24 December cancelled as the list cancels an occurrence.
    commands::Exec(QStringLiteral("UPDATE tbl_Reservations SET Active=0, ListState=%1 WHERE RepParentID=%2 AND "
                                  "BeginDate>=%3")
                       .arg(db::SqlText(CancelledStateText()))
                       .arg(series)
                       .arg(db::SqlDate(dec24)));
    Save(QStringLiteral("1"), At(dec24, 18), At(dec24, 20, 30), QStringLiteral("Berger"), QStringLiteral("Anna"), 4, 1);
    // Serials count days, so dec24 - 1 is 23 December, 12:00 to 14:00, which lies outside the 24
    // December list.
    Save(QStringLiteral("2"), At(dec24 - 1, 12), At(dec24 - 1, 14), QStringLiteral("Keller"), QStringLiteral("Marco"),
         2, 2);
    // Spans 10 March 10:00 to 12 March 16:00; its key is the one printed as the sheet.
    const int threeDays = Save(QStringLiteral("3"), At(MakeSerial(2027, 3, 10), 10), At(MakeSerial(2027, 3, 12), 16),
                               QStringLiteral("Kern"), QStringLiteral("Lukas"), 12, 2);

    // Shared with docs so the print calls reach it, while main keeps the pointer to set next and
    // read ok.
    auto processor = std::make_shared<KeepingProcessor>();
    processor->folder = folder;
    docs::SetWordProcessor(processor);
    GlobalState &g = G();
    g.CurrentVenueID = 0;
    g.CurrentVenueText = GetText(1);
    g.SelectedDate = dec24;
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;

    frm_Reservations &page = forms::Get<frm_Reservations>();
    page.setWindowTitle(QStringLiteral("Reservationen"));
    page.btn_SelectTime->SetPicture(forms::Pics::Get(QStringLiteral("pic_TimeUser")));
    page.show();
    double from = 8.0, to = 24.0;
    page.ShowTimeBar(from, to);
    page.SetTimeFilter();
    bool ok = Grab(page, folder + QStringLiteral("/reservation-list-cancelled.png"));
    // Taken after SetTimeFilter, so the printouts carry the venue and date captions the page
    // shows.
    const docs::ListCaptions captions{page.lbl_Venue->Caption(), page.lbl_ReservationDate->Caption()};

    // Each name is set just before its print, since Show names the copy after whatever next holds
    // at that moment.
    processor->next = QStringLiteral("period-list");
    docs::PrintReservationList(page.GDATEFROM, page.GDATETO, page.BDATETOIS24, true, captions);
    processor->next = QStringLiteral("week-list");
    docs::PrintReservationDays(7, true, captions);
    processor->next = QStringLiteral("month-overview");
    docs::PrintReservationOverview(true, captions);
    processor->next = QStringLiteral("sheet-three-days");
    docs::PrintReservationSheet(threeDays, true);

    // The search runs after the printouts, so they were made from the unfiltered list.
    page.SetFilter(QStringLiteral("Müller"));
    ok = Grab(page, folder + QStringLiteral("/reservation-list-search-dates.png")) && ok;
    forms::Unload<frm_Reservations>();
    // The processor is removed before End, since main's processor goes out of scope afterwards.
    docs::SetWordProcessor(nullptr);
    demo::End();
    // Exit 0 only when both screenshots were saved and every document was copied.
    return ok && processor->ok ? 0 : 1;
}
