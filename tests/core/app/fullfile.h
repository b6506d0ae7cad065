#pragma once
// A database that can grow no further, as on a full disk: the program's
// connection may use no page beyond those the file has, and the customers'
// table is filled until it takes no more rows. A save that adds a row then
// fails as on a full disk ("database or disk is full", SQLite's full).

#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>

namespace fixture {

inline void FillTheFile()
{
    const auto &conn = vlt::G().DbConnection;
    const qint64 pages = conn->OpenRecordset(QStringLiteral("PRAGMA page_count"))->Field(0).toInteger();
    conn->OpenRecordset(QStringLiteral("PRAGMA max_page_count=%1").arg(pages))->EOF_();
    // Ever smaller rows, till not even one without texts fits.
    int id = 90000;
    for (const int length : {250, 60, 10, 0}) {
        const QString filler(length, QLatin1Char('x'));
        try {
            for (; id < 200000; ++id)
                conn->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, Comments, Address) VALUES "
                                             "(%1, 'P', '%2', '%2')")
                                  .arg(id)
                                  .arg(filler));
        } catch (const vlt::db::DbError &) {
            ++id;   // full for rows of this length
        }
    }
}

// Room again: the file may grow as it likes.
inline void MakeRoom()
{
    vlt::G().DbConnection->OpenRecordset(QStringLiteral("PRAGMA max_page_count=1073741823"))->EOF_();
}

} // namespace fixture
