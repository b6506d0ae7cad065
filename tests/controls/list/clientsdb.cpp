/*
 * Builds a throwaway SQLite client database for the list tests and opens the program's shared
 * connection on it. GeneratedClients makes repeatable rows. CreateClientsDatabase deletes any old
 * file, runs the schema script and inserts the rows in one transaction, then closes its own
 * handle. OpenClientsDatabase calls it with the source tree's schema and then stores a new
 * connection in G().DbConnection. Every failure returns false with its text in *error, so error
 * must never be null.
 */
#include "clientsdb.h"

#include <QFile>
#include <sqlite3.h>

#include "core/lib/globals.h"
#include "platform/db/connection.h"

namespace vlt::testing {

QList<ClientRow> GeneratedClients(int n)
{
    static const char *const last[] = {"Meier", "Huber", "Berg", "Keller", "Arnold", "Zeller", "Graf", "Ott"};
    static const char *const first[] = {"Anna", "Peter", "Lea", "Marco", "Sara", "Jonas", "Eva"};
    static const char *const city[] = {"Basel", "Bern", "Chur", "Thun", "Zug"};
    QList<ClientRow> rows;
    rows.reserve(n);
    // Ids run from 1 to n. For i = 1 the row takes the sixth last name with suffix 1, the fourth
    // first name and the second city, and a last-name string repeats only every 776 rows, 8 times
    // 97.
    for (int i = 1; i <= n; ++i)
        rows.append({i, QString::fromLatin1(last[(i * 5) % 8]) + QString::number(i % 97),
                     QString::fromLatin1(first[(i * 3) % 7]), QString::fromLatin1(city[i % 5])});
    return rows;
}

bool CreateClientsDatabase(const QString &schemaPath, const QString &path, const QList<ClientRow> &clients,
                           QString *error)
{
    QFile schema(schemaPath);
    // The schema is read before the old file is deleted, so a missing schema leaves that file in
    // place.
    if (!schema.open(QIODevice::ReadOnly)) {
        *error = schema.errorString();
        return false;
    }
    const QByteArray script = schema.readAll();
    QFile::remove(path);
    sqlite3 *db = nullptr;
    // Records the step name with SQLite's message when a handle exists, then closes the handle;
    // sqlite3_close also accepts a null one.
    auto fail = [&](const char *what) {
        *error = QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        return false;
    };
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail("open");
    // A scratch file: no need to wait for the disk.
    if (sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("pragma");
    // sqlite3_exec runs every statement in the script in turn.
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("schema");
    // One transaction around all inserts avoids a commit for each row.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("begin");
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO tbl_Clients (ClientID, LastName, FirstName, City) VALUES (?, ?, ?, ?)", -1,
                           &st, nullptr) != SQLITE_OK)
        return fail("prepare");
    for (const ClientRow &c : clients) {
        const QByteArray l = c.lastName.toUtf8(), f = c.firstName.toUtf8(), t = c.city.toUtf8();
        sqlite3_bind_int(st, 1, c.id);
        // SQLITE_TRANSIENT makes SQLite copy the text, since l, f and t are freed at the end of
        // each pass.
        sqlite3_bind_text(st, 2, l.constData(), int(l.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            return fail("insert");
        }
        // Reset lets the same prepared statement take the next row's bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("commit");
    sqlite3_close(db);
    return true;
}

bool OpenClientsDatabase(const QString &path, const QList<ClientRow> &clients, QString *error)
{
    if (!CreateClientsDatabase(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"), path, clients, error))
        return false;
    try {
        // Create closed its own handle first. An exception from Open becomes the error text.
        G().DbConnection = db::Connection::Open(path);
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace vlt::testing
