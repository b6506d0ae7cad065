#pragma once
// A workstation of the benchmarks' own, as the program runs one: the
// program's shared lock on the database's lock file held, German formats and
// the program's connection; and the save it makes, through the program's own
// save: one reservation early on a day, before every stored one of the day;
// and how a benchmark reads what its station processes say.
#include "bench/core/benchdb.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "reservations/store/reservationsave.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace benchstation {

// Opens the file as the user's workstation: the lock file's descriptor
// (-1 when it could not be opened), for the caller to close at its end.
inline int Open(const QString &path, const QString &user)
{
    const int lock = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
    if (lock >= 0)
        ::flock(lock, LOCK_SH);
    vlt::VLocale::Pin(QStringLiteral("de_DE"));
    vlt::GlobalState &g = vlt::G();
    g.DbConnection = vlt::db::Connection::Open(path, vlt::DatabaseWaitMs);
    g.CurrentUserName = user;
    return lock;
}

// Customer 1's reservation of the objects on day, 05:00 to 06:00.
inline vlt::ReservationInput EarlySave(double day, const QString &objects, const QString &listClient)
{
    vlt::ReservationInput save;
    save.CustomerID = 1;
    save.ObjectIDs = objects;
    save.BeginDate = benchdb::AtHour(day, 5);
    save.EndDate = benchdb::AtHour(day, 6);
    save.Persons = 2;
    save.State = 1;
    save.StateText = QStringLiteral("Reserviert");
    save.LastName = QStringLiteral("Berg");
    save.ListClient = listClient;
    save.CustomerFields = {{QStringLiteral("SalutationFX"), 2},
                           {QStringLiteral("LastName"), QStringLiteral("Berg")},
                           {QStringLiteral("Phone"), QStringLiteral("030")}};
    return save;
}

// A station process's next line of output, trimmed; empty when none came
// within ms of waiting (or the process ended).
inline QByteArray ReadLine(QProcess &station, int ms)
{
    while (!station.canReadLine())
        if (!station.waitForReadyRead(ms))
            return {};
    return station.readLine().trimmed();
}

} // namespace benchstation
