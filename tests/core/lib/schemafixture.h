#pragma once
// Fixture databases made from the delivered schema; the recorder of the
// errors and notices the core reports comes with them.

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include "core/lib/globals.h"
#include "core/lib/reportfixture.h"
#include "platform/db/connection.h"

namespace fixture {

// Runs SQL text (any number of statements) on a file, creating it if needed.
inline bool RunSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
              && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A new database at path with the schema and rows of data/schema.sql.
inline bool MakeDatabase(const QString &path)
{
    QFile schema(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"));
    QFile::remove(path);
    return schema.open(QIODevice::ReadOnly) && RunSql(path, schema.readAll());
}

// Makes the file the program's connection.
inline void UseDatabase(const QString &path)
{
    vlt::G().DbConnection = vlt::db::Connection::Open(path);
}

// Runs one statement on the program's connection; a failure raises DbError,
// which fails the test.
inline void Exec(const QString &sql)
{
    vlt::G().DbConnection->Execute(sql);
}

inline void CloseDatabase()
{
    if (vlt::G().DbConnection)
        vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
}

} // namespace fixture
