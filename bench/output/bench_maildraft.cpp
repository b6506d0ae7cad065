// The e-mail draft's steps, each timed on its own, every round a new
// reservation (its number, customer, address and comment new), in the order
// the draft takes them:
//   fill    the reservation's and the settings' rows read and put into the
//           delivered German template (FillMailTemplate);
//   gmime   the message built and written to bytes (DraftMessage);
//   write   the .eml saved in the user's folder (WriteDraftFile);
//   lookup  "xdg-mime query default message/rfc822", run and waited for, as
//           every draft did before;
//   wait    what the draft waits for the same answer now: asked once in the
//           background from the program's start (here: before the rounds),
//           kept for the run (a cached answer, named so);
//   open    QDesktopServices::openUrl of the saved file, which hands it to
//           the desktop without waiting for the application.
// The raw side of the fill: the same two rows read and the placeholders
// replaced with QString::replace, no encoding. Peak memory (VmHWM) at the end.
//
//   bench_maildraft [rounds]     (default 12)

#include "bench/core/benchdb.h"
#include "core/lib/filehelpers.h"
#include "output/mail/desktopmail.h"
#include "output/mail/mailtemplate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QString AskXdgMimeNow()
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("xdg-mime")),
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("message/rfc822")});
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void Line(const char *step, std::vector<double> samples)
{
    const benchdb::Spread s = benchdb::SpreadOf(std::move(samples));
    std::printf("%-8s median %9.2f ms  mean %9.2f ms  p95 %9.2f ms  max %9.2f ms%s\n", step, s.median, s.mean, s.p95,
                s.max, s.max > 500.0 ? "   OVER 0.5 s" : "");
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The drafts go to a folder of their own, not the user's.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 12;
    vlt::VLocale::Pin(QStringLiteral("de_DE"));

    const QString path = home.filePath(QStringLiteral("data.mdb"));
    sqlite3 *raw = benchdb::NewDatabase(path);
    sqlite3_close(raw);
    const auto conn = vlt::db::Connection::Open(path);

    const QString htmlTemplate = vlt::ReadTextFile(QStringLiteral(VLT_SOURCE_DIR "/templates/Mail_Deutsch.htm"));
    if (htmlTemplate.isEmpty()) {
        std::fprintf(stderr, "no template\n");
        return 1;
    }

    // The program asks at its start; the rounds come later.
    const Clock::time_point started = Clock::now();
    vlt::mail::StartMailClientLookup();

    std::vector<double> fill, rawFill, gmime, write, lookup, wait, open;
    QString client;
    for (int round = 0; round < rounds; ++round) {
        const int id = 1000 + round;
        const QString n = QString::number(id);
        conn->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, FirstName, Address, City, Email, "
                                     "Comments) VALUES (%1, 'Müller-Lüdenscheidt %1', 'Jörg', 'Hauptstrasse %1', "
                                     "'Zürich', 'kunde%1@muster.example', 'Fensterplatz & <Kinderstuhl> %1')")
                          .arg(n));
        conn->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, "
                                     "Persons, ListDate, ListState, Prefs) VALUES (%1, %1, %2, %3, %4, "
                                     "'Do, 24.12.2026', 'bestätigt', 'Nichtraucher %1')")
                          .arg(n)
                          .arg(46380.75 + round)
                          .arg(46380.875 + round)
                          .arg(2 + round % 7));
        const QString rowSql = QStringLiteral("SELECT * FROM qry_ReservationPrint WHERE ReservationID=") + n;
        const QString settingsSql = QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1");

        Clock::time_point t = Clock::now();
        const auto reservation = conn->OpenRecordset(rowSql);
        const auto settings = conn->OpenRecordset(settingsSql);
        const QString body = vlt::mail::FillMailTemplate(htmlTemplate, reservation, settings);
        fill.push_back(benchdb::MsSince(t));
        if (reservation->EOF_() || !body.contains(QStringLiteral("M&uuml;ller-L&uuml;denscheidt ") + n)) {
            std::fprintf(stderr, "the fill missed the reservation %d\n", id);
            return 1;
        }

        t = Clock::now();
        const auto rawRow = conn->OpenRecordset(rowSql);
        const auto rawSettings = conn->OpenRecordset(settingsSql);
        QString plain = htmlTemplate;
        for (int f = 0; f < rawRow->FieldCount(); ++f)
            plain.replace(QLatin1Char('[') + rawRow->FieldInfo(f).Name() + QLatin1Char(']'), rawRow->Field(f).toText());
        for (int f = 0; f < rawSettings->FieldCount(); ++f)
            plain.replace(QStringLiteral("[s_") + rawSettings->FieldInfo(f).Name() + QLatin1Char(']'),
                          rawSettings->Field(f).toText());
        rawFill.push_back(benchdb::MsSince(t));

        t = Clock::now();
        const QByteArray eml = vlt::mail::DraftMessage(QStringLiteral("kunde%1@muster.example").arg(n),
                                                       QStringLiteral("Ihre Reservation %1").arg(n), body);
        gmime.push_back(benchdb::MsSince(t));

        t = Clock::now();
        const QString draft = vlt::mail::WriteDraftFile(eml, QStringLiteral("E-Mail 2026-12-24 Kunde %1").arg(n));
        write.push_back(benchdb::MsSince(t));

        t = Clock::now();
        const QString asked = AskXdgMimeNow();
        lookup.push_back(benchdb::MsSince(t));

        t = Clock::now();
        client = vlt::mail::DefaultMailClient();
        wait.push_back(benchdb::MsSince(t));

        t = Clock::now();
        QDesktopServices::openUrl(QUrl::fromLocalFile(draft));
        open.push_back(benchdb::MsSince(t));
        if (asked != client)
            std::fprintf(stderr, "round %d: xdg-mime said \"%s\", the kept answer \"%s\"\n", round,
                         qUtf8Printable(asked), qUtf8Printable(client));
    }
    std::printf("%d drafts, mail client \"%s\", the run took %.0f ms\n", rounds,
                qUtf8Printable(client), benchdb::MsSince(started));
    Line("fill", fill);
    Line("rawfill", rawFill);
    Line("gmime", gmime);
    Line("write", write);
    Line("lookup", lookup);
    Line("wait", wait);
    Line("open", open);
    std::printf("peak memory %.1f MB\n", benchdb::PeakMemoryMB());
    return 0;
}
