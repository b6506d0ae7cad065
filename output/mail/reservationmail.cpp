/*
 * Builds and shows one reservation's e-mail draft. It creates the draft, then reads the
 * reservation's print row and the settings row under an OpeningReads guard. It fills the
 * language's template from them and from a made cancelled-dates value, then sets the recipient,
 * subject and draft file name and displays the draft. Mail host, database and standard library
 * exceptions are caught and reported in a dialog rather than passed to the caller.
 */
#include "output/mail/reservationmail.h"

#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "core/lib/userfiles.h"
#include "output/mail/mailhost.h"
#include "output/mail/mailtemplate.h"

namespace vlt::mail {

namespace {

QString ReadMailTemplate()
{
    const QString path = MailTemplatePath();
    if (path.isEmpty()) {
        // Reports the language name that gave no path and returns "", which the fill turns into an
        // empty body.
        ReportError(GetText(30), GetText(1023, G().LanguageName));
        return QString();
    }
    return ReadTextFile(path);
}

} // namespace

void MailReservation(int ReservationID)
{
    // Under another workstation's lock no draft with empty values: the user
    // is told once what could not be read.
    OpeningReads reads(kMailReservationNotRead);
    try {
        // The draft exists before the reservation is read; without a row it is dropped unseen.
        const std::unique_ptr<MailItem> item = CurrentMailHost().CreateItem();
        const RecordsetPtr reservation = OpenRecordset(
            QStringLiteral("SELECT * FROM qry_ReservationPrint WHERE ReservationID=") + QString::number(ReservationID));
        const RecordsetPtr settings = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
        // Checked after the reads and again after the fill, so a stopped read returns before
        // anything is shown.
        if (reads.TellStopped())
            return;
        if (reservation->EOF_()) {
            ReportError(GetText(106), GetText(107));
            return;
        }
        const QHash<QString, QString> made{
            {QString::fromLatin1(CancelledDatesField).toLower(), GetCancelledText(ReservationID).Value()}};
        const QString body = FillMailTemplate(ReadMailTemplate(), reservation, settings, made);
        if (reads.TellStopped())
            return;
        // Called only after the last read, so setting up and showing the draft lie outside it.
        reads.EndLock();
        item->To = reservation->Field(QStringLiteral("Email")).toText();
        item->Subject = GetText(198);
        item->HTMLBody = body;
        // Saved as "E-Mail <day> <customer>.eml", where the user finds it.
        const Variant begin = reservation->Field(QStringLiteral("BeginDate"));
        // A BeginDate that is no date gives 0.0. Names are joined and simplified, so LastName
        // "Doe" with an empty FirstName gives "Doe".
        item->DraftName = UserFileName(
            GetText(1157), begin.isDate() ? begin.rawDouble() : 0.0,
            (reservation->Field(QStringLiteral("LastName")).toText() + QLatin1Char(' ')
             + reservation->Field(QStringLiteral("FirstName")).toText())
                .simplified());
        item->Display();
    } catch (const MailError &e) {
        ReportError(GetText(30), e.description());
    } catch (const db::DbError &e) {
        // A database error is reported only when the lock didn't stop the read; otherwise
        // OpeningReads has already told the user.
        if (!reads.TellStopped())
            ReportError(GetText(30), e.description());
    } catch (const std::exception &e) {
        ReportError(GetText(30), QString::fromLocal8Bit(e.what()));
    }
}

} // namespace vlt::mail
